#include "core/expr/expression_evaluator.h"

#include <cmath>
#include <cstddef>
#include <cstring>

#include "core/expr/decoded_expression.h"
#include "core/expr/expression_objects.h"
#include "core/expr/in_place_buffer.h"
#include "core/foundation/memory.h"
#include "core/model/sketch/units.h"

namespace {

ObjectRecord* const* ParentItems(PointerList parents) {
  if (PointerListLength(parents) == 0) return nullptr;
  return reinterpret_cast<ObjectRecord* const*>(PointerListData(parents));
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

// Code that called a function and waits for its result.
struct PendingCall {
  const DecodedStep* step;  // the call, which the result replaces the argument of
  const double* literals;
  ObjectRecord* const* parents;
  FunctionCallCache* cache;  // of the function this code belongs to; null for the code evaluated
  std::size_t spillBase;
};

// The stack while steps run: the top in a register of RunSteps, the values below it in their
// slots (slot 0 takes the meaningless top of the empty stack). A function called runs on the
// slots above those of its caller, and the caller waits in the list of pending calls, so that
// calls nest as deep as memory allows without using the call stack.
struct EvaluationState {
  InPlaceBuffer<double, 4 * kExpressionStackSize> values;
  InPlaceBuffer<PendingCall, 8> pending;
  std::size_t pendingCount = 0;
  double top = 0;
  std::int32_t angleUnit = -1;  // read from the sketch when first needed
};

// The steps of a called function's code, decoded now when the code has none that fit it (its
// decoded form is a cache of the code); null when memory runs out.
const DecodedExpression* StepsToCall(CompiledExpression* code) {
  const DecodedExpression* decoded = code->decoded;
  if (decoded != nullptr && decoded->code == code->code && decoded->codeLength == code->codeLength &&
      decoded->literalCount == code->literalCount) {
    return decoded;
  }
  return DecodeCompiledExpression(code) ? code->decoded : nullptr;
}

enum class RunEnd { kUndefined, kDefined, kResume };

// One dispatch a step, through the jump table of a dense switch. The decoder has checked every
// stack depth and index, so the steps test only values. A call that its function's cache does
// not answer runs the function's steps in this same loop, on stack slots above its caller's.
RunEnd RunSteps(const DecodedStep* step, const double* literals, ObjectRecord* const* parents,
                EvaluationState* state, double* result) {
  std::size_t spillBase = 0;
  double* spill = state->values.Data();
  FunctionCallCache* running = nullptr;  // the cache of the function whose steps run
  double top = state->top;
  std::int32_t angleUnit = state->angleUnit;
  double power = 0;
  const auto pushLiteral = [&] {
    spill[step->slot] = top;
    top = literals[step->operand];
  };
  // An undefined value leaves every function on the way undefined for its argument.
  const auto undefined = [&] {
    if (running != nullptr) running->resultDefined = 0;
    while (state->pendingCount > 0) {
      FunctionCallCache* caller = state->pending.Data()[--state->pendingCount].cache;
      if (caller != nullptr) caller->resultDefined = 0;
    }
    return RunEnd::kUndefined;
  };
  for (;;) {
    switch (step->operation) {
      case kStepFail:
        return undefined();
      case kStepFinish: {
        if (std::isnan(top)) return undefined();
        if (state->pendingCount == 0) {
          *result = top;
          return RunEnd::kDefined;
        }
        running->resultDefined = 1;
        running->result = top;
        const PendingCall& caller = state->pending.Data()[--state->pendingCount];
        step = caller.step;
        literals = caller.literals;
        parents = caller.parents;
        running = caller.cache;
        spillBase = caller.spillBase;
        spill = state->values.Data() + spillBase;
        break;
      }
      case kStepResume:
        // Only the code evaluated resumes: a called function's steps are decoded whole.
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
        if (!ExpressionObjects().readValue(parents[step->operand], &value)) return undefined();
        spill[step->slot] = top;
        top = value;
        break;
      }
      case kStepCallFunction: {
        CalculationParts parts{};
        if (!ExpressionObjects().calculationParts(parents[step->operand], &parts)) return undefined();
        FunctionCallCache* cache = parts.cache;
        if (cache->valid != 0 && cache->argument == top) {
          if (cache->resultDefined == 0) return undefined();
          top = cache->result;
          break;
        }
        cache->valid = 1;
        cache->argument = top;
        CompiledExpression* code = parts.code;
        if (code->literalCount > 0) code->literals[0] = top;
        const DecodedExpression* decoded = StepsToCall(code);
        ObjectRecord* const* calledParents = ParentItems(parts.parents);
        const std::size_t calledBase = spillBase + step->slot;
        if (decoded == nullptr || (calledParents == nullptr && decoded->readsParents != 0) ||
            !state->pending.Reserve(state->pendingCount + 1) ||
            !state->values.Reserve(calledBase + kExpressionStackSize)) {
          cache->resultDefined = 0;
          return undefined();
        }
        state->pending.Data()[state->pendingCount++] = PendingCall{step, literals, parents, running, spillBase};
        running = cache;
        literals = code->literals;
        parents = calledParents;
        spillBase = calledBase;
        spill = state->values.Data() + spillBase;
        top = 0;
        step = DecodedSteps(decoded);
        continue;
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
        if (!Power(spill[step->slot], top, &power)) return undefined();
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
        if (!Power(top, literals[step->second], &power)) return undefined();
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
        if (top < 0) return undefined();
        top = std::sqrt(top);
        break;
      case kStepLnOfLiteral:
        pushLiteral();
        [[fallthrough]];
      case kStepLn:
        if (top < 0) return undefined();
        top = std::log(top);
        break;
      case kStepLogOfLiteral:
        pushLiteral();
        [[fallthrough]];
      case kStepLog:
        if (top < 0) return undefined();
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
        return undefined();
    }
    ++step;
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
