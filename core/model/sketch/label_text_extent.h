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

// While a scope stands, a label text measured again on the same port (or the same sketch's
// screen) in the same style gives the extent it gave the first time, without the port being
// asked: a command that reads, pastes or recomputes many objects measures the same few letters
// over and over. Scopes nest; the extents kept go when the outermost one ends.
class LabelMeasureScope {
 public:
  LabelMeasureScope();
  ~LabelMeasureScope();
  LabelMeasureScope(const LabelMeasureScope&) = delete;
  LabelMeasureScope& operator=(const LabelMeasureScope&) = delete;
};
