// The pages of the Preferences sheet and what each of their values means: Units, Color and Text
// always, Export, Sampling and System in the advanced form. The pages work on a copy of the
// preferences; the System page shows speed and resolution in a length unit of its own, which
// follows the Units page while the sheet is open.
#pragma once

#include <cstdint>

#include "core/model/sketch/preferences.h"
#include "core/tools/dialogs/page_triples.h"

// PreferencesPageKind, in the order the sheet shows the pages; kPreferencesPages rows follow it.
enum PreferencesPageKind : std::int32_t {
  kPreferencesUnits = 0,
  kPreferencesColor = 1,
  kPreferencesText = 2,
  kPreferencesExport = 3,
  kPreferencesSampling = 4,
  kPreferencesSystem = 5,
};
inline constexpr std::int32_t kPreferencesPageCount = 6;
inline constexpr std::int32_t kFirstAdvancedPreferencesPage = kPreferencesExport;

// Values of the pages the shell and the driver name.
inline constexpr std::int32_t kUnitsDistanceUnit = 0;
inline constexpr std::int32_t kColorFirstSwatch = 3;
inline constexpr std::int32_t kColorSwatchCount = 9;
inline constexpr std::int32_t kSamplingNewLoci = 0;
inline constexpr std::int32_t kSamplingNewPlots = 1;
inline constexpr std::int32_t kSamplingMaximum = 2;
inline constexpr std::int32_t kSystemSpeed = 0;
inline constexpr std::int32_t kSystemSpeedUnit = 1;
inline constexpr std::int32_t kSystemResolution = 2;
inline constexpr std::int32_t kSystemResolutionUnit = 3;
inline constexpr std::int32_t kSystemSymbolFont = 4;
inline constexpr std::int32_t kSystemColorMenu = 5;
inline constexpr std::int32_t kSystemSmoothing = 6;

inline constexpr std::int32_t kUnitTextSize = 32;

// What the pages work on while the sheet is open.
struct PreferencesWork {
  ApplicationPreferences record;
  std::int32_t systemUnit;  // the length unit of the System page's speed and resolution
  char speedUnitText[kUnitTextSize];
  char resolutionUnitText[kUnitTextSize];
  char symbolFontName[kSymbolFontNameSize];
};

const DialogPageTriple& PreferencesPage(std::int32_t kind);
std::int32_t PreferencesPageControlCount(std::int32_t kind);

// The System page's speed and resolution, shown in the work's System unit, moved to another
// length unit; the unit texts follow.
void ConvertSystemPageUnit(PreferencesWork* work, DialogValue* system, std::int32_t unit);
