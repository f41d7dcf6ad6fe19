/*
 * Answers, for texts that show parts of a measurement or calculation, how many items it has, when
 * each must be refreshed and what markup it consists of. Each of the two provider tables bundles
 * four routines that share one item numbering. The calculation routines ask HasMeasuredValue first
 * and pass on to the measurement routines when it holds; otherwise they answer with a function's
 * own three items. Because of that, the meaning of an item number can depend on the object's
 * present state.
 */
#include "core/text/objects/measurement_providers.h"

#include "core/model/objects/measurements.h"
#include "core/model/objects/text_objects.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/object_label_block.h"
#include "core/model/sketch/object_record.h"
#include "core/text/markup/markup_kinds.h"
#include "core/text/objects/measurement_text.h"
#include "core/text/objects/number_markup.h"
#include "core/text/objects/object_label_markup.h"
#include "core/text/markup/text_run.h"
#include "core/text/objects/unit_markup.h"

namespace {

constexpr std::int32_t kValueItem = 0;
constexpr std::int32_t kDisplayItem = 1;
constexpr std::int32_t kTemplateNameItem = 2;
constexpr std::int32_t kLabelItem = 3;
constexpr std::int32_t kItemCount = 4;
constexpr char kUndefinedText[] = "undefined";

bool MeasurementHasItems(ObjectRecord*) { return true; }
std::int32_t MeasurementItemCount(ObjectRecord*) { return kItemCount; }

// The value item gives 1 and 0, the displayed text 1 and 1, the template name and the label 0 and
// 1.
void MeasurementItemInfo(ObjectRecord*, std::int32_t item, std::int32_t* refreshOnRecompute,
                         std::int32_t* dropOnInvalidate) {
  // An unknown number is treated as the displayed text, as MeasurementItemMarkup does too; item 7
  // therefore gives 1 and 1.
  if (item < 0 || item >= kItemCount) item = kDisplayItem;
  *refreshOnRecompute = item <= kDisplayItem ? 1 : 0;
  *dropOnInvalidate = item == kValueItem ? 0 : 1;
}

// The value with its unit after it when the value has dimensions.
MarkupNode* ValueMarkup(ObjectRecord* object) {
  const MeasurementData* data = Measurement(object);
  double value = 0;
  // The size less one leaves out the terminator, so the run holds the nine letters only.
  if (!MeasurementValue(object, &value)) return NewTextRun(kUndefinedText, sizeof kUndefinedText - 1, nullptr);
  MarkupNode* number = NumberMarkup(CurrentSketch, value, data->precision);
  if (number == nullptr) return nullptr;
  std::int32_t lengthExponent = 0;
  std::int32_t angleExponent = 0;
  bool inconsistent = false;
  GetMeasureDimensions(object, &lengthExponent, &angleExponent, &inconsistent);
  // Without usable dimensions the number stands alone. With a length exponent of 2 and an angle
  // exponent of 0 it goes into a row with its unit.
  if (inconsistent || (lengthExponent == 0 && angleExponent == 0)) return number;
  MarkupNode* row = MarkupNodeNew(kMarkupSequence, nullptr, 0);
  if (row == nullptr) {
    MarkupNodeFree(number);
    return nullptr;
  }
  // From here the row owns the number, so freeing the row on failure releases both.
  MarkupAppendChild(row, number);
  if (UnitMarkup(angleExponent, lengthExponent, row, data->piMultiples != 0) == nullptr) {
    MarkupNodeFree(row);
    return nullptr;
  }
  return row;
}

// Sets fresh to 1 for trees built for this call and to 0 for the object's own displayed markup,
// which the caller must not free. Only the displayed text asks to be wrapped.
MarkupNode* MeasurementItemMarkup(ObjectRecord* object, std::int32_t item, std::int32_t* dropFont,
                                  std::int32_t* oneLine, std::int32_t* wrap, TextStyle* style, std::int32_t* fresh) {
  *dropFont = 0;
  *oneLine = 0;
  *wrap = 0;
  *style = ObjectTextStyle(object)->style;
  if (item == kValueItem) {
    *fresh = 1;
    return ValueMarkup(object);
  }
  if (item == kLabelItem) {
    *fresh = 1;
    return ObjectLabelMarkup(object, nullptr, kLabelAlone, false);
  }
  if (item == kTemplateNameItem) {
    *fresh = 1;
    return MeasurementTemplateNameMarkup(object);
  }
  *fresh = 0;
  *wrap = 1;
  return TextData(object)->markup;
}

// MeasurementTextProviders, in the provider table's word order.
constexpr TextProviderTable kMeasurementProviders{MeasurementHasItems, MeasurementItemCount, MeasurementItemInfo,
                                                  MeasurementItemMarkup};

// A function's items: 0 and 2 are plain text items, its definition and its label; 1 is its
// definition as the object shows it.
constexpr std::int32_t kFunctionItemCount = 3;
constexpr std::int32_t kFunctionLabelItem = 2;
constexpr std::int32_t kFunctionShownItem = 1;

// Item 2 is the template name when there is a measured value, but the label when there is none.
std::int32_t CalculationItemCount(ObjectRecord* object) {
  return HasMeasuredValue(object) ? kItemCount : kFunctionItemCount;
}

void CalculationItemInfo(ObjectRecord* object, std::int32_t item, std::int32_t* refreshOnRecompute,
                         std::int32_t* dropOnInvalidate) {
  // A function's items are not refreshed on recompute, but each is dropped on invalidation.
  if (HasMeasuredValue(object)) return MeasurementItemInfo(object, item, refreshOnRecompute, dropOnInvalidate);
  *refreshOnRecompute = 0;
  *dropOnInvalidate = 1;
}

MarkupNode* CalculationItemMarkup(ObjectRecord* object, std::int32_t item, std::int32_t* dropFont,
                                  std::int32_t* oneLine, std::int32_t* wrap, TextStyle* style, std::int32_t* fresh) {
  if (HasMeasuredValue(object)) return MeasurementItemMarkup(object, item, dropFont, oneLine, wrap, style, fresh);
  *dropFont = 0;
  *oneLine = 0;
  *wrap = item == kFunctionShownItem ? 1 : 0;
  *style = ObjectTextStyle(object)->style;
  if (item == kFunctionLabelItem) {
    *fresh = 1;
    return ObjectLabelMarkup(object, nullptr, kLabelAlone, false);
  }
  *fresh = 0;
  // Items 0 and 1 return the same tree, owned by the object; they differ only in wrap.
  return TextData(object)->markup;
}

constexpr TextProviderTable kCalculationProviders{MeasurementHasItems, CalculationItemCount, CalculationItemInfo,
                                                  CalculationItemMarkup};

}  // namespace

const TextProviderTable* MeasurementTextProviders() { return &kMeasurementProviders; }
const TextProviderTable* CalculationTextProviders() { return &kCalculationProviders; }
