/*
 * Writes numbers as calculator tokens, uses those tokens to create parameters or replace their
 * values, and keeps the settings that bound and pace a parameter's motion. A value passes from
 * NumberTokens through NumberToCalculatorTokens into a definition; SetParameterValue then compiles
 * it and takes the object's category from the units of the result. The category in turn picks the
 * conversion between display and internal units, so it has to be right before settings are read,
 * stored or reset. Settings are checked in display units and stored in internal ones.
 */
#include "core/expr/parameters.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <utility>

#include "core/expr/calculation_edits.h"
#include "core/expr/expression_compiler.h"
#include "core/expr/expression_units.h"
#include "core/foundation/memory.h"
#include "core/model/graph/object_creation.h"
#include "core/model/objects/construction_tables.h"
#include "core/model/objects/object_categories.h"
#include "core/model/objects/object_classes.h"
#include "core/model/objects/text_objects.h"
#include "core/model/sketch/units.h"
#include "core/services/numbers.h"

namespace {

constexpr double kTwoPi = 6.2831853071796;
constexpr double kQuarterPi = 0.78539816339745;
constexpr double kPiOver36 = 0.0872664625997165;
// The longest token run a value can give: sign, nine digits, point, unit, "* 1 0 ^", the
// exponent's sign and three digits.
constexpr std::int32_t kLongestNumberTokens = 24;

// These are the three classes that UpdateParameterKind maps to the scalar, angle and distance
// categories.
bool IsLiteralClass(ExpressionToken tokenClass) {
  return tokenClass == kClassLiteral || tokenClass == kClassAngleLiteral || tokenClass == kClassLengthLiteral;
}

// Unit tokens follow each other in the sketch's unit order, so the current unit is an offset from
// the first one. The answer 0 means no unit; NumberTokens tests for it before writing one.
ExpressionToken UnitTokenFor(std::int32_t category) {
  if (category == kAngleParameterCategory) return static_cast<ExpressionToken>(kTokenAngleUnit + SketchAngleUnit());
  if (category == kDistanceParameterCategory)
    return static_cast<ExpressionToken>(kTokenLengthUnit + SketchLengthUnit());
  return 0;
}

// The number's tokens into tokens (room for kLongestNumberTokens); answers their count, or -1
// for a value that has no text as a number.
std::int32_t NumberTokens(double value, ExpressionToken unit, ExpressionToken* tokens) {
  // Infinity and NaN print as letters, which the loop below would skip, leaving a run without
  // digits.
  if (!std::isfinite(value)) return -1;
  char text[40];
  // The # flag keeps the separator and the trailing zeros, so 5 prints as 5.00000000. The g format
  // turns to an exponent below 0.0001 and from 1e9 upwards, which is when a marker is found below.
  std::snprintf(text, sizeof text, "%#.9g", value);
  const char separator = DecimalSeparator();
  // Mantissa up to the exponent marker, without trailing zeros and a bare separator.
  const char* marker = std::strchr(text, 'e');
  std::int32_t mantissaLength =
      marker != nullptr ? static_cast<std::int32_t>(marker - text) : static_cast<std::int32_t>(std::strlen(text));
  // Zeros are cut only behind a separator, since those of a whole number such as 100 count.
  // 2.50000000 becomes 2.5, and 5.00000000 becomes 5 once the bare separator goes too.
  if (std::memchr(text, separator, static_cast<std::size_t>(mantissaLength)) != nullptr) {
    while (mantissaLength > 0 && text[mantissaLength - 1] == '0') --mantissaLength;
    if (mantissaLength > 0 && text[mantissaLength - 1] == separator) --mantissaLength;
  }
  std::int32_t count = 0;
  for (std::int32_t i = 0; i < mantissaLength; ++i) {
    const char c = text[i];
    if (c == '-') {
      tokens[count++] = kTokenNegate;
    } else if (c == separator) {
      tokens[count++] = kTokenDecimalPoint;
    } else if (c >= '0' && c <= '9') {
      tokens[count++] = static_cast<ExpressionToken>(c - '0');
    }
  }
  // The unit stands directly behind the mantissa, before the power of ten, so it belongs to the
  // first number and not to the exponent.
  if (unit != 0) tokens[count++] = unit;
  if (marker == nullptr) return count;
  const char* exponent = marker + 1;
  bool negative = false;
  // Steps over the sign while reading it. The loop after it drops leading zeros but leaves the
  // last digit, so +09 gives 9.
  if (*exponent == '+' || *exponent == '-') negative = *exponent++ == '-';
  while (*exponent == '0' && exponent[1] != '\0') ++exponent;
  // The digits of ten are separate tokens. 1.5e-07 ends up as the nine tokens 1 point 5 times 1 0
  // power negate 7.
  const ExpressionToken timesTen[] = {kTokenTimes, 1, 0, kTokenPower};
  for (ExpressionToken token : timesTen) tokens[count++] = token;
  if (negative) tokens[count++] = kTokenNegate;
  for (; *exponent >= '0' && *exponent <= '9' && count < kLongestNumberTokens; ++exponent) {
    tokens[count++] = static_cast<ExpressionToken>(*exponent - '0');
  }
  return count;
}

// The scalar category passes through unchanged, which GetParameterSettings also uses to read raw
// values.
double ToDisplay(double value, std::int32_t category) {
  if (category == kAngleParameterCategory) return RadiansToSketchAngle(value, true);
  if (category == kDistanceParameterCategory) return PixelsToSketchLength(value);
  return value;
}

// The reverse of ToDisplay, taking the value to be in the sketch's unit at the time of the call.
double ToInternal(double value, std::int32_t category) {
  if (category == kAngleParameterCategory) return AngleToRadians(value, SketchAngleUnit());
  if (category == kDistanceParameterCategory) return LengthToPixels(value, SketchLengthUnit());
  return value;
}

// A category that is neither angle nor distance counts as scalar, so its numbers are not
// converted.
std::int32_t ParameterKind(const ObjectRecord* object) {
  if (CategoryIsA(object->category, kAngleParameterCategory)) return kAngleParameterCategory;
  if (CategoryIsA(object->category, kDistanceParameterCategory)) return kDistanceParameterCategory;
  return kParameterCategory;
}

}  // namespace

