// The unit of a value as markup: the sketch's length and angle units with their powers, written
// through the unit templates of the label template table (" cm" with a superscript 2, the degree
// sign, "pix·rad", "rad / cm" as a fraction, pi radians).
#pragma once

#include <cstdint>

struct MarkupNode;

// The unit of angle power a and length power l appended to parent; an empty element when both are
// 0. piMultiples shows a radian angle as pi radians. Null when memory is short.
MarkupNode* UnitMarkup(std::int32_t anglePower, std::int32_t lengthPower, MarkupNode* parent, bool piMultiples);
