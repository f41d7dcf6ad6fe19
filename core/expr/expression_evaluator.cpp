#include "core/expr/expression_evaluator.h"

#include <cmath>

#include "core/expr/decoded_expression.h"
#include "core/expr/expression_objects.h"
#include "core/model/sketch/units.h"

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

// Angles given to sin, cos and tan are in the sketch's unit, read once an evaluation.
double SketchAngleInRadians(double value, std::int32_t* angleUnit) {
  if (*angleUnit < 0) *angleUnit = SketchAngleUnit();
  return *angleUnit == kAngleRadians ? value : AngleToRadians(value, *angleUnit);
}

// base ^ exponent; false when it is undefined.
bool Power(double base, double exponent, double* result) {
  if (exponent == 2) {
    *result = base * base;  // the correctly rounded square, without the general power routine
    return true;
  }
  if (base < 0 && std::floor(exponent) != exponent) return PowerOfNegativeBase(base, exponent, result);
  *result = std::pow(base, exponent);
  return true;
}

// The stack while steps run: the top in a register of RunSteps, the values below it in their
// slots (slot 0 takes the meaningless top of the empty stack).
struct EvaluationState {
  double spill[kExpressionStackSize];
  double top = 0;
  std::int32_t angleUnit = -1;  // read from the sketch when first needed
};

enum class RunEnd { kUndefined, kDefined, kResume };

// One dispatch a step, through the jump table of a dense switch. The decoder has checked every
// stack depth and index, so the steps test only values.
RunEnd RunSteps(const DecodedStep* step, const double* literals, ObjectRecord* const* parents,
                EvaluationState* state, double* result) {
  double* const spill = state->spill;
  double top = state->top;
  std::int32_t angleUnit = state->angleUnit;
  double power = 0;
  const auto pushLiteral = [&] {
    spill[step->slot] = top;
    top = literals[step->operand];
  };
  for (;; ++step) {
    switch (step->operation) {
      case kStepFail:
        return RunEnd::kUndefined;
      case kStepFinish:
        if (std::isnan(top)) return RunEnd::kUndefined;
        *result = top;
        return RunEnd::kDefined;
      case kStepResume:
        state->top = top;
        state->angleUnit = angleUnit;
        return RunEnd::kResume;
      case kStepPushLiteral:
        pushLiteral();
        break;
      case kStepPushAngleLiteral:
        spill[step->slot] = top;
        top = RadiansToSketchAngle(literals[step->operand], true);
        break;
      case kStepPushLengthLiteral:
        spill[step->slot] = top;
        top = PixelsToSketchLength(literals[step->operand]);
        break;
      case kStepPushParent: {
        double value = 0;
        if (!ExpressionObjects().readValue(parents[step->operand], &value)) return RunEnd::kUndefined;
        spill[step->slot] = top;
        top = value;
        break;
      }
      case kStepCallFunction: {
        double value = top;  // top itself stays a register
        if (!CallFunction(parents[step->operand], &value)) return RunEnd::kUndefined;
        top = value;
        break;
      }
      case kStepAdd:
        top = spill[step->slot] + top;
        break;
      case kStepSubtract:
        top = spill[step->slot] - top;
        break;
      case kStepMultiply:
        top = spill[step->slot] * top;
        break;
      case kStepDivide:
        top = spill[step->slot] / top;
        break;
      case kStepPower:
        if (!Power(spill[step->slot], top, &power)) return RunEnd::kUndefined;
        top = power;
        break;
      case kStepAddLiterals:
        pushLiteral();
        [[fallthrough]];
      case kStepAddLiteral:
        top = top + literals[step->second];
        break;
      case kStepSubtractLiterals:
        pushLiteral();
        [[fallthrough]];
      case kStepSubtractLiteral:
        top = top - literals[step->second];
        break;
      case kStepMultiplyLiterals:
        pushLiteral();
        [[fallthrough]];
      case kStepMultiplyLiteral:
        top = top * literals[step->second];
        break;
      case kStepDivideLiterals:
        pushLiteral();
        [[fallthrough]];
      case kStepDivideLiteral:
        top = top / literals[step->second];
        break;
      case kStepPowerLiterals:
        pushLiteral();
        [[fallthrough]];
      case kStepPowerLiteral:
        if (!Power(top, literals[step->second], &power)) return RunEnd::kUndefined;
        top = power;
        break;
      case kStepNegateOfLiteral:
        pushLiteral();
        [[fallthrough]];
      case kStepNegate:
        top = -top;
        break;
      case kStepSinOfLiteral:
        pushLiteral();
        [[fallthrough]];
      case kStepSin:
        top = std::sin(SketchAngleInRadians(top, &angleUnit));
        break;
      case kStepCosOfLiteral:
        pushLiteral();
        [[fallthrough]];
      case kStepCos:
        top = std::cos(SketchAngleInRadians(top, &angleUnit));
        break;
      case kStepTanOfLiteral:
        pushLiteral();
        [[fallthrough]];
      case kStepTan:
        top = std::tan(SketchAngleInRadians(top, &angleUnit));
        break;
      case kStepArcsinOfLiteral:
        pushLiteral();
        [[fallthrough]];
      case kStepArcsin:
        top = RadiansToSketchAngle(std::asin(top), true);
        break;
      case kStepArccosOfLiteral:
        pushLiteral();
        [[fallthrough]];
      case kStepArccos:
        top = RadiansToSketchAngle(std::acos(top), true);
        break;
      case kStepArctanOfLiteral:
        pushLiteral();
        [[fallthrough]];
      case kStepArctan:
        top = RadiansToSketchAngle(std::atan(top), true);
        break;
      case kStepAbsOfLiteral:
        pushLiteral();
        [[fallthrough]];
      case kStepAbs:
        top = std::fabs(top);
        break;
      case kStepSqrtOfLiteral:
        pushLiteral();
        [[fallthrough]];
      case kStepSqrt:
        if (top < 0) return RunEnd::kUndefined;
        top = std::sqrt(top);
        break;
      case kStepLnOfLiteral:
        pushLiteral();
        [[fallthrough]];
      case kStepLn:
        if (top < 0) return RunEnd::kUndefined;
        top = std::log(top);
        break;
      case kStepLogOfLiteral:
        pushLiteral();
        [[fallthrough]];
      case kStepLog:
        if (top < 0) return RunEnd::kUndefined;
        top = std::log10(top);
        break;
      case kStepSgnOfLiteral:
        pushLiteral();
        [[fallthrough]];
      case kStepSgn:
        if (top > 0) top = 1;
        if (top < 0) top = -1;  // 0 and NaN stay as they are
        break;
      case kStepRoundOfLiteral:
        pushLiteral();
        [[fallthrough]];
      case kStepRound:
        top = std::floor(top + 0.5);
        break;
      case kStepTruncOfLiteral:
        pushLiteral();
        [[fallthrough]];
      case kStepTrunc:
        top = top >= 0 ? std::floor(top) : -std::floor(-top);
        break;
      default:
        return RunEnd::kUndefined;
    }
  }
}

