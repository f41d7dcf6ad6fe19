// Test fixture for captions, merged texts and caption editing: a labelled sketch with the text
// layer's routines installed, caption margins of 4 and 2, a 600 by 400 visible area (also what
// the views report), the fixed text layer, and a helper that makes a caption from MarkupText.
//
//   class MyTest : public CaptionSketchTest {};
//   ObjectRecord* caption = Caption("<T2xhi>");   // at (20, 30), plain 12-point text
#pragma once

#include <cstdint>

#include "core/model/sketch/display_metrics.h"
#include "tests/support/labelled_sketch.h"

struct ObjectRecord;
struct TextStyle;

// A caption of the current sketch holding the markup, in the style, at (h, v); null (and a test
// failure) when the markup does not parse.
ObjectRecord* NewTestCaption(const char* markup, const TextStyle& style, std::int16_t h, std::int16_t v);
// A caption at (40, 50) made in the captions' default style and then restyled as a whole, larger,
// bold and red, laid out again; the new style in *styled. Null when it could not be made.
ObjectRecord* NewRestyledTestCaption(TextStyle* styled);

class CaptionSketchTest : public LabelledSketchTest {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Null (and a test failure) when the markup does not parse.
  ObjectRecord* Caption(const char* markup);

 private:
  DisplayMetricsRecord savedMetrics_{};
};
