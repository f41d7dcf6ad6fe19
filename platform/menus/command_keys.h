// The command keys of the core's menu items. The key string (item 0 of the miscellaneous string
// group) has one character per command row: an upper-case letter is Ctrl+letter, a lower-case
// letter Shift+Ctrl+letter, one of + - / = ? [ ] ` is Alt+character and "8" is the Delete key.
// Each built item with a key gets a record here; the frame's key handling finds Ctrl and Alt
// keys through them, the rest become accelerator entries merged into the frame's own table.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

inline constexpr std::int32_t kCoreMenuIdFirst = 0x9000;
inline constexpr std::int32_t kCoreMenuIdLast = 0xAFFF;

// The binding of a core command id; false for any other id.
bool MenuIdToBinding(std::int32_t id, std::int32_t* binding);

struct CommandKey {
  std::uint32_t command;  // kCoreMenuIdFirst + binding
  char key;
  bool shiftVariant;      // the record of the command's Shift variant
  bool control;
  bool alt;
  bool shift;
};

void ResetCommandKeys();
// Records the key of the binding's item; rows of the groups with Shift variants get a second
// record for the variant, with Shift inverted.
void RegisterCommandKey(std::int32_t binding, char key, std::int32_t row);
// The key character of a command row in the key string; ' ' when it has none.
char CommandRowKey(std::int32_t row);

// Ctrl with a letter 'A' to 'Z' (Shift: its lower-case key), newest record first.
bool FindCtrlCommandKey(char letter, bool shiftDown, std::int32_t* command);
bool FindAltCommandKey(char character, std::int32_t* command);
// Appends a tab and the key's text ("Shift+Ctrl+F", "Alt+/", "Del") for the command, as the
// menus' current Shift variant shows it; the tab alone for a key of no known form.
void AppendCommandKeyText(std::int32_t command, std::string* text);

// Accelerator entries in the form of the frame's table: flags, a virtual key or a character, and
// the command id.
inline constexpr std::uint8_t kAcceleratorVirtualKey = 0x01;
inline constexpr std::uint8_t kAcceleratorNoInvert = 0x02;
inline constexpr std::uint8_t kAcceleratorShift = 0x04;
inline constexpr std::uint8_t kAcceleratorControl = 0x08;
inline constexpr std::uint8_t kAcceleratorAlt = 0x10;
inline constexpr std::uint16_t kVirtualKeyDelete = 0x2E;

struct Accelerator {
  std::uint8_t flags;
  std::uint16_t key;
  std::uint16_t command;
};
// The frame's table with the entries of the command keys merged in: where key and flags already
// appear, that entry gets the command's id; otherwise a new entry is appended.
std::vector<Accelerator> MergeCommandKeyAccelerators(const std::vector<Accelerator>& frameTable);
