// A command whose undo step cannot be made does nothing and says so. In the running program each
// command is chosen from the menu bar (a drag made with the mouse) while the core's allocator
// fails every request from the first on, then from the second and so on until the command no
// longer meets a failure: each time the person is told there is not enough memory and the
// sketch, its selection and its undo history are as they were, or the command did all it does
// and Undo takes it back.
#include <gtest/gtest.h>

#include <QPoint>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "core/model/graph/selection.h"
#include "core/model/objects/action_buttons.h"
#include "core/model/sketch/object_label_block.h"
#include "core/tools/buttons/button_actions.h"
#include "core/model/objects/points.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/object_record.h"
#include "core/model/sketch/sketch_record.h"
#include "core/tools/commands/command_rows.h"
#include "core/tools/commands/coordinate_system_visibility.h"
#include "core/tools/commands/menu_predicates.h"
#include "core/tools/commands/motion_controller.h"
#include "core/tools/motion/motion_drivers.h"
#include "core/tools/interaction/interaction_state.h"
#include "platform/services/shell_command_hooks.h"
#include "shell/palettes/floating_palettes.h"
#include "shell/palettes/motion_controller_bar.h"
#include "shell/dialogs/properties_sheet.h"
#include "tests/shell/view_under_test.h"
#include "tests/support/platform/shown_window_work.h"
#include "tests/support/failing_allocator.h"

