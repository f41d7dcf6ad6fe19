// Per-sketch counters behind automatic labels, one record per label category, and the placeholder
// numbers. The letters come from the category's string; a bracketed round count follows them once
// the string is used up.
#pragma once

#include <cstdint>

struct AutoLabelCounter;
struct SketchRecord;

// String group of the alphabets, one item per label category; item 18 the placeholder format.
inline constexpr std::int32_t kLabelLetterGroup = 10;
inline constexpr std::int32_t kAlphabetLimit = 39;

void ResetAutoLabelCounters(SketchRecord* sketch);
// All 19 records.
void CopyAutoLabelCounters(AutoLabelCounter* destination, const AutoLabelCounter* source);
// Writes the next automatic label of the category into output (size bytes with the NUL) and
// advances the category's counter; answers the label's length.
std::int32_t NextAutoLabel(SketchRecord* sketch, std::int32_t category, char* output, std::int32_t size);
// Moves the category's counter past the label when it is an automatic label not passed yet, so
// that the next automatic label differs from it (a sketch read without its counters).
void CountAutoLabelGivenOut(SketchRecord* sketch, std::int32_t category, const char* label);
// Moves the category's number counter past the label when it is a numbered placeholder of at
// least the counter's number, so that the next placeholder differs from it.
void CountNumberedLabelGivenOut(SketchRecord* sketch, std::int32_t category, const char* label);
// The placeholder label "#n" of the category's number counter, which then grows by one.
std::int32_t NextNumberedLabel(SketchRecord* sketch, std::int32_t category, char* output, std::int32_t size);
