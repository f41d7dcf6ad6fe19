// The Preferences dialog's driver over a real sketch: the pages it builds for each form, where
// OK sends their changes, what Cancel and a shortage of memory leave, and the values whose
// meaning is not a plain copy (fading, export choices, speed and resolution in the sketch's unit).
#include "core/tools/commands/command_rows.h"
#include "core/tools/dialogs/preferences_dialog.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>

#include "core/foundation/idle_task.h"
#include "core/foundation/result_code.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/preferences.h"
#include "core/model/sketch/sketch_record.h"
#include "core/foundation/colours.h"
#include "tests/support/command_sketch.h"
#include "tests/support/failing_allocator.h"
#include "tests/support/recording_alerts.h"
#include "tests/support/scripted_dialogs.h"

namespace {


using SheetEdit = std::function<void(PreferencesSheetRecord*)>;

// Members are built in the order declared and the constructor body runs last, so CurrentSketch is
// dereferenced only after the CommandSketch member exists. Each test makes its own fixture, which
// starts the global preferences from their defaults.
struct PreferencesSketch {
  PreferencesSketch() {
    SetDefaultPreferences(&Preferences, 1);
    // The sketch starts with the same document preferences as the program. A test that then
    // changes one side can tell which of the two a page was read from or stored to.
    CurrentSketch->preferences = Preferences.document;
  }
  // Runs the dialog in the mode; the sheet's answer and its edit are scripted.
  ResultCode Run(std::int32_t mode, std::int32_t answer, const SheetEdit& edit) {
    // The script holds edit by reference, so it has to run before Run returns. It does, because
    // the dialog is opened and answered within the call below. An answer of 1 stands for OK and 0
    // for Cancel.
    dialogs.Answer(answer, [&](PreferencesSheetRecord* sheet) {
      // Taken before the edit, so seen shows what the driver loaded and not what the test typed.
      // The copy is shallow: once the dialog has returned, tests compare its page pointers with
      // null but must not follow them.
      seen = *sheet;
      // Passing nullptr gives an empty function, which tests false here; such a run just looks at
      // the sheet.
      if (edit) edit(sheet);
    });
    return RunPreferencesDialog(mode);
  }
  DialogValue& Value(PreferencesSheetRecord* sheet, int page, int index) { return sheet->pages[page][index]; }

