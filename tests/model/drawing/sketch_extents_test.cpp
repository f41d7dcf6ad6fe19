/*
 * Checks the rectangles a sketch works out from its objects: the area to redraw, the joined extent
 * of shown objects, and the content extent that drives the scroll range. Objects are given bounds
 * by hand, so each expected rectangle is a union that can be worked out on paper. The fixture's
 * sketch has a window of 640 by 480, which is what huge curves and traces are clipped to. Hooks,
 * screen resolution and scaled drawing are globals shared by all these tests, so the fixture
 * resets them around each one.
 */
#include "core/model/drawing/sketch_extents.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/model/graph/selection.h"
#include "core/model/graph/sketches.h"
#include "core/model/sketch/object_record.h"
#include "core/model/sketch/preferences.h"
#include "core/model/sketch/scaled_coordinates.h"
#include "core/model/sketch/sketch_activity_hooks.h"
#include "core/model/sketch/sketch_record.h"
#include "tests/support/drawing_sketch.h"
#include "tests/support/recording_drawing_port.h"

namespace {

// The test sets this and the hook below hands it out, whatever editor record it is given.
ShortRect EditorArea{0, 0, 0, 0};
bool EditorRect(const TextEditorRecord*, ShortRect* rect) {
  *rect = EditorArea;
  return true;
}

class SketchExtents : public ::testing::Test {
 protected:
  SketchExtents() {
    ActivityHooks = SketchActivityHooks{};
    savedResolution = Preferences.screenResolution;
    // A fixed 100 dots an inch makes the seven-inch limit for huge curves exactly 700.
    Preferences.screenResolution = 100;
  }
  ~SketchExtents() override {
    ActivityHooks = SketchActivityHooks{};
    // One test turns scaled drawing on and leaves it on, so it is undone here and not in the test.
    ScaledDrawing = ScaledDrawState{0, 0, 1.0, {0, 0}};
    Preferences.screenResolution = savedResolution;
  }

