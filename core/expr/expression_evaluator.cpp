#include "core/expr/expression_evaluator.h"

#include <cmath>

#include "core/expr/expression_objects.h"
#include "core/model/units.h"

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

// Applies function index to *x; false when the result is undefined. Tested in turn, like the
// evaluator's tokens, so that each test is a branch of its own.
bool ApplyFunction(ExpressionToken index, double* x, std::int32_t* angleUnit) {
  const double value = *x;
  if (index <= kFunctionTan) {
    if (*angleUnit < 0) *angleUnit = SketchAngleUnit();
    const double radians = *angleUnit == kAngleRadians ? value : AngleToRadians(value, *angleUnit);
    *x = index == kFunctionSin ? std::sin(radians) : index == kFunctionCos ? std::cos(radians) : std::tan(radians);
    return true;
  }
  if (index == kFunctionSqrt) {
    if (value < 0) return false;
    *x = std::sqrt(value);
    return true;
  }
  if (index == kFunctionAbs) {
    *x = std::fabs(value);
    return true;
  }
  if (index <= kFunctionArctan) {
    const double radians = index == kFunctionArcsin   ? std::asin(value)
                           : index == kFunctionArccos ? std::acos(value)
                                                      : std::atan(value);
    *x = RadiansToSketchAngle(radians, true);
    return true;
  }
  if (index == kFunctionLn || index == kFunctionLog) {
    if (value < 0) return false;
    *x = index == kFunctionLn ? std::log(value) : std::log10(value);
    return true;
  }
  if (index == kFunctionSgn) {
    if (value > 0) *x = 1;
    if (value < 0) *x = -1;
    return true;
  }
  if (index == kFunctionRound) {
    *x = std::floor(value + 0.5);
    return true;
  }
  if (index == kFunctionTrunc) *x = value >= 0 ? std::floor(value) : -std::floor(-value);
  return true;  // the derivative marker and unknown functions are skipped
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
  // The top of the stack lives in a register; the values below it in spill[1..depth-1]
  // (spill[0] takes the meaningless top of the empty stack).
  double spill[kExpressionStackSize + 1];
  double top = 0;
  int depth = 0;
  std::int32_t angleUnit = -1;  // read from the sketch when first needed
  const ExpressionToken* token = code->code;
  const ExpressionToken* const end = token + code->codeLength;
  const double* const literals = code->literals;
  const std::uint32_t literalCount = static_cast<std::uint32_t>(code->literalCount);

  // Tokens are told apart by range tests rather than one jump table: conditional branches
  // follow the code's repeating pattern far better than a single indirect jump.
  for (; token < end; ++token) {
    const ExpressionToken t = *token;
    const ExpressionToken index = IndexOf(t);
    if (t >= kClassLiteral && t < kClassAngleLiteral) {
      if (index >= literalCount || depth == kExpressionStackSize) return false;
      spill[depth++] = top;
      top = literals[index];
      continue;
    }
    if (t < kClassFunction) {
      if (t < kClassOperator) return false;
      if (t <= kTokenPower) {
        if (depth < 2) return false;
        const double a = spill[--depth];
        if (t == kTokenTimes) {
          top = a * top;
        } else if (t == kTokenPlus) {
          top = a + top;
        } else if (t == kTokenMinus) {
          top = a - top;
        } else if (t == kTokenDivide) {
          top = a / top;
        } else if (top == 2) {
          top = a * a;  // the correctly rounded square, without the general power routine
        } else if (a < 0 && std::floor(top) != top) {
          if (!PowerOfNegativeBase(a, top, &top)) return false;
        } else {
          top = std::pow(a, top);
        }
      } else if (t == kTokenNegate) {
        if (depth == 0) return false;
        top = -top;
      }
      continue;
    }
    if (t < kClassLiteral) {
      if (depth == 0) return false;
      if (!ApplyFunction(index, &top, &angleUnit)) return false;
      continue;
    }
    if (t >= kClassParentValue) {
      if (ClassOf(t) > kClassFunctionCall || parents == nullptr) return false;
      if (t < kClassFunctionCall) {
        double value = 0;
        if (depth == kExpressionStackSize || !objects.readValue(parents[index], &value)) return false;
        spill[depth++] = top;
        top = value;
      } else {
        if (depth == 0) return false;
        if (!CallFunction(parents[index], &top)) return false;
      }
      continue;
    }
    if (index >= literalCount || depth == kExpressionStackSize) return false;
    spill[depth++] = top;
    top = t < kClassLengthLiteral ? RadiansToSketchAngle(literals[index], true)
                                  : PixelsToSketchLength(literals[index]);
  }
  if (depth == 0 || std::isnan(top)) return false;
  *result = top;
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
