// The default text styles of the preferences' five text slots, given by the platform so that
// they suit its fonts.
#pragma once

#include <cstdint>

#include "core/foundation/text_style.h"

// Sets every field, none left to inherit: plain, black, font 1, on the baseline, 12 points, or
// 10 points for slot 4.
void InitDefaultTextStyle(std::int32_t slot, TextStyle* style);
