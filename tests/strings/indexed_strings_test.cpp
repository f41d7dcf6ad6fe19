/*
 * Checks the lookup of grouped strings: group sizes and id ranges, which items are empty, exact
 * bytes, cutting to the buffer, and results for bad arguments. The group tests read kStringGroups
 * and look ids up directly, so they can tell a missing item from an empty one. The other lookups
 * go through GetIndexedString or its 256-byte form. Where stray or absent writes matter, the
 * buffer is first filled with 'Z', so a byte that was not written stays visible.
 */
#include "core/strings/indexed_strings.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "resources/string_groups.h"

namespace {

TEST(StringGroups, HaveTheirExactSizesAndDoNotOverlap) {
  // One entry per group, in group order. Adding a group without its size here stops the build at
  // the static_assert.
  const std::int32_t items[] = {148, 200, 20, 49, 113, 11, 30, 21, 30, 144, 19, 106,
                                16,  129, 58, 11, 42,  91, 33, 5,  18, 50,  40, 5};
  static_assert(std::size(items) == kStringGroupRows);
  for (std::size_t group = 0; group < kStringGroupRows; ++group) {
    EXPECT_EQ(StringGroupItemCount(group), items[group]) << "group " << group;
    if (group > 0) {
      // Id ranges must ascend without touching the range before; gaps between groups are allowed.
      // Group 0 has no predecessor to compare with.
      EXPECT_GT(kStringGroups[group].firstId, kStringGroups[group - 1].lastId);
    }
  }
}

// Items that are present and empty on purpose: a list's end, a hint with no words, or an item no
// part of the program reads.
struct EmptyItems {
  std::int32_t group;
  // Zero-based positions within the group, not string ids.
  std::vector<std::int32_t> items;
  const char* why;
};

// The list is checked in both directions: an item named here must be empty, and one not named must
// have words. Giving words to a listed item therefore means removing it here. Group 1, for
// example, has 200 items, so 197 to 199 are its last three.
const EmptyItems kEmptyOnPurpose[] = {
    {1, {197, 198, 199}, "belong to no command row"},
    {2, {7, 10, 11, 12, 14, 15, 16, 17, 18}, "titles of tags no menu uses"},
    {3, {15, 16}, "read by nothing"},
    {5, {8, 10}, "belong to no credits page"},
    {7, {0}, "read by nothing"},
    {10, {10, 14, 15, 16}, "label categories that are numbered alone"},
    {12, {0}, "constructions without an existence note"},
    {14, {28, 38, 39, 40, 41}, "read by nothing"},
    {16, {0, 1, 4, 5, 6, 7, 8, 9}, "cursor kinds whose hint has no words"},
    {17, {83}, "read by nothing"},
    {18, {21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32}, "21 ends the word pairs, the rest read by nothing"},
    {20, {16}, "ends the symbol pairs"},
    {22, {3, 21, 31}, "the links of separators"},
};

TEST(StringGroups, EveryGroupHoldsAllItsItemsAndEveryItemReadHasWords) {
  for (std::size_t group = 0; group < kStringGroupRows; ++group) {
    std::set<std::int32_t> empty;
    for (const EmptyItems& row : kEmptyOnPurpose) {
      if (row.group == static_cast<std::int32_t>(group)) empty.insert(row.items.begin(), row.items.end());
    }
    for (std::int32_t item = 0; item < StringGroupItemCount(group); ++item) {
      SCOPED_TRACE("group " + std::to_string(group) + " item " + std::to_string(item));
      // Looks the id up directly because a missing string is null here, while GetIndexedString
      // leaves an empty buffer for missing and empty items alike. The assertion below also keeps a
      // null from being dereferenced.
      const char* text = FindResourceString(static_cast<std::uint16_t>(kStringGroups[group].firstId + item));
      ASSERT_NE(text, nullptr) << "missing from the string table";
      // Compares two truths, so both an unexpected text and an unexpected blank fail.
      EXPECT_EQ(text[0] == '\0', empty.count(item) == 1) << "\"" << text << "\"";
    }
  }
}

TEST(StringGroups, EveryCategoryHasASingularWithItsArticleAndAPlural) {
  // Group 0 holds a pair per category, which makes 74 * 2 = 148 items. Category 4 reads items 6
  // and 7, "Point|a point" and "Points".
  for (std::int32_t category = 1; category <= 74; ++category) {
    SCOPED_TRACE("category " + std::to_string(category));
    char singular[256];
    char plural[256];
    GetIndexedString(0, 2 * category - 2, singular, sizeof singular);
    GetIndexedString(0, 2 * category - 1, plural, sizeof plural);
    const std::string one(singular);
    const std::string many(plural);
    const auto bar = one.find('|');
    ASSERT_NE(bar, std::string::npos) << one;
    // The article must follow the bar at once, with a blank after it.
    EXPECT_TRUE(one.compare(bar + 1, 2, "a ") == 0 || one.compare(bar + 1, 3, "an ") == 0) << one;
    EXPECT_EQ(many.find('|'), std::string::npos) << many;
    // Compares everything up to the last blank of each name. The singular is cut at the bar first,
    // or the blank after its article would be found instead. For a one-word name find_last_of
    // gives npos, and npos + 1 wraps to 0, so both sides are empty and match.
    EXPECT_EQ(many.substr(0, many.find_last_of(' ') + 1), one.substr(0, one.substr(0, bar).find_last_of(' ') + 1))
        << "the plural keeps the leading words of " << one;
  }
}

struct LoadCase {
  std::int32_t group;
  std::int32_t index;
  // The size passed to the call, which may be smaller than the array behind it.
  std::int32_t bufferSize;
  std::string expected;
};

TEST(GetIndexedString, CopiesAtMostOneLessThanTheBufferAndEndsWithANul) {
  // "Copying..." has 10 characters, so 11 bytes hold it whole, 10 bytes keep 9 characters, and 1
  // byte has room for the NUL alone.
  const LoadCase cases[] = {
      {19, 3, 256, "Copying..."},
      {9, 27, 256, "Duplicate Name"},
      {19, 4, 256, "Preparing Custom Tools..."},
      {19, 3, 11, "Copying..."},  // exactly fits with its NUL
      {19, 3, 10, "Copying.."},   // one byte short: cut, still terminated
      {19, 3, 2, "C"},
      {19, 3, 1, ""},
      {9, 6, 256, "Error"},
  };
  for (const LoadCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.group) + "/" + std::to_string(c.index) + " in " +
                 std::to_string(c.bufferSize));
    // Larger than any size in the cases, so that buffer[c.bufferSize] is still inside the array
    // when the size is 256.
    char buffer[300];
    std::memset(buffer, 'Z', sizeof buffer);
    // The result counts the characters copied, not those of the full text: 9 for the 10-byte
    // buffer, 0 for the 1-byte one.
    EXPECT_EQ(GetIndexedString(c.group, c.index, buffer, c.bufferSize),
              static_cast<std::int32_t>(c.expected.size()));
    EXPECT_EQ(std::string(buffer), c.expected);
    EXPECT_EQ(buffer[c.bufferSize], 'Z') << "wrote past the buffer";
  }
}