// Code without a decoded form of its own (put together elsewhere, or changed since it was
// compiled) is decoded as it is evaluated, this many steps at a time, on the stack.
constexpr std::int32_t kStepsAtATime = 64;

bool EvaluateUndecoded(const CompiledExpression* code, ObjectRecord* const* parents, double* result) {
  EvaluationState state;
  ExpressionDecoder decoder(*code, parents != nullptr);
  DecodedStep steps[kStepsAtATime];
  RunEnd end = RunEnd::kResume;
  while (end == RunEnd::kResume) {
    decoder.Decode(steps, kStepsAtATime);
    end = RunSteps(steps, code->literals, parents, &state, result);
  }
  return end == RunEnd::kDefined;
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
  const DecodedExpression* decoded = code->decoded;
  if (decoded == nullptr || decoded->code != code->code || decoded->codeLength != code->codeLength ||
      decoded->literalCount != code->literalCount) {
    return EvaluateUndecoded(code, parents, result);
  }
  // Without parents the first parent value or call is undefined, and nothing before it is seen.
  if (parents == nullptr && decoded->readsParents != 0) return false;
  EvaluationState state;
  return RunSteps(DecodedSteps(decoded), code->literals, parents, &state, result) == RunEnd::kDefined;
}

void EvaluateCalculation(ObjectRecord* object, ObjectRecord* const* parents) {
  CalculationParts parts{};
  if (!ExpressionObjects().calculationParts(object, &parts)) return;
  double value = 0;
  const bool defined = EvaluateExpression(parts.code, parents, &value);
  if (defined) *parts.value = value;
  *parts.defined = defined ? 1 : 0;
}
