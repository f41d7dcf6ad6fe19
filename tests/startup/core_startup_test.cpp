/*
 * Checks the core's start-up and shut-down, the pending command, and the preferences arithmetic,
 * with doubles standing in for the screen settings and the measurement fonts. The state under test
 * is process-wide: CoreStartup takes the resolution and the font measures from the doubles and
 * fills Preferences and DisplayMetrics, so a test sets the doubles first. A successful CoreStartup
 * is paired with CoreShutdown, which releases the memory reserves and, after a quit, writes the
 * preferences file. The preferences tests need no started core and call the default, derive and
 * sample-count functions directly.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>

#include "core/expr/expression_objects.h"
#include "core/files/preferences_file.h"
#include "core/foundation/memory.h"
#include "core/model/drawing/sample_records.h"
#include "core/model/objects/calculation_slots.h"
#include "core/model/sketch/display_metrics.h"
#include "core/model/sketch/preferences.h"
#include "core/startup/core_startup.h"
#include "tests/support/measurement_fonts_double.h"
#include "tests/support/screen_settings_double.h"
#include "tests/support/temporary_folder.h"

namespace {

// Start-up reads the preferences file of the test's own folder, never the user's.
class PreferencesFileInFolder {
 public:
  PreferencesFileInFolder() { SetPreferencesFilePath(folder.PathOf("prefs.dat").c_str()); }
  // The destructor body runs before the folder member is destroyed, so the global path is dropped
  // while the folder still exists.
  ~PreferencesFileInFolder() { SetPreferencesFilePath(nullptr); }
  TemporaryFolder folder;
};

TEST(CoreStartup, StartsInOrderAndShutDownReleasesTheCushion) {
  PreferencesFileInFolder preferencesFile;
  MeasurementFonts = MeasurementFontsDouble{};
  ScreenSettings.resolution = 96;
  // The counter is compared with its earlier value because the global may hold any count when this
  // test begins.
  const std::uint32_t starts = Preferences.startCounter;
  // A command left pending on purpose: start-up has to drop it, which the GetPendingCommand check
  // below confirms.
  SetPendingCommand(1, 1);
  ASSERT_TRUE(CoreStartup());
  EXPECT_TRUE(SmallReserveHeld());
  EXPECT_TRUE(LargeReserveHeld());
  EXPECT_STREQ(RangeSeparatorText, "...");
  EXPECT_STREQ(EllipsisText, "...");
  EXPECT_EQ(EllipsisLength, 3);
  EXPECT_STREQ(PiText, "p");
  EXPECT_EQ(PiLength, 1);
  EXPECT_EQ(Preferences.startCounter, starts + 1);
  EXPECT_EQ(Preferences.screenResolution, 96);
  EXPECT_EQ(DisplayMetrics.pointRadius, 3);
  EXPECT_EQ(DisplayMetrics.valueTextWidth, MeasurementFonts.width);
  // The calculation class fills its table slots, and the expression language reads real objects.
  const ExpressionObjectAccess* access = &ExpressionObjects();
  EXPECT_TRUE(CalculationClassInstalled());
  // The value -1 shows that a false return leaves both outputs untouched.
  std::int32_t code = -1;
  std::int32_t parameter = -1;
  EXPECT_FALSE(GetPendingCommand(&code, &parameter));
  EXPECT_EQ(code, -1);
  CoreShutdown();
  EXPECT_FALSE(CalculationClassInstalled());
  // Shut-down puts a different access object in place, so the address differs from the one taken
  // while the core was running.
  EXPECT_NE(&ExpressionObjects(), access);
  EXPECT_FALSE(SmallReserveHeld());
  EXPECT_FALSE(LargeReserveHeld());
  // No quit was asked for: the preferences file is not written.
  EXPECT_FALSE(std::filesystem::exists(preferencesFile.folder.PathOf("prefs.dat")));
}

TEST(CoreStartup, TheFileIsReadAtStartUpAndWrittenAtShutDownAfterAQuit) {
  PreferencesFileInFolder preferencesFile;
  MeasurementFonts = MeasurementFontsDouble{};
  ScreenSettings.resolution = 96;
  ASSERT_TRUE(CoreStartup());
  Preferences.document.traceFading = 7;
  // Clearing a command keeps its code in PendingCommand, so after this pair nothing is pending,
  // yet shut-down still sees that a quit was asked for and writes the file.
  SetPendingCommand(1, 1);
  ClearPendingCommand();
  CoreShutdown();
  ASSERT_TRUE(std::filesystem::exists(preferencesFile.folder.PathOf("prefs.dat")));
  // Overwrites the value in memory, so the 7 expected after the next start can only have come from
  // the file.
  Preferences.document.traceFading = 0;
  ASSERT_TRUE(CoreStartup());
  EXPECT_EQ(Preferences.document.traceFading, 7);
  CoreShutdown();
}

TEST(CoreStartup, AStartUpThatCannotMeasureTheScreenFontsUndoesItsSteps) {
  MeasurementFonts = MeasurementFontsDouble{};
  MeasurementFonts.fails = true;
  EXPECT_EQ(InitDisplayMetrics(), 0);
  EXPECT_EQ(DisplayMetrics.pointRadius, 3);     // the first entries are set
  EXPECT_EQ(DisplayMetrics.tickMarkLength, 0);  // later ones keep their values
  // The failed start releases the reserve itself, so no CoreShutdown follows it.
  EXPECT_FALSE(CoreStartup());
  EXPECT_FALSE(SmallReserveHeld());
  MeasurementFonts.fails = false;
  EXPECT_EQ(InitDisplayMetrics(), 1);
  EXPECT_EQ(DisplayMetrics.cellMargins[0], 6);
  EXPECT_EQ(DisplayMetrics.buttonFaceMetrics[4], 3);
  EXPECT_DOUBLE_EQ(DisplayMetrics.minPolarCellArea, 500.0);
}

TEST(CoreStartup, PendingCommandsAreRaisedReadAndCleared) {
  ClearPendingCommand();
  std::int32_t code = 5;
  std::int32_t parameter = 5;
  EXPECT_FALSE(GetPendingCommand(&code, &parameter));
  EXPECT_EQ(code, 5);
  SetPendingCommand(1, 1);
  EXPECT_TRUE(GetPendingCommand(&code, &parameter));
  EXPECT_EQ(code, 1);
  EXPECT_EQ(parameter, 1);
  ClearPendingCommand();
  EXPECT_FALSE(GetPendingCommand(&code, &parameter));
  EXPECT_EQ(PendingCommand.code, 1);  // kept for the shut-down
}

TEST(CoreStartup, TheResourcesCarryThisBuildsStampAndTheHelpLinks) {
  EXPECT_TRUE(CheckResourceBuildStamp());
  char link[2056];
  GetHelpTopicText(1, link, sizeof link);
  EXPECT_STREQ(link, "help://hHome.htm");
  GetHelpTopicText(0, link, sizeof link);
  EXPECT_STREQ(link, "<none>");
}

TEST(Preferences, DefaultsAndDerivedFields) {
  ScreenSettings = ScreenSettingsDouble{};  // a screen that answers the program's default
  ApplicationPreferences preferences{};
  SetDefaultPreferences(&preferences, 1);
  EXPECT_EQ(preferences.document.lengthUnit, kUnitCentimetres);
  EXPECT_EQ(preferences.document.colours[6], 0xFF00FFu);
  EXPECT_EQ(preferences.document.colours[9], 0x000000u);
  EXPECT_EQ(preferences.defaultTextStyles[4].fields[kStyleSize], 10);
  EXPECT_EQ(preferences.defaultTextStyles[0].fields[kStyleSize], 12);
  EXPECT_EQ(preferences.defaultTextStyles[0].fields[kStyleScriptLevel], 0);
  EXPECT_STREQ(preferences.symbolFontName, "Symbol");
  // At 100 pixels per inch, a centimetre is 100 * 0.3937, about 39.37 pixels.
  EXPECT_DOUBLE_EQ(preferences.pixelsPerUnit[kUnitCentimetres], 100 * 0.39370078740157477);
  EXPECT_DOUBLE_EQ(preferences.pixelsPerUnit[kUnitInches], 100);
  EXPECT_EQ(preferences.screenResolution, kDefaultScreenResolution);
  EXPECT_EQ(kDefaultScreenResolution, 100);

  // Both values lie below the lower bound of 12, so deriving raises the maximum as well as the
  // count.
  preferences.pointLocusSamples = 5;
  preferences.maximumSamples = 8;
  DerivePreferenceFields(&preferences);
  EXPECT_EQ(preferences.pointLocusSamples, 12);
  EXPECT_EQ(preferences.maximumSamples, 12);
}

// Counts from a damaged preferences file: the maximum is bounded when deriving, and a default
// count computed from any stored value does not overflow.
TEST(Preferences, StoredSampleCountsAreBoundedAndTheirProductsDoNotOverflow) {
  struct Derived {
    std::int32_t loci, plots, maximum, iterations;
  };
  struct Case {
    Derived stored;
    Derived derived;
  };
  // Rows follow the field order of Derived. The maximum is held between 12 and 200000, and the
  // loci and plots between 12 and that maximum: a stored 5 becomes 12, and 200001 becomes 200000.
  // Iterations share the upper bound but not the lower one, so 10 stays 10.
  const Case cases[] = {
      {{300, 600, 10000, 4000}, {300, 600, 10000, 4000}},
      {{0x40000000, 0x40000000, 0x40000000, 0x40000000}, {200000, 200000, 200000, 200000}},
      {{INT32_MAX, 5, INT32_MAX, INT32_MAX}, {200000, 12, 200000, 200000}},
      {{INT32_MIN, INT32_MIN, INT32_MIN, 10}, {12, 12, 12, 10}},
      {{300, 600, 200001, 200001}, {300, 600, 200000, 200000}},
  };
  for (const Case& c : cases) {
    ApplicationPreferences preferences{};
    preferences.pointLocusSamples = c.stored.loci;
    preferences.functionPlotSamples = c.stored.plots;
    preferences.maximumSamples = c.stored.maximum;
    preferences.maximumIterationSamples = c.stored.iterations;
    DerivePreferenceFields(&preferences);
    EXPECT_EQ(preferences.pointLocusSamples, c.derived.loci) << c.stored.loci;
    EXPECT_EQ(preferences.functionPlotSamples, c.derived.plots) << c.stored.plots;
    EXPECT_EQ(preferences.maximumSamples, c.derived.maximum) << c.stored.maximum;
    EXPECT_EQ(preferences.maximumIterationSamples, c.derived.iterations) << c.stored.iterations;
  }

  SetDefaultPreferences(&Preferences, 1);
  Preferences.pointLocusSamples = 0x40000000;  // read, not yet derived
  // Kind and category choose the fraction: a half here, an eighth for category 59, a quarter for
  // kind 3. Multiplying a count this large before dividing it would overflow 32 bits.
  EXPECT_EQ(DefaultLocusSampleCount(1, 4), 0x20000000);
  EXPECT_EQ(DefaultLocusSampleCount(1, 59), 0x08000000);
  EXPECT_EQ(DefaultLocusSampleCount(3, 4), 0x10000000);
  Preferences.pointLocusSamples = INT32_MAX;
  EXPECT_EQ(DefaultLocusSampleCount(1, 4), INT32_MAX / 2);
  DerivePreferenceFields(&Preferences);
  // Deriving cuts the count to 10000, and half of that is 5000.
  EXPECT_EQ(DefaultLocusSampleCount(1, 4), 5000);  // bounded by the maximum of 10000
  // Puts the defaults back in the global, which later tests share.
  SetDefaultPreferences(&Preferences, 1);
}

TEST(Preferences, DefaultLocusSampleCountsByKindAndCategory) {
  SetDefaultPreferences(&Preferences, 1);
  struct Case {
    std::int32_t kind;
    std::int32_t category;
    std::int32_t expected;
  };
  // With the defaults, kind 0 gives the full 300 or 600. The others are fractions of 300 rounded
  // down: 300 / 2 = 150, 300 / 4 = 75, and 300 / 8 = 37.5 gives 37.
  const Case cases[] = {{0, 4, 300}, {0, 55, 600}, {1, 4, 150}, {1, 59, 37}, {2, 16, 37}, {3, 4, 75}, {4, 25, 37}};
  for (const Case& each : cases) {
    EXPECT_EQ(DefaultLocusSampleCount(each.kind, each.category), each.expected) << each.kind << " " << each.category;
  }
}

}  // namespace
