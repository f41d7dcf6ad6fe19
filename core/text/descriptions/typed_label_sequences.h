// Label sequences typed by the user for several objects at once: from a first label the next
// ones are counted up (A, B ... Y, Z1, Z2; P1 ... P9, P10; x[7], x[8]; from nothing 1, 2, 3),
// and the Label dialog shows the first five as a live example. A sequence is kept in an internal
// form: "=", the counter, the counter mark "{...}" and a suffix.
#pragma once

#include <cstdint>

struct MarkupNode;

// The most characters a typed first label keeps.
inline constexpr std::int32_t kTypedLabelLimit = 75;
// Room a sequence text needs: the typed text, its internal form and the counter's growth.
inline constexpr std::int32_t kLabelSequenceSize = 128;

// Whether the text holds nothing but spaces.
bool IsBlankText(const char* text);
// The last occurrence of the counter mark in the text, or null.
const char* FindCounterMark(const char* text);
// Writes the sequence's next label into label (size bytes with the NUL) and advances the
// sequence, kept in its internal form in sequence (kLabelSequenceSize bytes). Answers 0.
std::int32_t NextTypedLabel(char* sequence, char* label, std::int32_t size);
// "Example: A, B, C, D, E..." for a typed first label; an empty run for a blank text; null when
// memory is short.
MarkupNode* LabelExampleMarkup(const char* typed);
