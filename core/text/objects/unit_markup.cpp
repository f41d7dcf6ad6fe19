/*
 * Builds the markup of a unit from its angle and length powers. UnitMarkup picks a label template
 * row from the signs of the powers, making a negative power positive when the row is a quotient.
 * Plain names and the degree sign are then made directly; the other rows are parsed, and the
 * parser calls UnitPartCallback for the name codes it meets, with the powers carried in a
 * UnitContext. Names come from the sketch's current units through PoweredName. The finished tree
 * is normalised before it joins the parent.
 */
#include "core/text/objects/unit_markup.h"

#include <cstdio>

#include "core/foundation/result_code.h"
#include "core/model/sketch/units.h"
#include "core/strings/indexed_strings.h"
#include "core/text/markup/markup_normalize.h"
#include "core/text/markup/markup_text.h"
#include "core/text/objects/object_label_markup.h"
#include "core/text/markup/symbol.h"
#include "core/text/markup/text_run.h"

namespace {

constexpr std::int32_t kUnitTextGroup = 7;
// The four name bases lie three apart, so unit values 0 to 2 stay inside their own block: length
// unit 2 gives item 11, while 3 would read the first long angle name at 12.
constexpr std::int32_t kLongLengthNames = 9;   // + length unit
constexpr std::int32_t kLongAngleNames = 12;   // + angle unit
constexpr std::int32_t kShortLengthNames = 15;
constexpr std::int32_t kShortAngleNames = 18;

// Rows of the label template table that write units.
constexpr std::int32_t kLengthTimesAngle = 17;
constexpr std::int32_t kAnglePerLength = 18;
constexpr std::int32_t kLengthPerAngle = 19;
constexpr std::int32_t kOneLength = 20;
constexpr std::int32_t kOneAngle = 21;
constexpr std::int32_t kLengthPower = 22;
constexpr std::int32_t kAnglePower = 23;
constexpr std::int32_t kDegreeSign = 24;
constexpr std::int32_t kPiRadians = 25;

// base must stay the first member: the parser is given a pointer to it, which UnitPartCallback
// casts back to the whole UnitContext.
struct UnitContext {
  MarkupExpandContext base;
  std::int32_t anglePower;
  std::int32_t lengthPower;
};

// A unit name, raised to its power when that is not 1.
MarkupNode* PoweredName(std::int32_t item, std::int32_t power, MarkupNode* parent) {
  char name[256];
  const std::int32_t length = GetIndexedString256(kUnitTextGroup, item, name);
  if (power == 1) return NewTextRun(name, length, parent);
  MarkupNode* raised = MarkupNodeNew(kMarkupSuperscript, nullptr, 0);
  char digits[16];
  const int count = std::snprintf(digits, sizeof digits, "%i", static_cast<int>(power));
  if (raised == nullptr || NewTextRun(name, length, raised) == nullptr || NewTextRun(digits, count, raised) == nullptr) {
    if (raised != nullptr) MarkupNodeFree(raised);
    return nullptr;
  }
  // The superscript joins the parent only once both runs are in it, so a failure above frees it
  // and leaves the parent unchanged.
  if (parent != nullptr) MarkupAppendChild(parent, raised);
  return raised;
}

// A: the long angle name, a: the short one, L and l the same for lengths, each with its power.
[[nodiscard]] ResultCode UnitPartCallback(MarkupNode** node, const char* code, std::int32_t length, MarkupNode* parent,
                                          MarkupExpandContext* context) {
  const auto* unit = reinterpret_cast<UnitContext*>(context);
  if (length != 1) return kMarkupParseSyntaxError;
  std::int32_t item = 0;
  std::int32_t power = 0;
  switch (code[0]) {
    case 'A': item = kLongAngleNames + SketchAngleUnit(), power = unit->anglePower; break;
    case 'a': item = kShortAngleNames + SketchAngleUnit(), power = unit->anglePower; break;
    case 'L': item = kLongLengthNames + SketchLengthUnit(), power = unit->lengthPower; break;
    case 'l': item = kShortLengthNames + SketchLengthUnit(), power = unit->lengthPower; break;
    default: return kMarkupParseSyntaxError;
  }
  MarkupNode* made = PoweredName(item, power, parent);
  if (made == nullptr) return kMarkupParseOutOfMemory;
  *node = made;
  return kMarkupParseOk;
}

}  // namespace

MarkupNode* UnitMarkup(std::int32_t anglePower, std::int32_t lengthPower, MarkupNode* parent, bool piMultiples) {
  if (anglePower == 0 && lengthPower == 0) return MarkupNodeNew(kMarkupEmpty, parent, 0);
  std::int32_t row = 0;
  if (lengthPower == 0) {
    if (anglePower == 1) {
      // piMultiples counts only here, for radians to the first power with no length; other angle
      // units get the degree sign whatever it says.
      row = SketchAngleUnit() != kAngleRadians ? kDegreeSign : piMultiples ? kPiRadians : kOneAngle;
    } else {
      row = kAnglePower;
    }
  } else if (anglePower == 0) {
    row = lengthPower == 1 ? kOneLength : kLengthPower;
  } else if (lengthPower < 0) {
    // Two negative powers stay a product and keep their signs. A single negative power makes a
    // quotient and loses its sign: angle 1 with length -2 becomes angle per length with length
    // power 2.
    if (anglePower < 0) {
      row = kLengthTimesAngle;
    } else {
      row = kAnglePerLength;
      lengthPower = -lengthPower;
    }
  } else if (anglePower > 0) {
    row = kLengthTimesAngle;
  } else {
    row = kLengthPerAngle;
    anglePower = -anglePower;
  }
  MarkupNode* unit = nullptr;
  if (row == kOneLength || row == kOneAngle) {
    // The commonest units, a name alone or the degree sign, are made as their rows read, directly.
    unit = PoweredName(row == kOneLength ? kLongLengthNames + SketchLengthUnit() : kLongAngleNames + SketchAngleUnit(),
                       1, nullptr);
  } else if (row == kDegreeSign) {
    unit = NewSymbol(kSymbolDegree, nullptr);
  } else {
    UnitContext context{{UnitPartCallback, nullptr, 0}, anglePower, lengthPower};
    // Warnings are accepted; a worse result gives null before anything is appended to the parent.
    if (MarkupParse(&unit, LabelTemplateTable[row], &context.base) > kMarkupParseWarning) return nullptr;
  }
  if (unit == nullptr) return nullptr;
  unit = MarkupNormalize(unit, nullptr);
  if (parent != nullptr) MarkupAppendChild(parent, unit);
  return unit;
}
