// The core's fixed texts. Each text is named by (string group, index) and read from the
// string table built into the program; the 24 groups and their id ranges are listed with the table itself.
// Texts are code page 1252 bytes.
#pragma once

#include <cstddef>
#include <cstdint>

inline constexpr std::int32_t kStringGroupCount = 24;

// Copies item index of the group into buffer: at most bufferSize − 1 bytes and a NUL. Answers the
// number of bytes copied, without the NUL. A group or index out of range, or an item that has no
// text, gives 0 and an empty buffer; a buffer size of 0 leaves the buffer untouched.
std::int32_t GetIndexedString(std::int32_t group, std::int32_t index, char* buffer,
                              std::int32_t bufferSize);
// The same into a buffer of 256 bytes.
std::int32_t GetIndexedString256(std::int32_t group, std::int32_t index, char* buffer);

// The length of a NUL-terminated text; 0 for null.
std::int32_t StringLength(const char* text);
// Copies at most 255 bytes of source and a NUL; destination holds 256 bytes.
void CopyString255(char* destination, const char* source);
