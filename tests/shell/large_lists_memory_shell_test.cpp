// Commands whose lists grow with the sketch, in the running program on a sketch of 98,305 objects
// (a grid of point, point, segment triples, and a point at the press): a drag of everything made
// with the mouse and its Undo, Cut of everything, and Select Parents and Select Children, each
// from the Edit menu, while the requests that grow with the sketch fail: the drag's undo lists,
// plan and record, the lists an Undo reads the step into, the lists a copy sorts the objects
// into, the relatives found. Every such request, from each in turn on, fails while smaller ones
// succeed; the person is told once that there is not enough memory and the sketch, its selection
// and its history are as they were, or the command did all it does. Iterate of a point that a
// hundred thousand segments hang on, from the Transform menu, meets the same failures in the
// lists of its rule, its images and its step.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLabel>
#include <QPoint>
#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/model/documents/document_record.h"
#include "core/model/documents/tool_list.h"
#include "core/model/graph/selection.h"
#include "core/model/objects/action_buttons.h"
#include "core/tools/custom_tools/script_view.h"
#include "core/model/objects/construction_tables.h"
#include "core/model/objects/points.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/object_record.h"
#include "core/model/sketch/sketch_record.h"
#include "core/tools/commands/command_rows.h"
#include "core/tools/interaction/interaction_state.h"
#include "core/tools/motion/motion_drivers.h"
#include "shell/app/main_frame.h"
#include "shell/dialogs/fgt_dialog.h"
#include "shell/dialogs/iterate_dialog.h"
#include "shell/dialogs/properties_sheet.h"
#include "shell/document/scribble_doc.h"
#include "shell/script_view/tool_step_bar.h"
#include "tests/shell/script_view/custom_tool_drop_down.h"
#include "tests/shell/view_under_test.h"
#include "tests/support/platform/shown_window_work.h"
#include "tests/support/failing_allocator.h"
#include "tests/support/program_objects.h"
#include "tests/support/sketch_invariants_check.h"

