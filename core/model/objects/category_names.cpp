/*
 * Finds the fields of a category name by splitting its string once into offsets and lengths, and
 * copies a field out on request. The table keeps positions, not text, so each request loads the
 * string again, and the positions fit only while the strings stay as they were when the table was
 * built. The separator must be set before the first split.
 */
#include "core/model/objects/category_names.h"

#include <cstring>

#include "core/foundation/core_state_registry.h"
#include "core/strings/indexed_strings.h"

namespace {

constexpr std::int32_t kMiscellaneousGroup = 3;
constexpr std::int32_t kSeparatorItem = 48;
constexpr std::int32_t kLastNamedCategory = 74;

struct CategoryNameFields {
  bool built = false;
  char separator = '|';
  NameFieldRange fields[kLastNamedCategory + 1][2][kNameFieldCount] = {};
};
CategoryNameFields Table;
CORE_STATE(Table);

void LoadName(std::int32_t category, std::int32_t form, char* text) {
  // The plural of category 3 is item 2 * 3 - 2 + 1 = 5.
  GetIndexedString256(kCategoryNameGroup, 2 * category - 2 + form, text);
}

}  // namespace

bool SplitNameField(const char* text, std::int32_t n, NameFieldRange* range) {
  const char separator = Table.separator;
  const auto length = static_cast<std::int32_t>(std::strlen(text));
  const char* first = std::strchr(text, separator);
  // Worked out first, as the answer for a text with too few separators: "Point|a point" gives {0,
  // 5} for field 0, {6, 7} for field 1, and {0, 5} with false for field 2.
  const NameFieldRange fieldZero{0, first != nullptr ? static_cast<std::int32_t>(first - text) : length};
  std::int32_t start = 0;
  for (std::int32_t i = 0; i < n; ++i) {
    const char* next = std::strchr(text + start, separator);
    if (next == nullptr) {
      *range = fieldZero;
      return false;
    }
    start = static_cast<std::int32_t>(next - text) + 1;
  }
  const char* end = std::strchr(text + start, separator);
  *range = NameFieldRange{start, end != nullptr ? static_cast<std::int32_t>(end - text) - start : length - start};
  return true;
}

void InitCategoryNameFields() {
  char separator[256];
  // Read before the loop because SplitNameField takes the separator from the table; an empty
  // string keeps the bar.
  if (GetIndexedString256(kMiscellaneousGroup, kSeparatorItem, separator) > 0) Table.separator = separator[0];
  for (std::int32_t category = 1; category <= kLastNamedCategory; ++category) {
    for (std::int32_t form = 0; form < 2; ++form) {
      char text[256];
      LoadName(category, form, text);
      for (std::int32_t field = 0; field < kNameFieldCount; ++field) {
        SplitNameField(text, field, &Table.fields[category][form][field]);
      }
    }
  }
  Table.built = true;
}

std::int32_t CategoryNameField(std::int32_t category, std::int32_t form, std::int32_t field, char* buffer,
                               std::int32_t size) {
  if (buffer == nullptr || size <= 0) return 0;
  buffer[0] = '\0';
  if (category < 1 || category > kLastNamedCategory || form < 0 || form > 1 || field < 0) return 0;
  if (!Table.built) InitCategoryNameFields();
  char text[256];
  LoadName(category, form, text);
  NameFieldRange range{};
  if (field < kNameFieldCount) {
    range = Table.fields[category][form][field];
  } else {
    // Fields past the table's six are split on the spot.
    SplitNameField(text, field, &range);
  }
  // One byte is held back for the NUL: size 4 cuts "Point" to "Poi" and answers 3.
  std::int32_t length = range.length < size - 1 ? range.length : size - 1;
  if (length < 0) length = 0;
  std::memcpy(buffer, text + range.offset, static_cast<std::size_t>(length));
  buffer[length] = '\0';
  return length;
}
