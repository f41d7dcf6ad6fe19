// Action buttons made from the Edit menu's button items in the running program: each new face
// goes to a free place of the window, clear of the values and buttons already there, and the
// kinds that have something to set up open their Properties on their own page, where Cancel
// takes the new button away again and OK keeps it as one undoable step.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTabWidget>
#include <functional>
#include <string>
#include <vector>

#include "core/model/graph/selection.h"
#include "core/model/graph/undo_log.h"
#include "core/model/objects/action_buttons.h"
#include "core/model/objects/object_classes.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/object_label_block.h"
#include "core/model/sketch/object_record.h"
#include "core/model/sketch/sketch_record.h"
#include "core/tools/commands/command_rows.h"
#include "core/tools/commands/menu_bindings.h"
#include "core/tools/undo/undo_command.h"
#include "shell/app/main_frame.h"
#include "shell/dialogs/properties_sheet.h"
#include "tests/shell/core_command_choice.h"
#include "tests/shell/menu_bar_driver.h"
#include "tests/shell/shell_fixture.h"
#include "tests/shell/view/sketch_view_driver.h"
#include "tests/support/platform/shown_window_work.h"
#include "tests/support/program_constructions.h"
#include "tests/support/program_objects.h"
#include "tests/support/sketch_invariants_check.h"

namespace {

// Watches for the Properties sheet (a window that lets the sketch's mouse through, not a modal
// one) while a command runs; work runs on it once and ends it.
class SheetWork : public ShownWindowWork {
 public:
  explicit SheetWork(std::function<void(CPropDlg*)> work)
      : ShownWindowWork("the Properties sheet", VisibleWindow<CPropDlg>, [work = std::move(work)](CPropDlg* sheet) {
          work(sheet);
          if (sheet->isVisible()) sheet->reject();
        }) {}
};

QString ShownPageTitle(CPropDlg* sheet) {
  auto* tabs = sheet->findChild<QTabWidget*>();
  return tabs != nullptr ? tabs->tabText(tabs->currentIndex()) : QString();
}

struct ButtonProgram {
  RunningProgram program;
  bool started = program.Start() == CFGTApp::StartResult::kStarted;
  SketchViewDriver view{program};
  ~ButtonProgram() { FreeMenuBindings(); }  // the bindings the commands were chosen through