namespace {

constexpr std::uint32_t kTriples = 1u << 15;
// The lists of one entry for each moved or selected object reach 512 KiB: the requests from
// this size on are those that grow with the sketch.
constexpr std::size_t kLarge = 64u << 10;
constexpr ResultCode kOutOfMemory = 100;
constexpr const char* kOutOfMemoryText = "There's not enough memory available to complete that operation.";

struct ObjectState {
  ObjectRecord* object;
  double h;
  double v;
  bool operator==(const ObjectState&) const = default;
};

// What a person sees and what Undo and Redo would find.
struct SketchState {
  std::vector<ObjectState> objects;
  std::size_t selected;
  UndoRecord* undoHead;
  UndoRecord* redoHead;
  bool operator==(const SketchState&) const = default;
};

SketchState StateOf(SketchRecord* sketch) {
  CurrentSketchScope scope(sketch);
  SketchState state{{}, 0, sketch->undoHead, sketch->redoHead};
  for (ObjectRecord* each = sketch->firstObject; each != nullptr; each = each->next) {
    const RealPoint at = IsPointObject(each) ? PointPosition(each) : RealPoint{0, 0};
    state.objects.push_back({each, at.h, at.v});
  }
  for (ObjectRecord* each = sketch->selectionHead; each != nullptr; each = each->selectionLink) ++state.selected;
  return state;
}

// How much of the history is compared: a step taken back stands for Redo, and a drag made
// again is a step of its own.
enum class History { kWhole, kButRedo, kNone };

// Compared without a message for each of a hundred thousand objects.
::testing::AssertionResult Same(const SketchState& now, const SketchState& expected,
                                History history = History::kWhole) {
  const bool undoSame = now.undoHead == expected.undoHead;
  const bool redoSame = now.redoHead == expected.redoHead;
  if ((history != History::kNone && !undoSame) || (history == History::kWhole && !redoSame)) {
    return ::testing::AssertionFailure() << "the history differs";
  }
  if (now.selected != expected.selected) {
    return ::testing::AssertionFailure() << now.selected << " selected, " << expected.selected << " expected";
  }
  if (now.objects.size() != expected.objects.size()) {
    return ::testing::AssertionFailure() << now.objects.size() << " objects, " << expected.objects.size()
                                         << " expected";
  }
  for (std::size_t i = 0; i < now.objects.size(); ++i) {
    if (!(now.objects[i] == expected.objects[i])) return ::testing::AssertionFailure() << "object " << i << " differs";
  }
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult InvariantsHold(SketchRecord* sketch) {
  CurrentSketchScope scope(sketch);
  return SketchInvariantsHold();
}

void DragSelection(ViewUnderTest& t) { t.DragSelection(QPoint(100, 100)); }

void Menu(ViewUnderTest& t, int row) {
  t.Command(row);
  PumpEvents(20);
}

// Only the segments, or only the points, selected.
void SelectOnlyPoints(ViewUnderTest& t, bool points) {
  CurrentSketchScope scope(t.sketch);
  DeselectAll();
  for (ObjectRecord* each = t.sketch->firstObject; each != nullptr; each = each->next) {
    if (IsPointObject(each) == points) (void)SelectObject(each);
  }
}

// Runs the command with the large requests failing from the first on, then from the second, and so
// on until it meets no failure: each time it is refused, told once with the out-of-memory message,
// with the sketch, its selection and its history as they were, or it did all it does (done says
// whether it did), which takeBack takes back to the state of before (but for Redo). Answers how
// many times it was refused.
int RefusalsFromEachLargeRequest(ViewUnderTest& t, const std::function<void(ViewUnderTest&)>& command,
                                 const std::function<void(ViewUnderTest&)>& takeBack,
                                 const std::function<::testing::AssertionResult(const SketchState&)>& done) {
  SketchState before = StateOf(t.sketch);
  int told = 0;
  for (int request = 1;; ++request) {
    SCOPED_TRACE("large request " + std::to_string(request) + " on fails");
    t.program.alerts.Clear();
    bool metFailure = false;
    {
      FailingAllocator allocator(FailingAllocator::Cushion::kFull);
      allocator.FailFromRequestOfAtLeast(request, kLarge);
      command(t);
      metFailure = allocator.LargeRequests() >= request;
    }
    PumpEvents(20);
    const SketchState after = StateOf(t.sketch);
    if (!Same(after, before)) {
      EXPECT_TRUE(done(after)) << "the command did all it does";
      for (const RecordedAlert& alert : t.program.alerts.Alerts()) ADD_FAILURE() << alert.code << " " << alert.text;
      takeBack(t);
      EXPECT_TRUE(Same(StateOf(t.sketch), before, History::kButRedo));
      if (::testing::Test::HasFatalFailure()) return told;
      before = StateOf(t.sketch);
      if (!metFailure) break;  // every large request it makes was tried
      continue;
    }
    EXPECT_TRUE(metFailure) << "the command did nothing without a failure";
    EXPECT_EQ(t.program.alerts.Alerts().size(), 1u) << "a refusal is told, once";
    if (!metFailure || t.program.alerts.Alerts().size() != 1u) return told;
    EXPECT_EQ(t.program.alerts.Alerts()[0].code, kOutOfMemory);
    EXPECT_EQ(t.program.alerts.Alerts()[0].text, kOutOfMemoryText);
    ++told;
  }
  return told;
}

TEST(LargeListsWithoutMemory, EachLargeRequestFailingIsToldAndChangesNothing) {
  struct Case {
    const char* what;
    std::function<void(ViewUnderTest&)> prepare;  // from everything selected
    std::function<void(ViewUnderTest&)> command;
    std::function<void(ViewUnderTest&)> takeBack;
  };
  const Case cases[] = {
      {"a drag of everything", [](ViewUnderTest&) {}, DragSelection, [](ViewUnderTest& t) { Menu(t, kUndoRow); }},
      {"Undo of a drag of everything", DragSelection, [](ViewUnderTest& t) { Menu(t, kUndoRow); },
       [](ViewUnderTest& t) { Menu(t, kRedoRow); }},
      {"Cut of everything", [](ViewUnderTest&) {}, [](ViewUnderTest& t) { Menu(t, kCutRow); },
       [](ViewUnderTest& t) { Menu(t, kUndoRow); }},
      {"Select Parents of every segment", [](ViewUnderTest& t) { SelectOnlyPoints(t, false); },
       [](ViewUnderTest& t) { Menu(t, kSelectParentsRow); }, [](ViewUnderTest& t) { SelectOnlyPoints(t, false); }},
      {"Select Children of every point", [](ViewUnderTest& t) { SelectOnlyPoints(t, true); },
       [](ViewUnderTest& t) { Menu(t, kSelectChildrenRow); }, [](ViewUnderTest& t) { SelectOnlyPoints(t, true); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ViewUnderTest t;
    t.ChooseTool(kToolPoint);
    t.Click(QPoint(100, 100));
    {
      // Beyond the window, which need not paint them for each frame.
      CurrentSketchScope scope(t.sketch);
      for (std::uint32_t cell = 0; cell < kTriples; ++cell) {
        const double h = 2000 + cell % 200 * 4;
        const double v = 2000 + cell / 200 * 4;
        ObjectRecord* a = ProgramPoint(h, v);
        ObjectRecord* b = ProgramPoint(h + 1, v + 2);
        ASSERT_NE(ProgramObject(SegmentThroughTwoPointsConstruction, {a, b}), nullptr);
      }
    }
    t.ChooseTool(kToolTranslateArrow);
    Menu(t, kSelectAllRow);
    ASSERT_EQ(StateOf(t.sketch).selected, 3 * kTriples + 1);
    c.prepare(t);
    SketchState before = StateOf(t.sketch);
    // What the command leaves with memory to spare.
    c.command(t);
    const SketchState done = StateOf(t.sketch);
    ASSERT_FALSE(Same(done, before)) << "the command does something";
    c.takeBack(t);
    ASSERT_TRUE(Same(StateOf(t.sketch), before, History::kButRedo));
    const int told = RefusalsFromEachLargeRequest(
        t, c.command, c.takeBack, [&](const SketchState& after) { return Same(after, done, History::kNone); });
    EXPECT_GT(told, 0);
    EXPECT_TRUE(InvariantsHold(t.sketch));
  }
}

// Iterate from the Transform menu with only P selected: the person clicks the midpoint M as P's
// image and presses Iterate, or Cancel when the dialog says that memory ran out (then Iterate
// cannot be pressed). Answers the dialog's last status text.
std::string IterateToMidpoint(ViewUnderTest& t, QPoint midpoint) {
  std::string status;
  ShownWindowWork dialogUp("the Iterate dialog", VisibleWindow<IterateDialog>, [&](IterateDialog* dialog) {
    t.Click(midpoint);
    PumpEvents(20);
    const auto* prompt = qobject_cast<QLabel*>(dialog->Control(kIteratePromptText));
    if (prompt != nullptr) status = prompt->text().toStdString();
    auto* ok = qobject_cast<QAbstractButton*>(dialog->Control(kOkButtonId));
    auto* cancel = qobject_cast<QAbstractButton*>(dialog->Control(kCancelButtonId));
    ASSERT_NE(ok, nullptr);
    ASSERT_NE(cancel, nullptr);
    (ok->isEnabled() ? ok : cancel)->click();
  });
  t.Command(kIterateRow);
  PumpEvents(20);
  EXPECT_TRUE(dialogUp.done);
  return status;
}

TEST(LargeListsWithoutMemory, IterateOfAPointManyObjectsHangOnIsToldAndChangesNothing) {
  constexpr std::uint32_t kDependents = 1u << 14;
  constexpr const char* kNoRoomStatus = "There's not enough memory for more iterations.";
  const QPoint midpointAt(200, 200);
  ViewUnderTest t;
  t.ChooseTool(kToolPoint);
  t.Click(QPoint(100, 100));
  ObjectRecord* p = t.sketch->lastObject;
  ASSERT_NE(p, nullptr);
  {
    CurrentSketchScope scope(t.sketch);
    ObjectRecord* a = ProgramPoint(300, 300);
    ASSERT_NE(ProgramObject(MidpointConstruction, {ProgramObject(SegmentThroughTwoPointsConstruction, {p, a})}),
              nullptr);
    // Segments from P to points beyond the window: each is in P's chain and gets an image.
    for (std::uint32_t i = 0; i < kDependents; ++i) {
      ObjectRecord* far = ProgramPoint(2000 + i % 128 * 4, 2000 + i / 128 * 4);
      ASSERT_NE(ProgramObject(SegmentThroughTwoPointsConstruction, {p, far}), nullptr);
    }
    DeselectAll();
    (void)SelectObject(p);  // the layer it went to does not matter
  }
  t.ChooseTool(kToolTranslateArrow);
  SketchState before = StateOf(t.sketch);
  // With memory to spare the rule and its images are made, selected, as one step.
  EXPECT_EQ(IterateToMidpoint(t, midpointAt), "Number of iterations: 3.");
  const SketchState done = StateOf(t.sketch);
  ASSERT_GT(done.objects.size(), before.objects.size() + kDependents);
  ASSERT_NE(done.undoHead, before.undoHead);
  EXPECT_TRUE(t.program.alerts.Alerts().empty());
  // Undo of the rule, P alone selected again: the sketch as it was, but for Redo.
  const auto takeBack = [&] {
    Menu(t, kUndoRow);
    CurrentSketchScope scope(t.sketch);
    DeselectAll();
    (void)SelectObject(p);  // the layer it went to does not matter
    return Same(StateOf(t.sketch), before, History::kButRedo);
  };
  ASSERT_TRUE(takeBack());
  before = StateOf(t.sketch);
  int told = 0;
  int shownInDialog = 0;
  for (int request = 1;; ++request) {
    SCOPED_TRACE("large request " + std::to_string(request) + " on fails");
    t.program.alerts.Clear();
    bool metFailure = false;
    std::string status;
    {
      FailingAllocator allocator(FailingAllocator::Cushion::kFull);
      allocator.FailFromRequestOfAtLeast(request, kLarge);
      status = IterateToMidpoint(t, midpointAt);
      metFailure = allocator.LargeRequests() >= request;
    }
    PumpEvents(20);
    const SketchState after = StateOf(t.sketch);
    if (!Same(after, before)) {
      // New records each time: the sketch keeps every object it had and gains as many as before.
      EXPECT_EQ(after.objects.size(), done.objects.size()) << "Iterate did all it does";
      EXPECT_TRUE(std::equal(before.objects.begin(), before.objects.end(), after.objects.begin()));
      for (const RecordedAlert& alert : t.program.alerts.Alerts()) ADD_FAILURE() << alert.code << " " << alert.text;
      ASSERT_TRUE(takeBack());
      before = StateOf(t.sketch);
      if (!metFailure) break;  // every large request it makes was tried
      continue;
    }
    ASSERT_TRUE(metFailure) << "Iterate did nothing without a failure";
    if (status == kNoRoomStatus && t.program.alerts.Alerts().empty()) {
      // The preview could not be made: the dialog said so and the person cancelled.
      ++shownInDialog;
      continue;
    }
    // The preview was made, the rule pressed for was not: told once.
    ASSERT_EQ(t.program.alerts.Alerts().size(), 1u) << "a refusal is told, once; the dialog said " << status;
    EXPECT_EQ(t.program.alerts.Alerts()[0].code, kOutOfMemory);
    EXPECT_EQ(t.program.alerts.Alerts()[0].text, kOutOfMemoryText);
    ++told;
  }
  EXPECT_GT(told, 0);
  EXPECT_GT(shownInDialog, 0);
  EXPECT_TRUE(InvariantsHold(t.sketch));
}

// A tool of 2^13 point givens joined in pairs by 2^12 segments, made with Create New Tool from the
// toolbox's custom tool drop-down, is applied by the Script View's button for all its steps to as
// many new points selected: every list of the application, one entry for each object of the tool,
// fails in turn from each large request on. Each time the application is refused, told once,
// with nothing made, or it made every segment as one step that Undo takes back.
TEST(LargeListsWithoutMemory, ACustomToolAppliedToALargeSelectionIsToldAndChangesNothing) {
  constexpr std::uint32_t kJoins = 1u << 12;
  ViewUnderTest t;
  CMainFrame* frame = t.program.app.MainFrame();
  {
    CurrentSketchScope scope(t.sketch);
    for (std::uint32_t i = 0; i < kJoins; ++i) {
      ObjectRecord* a = ProgramPoint(2000 + i % 128 * 4, 2000 + i / 128 * 4);
      ObjectRecord* b = ProgramPoint(2001 + i % 128 * 4, 2002 + i / 128 * 4);
      ASSERT_NE(ProgramObject(SegmentThroughTwoPointsConstruction, {a, b}), nullptr);
    }
  }
  t.ChooseTool(kToolTranslateArrow);
  Menu(t, kSelectAllRow);
  AnswerToolName("Joins");
  (void)UseDropDown(frame, "Create New Tool...");
  t.ChooseTool(kToolTranslateArrow);  // the new tool was chosen for use by clicks
  ASSERT_EQ(ToolListCount(DocumentToolList(t.document->Record())), 1);
  (void)UseDropDown(frame, "Show Script View");
  ToolStepBar* bar = ToolStepBar::Instance();
  ASSERT_NE(bar, nullptr);
  ASSERT_TRUE(PumpUntil([&] { return bar->isVisible(); }));
  // The new givens, far from the tool's own points so that the segments on them are new.
  std::vector<ObjectRecord*> givens;
  {
    CurrentSketchScope scope(t.sketch);
    for (std::uint32_t i = 0; i < 2 * kJoins; ++i) givens.push_back(ProgramPoint(3000 + i % 128 * 4, 2000 + i / 128 * 4));
  }
  const auto selectGivens = [&](ViewUnderTest& u) {
    CurrentSketchScope scope(u.sketch);
    DeselectAll();
    for (ObjectRecord* given : givens) (void)SelectObject(given);  // the layer it went to does not matter
    PumpEvents(20);  // the Script View matches the selection to the givens
  };
  const auto apply = [&](ViewUnderTest&) {
    ASSERT_TRUE(PumpUntil([&] { return bar->AllStepsButton()->isVisible(); }))
        << "the selection matches the givens " << ScriptViewGivenCount() << " " << ScriptViewRowCount() << " "
        << bar->PromptLine()->text().toStdString() << " " << UpdateScriptViewMatching();
    bar->AllStepsButton()->click();
    PumpEvents(20);
  };
  const auto takeBack = [&](ViewUnderTest& u) {
    Menu(u, kUndoRow);
    selectGivens(u);
  };
  selectGivens(t);
  const SketchState before = StateOf(t.sketch);
  apply(t);
  const SketchState done = StateOf(t.sketch);
  ASSERT_EQ(done.objects.size(), before.objects.size() + kJoins);
  EXPECT_EQ(done.selected, kJoins) << "the segments made are selected";
  ASSERT_NE(done.undoHead, before.undoHead);
  EXPECT_TRUE(t.program.alerts.Alerts().empty());
  takeBack(t);
  ASSERT_TRUE(Same(StateOf(t.sketch), before, History::kButRedo));
  // New records each time: the sketch keeps every object it had and gains as many as before.
  const auto madeAll = [&](const SketchState& after) -> ::testing::AssertionResult {
    if (after.objects.size() != done.objects.size() || after.selected != done.selected) {
      return ::testing::AssertionFailure() << after.objects.size() << " objects, " << after.selected << " selected";
    }
    if (!std::equal(before.objects.begin(), before.objects.end(), after.objects.begin())) {
      return ::testing::AssertionFailure() << "an object of before changed";
    }
    return ::testing::AssertionSuccess();
  };
  EXPECT_GT(RefusalsFromEachLargeRequest(t, apply, takeBack, madeAll), 0);
  EXPECT_TRUE(InvariantsHold(t.sketch));
}

// An Animate button made from the Edit menu for 2^14 points, pressed on its face with each large
// request failing in turn from each on: the press is refused, told once, and nothing moves nor
// is recorded, or every point moves with one step recorded. A second press stops them.
TEST(LargeListsWithoutMemory, AnAnimateButtonOfManyTargetsIsToldAndMovesNothingOrMovesThemAll) {
  constexpr std::uint32_t kTargets = 1u << 14;
  ViewUnderTest t;
  std::vector<ObjectRecord*> points;
  {
    CurrentSketchScope scope(t.sketch);
    for (std::uint32_t i = 0; i < kTargets; ++i) points.push_back(ProgramPoint(2000 + i % 128 * 4, 2000 + i / 128 * 4));
    DeselectAll();
    for (ObjectRecord* point : points) (void)SelectObject(point);  // the layer it went to does not matter
  }
  t.ChooseTool(kToolTranslateArrow);
  ObjectRecord* button = t.AnimationButtonOfSelection();
  ASSERT_NE(button, nullptr) << "an Animate button is made";
  {
    CurrentSketchScope scope(t.sketch);
    DeselectAll();
  }
  const QPoint face((button->bounds.left + button->bounds.right) / 2, (button->bounds.top + button->bounds.bottom) / 2);
  const auto moving = [&] {
    CurrentSketchScope scope(t.sketch);
    std::uint32_t count = 0;
    for (ObjectRecord* point : points) count += FindDriverOfObject(point) != nullptr ? 1 : 0;
    return count;
  };
  int told = 0;
  for (int request = 1;; ++request) {
    SCOPED_TRACE("large request " + std::to_string(request) + " on fails");
    t.program.alerts.Clear();
    UndoRecord* const head = t.sketch->undoHead;
    bool metFailure = false;
    {
      FailingAllocator allocator(FailingAllocator::Cushion::kFull);
      allocator.FailFromRequestOfAtLeast(request, kLarge);
      t.Click(face);
      metFailure = allocator.LargeRequests() >= request;
    }
    if (t.sketch->tick.motion.driverList == nullptr) {
      ASSERT_TRUE(metFailure) << "the press moved nothing without a failure";
      EXPECT_FALSE(IsButtonRunning(button));
      EXPECT_EQ(t.sketch->undoHead, head) << "nothing is recorded";
      ASSERT_EQ(t.program.alerts.Alerts().size(), 1u) << "a refusal is told, once";
      EXPECT_EQ(t.program.alerts.Alerts()[0].code, kOutOfMemory);
      EXPECT_EQ(t.program.alerts.Alerts()[0].text, kOutOfMemoryText);
      ++told;
      continue;
    }
    EXPECT_EQ(moving(), kTargets) << "every target moves";
    EXPECT_NE(t.sketch->undoHead, head) << "the press is one step";
    EXPECT_TRUE(IsButtonRunning(button));
    for (const RecordedAlert& alert : t.program.alerts.Alerts()) ADD_FAILURE() << alert.code << " " << alert.text;
    t.Click(face);  // stops them
    PumpEvents(20);
    ASSERT_EQ(t.sketch->tick.motion.driverList, nullptr);
    if (!metFailure) break;  // every large request it makes was tried
  }
  EXPECT_GT(told, 0);
  EXPECT_TRUE(InvariantsHold(t.sketch));
}

}  // namespace
