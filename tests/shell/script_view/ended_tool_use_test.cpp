// A tool made in the running program from a coordinate system's origin, its unit point and an
// axis starts at once in the page it came from; its use is ended the ways a person ends it (Escape,
// another tool, the givens clicked, the Script View's All Steps) and the document is then closed
// with File > Close. What the use made stays, with its links whole, and the page is freed whole.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QListWidget>
#include <QTimer>
#include <QKeyEvent>
#include <QPushButton>
#include <ostream>
#include <string>
#include <vector>

#include "core/model/sketch/motion_state.h"
#include "core/foundation/pointer_list.h"
#include "core/model/graph/selection.h"
#include "core/model/objects/points.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/object_record.h"
#include "core/model/sketch/sketch_record.h"
#include "core/tools/commands/command_rows.h"
#include "core/tools/commands/menu_bindings.h"
#include "core/tools/interaction/interaction_state.h"
#include "core/tools/interaction/tool_engine.h"
#include "core/tools/interaction/toolbox.h"
#include "shell/app/main_frame.h"
#include "shell/app/shell_rows.h"
#include "shell/script_view/tool_step_bar.h"
#include "shell/view/fgt_view.h"
#include "tests/shell/core_command_choice.h"
#include "tests/shell/script_view/custom_tool_drop_down.h"
#include "tests/shell/shell_fixture.h"
#include "tests/shell/view/sketch_view_driver.h"

