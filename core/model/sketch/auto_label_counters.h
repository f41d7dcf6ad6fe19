// Automatic labelling: each sketch counts, per label category, the next letter of the category's
// alphabet and how often the alphabet has been run through (the bracketed subscript), and numbers
// placeholder labels. Points run A ... Z, A[1] ... Z[1], A[2]; one-letter alphabets t[1], t[2].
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
// The placeholder label "#n" of the category's number counter, which then grows by one.
std::int32_t NextNumberedLabel(SketchRecord* sketch, std::int32_t category, char* output, std::int32_t size);
