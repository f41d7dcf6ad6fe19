// Labels written by the other platform's edition are translated into this platform's character
// set when a document is read; the class table names this routine for every labelled class.
#pragma once

#include <cstdint>

struct ObjectRecord;

// A label that has a text takes its translation when that is shorter than 80 bytes.
void TranslateLabelText(ObjectRecord* object, std::int32_t fromPlatform, std::int32_t toPlatform);
