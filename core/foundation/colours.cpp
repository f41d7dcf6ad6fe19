/*
 * Converts colours between packed values, style fields and file bytes, keeps the colour menu's
 * state, and works out default and contrasting colours. The menu state lives in registered
 * variables: the colours shown, the list last handed in and the current colour. SetColorMenuColors
 * takes over a list and copies its entries into the shown colours, so what ActiveMenuColors
 * returns does not depend on the list staying alive. SelectionColorsFor scores its candidates with
 * hues from RgbToHueSatLum, once HasTellingHue has decided whether a hue should count at all.
 */
#include "core/foundation/colours.h"

#include <array>
#include <cstdlib>
#include <iterator>

#include "core/foundation/core_state_registry.h"
#include "core/foundation/memory.h"
#include "core/foundation/text_style.h"

namespace {

// The built-in colour menu, in menu order.
constexpr PackedColor kDefaultMenuColors[kColorMenuColorCount] = {
    0x000000, 0x0000FF, 0x0080FF, 0x00FFFF,  // black, red, orange, yellow
    0x00FF00, 0xFFFF00, 0xFF0000, 0xFF00FF,  // green, cyan, blue, magenta
    0xD9668A, 0x800080, 0x008000, 0x800000,  // violet blue, purple, dark green, navy
    0x000080, 0x4A85C0, 0xC0C0C0, 0x808080,  // maroon, tan, silver, grey
};

// A list with fewer than 16 entries, or a null list, leaves the remaining colours here as they
// were.
std::array<PackedColor, kColorMenuColorCount> gActiveColors = std::to_array(kDefaultMenuColors);
CORE_STATE(gActiveColors);
// Owned here once passed to SetColorMenuColors. GetColorMenuList hands out this same pointer,
// which goes stale when a different list replaces it.
ColorMenuList* gMenuList = nullptr;
void FreeMenuList() { FreeCoreMemory(gMenuList); }
CORE_STATE_FREED(gMenuList, FreeMenuList);
PackedColor gCurrentColor = kNoColor;
CORE_STATE(gCurrentColor);

std::int32_t Red(PackedColor color) { return static_cast<std::int32_t>(color & 0xFF); }
std::int32_t Green(PackedColor color) { return static_cast<std::int32_t>((color >> 8) & 0xFF); }
std::int32_t Blue(PackedColor color) { return static_cast<std::int32_t>((color >> 16) & 0xFF); }
std::int32_t ChannelSum(PackedColor color) { return Red(color) + Green(color) + Blue(color); }

// A colour far enough from grey, black and white for its hue to matter.
bool HasTellingHue(PackedColor color) {
  // Navy, 0x800000, has saturation 240 and luminance 60, so its hue counts; silver has saturation
  // 0, so its hue does not.
  std::int32_t saturation = 0;
  std::int32_t luminance = 0;
  RgbToHueSatLum(Red(color), Green(color), Blue(color), nullptr, &saturation, &luminance);
  return saturation >= 40 && luminance >= 40 && luminance <= 200;
}

std::int32_t HueOf(PackedColor color) {
  std::int32_t hue = 0;
  RgbToHueSatLum(Red(color), Green(color), Blue(color), &hue, nullptr, nullptr);
  return hue;
}

// Around the 240-step circle, at least 1.
std::int32_t HueDistance(std::int32_t a, std::int32_t b) {
  // Hues 10 and 230 are 220 apart one way, so the result is 20. The floor of 1 keeps
  // SelectionColorsFor from dividing by zero when hues are equal.
  std::int32_t distance = std::abs(a - b);
  if (distance > 120) distance = 240 - distance;
  return distance < 1 ? 1 : distance;
}

}  // namespace

void ColorToRgbTriplet(PackedColor color, TextStyle* style) {
  // Orange, 0x0080FF, is stored as 256, 129, 1: a full channel no longer fits in a byte.
  style->fields[kStyleRed] = static_cast<std::int16_t>(Red(color) + 1);
  style->fields[kStyleGreen] = static_cast<std::int16_t>(Green(color) + 1);
  style->fields[kStyleBlue] = static_cast<std::int16_t>(Blue(color) + 1);
}

void RgbTripletToColor(const TextStyle* style, PackedColor* color) {
  // Red alone decides whether a colour is present; green and blue are not consulted for that.
  if (style->fields[kStyleRed] <= 0) {
    *color = kNoColor;
    return;
  }
  const auto channel = [style](int field) {
    // The mask keeps an out-of-range field from spilling into the neighbouring channel.
    return static_cast<PackedColor>((style->fields[field] - 1) & 0xFF);
  };
  *color = channel(kStyleRed) | channel(kStyleGreen) << 8 | channel(kStyleBlue) << 16;
}

void UnpackColor24(PackedColor* color, const std::uint8_t* bytes) {
  *color = static_cast<PackedColor>(bytes[0]) | static_cast<PackedColor>(bytes[1]) << 8 |
           static_cast<PackedColor>(bytes[2]) << 16;
}

void PackColor24(std::uint8_t* bytes, PackedColor color) {
  bytes[0] = static_cast<std::uint8_t>(Red(color));
  bytes[1] = static_cast<std::uint8_t>(Green(color));
  bytes[2] = static_cast<std::uint8_t>(Blue(color));
}

bool SameRgb(PackedColor a, PackedColor b) { return ((a ^ b) & 0xFFFFFF) == 0; }

void CopyColorEntries(const PackedColor* source, PackedColor* destination, std::int32_t count) {
  // SetColorMenuColors passes the list's own count, so this cap protects the 16-entry arrays on
  // both sides. A zero or negative count copies nothing.
  if (count > kColorMenuColorCount) count = kColorMenuColorCount;
  for (std::int32_t i = 0; i < count; ++i) destination[i] = source[i];
}

