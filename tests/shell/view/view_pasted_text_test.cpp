// Copy, Cut and Paste in the running program: a pasted length, and every text, table, plot and
// iterated image of a whole pasted sketch, is laid out and drawn where it lands as the one it
// copies, at once, selected or not.
// Curves first: a field of theirs has a name that Qt makes a keyword.
#include "core/model/objects/curves.h"
#include "shell/dialogs/calculator_dialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPoint>
#include <QPushButton>
#include <QRect>
#include <algorithm>
#include <map>
#include <vector>

#include "core/model/graph/selection.h"
#include "core/model/objects/construction_tables.h"
#include "core/model/objects/iterations.h"
#include "core/model/objects/object_categories.h"
#include "core/model/objects/object_classes.h"
#include "core/model/objects/tables.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/object_record.h"
#include "core/model/sketch/sketch_record.h"
#include "core/tools/commands/command_rows.h"
#include "core/tools/commands/iterate_command.h"
#include "core/tools/interaction/interaction_state.h"
#include "shell/dialogs/fgt_dialog.h"
#include "shell/dialogs/iterate_dialog.h"
#include "shell/document/scribble_doc.h"
#include "shell/view/fgt_view.h"
#include "tests/shell/view_picks.h"
#include "tests/shell/view_under_test.h"
#include "tests/support/platform/shown_window_work.h"

