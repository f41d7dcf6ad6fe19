/*
 * Defines the six pages of the Preferences dialog, each as a row table, a routine that fills a
 * record from it, and an exchange that moves values between that record and the working
 * preferences. Loading turns stored values into what the controls show, such as indices, slider
 * positions and speeds in length units; storing reverses this and clamps what it reads. Most of
 * the care lies in the System page, whose values depend on the work's current unit, point into its
 * buffers and own a colour list. The driver reaches the pages through PreferencesPage and calls
 * ConvertSystemPageUnit when the distance unit changes.
 */
#include "core/tools/dialogs/preferences_pages.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>

#include "core/foundation/memory.h"
#include "core/model/sketch/core_messages.h"
#include "core/foundation/colours.h"
#include "core/strings/indexed_strings.h"

namespace {

constexpr std::int32_t kShown = kDialogValueEnabled | kDialogValueShown;
constexpr std::int32_t kLastUnit = 2;
constexpr std::int32_t kLastPrecision = 5;
constexpr std::int32_t kLongestFading = 16;
// Where the slider rests while fading is off; ticking the box without moving it stores 16 - 9 = 7.
constexpr std::int32_t kSliderOfNoFading = 9;
constexpr std::int32_t kFewestSamples = 10;
constexpr std::int32_t kMostSamples = 200000;
// Speeds are kept in pixels per tick and shown in length units per second.
constexpr double kPixelsPerSecondOfSpeed = 187.5;
constexpr double kInchesPerCentimetre = 0.3937007874015748;
constexpr double kSlowestSpeed = 1;
constexpr double kFastestSpeed = 500;
constexpr double kLowestResolution = 5;
constexpr double kHighestResolution = 500;
constexpr std::int32_t kLastSmoothing = 2;
constexpr std::int32_t kUnitTextsGroup = 17;
constexpr std::int32_t kSpeedUnitTexts = 20;       // + the length unit
constexpr std::int32_t kPerCentimetreText = 23;
constexpr std::int32_t kPerInchText = 24;
constexpr ResultCode kRestartForResolution = 137;
constexpr ResultCode kRestartForSymbolFont = 138;

// The export choices are kept as values and shown as indices into these.
constexpr std::int32_t kExportQualities[] = {1, 5, 10};
constexpr std::int32_t kClipboardScales[] = {1, 2, 4, 8};

PreferencesWork* Work(void* target) { return static_cast<PreferencesWork*>(target); }
std::int32_t Integer(const DialogValue& value) { return static_cast<std::int32_t>(value.value.integer); }

// Finds the index a drop-down shows for a stored value. A value that is not among the choices
// shows as the first one, so OK then stores that first choice: a quality of 7 shows as index 0 and
// is stored as 1.
template <std::size_t N>
std::int32_t IndexOf(const std::int32_t (&choices)[N], std::int32_t stored) {
  for (std::size_t i = 0; i < N; ++i) {
    if (choices[i] == stored) return static_cast<std::int32_t>(i);
  }
  return 0;
}

// The reverse of IndexOf, with the index held inside the table: for the clipboard scales, index 2
// gives 4, and both 3 and 9 give 8.
template <std::size_t N>
std::int32_t ChoiceAt(const std::int32_t (&choices)[N], std::int32_t index) {
  return choices[std::clamp<std::int32_t>(index, 0, static_cast<std::int32_t>(N) - 1)];
}

// Units: five drop-down selections.
//                     kind           flags  limit          minimum
constexpr PageValueRow kUnitsRows[] = {
    /* 0 */ {kDialogDropDown, kShown, kLastUnit, 0},       // unit of lengths
    /* 1 */ {kDialogDropDown, kShown, kLastPrecision, 0},  // digits of lengths
    /* 2 */ {kDialogDropDown, kShown, kLastUnit, 0},       // unit of angles
    /* 3 */ {kDialogDropDown, kShown, kLastPrecision, 0},  // digits of angles
    /* 4 */ {kDialogDropDown, kShown, kLastPrecision, 0},  // digits of other values
};

void FillUnits(DialogValue* values) { FillPageValues(values, kUnitsRows, std::size(kUnitsRows)); }

void ExchangeUnits(PageOperation operation, void* target, DialogValue* values) {
  DocumentPreferences& document = Work(target)->record.document;
  // The order must match kUnitsRows, since field i is paired with value i. The assertion below
  // catches a missing row but not two that are swapped.
  std::int32_t* fields[] = {&document.lengthUnit, &document.precisions[0], &document.angleUnit,
                            &document.precisions[1], &document.precisions[2]};
  static_assert(std::size(fields) == std::size(kUnitsRows));
  for (std::size_t i = 0; i < std::size(fields); ++i) {
    if (operation == kPageLoad) values[i].value.integer = *fields[i];
    // The row's limit doubles as the upper bound, so a unit is held to 0 to 2 and a precision to 0
    // to 5.
    if (operation == kPageStore) *fields[i] = std::clamp(Integer(values[i]), 0, values[i].limit);
  }
}

// Color: fading, its speed on a slider, whether new colours become defaults, nine colours.
constexpr PageValueRow kColorRows[] = {
    /*  0 */ {kDialogCheck, kShown, 0, 0},                   // fade traces over time
    /*  1 */ {kDialogInteger, kShown, kLongestFading - 1, 0},  // fade speed, fast to slow
    /*  2 */ {kDialogCheck, kShown, 0, 0},                   // new colours become the defaults
    /*  3 */ {kDialogColour, kShown, 0, 0},                  // points
    /*  4 */ {kDialogColour, kShown, 0, 0},                  // lines
    /*  5 */ {kDialogColour, kShown, 0, 0},                  // circles
    /*  6 */ {kDialogColour, kShown, 0, 0},                  // interiors
    /*  7 */ {kDialogColour, kShown, 0, 0},                  // function plots
    /*  8 */ {kDialogColour, kShown, 0, 0},                  // loci
    /*  9 */ {kDialogColour, kShown, 0, 0},                  // selection
    /* 10 */ {kDialogColour, kShown, 0, 0},                  // background
    /* 11 */ {kDialogColour, kDialogValueEnabled, 0, 0},     // coordinate systems, no swatch
};
static_assert(std::size(kColorRows) == kColorFirstSwatch + kColorSwatchCount);

void FillColor(DialogValue* values) { FillPageValues(values, kColorRows, std::size(kColorRows)); }

// Strength of fading and slider run in opposite directions: stored 16 shows as 0 and stored 1 as
// 15. Since the slider ends at 15, a ticked box stores at least 1 and cannot be mistaken for
// fading off.
void ExchangeColor(PageOperation operation, void* target, DialogValue* values) {
  DocumentPreferences& document = Work(target)->record.document;
  if (operation == kPageLoad) {
    const std::int32_t fading = std::clamp(document.traceFading, 0, kLongestFading);
    values[0].value.integer = fading > 0 ? 1 : 0;
    values[1].value.integer = fading > 0 ? kLongestFading - fading : kSliderOfNoFading;
    values[2].value.integer = document.colourBecomesDefault != 0 ? 1 : 0;
    for (std::int32_t i = 0; i < kColorSwatchCount; ++i) {
      values[kColorFirstSwatch + i].value.integer = document.colours[i];
    }
  } else if (operation == kPageStore) {
    // Fading off is kept as 0: the drawing code reads any other value as fading.
    const std::int32_t slider = std::clamp(Integer(values[1]), 0, kLongestFading - 1);
    document.traceFading = Integer(values[0]) != 0 ? kLongestFading - slider : 0;
    document.colourBecomesDefault = Integer(values[2]) != 0 ? 1 : 0;
    for (std::int32_t i = 0; i < kColorSwatchCount; ++i) {
      // Keeps the low 24 bits, so nothing above the colour itself gets into the document.
      document.colours[i] = static_cast<std::uint32_t>(values[kColorFirstSwatch + i].value.integer) & 0xFFFFFF;
    }
  }
}

// Text: three check boxes.
constexpr PageValueRow kTextRows[] = {
    /* 0 */ {kDialogCheck, kShown, 0, 0},  // labels of measured objects
    /* 1 */ {kDialogCheck, kShown, 0, 0},  // labels of new points
    /* 2 */ {kDialogCheck, kShown, 0, 0},  // text palette while editing captions
};

void FillText(DialogValue* values) { FillPageValues(values, kTextRows, std::size(kTextRows)); }

void ExchangeText(PageOperation operation, void* target, DialogValue* values) {
  DocumentPreferences& document = Work(target)->record.document;
  // Paired by position with kTextRows, as on the Units page. Any nonzero field loads as a ticked
  // box, and storing writes plain 0 or 1.
  std::int32_t* fields[] = {&document.autoLabelMeasured, &document.autoLabelPoints, &document.showTextPalette};
  static_assert(std::size(fields) == std::size(kTextRows));
  for (std::size_t i = 0; i < std::size(fields); ++i) {
    if (operation == kPageLoad) values[i].value.integer = *fields[i] != 0 ? 1 : 0;
    if (operation == kPageStore) *fields[i] = Integer(values[i]) != 0 ? 1 : 0;
  }
}

// Export: arrowheads, and two choices kept as values.
constexpr PageValueRow kExportRows[] = {
    /* 0 */ {kDialogCheck, kShown, 0, 0},                                         // arrowheads
    /* 1 */ {kDialogDropDown, kShown, std::size(kExportQualities) - 1, 0},        // locus quality
    /* 2 */ {kDialogDropDown, kShown, std::size(kClipboardScales) - 1, 0},        // image scale
};

void FillExport(DialogValue* values) { FillPageValues(values, kExportRows, std::size(kExportRows)); }

// Works on the program's part of the record, not the document's, so these choices do not follow
// the scope. Quality 5 loads as index 1, and index 1 stores 5 again.
void ExchangeExport(PageOperation operation, void* target, DialogValue* values) {
  ApplicationPreferences& record = Work(target)->record;
  if (operation == kPageLoad) {
    values[0].value.integer = record.printArrowheads != 0 ? 1 : 0;
    values[1].value.integer = IndexOf(kExportQualities, record.exportQuality);
    values[2].value.integer = IndexOf(kClipboardScales, record.clipboardImageScale);
  } else if (operation == kPageStore) {
    record.printArrowheads = Integer(values[0]) != 0 ? 1 : 0;
    record.exportQuality = ChoiceAt(kExportQualities, Integer(values[1]));
    record.clipboardImageScale = ChoiceAt(kClipboardScales, Integer(values[2]));
  }
}

// Sampling: four counts; the two for new curves are held to the maximum.
constexpr PageValueRow kSamplingRows[] = {
    /* 0 */ {kDialogInteger, kShown, kMostSamples, kFewestSamples},  // new point loci
    /* 1 */ {kDialogInteger, kShown, kMostSamples, kFewestSamples},  // new function plots
    /* 2 */ {kDialogInteger, kShown, kMostSamples, kFewestSamples},  // most locus and plot samples
    /* 3 */ {kDialogInteger, kShown, kMostSamples, kFewestSamples},  // most iteration samples
};

void FillSampling(DialogValue* values) { FillPageValues(values, kSamplingRows, std::size(kSamplingRows)); }

// Counts load as they stand and are clamped only when stored, between the row's minimum and its
// limit at that time.
void ExchangeSampling(PageOperation operation, void* target, DialogValue* values) {
  ApplicationPreferences& record = Work(target)->record;
  std::int32_t* fields[] = {&record.pointLocusSamples, &record.functionPlotSamples, &record.maximumSamples,
                            &record.maximumIterationSamples};
  static_assert(std::size(fields) == std::size(kSamplingRows));
  if (operation == kPageLoad) {
    for (std::size_t i = 0; i < std::size(fields); ++i) values[i].value.integer = *fields[i];
    // The rows start with the widest limit; here the two counts for new curves get the present
    // maximum instead, so 5000 samples at most means neither can be set above 5000.
    values[kSamplingNewLoci].limit = std::clamp(record.maximumSamples, kFewestSamples, kMostSamples);
    values[kSamplingNewPlots].limit = values[kSamplingNewLoci].limit;
  } else if (operation == kPageStore) {
    for (std::size_t i = 0; i < std::size(fields); ++i) {
      *fields[i] = std::clamp(Integer(values[i]), values[i].minimum, values[i].limit);
    }
    // The limits may date from before the last change to the maximum, so both counts are held to
    // the value just stored. With limits of 5000, a count of 4000 and a new maximum of 3000, the
    // loop stores 4000 and this line makes it 3000.
    record.pointLocusSamples = std::min(record.pointLocusSamples, record.maximumSamples);
    record.functionPlotSamples = std::min(record.functionPlotSamples, record.maximumSamples);
  }
}

// System: speed and resolution with their unit texts, the math symbol font, the colour menu's
// colours and anti-aliasing.
constexpr PageValueRow kSystemRows[] = {
    /* 0 */ {kDialogReal, kShown, 0, 0},                    // normal speed
    /* 1 */ {kDialogTextBuffer, kShown, kUnitTextSize, 0},  // its unit
    /* 2 */ {kDialogReal, kShown, 0, 0},                    // screen resolution
    /* 3 */ {kDialogTextBuffer, kShown, kUnitTextSize, 0},  // its unit
    /* 4 */ {kDialogTextBuffer, kShown, kSymbolFontNameSize - 1, 0},  // math symbol font
    /* 5 */ {kDialogColourMenuList, kShown, 0, 0},          // the colour menu's colours
    /* 6 */ {kDialogDropDown, kShown, kLastSmoothing, 0},   // anti-aliasing
};

void FillSystem(DialogValue* values) { FillPageValues(values, kSystemRows, std::size(kSystemRows)); }

// Used as a divisor by the speed conversions, so an entry that is zero or negative counts as 1
// pixel per unit. The unit is clamped before it indexes the table.
double PixelsPer(const ApplicationPreferences& record, std::int32_t unit) {
  const double pixels = record.pixelsPerUnit[std::clamp(unit, 0, kLastUnit)];
  return pixels > 0 ? pixels : 1.0;
}

// The record keeps pixels per inch. Only centimetres are converted, 254 per inch showing as about
// 100 per centimetre; the other units show the value per inch.
double ShownResolution(double pixelsPerInch, std::int32_t unit) {
  return unit == kUnitCentimetres ? pixelsPerInch * kInchesPerCentimetre : pixelsPerInch;
}

// Writes both unit texts into the work's buffers and points the page's values at them. The record
// does not own these texts: releasing the page leaves them alone, and the work must outlive the
// record. A text that cannot be fetched becomes empty, so the last unit's text does not linger.
void SetUnitTexts(PreferencesWork* work, DialogValue* values) {
  const std::int32_t unit = std::clamp(work->systemUnit, 0, kLastUnit);
  if (GetIndexedString(kUnitTextsGroup, kSpeedUnitTexts + unit, work->speedUnitText, kUnitTextSize) <= 0) {
    work->speedUnitText[0] = '\0';
  }
  const std::int32_t perUnit = unit == kUnitCentimetres ? kPerCentimetreText : kPerInchText;
  if (GetIndexedString(kUnitTextsGroup, perUnit, work->resolutionUnitText, kUnitTextSize) <= 0) {
    work->resolutionUnitText[0] = '\0';
  }
  values[kSystemSpeedUnit].value.pointer = work->speedUnitText;
  values[kSystemResolutionUnit].value.pointer = work->resolutionUnitText;
}

// The page edits a list of its own, so that Cancel leaves the menu's colours as they were. The
// result is null when memory for the copy is short, and the store then skips the colours.
ColorMenuList* CopyOfColorMenu() {
  const ColorMenuList* current = GetColorMenuList();
  if (current == nullptr) return NewDefaultColorMenuList();
  auto* copy = AllocCoreRecords<ColorMenuList>(1, 0);
  if (copy != nullptr) *copy = *current;
  return copy;
}

// Reads the page in the work's unit, the one its numbers are shown in, and turns speed and
// resolution back into pixels per tick and pixels per inch. The two changes that need a restart
// are reported as they are stored.
void StoreSystem(PreferencesWork* work, DialogValue* values) {
  ApplicationPreferences& record = work->record;
  const std::int32_t unit = work->systemUnit;
  // The bounds apply to the number as shown, before conversion, so the speed they allow in pixels
  // depends on the unit.
  const double speed = std::clamp(values[kSystemSpeed].value.real, kSlowestSpeed, kFastestSpeed);
  // The inverse of the load: with 37.5 pixels to the unit, a stored speed of 1 shows as 187.5 /
  // 37.5 = 5, and 5 stores as 5 * 37.5 / 187.5 = 1.
  record.normalSpeed = speed * PixelsPer(record, unit) / kPixelsPerSecondOfSpeed;
  double resolution = std::clamp(values[kSystemResolution].value.real, kLowestResolution, kHighestResolution);
  if (unit == kUnitCentimetres) resolution /= kInchesPerCentimetre;
  // The stored value is a whole number and the shown one may be converted and rounded, so a
  // difference of up to 1 counts as no change. A stored 96 shown as 37.8 per centimetre comes back
  // as about 96.01 and brings no notice.
  if (std::fabs(resolution - record.screenResolution) > 1) {
    record.screenResolution = static_cast<std::int32_t>(std::lround(resolution));
    (void)AlertByCode(kRestartForResolution, false);  // a notice: its answer tells nothing
  }
  // Ends the text within its buffer before strcmp reads it, however the control left it.
  work->symbolFontName[kSymbolFontNameSize - 1] = '\0';
  if (std::strcmp(work->symbolFontName, record.symbolFontName) != 0) {
    std::memcpy(record.symbolFontName, work->symbolFontName, kSymbolFontNameSize);
    (void)AlertByCode(kRestartForSymbolFont, false);  // a notice: its answer tells nothing
  }
  record.antiAliasingMode = std::clamp(Integer(values[kSystemSmoothing]), 0, kLastSmoothing);
  auto* colors = static_cast<ColorMenuList*>(values[kSystemColorMenu].value.pointer);
  if (colors != nullptr) {
    // The count is used as the length of the copy below, so it is held to the limit first; a
    // negative count copies nothing.
    const std::int32_t count = std::clamp(colors->count, 0, kCustomColourLimit);
    record.customColourCount = count;
    std::copy(colors->colors, colors->colors + count, record.customColours);
    SetColorMenuColors(colors);  // the menu keeps the list
    // The list now belongs to the menu. Clearing the pointer keeps a later release of this record
    // from freeing it.
    values[kSystemColorMenu].value.pointer = nullptr;
  }
}

// Loading allocates the colour list, so each load must be followed by one store or one release
// before the next load or the end of the record. The remaining branch is the release, and it does
// nothing when the list is already gone.
void ExchangeSystem(PageOperation operation, void* target, DialogValue* values) {
  PreferencesWork* work = Work(target);
  ApplicationPreferences& record = work->record;
  if (operation == kPageLoad) {
    const std::int32_t unit = work->systemUnit;
    values[kSystemSpeed].value.real = record.normalSpeed * kPixelsPerSecondOfSpeed / PixelsPer(record, unit);
    values[kSystemResolution].value.real = ShownResolution(record.screenResolution, unit);
    SetUnitTexts(work, values);
    // The font name is edited in the work's buffer, not in the record, so that the store can
    // compare the two and notice a change.
    std::memcpy(work->symbolFontName, record.symbolFontName, kSymbolFontNameSize);
    values[kSystemSymbolFont].value.pointer = work->symbolFontName;
    values[kSystemColorMenu].value.pointer = CopyOfColorMenu();
    values[kSystemSmoothing].value.integer = std::clamp(record.antiAliasingMode, 0, kLastSmoothing);
  } else if (operation == kPageStore) {
    StoreSystem(work, values);
  } else if (void* colors = values[kSystemColorMenu].value.pointer) {
    FreeCoreMemory(colors);
    values[kSystemColorMenu].value.pointer = nullptr;
  }
}

// kPreferencesPages, one row per PreferencesPageKind.
//                            values                  exchange       constant  template
constexpr DialogPageTriple kPreferencesPages[] = {
    /* 0 */ {std::size(kUnitsRows), ExchangeUnits, nullptr, FillUnits},           // Units
    /* 1 */ {std::size(kColorRows), ExchangeColor, nullptr, FillColor},           // Color
    /* 2 */ {std::size(kTextRows), ExchangeText, nullptr, FillText},              // Text
    /* 3 */ {std::size(kExportRows), ExchangeExport, nullptr, FillExport},        // Export
    /* 4 */ {std::size(kSamplingRows), ExchangeSampling, nullptr, FillSampling},  // Sampling
    /* 5 */ {std::size(kSystemRows), ExchangeSystem, nullptr, FillSystem},        // System
};
static_assert(std::size(kPreferencesPages) == kPreferencesPageCount);

}  // namespace

