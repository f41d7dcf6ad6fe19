// The text style an object's label or text starts with, and the steps of the text size.
#pragma once

#include <cstdint>

struct ObjectRecord;

// Copies the default text style of the object's class text kind, coloured for texts and
// value boxes with the sketch's colour of the class's colour group.
void SetDefaultTextStyle(ObjectRecord* object);
// The next standard size above or below size (the list runs from 8 to 128 points); a size
// already at the end of the list stays.
std::int16_t StepTextSize(std::int16_t size, bool up);