namespace {

constexpr ResultCode kOutOfMemory = 100;
constexpr const char* kOutOfMemoryText = "There's not enough memory available to complete that operation.";

struct ObjectState {
  ObjectRecord* object;
  std::int32_t hidden;
  double h;
  double v;
  bool operator==(const ObjectState&) const = default;
};

// The sketch as a person sees it and as Undo would find it; a tool's preview (its hover point)
// is not part of it.
struct SketchState {
  std::vector<ObjectState> objects;
  std::vector<ObjectRecord*> selection;
  UndoRecord* undoHead;
  bool moving;  // a motion is running in the sketch
  bool operator==(const SketchState&) const = default;
};

void PrintTo(const SketchState& state, std::ostream* out) {
  *out << state.objects.size() << " objects (";
  for (const ObjectState& each : state.objects) *out << " hidden " << each.hidden << " at " << each.h << "," << each.v;
  *out << "), " << state.selection.size() << " selected, undo head " << state.undoHead
       << (state.moving ? ", moving" : "");
}

SketchState StateOf(const ViewUnderTest& t) {
  SketchState state{{}, {}, t.sketch->undoHead, t.sketch->tick.motion.driverList != nullptr};
  for (ObjectRecord* object : t.Selection()) {
    if (object->toolPreview == 0) state.selection.push_back(object);
  }
  CurrentSketchScope scope(t.sketch);
  for (ObjectRecord* object : t.PageObjects()) {
    if (object->toolPreview != 0) continue;
    const RealPoint at = IsPointObject(object) ? PointPosition(object) : RealPoint{0, 0};
    state.objects.push_back({object, object->hidden, at.h, at.v});
  }
  return state;
}

void SelectOnly(ViewUnderTest& t, const std::vector<ObjectRecord*>& objects) {
  CurrentSketchScope scope(t.sketch);
  DeselectAll();
  for (ObjectRecord* object : objects) (void)SelectObject(object);
}

// Two points clicked at (100, v) and (300, v) with the point tool, with the segment between them
// when asked, then the arrow chosen.
void ClickTwoPoints(ViewUnderTest& t, int v, bool segment) {
  t.ChooseTool(kToolPoint);
  t.Click(QPoint(100, v));
  t.Click(QPoint(300, v));
  if (segment) {
    t.ChooseTool(kToolSegment);
    t.Click(QPoint(100, v));
    t.Click(QPoint(300, v));
  }
  t.ChooseTool(kToolTranslateArrow);
}

void DragSelection(ViewUnderTest& t) { t.DragSelection(QPoint(100, 100)); }

MotionControllerBar* Controller() {
  auto* controller = dynamic_cast<MotionControllerBar*>(FloatingPalette(kPaletteMotionController, false));
  EXPECT_NE(controller, nullptr) << "the Motion Controller is there";
  return controller;
}

// The grid made by Show Grid, then hidden again.
void HideTheGrid(ViewUnderTest& t) {
  t.Command(kGridRow);
  t.Command(kGridRow);
}

// A Hide/Show button for the objects, made from the menu bar with its Properties sheet accepted;
// nothing is selected afterwards.
void MakeHideShowButtonFor(ViewUnderTest& t, const std::vector<ObjectRecord*>& objects) {
  SelectOnly(t, objects);
  {
    ShownWindowWork accept("the new button's Properties sheet", VisibleWindow<CPropDlg>,
                           [](CPropDlg* sheet) { sheet->accept(); });
    t.Command(kHideShowButtonRow);
    PumpEvents(5);
  }
  ASSERT_EQ(t.Selection().size(), 1u);
  ASSERT_TRUE(IsActionButton(t.Selection()[0]));
  SelectOnly(t, {});
}

ObjectRecord* TheButton(const ViewUnderTest& t) {
  for (ObjectRecord* object : t.PageObjects()) {
    if (IsActionButton(object)) return object;
  }
  return nullptr;
}

QPoint FaceOf(const ObjectRecord* button) {
  return QPoint((button->bounds.left + button->bounds.right) / 2, (button->bounds.top + button->bounds.bottom) / 2);
}

// A click on the button's face with the arrow tool.
void PressTheButton(ViewUnderTest& t) {
  ObjectRecord* button = TheButton(t);
  ASSERT_NE(button, nullptr);
  t.Click(FaceOf(button));
  PumpEvents(20);
}

TEST(UnrecordedStep, EachCommandWithoutMemoryForItsStepSaysSoAndChangesNothing) {
  struct Case {
    const char* what;
    // Makes the state the command starts from, with memory to spare.
    std::function<void(ViewUnderTest&, const ViewUnderTest::Objects&)> prepare;
    std::function<void(ViewUnderTest&)> command;
    // Checks what the command did when it made its step, before Undo takes it back.
    std::function<void(ViewUnderTest&)> made = {};
  };
  const auto menu = [](int row) { return [row](ViewUnderTest& t) { t.Command(row); }; };
  const Case cases[] = {
      {"Hide", [](ViewUnderTest& t, const auto& objects) { SelectOnly(t, objects); }, menu(kHideRow)},
      {"Show All Hidden",
       [](ViewUnderTest& t, const auto& objects) {
         SelectOnly(t, {objects[0], objects[2]});
         t.Command(kHideRow);
       },
       menu(kShowAllHiddenRow)},
      {"Clear", [](ViewUnderTest& t, const auto& objects) { SelectOnly(t, {objects[0]}); }, menu(kClearRow)},
      {"Cut", [](ViewUnderTest& t, const auto& objects) { SelectOnly(t, {objects[1]}); }, menu(kCutRow)},
      {"Paste",
       [](ViewUnderTest& t, const auto& objects) {
         SelectOnly(t, objects);
         t.Command(kCopyRow);
         SelectOnly(t, {objects[1]});
       },
       menu(kPasteRow)},
      {"Hide Grid", [](ViewUnderTest& t, const auto&) { t.Command(kGridRow); }, menu(kGridRow)},
      // A square grid made polar changes the form alone; made rectangular, its unit point as well.
      {"Polar Grid", [](ViewUnderTest& t, const auto&) { t.Command(kGridRow); }, menu(kPolarGridRow)},
      {"Rectangular Grid", [](ViewUnderTest& t, const auto&) { t.Command(kGridRow); }, menu(kRectangularGridRow)},
      // The only straight object is hidden: Reflect shows it as the mirror, a step of its own, and
      // a reflection that is not made takes that step back.
      {"Reflect in a hidden mirror",
       [](ViewUnderTest& t, const auto& objects) {
         SelectOnly(t, {objects[2]});
         t.Command(kHideRow);
         SelectOnly(t, {objects[1]});
       },
       menu(kReflectRow)},
      // A drag whose plan cannot be made is refused for want of memory too, not as one that
      // cannot be dragged.
      {"a drag of everything", [](ViewUnderTest& t, const auto& objects) { SelectOnly(t, objects); }, DragSelection},
      // Measured or built on a hidden grid, which is shown first as a step of its own: without
      // memory for that step the grid stays hidden and nothing is built on it.
      {"Coordinates on a hidden grid",
       [](ViewUnderTest& t, const auto& objects) {
         HideTheGrid(t);
         SelectOnly(t, {objects[0]});
       },
       menu(kCoordinatesRow), [](ViewUnderTest& t) {
         CurrentSketchScope scope(t.sketch);
         EXPECT_TRUE(CoordinateSystemShown(CurrentCoordinateSystem())) << "the coordinates are shown on a shown grid";
       }},
      // A free point set wandering: a motion whose step cannot be made is not left running.
      {"Animate", [](ViewUnderTest& t, const auto& objects) { SelectOnly(t, {objects[0]}); }, menu(kAnimateRow)},
      // A Hide/Show button made from the menu for the two points, then pressed: without memory
      // for its step the points stay shown and the button keeps its mode.
      {"a press of a Hide/Show button",
       [](ViewUnderTest& t, const auto& objects) { MakeHideShowButtonFor(t, {objects[0], objects[1]}); },
       PressTheButton, [](ViewUnderTest& t) {
         const ViewUnderTest::Objects objects = t.PageObjects();
         EXPECT_NE(objects[0]->hidden, kShown) << "the press hid its targets";
         EXPECT_NE(objects[1]->hidden, kShown);
       }},
      {"the Motion Controller's Animate",
       [](ViewUnderTest& t, const auto& objects) {
         t.Command(kMotionControllerRow);
         SelectOnly(t, {objects[0]});
       },
       [](ViewUnderTest&) { Controller()->ActionOf(kControllerAnimate)->trigger(); }},
  };
  const auto clickAt = [](int h, int v) {
    return [h, v](ViewUnderTest& t) {
      t.Click(QPoint(h, v));
      PumpEvents(20);
    };
  };
  const auto chooseTool = [](std::int32_t tool) {
    // Nothing selected: a tool's press on the sketch deselects before it makes anything.
    return [tool](ViewUnderTest& t, const ViewUnderTest::Objects&) {
      SelectOnly(t, {});
      t.ChooseTool(tool);
    };
  };
  const Case toolCases[] = {
      {"a click of the Point tool", chooseTool(kToolPoint), clickAt(200, 250)},
  };
  std::vector<const Case*> all;
  for (const Case& c : cases) all.push_back(&c);
  for (const Case& c : toolCases) all.push_back(&c);
  for (const Case* each : all) {
    const Case& c = *each;
    SCOPED_TRACE(c.what);
    ViewUnderTest t;
    ClickTwoPoints(t, 100, true);
    const ViewUnderTest::Objects objects = t.PageObjects();
    ASSERT_EQ(objects.size(), 3u);
    c.prepare(t, objects);
    PumpEvents(20);
    const SketchState before = StateOf(t);
    int failed = 0;
    int toldOutOfMemory = 0;
    for (int request = 1;; ++request) {
      SCOPED_TRACE("request " + std::to_string(request) + " fails");
      t.program.alerts.Clear();
      const bool metFailure = MeetsFailureFrom(request, [&] {
        c.command(t);
        PumpEvents(20);
      });
      PumpEvents(20);
      const SketchState after = StateOf(t);
      if (after.undoHead != before.undoHead) {
        // The command did what it does, as one step, whether the failure was in its way or not.
        for (const RecordedAlert& alert : t.program.alerts.Alerts()) ADD_FAILURE() << alert.code << " " << alert.text;
        if (c.made) c.made(t);
        // A command may make more than one step (a hidden mirror shown, then the reflection).
        for (int steps = 0; steps < 4 && t.sketch->undoHead != before.undoHead; ++steps) {
          t.Command(kUndoRow);
          PumpEvents(20);
        }
        EXPECT_EQ(t.sketch->undoHead, before.undoHead) << "Undo reaches the step before the command";
        EXPECT_EQ(StateOf(t).objects, before.objects) << "Undo takes the command back";
        SelectOnly(t, before.selection);
        if (!metFailure) break;  // it met no failure: every request it makes was tried
        continue;
      }
      ASSERT_TRUE(metFailure) << "the command did nothing without a failure";
      ++failed;
      if (t.program.alerts.Alerts().size() != 1u) {
        for (const RecordedAlert& each : t.program.alerts.Alerts()) ADD_FAILURE() << "told: " << each.code << " " << each.text;
      }
      ASSERT_EQ(t.program.alerts.Alerts().size(), 1u) << "a refusal is told, once";
      const RecordedAlert& alert = t.program.alerts.Alerts()[0];
      EXPECT_EQ(alert.code, kOutOfMemory) << alert.text;
      EXPECT_EQ(alert.text, kOutOfMemoryText);
      if (alert.code == kOutOfMemory) ++toldOutOfMemory;
      EXPECT_EQ(after, before) << "the command changed nothing";
      if (!(after == before)) break;
    }
    EXPECT_GT(failed, 0) << "the command asked for memory";
    EXPECT_GT(toldOutOfMemory, 0) << "its step is among what it asked for";
  }
}

// Runs the command with every request from the first on failing, then from the second and so
// on, until it makes its step; each refusal is told once, with the out-of-memory message, and
// refused checks what it left. Answers the number of refusals.
int RefusalsBeforeTheStep(ViewUnderTest& t, const std::function<void()>& command, const std::function<void()>& refused) {
  UndoRecord* const head = t.sketch->undoHead;
  int refusals = 0;
  for (int request = 1;; ++request) {
    SCOPED_TRACE("request " + std::to_string(request) + " fails");
    t.program.alerts.Clear();
    const bool metFailure = MeetsFailureFrom(request, command);
    PumpEvents(20);
    if (t.sketch->undoHead != head) {
      EXPECT_TRUE(t.program.alerts.Alerts().empty()) << "the step was made";
      return refusals;
    }
    if (!metFailure) {
      ADD_FAILURE() << "the command made no step without a failure";
      return refusals;
    }
    ++refusals;
    EXPECT_EQ(t.program.alerts.Alerts().size(), 1u) << "a refusal is told, once";
    if (!t.program.alerts.Alerts().empty()) {
      EXPECT_EQ(t.program.alerts.Alerts()[0].text, kOutOfMemoryText);
    }
    refused();
    if (::testing::Test::HasFatalFailure()) return refusals;
  }
}

// One point wanders, and both are chosen for Animate: a refusal stops nothing that was running
// and starts nothing, and the wandering point keeps its own motion.
TEST(UnrecordedStep, AnimateBesideARunningMotionLeavesThatMotionAsItWas) {
  ViewUnderTest t;
  const ViewUnderTest::Objects points = t.PointsClickedAt({QPoint(100, 100), QPoint(300, 100)});
  ASSERT_EQ(points.size(), 2u);
  SelectOnly(t, {points[1]});
  t.Command(kAnimateRow);
  const auto driverOf = [&t](ObjectRecord* object) {
    CurrentSketchScope scope(t.sketch);
    return FindDriverOfObject(object);
  };
  MotionDriver* wandering = driverOf(points[1]);
  ASSERT_NE(wandering, nullptr);
  const int refusals = RefusalsBeforeTheStep(
      t,
      [&] {
        SelectOnly(t, points);
        t.Command(kAnimateRow);
      },
      [&] {
        EXPECT_EQ(driverOf(points[0]), nullptr) << "nothing new moves";
        ASSERT_EQ(driverOf(points[1]), wandering) << "the running motion goes on";
        EXPECT_EQ(wandering->stopPending, 0);
      });
  EXPECT_GT(refusals, 0);
  EXPECT_NE(driverOf(points[0]), nullptr) << "at last both move";
}

// A press of an Animate button whose step cannot be made sets nothing moving and says so.
TEST(UnrecordedStep, AnAnimateButtonWithoutMemoryForItsStepMovesNothing) {
  ViewUnderTest t;
  ClickTwoPoints(t, 200, true);
  ASSERT_EQ(t.PageObjects().size(), 3u);
  SelectOnly(t, {t.PageObjects()[2]});
  ObjectRecord* button = t.AnimationButtonOfSelection();
  ASSERT_NE(button, nullptr) << "an Animate button is made";
  SelectOnly(t, {});
  const QPoint face((button->bounds.left + button->bounds.right) / 2, (button->bounds.top + button->bounds.bottom) / 2);
  const int refusals = RefusalsBeforeTheStep(
      t, [&] { t.Click(face); },
      [&] {
        EXPECT_EQ(t.sketch->tick.motion.driverList, nullptr) << "nothing moves";
        EXPECT_FALSE(IsButtonRunning(button));
      });
  EXPECT_GT(refusals, 0);
  EXPECT_NE(t.sketch->tick.motion.driverList, nullptr) << "at last the press sets the endpoints moving";
}

// A toggling Hide/Show button whose label is longer than any fixed buffer: a press swaps the
// label's first word whole and keeps the rest, byte for byte. Without memory for the new label
// the button keeps its mode and label (so that both still agree), and the person is told once.
TEST(UnrecordedStep, AToggleButtonWithALongLabelSwapsItWholeOrKeepsItsModeAndSaysSo) {
  ViewUnderTest t;
  const ViewUnderTest::Objects points = t.PointsClickedAt({QPoint(100, 100), QPoint(300, 100)});
  MakeHideShowButtonFor(t, points);
  ObjectRecord* button = TheButton(t);
  ASSERT_NE(button, nullptr);
  std::string rest(" the two points,");
  while (rest.size() < 40000) rest += " and once more the two points";
  {
    CurrentSketchScope scope(t.sketch);
    ButtonData(button)->parameter |= kHideShowToggle;
    ASSERT_EQ(SetButtonLabel(button, ("Hide" + rest).c_str(), kLabelTyped), kResultSuccess);
  }
  ASSERT_EQ(ButtonData(button)->action, kButtonHide);
  UndoRecord* const head = t.sketch->undoHead;
  int refusedSteps = 0;
  int keptLabels = 0;
  for (int request = 1;; ++request) {
    SCOPED_TRACE("request " + std::to_string(request) + " fails");
    t.program.alerts.Clear();
    const bool metFailure = MeetsFailureFrom(request, [&] { PressTheButton(t); });
    PumpEvents(20);
    const std::vector<RecordedAlert> alerts = t.program.alerts.Alerts();
    const std::string label = ObjectLabelText(button);
    if (t.sketch->undoHead == head) {
      ASSERT_TRUE(metFailure);
      ++refusedSteps;
      ASSERT_EQ(alerts.size(), 1u);
      EXPECT_EQ(alerts[0].text, kOutOfMemoryText);
      EXPECT_EQ(points[0]->hidden, kShown) << "nothing was hidden";
      EXPECT_EQ(label, "Hide" + rest);
      continue;
    }
    EXPECT_NE(points[0]->hidden, kShown) << "the step hid the points";
    if (ButtonData(button)->action == kButtonShow) {
      EXPECT_TRUE(alerts.empty()) << "the label followed the mode";
      EXPECT_EQ(label, "Show" + rest) << "the whole label, its first word swapped";
    } else {
      ASSERT_TRUE(metFailure);
      ++keptLabels;
      ASSERT_EQ(alerts.size(), 1u) << "told once";
      EXPECT_EQ(alerts[0].text, kOutOfMemoryText);
      EXPECT_EQ(label, "Hide" + rest) << "mode and label still agree";
    }
    if (!metFailure) break;
    // Back to the start: the points shown again, the button hiding.
    t.Command(kUndoRow);
    PumpEvents(20);
    ASSERT_EQ(t.sketch->undoHead, head);
    ASSERT_EQ(points[0]->hidden, kShown);
    ASSERT_EQ(ButtonData(button)->action, kButtonHide);
    ASSERT_EQ(std::string(ObjectLabelText(button)), "Hide" + rest);
  }
  EXPECT_GT(refusedSteps, 0);
  EXPECT_GT(keptLabels, 0) << "the new label asked for memory";
}

}  // namespace
