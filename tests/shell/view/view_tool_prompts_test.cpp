// The toolbox's construction tools in the running program: the status line says what a click at
// the mouse would make, with Snap Points on the mouse lands on the grid of the current coordinate
// system, and Shift holds a segment's second point to steps of 15 degrees.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QStatusBar>
#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/model/graph/sketches.h"
#include "core/model/graph/marks.h"
#include "core/model/graph/selection.h"
#include "core/model/graph/object_labels.h"
#include "core/model/objects/construction_tables.h"
#include "core/model/objects/coordinate_systems.h"
#include "core/model/objects/points.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/object_record.h"
#include "core/model/sketch/sketch_record.h"
#include "core/tools/commands/command_rows.h"
#include "core/tools/interaction/interaction_state.h"
#include "shell/app/main_frame.h"
#include "shell/view/fgt_view.h"
#include "tests/shell/core_command_choice.h"
#include "tests/shell/menu_bar_driver.h"
#include "tests/shell/shell_fixture.h"
#include "tests/shell/view/sketch_view_driver.h"
#include "tests/support/program_constructions.h"

namespace {

// The running program's one sketch, with the view that the mouse drives.
struct ToolPage {
  // Declared before the view, so it is built first and destroyed last: the driver made from it
  // goes away while the program still stands.
  RunningProgram program;
  std::unique_ptr<SketchViewDriver> view;

  ToolPage() {
    // A constructor cannot hold an ASSERT, which returns a value, so a failed start is recorded as
    // a failure and the body goes on.
    EXPECT_EQ(program.Start(), CFGTApp::StartResult::kStarted);
    // The driver is made only after Start, which is why it sits behind a pointer: a plain member
    // would be built before this body runs.
    view = std::make_unique<SketchViewDriver>(program);
  }

  std::string StatusLine() const {
    return program.app.MainFrame()->statusBar()->currentMessage().toStdString();
  }
  // The status line once done says so, or what it shows after waiting for that.
  std::string StatusLineOnceIt(const std::function<bool(const std::string&)>& done) {
    (void)PumpUntil([&] { return done(StatusLine()); }, 300);
    // Read afresh whether or not the wait succeeded, so that after a timeout the caller's
    // comparison reports the text really shown.
    return StatusLine();
  }
  // The sketch's objects but the preview that follows the mouse while a tool is in use.
  std::vector<ObjectRecord*> Kept() const {
    std::vector<ObjectRecord*> kept;
    for (ObjectRecord* object : view->PageObjects()) {
      // The preview is an object in the sketch's list too; counted, it would upset each test that
      // compares how many objects a click made.
      if (object->toolPreview == 0) kept.push_back(object);
    }
    return kept;
  }
  // Objects kept since there were count of them, in the order made.
  std::vector<ObjectRecord*> MadeSince(std::size_t count) const {
    const std::vector<ObjectRecord*> all = Kept();
    // With a count of 7 and 9 objects kept, this gives the last two. The minimum keeps the start
    // inside the list when fewer than count remain, and the result is then empty.
    return std::vector<ObjectRecord*>(all.begin() + static_cast<std::ptrdiff_t>(std::min(count, all.size())),
                                      all.end());
  }
};

struct HoverCase {
  const char* what;
  ShortPoint at;
  const char* prompt;
};

// Only moves the mouse and never clicks, so it can run between the clicks of a construction
// without advancing it. The cases run in order on one page, and a wrong prompt does not stop those
// after it.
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
    // The Program helpers below take no sketch argument, so the page's own sketch has to be the
    // current one while they run.
    CurrentSketchScope scope(view->sketch);
    // Kept in a member because the pages and tests built on this one label, measure and hover over
    // it.
    a = ProgramFreePoint(100, 100);
    (void)ProgramConstruct(SegmentThroughTwoPointsConstruction, {ProgramFreePoint(50, 200), ProgramFreePoint(250, 200)});
    (void)ProgramConstruct(SegmentThroughTwoPointsConstruction, {ProgramFreePoint(150, 150), ProgramFreePoint(150, 250)});
    PumpEvents(20);
  }
};

