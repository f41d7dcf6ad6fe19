// Measure > Length of several segments at once in the running program: each length's value text
// goes below the one before it, down the window's first column under the newest caption in the
// window, past a caption already in the way, and none overlaps another.
#include <gtest/gtest.h>

#include <QPoint>
#include <algorithm>
#include <vector>

#include "core/model/graph/selection.h"
#include "core/model/objects/construction_tables.h"
#include "core/model/objects/object_classes.h"
#include "core/model/objects/text_objects.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/object_record.h"
#include "core/model/sketch/preferences.h"
#include "core/model/sketch/sketch_record.h"
#include "core/tools/commands/command_rows.h"
#include "core/tools/interaction/interaction_state.h"
#include "tests/shell/view_under_test.h"
#include "tests/support/sample_documents.h"

namespace {

bool Overlap(const ShortRect& a, const ShortRect& b) {
  return std::max(a.left, b.left) < std::min(a.right, b.right) && std::max(a.top, b.top) < std::min(a.bottom, b.bottom);
}

TEST(MeasureMany, TheLengthsOfSelectedSegmentsGoDownTheWindowOneBelowAnother) {
  ViewUnderTest t;
  const ShortRect window = t.sketch->windowRect;
  ASSERT_GT(window.bottom - window.top, 150);
  // Captions at the window's corner and where the second value text would go below it: the
  // newest one is where the first value text goes under.
  ObjectRecord* caption = nullptr;
  ObjectRecord* corner = nullptr;
  {
    CurrentSketchScope scope(t.sketch);
    const TextStyle& style = Preferences.defaultTextStyles[kTextKindTextObject];
    const auto left = static_cast<std::int16_t>(window.left + 10);
    caption = SampleDocument::Caption("<T4xnote>", style, left, static_cast<std::int16_t>(window.top + 55));
    corner = SampleDocument::Caption("<T6xcorner>", style, left, static_cast<std::int16_t>(window.top + 5));
  }
  ASSERT_NE(caption, nullptr);
  ASSERT_NE(corner, nullptr);
  const int segments = 4;
  for (int i = 0; i < segments; ++i) {
    const QPoint from(200 + 40 * i, 120);
    const QPoint to(220 + 40 * i, 220);
    t.ChooseTool(kToolSegment);
    t.Click(from);
    t.Click(to);
  }
  t.ChooseTool(kToolTranslateArrow);
  ViewUnderTest::Objects measured;
  for (ObjectRecord* object : t.PageObjects()) {
    if (object->constructionIndex == SegmentThroughTwoPointsConstruction) measured.push_back(object);
  }
  ASSERT_EQ(measured.size(), static_cast<std::size_t>(segments));
  {
    CurrentSketchScope scope(t.sketch);
    DeselectAll();
    for (ObjectRecord* segment : measured) (void)SelectObject(segment);
  }
  t.Command(kLengthRow);
  PumpEvents(5);

  ViewUnderTest::Objects lengths;
  for (ObjectRecord* object : t.PageObjects()) {
    if (object->objectClass == kMeasurementClass) lengths.push_back(object);
  }
  ASSERT_EQ(lengths.size(), static_cast<std::size_t>(segments));
  EXPECT_EQ(t.Selection().size(), static_cast<std::size_t>(segments)) << "the new lengths are selected";
  // The first below the corner caption; each next one below the one before, or below the other
  // caption when that is in the way.
  EXPECT_EQ(lengths[0]->bounds.left, window.left + 10);
  EXPECT_EQ(lengths[0]->bounds.top, corner->bounds.bottom + 1);
  for (std::size_t i = 1; i < lengths.size(); ++i) {
    const ShortRect& before = lengths[i - 1]->bounds;
    const ShortRect& box = lengths[i]->bounds;
    EXPECT_EQ(box.left, before.left) << "length " << i;
    const bool pastCaption =
        Overlap(ShortRect{before.left, static_cast<std::int16_t>(before.bottom + 1),
                          static_cast<std::int16_t>(before.left + 60), static_cast<std::int16_t>(before.bottom + 16)},
                caption->bounds);
    EXPECT_EQ(box.top, pastCaption ? caption->bounds.bottom + 1 : before.bottom + 1) << "length " << i;
  }
  int belowCaption = 0;
  for (std::size_t i = 0; i < lengths.size(); ++i) {
    EXPECT_GT(lengths[i]->bounds.bottom, lengths[i]->bounds.top) << "length " << i << " is laid out";
    EXPECT_FALSE(Overlap(lengths[i]->bounds, caption->bounds)) << "length " << i;
    EXPECT_FALSE(Overlap(lengths[i]->bounds, corner->bounds)) << "length " << i;
    for (std::size_t j = 0; j < i; ++j) EXPECT_FALSE(Overlap(lengths[i]->bounds, lengths[j]->bounds));
    belowCaption += lengths[i]->bounds.top == caption->bounds.bottom + 1 ? 1 : 0;
  }
  EXPECT_EQ(belowCaption, 1) << "one length stepped past the caption";
}

}  // namespace
