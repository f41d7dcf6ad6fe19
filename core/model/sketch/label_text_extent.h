// Measuring an object's label text in its own text style, for the label boxes and the faces of
// buttons that show it.
#pragma once

#include <cstdint>

struct DrawingPort;
struct ObjectRecord;

struct LabelTextExtent {
  std::int32_t ascent;
  std::int32_t descent;
  std::int32_t prefixWidth;  // of the first prefix bytes
  std::int32_t width;        // of the first count bytes
};

// On the port, or the screen when it is null.
LabelTextExtent MeasureLabelTextRuns(ObjectRecord* object, DrawingPort* port, std::int32_t prefix, std::int32_t count);
