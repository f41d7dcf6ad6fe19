// The default text styles of the preferences' five text slots, given by the platform so that
// they suit its fonts.
#pragma once

#include <cstdint>

#include "core/foundation/text_style.h"

// Every field explicitly plain and black, font number 1, size 10 for slot 4 and 12 for the
// others, script level 0.
void InitDefaultTextStyle(std::int32_t slot, TextStyle* style);
