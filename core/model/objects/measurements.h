// Measurements: objects that show one number computed from their parents (lengths, distances,
// angles, areas, slopes, ratios, coordinates). The measure table gives each measure type its
// dimensions, its caption template and its function; the value is kept in the sketch's display
// units. Calculations and parameters begin with the same data and share these routines (measure
// type 12). The displayed markup is the text layer's: it installs the routines that rebuild,
// free and store it (text_objects.h), and this layer calls them after every recompute.
#pragma once

#include <cstdint>

#include "core/foundation/result_code.h"
#include "core/geometry/geometry_math.h"
#include "core/model/objects/text_object_part.h"

struct MarkupNode;
struct ObjectRecord;
struct TransferBlock;
struct TransferSide;

// Caption modes.
inline constexpr std::int32_t kCaptionTemplateName = 0;
inline constexpr std::int32_t kCaptionNoName = 1;
inline constexpr std::int32_t kCaptionCustom = 2;
inline constexpr std::int32_t kCaptionLabel = 3;

inline constexpr std::int32_t kMaximumPrecision = 5;
// A caption template chosen by construction and parent count; 31 and an unresolved 30 name nothing.
inline constexpr std::int16_t kTemplateByParents = 30;
inline constexpr std::int16_t kTemplateNone = 31;

// Slots of a measurement's reference list.
inline constexpr std::uint32_t kNameNodeSlot = 0;
inline constexpr std::uint32_t kUnitChoiceSlot = 1;
inline constexpr std::uint32_t kValueChoiceSlot = 2;
inline constexpr std::uint32_t kNumberSlots = 3;
inline constexpr std::uint32_t kMeasurementReferenceSlots = 6;

// The class data of value objects (measurements, and calculations in front of their own data).
struct MeasurementData {
  TextObjectPart text;
  // What every recompute reads and writes: 48 bytes together after the text part.
  double value;               // in the sketch's display units
  // What the displayed number shows, so that a recompute that changes nothing on the screen
  // touches no markup. Only the text layer's refresh writes the number and keeps this; it is
  // forgotten whenever the markup is rebuilt. With kShownNumber, values from shownLow to
  // shownHigh show as the number run's text; an empty range (shownLow > shownHigh) where none
  // was found.
  double shownLow;
  double shownHigh;
  std::int32_t valueDefined;  // 1 when the value is a number
  std::int32_t precision;     // digits after the point, 0-5
  std::int32_t piMultiples;   // 1 when the value shows as a multiple of pi
  std::int32_t lengthUnit;    // the units the displayed markup was built with
  std::int32_t angleUnit;
  std::int8_t shownState;      // kShownUnknown, kShownNumber or kShownUndefined
  std::int8_t shownPrecision;  // the precision shownLow and shownHigh were found for
  // 1 when the number run's path to the root was found plain, so that the number can be laid
  // out alone; forgotten with what is shown.
  std::int8_t numberPathPlain;
  std::int32_t captionMode;
  std::int16_t captionTemplate;  // item of the caption template string group
  MarkupNode* customCaption;  // caption mode 2 only, else null
};
inline constexpr std::int8_t kShownUnknown = 0;
inline constexpr std::int8_t kShownNumber = 1;
inline constexpr std::int8_t kShownUndefined = 2;

struct MeasurementSettings {
  TextObjectSettings text;
  std::int32_t precision;
  std::int32_t captionMode;
  MarkupNode* customCaption;  // caption mode 2 only
};

using MeasureFunction = void (*)(ObjectRecord* measurement, ObjectRecord** parents, MeasurementData* data);

// MeasureTable, one row per measure type 0-17.
struct MeasureRow {
  std::int16_t lengthExponent;
  std::int16_t angleExponent;
  std::int16_t captionTemplate;
  MeasureFunction measure;  // none for functions
};
inline constexpr std::int32_t kMeasureTypeCount = 18;
extern const MeasureRow MeasureTable[kMeasureTypeCount];

// Measure types with a meaning outside the table.
inline constexpr std::int32_t kMeasureCalculation = 12;
inline constexpr std::int32_t kMeasureFunction = 15;

MeasurementData* Measurement(ObjectRecord* object);
// Forgets what the displayed number shows, when the nodes that show it are dropped.
void ForgetShownValue(ObjectRecord* value);
const MeasurementData* Measurement(const ObjectRecord* object);
// The measure type of an object's construction; the free-object type counts as a function.
std::int32_t MeasureTypeOf(const ObjectRecord* object);

bool InitMeasurement(ObjectRecord* object, void* attributes);
void DestroyMeasurement(ObjectRecord* object);
[[nodiscard]] ResultCode TransferMeasurementRecord(TransferBlock* block);
// Where the measurement part of a stored value record on a memory or stream side ends, as an
// offset from the side's cursor (a multiple of 4): a calculation's own part begins there. 35 when
// the bytes there cannot hold the text record and the part it announces.
[[nodiscard]] ResultCode MeasurementRecordEnd(const TransferSide* side, std::int32_t* end);
void RecomputeMeasurement(ObjectRecord* object, ObjectRecord** parents);

void GetMeasureDimensions(const ObjectRecord* object, std::int32_t* lengthExponent, std::int32_t* angleExponent,
                          bool* inconsistent);
std::int32_t DefaultPrecisionFor(std::int32_t lengthExponent, std::int32_t angleExponent, bool inconsistent);
// The settings of a new value text of the measure type, placed below the value texts already in
// the window; the unplaced form leaves its position at 0 for a caller that has its own.
void InitMeasurementSettings(MeasurementSettings* settings, std::int32_t measureType);
void InitUnplacedMeasurementSettings(MeasurementSettings* settings, std::int32_t measureType);

// The caption template of a new object of the construction with that many parents.
std::int16_t ChooseCaptionTemplate(std::int32_t construction, std::int32_t measureType, std::uint32_t parentCount);

// The signed angle at the centre from p1 to p3 going the way p2 lies (ArcAngleOfPoints), negated
// for display; false when an angle cannot be had.
bool ArcAngleOfPoints(RealPoint centre, RealPoint p1, RealPoint p2, RealPoint p3, double* angle);

// Measurements, and the calculations and parameters that show a value as they do (functions carry
// the same data but show their definition).
bool HasMeasuredValue(const ObjectRecord* object);
// The value of a value object in display units; false when it has none or it is undefined.
bool MeasurementValue(const ObjectRecord* object, double* value);
