// Copy and Paste of a measured segment in the running program: the pasted length is laid out and
// drawn where it lands, at once, as the length the Measure menu made is.
#include <gtest/gtest.h>

#include <QImage>
#include <QPoint>
#include <QRect>
#include <algorithm>

#include "core/model/graph/selection.h"
#include "core/model/objects/construction_tables.h"
#include "core/model/objects/object_categories.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/object_record.h"
#include "core/model/sketch/sketch_record.h"
#include "core/tools/commands/command_rows.h"
#include "core/tools/interaction/interaction_state.h"
#include "shell/view/fgt_view.h"
#include "tests/shell/view_under_test.h"

namespace {

QRect BoundsOf(const ObjectRecord* object) {
  return QRect(QPoint(object->bounds.left, object->bounds.top), QPoint(object->bounds.right - 1, object->bounds.bottom - 1));
}

// Dark pixels of the view inside the rectangle.
int InkInside(CFGTView* view, const QRect& rect) {
  PumpEvents(20);
  view->repaint();
  const QImage picture = view->grab().toImage().convertToFormat(QImage::Format_RGB32);
  const QRect inside = rect.intersected(picture.rect());
  int ink = 0;
  for (int y = inside.top(); y <= inside.bottom(); ++y) {
    for (int x = inside.left(); x <= inside.right(); ++x) {
      if (qGray(picture.pixel(x, y)) < 128) ++ink;
    }
  }
  return ink;
}

std::vector<ObjectRecord*> Lengths(const ViewUnderTest& t) {
  std::vector<ObjectRecord*> found;
  for (ObjectRecord* object : t.PageObjects()) {
    if (object->constructionIndex == MeasureLengthConstruction) found.push_back(object);
  }
  return found;
}

TEST(PastedText, APastedLengthIsDrawnWhereItLandsSelectedOrNot) {
  ViewUnderTest t;
  t.ChooseTool(kToolSegment);
  t.Click(QPoint(100, 300));
  t.Click(QPoint(300, 300));
  t.ChooseTool(kToolTranslateArrow);
  t.Click(QPoint(5, 5));
  t.Click(QPoint(200, 300));  // the segment
  t.Command(kLengthRow);
  PumpEvents(5);
  ASSERT_EQ(Lengths(t).size(), 1u);
  ObjectRecord* length = Lengths(t)[0];
  {
    CurrentSketchScope scope(t.sketch);
    DeselectAll();
  }
  const int measuredInk = InkInside(t.view, BoundsOf(length));
  ASSERT_GT(measuredInk, 0) << "the measured length is drawn";

  // The segment and its length copied and pasted: the copy lands beside them.
  t.Click(QPoint(200, 300));
  t.Click(QPoint((length->bounds.left + length->bounds.right) / 2, (length->bounds.top + length->bounds.bottom) / 2),
          Qt::ShiftModifier);
  ASSERT_EQ(t.Selection().size(), 2u);
  t.Command(kCopyRow);
  PumpEvents(5);
  t.Command(kPasteRow);
  PumpEvents(5);
  ASSERT_EQ(Lengths(t).size(), 2u);
  ObjectRecord* pasted = Lengths(t)[1];
  EXPECT_TRUE(IsSelected(pasted));
  EXPECT_EQ(BoundsOf(pasted).size(), BoundsOf(length).size()) << "laid out as the first one is";
  EXPECT_NE(BoundsOf(pasted).topLeft(), BoundsOf(length).topLeft());
  EXPECT_GT(InkInside(t.view, BoundsOf(pasted)), 0) << "drawn while selected";
  {
    CurrentSketchScope scope(t.sketch);
    DeselectAll();
  }
  EXPECT_GE(InkInside(t.view, BoundsOf(pasted)), measuredInk) << "drawn as the first one is";
}

}  // namespace