TEST(GetIndexedString, TextsAreWindows1252WithTheirEdgeBlanksAndLineBreaks) {
  // The expected length is counted in bytes, so the degree sign must come back as 1; in UTF-8 it
  // would be 2.
  const LoadCase cases[] = {
      {7, 13, 256, "\xB0"},      // the degree sign, one byte
      {7, 12, 256, " radians"},  // a leading blank
      {3, 19, 256, ", "},        // a trailing blank
      {3, 28, 256, " and "},
      {8, 0, 256, " Hidden"},
      {9, 125, 256,
       "Deleting the selection will stop stepping your custom tool, since that tool's "
       "construction depends on objects in this sketch.\n\nAre you sure you want to delete?"},
      {0, 6, 256, "Point|a point"},
      {0, 7, 256, "Points"},
  };
  for (const LoadCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.group) + "/" + std::to_string(c.index));
    char buffer[256];
    EXPECT_EQ(GetIndexedString(c.group, c.index, buffer, c.bufferSize),
              static_cast<std::int32_t>(c.expected.size()));
    EXPECT_EQ(std::string(buffer), c.expected);
  }
}

TEST(GetIndexedString, TheCommandKeyStringHasOneCharacterPerCommandRow) {
  char keys[256];
  // Asserted rather than expected because the indexes below rely on the length. The string ends in
  // a blank, so trimming it would give 112 and fail here.
  ASSERT_EQ(GetIndexedString256(3, 0, keys), 113);
  EXPECT_EQ(keys[1], 'M');    // Midpoint, Ctrl+M
  EXPECT_EQ(keys[30], '8');   // Delete, the Delete key
  EXPECT_EQ(keys[68], 'f');   // Mark Center, Shift+Ctrl+F
  EXPECT_EQ(keys[109], '/');  // Label..., Alt+/
  EXPECT_EQ(keys[112], ' ');  // the last row has no key
}