// Each place has one kind of target near it: (80, 200) lies 30 pixels in from the segment's left
// end and 70 from the crossing, so neither an end point nor the intersection competes with the
// segment.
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
  // Counts the points and segments of the setup, so that MadeSince later gives only what the two
  // clicks add.
  const std::size_t before = page.Kept().size();
  ExpectPromptsAt(page, {
                            {"empty paper", {300, 60}, "Construct Segment..."},
                            {"over the point A", {100, 100}, "...from Point..."},
                            {"over the crossing", {150, 200}, "...from Intersection..."},
                            {"over a segment", {80, 200}, "...from Point on Segment..."},
                            {"back over A", {100, 100}, "...from Point..."},
                        });
  // Takes A itself as the first end, so no point is made here; from now on the prompts speak of
  // the second end, with "to" in place of "from".
  page.view->Click({100, 100});
  ExpectPromptsAt(page, {
                            {"a second point over a segment", {220, 200}, "...to Point on Segment."},
                            {"over the crossing", {150, 200}, "...to Intersection."},
                            {"on empty paper there is nothing more to say", {300, 60}, ""},
                        });
  // Empty paper, so this click makes a new point for the second end and completes the segment.
  page.view->Click({300, 60});
  const std::vector<ObjectRecord*> made = page.MadeSince(before);
  // A is not among them, since it was there before. The test stops here on a wrong count because
  // made[1] is read next.
  ASSERT_EQ(made.size(), 2u) << "the new end point and the segment";
  EXPECT_EQ(made[1]->constructionIndex, SegmentThroughTwoPointsConstruction);
  EXPECT_EQ(page.StatusLineOnceIt([](const std::string& text) { return text.empty(); }), "")
      << "a finished tool leaves no prompt";
  // The mouse has rested since the last click; the next move brings back the prompt for a first
  // point, so the tool is still chosen and ready for another segment.
  ExpectPromptsAt(page, {{"the tool starts again", {340, 100}, "Construct Segment..."}});
}

