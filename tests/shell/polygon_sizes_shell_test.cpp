// Polygons of tens of thousands of vertices in the running program: Polygon Interior and Locus
// chosen from the Construct menu build a locus whose every sample holds every vertex, which
// paints and recomputes while a vertex's path is dragged; and Iterate greys out once the
// selection holds more pre-images than a rule can count.
#include <gtest/gtest.h>

// The curve headers name a member slots, which Qt's keywords would take: they come first.
#include "core/model/objects/curves.h"

#include <QAction>
#include <QImage>
#include <QMenu>
#include <cstring>
#include <memory>
#include <vector>

#include "core/model/graph/selection.h"
#include "core/model/objects/construction_tables.h"
#include "core/model/objects/iterations.h"
#include "core/model/objects/object_categories.h"
#include "core/model/objects/object_classes.h"
#include "core/model/objects/polygons.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/object_record.h"
#include "core/model/sketch/sketch_record.h"
#include "core/tools/commands/command_rows.h"
#include "core/tools/interaction/interaction_state.h"
#include "shell/app/main_frame.h"
#include "tests/shell/menu_bar_driver.h"
#include "tests/shell/shell_fixture.h"
#include "tests/shell/view/sketch_view_driver.h"
#include "tests/shell/view/view_ink.h"
#include "tests/support/program_objects.h"

namespace {

struct LargeSelectionProgram {
  RunningProgram program;
  std::unique_ptr<SketchViewDriver> view;
  CMainFrame* frame = nullptr;

  LargeSelectionProgram() {
    EXPECT_EQ(program.Start(), CFGTApp::StartResult::kStarted);
    view = std::make_unique<SketchViewDriver>(program);
    frame = program.app.MainFrame();
  }
  void Select(const std::vector<ObjectRecord*>& objects) {
    CurrentSketchScope scope(view->sketch);
    DeselectAll();
    for (ObjectRecord* object : objects) (void)SelectObject(object);
  }
  bool Choose(int row) {
    const bool chosen = ChooseFromMenuBar(frame, frame->CoreItemOfRow(row));
    PumpEvents(5);
    return chosen;
  }
  // Whether the row's item is enabled once its menu has been opened from the menu bar.
  bool Enabled(int row) {
    QAction* item = frame->CoreItemOfRow(row);
    const bool opened = OpenMenusDownTo(frame, item) != nullptr;
    const bool enabled = opened && item->isEnabled();
    CloseMenus();
    return enabled;
  }
  ObjectRecord* NewestOfClass(std::int32_t objectClass) const {
    ObjectRecord* found = nullptr;
    for (ObjectRecord* object : view->PageObjects()) found = object->objectClass == objectClass ? object : found;
    return found;
  }
};

constexpr std::uint32_t kVertices = 20000;

TEST(PolygonSizesInTheProgram, ALocusOfATwentyThousandVertexPolygonPaintsAndRecomputesWhileItsPathIsDragged) {
  LargeSelectionProgram t;
  ObjectRecord* driver = nullptr;
  std::vector<ObjectRecord*> corners;
  {
    CurrentSketchScope scope(t.view->sketch);
    ObjectRecord* a = ProgramPoint(40, 40);
    ObjectRecord* b = ProgramPoint(240, 40);
    ObjectRecord* ab = ProgramObject(SegmentThroughTwoPointsConstruction, {a, b});
    driver = ProgramObject(PointOnObjectConstruction, {ab}, nullptr, {0.5});
    ASSERT_NE(driver, nullptr);
    corners.push_back(driver);
    for (std::uint32_t i = 1; i < kVertices; ++i) corners.push_back(ProgramPoint(100 + i % 400, 100 + i / 400));
  }
  t.Select(corners);
  ASSERT_TRUE(t.Choose(kInteriorRow));
  ObjectRecord* polygon = t.NewestOfClass(kPolygonInteriorClass);
  ASSERT_NE(polygon, nullptr);
  ASSERT_EQ(ObjectClassData<PolygonData>(polygon)->vertexCount, kVertices);

  t.Select({polygon, driver});
  PumpEvents(50);
  ASSERT_TRUE(t.Choose(kLocusRow));
  ObjectRecord* locus = t.NewestOfClass(kCurveClass);
  ASSERT_NE(locus, nullptr);
  const CurveRecord* data = CurveData(locus);
  ASSERT_GE(data->sampleSize, 4 + 4 * kVertices);
  ASSERT_GT(data->domain.sampleCount, 0);
  std::uint32_t sampled = 0;
  std::memcpy(&sampled, data->samplerState, sizeof sampled);
  EXPECT_EQ(sampled, kVertices);
  const ShortRect before = locus->bounds;
  EXPECT_FALSE(InkOf(SketchViewPicture(*t.view)).isNull());

  // Dragging B above A tilts the driver's path: every sample is made again, the traced corner now
  // reaching above where the path ran before.
  t.view->ChooseTool(kToolTranslateArrow);
  t.view->Drag({240, 40}, {240, 10});
  EXPECT_EQ(locus->defined, 1);
  EXPECT_LT(locus->bounds.top, before.top);
  EXPECT_EQ(locus->bounds.bottom, before.bottom);
  EXPECT_FALSE(InkOf(SketchViewPicture(*t.view)).isNull());
  ASSERT_TRUE(t.Choose(kUndoRow));
  EXPECT_EQ(std::memcmp(&locus->bounds, &before, sizeof before), 0);
}

TEST(PolygonSizesInTheProgram, IterateIsGreyedWhenTheSelectionHoldsMorePreImagesThanARuleCounts) {
  LargeSelectionProgram t;
  std::vector<ObjectRecord*> points;
  {
    CurrentSketchScope scope(t.view->sketch);
    for (std::int32_t i = 0; i <= kMostIterationPreImages; ++i) points.push_back(ProgramPoint(20 + i % 500, 20 + i / 500));
  }
  t.Select(points);
  EXPECT_FALSE(t.Enabled(kIterateRow));
  points.pop_back();
  t.Select(points);
  EXPECT_TRUE(t.Enabled(kIterateRow));
}

}  // namespace
