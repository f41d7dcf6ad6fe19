// The text style an object's label or text starts with, and the steps of the text size.
#pragma once

#include <cstdint>

struct ObjectRecord;

// Copies the default text style of the object's class text kind, coloured for texts and
// value boxes with the sketch's colour of the class's colour group.
void SetDefaultTextStyle(ObjectRecord* object);
// One step up or down the sizes 8, 9, 10, 12, 14, 18, 24, 36, 48, 64, 72, 128.
std::int16_t StepTextSize(std::int16_t size, bool up);
