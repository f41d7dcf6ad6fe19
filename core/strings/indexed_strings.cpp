/*
 * Turns a group and index into a resource id, the group's first id plus the index, and copies the
 * text found into the caller's buffer, cut to fit.
 */
#include <cstring>

#include "core/strings/indexed_strings.h"
#include "resources/string_groups.h"

// The group check below uses the declared count, so a table of another size must stop the build.
static_assert(kStringGroupRows == kStringGroupCount, "StringGroupTable and kStringGroupCount");

namespace {

// The text of item (group, index), null when out of range or absent. The index is checked
// against the group's size, so that a wrong index never reads another group's text.
const char* FindIndexedString(std::int32_t group, std::int32_t index) {
  if (group < 0 || group >= kStringGroupCount) return nullptr;
  const auto row = static_cast<std::size_t>(group);
  if (index < 0 || index >= StringGroupItemCount(row)) return nullptr;
  return FindResourceString(static_cast<std::uint16_t>(kStringGroups[row].firstId + index));
}

}  // namespace

std::int32_t GetIndexedString(std::int32_t group, std::int32_t index, char* buffer,
                              std::int32_t bufferSize) {
  if (buffer == nullptr || bufferSize <= 0) return 0;
  const char* text = FindIndexedString(group, index);
  std::size_t length = 0;
  if (text != nullptr) {
    length = std::strlen(text);
    // One byte is kept for the NUL: with a bufferSize of 4, "abcdef" is cut to "abc" and 3 is
    // returned.
    const auto room = static_cast<std::size_t>(bufferSize) - 1;
    if (length > room) length = room;
    std::memcpy(buffer, text, length);
  }
  // For an absent text length is still 0, so this write makes the buffer empty.
  buffer[length] = '\0';
  return static_cast<std::int32_t>(length);
}

std::int32_t GetIndexedString256(std::int32_t group, std::int32_t index, char* buffer) {
  return GetIndexedString(group, index, buffer, 256);
}

std::int32_t StringLength(const char* text) {
  return text == nullptr ? 0 : static_cast<std::int32_t>(std::strlen(text));
}

void CopyString255(char* destination, const char* source) {
  if (destination == nullptr) return;
  std::size_t length = source == nullptr ? 0 : std::strlen(source);
  if (length > 255) length = 255;
  // A null source has length 0 and must not reach memcpy.
  if (length != 0) std::memcpy(destination, source, length);
  destination[length] = '\0';
}
