// The Preferences sheet in the running program: opened from the Edit menu, its pages show the
// sketch's preferences, OK applies what was changed (measurements on screen follow a new unit, the
// preferences file keeps it for the next start), Cancel changes nothing.
#include "shell/dialogs/preferences_sheet.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTabWidget>
#include <algorithm>
#include <cstring>
#include <functional>
#include <string>

#include "core/model/graph/selection.h"
#include "core/model/objects/construction_tables.h"
#include "core/model/objects/object_categories.h"
#include "core/model/objects/text_objects.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/object_record.h"
#include "core/model/sketch/preferences.h"
#include "core/model/sketch/sketch_record.h"
#include "core/services/alerts.h"
#include "core/text/markup/markup_text.h"
#include "core/text/objects/merged_texts.h"
#include "core/tools/commands/command_rows.h"
#include "core/tools/interaction/interaction_state.h"
#include "core/tools/interaction/toolbox.h"
#include "platform/menus/menu_manager.h"
#include "core/foundation/colours.h"
#include "platform/strings_fonts_colours/font_table.h"
#include "shell/app/main_frame.h"
#include "shell/dialogs/dialog_values.h"
#include "shell/dialogs/smart_edit.h"
#include "shell/app/shell_rows.h"
#include "tests/shell/core_command_choice.h"
#include "tests/shell/shell_fixture.h"
#include "tests/shell/view_under_test.h"
#include "tests/support/platform/shown_window_work.h"
#include "tests/support/temporary_folder.h"

#include "platform/ports/smoothing_governor.h"

namespace {

// View positions 200 pixels apart on one row, both well away from (5, 5), where Select clicks
// first.
const QPoint kA(100, 100);
const QPoint kB(300, 100);

using SheetWork = std::function<void(PreferencesSheet*)>;

// The page has to be named because one id can sit on several pages, as kPrefNewSketches does on
// Units, Color and Text. The result is null when the id is not found and also when the control is
// of another type than Control.
template <typename Control>
Control* Find(PreferencesSheet* sheet, int page, int id) {
  return dynamic_cast<Control*>(FindDialogControl(sheet->Page(page), id));
}

struct PreferencesProgram : ViewUnderTest {
  // Read once while the fixture is built, after the base has set up program. The pointer is not
  // refreshed, so code that runs after the frame may have closed must ask program.app again.
  CMainFrame* frame = program.app.MainFrame();