ColorMenuList* NewDefaultColorMenuList() {
  auto* list = static_cast<ColorMenuList*>(AllocCoreMemory(sizeof(ColorMenuList), 0));
  if (list == nullptr) return nullptr;
  list->count = kColorMenuColorCount;
  // Copied from the built-in table rather than from the shown colours, so a changed menu does not
  // affect the result.
  CopyColorEntries(kDefaultMenuColors, list->colors, kColorMenuColorCount);
  return list;
}

void SetColorMenuColors(ColorMenuList* list) {
  // Passing the list already kept must not free it, because its entries are read again below; this
  // lets a list edited in place be shown.
  if (gMenuList != nullptr && gMenuList != list) FreeCoreMemory(gMenuList);
  gMenuList = list;
  if (list != nullptr) CopyColorEntries(list->colors, gActiveColors.data(), list->count);
}

ColorMenuList* GetColorMenuList() { return gMenuList; }

void SetColorMenuCurrentColor(const PackedColor* color) { gCurrentColor = color != nullptr ? *color : kNoColor; }

const PackedColor* ActiveMenuColors() { return gActiveColors.data(); }
PackedColor ColorMenuCurrentColor() { return gCurrentColor; }

void RgbToHueSatLum(std::int32_t red, std::int32_t green, std::int32_t blue, std::int32_t* hue,
                    std::int32_t* saturation, std::int32_t* luminance) {
  std::int32_t maximum = red;
  if (green > maximum) maximum = green;
  if (blue > maximum) maximum = blue;
  std::int32_t minimum = red;
  if (green < minimum) minimum = green;
  if (blue < minimum) minimum = blue;
  // Black has a maximum of 0 and would divide by zero. Saturation is relative to the strongest
  // channel, so dark colours can still reach 240.
  if (saturation != nullptr) *saturation = maximum == 0 ? 0 : (maximum - minimum) * 240 / maximum;
  if (luminance != nullptr) *luminance = (minimum + maximum) * 120 / 255;
  if (hue == nullptr) return;
  // Greys have no spread to divide by. Their hue of 0 equals that of red, so callers must test
  // saturation before relying on it.
  if (maximum == minimum) {
    *hue = 0;
    return;
  }
  const double spread = maximum - minimum;
  double sector = 0;
  // Each sector spans 40 steps, and red wins ties. Orange, 0x0080FF, gives 128 / 255, hue 20.
  // Magenta gives -1, which wraps to 5 below and becomes hue 200.
  if (red == maximum) {
    sector = (green - blue) / spread;
  } else if (green == maximum) {
    sector = 2 + (blue - red) / spread;
  } else {
    sector = 4 + (red - green) / spread;
  }
  if (sector < 0) sector += 6;
  *hue = static_cast<std::int32_t>(40 * sector);
}

void DefaultObjectColorsFor(PackedColor windowColor, std::uint32_t* colours) {
  // The sum runs from 0 to 765: navy gives 128 and gets white text, silver gives 576 and gets
  // black. SelectionColorsFor uses the same limit, so the two should change together.
  const std::uint32_t text = ChannelSum(windowColor) >= 288 ? 0x000000 : 0xFFFFFF;
  // Colour groups in slot order; slot 6 is the selection colour, slot 7 the background.
  const std::uint32_t defaults[] = {0x0000FF, 0x800000, 0x008000, 0x00FFFF, 0x800080, 0x000080,
                                    0xFF00FF, windowColor & 0xFFFFFF, 0xC0C0C0, text, text, text};
  static_assert(std::size(defaults) == 12);
  // The caller's array must have room for all twelve entries.
  for (std::size_t i = 0; i < std::size(defaults); ++i) colours[i] = defaults[i];
}

SelectionColors SelectionColorsFor(PackedColor background, PackedColor selection) {
  struct Candidate {
    PackedColor color;
    std::int32_t hue;
    std::int32_t basePenalty;
  };
  // Tool-target candidates: colour, its hue, the penalty it starts with.
  constexpr Candidate kCandidates[] = {
      {0x0000FF, 0, 0},     // red
      {0xFF00FF, 200, 5},   // magenta
      {0xFFFF00, 120, 10},  // cyan
  };
  // Without these tests a grey, whose hue comes out as 0, would count against red.
  const bool backgroundCounts = HasTellingHue(background);
  const bool selectionCounts = HasTellingHue(selection);
  const std::int32_t backgroundHue = HueOf(background);
  const std::int32_t selectionHue = HueOf(selection);
  SelectionColors colors{ChannelSum(background) < 288 ? 0xFFFFFFu : 0x000000u, kCandidates[0].color};
  std::int32_t best = 0;
  bool first = true;
  for (const Candidate& candidate : kCandidates) {
    std::int32_t penalty = candidate.basePenalty;
    // The nearer the hue, the larger the penalty, with the background weighing twice as much as
    // the selection. On white with a magenta selection, red scores 1200 / 40 = 30, magenta 5 +
    // 1200 = 1205 and cyan 10 + 1200 / 80 = 25, so cyan wins.
    if (backgroundCounts) penalty += 2400 / HueDistance(candidate.hue, backgroundHue);
    if (selectionCounts) penalty += 1200 / HueDistance(candidate.hue, selectionHue);
    // The flag admits the first candidate, since no penalty is below the initial 0. Ties keep the
    // earlier candidate, and when neither hue counts, red wins with 0 against 5 and 10.
    if (first || penalty < best) {
      best = penalty;
      colors.toolTarget = candidate.color;
      first = false;
    }
  }
  return colors;
}
