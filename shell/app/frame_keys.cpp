/*
 * Translates a Qt key press into a virtual key, a character and modifier flags, then looks that
 * press up in an accelerator table. KeyPressOf builds the press and MatchAccelerator walks a table
 * in order, so the first matching entry decides. The table is a parameter of the search, which
 * lets it run on the frame's own entries or on another list of the same form. Nothing here changes
 * state after the constant table is built.
 */
#include "shell/app/frame_keys.h"

#include <QKeyEvent>
#include <iterator>

#include "shell/app/shell_rows.h"

namespace {

constexpr std::uint8_t kVirtual = kAcceleratorVirtualKey | kAcceleratorNoInvert;
constexpr std::uint8_t kCtrl = kAcceleratorControl;
constexpr std::uint8_t kShift = kAcceleratorShift;
constexpr std::uint8_t kAlt = kAcceleratorAlt;
constexpr std::uint16_t kBackspace = 0x08;
constexpr std::uint16_t kF1 = 0x70;
constexpr std::uint16_t kF6 = 0x75;
// The control character of Ctrl+\: '\' is 0x5C, and its low five bits are 0x1C, which is 28.
constexpr std::uint16_t kControlBackslash = 28;

// Keys the frame keeps for the windows: a command key of the core with the same key and flags
// takes the entry's place; without one, the key goes on to its window.
constexpr std::uint16_t kLeftToWindows = 0;
constexpr std::uint16_t Row(ShellRowName row) { return static_cast<std::uint16_t>(ShellRowId(row)); }

// The frame's accelerator table.
//                              flags               key            command
const std::vector<Accelerator> kFrameAccelerators = {
    {kVirtual | kCtrl,          'N',               Row(kShellNewRow)},
    {kVirtual | kCtrl,          'O',               Row(kShellOpenRow)},
    {kVirtual | kCtrl,          'R',               Row(kShellRedoRow)},
    {kVirtual | kCtrl,          'S',               Row(kShellSaveRow)},
    {kVirtual | kCtrl,          'Y',               Row(kShellHelpTopicsRow)},
    {kVirtual | kCtrl | kShift, 'Z',               Row(kShellUndoRow)},
    {kVirtual | kAlt,           kBackspace,        Row(kShellUndoRow)},
    {kVirtual,                  kBackspace,        kLeftToWindows},  // delete backwards
    {kVirtual,                  kVirtualKeyDelete, kLeftToWindows},  // Clear
    {kVirtual,                  kF1,               Row(kShellHelpTopicsRow)},
    {kVirtual | kShift,         kF1,               kLeftToWindows},  // context help
    {kVirtual,                  kF6,               kLeftToWindows},  // next pane
    {kVirtual | kShift,         kF6,               kLeftToWindows},  // previous pane
    {kAlt,                      ',',               Row(kShellSmallerTextRow)},
    {kAlt,                      '<',               Row(kShellSmallerTextRow)},
    {kAlt,                      '.',               Row(kShellLargerTextRow)},
    {kAlt,                      '>',               Row(kShellLargerTextRow)},
    {kAcceleratorNoInvert | kCtrl, kControlBackslash, Row(kShellStopAllMotionRow)},
};

struct KeyRow {
  int key;
  std::uint16_t virtualKey;
};
// Qt's codes for these keys lie far above the character range, so their presses carry a virtual
// key and character 0, and only virtual-key entries can match them.
constexpr KeyRow kVirtualKeys[] = {
    {Qt::Key_Backspace, kBackspace}, {Qt::Key_Delete, kVirtualKeyDelete}, {Qt::Key_F1, kF1}, {Qt::Key_F6, kF6},
};
static_assert(std::size(kVirtualKeys) == 4);

bool HasFlag(std::uint8_t flags, std::uint8_t flag) { return (flags & flag) != 0; }

}  // namespace

const std::vector<Accelerator>& FrameAccelerators() { return kFrameAccelerators; }

KeyPress KeyPressOf(const QKeyEvent& event) {
  const Qt::KeyboardModifiers modifiers = event.modifiers();
  KeyPress press{0, 0, (modifiers & Qt::ControlModifier) != 0, (modifiers & Qt::AltModifier) != 0,
                 (modifiers & Qt::ShiftModifier) != 0};
  const int key = event.key();
  // Qt's letter codes equal the upper-case ASCII codes, so one value serves both fields and a
  // letter can match either kind of entry.
  if (key >= Qt::Key_A && key <= Qt::Key_Z) {
    press.virtualKey = static_cast<std::uint16_t>(key);
    press.character = static_cast<char>(key);
  } else if (key == Qt::Key_Backslash && press.control) {
    press.character = static_cast<char>(kControlBackslash);
  } else if (key > 0x20 && key < 0x7F) {
    // Digits and punctuation get no virtual key, so a virtual-key entry for one of them cannot
    // match.
    press.character = static_cast<char>(key);
  }
  for (const KeyRow& row : kVirtualKeys) {
    if (row.key == key) press.virtualKey = row.virtualKey;
  }
  return press;
}

std::int32_t MatchAccelerator(const std::vector<Accelerator>& table, const KeyPress& press) {
  for (const Accelerator& entry : table) {
    if (HasFlag(entry.flags, kAcceleratorVirtualKey)) {
      if (press.virtualKey == 0 || entry.key != press.virtualKey) continue;
      // Shift must agree exactly: Ctrl+Shift+Z finds the frame's undo entry, while plain Ctrl+Z
      // passes it by.
      if (HasFlag(entry.flags, kAcceleratorShift) != press.shift) continue;
    } else if (press.character == 0 || entry.key != static_cast<std::uint8_t>(press.character)) {
      // Character entries skip the Shift test because the character already reflects it: Alt with
      // '<' matches although Shift is held to type it.
      continue;
    }
    if (HasFlag(entry.flags, kAcceleratorControl) != press.control) continue;
    if (HasFlag(entry.flags, kAcceleratorAlt) != press.alt) continue;
    // An entry whose command is 0 also ends the search, so it hides later entries for the same
    // press, and the caller sees the same 0 as for no match.
    return entry.command;
  }
  return 0;
}
