// The program's preferences: a document part, copied into each new page's own block, and
// the part for the whole program (speeds, sampling limits, what export does, the default styles of
// texts). Defaults are set at start-up and the preferences file is read over them.
#pragma once

#include <cstdint>

#include "core/foundation/text_style.h"

inline constexpr int kColourGroupCount = 12;
inline constexpr int kDefaultPrecisionCount = 3;
inline constexpr int kDefaultTextStyleCount = 5;
inline constexpr int kSymbolFontNameSize = 256;
// Pixels per inch until the screen's own resolution is stored.
inline constexpr std::int32_t kDefaultScreenResolution = 100;
inline constexpr int kCustomColourLimit = 16;

// The preference block of a page (22 words).
struct DocumentPreferences {
  std::int32_t autoLabelMeasured;   // show labels automatically as objects are measured
  std::int32_t autoLabelPoints;     // show labels automatically for all new points
  std::int32_t showTextPalette;     // when editing captions
  std::uint32_t colours[kColourGroupCount];  // by colour group
  std::int32_t traceFading;         // 0 keeps traces; 1 to 16 fade them
  std::int32_t colourBecomesDefault;  // a colour given to selected objects becomes the group's default
  std::int32_t precisions[kDefaultPrecisionCount];
  std::int32_t lengthUnit;          // 0 pixels, 1 centimetres, 2 inches
  std::int32_t angleUnit;           // 0 radians, 1 degrees, 2 directed degrees
};
static_assert(sizeof(DocumentPreferences) == 22 * 4);

struct ApplicationPreferences {
  DocumentPreferences document;
  std::int32_t backgroundPacing;    // background sketches step with the adaptive delay
  double normalSpeed;               // ideal normal motion speed
  std::int32_t screenResolution;    // pixels per inch
  TextStyle defaultTextStyles[kDefaultTextStyleCount];
  std::int32_t pointLocusSamples;   // samples for new point loci
  std::int32_t functionPlotSamples; // samples for new function plots
  std::int32_t maximumSamples;      // of loci and plots
  std::int32_t maximumIterationSamples;
  std::int32_t printArrowheads;     // print and export draw arrowheads on lines and rays
  std::int32_t exportQuality;       // resampling factor of exported loci and plots
  std::int32_t clipboardImageScale;
  std::int32_t antiAliasingMode;    // 0 to 2
  char symbolFontName[kSymbolFontNameSize];
  // The colour menu's own colours; none until the user makes some.
  std::int32_t customColourCount;
  std::uint32_t customColours[kCustomColourLimit];
  std::uint32_t startCounter;       // raised at every start
  double pixelsPerUnit[3];          // derived, by length unit
};

extern ApplicationPreferences Preferences;
// Pixels per length unit of the program's preferences, indexed by length unit.
inline double* const PixelsPerUnit = Preferences.pixelsPerUnit;

// Length units.
inline constexpr std::int32_t kUnitPixels = 0;
inline constexpr std::int32_t kUnitCentimetres = 1;
inline constexpr std::int32_t kUnitInches = 2;

void SetDefaultPreferences(ApplicationPreferences* preferences, int reset);
void DerivePreferenceFields(ApplicationPreferences* preferences);
