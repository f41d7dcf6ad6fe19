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
#include "core/model/sketch/object_record.h"
#include "core/model/sketch/sketch_record.h"
#include "core/tools/commands/menu_bindings.h"
#include "core/tools/undo/undo_command.h"
#include "shell/dialogs/properties_sheet.h"
#include "tests/shell/core_command_choice.h"
#include "tests/shell/shell_fixture.h"
#include "tests/shell/view/sketch_view_driver.h"
#include "tests/support/platform/shown_window_work.h"
#include "tests/support/program_constructions.h"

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

}  // namespace
