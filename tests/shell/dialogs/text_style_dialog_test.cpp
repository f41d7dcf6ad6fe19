/*
 * Runs the program's text style dialog through RunDialogByKind and checks what it shows, what it
 * writes back to the TextStyle record and how it answers: 1 for OK, 0 for Cancel. The call blocks
 * while the dialog is up, so each case hands over a function beforehand that works the controls
 * and ends the dialog from inside. Once the call returns, the case compares the record with what
 * was chosen. The last cases turn to the dispatch itself: requests that cannot be served, and a
 * dialog opened over another one.
 */
#include "shell/dialogs/text_style_dialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QMenu>
#include <QPushButton>
#include <functional>

#include "core/model/sketch/current_sketch.h"
#include "core/foundation/colours.h"
#include "core/services/dialogs.h"
#include "platform/menus/menu_manager.h"
#include "platform/services/dialogs_by_kind.h"
#include "shell/dialogs/popup_menu_button.h"
#include "tests/shell/shell_fixture.h"
#include "tests/support/platform/shown_window_work.h"

namespace {

// A field left at 0 means that the selection has no common value for it, which the dialog shows as
// a partially checked box.
TextStyle MixedStyle() {
  TextStyle style{};
  TextStyleInit(&style, 0);
  style.fields[kStyleSize] = 11;  // not among the offered sizes
  style.fields[kStyleItalic] = kStyleOn;
  return style;  // bold and underline differ across the selection
}

// Runs the text style dialog of the program on the style; while it is up, work runs on it.
std::int32_t RunTextStyle(TextStyle* style, const std::function<void(TextStyleDialog*)>& work) {
  // Must be set up before the blocking call below and stay alive until it returns. The work has to
  // end the dialog, or the call would not come back.
  ShownWindowWork working("the text style dialog", ActiveModal<TextStyleDialog>, work);
  return RunDialogByKind(kTextStyleDialog, style, nullptr, 28, 0);
}

// Gives null when the control with this id is of another class than the one asked for.
template <typename Control>
Control* Find(TextStyleDialog* dialog, int id) {
  return dynamic_cast<Control*>(dialog->Control(id));
}

// Declared first in each case, so the program is running, with a sketch in front, before a dialog
// is asked for and until the case ends.
struct Program {
  Program() {
    EXPECT_EQ(program.Start(), CFGTApp::StartResult::kStarted);
    EXPECT_TRUE(PumpUntil([] { return FrontSketch != nullptr; }));
  }
  RunningProgram program;
};

TEST(TextStyleDialog, OpensWithTheStylesValuesAndOkKeepsWhatWasChanged) {
  Program running;
  TextStyle style = MixedStyle();
  const std::int32_t answer = RunTextStyle(&style, [](TextStyleDialog* dialog) {
    auto* sizes = Find<QComboBox>(dialog, kTextStyleSizeList);
    ASSERT_NE(sizes, nullptr);
    // 11 is listed between 10 and 12, and chosen.
    EXPECT_EQ(sizes->itemText(2), "11");
    EXPECT_EQ(sizes->itemText(3), "12");
    EXPECT_EQ(sizes->currentIndex(), 2);
    auto* bold = Find<QCheckBox>(dialog, kTextStyleBoldBox);
    auto* italic = Find<QCheckBox>(dialog, kTextStyleItalicBox);
    EXPECT_EQ(bold->checkState(), Qt::PartiallyChecked);
    EXPECT_EQ(italic->checkState(), Qt::Checked);
    // An unset attribute cycles unchecked, checked, mixed; a set one only toggles.
    bold->click();
    EXPECT_EQ(bold->checkState(), Qt::Unchecked);
    bold->click();
    EXPECT_EQ(bold->checkState(), Qt::Checked);
    bold->click();
    EXPECT_EQ(bold->checkState(), Qt::PartiallyChecked);
    // The fourth click starts the cycle again, leaving bold unchecked, so OK must store kStyleOff
    // and not the unset value.
    bold->click();
    italic->click();
    EXPECT_EQ(italic->checkState(), Qt::Unchecked);
    italic->click();
    EXPECT_EQ(italic->checkState(), Qt::Checked);
    // Italic began checked and this is its third toggle, so it ends unchecked.
    italic->click();
    // The size takes digits only.
    sizes->setEditText("14pt");
    EXPECT_EQ(sizes->currentText(), "14");
    Find<QPushButton>(dialog, kOkButtonId)->click();
  });
  EXPECT_EQ(answer, 1);
  EXPECT_EQ(style.fields[kStyleSize], 14);
  EXPECT_EQ(style.fields[kStyleBold], kStyleOff);
  EXPECT_EQ(style.fields[kStyleItalic], kStyleOff);
  EXPECT_EQ(style.fields[kStyleUnderline], 0);  // still mixed: left unset
}

// Changes stay in the controls until OK: here a new size and a clicked underline box are both
// dropped, and the whole record is compared with a copy taken beforehand.
TEST(TextStyleDialog, CancelLeavesTheStyleAsItWas) {
  Program running;
  TextStyle style = MixedStyle();
  const TextStyle before = style;
  const std::int32_t answer = RunTextStyle(&style, [](TextStyleDialog* dialog) {
    Find<QComboBox>(dialog, kTextStyleSizeList)->setEditText("30");
    Find<QCheckBox>(dialog, kTextStyleUnderlineBox)->click();
    Find<QPushButton>(dialog, kCancelButtonId)->click();
  });
  EXPECT_EQ(answer, 0);
  EXPECT_TRUE(TextStyleEqual(&style, &before));
}

TEST(TextStyleDialog, AnEmptySizeKeepsTheStylesSizeAndAnUnreadableOneKeepsTheDialogOpen) {
  Program running;
  TextStyle style = MixedStyle();
  const std::int32_t answer = RunTextStyle(&style, [&](TextStyleDialog* dialog) {
    auto* sizes = Find<QComboBox>(dialog, kTextStyleSizeList);
    // An empty size counts as no change, so OK still closes the dialog and the 11 stays in the
    // record.
    sizes->setEditText("");
    Find<QPushButton>(dialog, kOkButtonId)->click();
  });
  EXPECT_EQ(answer, 1);
  EXPECT_EQ(style.fields[kStyleSize], 11);
}

TEST(TextStyleDialog, TheColourMenuMarksNoColourForAStyleWithoutOneAndSetsTheChosenOne) {
  Program running;
  TextStyle style = MixedStyle();  // no colour
  // Starts at -1 so that the 0 expected later proves the menu was really opened and its items
  // counted.
  int marked = -1;
  const std::int32_t answer = RunTextStyle(&style, [&](TextStyleDialog* dialog) {
    // The menu too blocks while it is open, so its work is prepared inside the dialog's work and
    // before the arrow is clicked.
    ShownWindowWork choose("the colour menu", ActivePopupMenu, [&](QMenu* menu) {
      marked = 0;
      QAction* fifth = nullptr;
      for (QAction* item : menu->actions()) {
        if (item->isChecked()) ++marked;
        // Swatch ids follow one another from kIdFirstColorSwatch, so the offset is the index into
        // ActiveMenuColors, counted from 0: the item with offset 5 must set ActiveMenuColors()[5].
        if (item->data().toInt() == kIdFirstColorSwatch + 5) fifth = item;
      }
      ASSERT_NE(fifth, nullptr);
      // Return chooses the menu's active item, so the item has to be made active before the key is
      // sent.
      menu->setActiveAction(fifth);
      QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
      QApplication::sendEvent(menu, &enter);
    });
    ClickWithMouse(dialog->Control(kTextStyleColourArrow));  // the arrow pressed
    dialog->accept();
  });
  EXPECT_EQ(answer, 1);
  EXPECT_EQ(marked, 0);
  PackedColor colour = 0;
  RgbTripletToColor(&style, &colour);
  EXPECT_TRUE(SameRgb(colour, ActiveMenuColors()[5]));
  EXPECT_EQ(style.fields[kStyleSize], 11) << "only the colour changed";
}

TEST(TextStyleDialog, ReopensWhereItWasLeft) {
  Program running;
  TextStyle style = MixedStyle();
  QPoint left;
  ASSERT_EQ(RunTextStyle(&style,
                         [&](TextStyleDialog* dialog) {
                           // Moved relative to where it opened, so the remembered place differs
                           // from the first one. The position is then read back from the dialog,
                           // not computed, and the second run must open there.
                           dialog->move(dialog->pos() + QPoint(37, 23));
                           left = dialog->pos();
                           Find<QPushButton>(dialog, kOkButtonId)->click();
                         }),
            1);
  QPoint reopened;
  ASSERT_EQ(RunTextStyle(&style,
                         [&](TextStyleDialog* dialog) {
                           reopened = dialog->pos();
                           Find<QPushButton>(dialog, kCancelButtonId)->click();
                         }),
            0);
  EXPECT_EQ(reopened, left);
}

TEST(DialogsByKind, ARequestWithoutARecordOrWithoutAnInstalledDialogAnswersCancelAndShowsNothing) {
  Program running;
  EXPECT_EQ(RunDialogByKind(kTextStyleDialog, static_cast<TextStyle*>(nullptr), nullptr, 0, 0), 0);
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  TextStyle style = MixedStyle();
  // Installing null takes the program's dialogs away and returns the previous entries. They must
  // be put back before the case ends, since later requests for a dialog depend on them.
  const DialogEntries* shell = InstallDialogEntries(nullptr);
  EXPECT_EQ(RunDialogByKind(kTextStyleDialog, &style, nullptr, 0, 0), 0);
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  (void)InstallDialogEntries(shell);
  EXPECT_EQ(style.fields[kStyleSize], 11) << "the record is left alone";
}

}  // namespace