  CommandSketch sketch;
  ScriptedDialogs dialogs;
  RecordingAlerts alerts;
  PreferencesSheetRecord seen{};
};

// Returns a reference, so one helper both reads what a control shows and sets what the user would
// enter. The page must have been built: in the normal form the advanced pages are null and this
// would dereference them.
std::int64_t& Integer(PreferencesSheetRecord* sheet, int page, int index) {
  return sheet->pages[page][index].value.integer;
}

TEST(PreferencesDialog, TheNormalFormHasTheFirstThreePagesAndTheAdvancedFormAllSix) {
  PreferencesSketch t;
  ASSERT_EQ(t.Run(kPreferencesNormal, 0, nullptr), kResultSuccess);
  ASSERT_EQ(t.dialogs.Calls().size(), 1u);
  EXPECT_EQ(t.dialogs.Calls()[0].kind, kPreferencesDialog.number);
  EXPECT_EQ(t.dialogs.Calls()[0].helpTopic, 20);
  for (int page = 0; page < kPreferencesPageCount; ++page) {
    // Compares two truth values, so one line demands a page below the first advanced one and
    // forbids a page from there on.
    EXPECT_EQ(t.seen.pages[page] != nullptr, page < kFirstAdvancedPreferencesPage) << page;
  }
  EXPECT_EQ(t.seen.scope, kScopeThisSketch);
  // The second run overwrites seen, so the checks below are about the advanced form alone.
  ASSERT_EQ(t.Run(kPreferencesAdvanced, 0, nullptr), kResultSuccess);
  for (int page = 0; page < kPreferencesPageCount; ++page) EXPECT_NE(t.seen.pages[page], nullptr) << page;
  EXPECT_GE(t.seen.page, kFirstAdvancedPreferencesPage) << "the advanced form opens on an advanced page";
  const int counts[] = {5, 12, 3, 3, 4, 7};
  for (int page = 0; page < kPreferencesPageCount; ++page) EXPECT_EQ(PreferencesPageControlCount(page), counts[page]);
  // Six is one past the last page, since the pages are numbered 0 to 5. The count there is 0 and
  // not a read beyond a table.
  EXPECT_EQ(PreferencesPageControlCount(6), 0);
}

TEST(PreferencesDialog, TheUnitsPageShowsTheSketchsUnitsAndOkGivesThemToWhereTheScopeSays) {
  struct Case {
    std::int32_t scope;
    bool sketchChanges;
    bool newSketchesChange;
  };
  // Each scope gets a fresh fixture, so what one case stores cannot make the next one pass.
  for (const Case c : {Case{kScopeThisSketch, true, false}, Case{kScopeNewSketches, false, true},
                       Case{kScopeBoth, true, true}}) {
    PreferencesSketch t;
    SketchRecord* sketch = CurrentSketch;
    // Set on the sketch after the fixture made the two sides alike, and left alone in Preferences,
    // so the page is checked against the sketch's own unit and precision.
    sketch->preferences.lengthUnit = kUnitCentimetres;
    sketch->preferences.precisions[0] = 1;
    const DocumentPreferences program = Preferences.document;
    ASSERT_EQ(t.Run(kPreferencesNormal, 1,
                    [&](PreferencesSheetRecord* sheet) {
                      EXPECT_EQ(Integer(sheet, kPreferencesUnits, 0), kUnitCentimetres);
                      EXPECT_EQ(Integer(sheet, kPreferencesUnits, 1), 1);
                      Integer(sheet, kPreferencesUnits, 0) = kUnitInches;
                      Integer(sheet, kPreferencesUnits, 1) = 4;
                      // Control 4 ends up in precisions[2], checked below: the 9 entered here is
                      // stored as 5, the end of that list.
                      Integer(sheet, kPreferencesUnits, 4) = 9;  // beyond the list: held to its end
                      sheet->scope = c.scope;
                    }),
              kResultSuccess);
    // The comparison is matched against the flag, so the same line proves that the unit arrived
    // when the scope includes the sketch and that it stayed out when the scope does not.
    EXPECT_EQ(sketch->preferences.lengthUnit == kUnitInches, c.sketchChanges) << c.scope;
    EXPECT_EQ(sketch->preferences.precisions[0] == 4, c.sketchChanges) << c.scope;
    EXPECT_EQ(Preferences.document.lengthUnit == kUnitInches, c.newSketchesChange) << c.scope;
    if (!c.newSketchesChange) {
      // Not being inches is too weak a test by itself; the program's unit must be exactly the one
      // copied before the dialog ran.
      EXPECT_EQ(Preferences.document.lengthUnit, program.lengthUnit);
    }
    if (c.sketchChanges) {
      EXPECT_EQ(sketch->preferences.precisions[2], 5);
    }
  }
}

TEST(PreferencesDialog, CancelChangesNothingAndFreesWhatThePagesHeld) {
  PreferencesSketch t;
  const ApplicationPreferences before = Preferences;
  const DocumentPreferences sketchBefore = CurrentSketch->preferences;
  ASSERT_EQ(t.Run(kPreferencesAdvanced, 0,
                  [](PreferencesSheetRecord* sheet) {
                    Integer(sheet, kPreferencesUnits, 0) = kUnitPixels;
                    Integer(sheet, kPreferencesSampling, 2) = 50000;
                    sheet->pages[kPreferencesSystem][kSystemSpeed].value.real = 99;
                    // With both scopes chosen, an OK would have reached the program and the
                    // sketch, so Cancel is tested where it has the most to hold back.
                    sheet->scope = kScopeBoth;
                  }),
            kResultSuccess);
  // Comparing the whole record catches a stray write to any field, not just to the three values
  // edited above.
  EXPECT_EQ(std::memcmp(&Preferences, &before, sizeof before), 0);
  EXPECT_EQ(std::memcmp(&CurrentSketch->preferences, &sketchBefore, sizeof sketchBefore), 0);
  EXPECT_TRUE(t.alerts.Calls().empty());
}

TEST(PreferencesDialog, FadingLoadsAsOffOrAsItsSpeedAndStoresAsARate) {
  struct Case {
    std::int32_t stored;
    std::int64_t shownOn;
    std::int64_t shownSlider;
    std::int64_t setOn;
    std::int64_t setSlider;
    std::int32_t kept;
  };
  // While fading is on, the stored rate and the slider add up to 16: slider 6 gives 10, slider 15
  // gives 1, and a stored 5 shows as 11. Off is stored as 0 and shows 9, not 16. When the switch
  // is off, the slider's position is ignored and 0 is kept.
  const Case cases[] = {
      {0, 0, 9, 1, 6, 10},   // off shows the middle of the slider; turned on at 6 fades at 10
      {16, 1, 0, 1, 15, 1},  // the fastest setting, turned to the slowest
      {5, 1, 11, 0, 11, 0},  // turned off: no fading
  };
  for (const Case& c : cases) {
    PreferencesSketch t;
    CurrentSketch->preferences.traceFading = c.stored;
    ASSERT_EQ(t.Run(kPreferencesNormal, 1,
                    [&](PreferencesSheetRecord* sheet) {
                      EXPECT_EQ(Integer(sheet, kPreferencesColor, 0), c.shownOn) << c.stored;
                      EXPECT_EQ(Integer(sheet, kPreferencesColor, 1), c.shownSlider) << c.stored;
                      Integer(sheet, kPreferencesColor, 0) = c.setOn;
                      Integer(sheet, kPreferencesColor, 1) = c.setSlider;
                    }),
              kResultSuccess);
    EXPECT_EQ(CurrentSketch->preferences.traceFading, c.kept) << c.stored;
  }
}

TEST(PreferencesDialog, TheColorPagesNineColoursAreTheSketchsFirstNineGroups) {
  PreferencesSketch t;
  // Every group gets its own colour, so a swatch tied to the wrong group shows up. Group 0 is
  // 0x010101 and group 9, the first without a swatch, is 0x0A0A0A.
  for (int i = 0; i < kColourGroupCount; ++i) CurrentSketch->preferences.colours[i] = 0x010101u * (i + 1);
  ASSERT_EQ(t.Run(kPreferencesNormal, 1,
                  [](PreferencesSheetRecord* sheet) {
                    for (int i = 0; i < kColorSwatchCount; ++i) {
                      EXPECT_EQ(Integer(sheet, kPreferencesColor, kColorFirstSwatch + i), 0x010101 * (i + 1));
                    }
                    // Swatches and groups share their numbering: the eighth swatch, index 7, must
                    // come back as colours[7].
                    Integer(sheet, kPreferencesColor, kColorFirstSwatch + 7) = 0x123456;  // background
                  }),
            kResultSuccess);
  EXPECT_EQ(CurrentSketch->preferences.colours[7], 0x123456u);
  EXPECT_EQ(CurrentSketch->preferences.colours[9], 0x0A0A0Au) << "groups past the ninth stay";
}

TEST(PreferencesDialog, ExportChoicesAreShownAsIndicesOfTheirValues) {
  PreferencesSketch t;
  Preferences.exportQuality = 7;  // not offered: shown as the first choice
  Preferences.clipboardImageScale = 4;
  ASSERT_EQ(t.Run(kPreferencesAdvanced, 1,
                  [](PreferencesSheetRecord* sheet) {
                    EXPECT_EQ(Integer(sheet, kPreferencesExport, 1), 0);
                    // The control holds a position in the list and not the scale itself: a scale
                    // of 4 is choice 2, and choice 3, set below, is stored as 8.
                    EXPECT_EQ(Integer(sheet, kPreferencesExport, 2), 2);
                    Integer(sheet, kPreferencesExport, 1) = 2;
                    Integer(sheet, kPreferencesExport, 2) = 3;
                  }),
            kResultSuccess);
  // Choice 2 is stored as the quality 10. The 7 set at the start was shown as choice 0, but it is
  // the choice made in the sheet that counts on OK.
  EXPECT_EQ(Preferences.exportQuality, 10);
  EXPECT_EQ(Preferences.clipboardImageScale, 8);
}

TEST(PreferencesDialog, SamplingCountsForNewCurvesAreHeldToTheMaximum) {
  PreferencesSketch t;
  Preferences.maximumSamples = 1000;
  ASSERT_EQ(t.Run(kPreferencesAdvanced, 1,
                  [](PreferencesSheetRecord* sheet) {
                    // The limit of the sample count for new curves comes from the stored maximum,
                    // so it is 1000 here even though the script is about to lower that maximum.
                    EXPECT_EQ(sheet->pages[kPreferencesSampling][0].limit, 1000);
                    EXPECT_EQ(sheet->pages[kPreferencesSampling][0].minimum, 10);
                    Integer(sheet, kPreferencesSampling, 2) = 400;
                    // 900 is within the limit of 1000 the page was loaded with but above the new
                    // maximum of 400. OK must therefore hold it to the maximum entered in the same
                    // sheet, which gives 400; the 300 is stored as entered.
                    Integer(sheet, kPreferencesSampling, 0) = 900;
                    Integer(sheet, kPreferencesSampling, 3) = 300;
                  }),
            kResultSuccess);
  EXPECT_EQ(Preferences.maximumSamples, 400);
  EXPECT_EQ(Preferences.pointLocusSamples, 400);
  EXPECT_EQ(Preferences.maximumIterationSamples, 300);
}

TEST(PreferencesDialog, SpeedAndResolutionAreShownInTheSketchsUnitAndStoredBack) {
  PreferencesSketch t;
  Preferences.screenResolution = 100;
  // The resolution was written straight into the record, so the fields worked out from it have to
  // be brought up to date before the dialog converts with them.
  DerivePreferenceFields(&Preferences);
  Preferences.normalSpeed = 0.6;
  CurrentSketch->preferences.lengthUnit = kUnitCentimetres;
  // 100 pixels per inch times about 0.3937 inches per centimetre is about 39.37 pixels per
  // centimetre.
  const double pixelsPerCentimetre = 100 * 0.3937007874015748;
  ASSERT_EQ(t.Run(kPreferencesAdvanced, 1,
                  [&](PreferencesSheetRecord* sheet) {
                    DialogValue* system = sheet->pages[kPreferencesSystem];
                    // The stored speed is a factor on 187.5 pixels per second: 0.6 is 112.5 pixels
                    // per second, shown as about 2.86 cm/sec at this resolution.
                    EXPECT_NEAR(system[kSystemSpeed].value.real, 0.6 * 187.5 / pixelsPerCentimetre, 1e-9);
                    EXPECT_STREQ(static_cast<const char*>(system[kSystemSpeedUnit].value.pointer), "cm/sec");
                    EXPECT_NEAR(system[kSystemResolution].value.real, pixelsPerCentimetre, 1e-9);
                    EXPECT_STREQ(static_cast<const char*>(system[kSystemResolutionUnit].value.pointer), "pix/cm");
                    system[kSystemSpeed].value.real = 2;
                    system[kSystemResolution].value.real = 40;  // per centimetre: about 101.6 per inch
                  }),
            kResultSuccess);
  // The speed is converted back with the resolution in force when the sheet opened, not the one
  // entered beside it: 2 cm/sec is about 78.74 pixels per second, stored as about 0.42. Converting
  // with the new resolution would miss the tolerance.
  EXPECT_NEAR(Preferences.normalSpeed, 2 * pixelsPerCentimetre / 187.5, 1e-9);
  // The stored resolution is a whole number of pixels per inch: 40 per centimetre times 2.54 is
  // 101.6, rounded to 102.
  EXPECT_EQ(Preferences.screenResolution, 102);
  ASSERT_EQ(t.alerts.Calls().size(), 1u);
  EXPECT_EQ(t.alerts.Calls()[0].code, 137);
}

TEST(PreferencesDialog, SystemValuesOutOfRangeAreHeldToIt) {
  PreferencesSketch t;
  CurrentSketch->preferences.lengthUnit = kUnitPixels;
  ASSERT_EQ(t.Run(kPreferencesAdvanced, 1,
                  [](PreferencesSheetRecord* sheet) {
                    DialogValue* system = sheet->pages[kPreferencesSystem];
                    system[kSystemSpeed].value.real = -4;
                    system[kSystemResolution].value.real = 1e9;
                    system[kSystemSmoothing].value.integer = 7;
                  }),
            kResultSuccess);
  // In pixels the speed needs no resolution to convert. The -4 is raised to 1 pixel per second,
  // stored as 1/187.5, so the speed never becomes zero or negative here.
  EXPECT_DOUBLE_EQ(Preferences.normalSpeed, 1 / 187.5);
  EXPECT_EQ(Preferences.screenResolution, 500);
  EXPECT_EQ(Preferences.antiAliasingMode, 2);
}

TEST(PreferencesDialog, AChangedSymbolFontIsKeptWithARestartNotice) {
  PreferencesSketch t;
  ASSERT_EQ(t.Run(kPreferencesAdvanced, 1,
                  [](PreferencesSheetRecord* sheet) {
                    // The control's value points to a text buffer, so the new name is written in
                    // place and the pointer stays as it was. The text has to fit the buffer along
                    // with its closing null.
                    std::strcpy(static_cast<char*>(sheet->pages[kPreferencesSystem][kSystemSymbolFont].value.pointer),
                                "Other Symbols");
                  }),
            kResultSuccess);
  EXPECT_STREQ(Preferences.symbolFontName, "Other Symbols");
  ASSERT_EQ(t.alerts.Calls().size(), 1u);
  EXPECT_EQ(t.alerts.Calls()[0].code, 138);
}

TEST(PreferencesDialog, TheColourMenuListOfTheSystemPageBecomesTheMenusOnOk) {
  PreferencesSketch t;
  ASSERT_EQ(t.Run(kPreferencesAdvanced, 1,
                  [](PreferencesSheetRecord* sheet) {
                    auto* list =
                        static_cast<ColorMenuList*>(sheet->pages[kPreferencesSystem][kSystemColorMenu].value.pointer);
                    // A failed ASSERT returns from this lambda only; it keeps the next line from
                    // following a null pointer, and the test itself goes on.
                    ASSERT_NE(list, nullptr);
                    list->colors[3] = 0x445566;
                  }),
            kResultSuccess);
  ASSERT_NE(GetColorMenuList(), nullptr);
  EXPECT_EQ(GetColorMenuList()->colors[3], 0x445566u);
  // The whole list of 16 colours is kept and not just the edited one, so the index in the menu and
  // in the preferences is the same.
  EXPECT_EQ(Preferences.customColourCount, 16);
  EXPECT_EQ(Preferences.customColours[3], 0x445566u) << "kept with the preferences file";
  // The menu list is global and the fixture's constructor does nothing about it, so a test that
  // changes it has to see to it before it ends.
  SetColorMenuColors(nullptr);
}

TEST(PreferencesDialog, ResetAllMakesTheDefaultsThePreferencesOfTheProgramAndTheSketch) {
  PreferencesSketch t;
  ApplicationPreferences defaults{};
  SetDefaultPreferences(&defaults, 0);
  // Three values are moved off their defaults: one of the program, one in the program's document
  // preferences and one in the sketch. Each has its own check after OK.
  Preferences.maximumSamples = 777;
  Preferences.document.angleUnit = 0;
  CurrentSketch->preferences.lengthUnit = kUnitPixels;
  ASSERT_EQ(t.Run(kPreferencesAdvanced, 1,
                  [](PreferencesSheetRecord* sheet) {
                    DialogValue* before = sheet->pages[kPreferencesUnits];
                    ResetAllPreferences(sheet);
                    // The sheet may hold on to its page pointers across a reset, because the
                    // values are replaced inside the same arrays.
                    EXPECT_EQ(sheet->pages[kPreferencesUnits], before) << "the pages are loaded again in place";
                    EXPECT_EQ(Integer(sheet, kPreferencesSampling, 2), 10000);
                  }),
            kResultSuccess);
  EXPECT_EQ(Preferences.maximumSamples, defaults.maximumSamples);
  EXPECT_EQ(Preferences.document.angleUnit, defaults.document.angleUnit);
  // The script never sets a scope, yet both the program's document preferences and the sketch end
  // at the defaults.
  EXPECT_EQ(CurrentSketch->preferences.lengthUnit, defaults.document.lengthUnit);
  SetColorMenuColors(nullptr);
}

TEST(PreferencesDialog, ThePageShownLastOpensFirstInTheFormThatHasIt) {
  PreferencesSketch t;
  // The page is remembered although the run is cancelled. In each run seen is copied before the
  // edit, so the 2 left here is what the next run reports, and the 4 left there is for the third.
  ASSERT_EQ(t.Run(kPreferencesNormal, 0, [](PreferencesSheetRecord* sheet) { sheet->page = 2; }), kResultSuccess);
  ASSERT_EQ(t.Run(kPreferencesNormal, 0, [](PreferencesSheetRecord* sheet) { sheet->page = 4; }), kResultSuccess);
  EXPECT_EQ(t.seen.page, 2);
  ASSERT_EQ(t.Run(kPreferencesNormal, 0, nullptr), kResultSuccess);
  EXPECT_EQ(t.seen.page, 0) << "an advanced page is not in the normal form";
  ASSERT_EQ(t.Run(kPreferencesAdvanced, 0, nullptr), kResultSuccess);
  // The normal form last stood on page 0, which is no advanced page, so the advanced form falls
  // back to its first one.
  EXPECT_EQ(t.seen.page, kFirstAdvancedPreferencesPage);
  ASSERT_EQ(t.Run(kPreferencesForSymbolFont, 0, nullptr), kResultSuccess);
  EXPECT_EQ(t.seen.page, kPreferencesSystem);
}

TEST(PreferencesDialog, ShortOfMemoryNoSheetOpensAndNothingChanges) {
  PreferencesSketch t;
  const ApplicationPreferences before = Preferences;
  // Each round makes a single, later request fail, so every allocation made before the sheet opens
  // gets its turn, and what earlier ones obtained has to be given back cleanly.
  for (int failing = 1; failing <= 6; ++failing) {
    FailingAllocator allocator;
    allocator.FailOnlyRequest(failing);
    const ResultCode result = RunPreferencesDialog(kPreferencesAdvanced);
    allocator.Heal();
    // Once a run succeeds its sheet has been opened and recorded, so the check for no calls could
    // no longer hold; the loop has to stop here.
    if (result == kResultSuccess) break;  // past the pages' requests
    EXPECT_EQ(result, kResultOutOfMemory) << failing;
    EXPECT_TRUE(t.dialogs.Calls().empty()) << failing;
  }
  EXPECT_EQ(std::memcmp(&Preferences, &before, sizeof before), 0);
}

TEST(PreferencesDialog, TheCommandOpensTheFormItsItemAsksFor) {
  PreferencesSketch t;
  // The command runs through the sketch and not through the fixture's Run, so the copy of the
  // sheet has to be scripted here.
  t.dialogs.Answer(0, [&](PreferencesSheetRecord* record) { t.seen = *record; });
  EXPECT_EQ(t.sketch.Run(kPreferencesRow), kResultSuccess);
  ASSERT_EQ(t.dialogs.Calls().size(), 1u);
  // The System page is an advanced one; its absence shows that the menu item asked for the normal
  // form.
  EXPECT_EQ(t.seen.pages[kPreferencesSystem], nullptr);
}

}  // namespace