TEST(GetIndexedString, OutOfRangeOrMissingItemsGiveAnEmptyBuffer) {
  // Groups run from 0 to 23, so 24 is the first beyond the end. Group 2 has 20 items, so item 48
  // must be refused by the group's size even though its id exists. The largest index must be
  // refused before it is added to a first id, as that sum could overflow.
  const LoadCase cases[] = {
      {-1, 0, 256, ""},
      {24, 0, 256, ""},
      {1000, 3, 256, ""},
      {19, -1, 256, ""},   // would be the last id of the group before
      {19, 5, 256, ""},    // one past the group
      {2, 48, 256, ""},    // would land on the first item of group 3
      {0, 0x7FFFFFFF, 256, ""},
  };
  for (const LoadCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.group) + "/" + std::to_string(c.index));
    char buffer[256];
    // Without the fill, a call that wrote nothing could pass by chance on a zero byte.
    std::memset(buffer, 'Z', sizeof buffer);
    EXPECT_EQ(GetIndexedString(c.group, c.index, buffer, c.bufferSize), 0);
    EXPECT_EQ(buffer[0], '\0');
  }
}

TEST(GetIndexedString, AnEmptyBufferIsLeftUntouched) {
  char buffer[4] = {'Z', 'Z', 'Z', 'Z'};
  // With a size of zero or less there is no room even for the NUL, so nothing may be written. A
  // null buffer gives 0 whatever size is claimed.
  EXPECT_EQ(GetIndexedString(19, 3, buffer, 0), 0);
  EXPECT_EQ(GetIndexedString(19, 3, buffer, -5), 0);
  EXPECT_EQ(buffer[0], 'Z');
  EXPECT_EQ(GetIndexedString(19, 3, nullptr, 100), 0);
}

TEST(GetIndexedString, TheTwoHundredFiftySixByteFormCutsAt255) {
  char buffer[300];
  std::memset(buffer, 'Z', sizeof buffer);
  // This form takes no size: the caller must provide 256 bytes.
  const std::int32_t length = GetIndexedString256(9, 7, buffer);
  EXPECT_EQ(length, StringLength(buffer));
  EXPECT_EQ(std::string(buffer), "That operation could not complete because an error occurred.");
  EXPECT_EQ(buffer[256], 'Z');
}

TEST(StringHelpers, CopyString255CutsAndTerminates) {
  // 255 characters is the longest source that survives whole; 256 is the first to lose one.
  const std::string cases[] = {"", "short", std::string(255, 'a'), std::string(256, 'b'),
                               std::string(1000, 'c')};
  for (const std::string& source : cases) {
    char destination[300];
    std::memset(destination, 'Z', sizeof destination);
    CopyString255(destination, source.c_str());
    EXPECT_EQ(std::string(destination), source.substr(0, 255));
    // A full copy puts its NUL at index 255, so index 256 is the first byte outside the 256-byte
    // limit.
    EXPECT_EQ(destination[256], 'Z');
  }
  // Starts with text so that clearing it shows. A null source counts as an empty string, and so
  // only the terminator needs room.
  char destination[4] = "abc";
  CopyString255(destination, nullptr);
  EXPECT_STREQ(destination, "");
  EXPECT_EQ(StringLength(destination), 0);
  EXPECT_EQ(StringLength(nullptr), 0);
}

}  // namespace