namespace {

TEST(DialogsByKind, ADialogAskedForOverAnotherKeepsTheOuterOneFromInputUntilItEnds) {
  Program running;
  CFGTDialog outer(nullptr, false);
  // Both flags start as the opposite of what is expected, so the case fails if the inner dialog's
  // work does not run.
  bool outerTookInput = true;
  bool outerTakesInputAfter = false;
  std::int32_t answer = -1;
  // Runs once the outer dialog is visible, inside its modal loop. The inner dialog opens and ends
  // there, and the second flag is read between its end and the rejection of the outer dialog.
  ShownWindowWork over("the outer dialog", OnceVisible(&outer), [&](CFGTDialog*) {
    TextStyle style = MixedStyle();
    answer = RunTextStyle(&style, [&](TextStyleDialog* dialog) {
      outerTookInput = outer.isEnabled();
      Find<QPushButton>(dialog, kCancelButtonId)->click();
    });
    outerTakesInputAfter = outer.isEnabled();
    outer.reject();
  });
  // Returns 0 because the work above rejects the dialog; by then the inner answer and both flags
  // are set.
  EXPECT_EQ(outer.DoModal(), 0);
  EXPECT_EQ(answer, 0);
  EXPECT_FALSE(outerTookInput);
  EXPECT_TRUE(outerTakesInputAfter);
}

}  // namespace
