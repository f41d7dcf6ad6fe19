/*
 * Fills a sketch's dialog values with their defaults and keeps the by-mark choices in step with
 * its marks. The defaults come from a table whose rows follow the value indices in the header,
 * with the two distances worked out from the preferred length unit. Later mark changes write
 * straight into the current sketch's settings, so a dialog finds the right choices when it reads
 * them.
 */
#include "core/model/sketch/transform_dialogs.h"

#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/preferences.h"
#include "core/model/sketch/sketch_record.h"

namespace {

constexpr double kRightAngle = 1.5707963267949;
constexpr std::int32_t kEnabledAndShown = kDialogValueEnabled | kDialogValueShown;

// Default values, one row per value of TransformDialogSettings.
//   kind              flags             limit  value
struct DefaultValue {
  std::int32_t kind;
  std::int32_t flags;
  std::int32_t limit;
  double value;
};
// Row order must match the index constants in the header, because the rows are copied by position.
// The 0.0 of rows 6 and 7 is a placeholder that InitTransformDialogDefaults overwrites.
constexpr DefaultValue kDefaults[kTransformDialogValueCount] = {
    /*  0 */ {kDialogInteger, kDialogValueEnabled, 3, 0.0},  // transformation
    /*  1 */ {kDialogRadioRun, kEnabledAndShown, 1, 0.0},    // translation form
    /*  2 */ {kDialogCheck, kEnabledAndShown, 0, 0.0},       // polar angle by mark
    /*  3 */ {kDialogReal, kEnabledAndShown, 0, kRightAngle},  // polar angle
    /*  4 */ {kDialogCheck, kEnabledAndShown, 0, 0.0},       // first distance by mark
    /*  5 */ {kDialogCheck, kEnabledAndShown, 0, 0.0},       // second distance by mark
    /*  6 */ {kDialogReal, kEnabledAndShown, 0, 0.0},        // first distance
    /*  7 */ {kDialogReal, kEnabledAndShown, 0, 0.0},        // second distance
    /*  8 */ {kDialogCheck, kEnabledAndShown, 0, 0.0},       // rotation by mark
    /*  9 */ {kDialogReal, kEnabledAndShown, 0, kRightAngle},  // rotation angle
    /* 10 */ {kDialogCheck, kEnabledAndShown, 0, 0.0},       // dilation by mark
    /* 11 */ {kDialogReal, kEnabledAndShown, 0, 1.0},        // ratio numerator
    /* 12 */ {kDialogReal, kEnabledAndShown, 0, 2.0},        // ratio denominator
    /* 13 */ {kDialogCheck, kDialogValueEnabled, 0, 0.0},    // not used
};

// State 3 is kMarkSet. The two out-of-sketch states count as unmarked, so undoing the marked
// object's creation switches the choice off.
void SetMarkedChoice(DialogValue* value, std::int32_t state) { value->value.integer = state == 3 ? 1 : 0; }

}  // namespace

void InitTransformDialogDefaults(TransformDialogSettings* settings) {
  // Read from the program's Preferences, not from a sketch's own, so no current sketch is needed.
  const std::int32_t unit = Preferences.document.lengthUnit;
  const double distance = unit == kUnitPixels ? 100.0 : PixelsPerUnit[unit];
  for (int i = 0; i < kTransformDialogValueCount; ++i) {
    DialogValue& value = settings->values[i];
    value = DialogValue{};
    value.kind = kDefaults[i].kind;
    value.flags = kDefaults[i].flags;
    value.limit = kDefaults[i].limit;
    // The kind decides which member holds the value: row 12 stores the real 2.0, while a check or
    // radio row stores an integer.
    if (value.kind == kDialogReal) {
      value.value.real = kDefaults[i].value;
    } else {
      value.value.integer = static_cast<std::int64_t>(kDefaults[i].value);
    }
  }
  // Must follow the loop, which has just written 0.0 to both distances.
  settings->values[kFirstDistance].value.real = distance;
  settings->values[kSecondDistance].value.real = distance;
}

void SyncTransformDialogMarks(std::int32_t role, std::int32_t state) {
  if (CurrentSketch == nullptr) return;
  DialogValue* values = CurrentSketch->transformSettings.values;
  switch (role) {
    case 2:  // vector
      // A marked vector selects form 2 and raises the limit to 2 to admit it. Otherwise form and
      // limit return to 0 and 1, the pair a new sketch starts with, even if form 1 was chosen.
      values[kTranslateForm].value.integer = state == 3 ? 2 : 0;
      values[kTranslateForm].limit = state == 3 ? 2 : 1;
      break;
    case 5:
    case 9:  // angle
      // One angle mark serves both the polar angle and the rotation, so the two choices change
      // together.
      SetMarkedChoice(&values[kPolarAngleMarked], state);
      SetMarkedChoice(&values[kRotationAngleMarked], state);
      break;
    case 10:
    case 11:
    case 14:  // ratio
      SetMarkedChoice(&values[kRatioMarked], state);
      break;
    case 18:
      SetMarkedChoice(&values[kFirstDistanceMarked], state);
      break;
    case 19:
      SetMarkedChoice(&values[kSecondDistanceMarked], state);
      break;
    default:
      break;
  }
}