// Judges the compiled postfix code by its length: 1 is a literal, 2 a negated literal, 5 a number
// with a power of ten and 6 the same negated. The first literal may carry an angle or length unit.
bool IsPlainNumberCalculation(const ObjectRecord* object) {
  if (!IsCalculationObject(object)) return false;
  const CalculationData* data = Calculation(object);
  if (data->definition.form != kFormCalculation || data->code.code == nullptr) return false;
  const ExpressionToken* code = data->code.code;
  const std::int32_t length = data->code.codeLength;
  if (length < 1 || !IsLiteralClass(ClassOf(code[0]))) return false;
  if (length == 1) return true;
  if (length == 2) return code[1] == kTokenNegate;
  if (length != 5 && length != 6) return false;
  // Postfix puts operands first, so m * 10 ^ e reads m, 10, e, power, times. The first of these
  // was checked above; the other four must match token for token.
  const ExpressionToken exponentForm[] = {kClassLiteral | 1, kClassLiteral | 2, kTokenPower, kTokenTimes};
  for (int i = 0; i < 4; ++i) {
    if (code[1 + i] != exponentForm[i]) return false;
  }
  return length == 5 || code[5] == kTokenNegate;
}

// Looks at the category alone and not at the code, unlike IsPlainNumberCalculation.
bool IsParameter(const ObjectRecord* object) {
  return CategoryIsA(object->category, kParameterCategory) || CategoryIsA(object->category, kAngleParameterCategory) ||
         CategoryIsA(object->category, kDistanceParameterCategory);
}

// The value is in display units, because the unit token written is the sketch's current one. As an
// example, -12.5 for a scalar needs five tokens (negate 1 2 point 5), so a capacity of 4 answers
// false.
bool NumberToCalculatorTokens(ExpressionDefinition* definition, std::int32_t capacity, double value,
                              std::int32_t category) {
  ExpressionToken tokens[kLongestNumberTokens];
  // Every token is counted before any is written, so a capacity too small changes nothing.
  const std::int32_t count = NumberTokens(value, UnitTokenFor(category), tokens);
  if (count < 0 || count > capacity || definition->tokens == nullptr) return false;
  // Fills the block the definition already has; nothing is allocated, and the block stays with the
  // definition.
  std::memcpy(definition->tokens, tokens, static_cast<std::size_t>(count) * sizeof(ExpressionToken));
  definition->tokenCount = count;
  definition->form = kFormCalculation;
  return true;
}

ParameterSettingsView GetParameterSettings(const ObjectRecord* object, bool raw) {
  const ParameterSettings& stored = Calculation(object)->parameter;
  // Taking the scalar kind turns every ToDisplay below into a plain copy, which is all that raw
  // means here.
  const std::int32_t kind = raw ? kParameterCategory : ParameterKind(object);
  // The values stand in the order of the view's fields. Five of them are doubles, so a wrong order
  // would still compile.
  return ParameterSettingsView{ToDisplay(stored.minimum, kind),
                               ToDisplay(stored.maximum, kind),
                               ToDisplay(stored.rate, kind),
                               stored.period,
                               ToDisplay(stored.keyboardStep, kind),
                               (stored.motionFlags & kDiscreteMotion) == 0,
                               static_cast<std::int32_t>(stored.motionFlags & kDirectionMask)};
}

