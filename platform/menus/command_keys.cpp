/*
 * Keeps one shared list of key records for built menu items and serves key lookup, menu text and
 * accelerator entries from it. RegisterCommandKey fills the list and ResetCommandKeys empties it.
 * The two lookups search from the newest record back, while the text and the accelerator merge go
 * from the oldest on. Alt and lower-case keys are left out of the merge and are found by the
 * lookups instead.
 */
#include "platform/menus/command_keys.h"

#include <cstring>

#include "core/strings/indexed_strings.h"
#include "core/tools/commands/menu_bindings.h"
#include "resources/string_groups.h"

namespace {

constexpr std::int32_t kMiscellaneousGroup = 3;
constexpr std::int32_t kKeyStringItem = 0;
// The command groups whose items have Shift variants.
constexpr int kShiftVariantGroups[] = {6, 7};
constexpr char kAltKeys[] = "+-/=?[]`";
constexpr char kDeleteKey = '8';
constexpr std::uint16_t kCtrlText = 1366;
constexpr std::uint16_t kAltText = 1368;
constexpr std::uint16_t kShiftText = 1369;
constexpr std::uint16_t kDeleteText = 1370;

std::vector<CommandKey> Keys;

bool IsUpper(char c) { return c >= 'A' && c <= 'Z'; }
bool IsLower(char c) { return c >= 'a' && c <= 'z'; }
// strchr also matches the terminating null, so a null character has to be ruled out first.
bool IsAltKey(char c) { return c != '\0' && std::strchr(kAltKeys, c) != nullptr; }
char Upper(char c) { return IsLower(c) ? static_cast<char>(c - 'a' + 'A') : c; }

std::string ResourceText(std::uint16_t id) {
  const char* text = FindResourceString(id);
  // A missing resource becomes an empty string, because a std::string must not be built from null.
  return text != nullptr ? text : "";
}

bool HasShiftVariants(std::int32_t row) {
  const int group = CommandRowGroup(row);
  for (int variantGroup : kShiftVariantGroups) {
    if (group == variantGroup) return true;
  }
  return false;
}

}  // namespace

bool MenuIdToBinding(std::int32_t id, std::int32_t* binding) {
  // Adding 0x7000 wraps in 16 bits, taking 0x9000 to 0 and 0x9005 to 5. The result counts only
  // after the range check below.
  const auto wrapped = static_cast<std::uint16_t>(id + 0x7000);
  if (id < kCoreMenuIdFirst || id > kCoreMenuIdLast) return false;
  *binding = wrapped;
  return true;
}

void ResetCommandKeys() { Keys.clear(); }

char CommandRowKey(std::int32_t row) {
  char keys[256];
  const std::int32_t length = GetIndexedString256(kMiscellaneousGroup, kKeyStringItem, keys);
  // A row outside the string reads as a blank, the same as a row without a key.
  if (row < 0 || row >= length) return ' ';
  return keys[row];
}

void RegisterCommandKey(std::int32_t binding, char key, std::int32_t row) {
  CommandKey record{static_cast<std::uint32_t>(kCoreMenuIdFirst + binding), key, false, false, false, false};
  if (IsUpper(key)) {
    record.control = true;
  } else if (IsLower(key)) {
    record.control = true;
    record.shift = true;
  } else if (IsAltKey(key)) {
    record.alt = true;
  }
  Keys.push_back(record);
  if (HasShiftVariants(row)) {
    record.shiftVariant = true;
    // The first record was stored as a copy, so this one can be altered and stored again. Key 'F'
    // gives Ctrl+F and then Shift+Ctrl+F, both holding the upper-case 'F'.
    record.shift = !record.shift;
    Keys.push_back(record);
  }
}

bool FindCtrlCommandKey(char letter, bool shiftDown, std::int32_t* command) {
  if (!IsUpper(letter)) return false;
  const char wanted = shiftDown ? static_cast<char>(letter - 'A' + 'a') : letter;
  // Going backwards lets the latest registration win when two commands share a key.
  for (auto record = Keys.rbegin(); record != Keys.rend(); ++record) {
    // A Shift variant of 'F' keeps its upper-case key, so it does not match the 'f' wanted with
    // Shift down; it is served by its accelerator entry.
    if (record->key == wanted && record->control && record->shift == shiftDown) {
      *command = static_cast<std::int32_t>(record->command);
      return true;
    }
  }
  return false;
}

bool FindAltCommandKey(char character, std::int32_t* command) {
  for (auto record = Keys.rbegin(); record != Keys.rend(); ++record) {
    if (record->key == character && record->alt) {
      *command = static_cast<std::int32_t>(record->command);
      return true;
    }
  }
  return false;
}

void AppendCommandKeyText(std::int32_t command, std::string* text) {
  const bool variantShown = GetMenuShiftVariant();
  for (const CommandKey& record : Keys) {
    if (record.command != static_cast<std::uint32_t>(command)) continue;
    // A record of the other variant is passed over unless it has Shift itself. So a plain 'F'
    // shows no key while the Shift variant is displayed, but an 'f' shows its key in both states.
    if (record.shiftVariant != variantShown && !record.shift) continue;
    *text += '\t';
    if (IsUpper(record.key) || IsLower(record.key)) {
      if (IsLower(record.key) || variantShown) *text += ResourceText(kShiftText);
      *text += ResourceText(kCtrlText);
      *text += Upper(record.key);
    } else if (IsAltKey(record.key)) {
      *text += ResourceText(kAltText);
      *text += record.key;
    } else if (record.key == kDeleteKey) {
      *text += ResourceText(kDeleteText);
    }
    return;
  }
}

std::vector<Accelerator> MergeCommandKeyAccelerators(const std::vector<Accelerator>& frameTable) {
  std::vector<Accelerator> table = frameTable;
  for (const CommandKey& record : Keys) {
    Accelerator entry{kAcceleratorNoInvert | kAcceleratorControl, static_cast<std::uint16_t>(record.key),
                      static_cast<std::uint16_t>(record.command)};
    // Virtual-key codes of letters equal their upper-case characters, so the key needs no
    // conversion.
    if (IsUpper(record.key)) {
      entry.flags |= kAcceleratorVirtualKey;
      if (record.shiftVariant) entry.flags |= kAcceleratorShift;
    } else if (record.key == kDeleteKey) {
      entry.flags |= kAcceleratorVirtualKey;
      entry.key = kVirtualKeyDelete;
    } else if (IsAltKey(record.key) || IsLower(record.key) || record.key == ' ') {
      continue;
    }
    bool replaced = false;
    for (Accelerator& existing : table) {
      // Flags must match too, which keeps Ctrl+F and Shift+Ctrl+F as separate entries. With equal
      // entries the later record overwrites the earlier one.
      if (existing.key == entry.key && existing.flags == entry.flags) {
        existing.command = entry.command;
        replaced = true;
        break;
      }
    }
    if (!replaced) table.push_back(entry);
  }
  return table;
}
