/*
 * Prepares a labelled sketch for caption tests and makes captions from markup. SetUp installs the
 * text routines, runs the base set-up, then fixes the margins and visible area; TearDown undoes
 * the metrics before the base tears down. The free functions work on the current sketch, so they
 * need such a set-up first.
 */
#include "tests/support/caption_sketch.h"

#include "core/model/graph/object_creation.h"
#include "core/model/graph/object_text_layout.h"
#include "core/model/objects/object_categories.h"
#include "core/model/objects/object_classes.h"
#include "core/model/objects/text_objects.h"
#include "core/model/sketch/object_label_block.h"
#include "core/model/sketch/preferences.h"
#include "core/model/sketch/sketch_record.h"
#include "core/text/objects/caption_editing.h"
#include "core/text/markup/markup_text.h"
#include "core/text/objects/text_object_markup.h"
#include "tests/support/fixed_text_layer.h"
#include "tests/support/recording_alerts.h"
#include "tests/support/recording_drawing_port.h"
#include "tests/support/sample_documents.h"

void CaptionSketchTest::SetUp() {
  InstallTextObjectMarkup();
  InstallCaptionEditing();
  LabelledSketchTest::SetUp();
  ResetFixedTextLayer();
  ResetBeepCount();
  // Saved after the base set-up, so TearDown gives back the metrics the base had in force.
  savedMetrics_ = DisplayMetrics;
  DisplayMetrics.captionMargins[0] = 4;
  DisplayMetrics.captionMargins[1] = 2;
  page->visibleArea = ShortRect{0, 0, 600, 400};
  // The port must report the same area as the page, or the two would disagree about what is
  // visible.
  RecordingDrawingPort::SetVisibleArea(page->visibleArea);
}

void CaptionSketchTest::TearDown() {
  DisplayMetrics = savedMetrics_;
  LabelledSketchTest::TearDown();
}

ObjectRecord* NewTestCaption(const char* markup, const TextStyle& style, std::int16_t h, std::int16_t v) {
  ObjectRecord* caption = SampleDocument::Caption(markup, style, h, v);
  // An expectation does not stop the test, so callers still have to handle null.
  EXPECT_NE(caption, nullptr) << markup;
  return caption;
}

ObjectRecord* CaptionSketchTest::Caption(const char* markup) { return NewTestCaption(markup, PlainStyle(12), 20, 30); }

ObjectRecord* NewRestyledTestCaption(TextStyle* styled) {
  *styled = Preferences.defaultTextStyles[kTextKindTextObject];
  // Doubling and adding 4 makes the size differ clearly: 12 would become 28.
  styled->fields[kStyleSize] = static_cast<std::int16_t>(styled->fields[kStyleSize] * 2 + 4);
  styled->fields[kStyleBold] = 2;
  styled->fields[kStyleRed] = 200;
  ObjectRecord* caption = NewTestCaption("<T5xlarge>", Preferences.defaultTextStyles[kTextKindTextObject], 40, 50);
  if (caption == nullptr) return nullptr;
  // Passes the caption's present font slot back, so the font stays while size, weight and colour
  // change. The layout still reflects the old size until the next call.
  SetTextObjectStyle(caption, styled, ObjectTextStyle(caption)->fontSlot);
  RelayoutObjectText(caption, false);
  return caption;
}