namespace {

// Empty when every object's parents are in the page and list it among their children, and every
// child is in the page; else what is wrong.
std::string BrokenLinks(SketchRecord* sketch) {
  CurrentSketchScope scope(sketch);
  for (ObjectRecord* object = sketch->firstObject; object != nullptr; object = object->next) {
    for (std::uint32_t i = 0; i < PointerListLength(object->parents); ++i) {
      auto* parent = static_cast<ObjectRecord*>(PointerListAt(object->parents, i));
      if (!IsInSketch(parent)) return "a parent out of the page";
      bool listed = false;
      for (std::uint32_t j = 0; j < PointerListLength(parent->children); ++j) {
        listed = listed || PointerListAt(parent->children, j) == object;
      }
      if (!listed) return "a child its parent does not list";
    }
    for (std::uint32_t j = 0; j < PointerListLength(object->children); ++j) {
      if (!IsInSketch(static_cast<ObjectRecord*>(PointerListAt(object->children, j)))) return "a child out of the page";
    }
  }
  return {};
}

std::size_t Kept(const SketchViewDriver& view) {
  std::size_t kept = 0;
  for (ObjectRecord* object : view.PageObjects()) kept += object->toolPreview == 0 ? 1 : 0;
  return kept;
}

void PressEscape(SketchViewDriver& view) {
  QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  QApplication::sendEvent(view.view, &press);
  QKeyEvent release(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier);
  QApplication::sendEvent(view.view, &release);
}

// Defines a coordinate system in the page and makes its origin, unit point and the axis at the
// index (2 x, 4 y) the new tool "Axis", which starts at once; answers the system's objects.
std::vector<ObjectRecord*> MakeAxisTool(CMainFrame* frame, const SketchViewDriver& view, std::size_t axis) {
  EXPECT_EQ(ChooseCoreCommand(kDefineCoordSystemRow), 0);
  const std::vector<ObjectRecord*> system = view.PageObjects();
  EXPECT_EQ(system.size(), 6u);
  if (system.size() != 6u) return system;
  {
    CurrentSketchScope scope(view.sketch);
    DeselectAll();
    for (const std::size_t i : {std::size_t{0}, std::size_t{1}, axis}) (void)SelectObject(system[i]);
  }
  AnswerToolName("Axis");
  (void)UseDropDown(frame, "Create New Tool...");
  return system;
}

enum class Ending {
  kEscape,              // nothing clicked: the preview goes
  kAnotherTool,         // the arrow chosen in the toolbox
  kGivenClicked,        // a free spot clicked: the use completes, and the next move starts it again
  kOriginClicked,       // the page's own origin clicked: the equivalent unit point is reused
  kClickedThenEscape,   // completed, started again by a move, then Escape
  kAllStepsOnTheOrigin  // another tool, the origin selected, the Script View's All Steps
};

struct EndingCase {
  const char* name;
  std::size_t axis;  // the index of the selected axis among the system's objects: 2 x, 4 y
  Ending ending;
  std::size_t made;  // objects the use leaves in the page
};

void PrintTo(const EndingCase& c, std::ostream* out) { *out << c.name; }

class EndedToolUse : public testing::TestWithParam<EndingCase> {};

TEST_P(EndedToolUse, LeavesWhatItMadeWithWholeLinksAndThePageClosesWhole) {
  const EndingCase& c = GetParam();
  RunningProgram program;
  ASSERT_EQ(program.Start({}), CFGTApp::StartResult::kStarted);
  CMainFrame* frame = program.app.MainFrame();
  SketchViewDriver view(program);
  const std::vector<ObjectRecord*> system = MakeAxisTool(frame, view, c.axis);
  ASSERT_EQ(system.size(), 6u);
  ObjectRecord* origin = system[0];
  ASSERT_TRUE((ActiveModes & kModeToolInUse) != 0) << "the new tool starts at once";
  const RealPoint at = PointPosition(origin);
  const ShortPoint originAt{static_cast<std::int16_t>(at.h), static_cast<std::int16_t>(at.v)};
  const ShortPoint free{static_cast<std::int16_t>(at.h - 120), static_cast<std::int16_t>(at.v - 90)};
  const ShortPoint away{static_cast<std::int16_t>(free.h + 40), free.v};
  switch (c.ending) {
    case Ending::kEscape: PressEscape(view); break;
    case Ending::kAnotherTool: view.ChooseTool(kToolTranslateArrow); break;
    case Ending::kGivenClicked:
      view.Move(free);
      view.Click(free);
      view.Move(away);
      break;
    case Ending::kOriginClicked:
      view.Move(originAt);
      view.Click(originAt);
      view.Move(away);
      break;
    case Ending::kClickedThenEscape:
      view.Move(free);
      view.Click(free);
      view.Move(away);
      PressEscape(view);
      break;
    case Ending::kAllStepsOnTheOrigin: {
      view.ChooseTool(kToolTranslateArrow);
      {
        CurrentSketchScope scope(view.sketch);
        DeselectAll();
        (void)SelectObject(origin);
      }
      (void)UseDropDown(frame, "Show Script View");
      ToolStepBar* bar = ToolStepBar::Instance();
      ASSERT_NE(bar, nullptr);
      ASSERT_TRUE(PumpUntil([&] { return bar->AllStepsButton()->isVisible(); }));
      bar->AllStepsButton()->click();
      break;
    }
  }
  PumpEvents(20);
  EXPECT_EQ(Kept(view), system.size() + c.made);
  EXPECT_EQ(BrokenLinks(view.sketch), "");
  program.saveAnswers.push_back(SaveAnswer::kNo);
  ASSERT_TRUE(RunShellRow(kShellCloseRow));
  ASSERT_TRUE(PumpUntil([] { return FrontSketch == nullptr; }));
  EXPECT_FALSE((ActiveModes & kModeToolInUse) != 0);
  FreeMenuBindings();  // the bindings the commands were chosen through
}

// The x axis' tool makes a point, its unit point and the axis; the y axis' also the hidden unit
// point the axis stands on. On the page's origin the unit points are the page's own.
const EndingCase kEndings[] = {
    {"Escape", 2, Ending::kEscape, 0},
    {"AnotherTool", 2, Ending::kAnotherTool, 0},
    {"GivenClicked", 2, Ending::kGivenClicked, 3},
    {"YAxisGivenClicked", 4, Ending::kGivenClicked, 4},
    {"OriginClicked", 2, Ending::kOriginClicked, 1},
    {"YAxisOriginClicked", 4, Ending::kOriginClicked, 1},
    {"ClickedThenEscape", 2, Ending::kClickedThenEscape, 3},
    {"AllStepsOnTheOrigin", 2, Ending::kAllStepsOnTheOrigin, 1},
};
INSTANTIATE_TEST_SUITE_P(Endings, EndedToolUse, testing::ValuesIn(kEndings),
                         [](const testing::TestParamInfo<EndingCase>& info) { return std::string(info.param.name); });

// A step's row double-clicked in the Script View while the new tool is in use: the use ends before
// the step's Properties sheet opens on the tool's object, its preview gone, and the next move
// starts the tool again.
TEST(EndedToolUseByTheScriptView, AStepsPropertiesEndTheUseFirst) {
  RunningProgram program;
  ASSERT_EQ(program.Start({}), CFGTApp::StartResult::kStarted);
  CMainFrame* frame = program.app.MainFrame();
  SketchViewDriver view(program);
  const std::vector<ObjectRecord*> system = MakeAxisTool(frame, view, 2);
  ASSERT_EQ(system.size(), 6u);
  (void)UseDropDown(frame, "Show Script View");
  ToolStepBar* bar = ToolStepBar::Instance();
  ASSERT_NE(bar, nullptr);
  ASSERT_TRUE(PumpUntil([&] { return bar->isVisible(); }));
  view.Move({60, 60});
  ASSERT_TRUE((ActiveModes & kModeToolInUse) != 0);
  ASSERT_GT(view.PageObjects().size(), system.size()) << "the use previews its steps";
  int sheets = 0;
  bool inUseWhileShown = true;
  std::size_t objectsWhileShown = 0;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      auto* sheet = dynamic_cast<QDialog*>(widget);
      if (sheet == nullptr || !sheet->isVisible()) continue;
      ++sheets;
      inUseWhileShown = (ActiveModes & kModeToolInUse) != 0;
      objectsWhileShown = view.PageObjects().size();
      sheet->accept();
    }
  });
  poll.start(20);
  const int axisRow = bar->StepList()->count() - 1;  // the last step: the axis
  emit bar->StepList()->itemDoubleClicked(bar->StepList()->item(axisRow));
  ASSERT_TRUE(PumpUntil([&] { return sheets > 0; }));
  poll.stop();
  EXPECT_EQ(sheets, 1);
  EXPECT_FALSE(inUseWhileShown);
  EXPECT_EQ(objectsWhileShown, system.size()) << "the preview went with the use";
  view.Move({90, 60});
  EXPECT_TRUE((ActiveModes & kModeToolInUse) != 0) << "started again by the next move";
  view.Click({90, 60});
  view.Move({130, 60});
  EXPECT_EQ(BrokenLinks(view.sketch), "");
  program.saveAnswers.push_back(SaveAnswer::kNo);
  ASSERT_TRUE(RunShellRow(kShellCloseRow));
  ASSERT_TRUE(PumpUntil([] { return FrontSketch == nullptr; }));
  FreeMenuBindings();  // the bindings the commands were chosen through
}

}  // namespace
