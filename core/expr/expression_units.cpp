#include "core/expr/expression_units.h"

#include <cmath>
#include <cstddef>
#include <functional>
#include <limits>
#include <new>
#include <unordered_map>

#include "core/expr/expression_objects.h"
#include "core/foundation/growing_array.h"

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

// A code whose units are being worked out: the code analysed, or a function's code for the
// units of its argument at a call, which its caller waits on. Its stack of units starts at base
// in the stack all the codes share.
struct UnitsFrame {
  const CompiledExpression* code;
  PointerList parents;
  std::uint32_t parentCount;
  std::int32_t position;
  std::uint32_t base;
  std::int32_t depth;
  bool integralJustPushed;
  std::int32_t integralValue;
  bool hasVariable;   // literal 0 is x, of the variable's units; else a plain literal
  UnitPowers variable;
  ObjectRecord* function;  // whose code this is; null for the code analysed
};

// The units a function gives for an argument's units, found once an analysis.
struct CallUnits {
  ObjectRecord* function;
  UnitPowers argument;
  friend bool operator==(const CallUnits&, const CallUnits&) = default;
};
struct CallUnitsHash {
  std::size_t operator()(const CallUnits& call) const {
    std::size_t hash = std::hash<const void*>()(call.function);
    for (std::int32_t power : {call.argument.anglePower, call.argument.lengthPower, call.argument.inconsistent}) {
      hash = hash * 1000003u ^ std::hash<std::int32_t>()(power);
    }
    return hash;
  }
};

// The units of the code's result. A call of a function analyses the function's code for the
// argument's units, and the functions it calls in turn: the codes wait in a list of their own,
// so that calls nest as deep as functions are defined through each other without the call
// stack, and each function is analysed once for each argument's units it is called with.
UnitPowers UnitsOfCodeOrThrow(const CompiledExpression& code, PointerList parents, const UnitPowers* variableUnits) {
  const ExpressionObjectAccess& objects = ExpressionObjects();
  GrowingArray<UnitsFrame> frames;
  GrowingArray<UnitPowers> units;
  std::unordered_map<CallUnits, UnitPowers, CallUnitsHash> known;
  const UnitsFrame analysed{&code,   parents, PointerListLength(parents), 0, 0, 0, false, 0, variableUnits != nullptr,
                            variableUnits != nullptr ? *variableUnits : kDimensionless, nullptr};
  std::uint32_t reserved = 0;
  // The stack of units grows by half again when it must, so that deep calls copy it seldom.
  const auto reserveUnits = [&units, &reserved](std::uint32_t wanted) {
    if (wanted <= reserved) return true;
    const std::uint32_t grown = wanted + wanted / 2;
    if (!units.Reserve(grown)) return false;
    reserved = grown;
    return true;
  };
  if (!reserveUnits(kExpressionStackSize) || !frames.Append(analysed)) throw std::bad_alloc();
  UnitPowers result = kInconsistent;
  for (;;) {
    UnitsFrame& frame = frames.Back();
    UnitPowers* stack = &units[frame.base];
    bool ended = frame.position >= frame.code->codeLength;
    result = ended && frame.depth > 0 ? stack[frame.depth - 1] : kInconsistent;
    if (!ended) {
      const ExpressionToken token = frame.code->code[frame.position++];
      const ExpressionToken index = IndexOf(token);
      const bool pushes = ClassOf(token) >= kClassLiteral && ClassOf(token) <= kClassParentValue;
      const bool wasIntegral = frame.integralJustPushed;
      frame.integralJustPushed = false;
      // Unless the token is taken, the code ends here, inconsistent.
      ended = true;
      switch (pushes && frame.depth == kExpressionStackSize ? kClassMask : ClassOf(token)) {
        case kClassLiteral:
          if (index >= frame.code->literalCount) break;
          ended = false;
          if (index == 0 && frame.hasVariable) {
            stack[frame.depth++] = frame.variable;
            break;
          }
          stack[frame.depth++] = kDimensionless;
          if (const double v = frame.code->literals[index]; std::floor(v) == v && std::fabs(v) < kIntegralLiteralLimit) {
            frame.integralJustPushed = true;
            frame.integralValue = static_cast<std::int32_t>(v);
          }
          break;
        case kClassAngleLiteral:
          stack[frame.depth++] = UnitPowers{1, 0, 0};
          ended = false;
          break;
        case kClassLengthLiteral:
          stack[frame.depth++] = UnitPowers{0, 1, 0};
          ended = false;
          break;
        case kClassParentValue:
          if (index >= frame.parentCount) break;
          stack[frame.depth++] = objects.dimensions(static_cast<const ObjectRecord*>(PointerListAt(frame.parents, index)));
          ended = false;
          break;
        case kClassFunctionCall: {
          if (index >= frame.parentCount || frame.depth == 0) break;
          ended = false;
          auto* function = static_cast<ObjectRecord*>(PointerListAt(frame.parents, index));
          const std::uint32_t top = frame.base + static_cast<std::uint32_t>(frame.depth) - 1;
          const UnitPowers argument = units[top];
          const auto found = known.find(CallUnits{function, argument});
          if (found != known.end()) {
            units[top] = found->second;
            break;
          }
          CalculationParts parts{};
          // The units grow before the frames: what frame names stays in place until the call
          // is put on top of it.
          if (!objects.calculationParts(function, &parts)) {
            units[top] = kInconsistent;
            break;
          }
          if (!reserveUnits(top + 1 + kExpressionStackSize) ||
              !frames.Append(UnitsFrame{parts.code, parts.parents, PointerListLength(parts.parents), 0, top + 1, 0, false,
                                        0, true, argument, function})) {
            throw std::bad_alloc();
          }
          break;
        }
        case kClassOperator:
          ended = false;
          if (token == kTokenNegate || token > kTokenNegate) break;
          if (frame.depth < 2) {
            ended = true;
            break;
          }
          --frame.depth;
          stack[frame.depth - 1] = Binary(token, stack[frame.depth - 1], stack[frame.depth], wasIntegral, frame.integralValue);
          break;
        case kClassFunction:
          if (frame.depth == 0) break;
          ended = false;
          stack[frame.depth - 1] = OfFunction(index, stack[frame.depth - 1]);
          break;
        default:
          break;
      }
      if (!ended) continue;
    }
    // The code's units are known: they go to the call that waits on them.
    const UnitsFrame done = frames.Back();
    frames.Pop();
    if (frames.Empty()) return result;
    if (done.function != nullptr) known[CallUnits{done.function, done.variable}] = result;
    UnitsFrame& caller = frames.Back();
    units[caller.base + static_cast<std::uint32_t>(caller.depth) - 1] = result;
  }
}

// The units of the code's result, told apart from memory running out on the way: the frames and
// the stack of units fail through their own checks, the table of calls' units by its exception.
// False when memory runs out on the way: the units are then not known at all, which is not the
// same as units that do not agree.
bool UnitsOfCode(const CompiledExpression& code, PointerList parents, const UnitPowers* variableUnits,
                 UnitPowers* found) {
  *found = kInconsistent;
  try {
    *found = UnitsOfCodeOrThrow(code, parents, variableUnits);
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

}  // namespace

[[nodiscard]] ResultCode AnalyzeExpressionUnits(CompiledExpression* code, PointerList parents,
                                                const UnitPowers* variableUnits) {
  return UnitsOfCode(*code, parents, variableUnits, &code->units) ? kResultSuccess : kResultOutOfMemory;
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
