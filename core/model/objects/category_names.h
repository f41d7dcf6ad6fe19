// The names of object categories: string group 0 holds, for category c (1 to 74), a singular
// string at item 2c - 2 and a plural one at item 2c - 1, each split by separator characters into
// at most six fields (field 0 "Point", field 1 "a point"). The field offsets are found once
// at start-up; a missing field reads as field 0.
#pragma once

#include <cstdint>

inline constexpr std::int32_t kCategoryNameGroup = 0;
inline constexpr std::int32_t kNameFieldCount = 6;
inline constexpr std::int32_t kCategorySingular = 0;
inline constexpr std::int32_t kCategoryPlural = 1;
// Name fields.
inline constexpr std::int32_t kNameField = 0;
inline constexpr std::int32_t kNameWithArticleField = 1;

struct NameFieldRange {
  std::int32_t offset;
  std::int32_t length;
};

// Fills the field table; core start-up calls it, and first use does if start-up did not.
void InitCategoryNameFields();
// Field n of a text; false when there are not n separators (and the range is field 0 instead).
bool SplitNameField(const char* text, std::int32_t n, NameFieldRange* range);
// Copies the field of the category's singular or plural name, NUL-terminated and cut to size - 1;
// the empty text for categories outside 1..74. Answers the length copied.
std::int32_t CategoryNameField(std::int32_t category, std::int32_t form, std::int32_t field, char* buffer,
                               std::int32_t size);