// Expects display units. Settings read raw from an angle or distance parameter must not be passed
// in, since they would be converted a second time.
void SetParameterSettings(ObjectRecord* object, const ParameterSettingsView& settings) {
  double minimum = settings.minimum;
  double maximum = settings.maximum;
  if (minimum > maximum) std::swap(minimum, maximum);
  // An empty domain is widened downwards: 5 to 5 becomes 4 to 5.
  if (minimum == maximum) minimum = maximum - 1;
  if (minimum < -kDomainLimit) minimum = -kDomainLimit;
  if (maximum > kDomainLimit) maximum = kDomainLimit;
  // Both ends beyond the same limit meet at it: keep a domain of width 1 inside the limits.
  if (minimum > kDomainLimit) minimum = kDomainLimit;
  if (maximum < -kDomainLimit) maximum = -kDomainLimit;
  // A domain from 2000000 to 3000000 has both ends clamped to 1000000 and becomes 999999 to
  // 1000000. At the lower limit there is no room below, so the maximum moves up instead, giving
  // -1000000 to -999999.
  if (minimum >= maximum) {
    if (maximum - 1 >= -kDomainLimit) {
      minimum = maximum - 1;
    } else {
      maximum = minimum + 1;
    }
  }
  double rate = settings.rate;
  std::int32_t direction = settings.direction & static_cast<std::int32_t>(kDirectionMask);
  // A negative rate is the same motion the other way. The low bit swaps directions 0 and 1, so
  // rate -5 with direction 0 is stored as 5 with direction 1; back and forth has no opposite and
  // stays.
  if (rate < 0) {
    rate = -rate;
    if (direction != kBackAndForth) direction ^= 1;
  }
  if (rate > kFastestRate) rate = kFastestRate;
  if (rate == 0) rate = 1;
  double period = settings.period;
  if (period > kLongestPeriod) period = kLongestPeriod;
  if (period < kShortestPeriod) period = kShortestPeriod;
  double step = settings.keyboardStep;
  if (step == 0) step = 1;

  // Conversion comes after all clamping, so the limits count in display units whatever the kind.
  // The period is stored as it is, having no sketch unit.
  const std::int32_t kind = ParameterKind(object);
  ParameterSettings& stored = Calculation(object)->parameter;
  stored.minimum = ToInternal(minimum, kind);
  stored.maximum = ToInternal(maximum, kind);
  stored.rate = ToInternal(rate, kind);
  stored.period = period;
  stored.keyboardStep = std::fabs(ToInternal(step, kind));
  // Clears just the bits set here; any other motion flags survive.
  std::uint32_t flags = stored.motionFlags & ~(kDirectionMask | kDiscreteMotion);
  if (!settings.continuous) flags |= kDiscreteMotion;
  stored.motionFlags = flags | static_cast<std::uint32_t>(direction);
}

// The defaults are given in display units, as SetParameterSettings converts them. The object's
// category must already be final, since it selects both the defaults and the conversion.
void ResetParameterSettings(ObjectRecord* object) {
  ParameterSettingsView defaults{-100, 100, 1, 1, 1, true, kBackAndForth};
  const std::int32_t kind = ParameterKind(object);
  if (kind == kDistanceParameterCategory) defaults.minimum = 0;
  // Angles run through one full turn at an eighth of a turn, with a keyboard step of 5 degrees.
  // Both branches describe the same angles; every unit other than radians takes the numbers in
  // degrees.
  if (kind == kAngleParameterCategory) {
    const bool radians = SketchAngleUnit() == kAngleRadians;
    defaults = radians ? ParameterSettingsView{0, kTwoPi, kQuarterPi, 1, kPiOver36, true, 0}
                       : ParameterSettingsView{0, 360, 45, 1, 5, true, 0};
  }
  SetParameterSettings(object, defaults);
}