namespace {

TEST(PreferencesRequest, OpensTheSystemPageOnceASketchIsInFrontAndSaysWhyWhenAsked) {
  PreferencesSketch t;
  SketchRecord* front = FrontSketch;
  // Without a front sketch the request has to wait. The old value is saved above, so that it can
  // be put back to let the request through.
  FrontSketch = nullptr;
  RequestPreferencesDialog(true);
  // A request only leaves a note for the idle tasks; the dialog opens from there. Asking twice
  // must not open two dialogs or give two alerts.
  RequestPreferencesDialog(true);  // one request stands for both
  t.dialogs.Answer(0, [&](PreferencesSheetRecord* record) { t.seen = *record; });
  (void)RunIdleTasks();  // more idle work or none: the next pass tells
  EXPECT_TRUE(t.dialogs.Calls().empty()) << "no sketch in front yet";
  FrontSketch = front;
  (void)RunIdleTasks();
  ASSERT_EQ(t.dialogs.Calls().size(), 1u);
  EXPECT_EQ(t.seen.page, kPreferencesSystem);
  ASSERT_EQ(t.alerts.Calls().size(), 1u);
  EXPECT_EQ(t.alerts.Calls()[0].code, 139);
  (void)RunIdleTasks();
  EXPECT_EQ(t.dialogs.Calls().size(), 1u) << "the request is taken once";
}

TEST(PreferencesRequest, WithoutAReasonToGiveOnlyTheDialogOpens) {
  PreferencesSketch t;
  // The fixture leaves a sketch in front, so the first idle pass can already open the dialog.
  RequestPreferencesDialog(false);
  (void)RunIdleTasks();
  EXPECT_EQ(t.dialogs.Calls().size(), 1u);
  EXPECT_TRUE(t.alerts.Calls().empty());
}

}  // namespace