  DrawingSketch sketch;
  RecordingDrawingPort port;
  std::int32_t savedResolution = 100;
};

TEST_F(SketchExtents, TheWholePlaneStaysUnlessARectangleReachesFurther) {
  SketchRecord* record = sketch.sketch();
  // Null stands for the whole plane, -20000 to 20000 both ways. Later rectangles are joined to it
  // side by side: the last one moves only the left side to -25000 and the bottom to 21000.
  InvalidateSketchRect(nullptr);
  const ShortRect inside{0, 0, 100, 100};
  InvalidateSketchRect(&inside);
  EXPECT_EQ(record->updateRect, (ShortRect{-20000, -20000, 20000, 20000}));
  const ShortRect further{-25000, 0, 10, 21000};
  InvalidateSketchRect(&further);
  EXPECT_EQ(record->updateRect, (ShortRect{-25000, -20000, 20000, 21000}));
}

TEST_F(SketchExtents, ObjectsExtentJoinsShownDefinedObjectsAndTheirLabels) {
  ObjectRecord* a = sketch.FreeObject(kPointClass, ShortRect{10, 10, 16, 16});
  ObjectRecord* b = sketch.FreeObject(kPointClass, ShortRect{100, 50, 106, 56});
  ShowTestLabel(b, ShortRect{108, 40, 140, 52});
  ObjectRecord* hidden = sketch.FreeObject(kPointClass, ShortRect{-500, -500, -490, -490});
  hidden->hidden = kHiddenByUser;
  ObjectRecord* undefined = sketch.FreeObject(kPointClass, ShortRect{900, 900, 910, 910});
  undefined->defined = 0;
  ObjectRecord* line = sketch.Construct(kFixtureSegment, {a, b});
  line->drawnExtent = ShortRect{-100, 0, 400, 60};  // a straight object drawn beyond its bounds

  // Left and top come from a, the bottom 56 from b and the right 140 from b's label. The hidden
  // and undefined objects would have pulled the extent out to -500 and 910.
  EXPECT_EQ(ObjectsExtent({.useDrawnExtent = false}), (ShortRect{10, 10, 140, 56}));
  EXPECT_EQ(ObjectsExtent({.useDrawnExtent = true}), (ShortRect{-100, 0, 400, 60}));
  ShortRect extent;

  SelectObject(a);
  // A hidden object can be selected, but it adds nothing to the selection's extent.
  SelectObject(hidden);
  GetSelectionExtent(&extent, true, false);
  EXPECT_EQ(extent, a->bounds);
}

TEST_F(SketchExtents, NothingShownGivesTheEmptyExtent) {
  ObjectRecord* hidden = sketch.FreeObject(kPointClass, ShortRect{10, 10, 16, 16});
  hidden->hidden = kHiddenByUser;
  const ShortRect extent = ObjectsExtent({.clipHugeCurves = true});
  EXPECT_TRUE(ShortRectIsEmpty(&extent));
  // The content extent is stored in the sketch rather than returned, and it too must come out
  // empty when there is no shown object and no editor.
  ContentExtent(true);
  EXPECT_TRUE(ShortRectIsEmpty(&sketch.sketch()->contentExtent));
}

struct HugeCase {
  std::int32_t objectClass;
  std::int16_t width;
  std::int16_t height;
  bool huge;
};

TEST_F(SketchExtents, ACurveIsHugeBeyondSevenInchesOfTheScreen) {
  // Exactly 700 is not huge and 701 is, and either side alone is enough. A straight object is not
  // huge at any size tried here, since its class is not a curve.
  const HugeCase cases[] = {
      {kCurveClass, 700, 10, false}, {kCurveClass, 701, 10, true}, {kCurveClass, 10, 701, true},
      {kStraightObjectClass, 5000, 5000, false},
  };
  for (const HugeCase& c : cases) {
    ObjectRecord* object = sketch.FreeObject(c.objectClass, ShortRect{0, 0, c.width, c.height});
    EXPECT_EQ(IsHugeCurve(object), c.huge) << c.objectClass << " " << c.width << "x" << c.height;
  }
}

TEST_F(SketchExtents, HugeCurvesAreClippedToTheWindowWhenAsked) {
  ObjectRecord* curve = sketch.FreeObject(kCurveClass, ShortRect{-5000, 100, 5000, 120});
  (void)curve;
  // Only the sides beyond the window are cut: -5000 to 5000 becomes 0 to 640, while 100 to 120
  // stays.
  EXPECT_EQ(ObjectsExtent({.clipHugeCurves = true}), (ShortRect{0, 100, 640, 120}));
  EXPECT_EQ(ObjectsExtent({.clipHugeCurves = false}), (ShortRect{-5000, 100, 5000, 120}));
}

TEST_F(SketchExtents, ContentExtentAddsTheEditorAndWhilePrintingTheVisibleTraces) {
  sketch.FreeObject(kTextObjectClass, ShortRect{100, 100, 150, 120});
  int editorStandIn = 0;
  // The hook never looks into the record, so any address that is not null will do.
  sketch.sketch()->editor = reinterpret_cast<TextEditorRecord*>(&editorStandIn);
  EditorArea = ShortRect{200, 200, 300, 220};
  ActivityHooks.editorRect = EditorRect;
  sketch.sketch()->traceArea = ShortRect{-50, 300, 50, 900};

  ContentExtent(false);
  EXPECT_EQ(sketch.sketch()->contentExtent, (ShortRect{100, 100, 300, 220}));

  ScaledDrawing.scaledDrawing = 1;
  ContentExtent(false);
  // The trace area is cut to the window, giving (0, 300, 50, 480), and joined to (100, 100, 300,
  // 220). Without scaled drawing, as above, traces are left out.
  EXPECT_EQ(sketch.sketch()->contentExtent, (ShortRect{0, 100, 300, 480}));
  // The sketch outlives this local variable, so the pointer must be taken out before the fixture
  // is torn down.
  sketch.sketch()->editor = nullptr;
}

TEST_F(SketchExtents, RefreshingAsksForAScrollRangeUpdateOnlyWhenTheExtentChanged) {
  ObjectRecord* point = sketch.FreeObject(kPointClass, ShortRect{10, 10, 16, 16});
  RefreshContentExtent(false);
  // The second call finds the same extent and schedules nothing, so the count stays at 1 until the
  // bounds change.
  RefreshContentExtent(false);
  EXPECT_EQ(RecordingDrawingPort::Count(DrawCallKind::kScrollRangeScheduled), 1);
  point->bounds = ShortRect{20, 10, 26, 16};
  RefreshContentExtent(false);
  EXPECT_EQ(RecordingDrawingPort::Count(DrawCallKind::kScrollRangeScheduled), 2);
}

TEST_F(SketchExtents, RecomputingAllObjectsRunsEachOnceAndInvalidatesOldAndNewBounds) {
  ObjectRecord* a = sketch.FreeObject(kPointClass, ShortRect{10, 10, 16, 16});
  ObjectRecord* b = sketch.FreeObject(kPointClass, ShortRect{100, 10, 106, 16});
  ObjectRecord* ab = sketch.Construct(kFixtureSegment, {a, b});
  ObjectRecord* onAb = sketch.Construct(kFixturePointOnObject, {ab});
  b->bounds = ShortRect{200, 300, 206, 306};  // moved without telling anyone
  // Building the objects may already have marked areas, so the rectangle is emptied to show what
  // recomputing alone adds.
  ShortRectSetEmpty(&sketch.sketch()->updateRect);

  RecomputeAllObjects(true);
  EXPECT_EQ(sketch.Recomputations(ab), 1);
  // onAb depends on ab, so it has to run after ab to end up with the new bounds.
  EXPECT_EQ(sketch.Recomputations(onAb), 1);
  EXPECT_EQ(ab->bounds, (ShortRect{10, 10, 206, 306}));
  EXPECT_EQ(onAb->bounds, ab->bounds);
  EXPECT_EQ(sketch.sketch()->updateRect, (ShortRect{10, 10, 206, 306}));

  ShortRectSetEmpty(&sketch.sketch()->updateRect);
  b->bounds = ShortRect{50, 10, 56, 16};
  RecomputeAllObjects(false);
  // With false only the new bounds are marked: a joined with b's new place gives (10, 10, 56, 16),
  // and the old extent out to (206, 306) is left out.
  EXPECT_EQ(sketch.sketch()->updateRect, (ShortRect{10, 10, 56, 16}));
}

}  // namespace