void UpdateParameterKind(ObjectRecord* object, bool force, bool reset) {
  CalculationData* data = Calculation(object);
  // Kept before the switch overwrites the category, to tell below whether the kind changed.
  const std::int32_t before = object->category;
  if (data->code.code != nullptr && data->code.codeLength > 0) {
    switch (ClassOf(data->code.code[0])) {
      case kClassLiteral: object->category = kParameterCategory; break;
      case kClassLengthLiteral: object->category = kDistanceParameterCategory; break;
      case kClassAngleLiteral: object->category = kAngleParameterCategory; break;
      default: break;
    }
  }
  // Stored settings are in the internal units of the old kind: a scalar limit of 100 would turn
  // into 100 radians or pixels. A new kind therefore starts from its own defaults.
  if (force || reset || object->category != before) ResetParameterSettings(object);
  // A parameter names itself by its label, never by a measurement's template. The field is set
  // here (the text layer's mode change sits above) and the text dropped, to be built anew.
  if (data->measurement.captionMode == kCaptionTemplateName) {
    data->measurement.captionMode = kCaptionLabel;
    ClearLiveTextCache(object);
  }
}

double ParameterValueToDisplay(const ObjectRecord* object, double internal) {
  return ToDisplay(internal, ParameterKind(object));
}

double GetParameterValue(const ObjectRecord* object) { return Calculation(object)->measurement.value; }

// Builds and compiles the new definition completely before touching the object, so a failure up to
// there leaves the object as it was. Then it either hands everything to an undoable edit or swaps
// the parts in itself.
bool SetParameterValue(ObjectRecord* object, double value, bool recordUndo) {
  CalculationData* data = Calculation(object);
  ExpressionDefinition definition{data->definition.form, 0, AllocCoreRecords<ExpressionToken>(kParameterTokenRoom, 0)};
  if (definition.tokens == nullptr) return false;
  // kParameterTokenRoom exceeds the longest number, so in practice a value that is not finite is
  // what fails here.
  if (!NumberToCalculatorTokens(&definition, kParameterTokenRoom, value, ParameterKind(object))) {
    FreeCoreMemory(definition.tokens);
    return false;
  }
  CompiledExpression code{};
  PointerList parents = 0;
  if (CompileExpression(&definition, 0, nullptr, &code, &parents, nullptr) != kCompileSuccess) {
    FreeCoreMemory(definition.tokens);
    return false;
  }
  const std::int32_t category = CalculationCategoryForUnits(code.units, true);
  if (recordUndo) {
    const ResultCode result = ApplyCalculationEdit(object, &definition, &code, &parents, category);
    // After a failed edit the definition, code and parents still belong to this method and are
    // freed here. After a successful one they are left to the edit.
    if (result != kResultSuccess) {
      FreeCoreMemory(definition.tokens);
      FreeCompiledExpression(&code);
      PointerListFree(&parents);
      return false;
    }
    return true;
  }
  // A bare number refers to no other object, so the parent list is not needed.
  PointerListFree(&parents);
  ++object->changeStamp;
  // The old blocks go before the structures are overwritten. The assignments then copy the
  // pointers, so the object owns the new blocks and the locals must not be freed.
  FreeCoreMemory(data->definition.tokens);
  FreeCompiledExpression(&data->code);
  data->definition = definition;
  data->code = code;
  object->category = static_cast<std::uint8_t>(category);
  ClearLiveTextCache(object);
  return true;
}

ObjectRecord* CreateParameter(std::uint32_t colour, std::int32_t category, double value) {
  CalculationSettings settings{};
  if (!InitCalculationDefinition(&settings, kFormCalculation)) return nullptr;
  ExpressionDefinition definition{kFormCalculation, 0, AllocCoreRecords<ExpressionToken>(kParameterTokenRoom, 0)};
  if (definition.tokens == nullptr || !NumberToCalculatorTokens(&definition, kParameterTokenRoom, value, category)) {
    FreeCoreMemory(definition.tokens);
    FreeCalculationSettings(&settings);
    return nullptr;
  }
  // The settings come with a token block of their own, which must be released before the pointer
  // is replaced. From here on the settings own the number's tokens.
  FreeCoreMemory(settings.tokens);
  settings.tokens = definition.tokens;
  settings.tokenCount = definition.tokenCount;
  ObjectTemplate objectTemplate{};
  objectTemplate.constructionIndex = IndependentObjectConstruction;
  objectTemplate.objectClass = kCalculationClass;
  objectTemplate.category = category;
  objectTemplate.colour = colour;
  objectTemplate.style = 1;
  ObjectRecord* object = ConstructObjectFromTemplate(&objectTemplate, &settings, 0, 0, nullptr, false).object;
  if (object == nullptr) return nullptr;
  object->category = static_cast<std::uint8_t>(category);
  // Has to follow the assignment of the category, from which the defaults are chosen.
  ResetParameterSettings(object);
  return object;
}
