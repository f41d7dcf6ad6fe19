// Object labels as markup: a label that ends in a bracketed subscript ("A[1]") becomes a base
// and a subscript; any other label one text run.
#pragma once

#include <cstdint>

#include "core/text/markup_node.h"

struct LabelRecord;

// Where a trailing bracketed subscript starts: the index of its opening "[", or 0 when the text
// has none. Only texts of four or more characters qualify; the last must be "]" after a non-empty
// subscript, and its matching "[" (nesting counted) must not be the first character.
void FindLabelSubscript(std::int16_t* start, std::int32_t length, const char* text);
// The label's subscript start comes from the record when known (0 or more), else it is found.
// Null when memory is short.
MarkupNode* LabelTextToMarkup(const char* text, std::int32_t length, const LabelRecord* label);
