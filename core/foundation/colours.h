// Colour values of the core, the list behind the colour menu, and the colour rules that need no
// screen: hue, saturation and luminance, the default colours of the colour groups, and the
// contrast and tool-target colours chosen against a sketch's background. A PackedColor holds red
// in its low byte, green above it and blue above that, or kNoColor. Styles store each channel
// plus one (so that 0 can mean "inherited"); files store the three channel bytes.
#pragma once

#include <cstdint>

struct TextStyle;

using PackedColor = std::uint32_t;
inline constexpr PackedColor kNoColor = 0x10000;

inline constexpr std::int32_t kColorMenuColorCount = 16;

// The 16 colours offered by the colour menu and buttons and kept as custom colours of the chooser.
struct ColorMenuList {
  std::int32_t count;  // at most kColorMenuColorCount are used
  PackedColor colors[kColorMenuColorCount];
};

void ColorToRgbTriplet(PackedColor color, TextStyle* style);
void RgbTripletToColor(const TextStyle* style, PackedColor* color);
// From and to the three file bytes red, green, blue.
void UnpackColor24(PackedColor* color, const std::uint8_t* bytes);
void PackColor24(std::uint8_t* bytes, PackedColor color);
// Equal in the low 24 bits.
bool SameRgb(PackedColor a, PackedColor b);

// A new list of the 16 built-in colours, null when memory is short; freed by SetColorMenuColors.
ColorMenuList* NewDefaultColorMenuList();
// Frees the list kept before and keeps this one (null: none), copying up to 16 of its colours
// into the colours the menu shows.
void SetColorMenuColors(ColorMenuList* list);
ColorMenuList* GetColorMenuList();
// The colour the colour menu marks as current; null: none.
void SetColorMenuCurrentColor(const PackedColor* color);

// Copies at most 16 colours.
void CopyColorEntries(const PackedColor* source, PackedColor* destination, std::int32_t count);
// The 16 colours the colour menu shows now (the built-in ones until a list is set).
const PackedColor* ActiveMenuColors();
// The colour marked as current in the colour menu, kNoColor when none.
PackedColor ColorMenuCurrentColor();

// On a 0-240 scale; each output may be null.
void RgbToHueSatLum(std::int32_t red, std::int32_t green, std::int32_t blue, std::int32_t* hue,
                    std::int32_t* saturation, std::int32_t* luminance);

// Default colours of the twelve colour groups for a window colour (slot 7, the background).
void DefaultObjectColorsFor(PackedColor windowColor, std::uint32_t* colours);

struct SelectionColors {
  PackedColor contrast;    // white on dark backgrounds, else black
  PackedColor toolTarget;  // red, magenta or cyan: the one whose hue is farthest from both
};
SelectionColors SelectionColorsFor(PackedColor background, PackedColor selection);
