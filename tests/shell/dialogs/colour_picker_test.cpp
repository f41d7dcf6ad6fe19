// The colour picker behind the colour menu's "Other...": the chosen colour goes to the selection
// as one step that Undo takes back, custom colours edited in it become the colour menu's, and
// Cancel changes nothing.
#include "shell/dialogs/colour_picker.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QColorDialog>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <functional>

#include "core/model/sketch/object_record.h"
#include "core/model/sketch/preferences.h"
#include "core/tools/commands/command_rows.h"
#include "core/tools/interaction/interaction_state.h"
#include "core/foundation/colours.h"
#include "shell/app/main_frame.h"
#include "shell/dialogs/dialog_values.h"
#include "shell/dialogs/fgt_dialog.h"
#include "tests/shell/core_command_choice.h"
#include "tests/shell/shell_fixture.h"
#include "tests/shell/view_under_test.h"
#include "tests/support/platform/shown_window_work.h"

namespace {

// The two points stand 200 apart on one line, far enough for a click on one not to reach the
// other.
const QPoint kA(100, 100);
const QPoint kB(300, 100);

// The running program with its view, and the core's menu rows chosen through the main frame's own
// menu items.
struct PickerProgram : ViewUnderTest {
  CMainFrame* frame = program.app.MainFrame();

  // Gives false when the row has no item or its item is disabled, so a test can tell a refused
  // choice from one that ran.
  bool Choose(int row) {
    QAction* item = frame->CoreItemOfRow(row);
    if (item == nullptr) return false;
    // Showing a menu makes Qt emit aboutToShow. Popping up and hiding each top-level menu lets
    // whatever refreshes the items then run before isEnabled is read below.
    for (QAction* topLevel : frame->menuBar()->actions()) {
      if (topLevel->menu() == nullptr) continue;
      topLevel->menu()->popup(QPoint(0, 0));
      topLevel->menu()->hide();
    }
    if (!item->isEnabled()) return false;
    item->trigger();
    PumpEvents(5);
    return true;
  }
  // Chooses Other... with the colour dialog answered by work.
  bool ChooseOther(const std::function<void(QColorDialog*)>& work) {
    bool ran = false;
    // The work has to be registered before the row is chosen, because the picker comes up and is
    // answered inside Choose. The work must close the dialog itself, by accept or reject.
    ShownWindowWork dialogUp("the colour dialog", ActiveModal<QColorDialog>, [&](QColorDialog* dialog) {
      ran = true;
      work(dialog);
    });
    // The order matters: ran is set while Choose runs, so it is read after it. The result is false
    // if the row was refused or no colour dialog came up.
    return Choose(kOtherColourRow) && ran;
  }
  void MakeAndSelectTwoPoints() {
    ChooseTool(kToolPoint);
    Click(kA);
    Click(kB);
    ChooseTool(kToolTranslateArrow);
    // A click away from both points comes before the selecting clicks. Those hold Shift so that
    // the second point joins the first instead of replacing it.
    Click(QPoint(5, 5));
    Click(kA, Qt::ShiftModifier);
    Click(kB, Qt::ShiftModifier);
  }
};

TEST(ColourPicker, OtherGivesTheSelectionTheChosenColourAndUndoTakesItBack) {
  PickerProgram t;
  t.MakeAndSelectTwoPoints();
  const ViewUnderTest::Objects points = t.Selection();
  ASSERT_EQ(points.size(), 2u);
  // One colour stands for both points: they were made alike, and the check after Undo compares
  // both with it.
  const PackedColor before = points[0]->colour;
  ASSERT_TRUE(t.ChooseOther([](QColorDialog* dialog) {
    dialog->setCurrentColor(QColor(0x12, 0x34, 0x56));
    dialog->accept();
  }));
  // A packed colour has red in its lowest byte, so red 0x12, green 0x34, blue 0x56 reads 0x563412.
  for (const ObjectRecord* point : points) EXPECT_EQ(point->colour, 0x563412u);
  ASSERT_TRUE(t.Choose(kUndoRow));
  for (const ObjectRecord* point : points) EXPECT_EQ(point->colour, before) << "one step took both back";
}

TEST(ColourPicker, CancelChangesNeitherTheSelectionNorTheColourMenu) {
  PickerProgram t;
  t.MakeAndSelectTwoPoints();
  const PackedColor before = t.Selection()[0]->colour;
  const PackedColor menuFirst = ActiveMenuColors()[0];
  ASSERT_TRUE(t.ChooseOther([](QColorDialog* dialog) {
    dialog->setCurrentColor(QColor(0x12, 0x34, 0x56));
    // Custom colours are static state of QColorDialog, so this change outlives the rejected
    // dialog. The menu must still show its old first colour afterwards.
    QColorDialog::setCustomColor(0, QColor(0xAB, 0xCD, 0xEF));
    auto* help = dynamic_cast<QPushButton*>(FindDialogControl(dialog, kHelpButtonId));
    ASSERT_NE(help, nullptr);
    // Set up before the click, since the question about the help folder is modal and has to be
    // answered while click is still running.
    ModalDialogWork cancel([](QWidget* folders) { qobject_cast<QDialog*>(folders)->reject(); });
    help->click();  // without the help folder, not located, the person is told so; the picker stays
    EXPECT_TRUE(cancel.done) << "the help folder was asked for";
    EXPECT_TRUE(dialog->isVisible());
    dialog->reject();
  }));
  EXPECT_EQ(t.Selection()[0]->colour, before);
  EXPECT_EQ(ActiveMenuColors()[0], menuFirst);
  EXPECT_EQ(t.program.alerts.Alerts().size(), 1u) << "the Help button's";
}

TEST(ColourPicker, CustomColoursEditedInThePickerBecomeTheColourMenusAndAreKept) {
  PickerProgram t;
  t.MakeAndSelectTwoPoints();
  ASSERT_TRUE(t.ChooseOther([](QColorDialog* dialog) {
    // Slot 1 here is entry 1 of the colour menu, which is red at the start. The same index is used
    // for the menu and the preferences below.
    EXPECT_EQ(QColorDialog::customColor(1), QColor(0xFF, 0, 0)) << "the menu's colours are the custom ones";
    QColorDialog::setCustomColor(1, QColor(0xAB, 0xCD, 0xEF));
    dialog->accept();
  }));
  EXPECT_EQ(ActiveMenuColors()[1], 0xEFCDABu);
  // One slot was edited, yet the whole set of 16 is stored.
  EXPECT_EQ(Preferences.customColourCount, 16);
  EXPECT_EQ(Preferences.customColours[1], 0xEFCDABu);
}

}  // namespace