namespace {

QRect BoundsOf(const ObjectRecord* object) {
  return QRect(QPoint(object->bounds.left, object->bounds.top), QPoint(object->bounds.right - 1, object->bounds.bottom - 1));
}

// The view as it paints now.
QImage ViewPicture(CFGTView* view) {
  PumpEvents(20);
  view->repaint();
  return view->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// The view with nothing selected.
QImage Picture(CFGTView* view, SketchRecord* sketch) {
  {
    CurrentSketchScope scope(sketch);
    DeselectAll();
  }
  return ViewPicture(view);
}

// Dark pixels inside the rectangle.
int InkInside(const QImage& picture, const QRect& rect) {
  const QRect inside = rect.intersected(picture.rect());
  int ink = 0;
  for (int y = inside.top(); y <= inside.bottom(); ++y) {
    for (int x = inside.left(); x <= inside.right(); ++x) {
      if (qGray(picture.pixel(x, y)) < 128) ++ink;
    }
  }
  return ink;
}

std::vector<ObjectRecord*> ObjectsOf(const SketchRecord* sketch) {
  std::vector<ObjectRecord*> objects;
  for (ObjectRecord* object = sketch->firstObject; object != nullptr; object = object->next) objects.push_back(object);
  return objects;
}

// What the person builds, every part of it through the toolbox, the menus and their dialogs: a
// segment with its midpoint, its length and the length's table; the coordinates of the segment's
// first end; a line with its equation and the distance of its points merged with a caption; a
// caption; y = x/2 + 1 and its plot; the segment's first end iterated to the midpoint, with the
// table of iterated values.
void BuildSketch(ViewUnderTest& t) {
  t.ChooseTool(kToolSegment);
  t.Click(QPoint(300, 120));
  t.Click(QPoint(460, 120));
  t.ChooseTool(kToolTranslateArrow);
  ObjectRecord* segment = LastOf(t, SegmentThroughTwoPointsConstruction);
  ASSERT_NE(segment, nullptr);
  ObjectRecord* end = nullptr;
  {
    CurrentSketchScope scope(t.sketch);
    end = ObjectParent(segment, 0);
  }
  SelectOnly(t, {segment});
  t.Command(kMidpointRow);
  SelectOnly(t, {segment});
  t.Command(kLengthRow);
  ObjectRecord* length = LastOf(t, MeasureLengthConstruction);
  SelectOnly(t, {length});
  t.Command(kTabulateRow);
  SelectOnly(t, {end});
  t.Command(kCoordinatesRow);
  t.ChooseTool(kToolLine);
  t.Click(QPoint(300, 260));
  t.Click(QPoint(460, 280));
  t.ChooseTool(kToolTranslateArrow);
  ObjectRecord* line = t.PageObjects().back();
  SelectOnly(t, {line});
  t.Command(kEquationRow);
  {
    CurrentSketchScope scope(t.sketch);
    DeselectAll();
    (void)SelectObject(ObjectParent(line, 0));
    (void)SelectObject(ObjectParent(line, 1));
  }
  t.Command(kDistanceRow);
  ObjectRecord* distance = LastOf(t, MeasureDistanceConstruction);
  ObjectRecord* side = t.TypeCaption(QPoint(420, 30), "Side");
  SelectOnly(t, {side, distance});
  t.Command(kSplitMergeRow);
  t.TypeCaption(QPoint(520, 200), "Hello");

  ShownWindowWork calculatorUp("the calculator", CCalcDialog::Open, [](CCalcDialog* dialog) {
    for (const QChar c : QString("x/2+1")) {
      QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
      QApplication::sendEvent(dialog->Display(), &press);
    }
    qobject_cast<QPushButton*>(dialog->Control(kOkButtonId))->click();
  });
  t.Command(kNewFunctionRow);
  PumpEvents(5);
  t.Command(kPlotFunctionRow);
  PumpEvents(5);

  SelectOnly(t, {end});
  bool iterated = false;
  ShownWindowWork iterateUp("the Iterate dialog", OpenIterateDialog, [&](IterateDialog* dialog) {
    t.Click(QPoint(380, 120));  // the midpoint, the first image
    ChooseStructureItem(dialog, Qt::Key_T, "t");  // Tabulate Iterated Values
    iterated = dialog->Record()->values[kIterateTabulateValue].value.integer == 1;
    dialog->accept();
  });
  t.Command(kIterateRow);
  PumpEvents(5);
  ASSERT_TRUE(iterated);
  // The table of the length and the coordinates dragged left, so that it and its copy fit.
  ObjectRecord* table = LastOf(t, IterationTableConstruction);
  ASSERT_NE(table, nullptr);
  const QPoint grip(table->bounds.left + 5, table->bounds.top + 5);
  SelectOnly(t, {});
  t.Send(QEvent::MouseButtonPress, grip, Qt::LeftButton, Qt::NoModifier);
  for (int step = 1; step <= 10; ++step) {
    t.Send(QEvent::MouseMove, grip - QPoint(12 * step, 0), Qt::LeftButton, Qt::NoModifier);
  }
  t.Send(QEvent::MouseButtonRelease, grip - QPoint(120, 0), Qt::LeftButton, Qt::NoModifier);
  PumpEvents(5);
  ASSERT_LE(table->bounds.right + 20, 600) << "the table was dragged";
}

// The objects drawn as texts, tables, plots or iterated images.
bool DrawnOfItsOwn(const ObjectRecord* object) {
  switch (object->objectClass) {
    case kTextObjectClass:
    case kMeasurementClass:
    case kCalculationClass:
    case kTableClass:
    case kIteratedImageClass: return object->hidden == kShown;
    default: return object->constructionIndex == FunctionPlotConstruction;
  }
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
  const int measuredInk = InkInside(ViewPicture(t.view), BoundsOf(length));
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
  EXPECT_GT(InkInside(ViewPicture(t.view), BoundsOf(pasted)), 0) << "drawn while selected";
  {
    CurrentSketchScope scope(t.sketch);
    DeselectAll();
  }
  EXPECT_GE(InkInside(ViewPicture(t.view), BoundsOf(pasted)), measuredInk) << "drawn as the first one is";
}

// What an object drawn of its own looked like.
struct Drawn {
  std::int32_t construction;
  QRect bounds;
  int ink;
  std::uint8_t defined;
  std::int32_t samples;  // plots
};

std::vector<Drawn> DrawnObjects(const SketchRecord* sketch, const QImage& picture) {
  std::vector<Drawn> drawn;
  for (const ObjectRecord* object : ObjectsOf(sketch)) {
    if (!DrawnOfItsOwn(object)) continue;
    const bool plot = object->constructionIndex == FunctionPlotConstruction;
    drawn.push_back({object->constructionIndex, BoundsOf(object), InkInside(picture, BoundsOf(object)),
                     object->defined, plot ? CurveData(object)->domain.sampleCount : 0});
  }
  return drawn;
}

TEST(PastedObjects, EachPastedTextTablePlotAndIteratedImageIsDrawnAsTheOneCut) {
  ViewUnderTest t;
  BuildSketch(t);
  if (HasFatalFailure()) return;
  const std::size_t count = t.PageObjects().size();
  const std::vector<Drawn> cut = DrawnObjects(t.sketch, Picture(t.view, t.sketch));
  const std::int32_t kinds[] = {MeasureLengthConstruction, ValueTableConstruction, MergedTextConstruction,
                                MeasureCoordinatesConstruction, LinearEquationConstruction, IndependentObjectConstruction,
                                FunctionPlotConstruction, IteratedImageConstruction, IterationTableConstruction};
  for (const std::int32_t kind : kinds) {
    EXPECT_TRUE(std::any_of(cut.begin(), cut.end(), [&](const Drawn& d) { return d.construction == kind; }))
        << "the sketch shows construction " << kind;
  }

  t.Command(kSelectAllRow);
  t.Command(kCutRow);
  PumpEvents(5);
  const std::size_t left = t.PageObjects().size();  // hidden objects the selection did not hold
  ASSERT_TRUE(DrawnObjects(t.sketch, Picture(t.view, t.sketch)).empty());
  t.Command(kPasteRow);
  PumpEvents(5);
  ASSERT_GT(t.PageObjects().size(), left);
  ASSERT_LE(t.PageObjects().size(), count + left);
  const std::vector<Drawn> pasted = DrawnObjects(t.sketch, Picture(t.view, t.sketch));

  // Each drawn object and its copy, kind by kind in the order of the lists.
  std::map<std::int32_t, std::vector<const Drawn*>> pastedOfKind;
  for (const Drawn& each : pasted) pastedOfKind[each.construction].push_back(&each);
  std::map<std::int32_t, std::size_t> matched;
  const QPoint offset(20, 20);  // a paste into the page cut from lands beside the place cut
  for (const Drawn& original : cut) {
    const std::size_t i = matched[original.construction]++;
    SCOPED_TRACE(testing::Message() << "construction " << original.construction << " #" << i);
    ASSERT_LT(i, pastedOfKind[original.construction].size());
    const Drawn& copy = *pastedOfKind[original.construction][i];
    EXPECT_EQ(copy.defined, original.defined);
    EXPECT_EQ(copy.bounds, original.bounds.translated(offset)) << "laid out where it lands as the one cut";
    if (original.construction == FunctionPlotConstruction) {
      EXPECT_EQ(copy.samples, original.samples);
      continue;  // its ends are clipped by the window
    }
    ASSERT_TRUE(t.view->rect().contains(copy.bounds)) << "the copy lands in the window";
    EXPECT_GT(original.ink, 0);
    EXPECT_EQ(copy.ink, original.ink) << "drawn as the one cut";
  }
}

}  // namespace
