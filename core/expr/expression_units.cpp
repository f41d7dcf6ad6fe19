#include "core/expr/expression_units.h"

#include <cmath>
#include <limits>

#include "core/expr/expression_objects.h"

namespace {

constexpr UnitPowers kDimensionless = {0, 0, 0};
constexpr UnitPowers kInconsistent = {0, 0, 1};
constexpr UnitPowers kAngle = {1, 0, 0};
// A plain literal counts as an integral exponent below this magnitude.
constexpr double kIntegralLiteralLimit = 1073741823;

bool IsDimensionless(const UnitPowers& units) { return units.anglePower == 0 && units.lengthPower == 0; }

// Powers that leave the 32-bit range make the result inconsistent rather than wrap.
UnitPowers Combined(const UnitPowers& base, std::int64_t anglePower, std::int64_t lengthPower, std::int32_t inconsistent) {
  constexpr std::int64_t kLow = std::numeric_limits<std::int32_t>::min();
  constexpr std::int64_t kHigh = std::numeric_limits<std::int32_t>::max();
  if (anglePower < kLow || anglePower > kHigh || lengthPower < kLow || lengthPower > kHigh) {
    return UnitPowers{base.anglePower, base.lengthPower, 1};
  }
  return UnitPowers{static_cast<std::int32_t>(anglePower), static_cast<std::int32_t>(lengthPower), inconsistent};
}

UnitPowers UnitsOfCode(const CompiledExpression& code, PointerList parents, const UnitPowers* variableUnits);

UnitPowers UnitsOfCall(ObjectRecord* function, const UnitPowers& argument) {
  CalculationParts parts{};
  if (!ExpressionObjects().calculationParts(function, &parts)) return kInconsistent;
  return UnitsOfCode(*parts.code, parts.parents, &argument);
}

UnitPowers Binary(ExpressionToken op, const UnitPowers& a, const UnitPowers& b, bool integralExponent,
                  std::int32_t exponent) {
  const std::int32_t either = (a.inconsistent != 0 || b.inconsistent != 0) ? 1 : 0;
  switch (op) {
    case kTokenPlus:
    case kTokenMinus: {
      const bool unlike = a.anglePower != b.anglePower || a.lengthPower != b.lengthPower;
      return UnitPowers{a.anglePower, a.lengthPower, (either != 0 || unlike) ? 1 : 0};
    }
    case kTokenTimes:
      return Combined(a, std::int64_t{a.anglePower} + b.anglePower, std::int64_t{a.lengthPower} + b.lengthPower, either);
    case kTokenDivide:
      return Combined(a, std::int64_t{a.anglePower} - b.anglePower, std::int64_t{a.lengthPower} - b.lengthPower, either);
    default:
      if (integralExponent) {
        return Combined(a, std::int64_t{a.anglePower} * exponent, std::int64_t{a.lengthPower} * exponent,
                        a.inconsistent);
      }
      return UnitPowers{a.anglePower, a.lengthPower,
                        (either == 0 && IsDimensionless(a) && IsDimensionless(b)) ? 0 : 1};
  }
}

UnitPowers OfFunction(ExpressionToken index, const UnitPowers& x) {
  switch (index) {
    case kFunctionSin:
    case kFunctionCos:
    case kFunctionTan:
    case kFunctionSgn:
      return kDimensionless;
    case kFunctionArcsin:
    case kFunctionArccos:
    case kFunctionArctan:
      return kAngle;
    case kFunctionSqrt:
      if (x.anglePower % 2 == 0 && x.lengthPower % 2 == 0) {
        return UnitPowers{x.anglePower / 2, x.lengthPower / 2, x.inconsistent};
      }
      return UnitPowers{x.anglePower, x.lengthPower, 1};
    case kFunctionLn:
    case kFunctionLog:
      return UnitPowers{x.anglePower, x.lengthPower, IsDimensionless(x) ? x.inconsistent : 1};
    default:
      return x;  // abs, round, trunc and the rest keep their argument's units
  }
}

UnitPowers UnitsOfCode(const CompiledExpression& code, PointerList parents, const UnitPowers* variableUnits) {
  const ExpressionObjectAccess& objects = ExpressionObjects();
  UnitPowers stack[kExpressionStackSize];
  int depth = 0;
  bool integralJustPushed = false;
  std::int32_t integralValue = 0;
  const std::uint32_t parentCount = PointerListLength(parents);

  for (std::int32_t i = 0; i < code.codeLength; ++i) {
    const ExpressionToken token = code.code[i];
    const ExpressionToken index = IndexOf(token);
    const bool pushes = ClassOf(token) >= kClassLiteral && ClassOf(token) <= kClassParentValue;
    if (pushes && depth == kExpressionStackSize) return kInconsistent;
    const bool wasIntegral = integralJustPushed;
    integralJustPushed = false;
    switch (ClassOf(token)) {
      case kClassLiteral:
        if (index >= code.literalCount) return kInconsistent;
        if (index == 0 && variableUnits != nullptr) {
          stack[depth++] = *variableUnits;
          break;
        }
        stack[depth++] = kDimensionless;
        if (const double v = code.literals[index]; std::floor(v) == v && std::fabs(v) < kIntegralLiteralLimit) {
          integralJustPushed = true;
          integralValue = static_cast<std::int32_t>(v);
        }
        break;
      case kClassAngleLiteral: stack[depth++] = UnitPowers{1, 0, 0}; break;
      case kClassLengthLiteral: stack[depth++] = UnitPowers{0, 1, 0}; break;
      case kClassParentValue:
        if (index >= parentCount) return kInconsistent;
        stack[depth++] = objects.dimensions(static_cast<const ObjectRecord*>(PointerListAt(parents, index)));
        break;
      case kClassFunctionCall:
        if (index >= parentCount || depth == 0) return kInconsistent;
        stack[depth - 1] = UnitsOfCall(static_cast<ObjectRecord*>(PointerListAt(parents, index)), stack[depth - 1]);
        break;
      case kClassOperator:
        if (token == kTokenNegate || token > kTokenNegate) break;
        if (depth < 2) return kInconsistent;
        --depth;
        stack[depth - 1] = Binary(token, stack[depth - 1], stack[depth], wasIntegral, integralValue);
        break;
      case kClassFunction:
        if (depth == 0) return kInconsistent;
        stack[depth - 1] = OfFunction(index, stack[depth - 1]);
        break;
      default:
        return kInconsistent;
    }
  }
  return depth > 0 ? stack[depth - 1] : kInconsistent;
}

}  // namespace

