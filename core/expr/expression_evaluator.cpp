#include "core/expr/expression_evaluator.h"

#include <cmath>

#include "core/expr/expression_objects.h"

namespace {

ObjectRecord* const* ParentItems(PointerList parents) {
  if (PointerListLength(parents) == 0) return nullptr;
  return reinterpret_cast<ObjectRecord* const*>(PointerListData(parents));
}

// Replaces *value, the argument, by the result of calling a function through its call cache.
bool CallFunction(ObjectRecord* function, double* value) {
  CalculationParts parts{};
  if (!ExpressionObjects().calculationParts(function, &parts)) return false;
  FunctionCallCache* cache = parts.cache;
  if (cache->valid != 0 && cache->argument == *value) {
    if (cache->resultDefined == 0) return false;
    *value = cache->result;
    return true;
  }
  cache->valid = 1;
  cache->argument = *value;
  CompiledExpression* code = parts.code;
  if (code->literalCount > 0) code->literals[0] = *value;
  double result = 0;
  if (!EvaluateExpression(code, ParentItems(parts.parents), &result)) {
    cache->resultDefined = 0;
    return false;
  }
  cache->resultDefined = 1;
  cache->result = result;
  *value = result;
  return true;
}

// Applies function index to *x; false when the result is undefined.
bool ApplyFunction(ExpressionToken index, double* x, std::int32_t* angleUnit) {
  const ExpressionObjectAccess& objects = ExpressionObjects();
  auto toRadians = [&](double value) {
    if (*angleUnit < 0) *angleUnit = objects.sketchAngleUnit();
    return *angleUnit == 0 ? value : objects.angleToRadians(value, *angleUnit);
  };
  const double value = *x;
  switch (index) {
    case kFunctionSin: *x = std::sin(toRadians(value)); return true;
    case kFunctionCos: *x = std::cos(toRadians(value)); return true;
    case kFunctionTan: *x = std::tan(toRadians(value)); return true;
    case kFunctionArcsin: *x = objects.radiansToSketchAngle(std::asin(value), true); return true;
    case kFunctionArccos: *x = objects.radiansToSketchAngle(std::acos(value), true); return true;
    case kFunctionArctan: *x = objects.radiansToSketchAngle(std::atan(value), true); return true;
    case kFunctionAbs: *x = std::fabs(value); return true;
    case kFunctionSqrt:
      if (value < 0) return false;
      *x = std::sqrt(value);
      return true;
    case kFunctionLn:
      if (value < 0) return false;
      *x = std::log(value);
      return true;
    case kFunctionLog:
      if (value < 0) return false;
      *x = std::log10(value);
      return true;
    case kFunctionSgn:
      if (value > 0) *x = 1;
      if (value < 0) *x = -1;
      return true;
    case kFunctionRound: *x = std::floor(value + 0.5); return true;
    case kFunctionTrunc: *x = value >= 0 ? std::floor(value) : -std::floor(-value); return true;
    default: return true;  // the derivative marker and unknown functions are skipped
  }
}

}  // namespace

bool PowerOfNegativeBase(double base, double exponent, double* result) {
  for (int k = 3; k <= 11; k += 2) {
    const double t = std::fabs(k * exponent) + 1e-13;
    const double n = std::floor(t);
    if (t - n <= 2e-13) {
      const double magnitude = std::pow(-base, exponent);
      *result = std::fmod(n, 2.0) != 0 ? -magnitude : magnitude;
      return true;
    }
  }
  return false;
}

bool EvaluateExpression(CompiledExpression* code, ObjectRecord* const* parents, double* result) {
  const ExpressionObjectAccess& objects = ExpressionObjects();
  double stack[kExpressionStackSize];
  int depth = 0;
  std::int32_t angleUnit = -1;  // read from the sketch when first needed
  const ExpressionToken* token = code->code;
  const ExpressionToken* const end = token + code->codeLength;
  const double* const literals = code->literals;
  const std::uint32_t literalCount = static_cast<std::uint32_t>(code->literalCount);

  for (; token < end; ++token) {
    const ExpressionToken index = IndexOf(*token);
    switch (*token >> 12) {
      case kClassLiteral >> 12:
        if (index >= literalCount || depth == kExpressionStackSize) return false;
        stack[depth++] = literals[index];
        break;
      case kClassAngleLiteral >> 12:
        if (index >= literalCount || depth == kExpressionStackSize) return false;
        stack[depth++] = objects.radiansToSketchAngle(literals[index], true);
        break;
      case kClassLengthLiteral >> 12:
        if (index >= literalCount || depth == kExpressionStackSize) return false;
        stack[depth++] = objects.pixelsToSketchLength(literals[index]);
        break;
      case kClassParentValue >> 12:
        if (parents == nullptr || depth == kExpressionStackSize) return false;
        if (!objects.readValue(parents[index], &stack[depth])) return false;
        ++depth;
        break;
      case kClassFunctionCall >> 12:
        if (parents == nullptr || depth == 0) return false;
        if (!CallFunction(parents[index], &stack[depth - 1])) return false;
        break;
      case kClassOperator >> 12: {
        if (index == IndexOf(kTokenNegate)) {
          if (depth == 0) return false;
          stack[depth - 1] = -stack[depth - 1];
          break;
        }
        if (index > IndexOf(kTokenPower)) break;
        if (depth < 2) return false;
        const double b = stack[--depth];
        double& a = stack[depth - 1];
        switch (index) {
          case IndexOf(kTokenPlus): a += b; break;
          case IndexOf(kTokenMinus): a -= b; break;
          case IndexOf(kTokenTimes): a *= b; break;
          case IndexOf(kTokenDivide): a /= b; break;
          default:
            if (a < 0 && std::floor(b) != b) {
              if (!PowerOfNegativeBase(a, b, &a)) return false;
            } else {
              a = std::pow(a, b);
            }
            break;
        }
        break;
      }
      case kClassFunction >> 12:
        if (depth == 0) return false;
        if (!ApplyFunction(index, &stack[depth - 1], &angleUnit)) return false;
        break;
      default:
        return false;
    }
  }
  if (depth == 0 || std::isnan(stack[depth - 1])) return false;
  *result = stack[depth - 1];
  return true;
}

void EvaluateCalculation(ObjectRecord* object, ObjectRecord* const* parents) {
  CalculationParts parts{};
  if (!ExpressionObjects().calculationParts(object, &parts)) return;
  double value = 0;
  const bool defined = EvaluateExpression(parts.code, parents, &value);
  if (defined) *parts.value = value;
  *parts.defined = defined ? 1 : 0;
}
