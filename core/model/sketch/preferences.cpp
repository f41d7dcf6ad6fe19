/*
 * Fills a preferences block with the program's defaults and computes the fields that depend on
 * others. SetDefaultPreferences writes plain values and then calls DerivePreferenceFields, which
 * sets the pixels per length unit and brings the sample counts into range. Code that changes the
 * resolution or a sample limit has to derive again before those fields are read.
 */
#include "core/model/sketch/preferences.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>

#include "core/foundation/core_state_registry.h"
#include "core/services/screen_settings.h"
#include "core/strings/indexed_strings.h"

ApplicationPreferences Preferences = {};
CORE_STATE(Preferences);

namespace {

constexpr double kInchesPerCentimetre = 0.39370078740157477;
constexpr std::int32_t kLeastSamples = 12;
// The most samples the preference dialog accepts; a damaged file may hold any value.
constexpr std::int32_t kMostSamples = 200000;

void DefaultTextStyle(TextStyle* style, std::int16_t size) {
  for (std::int16_t& field : style->fields) field = 1;
  style->fields[kStyleSize] = size;
  style->fields[kStyleScriptLevel] = 0;
}

}  // namespace

// Works on the block it is given; PixelsPerUnit follows only when that block is Preferences. At
// 100 pixels per inch a centimetre comes to about 39.37 pixels.
void DerivePreferenceFields(ApplicationPreferences* preferences) {
  preferences->pixelsPerUnit[kUnitPixels] = 1.0;
  preferences->pixelsPerUnit[kUnitCentimetres] = preferences->screenResolution * kInchesPerCentimetre;
  preferences->pixelsPerUnit[kUnitInches] = preferences->screenResolution;
  // Settled first, because it is the upper bound for the loci and plots below: a maximum of 5
  // becomes 12, and a locus count of 300 then drops to 12 too.
  preferences->maximumSamples = std::clamp(preferences->maximumSamples, kLeastSamples, kMostSamples);
  preferences->maximumIterationSamples = std::min(preferences->maximumIterationSamples, kMostSamples);
  std::int32_t& loci = preferences->pointLocusSamples;
  if (loci > preferences->maximumSamples) loci = preferences->maximumSamples;
  if (loci < kLeastSamples) loci = kLeastSamples;
  std::int32_t& plots = preferences->functionPlotSamples;
  if (plots > preferences->maximumSamples) plots = preferences->maximumSamples;
  if (plots < kLeastSamples) plots = kLeastSamples;
}

void SetDefaultPreferences(ApplicationPreferences* preferences, int) {
  // The start counter is carried across the reset, which clears everything else, the custom
  // colours included.
  const std::uint32_t startCounter = preferences->startCounter;
  *preferences = ApplicationPreferences{};
  preferences->startCounter = startCounter;
  DocumentPreferences& document = preferences->document;
  document.autoLabelMeasured = 1;
  document.autoLabelPoints = 0;
  document.showTextPalette = 1;
  SetDefaultObjectColors(document.colours);
  document.traceFading = 0;
  document.colourBecomesDefault = 1;
  for (std::int32_t& precision : document.precisions) precision = 2;
  document.lengthUnit = kUnitCentimetres;
  document.angleUnit = 1;
  preferences->backgroundPacing = 1;
  preferences->normalSpeed = 0.6;
  preferences->screenResolution = kDefaultScreenResolution;
  for (int slot = 0; slot < kDefaultTextStyleCount; ++slot) {
    // The last of the five styles is set at size 10, the others at 12.
    DefaultTextStyle(&preferences->defaultTextStyles[slot], slot == 4 ? 10 : 12);
  }
  preferences->pointLocusSamples = 300;
  preferences->functionPlotSamples = 600;
  preferences->maximumSamples = 10000;
  preferences->maximumIterationSamples = 4000;
  preferences->printArrowheads = 1;
  preferences->exportQuality = 5;
  preferences->clipboardImageScale = 1;
  preferences->antiAliasingMode = 0;
  GetIndexedString(3, 17, preferences->symbolFontName, kSymbolFontNameSize);
  DerivePreferenceFields(preferences);
  StoreScreenResolution(preferences);
  // Derived a second time so that the pixels per unit match the screen resolution as
  // StoreScreenResolution leaves it.
  DerivePreferenceFields(preferences);
}
