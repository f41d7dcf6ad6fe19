// Object labels as markup: a label that ends in a bracketed subscript ("A[1]") becomes a base
// and a subscript; any other label one text run.
#pragma once

#include <cstdint>

#include "core/model/sketch/label_record.h"
#include "core/text/markup/markup_node.h"

// The label's subscript start comes from the record when known (0 or more), else it is found.
// Null when memory is short.
MarkupNode* LabelTextToMarkup(const char* text, std::int32_t length, const LabelRecord* label);
