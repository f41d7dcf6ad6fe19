/*
 * Translates Qt keys and typed text into the numbers the core takes, by a table search for special
 * keys and a code page conversion for characters.
 */
#include "shell/view/view_keys.h"

#include <QList>
#include <Qt>
#include <iterator>

#include "platform/winapi/character_sets.h"

namespace {

// One row a key: the Qt key, its code, its code with Alt (0: none).
struct KeyRow {
  int key;
  std::int32_t code;
  std::int32_t altCode;
};
//                        key     code  with Alt
constexpr KeyRow kSpecialKeys[] = {
    {Qt::Key_Escape,     1,  0},
    {Qt::Key_Left,       2, 12},
    {Qt::Key_Right,      3, 13},
    {Qt::Key_Up,         4, 14},
    {Qt::Key_Down,       5, 15},
    {Qt::Key_Backspace,  6,  0},
    {Qt::Key_Delete,     7,  0},
    {Qt::Key_Return,     8,  0},
    {Qt::Key_Enter,      8,  0},  // the keypad's
    {Qt::Key_Home,      10,  0},
    {Qt::Key_End,       11,  0},
};
static_assert(std::size(kSpecialKeys) == 11);

constexpr char32_t kFirstPrintable = 0x20;
constexpr char32_t kDelete = 0x7F;

}  // namespace

std::int32_t SpecialKeyCode(int key, bool control, bool alt) {
  if (control) return 0;
  for (const KeyRow& row : kSpecialKeys) {
    // The first row with the key decides: Alt+Left gives 12, while Alt+Home gives 0, the same
    // answer as a key without a row.
    if (row.key == key) return alt ? row.altCode : row.code;
  }
  return 0;
}

std::int32_t TypedCharacterByte(const QString& text, bool control) {
  if (control || text.isEmpty()) return -1;
  // Conversion to UCS-4 joins a surrogate pair into one character, where the first QChar would be
  // only half of it.
  const char32_t first = text.toUcs4().value(0);
  if (first < kFirstPrintable || first == kDelete) return -1;
  return winapi::UnicodeToCp1252(first);
}