// An out-of-range kind gives the nearest page, so the reference returned is valid for any
// argument.
const DialogPageTriple& PreferencesPage(std::int32_t kind) {
  return kPreferencesPages[std::clamp(kind, 0, kPreferencesPageCount - 1)];
}

// Unlike PreferencesPage, answers 0 for a kind that does not exist instead of using the nearest
// page.
std::int32_t PreferencesPageControlCount(std::int32_t kind) {
  if (kind < 0 || kind >= kPreferencesPageCount) return 0;
  return kPreferencesPages[kind].valueCount;
}

// Rewrites the open page's speed and resolution for another length unit, keeping what they mean
// and any edit not yet stored. At 40 pixels to the old unit, a speed of 5 is 200 pixels per
// second, which shows as 2 when the new unit has 100 pixels.
void ConvertSystemPageUnit(PreferencesWork* work, DialogValue* system, std::int32_t unit) {
  const std::int32_t from = work->systemUnit;
  if (unit == from) return;
  const ApplicationPreferences& record = work->record;
  const double pixelsPerSecond = system[kSystemSpeed].value.real * PixelsPer(record, from);
  system[kSystemSpeed].value.real = pixelsPerSecond / PixelsPer(record, unit);
  const double shown = system[kSystemResolution].value.real;
  // Goes through pixels per inch, so one step undoes the old unit and ShownResolution applies the
  // new one.
  const double pixelsPerInch = from == kUnitCentimetres ? shown / kInchesPerCentimetre : shown;
  system[kSystemResolution].value.real = ShownResolution(pixelsPerInch, unit);
  // Must be set before the texts, which are chosen by the work's unit; the next store also reads
  // the numbers in it.
  work->systemUnit = unit;
  SetUnitTexts(work, system);
}
