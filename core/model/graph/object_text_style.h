// The text style an object's label or text starts with, and the steps of the text size.
#pragma once

#include <cstdint>

struct ObjectRecord;
struct TextStyle;

// The default text style of the object's class text kind, coloured for texts and value boxes
// with the sketch's colour of the class's colour group; style is left as it is for a class
// without text.
void DefaultObjectTextStyle(const ObjectRecord* object, TextStyle* style);
// The next standard size above or below size (the list runs from 8 to 128 points); a size
// already at the end of the list stays.
std::int16_t StepTextSize(std::int16_t size, bool up);