// A square grid of 40 pixels about (300, 300), the current coordinate system of the sketch.
struct GridToolPage : ToolPage {
  // Grid points lie at 300 plus or minus multiples of 40 on each axis, for example (380, 220), two
  // steps right and two up. Snap Points is left as it was; the tests switch it on themselves.
  GridToolPage() {
    CurrentSketchScope scope(view->sketch);
    const ProgramGrid grid = ProgramSquareGrid(300, 300, 40);
    SetMarkedRole(kCurrentCoordinateSystemMark, grid.system, false);
    PumpEvents(20);
  }
  // Sets down one point with the Point tool, which the caller must have chosen, and returns where
  // it landed.
  RealPoint ClickedPoint(ShortPoint at) {
    // Counted anew at each call, so points left by earlier clicks on the same page are not taken
    // for the new one.
    const std::size_t before = Kept().size();
    view->Move(at);
    view->Click(at);
    PumpEvents(20);
    const std::vector<ObjectRecord*> made = MadeSince(before);
    EXPECT_EQ(made.size(), 1u);
    // With nothing made, the failure is already recorded above and a default point is returned,
    // since back() on an empty list is undefined.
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
  // The last two cases bracket the reach of the snap. (366, 274) is 14 off on each axis, about
  // 19.8 pixels from (380, 260) in a straight line, and snaps; (360, 240) is 20 off on each axis,
  // about 28.3 from its four nearest grid points, and stays.
  const Case cases[] = {
      {"snapping off: where clicked", false, {347, 262}, {347, 262}},
      {"near (380, 220)", true, {387, 227}, {380, 220}},
      {"near (420, 180) from the other side", true, {410, 192}, {420, 180}},
      {"14 pixels off on both axes still snaps", true, {366, 274}, {380, 260}},
      {"20 pixels from every grid point: where clicked", true, {360, 240}, {360, 240}},
  };
  // Mirrors the state of Snap Points, because the command toggles it and must be chosen only when
  // a case wants the other state. Here that happens once, before the second case.
  bool on = false;
  for (const Case& c : cases) {
    if (c.snapping != on) {
      ASSERT_EQ(ChooseCoreCommand(kSnapPointsRow), 0) << "Graph menu, Snap Points";
      on = !on;
    }
    // Checks the sketch's own flag against the mirror before the click, so a toggle that did not
    // take effect shows up apart from a wrong landing place.
    EXPECT_EQ(page.view->sketch->snapPoints != 0, on) << c.what;
    const RealPoint got = page.ClickedPoint(c.at);
    // Equal but for floating-point rounding: a snapped point must take the grid point's own
    // coordinates, not merely come closer to it.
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
  // The start is 2 and 3 pixels off (380, 260), the end 5 and 5 off (460, 180), so each end has a
  // grid point of its own to go to.
  page.view->Drag({378, 263}, {455, 175});
  std::vector<ObjectRecord*> made = page.MadeSince(before);
  // In the order made: the first end, the second end, then the segment.
  ASSERT_EQ(made.size(), 3u);
  EXPECT_DOUBLE_EQ(PointPosition(made[0]).h, 380);
  EXPECT_DOUBLE_EQ(PointPosition(made[0]).v, 260);
  EXPECT_DOUBLE_EQ(PointPosition(made[1]).h, 460);
  EXPECT_DOUBLE_EQ(PointPosition(made[1]).v, 180);

  EXPECT_TRUE(page.program.alerts.Alerts().empty());
}

TEST(ToolSnappingInTheView, WithoutACoordinateSystemNothingSnaps) {
  ToolPage page;
  // Set in the record directly, so that snapping is on although no coordinate system has been
  // marked.
  page.view->sketch->snapPoints = 1;
  page.view->ChooseTool(kToolPoint);
  page.view->Move({347, 262});
  page.view->Click({347, 262});
  PumpEvents(20);
  // The page started empty, so the whole list is what the click made.
  const std::vector<ObjectRecord*> made = page.Kept();
  ASSERT_EQ(made.size(), 1u);
  EXPECT_DOUBLE_EQ(PointPosition(made[0]).h, 347);
  EXPECT_DOUBLE_EQ(PointPosition(made[0]).v, 262);
}

// The longer of the two travels is kept and the other is fitted to the nearest step, in whole
// pixels. A 20 percent slope is 11.3 degrees and goes to 15: 100 times its tangent is 26.8, so 27
// down. A 45 percent slope is 24.2 degrees and goes to 30, 57.7 or 58 down. In the last case the
// travel is 90 left and 95 up, so 95 is kept and both become 95, which ends at (5, 5).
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
    // A new program for each case, so the list holds just this drag's two end points and segment,
    // and made[1] is the second point.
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

// The arrow and the text tool: what the status line says while the mouse rests over each kind of
// target, with nothing, one and several objects selected, and with Alt held or pressed.
struct HintPage : PromptPage {
  ObjectRecord* distance = nullptr;
  ObjectRecord* coordinates = nullptr;
  HintPage() {
    CurrentSketchScope scope(view->sketch);
    (void)SetLabelText(a, "A", false);
    (void)SetLabelShown(a, true, true);
    // Supplies what the two measurements need besides A: an origin to measure the distance to, and
    // a system to give coordinates in.
    const ProgramGrid grid = ProgramSquareGrid(500, 400, 40);
    distance = ProgramConstruct(MeasureDistanceConstruction, {a, grid.origin});
    coordinates = ProgramConstruct(MeasureCoordinatesConstruction, {a, grid.system});
    PumpEvents(20);
  }
  // The middle of the bounds, rounded by integer division. The sum is taken as int, and the casts
  // are needed because braces refuse a narrowing conversion.
  static ShortPoint Centre(const ObjectRecord* object) {
    return ShortPoint{static_cast<std::int16_t>((object->bounds.left + object->bounds.right) / 2),
                      static_cast<std::int16_t>((object->bounds.top + object->bounds.bottom) / 2)};
  }
  ShortPoint LabelOfA() const {
    // Initialized so that a failed lookup, recorded on the next line, still leaves a definite
    // point to return.
    ShortRect box{};
    EXPECT_TRUE(GetLabelRect(a, &box));
    return ShortPoint{static_cast<std::int16_t>((box.left + box.right) / 2),
                      static_cast<std::int16_t>((box.top + box.bottom) / 2)};
  }
};

// The selection grows from step to step, from none to A, then the segment, then a third point,
// then all, and each group of prompts depends on the clicks before it.
TEST(ToolPromptsInTheView, TheArrowSaysWhatADragOrAClickWouldDoWithWhatIsUnderIt) {
  HintPage page;
  page.view->ChooseTool(kToolTranslateArrow);
  ExpectPromptsAt(page, {
                            {"empty paper, nothing selected", {300, 60}, ""},
                            {"over the point A", {100, 100}, "Drag or Select Point A"},
                            {"over a segment", {80, 200}, "Drag or Select Segment"},
                            {"over the crossing", {150, 200}, "Click to construct the intersection"},
                            {"over A's label", page.LabelOfA(), "Drag the label, or double-click to edit this label"},
                            {"over a measurement", HintPage::Centre(page.distance),
                             "Drag or Select Distance Measurement"},
                        });
  page.view->Click({100, 100});
  ExpectPromptsAt(page, {
                            {"A alone selected", {100, 100}, "Drag or Deselect Point A"},
                            {"empty paper names the one selected", {300, 60}, "Selected: Point A"},
                        });
  // Shift adds the segment to the selection and leaves A in it, which gives the count of two.
  page.view->Click({80, 200}, Qt::ShiftModifier);
  ExpectPromptsAt(page, {
                            {"A among others", {100, 100}, "Drag Selected Objects or Deselect Point A"},
                            {"empty paper counts the selection", {300, 60}, "Selected: 2 Objects"},
                        });
  // Two points at one place, the lower one selected: a click there would select the upper.
  {
    CurrentSketchScope scope(page.view->sketch);
    // Made first, so the next point, at the same place, lies over it. Selecting it adds to the two
    // already selected.
    ObjectRecord* lower = ProgramFreePoint(400, 100);
    (void)ProgramFreePoint(400, 100);
    SelectObject(lower);
    PumpEvents(20);
  }
  ExpectPromptsAt(page, {{"a point over a selected one", {400, 100}, "Drag Selected Objects or Select Next Point"},
                         {"three selected", {300, 60}, "Selected: 3 Objects"}});
  page.view->Move({300, 60}, Qt::AltModifier);
  EXPECT_EQ(page.StatusLineOnceIt([](const std::string& text) { return text == "Click to begin scrolling the window"; }),
            "Click to begin scrolling the window");
  page.view->Press({300, 60}, Qt::AltModifier);
  EXPECT_EQ(page.StatusLineOnceIt([](const std::string& text) { return text == "Drag to scroll the window"; }),
            "Drag to scroll the window");
  // Ends the press begun with Alt, so that the move after it is a plain one again.
  page.view->Release({300, 60}, Qt::AltModifier);
  // Select All while the mouse rests on empty paper: the line follows the selection.
  page.view->Move({320, 80});
  // No mouse move follows, so the line has to change on its own when the selection does.
  ASSERT_GE(ChooseCoreCommand(kSelectAllRow), 0);
  // Searching back from position 0 is a test of how the text starts. Any count that begins with 1
  // passes, 12 as well as 17, but the "Selected: 3 Objects" from before does not.
  const std::string all = page.StatusLineOnceIt([](const std::string& text) { return text.rfind("Selected: 1", 0) == 0; });
  EXPECT_EQ(all.rfind("Selected: 1", 0), 0u) << all;
}

TEST(ToolPromptsInTheView, TheTextToolSaysWhatAClickWouldDoWithTheTextUnderIt) {
  HintPage page;
  page.view->ChooseTool(kToolText);
  ExpectPromptsAt(page, {
                            {"empty paper", {300, 60}, "Click and drag to create a caption"},
                            {"over the point A", {100, 100}, "Click to show or hide the label"},
                            {"over A's label", page.LabelOfA(), "Drag the label, or double-click to edit this label"},
                            {"over a measurement", HintPage::Centre(page.distance), "Click to edit this text"},
                            {"over coordinates", HintPage::Centre(page.coordinates),
                             "This object's text cannot be edited"},
                        });
  // A caption typed in place: while it is open, a click outside it ends the editing.
  page.view->Click({300, 330});
  for (const char c : std::string("note")) {
    // The key code is 0 and the letter travels as the event's text. The event goes straight to the
    // view, whichever widget has the keyboard focus.
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(QChar(c)));
    QApplication::sendEvent(page.view->view, &press);
  }
  ExpectPromptsAt(page, {{"off the open caption", {100, 60}, "Click to stop editing text"}});
  page.view->Click({100, 60});
  // The newest object is last in the list. It is read after the click that ended the editing.
  ObjectRecord* caption = page.Kept().back();
  ExpectPromptsAt(page, {{"over the caption", HintPage::Centre(caption), "Click to edit this text"}});
}

TEST(StatusLineInTheProgram, AHighlightedMenuItemShowsItsCommandsPrompt) {
  PromptPage page;
  page.view->Click({80, 200});  // a segment selected: Midpoint and Hide are offered
  struct Item {
    int row;
    const char* prompt;
  };
  const Item items[] = {
      {1, "Constructs the midpoint of each selected segment"},
      {20, "Hides the selected objects"},
      {32, "Measures the length of each selected segment"},
      {43, "Creates a new calculation from values and functions in the sketch"},
      {108, "Creates a new parameter"},
  };
  CMainFrame* frame = page.program.app.MainFrame();
  for (const Item& item : items) {
    // Names the item in each failure of this round, including those of the bare assertions on the
    // action and the menu.
    SCOPED_TRACE(item.prompt);
    QAction* action = frame->CoreItemOfRow(item.row);
    ASSERT_NE(action, nullptr);
    QMenu* menu = OpenMenusDownTo(frame, action);
    ASSERT_NE(menu, nullptr);
    ASSERT_TRUE(action->isEnabled());
    // Highlights the item without choosing it, so the command does not run and the selected
    // segment stays for the items that follow.
    ASSERT_TRUE(HoverItem(menu, action));
    // Read while the menu is still open, since the prompt belongs to the highlighted item.
    EXPECT_EQ(page.StatusLineOnceIt([&](const std::string& text) { return text == item.prompt; }), item.prompt);
    CloseMenus();
  }
}
