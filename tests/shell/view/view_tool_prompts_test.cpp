// The toolbox's construction tools in the running program: the status line says what a click at
// the mouse would make, with Snap Points on the mouse lands on the grid of the current coordinate
// system, and Shift holds a segment's second point to steps of 15 degrees.
#include <gtest/gtest.h>

#include <QStatusBar>
#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/model/graph/marks.h"
#include "core/model/objects/construction_tables.h"
#include "core/model/objects/coordinate_systems.h"
#include "core/model/objects/points.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/object_record.h"
#include "core/model/sketch/sketch_record.h"
#include "core/tools/interaction/interaction_state.h"
#include "shell/app/main_frame.h"
#include "tests/shell/core_command_choice.h"
#include "tests/shell/shell_fixture.h"
#include "tests/shell/view/sketch_view_driver.h"
#include "tests/support/program_constructions.h"

namespace {

constexpr int kSnapPointsRow = 57;

// The running program's one sketch, with the view that the mouse drives.
struct ToolPage {
  RunningProgram program;
  std::unique_ptr<SketchViewDriver> view;

  ToolPage() {
    EXPECT_EQ(program.Start(), CFGTApp::StartResult::kStarted);
    view = std::make_unique<SketchViewDriver>(program);
  }

  std::string StatusLine() const {
    return program.app.MainFrame()->statusBar()->currentMessage().toStdString();
  }
  // The status line once done says so, or what it shows after waiting for that.
  std::string StatusLineOnceIt(const std::function<bool(const std::string&)>& done) {
    (void)PumpUntil([&] { return done(StatusLine()); }, 300);
    return StatusLine();
  }
  // The sketch's objects but the preview that follows the mouse while a tool is in use.
  std::vector<ObjectRecord*> Kept() const {
    std::vector<ObjectRecord*> kept;
    for (ObjectRecord* object : view->PageObjects()) {
      if (object->toolPreview == 0) kept.push_back(object);
    }
    return kept;
  }
  // Objects kept since there were count of them, in the order made.
  std::vector<ObjectRecord*> MadeSince(std::size_t count) const {
    const std::vector<ObjectRecord*> all = Kept();
    return std::vector<ObjectRecord*>(all.begin() + static_cast<std::ptrdiff_t>(std::min(count, all.size())),
                                      all.end());
  }
};

struct HoverCase {
  const char* what;
  ShortPoint at;
  const char* prompt;
};

void ExpectPromptsAt(ToolPage& page, const std::vector<HoverCase>& cases) {
  for (const HoverCase& c : cases) {
    page.view->Move(c.at);
    const std::string shown = page.StatusLineOnceIt([&](const std::string& text) { return text == c.prompt; });
    EXPECT_EQ(shown, c.prompt) << c.what;
  }
}

// A point A at (100, 100), a segment across (50, 200)-(250, 200) and another across it at (150, 200).
struct PromptPage : ToolPage {
  ObjectRecord* a = nullptr;
  PromptPage() {
    CurrentSketchScope scope(view->sketch);
    a = ProgramFreePoint(100, 100);
    (void)ProgramConstruct(SegmentThroughTwoPointsConstruction, {ProgramFreePoint(50, 200), ProgramFreePoint(250, 200)});
    (void)ProgramConstruct(SegmentThroughTwoPointsConstruction, {ProgramFreePoint(150, 150), ProgramFreePoint(150, 250)});
    PumpEvents(20);
  }
};

TEST(ToolPromptsInTheView, ThePointToolSaysWhatAClickWouldMake) {
  PromptPage page;
  page.view->ChooseTool(kToolPoint);
  ExpectPromptsAt(page, {
                            {"empty paper", {300, 60}, "Construct Point..."},
                            {"over the point A", {100, 100}, "...at Point..."},
                            {"over a segment", {80, 200}, "...on Segment."},
                            {"over the crossing", {150, 200}, "...of Intersection."},
                            {"empty paper again", {320, 80}, "Construct Point..."},
                        });
  EXPECT_TRUE(page.program.alerts.Alerts().empty());
}

TEST(ToolPromptsInTheView, TheSegmentToolsPromptFollowsEachClick) {
  PromptPage page;
  page.view->ChooseTool(kToolSegment);
  const std::size_t before = page.Kept().size();
  ExpectPromptsAt(page, {
                            {"empty paper", {300, 60}, "Construct Segment..."},
                            {"over the point A", {100, 100}, "...from Point..."},
                            {"over the crossing", {150, 200}, "...from Intersection..."},
                            {"over a segment", {80, 200}, "...from Point on Segment..."},
                            {"back over A", {100, 100}, "...from Point..."},
                        });
  page.view->Click({100, 100});
  ExpectPromptsAt(page, {
                            {"a second point over a segment", {220, 200}, "...to Point on Segment."},
                            {"over the crossing", {150, 200}, "...to Intersection."},
                            {"on empty paper there is nothing more to say", {300, 60}, ""},
                        });
  page.view->Click({300, 60});
  const std::vector<ObjectRecord*> made = page.MadeSince(before);
  ASSERT_EQ(made.size(), 2u) << "the new end point and the segment";
  EXPECT_EQ(made[1]->constructionIndex, SegmentThroughTwoPointsConstruction);
  EXPECT_EQ(page.StatusLineOnceIt([](const std::string& text) { return text.empty(); }), "")
      << "a finished tool leaves no prompt";
  ExpectPromptsAt(page, {{"the tool starts again", {340, 100}, "Construct Segment..."}});
}

// A square grid of 40 pixels about (300, 300), the current coordinate system of the sketch.
struct GridToolPage : ToolPage {
  GridToolPage() {
    CurrentSketchScope scope(view->sketch);
    const ProgramGrid grid = ProgramSquareGrid(300, 300, 40);
    SetMarkedRole(kCurrentCoordinateSystemMark, grid.system, false);
    PumpEvents(20);
  }
  RealPoint ClickedPoint(ShortPoint at) {
    const std::size_t before = Kept().size();
    view->Move(at);
    view->Click(at);
    PumpEvents(20);
    const std::vector<ObjectRecord*> made = MadeSince(before);
    EXPECT_EQ(made.size(), 1u);
    return made.empty() ? RealPoint{} : PointPosition(made.back());
  }
};

TEST(ToolSnappingInTheView, WithSnapPointsOnAClickNearAGridPointLandsOnIt) {
  GridToolPage page;
  page.view->ChooseTool(kToolPoint);
  struct Case {
    const char* what;
    bool snapping;
    ShortPoint at;
    RealPoint expected;
  };
  const Case cases[] = {
      {"snapping off: where clicked", false, {347, 262}, {347, 262}},
      {"near (380, 220)", true, {387, 227}, {380, 220}},
      {"near (420, 180) from the other side", true, {410, 192}, {420, 180}},
      {"14 pixels off on both axes still snaps", true, {366, 274}, {380, 260}},
      {"20 pixels from every grid point: where clicked", true, {360, 240}, {360, 240}},
  };
  bool on = false;
  for (const Case& c : cases) {
    if (c.snapping != on) {
      ASSERT_EQ(ChooseCoreCommand(kSnapPointsRow), 0) << "Graph menu, Snap Points";
      on = !on;
    }
    EXPECT_EQ(page.view->sketch->snapPoints != 0, on) << c.what;
    const RealPoint got = page.ClickedPoint(c.at);
    EXPECT_DOUBLE_EQ(got.h, c.expected.h) << c.what;
    EXPECT_DOUBLE_EQ(got.v, c.expected.v) << c.what;
  }
  EXPECT_TRUE(page.program.alerts.Alerts().empty());
}

TEST(ToolSnappingInTheView, BothEndsOfADraggedSegmentSnap) {
  GridToolPage page;
  ASSERT_EQ(ChooseCoreCommand(kSnapPointsRow), 0);
  page.view->ChooseTool(kToolSegment);
  const std::size_t before = page.Kept().size();
  page.view->Move({378, 263});
  page.view->Drag({378, 263}, {455, 175});
  std::vector<ObjectRecord*> made = page.MadeSince(before);
  ASSERT_EQ(made.size(), 3u);
  EXPECT_DOUBLE_EQ(PointPosition(made[0]).h, 380);
  EXPECT_DOUBLE_EQ(PointPosition(made[0]).v, 260);
  EXPECT_DOUBLE_EQ(PointPosition(made[1]).h, 460);
  EXPECT_DOUBLE_EQ(PointPosition(made[1]).v, 180);

  EXPECT_TRUE(page.program.alerts.Alerts().empty());
}

TEST(ToolSnappingInTheView, WithoutACoordinateSystemNothingSnaps) {
  ToolPage page;
  page.view->sketch->snapPoints = 1;
  page.view->ChooseTool(kToolPoint);
  page.view->Move({347, 262});
  page.view->Click({347, 262});
  PumpEvents(20);
  const std::vector<ObjectRecord*> made = page.Kept();
  ASSERT_EQ(made.size(), 1u);
  EXPECT_DOUBLE_EQ(PointPosition(made[0]).h, 347);
  EXPECT_DOUBLE_EQ(PointPosition(made[0]).v, 262);
}

TEST(ToolSnappingInTheView, AShiftDraggedSegmentsSecondPointKeepsTo15DegreeSteps) {
  struct Case {
    const char* what;
    ShortPoint to;
    RealPoint expected;
  };
  // From (100, 100), 100 pixels across.
  const Case cases[] = {
      {"a 10 percent slope goes level", {200, 110}, {200, 100}},
      {"a 20 percent slope goes to 15 degrees", {200, 120}, {200, 127}},
      {"a 45 percent slope goes to 30 degrees", {200, 145}, {200, 158}},
      {"a steep drag up and left goes to 45 degrees", {10, 5}, {5, 5}},
  };
  for (const Case& c : cases) {
    ToolPage page;
    page.view->ChooseTool(kToolSegment);
    page.view->Move({100, 100});
    page.view->Drag({100, 100}, c.to, Qt::ShiftModifier);
    const std::vector<ObjectRecord*> made = page.Kept();
    ASSERT_EQ(made.size(), 3u) << c.what;
    EXPECT_DOUBLE_EQ(PointPosition(made[1]).h, c.expected.h) << c.what;
    EXPECT_DOUBLE_EQ(PointPosition(made[1]).v, c.expected.v) << c.what;
  }
}

}  // namespace
