// A coordinate system in the running program: a point's coordinates text follows the point as
// the mouse drags it, and with Snap Points on a dragged free point lands on the grid.
#include <gtest/gtest.h>

#include <QString>
#include <string>

#include "core/model/graph/marks.h"
#include "core/model/graph/object_labels.h"
#include "core/model/objects/construction_tables.h"
#include "core/model/objects/coordinate_systems.h"
#include "core/model/objects/points.h"
#include "core/model/objects/text_objects.h"
#include "core/model/sketch/sketch_record.h"
#include "core/text/markup/markup_text.h"
#include "core/tools/interaction/interaction_state.h"
#include "shell/app/main_frame.h"
#include "shell/app/shell_rows.h"
#include "shell/view/fgt_view.h"
#include "tests/shell/shell_fixture.h"
#include "tests/shell/view/sketch_view_driver.h"
#include "tests/support/markup_fixtures.h"
#include "tests/support/program_constructions.h"

namespace {

// A square grid of 40 pixels about (300, 300), the point A at (2, 2) and its coordinates text.
struct GridPage {
  RunningProgram program;
  // Declared after the program, so it is destroyed before the program it drives.
  std::unique_ptr<SketchViewDriver> view;
  ProgramGrid grid{};
  ObjectRecord* point = nullptr;
  ObjectRecord* coordinates = nullptr;

  GridPage() {
    // EXPECT and not ASSERT, because the fatal form returns from the function and cannot be used
    // in a constructor.
    EXPECT_EQ(program.Start(), CFGTApp::StartResult::kStarted);
    view = std::make_unique<SketchViewDriver>(program);
    // The construction calls below take no sketch argument, so the view's sketch has to be the
    // current one while they run.
    CurrentSketchScope scope(view->sketch);
    grid = ProgramSquareGrid(300, 300, 40);
    SetMarkedRole(kCurrentCoordinateSystemMark, grid.system, false);
    // Pixels become units by distance from the centre over 40, with the vertical axis pointing up:
    // (380 - 300) / 40 = 2 and (300 - 220) / 40 = 2.
    point = ProgramFreePoint(380, 220);
    EXPECT_EQ(SetLabelText(point, "A", false), kResultSuccess);
    coordinates = ProgramConstruct(MeasureCoordinatesConstruction, {point, grid.system});
    view->ChooseTool(kToolTranslateArrow);
    PumpEvents(20);
  }

  std::string Shown() const { return PlainText(TextData(coordinates)->markup, kMarkupWriteChosenOnly); }
};

TEST(GridInTheView, APointsCoordinatesFollowItsDrag) {
  GridPage page;
  // Shown() reads through this pointer, so a failed construction has to end the test here.
  ASSERT_NE(page.coordinates, nullptr);
  EXPECT_EQ(page.Shown(), "A: (2.00, 2.00)");
  // The end point reads (430 - 300) / 40 = 3.25 across and (300 - 170) / 40 = 3.25 up. The next
  // drag crosses the centre to check negative values.
  page.view->Drag({380, 220}, {430, 170});
  EXPECT_TRUE(PumpUntil([&] { return PointPosition(page.point).h == 430; }));
  EXPECT_EQ(page.Shown(), "A: (3.25, 3.25)");
  page.view->Drag({430, 170}, {290, 310});
  EXPECT_TRUE(PumpUntil([&] { return PointPosition(page.point).h == 290; }));
  EXPECT_EQ(page.Shown(), "A: (-0.25, -0.25)");
  EXPECT_TRUE(page.program.alerts.Alerts().empty());
}

TEST(GridInTheView, WithSnapPointsOnADraggedFreePointLandsOnTheGrid) {
  GridPage page;
  page.view->sketch->snapPoints = 1;
  page.view->Drag({380, 220}, {395, 247});
  // The drop at (395, 247) is (2.375, 1.325) in units, nearest to (2, 1), which is pixel (380,
  // 260). The wait watches v because h ends where it began and would satisfy the condition before
  // the drag had any effect.
  EXPECT_TRUE(PumpUntil([&] { return PointPosition(page.point).v == 260; }));
  EXPECT_DOUBLE_EQ(PointPosition(page.point).h, 380);
  EXPECT_EQ(page.Shown(), "A: (2.00, 1.00)");

  page.view->sketch->snapPoints = 0;
  // The drag starts from 260, where snapping left the point, not from where the mouse let go.
  page.view->Drag({380, 260}, {395, 247});
  EXPECT_TRUE(PumpUntil([&] { return PointPosition(page.point).h == 395; })) << "without snapping it stays put";
  EXPECT_DOUBLE_EQ(PointPosition(page.point).v, 247);
}

TEST(GridInTheView, ASavedCoordinatesTextFollowsItsPointAgainOnceReopened) {
  TemporaryFolder kept;
  const QString saved = QString::fromStdString(kept.PathOf("grid.fgt"));
  {
    // The inner block ends the first program before the second one starts; the folder outside it
    // keeps the saved file alive for both.
    GridPage page;
    page.program.saveNames.push_back(saved);
    ASSERT_TRUE(RunShellRow(kShellSaveAsRow));
    page.program.app.ExitInstance();
  }
  RunningProgram again;
  ASSERT_EQ(again.Start({saved.toStdString()}), CFGTApp::StartResult::kStarted);
  SketchViewDriver view(again);
  // Pointers from the first run mean nothing after reopening, so the text is found by its
  // construction and the point as its parent 0, the place it had in the list when the text was
  // constructed.
  ObjectRecord* point = nullptr;
  ObjectRecord* coordinates = nullptr;
  for (ObjectRecord* object : view.PageObjects()) {
    if (object->constructionIndex == MeasureCoordinatesConstruction) coordinates = object;
  }
  ASSERT_NE(coordinates, nullptr);
  {
    CurrentSketchScope scope(view.sketch);
    point = ObjectParent(coordinates, 0);
  }
  const auto shown = [&] { return PlainText(TextData(coordinates)->markup, kMarkupWriteChosenOnly); };
  EXPECT_EQ(shown(), "A: (2.00, 2.00)");
  view.ChooseTool(kToolTranslateArrow);
  view.Drag({380, 220}, {420, 300});
  EXPECT_TRUE(PumpUntil([&] { return PointPosition(point).h == 420; }));
  EXPECT_EQ(shown(), "A: (3.00, 0.00)");
}

}  // namespace
