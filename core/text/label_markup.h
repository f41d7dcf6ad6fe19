// Object labels as markup: a label that ends in a bracketed subscript ("A[1]") becomes a base
// and a subscript; any other label one text run.
#pragma once

#include <cstdint>

#include "core/text/markup_node.h"

struct LabelRecord;

// The position of the "[" that opens a bracketed subscript at the end of the text, 0 when
// there is none: the text is longer than 3, ends in "]" not preceded by "[", and the matching
// "[" (nested brackets counted) lies above position 0.
void FindLabelSubscript(std::int16_t* start, std::int32_t length, const char* text);
// The label's subscript start comes from the record when known (0 or more), else it is found.
// Null when memory is short.
MarkupNode* LabelTextToMarkup(const char* text, std::int32_t length, const LabelRecord* label);