void AnalyzeExpressionUnits(CompiledExpression* code, PointerList parents, const UnitPowers* variableUnits) {
  code->units = UnitsOfCode(*code, parents, variableUnits);
}

void GetCalculationUnits(ObjectRecord* object, std::int32_t* lengthPower, std::int32_t* anglePower,
                         std::int32_t* inconsistent) {
  CalculationParts parts{};
  UnitPowers units = kDimensionless;
  if (ExpressionObjects().calculationParts(object, &parts)) units = parts.code->units;
  *lengthPower = units.lengthPower;
  *anglePower = units.anglePower;
  *inconsistent = units.inconsistent;
}

std::int32_t CalculationCategoryForUnits(const UnitPowers& units, bool plainNumber) {
  const std::int32_t base = plainNumber ? kCategoryScalarParameter : kCategoryMeasurement;
  if (units.inconsistent != 0) return base;
  if (units.anglePower == 1 && units.lengthPower == 0) return plainNumber ? kCategoryAngleParameter : kCategoryAngleMeasurement;
  if (units.lengthPower == 1 && units.anglePower == 0) {
    return plainNumber ? kCategoryDistanceParameter : kCategoryDistanceMeasurement;
  }
  if (units.lengthPower == 2 && units.anglePower == 0) return kCategoryAreaMeasurement;
  return base;
}

void SetCalculationCategory(ObjectRecord* object) {
  const ExpressionObjectAccess& objects = ExpressionObjects();
  CalculationParts parts{};
  if (!objects.calculationParts(object, &parts) || parts.definition->form != kFormCalculation) return;
  objects.setCategory(object, CalculationCategoryForUnits(parts.code->units, objects.isPlainNumber(object)));
}
