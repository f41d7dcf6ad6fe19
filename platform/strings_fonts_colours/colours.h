// The platform side of colours: the colours the colour menu shows, hue, saturation and
// luminance, and the contrast and tool-target colours chosen against a sketch's background.
#pragma once

#include <cstdint>

#include "core/services/colours.h"
#include "core/foundation/text_style.h"

// Copies at most 16 colours.
void CopyColorEntries(const PackedColor* source, PackedColor* destination, std::int32_t count);
// The 16 colours the colour menu shows now (the built-in ones until a list is set).
const PackedColor* ActiveMenuColors();
// The colour marked as current in the colour menu, kNoColor when none.
PackedColor ColorMenuCurrentColor();

// On a 0-240 scale; each output may be null.
void RgbToHueSatLum(std::int32_t red, std::int32_t green, std::int32_t blue, std::int32_t* hue,
                    std::int32_t* saturation, std::int32_t* luminance);

// The desktop's window colour (the background of text fields and of new sketches).
PackedColor SystemWindowColor();

// Default colours of the twelve colour groups for a window colour (slot 7, the background).
void DefaultObjectColorsFor(PackedColor windowColor, std::uint32_t* colours);

struct SelectionColors {
  PackedColor contrast;    // white on dark backgrounds, else black
  PackedColor toolTarget;  // red, magenta or cyan: the one whose hue is farthest from both
};
SelectionColors SelectionColorsFor(PackedColor background, PackedColor selection);