  void Select(std::initializer_list<QPoint> at) {
    // The plain click clears what was selected before; the Shift clicks then add each point
    // instead of replacing the one before it.
    Click(QPoint(5, 5));
    for (const QPoint& point : at) Click(point, Qt::ShiftModifier);
  }
  // Chooses the row's item from its menu, as a click opens the menu first.
  bool Choose(int row) {
    QAction* item = frame->CoreItemOfRow(row);
    if (item == nullptr) return false;
    // Looks for the top-level menu that holds the item directly and shows it briefly, so that
    // whatever the program does when a menu opens has happened before the item is used. popup()
    // does not block, so hide() follows at once. An item that no top-level menu holds directly is
    // triggered without this step.
    for (QAction* topLevel : frame->menuBar()->actions()) {
      if (topLevel->menu() == nullptr || !topLevel->menu()->actions().contains(item)) continue;
      topLevel->menu()->popup(QPoint(0, 0));
      topLevel->menu()->hide();
    }
    // Checked only after the menu was shown, since opening it may change the state. A disabled
    // item would ignore trigger(), so the caller gets false instead of a silent no-op.
    if (!item->isEnabled()) return false;
    item->trigger();
    PumpEvents(5);
    return true;
  }
  // Opens Preferences from the Edit menu, the advanced form as with Shift held; while the sheet
  // is up, work runs on it.
  bool OpenPreferences(const SheetWork& work, bool advanced = false) {
    bool ran = false;
    // Has to exist before the item is triggered, because the sheet is modal and the trigger does
    // not return until it closes. The work must therefore press OK or Cancel itself. ran tells a
    // sheet that really came up from an item that was chosen without one.
    ShownWindowWork dialogUp("the Preferences sheet", ActiveModal<PreferencesSheet>, [&](PreferencesSheet* sheet) {
      ran = true;
      work(sheet);
    });
    if (!advanced) return Choose(kPreferencesRow) && ran;
    QAction* item = frame->CoreItemOfRow(kPreferencesRow);
    if (item == nullptr) return false;
    // The Shift state is handed over directly instead of through a key press, and the command
    // states are refreshed afterwards so that the item stands for the advanced form when it is
    // triggered.
    PrepareMenusForShowing(true);
    frame->UpdateCommandStates();
    item->trigger();
    PumpEvents(5);
    return ran;
  }
  // Two points placed with the Point tool and their distance measured from the menu.
  ObjectRecord* MeasureDistanceOfTwoNewPoints() {
    ChooseTool(kToolPoint);
    Click(kA);
    Click(kB);
    // The arrow has to be chosen before Select: with the Point tool still active, its clicks would
    // place more points instead of selecting these two.
    ChooseTool(kToolTranslateArrow);
    Select({kA, kB});
    return Choose(kDistanceRow) ? Distance() : nullptr;
  }
  // Gives the first distance measurement on the page, or null when there is none, so it suits
  // sketches that hold just one.
  ObjectRecord* Distance() {
    for (ObjectRecord* object : PageObjects()) {
      if (object->category == kDistanceMeasurementCategory) return object;
    }
    return nullptr;
  }
  std::string PlainTextOf(const ObjectRecord* object) {
    CurrentSketchScope scope(sketch);
    const MarkupWriteOptions plain{nullptr, nullptr, kMarkupWritePlainText};
    char text[512] = {};
    // The first call has no buffer and only yields the length; the second writes the text. A
    // length of 512 or more gives an empty string instead of overrunning the buffer, and a search
    // for a unit in it then fails visibly.
    const std::int32_t length = TextObjectRoutineTable.markupText(object, &plain, nullptr);
    if (length <= 0 || length >= static_cast<std::int32_t>(sizeof text)) return {};
    (void)TextObjectRoutineTable.markupText(object, &plain, text);
    return text;
  }
};

void Press(PreferencesSheet* sheet, int id) {
  auto* button = dynamic_cast<QPushButton*>(sheet->Control(id));
  // A failed ASSERT leaves only this function, so the caller's work carries on with its next line
  // even when the button was not found.
  ASSERT_NE(button, nullptr) << id;
  button->click();
}

TEST(PreferencesSheet, AChangedDistanceUnitShowsInTheMeasurementsAndIsKeptForTheNextStart) {
  // Declared outside the inner block so that the copied preferences file outlives the first
  // program and can be read by the second.
  TemporaryFolder shared;
  const std::string kept = shared.PathOf("kept.dat");
  {
    PreferencesProgram t;
    ObjectRecord* distance = t.MeasureDistanceOfTwoNewPoints();
    ASSERT_NE(distance, nullptr);
    EXPECT_NE(t.PlainTextOf(distance).find(" cm"), std::string::npos) << t.PlainTextOf(distance);
    ASSERT_TRUE(t.OpenPreferences([](PreferencesSheet* sheet) {
      EXPECT_EQ(sheet->windowTitle(), "Preferences");
      ASSERT_EQ(sheet->PageCount(), 3) << "the normal form: Units, Color and Text";
      auto* unit = Find<QComboBox>(sheet, kPreferencesUnits, kPrefDistanceUnit);
      auto* precision = Find<QComboBox>(sheet, kPreferencesUnits, kPrefDistancePrecision);
      ASSERT_NE(unit, nullptr);
      ASSERT_NE(precision, nullptr);
      EXPECT_EQ(unit->currentText(), "cm");
      EXPECT_EQ(precision->count(), 6);
      // The row index is what gets stored for the precision: row 3 ends up as precisions[0] == 3.
      // Row 2 of the unit list is inches.
      unit->setCurrentIndex(2);
      precision->setCurrentIndex(3);
      auto* thisSketch = Find<QCheckBox>(sheet, kPreferencesUnits, kPrefThisSketch);
      auto* newSketches = Find<QCheckBox>(sheet, kPreferencesUnits, kPrefNewSketches);
      EXPECT_TRUE(thisSketch->isChecked());
      EXPECT_FALSE(newSketches->isChecked());
      // With both boxes checked, OK writes to the open sketch and to the defaults for new
      // sketches, which is why t.sketch->preferences and Preferences.document are both checked
      // afterwards.
      newSketches->click();
      EXPECT_TRUE(Find<QCheckBox>(sheet, kPreferencesText, kPrefNewSketches)->isChecked())
          << "every page shows the one scope";
      Press(sheet, kOkButtonId);
    }));
    EXPECT_EQ(t.sketch->preferences.lengthUnit, kUnitInches);
    EXPECT_EQ(t.sketch->preferences.precisions[0], 3);
    EXPECT_EQ(Preferences.document.lengthUnit, kUnitInches);
    EXPECT_NE(t.PlainTextOf(distance).find(" in."), std::string::npos) << t.PlainTextOf(distance);
    // Queued before the exit row runs, because the question about saving comes up during the exit.
    t.program.saveAnswers.push_back(SaveAnswer::kNo);  // the measured sketch is not kept
    RunShellRow(kShellExitRow);
    // Asks the application for the frame each time instead of using t.frame, which may point to a
    // destroyed window by now.
    ASSERT_TRUE(PumpUntil([&] { return t.program.app.MainFrame() == nullptr || !t.program.app.MainFrame()->isVisible(); }));
    t.program.app.ExitInstance();
    // Copied only after ExitInstance, so that the second start reads what a complete exit leaves
    // on disk.
    ASSERT_TRUE(QFile::copy(QString::fromStdString(t.program.PreferencesPath()), QString::fromStdString(kept)));
  }
  // Preferences is a global that survives the first program. Setting it back to the defaults means
  // that inches and precision 3 can only come from the kept file below.
  SetDefaultPreferences(&Preferences, 1);
  RunningProgram second;
  // Set before Start, whose arguments carry this test's own -pref with the copied file.
  second.preferencesSwitch = false;
  ASSERT_EQ(second.Start({"-pref", kept}), CFGTApp::StartResult::kStarted);
  EXPECT_EQ(Preferences.document.lengthUnit, kUnitInches);
  EXPECT_EQ(Preferences.document.precisions[0], 3);
}

// A measured value merged into a text shows a new unit at once, though the measure itself is the same.
TEST(PreferencesSheet, ANewDistanceUnitShowsInATextTheValueWasMergedInto) {
  PreferencesProgram t;
  ObjectRecord* distance = t.MeasureDistanceOfTwoNewPoints();
  ASSERT_NE(distance, nullptr);
  ObjectRecord* merged = nullptr;
  {
    // The selection and the merge work on the current sketch, so it is made current for this block
    // only and released before the menu opens the sheet. The merged text is then recognised by its
    // construction, not by its place on the page.
    CurrentSketchScope scope(t.sketch);
    DeselectAll();
    SelectObject(distance);
    SelectObject(t.PageObjects().front());
    MergeTextCommand(false);
    for (ObjectRecord* object : t.PageObjects()) {
      if (object->constructionIndex == MergedTextConstruction) merged = object;
    }
  }
  ASSERT_NE(merged, nullptr);
  ASSERT_NE(t.PlainTextOf(merged).find(" cm"), std::string::npos) << t.PlainTextOf(merged);
  ASSERT_TRUE(t.OpenPreferences([](PreferencesSheet* sheet) {
    Find<QComboBox>(sheet, kPreferencesUnits, kPrefDistanceUnit)->setCurrentIndex(2);
    Press(sheet, kOkButtonId);
  }));
  EXPECT_EQ(t.sketch->preferences.lengthUnit, kUnitInches);
  EXPECT_NE(t.PlainTextOf(merged).find(" in."), std::string::npos) << t.PlainTextOf(merged);
}

TEST(PreferencesSheet, CancelChangesNothing) {
  PreferencesProgram t;
  const DocumentPreferences before = t.sketch->preferences;
  const ApplicationPreferences program = Preferences;
  ASSERT_TRUE(t.OpenPreferences([](PreferencesSheet* sheet) {
    // One change on each of the three pages. The last one checks the new sketches box, so a Cancel
    // that applied anything would show in the program's defaults as well as in the sketch.
    Find<QComboBox>(sheet, kPreferencesUnits, kPrefDistanceUnit)->setCurrentIndex(0);
    Find<QCheckBox>(sheet, kPreferencesText, kPrefLabelsPoints)->click();
    Find<QCheckBox>(sheet, kPreferencesColor, kPrefNewSketches)->click();
    Press(sheet, kCancelButtonId);
  }));
  EXPECT_EQ(std::memcmp(&t.sketch->preferences, &before, sizeof before), 0);
  EXPECT_EQ(std::memcmp(&Preferences.document, &program.document, sizeof program.document), 0);
}

TEST(PreferencesSheet, TheScopeBoxesNeverLeaveBothUnchecked) {
  PreferencesProgram t;
  ASSERT_TRUE(t.OpenPreferences([](PreferencesSheet* sheet) {
    auto* thisSketch = Find<QCheckBox>(sheet, kPreferencesColor, kPrefThisSketch);
    auto* newSketches = Find<QCheckBox>(sheet, kPreferencesColor, kPrefNewSketches);
    // The sheet starts with this sketch checked and new sketches unchecked. Unchecking the first
    // moves the scope to new sketches; unchecking that one moves it back, so exactly one box is
    // checked after each click.
    thisSketch->click();
    EXPECT_FALSE(thisSketch->isChecked());
    EXPECT_TRUE(newSketches->isChecked()) << "unchecking the only box checks the other";
    EXPECT_EQ(sheet->SheetRecord()->scope, kScopeNewSketches);
    newSketches->click();
    EXPECT_TRUE(thisSketch->isChecked());
    EXPECT_EQ(sheet->SheetRecord()->scope, kScopeThisSketch);
    // The scope is this sketch again, so OK must bring the angle unit to the open sketch, which is
    // what the test reads.
    Find<QComboBox>(sheet, kPreferencesUnits, kPrefAngleUnit)->setCurrentIndex(0);
    Press(sheet, kOkButtonId);
  }));
  EXPECT_EQ(t.sketch->preferences.angleUnit, 0);
}

TEST(PreferencesSheet, ShiftGivesTheAdvancedFormWhoseSystemPageFollowsTheUnitsPage) {
  PreferencesProgram t;
  // The resolution is held per inch. The fields computed from it must be derived again after it is
  // set by hand. With centimetres chosen the sheet shows it per centimetre, about 100 / 2.54 =
  // 39.37, and after the change to inches it must read 100 again.
  Preferences.screenResolution = 100;
  DerivePreferenceFields(&Preferences);
  t.sketch->preferences.lengthUnit = kUnitCentimetres;
  QAction* item = t.frame->CoreItemOfRow(kPreferencesRow);
  ASSERT_NE(item, nullptr);
  bool ran = false;
  // Set up before the item is triggered further down, since the trigger blocks while the sheet is
  // open. The test does not use OpenPreferences because it also reads the item's text between
  // preparing the menus and triggering it.
  ShownWindowWork dialogUp("the Preferences sheet", ActiveModal<PreferencesSheet>, [&](PreferencesSheet* sheet) {
    ran = true;
    ASSERT_EQ(sheet->PageCount(), 6);
    EXPECT_GE(sheet->CurrentPageIndex(), kFirstAdvancedPreferencesPage);
    EXPECT_EQ(Find<QLabel>(sheet, kPreferencesSystem, kPrefSpeedUnit)->text(), "cm/sec");
    EXPECT_EQ(Find<QLabel>(sheet, kPreferencesSystem, kPrefResolutionUnit)->text(), "pix/cm");
    Find<QComboBox>(sheet, kPreferencesUnits, kPrefDistanceUnit)->setCurrentIndex(2);
    // Applies the values while the sheet stays open. The System page's labels are expected to
    // follow the new distance unit after this call, without the sheet being opened again.
    ASSERT_TRUE(sheet->UpdateAndApply(true));
    EXPECT_EQ(Find<QLabel>(sheet, kPreferencesSystem, kPrefSpeedUnit)->text(), "inches/sec");
    EXPECT_EQ(Find<QLabel>(sheet, kPreferencesSystem, kPrefResolutionUnit)->text(), "pix/inch");
    double resolution = 0;
    ASSERT_TRUE(Find<SmartEdit>(sheet, kPreferencesSystem, kPrefResolution)->GetValue(&resolution, false));
    EXPECT_NEAR(resolution, 100, 1e-9) << "per inch again";
    auto* most = Find<QLineEdit>(sheet, kPreferencesSampling, kPrefMostSamples);
    most->setText("500");
    Find<QLineEdit>(sheet, kPreferencesSampling, kPrefNewLociSamples)->setText("450");
    Press(sheet, kOkButtonId);
  });
  // The menu opened with Shift held offers the advanced form.
  QMenu* edit = nullptr;
  for (QAction* topLevel : t.frame->menuBar()->actions()) {
    if (topLevel->menu() != nullptr && topLevel->menu()->actions().contains(item)) edit = topLevel->menu();
  }
  ASSERT_NE(edit, nullptr);
  PrepareMenusForShowing(true);
  t.frame->UpdateCommandStates();
  EXPECT_EQ(item->text().toStdString(), "Advanced Pre&ferences...");
  item->trigger();
  PumpEvents(5);
  EXPECT_TRUE(ran);
  EXPECT_EQ(Preferences.maximumSamples, 500);
  EXPECT_EQ(Preferences.pointLocusSamples, 450);
  EXPECT_EQ(t.sketch->preferences.lengthUnit, kUnitInches);
}

TEST(PreferencesSheet, AChangedAntiAliasingChoiceRedrawsEverySketchWithTheSmoothingGovernorReset) {
  PreferencesProgram t;
  // Starts from 0 so that picking row 2 is a real change; the governor's state can then be seen
  // going from 2 to 1.
  Preferences.antiAliasingMode = 0;
  // The governor lives outside the core's reset: it is put back as it was for the next test.
  struct GovernorRestore {
    // Copied when restore is created, before the test changes the state. The destructor puts it
    // back even when an ASSERT ends the test early.
    SmoothingGovernorState saved = SmoothingGovernor;
    ~GovernorRestore() { SmoothingGovernor = saved; }
  } restore;
  SmoothingGovernor.state = 2;  // the governor had stopped smoothing
  ASSERT_TRUE(t.OpenPreferences(
      [](PreferencesSheet* sheet) {
        Find<QComboBox>(sheet, kPreferencesSystem, kPrefSmoothing)->setCurrentIndex(2);
        Press(sheet, kOkButtonId);
      },
      true));
  EXPECT_EQ(Preferences.antiAliasingMode, 2);
  EXPECT_EQ(SmoothingGovernor.state, 1) << "the governor starts smoothing again for the redraw";
}

TEST(PreferencesSheet, ASampleCountOutOfRangeKeepsTheSheetOpenOnItsPage) {
  PreferencesProgram t;
  const std::int32_t before = Preferences.maximumIterationSamples;
  // The answer is queued ahead, because the alert comes up inside the OK press and would otherwise
  // have nobody to close it.
  t.program.alerts.Press(kAlertButtonOk);
  ShownWindowWork dialogUp("the Preferences sheet", ActiveModal<PreferencesSheet>, [&](PreferencesSheet* sheet) {
    // 5 lies below the smallest allowed count of 10. The refused OK turns to the Sampling page and
    // replaces the text with that limit, so the field reads "10". The sheet is still running
    // afterwards and needs the Cancel press to end.
    Find<QLineEdit>(sheet, kPreferencesSampling, kPrefMostIterationSamples)->setText("5");
    Press(sheet, kOkButtonId);
    EXPECT_TRUE(sheet->isVisible()) << "refused: the sheet stays";
    EXPECT_EQ(sheet->CurrentPageIndex(), kPreferencesSampling);
    EXPECT_EQ(Find<QLineEdit>(sheet, kPreferencesSampling, kPrefMostIterationSamples)->text(), "10");
    Press(sheet, kCancelButtonId);
  });
  (void)RunPreferencesDialog(kPreferencesAdvanced);  // nothing to report: the sheet was cancelled
  ASSERT_FALSE(t.program.alerts.Alerts().empty());
  EXPECT_EQ(t.program.alerts.Alerts()[0].text, "Please type a value between 10 and 200000.");
  EXPECT_EQ(Preferences.maximumIterationSamples, before);
}

// While the colour dialog that the press opens is up, work runs on it.
void PressForColourDialog(PreferencesSheet* sheet, int id, const std::function<void(QColorDialog*)>& work) {
  // Must be in place before the press, which returns only once the colour dialog has closed. The
  // work therefore runs while two modal windows are open, the sheet and the colour dialog above
  // it.
  ShownWindowWork dialogUp("the colour dialog", ActiveModal<QColorDialog>, [&](QColorDialog* dialog) { work(dialog); });
  Press(sheet, id);
}

TEST(PreferencesSheet, ASwatchTakesAColourFromThePickerAndTheColourMenuIsEditedOnTheSystemPage) {
  PreferencesProgram t;
  ASSERT_TRUE(t.OpenPreferences([](PreferencesSheet* sheet) {
    // Swatch ids run in step with the colours array: kPrefFirstSwatch + 7 edits colours[7], and
    // kPrefFirstSwatch itself edits colours[0].
    PressForColourDialog(sheet, kPrefFirstSwatch + 7, [](QColorDialog* dialog) {
      dialog->setCurrentColor(QColor(0x10, 0x20, 0x30));
      dialog->accept();
    });
    PressForColourDialog(sheet, kPrefFirstSwatch, [](QColorDialog* dialog) {
      dialog->setCurrentColor(QColor(0x40, 0x50, 0x60));
      dialog->reject();  // the points keep their colour
    });
    Press(sheet, kOkButtonId);
  }));
  // Stored colours keep red in the lowest byte, so red 0x10, green 0x20 and blue 0x30 become
  // 0x302010.
  EXPECT_EQ(t.sketch->preferences.colours[7], 0x302010u) << "the background";
  EXPECT_NE(t.sketch->preferences.colours[0], 0x605040u);

  bool ran = false;
  ShownWindowWork dialogUp("the Preferences sheet", ActiveModal<PreferencesSheet>, [&](PreferencesSheet* sheet) {
    ran = true;
    PressForColourDialog(sheet, kPrefEditColourMenu, [](QColorDialog* dialog) {
      // QColorDialog's custom colours are static and shared by its dialogs, so the colour menu can
      // be read and edited through them while the dialog is up. Index 1 there is entry 1 of the
      // menu.
      EXPECT_EQ(QColorDialog::customColor(1), QColor(0xFF, 0, 0)) << "the colour menu's second colour, red";
      QColorDialog::setCustomColor(1, QColor(0xAB, 0xCD, 0xEF));
      dialog->accept();
    });
    EXPECT_EQ(ActiveMenuColors()[1], 0x0000FFu) << "nothing changes before OK";
    Press(sheet, kOkButtonId);
  });
  EXPECT_EQ(RunPreferencesDialog(kPreferencesAdvanced), kResultSuccess);
  EXPECT_TRUE(ran);
  // OK has to reach both the menu in use and the stored preferences. Red 0xAB, green 0xCD and blue
  // 0xEF are kept as 0xEFCDAB.
  EXPECT_EQ(ActiveMenuColors()[1], 0xEFCDABu);
  EXPECT_EQ(Preferences.customColours[1], 0xEFCDABu);
}

TEST(PreferencesSheet, ResetAllShowsTheDefaultsOnEveryPageAndOkKeepsThem) {
  PreferencesProgram t;
  // Values that differ from the defaults, so that the reset is visible: 777 samples must become
  // 10000, and angle unit 0 must become 1.
  Preferences.maximumSamples = 777;
  Preferences.document.angleUnit = 0;
  t.sketch->preferences.angleUnit = 0;
  bool ran = false;
  ShownWindowWork dialogUp("the Preferences sheet", ActiveModal<PreferencesSheet>, [&](PreferencesSheet* sheet) {
    ran = true;
    auto* fonts = Find<QComboBox>(sheet, kPreferencesSystem, kPrefSymbolFont);
    // Taken before the reset, which fills the pages again. A list that was appended to instead of
    // kept would have a larger count afterwards.
    const int fontCount = fonts->count();
    EXPECT_EQ(Find<QLineEdit>(sheet, kPreferencesSampling, kPrefMostSamples)->text(), "777");
    Press(sheet, kPrefResetAll);
    EXPECT_EQ(Find<QLineEdit>(sheet, kPreferencesSampling, kPrefMostSamples)->text(), "10000");
    EXPECT_EQ(Find<QComboBox>(sheet, kPreferencesUnits, kPrefAngleUnit)->currentIndex(), 1) << "degrees";
    EXPECT_EQ(fonts->count(), fontCount) << "the font names are listed once";
    Press(sheet, kOkButtonId);
  });
  EXPECT_EQ(RunPreferencesDialog(kPreferencesAdvanced), kResultSuccess);
  EXPECT_TRUE(ran);
  EXPECT_EQ(Preferences.maximumSamples, 10000);
  EXPECT_EQ(Preferences.document.angleUnit, 1);
}

// The math symbol font the System page shows for a stored name.
QString ShownSymbolFont(const char* stored) {
  std::strncpy(Preferences.symbolFontName, stored, kSymbolFontNameSize - 1);
  QString shown;
  ShownWindowWork dialogUp("the Preferences sheet", ActiveModal<PreferencesSheet>, [&](PreferencesSheet* sheet) {
    shown = Find<QComboBox>(sheet, kPreferencesSystem, kPrefSymbolFont)->currentText();
    Press(sheet, kCancelButtonId);
  });
  EXPECT_EQ(RunPreferencesDialog(kPreferencesAdvanced), kResultSuccess);
  return shown;
}

TEST(PreferencesSheet, TheSymbolFontShownIsTheStoredOneElseASymbolFont) {
  PreferencesProgram t;
  QString firstSymbolFont;
  QString symbolNamedSymbol;
  // Collects the two candidates for the fallback, the first font with the symbol character set and
  // one with that set named Symbol in any letter case. Rows without an entry are skipped.
  for (std::int32_t row = 1; row < FontTableCount(); ++row) {
    const FontEntry* entry = FontTableEntry(row);
    if (entry == nullptr || entry->charSet != kSymbolCharSet) continue;
    if (firstSymbolFont.isEmpty()) firstSymbolFont = entry->faceName;
    if (QString(entry->faceName).compare("Symbol", Qt::CaseInsensitive) == 0) symbolNamedSymbol = entry->faceName;
  }
  ASSERT_GT(FontTableCount(), 2);
  const QString plain = FontTableEntry(1)->faceName;
  // A stored name that is in the font table is shown as it stands, whether or not the font has the
  // symbol character set.
  EXPECT_EQ(ShownSymbolFont(FontTableEntry(1)->faceName), plain);
  // Order of preference for an unknown name: the font named Symbol, then the first symbol font,
  // then row 1. If rows 4 and 7 are symbol fonts and row 7 is called Symbol, row 7 is expected
  // although row 4 comes first.
  const QString fallback = !symbolNamedSymbol.isEmpty() ? symbolNamedSymbol
                           : !firstSymbolFont.isEmpty() ? firstSymbolFont
                                                        : plain;
  EXPECT_EQ(ShownSymbolFont("No Such Font Here"), fallback) << "a font no longer installed";
}

TEST(PreferencesSheet, HelpWithoutTheHelpFolderSaysSo) {
  PreferencesProgram t;
  ASSERT_TRUE(t.OpenPreferences([&](PreferencesSheet* sheet) {
    // Stands ready before Help is pressed, since that press opens a modal dialog asking for the
    // folder. Rejecting it leaves the program without a help folder, and the single alert counted
    // at the end is the result.
    ModalDialogWork cancel([](QWidget* folders) { qobject_cast<QDialog*>(folders)->reject(); });
    Press(sheet, kHelpButtonId);
    EXPECT_TRUE(cancel.done) << "the help folder was asked for";
    EXPECT_TRUE(sheet->isVisible()) << "Help leaves the sheet open";
    Press(sheet, kCancelButtonId);
  }));
  ASSERT_EQ(t.program.alerts.Alerts().size(), 1u);
}

}  // namespace
