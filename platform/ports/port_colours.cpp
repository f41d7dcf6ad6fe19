// The sketch colours the ports and renderers read.
#include <algorithm>
#include <cmath>

#include "core/model/sketch/sketch_record.h"
#include "platform/ports/drawing_port.h"

// Reads a sketch's colours from its preferences, keeping the low 24 bits; a null sketch yields
// white for the background and 0xFF00FF for the selection.
std::uint32_t SketchBackgroundColor(const SketchRecord* sketch) {
  return sketch ? sketch->preferences.colours[kBackgroundColourGroup] & 0xFFFFFF : 0xFFFFFF;
}

std::uint32_t SketchSelectionColor(const SketchRecord* sketch) {
  return sketch ? sketch->preferences.colours[kSelectionColourGroup] & 0xFFFFFF : 0xFF00FF;
}

