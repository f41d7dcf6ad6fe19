/*
 * Offers the value, displayed text, template name and label of a measurement to other texts,
 * chosen by item number. MeasurementTextItemInfo tells when an item goes out of date, and
 * MeasurementItemMarkup delivers its tree, building it anew except for the displayed text.
 */
#include "core/text/measurement_providers.h"

#include "core/model/objects/measurements.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/label_record.h"
#include "core/model/sketch/object_record.h"
#include "core/services/strings.h"
#include "core/text/label_markup.h"
#include "core/text/markup_node.h"
#include "core/text/measurement_text.h"
#include "core/text/number_markup.h"
#include "core/text/text_run.h"
#include "core/text/unit_markup.h"

namespace {

constexpr std::int32_t kUnitTextGroup = 7;
constexpr std::int32_t kUndefinedText = 2;
constexpr double kOneOverPi = 0.31830988618378997;

// The value as the measurement shows it, with its unit unless it has none, or "undefined".
MarkupNode* ValueMarkup(ObjectRecord* object) {
  const MeasurementData* data = Measurement(object);
  if (!data->valueDefined) {
    char undefined[256];
    const std::int32_t length = GetIndexedString256(kUnitTextGroup, kUndefinedText, undefined);
    return NewTextRun(undefined, length, nullptr);
  }
  std::int32_t lengthExponent = 0;
  std::int32_t angleExponent = 0;
  bool inconsistent = false;
  GetMeasureDimensions(object, &lengthExponent, &angleExponent, &inconsistent);
  // A value kept in multiples of pi is divided by pi before it is formatted: 6.2831853 is shown as
  // 2.
  const double shown = data->piMultiples ? data->value * kOneOverPi : data->value;
  MarkupNode* number = NumberMarkup(CurrentSketch, shown, data->precision);
  // Without usable dimensions the bare number is the whole answer, and so is null when the number
  // could not be made.
  if (number == nullptr || inconsistent || (lengthExponent == 0 && angleExponent == 0)) return number;
  MarkupNode* row = MarkupNodeNew(kMarkupSequence, nullptr, 0);
  if (row == nullptr) {
    MarkupNodeFree(number);
    return nullptr;
  }
  MarkupAppendChild(row, number);
  if (UnitMarkup(angleExponent, lengthExponent, row, data->piMultiples != 0) == nullptr) {
    // The number hangs in the row by now and is freed with it.
    MarkupNodeFree(row);
    return nullptr;
  }
  return row;
}

}  // namespace

bool MeasurementHasItems(ObjectRecord*) { return true; }

std::int32_t MeasurementTextItemCount(ObjectRecord*) { return 4; }

void MeasurementTextItemInfo(ObjectRecord*, std::int32_t item, std::int32_t* refreshOnRecompute,
                             std::int32_t* dropOnInvalidate) {
  // Unknown items count as the displayed text, as in MeasurementItemMarkup. The tests below rely
  // on the order of the item numbers: the value and the displayed text are refreshed on recompute,
  // and all but the value are dropped on invalidation.
  if (item < kMeasurementItemValue || item > kMeasurementItemLabel) item = kMeasurementItemDisplay;
  *refreshOnRecompute = item <= kMeasurementItemDisplay ? 1 : 0;
  *dropOnInvalidate = item == kMeasurementItemValue ? 0 : 1;
}

MarkupNode* MeasurementItemMarkup(ObjectRecord* object, std::int32_t item, std::int32_t* dropFont,
                                  std::int32_t* oneLine, std::int32_t* wrap, TextStyle* style, std::int32_t* fresh) {
  *dropFont = 0;
  *oneLine = 0;
  *wrap = 0;
  *style = Measurement(object)->text.style;
  *fresh = 1;
  // fresh starts at 1 and holds even when a builder returns null, so the caller has to test the
  // tree as well.
  switch (item) {
    case kMeasurementItemValue: return ValueMarkup(object);
    case kMeasurementItemTemplateName: return MeasurementTemplateNameMarkup(object);
    case kMeasurementItemLabel:
      return LabelTextToMarkup(LabelText(&object->label), LabelTextLength(&object->label), &object->label);
    default:
      *wrap = 1;
      *fresh = 0;
      // Still the measurement's own tree, so the caller must not free it or hang it into another
      // one.
      return Measurement(object)->text.markup;
  }
}
