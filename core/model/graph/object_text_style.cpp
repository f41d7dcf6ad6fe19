/*
 * Picks the style a text starts with from the preferences, recoloured from the current sketch for
 * some text kinds, and steps a text size through a fixed ascending table.
 */
#include "core/model/graph/object_text_style.h"

#include <iterator>

#include "core/model/graph/construction_rules.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/object_record.h"
#include "core/model/sketch/preferences.h"
#include "core/model/sketch/sketch_record.h"

namespace {

constexpr std::int16_t kTextSizes[] = {8, 9, 10, 12, 14, 18, 24, 36, 48, 64, 72, 128};

}  // namespace

void DefaultObjectTextStyle(const ObjectRecord* object, TextStyle* out) {
  const ClassRow row = ActiveRules->objectClass(object->objectClass);
  if (row.textKind < 0 || row.textKind >= kDefaultTextStyleCount) return;
  TextStyle style = Preferences.defaultTextStyles[row.textKind];
  if ((row.textKind == 1 || row.textKind == 2) && CurrentSketch != nullptr && row.colourGroup >= 0 &&
      row.colourGroup < kColourGroupCount) {
    const std::uint32_t colour = CurrentSketch->preferences.colours[row.colourGroup];
    // Red is the lowest byte and each component is stored one higher, so 0x0000FF becomes 256, 1,
    // 1 and no component is ever 0.
    style.fields[kStyleRed] = static_cast<std::int16_t>((colour & 0xFF) + 1);
    style.fields[kStyleGreen] = static_cast<std::int16_t>(((colour >> 8) & 0xFF) + 1);
    style.fields[kStyleBlue] = static_cast<std::int16_t>(((colour >> 16) & 0xFF) + 1);
  }
  *out = style;
}

// A size between two entries goes to its neighbour in the direction asked: 13 gives 14 up and 12
// down. The half-open tests make a listed size move too, so 12 gives 14 or 10.
std::int16_t StepTextSize(std::int16_t size, bool up) {
  constexpr std::size_t kCount = std::size(kTextSizes);
  if (up) {
    if (size < kTextSizes[0]) return kTextSizes[0];
    for (std::size_t i = 0; i + 1 < kCount; ++i) {
      if (kTextSizes[i] <= size && size < kTextSizes[i + 1]) return kTextSizes[i + 1];
    }
    return size;
  }
  if (size > kTextSizes[kCount - 1]) return kTextSizes[kCount - 1];
  for (std::size_t i = 0; i + 1 < kCount; ++i) {
    if (kTextSizes[i] < size && size <= kTextSizes[i + 1]) return kTextSizes[i];
  }
  return size;
}