  ObjectRecord* Point(double h, double v) {
    CurrentSketchScope scope(view.sketch);
    return ProgramFreePoint(h, v);
  }
  void SelectOnly(const std::vector<ObjectRecord*>& objects) {
    CurrentSketchScope scope(view.sketch);
    DeselectAll();
    for (ObjectRecord* object : objects) (void)SelectObject(object);  // the layer is not needed
  }
  std::vector<ObjectRecord*> Buttons() const {
    std::vector<ObjectRecord*> buttons;
    for (ObjectRecord* object : view.PageObjects()) {
      if (object->objectClass == kActionButtonClass) buttons.push_back(object);
    }
    return buttons;
  }
  ObjectRecord* OnlySelected() const {
    ObjectRecord* head = view.sketch->selectionHead;
    return head != nullptr && head->selectionLink == nullptr ? head : nullptr;
  }
};

bool Overlap(const ShortRect& a, const ShortRect& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

TEST(NewActionButtons, EachFaceLandsClearOfTheValuesAndButtonsShownInTheWindow) {
  ButtonProgram t;
  ASSERT_TRUE(t.started);
  ObjectRecord* a = t.Point(200, 200);
  ObjectRecord* b = t.Point(300, 250);
  t.SelectOnly({a, b});
  ASSERT_EQ(ChooseCoreCommand(kDistanceRow), 0);
  ObjectRecord* distance = t.OnlySelected();
  ASSERT_NE(distance, nullptr);
  for (int i = 0; i < 3; ++i) {
    t.SelectOnly({i % 2 == 0 ? a : b});
    ASSERT_EQ(ChooseCoreCommand(kHideShowButtonRow), 0);
  }
  PumpEvents(20);
  const std::vector<ObjectRecord*> buttons = t.Buttons();
  ASSERT_EQ(buttons.size(), 3u);
  std::vector<const ObjectRecord*> placed{distance};
  placed.insert(placed.end(), buttons.begin(), buttons.end());
  const ShortRect window = t.view.sketch->windowRect;
  for (std::size_t i = 0; i < placed.size(); ++i) {
    const ShortRect& box = placed[i]->bounds;
    EXPECT_TRUE(box.left >= window.left && box.top >= window.top && box.right <= window.right &&
                box.bottom <= window.bottom)
        << "object " << i << " is inside the window";
    for (std::size_t j = 0; j < i; ++j) {
      EXPECT_FALSE(Overlap(placed[i]->bounds, placed[j]->bounds)) << "objects " << j << " and " << i << " overlap";
    }
  }
}

// The kinds that open their Properties: the item, what is selected first, the page it opens on.
struct SetUpCase {
  const char* name;
  int row;
  int selected;  // 0 nothing, 1 one point, 2 two points, 3 a Hide/Show button
  const char* page;
};
constexpr SetUpCase kSetUpCases[] = {
    {"Animation", kAnimationButtonRow, 1, "Animate"},  {"Movement", kMovementButtonRow, 2, "Move"},
    {"Link", kLinkButtonRow, 0, "Link"},               {"Scroll", kScrollButtonRow, 1, "Scroll"},
    {"Presentation", kPresentationButtonRow, 3, "Presentation"},
};

void SelectFor(ButtonProgram& t, int selected) {
  ObjectRecord* a = t.Point(150, 150);
  ObjectRecord* b = t.Point(250, 180);
  if (selected == 0) t.SelectOnly({});
  if (selected == 1) t.SelectOnly({a});
  if (selected == 2) t.SelectOnly({a, b});
  if (selected == 3) {
    t.SelectOnly({a});
    ASSERT_EQ(ChooseCoreCommand(kHideShowButtonRow), 0);
  }
}

// Cancel takes the new button away and leaves no step; OK keeps it, selected alone, as one step
// that Undo takes back.
TEST(NewActionButtons, ButtonsToSetUpOpenTheirPageAndOnlyOkKeepsThem) {
  for (const SetUpCase& test : kSetUpCases) {
    for (const bool ok : {false, true}) {
      SCOPED_TRACE(std::string(test.name) + (ok ? " OK" : " Cancel"));
      ButtonProgram t;
      ASSERT_TRUE(t.started);
      SelectFor(t, test.selected);
      const std::size_t before = t.Buttons().size();
      UndoRecord* undoBefore = t.view.sketch->undoHead;
      QString page;
      std::size_t whileOpen = 0;
      SheetWork answering([&](CPropDlg* sheet) {
        page = ShownPageTitle(sheet);
        whileOpen = t.Buttons().size();
        if (ok) {
          sheet->accept();
        } else {
          sheet->reject();
        }
      });
      ASSERT_EQ(ChooseCoreCommand(test.row), 0);
      ASSERT_TRUE(answering.done) << "the sheet opened by itself";
      EXPECT_EQ(page.toStdString(), test.page);
      EXPECT_EQ(whileOpen, before + 1) << "the button is there while it is set up";
      EXPECT_EQ(t.view.sketch->redoHead, nullptr);
      if (!ok) {
        EXPECT_EQ(t.Buttons().size(), before) << "Cancel took it away";
        EXPECT_EQ(t.view.sketch->undoHead, undoBefore) << "and left no step";
        continue;
      }
      ASSERT_EQ(t.Buttons().size(), before + 1);
      ObjectRecord* button = t.OnlySelected();
      ASSERT_NE(button, nullptr) << "the new button alone is selected";
      EXPECT_EQ(button->objectClass, kActionButtonClass);
      ASSERT_NE(t.view.sketch->undoHead, undoBefore);
      EXPECT_EQ(UndoRecordOlder(t.view.sketch->undoHead), undoBefore) << "one step";
      {
        CurrentSketchScope scope(t.view.sketch);
        ASSERT_EQ(UndoCommand(0), kResultSuccess);
      }
      EXPECT_EQ(t.Buttons().size(), before) << "Undo takes the button away";
    }
  }
}

// A toggle over 2^16 points follows them when they are hidden and shown all at once from the menu
// bar, each command bringing it up to date once; a second toggle over half of them follows its
// own targets in the same commands.
TEST(NewActionButtons, TogglesOverManyPointsFollowHideShowAllHiddenAndUndoFromTheMenuBar) {
  constexpr std::uint32_t kPoints = 1u << 16;
  ButtonProgram t;
  ASSERT_TRUE(t.started);
  CMainFrame* frame = t.program.app.MainFrame();
  const auto choose = [&](int row) {
    const bool chosen = ChooseFromMenuBar(frame, frame->CoreItemOfRow(row));
    PumpEvents(5);
    return chosen;
  };
  std::vector<ObjectRecord*> points;
  {
    CurrentSketchScope scope(t.view.sketch);
    for (std::uint32_t i = 0; i < kPoints; ++i) points.push_back(ProgramPoint(20 + i % 512, 40 + i / 512 % 400));
  }
  t.SelectOnly(points);
  ASSERT_TRUE(choose(kHideShowButtonRow));
  ObjectRecord* all = t.OnlySelected();
  ASSERT_NE(all, nullptr);
  ASSERT_EQ(all->objectClass, kActionButtonClass);
  t.SelectOnly(std::vector<ObjectRecord*>(points.begin(), points.begin() + kPoints / 2));
  ASSERT_TRUE(choose(kHideShowButtonRow));
  ObjectRecord* half = t.OnlySelected();
  ASSERT_NE(half, nullptr);
  ASSERT_NE(half, all);
  // The label past its Hide or Show word stays what it was.
  const std::string allRest = std::string(ObjectLabelText(all)).substr(4);
  const std::string halfRest = std::string(ObjectLabelText(half)).substr(4);
  const auto expectMode = [&](ObjectRecord* button, std::int32_t action, const std::string& rest, const char* when) {
    SCOPED_TRACE(when);
    EXPECT_EQ(ButtonData(button)->action, action);
    const std::string label = ObjectLabelText(button);
    EXPECT_EQ(label, (action == kButtonHide ? "Hide" : "Show") + rest);
  };
  expectMode(all, kButtonHide, allRest, "made");
  expectMode(half, kButtonHide, halfRest, "made");

  // Each command from the menu bar, with the modes both toggles have right after it; before the
  // second Hide all points but the last, which only the first toggle holds, are selected.
  struct Step {
    const char* name;
    int row;
    std::int32_t all;
    std::int32_t half;
  };
  constexpr Step kSteps[] = {
      {"Select All", kSelectAllRow, kButtonHide, kButtonHide},
      {"Hide of all", kHideRow, kButtonShow, kButtonShow},
      {"Undo of Hide", kUndoRow, kButtonHide, kButtonHide},
      {"Hide of all but one", kHideRow, kButtonHide, kButtonShow},
      {"Show All Hidden", kShowAllHiddenRow, kButtonHide, kButtonHide},
      {"Undo of Show All Hidden", kUndoRow, kButtonHide, kButtonShow},
  };
  for (const Step& step : kSteps) {
    if (step.row == kHideRow && step.all == kButtonHide) {
      t.SelectOnly(std::vector<ObjectRecord*>(points.begin(), points.end() - 1));
    }
    ASSERT_TRUE(choose(step.row)) << step.name;
    expectMode(all, step.all, allRest, step.name);
    expectMode(half, step.half, halfRest, step.name);
    EXPECT_EQ(points.front()->hidden != kShown, step.half == kButtonShow) << step.name;
  }
  {
    CurrentSketchScope scope(t.view.sketch);
    EXPECT_TRUE(SketchInvariantsHold());
  }
}

}  // namespace
