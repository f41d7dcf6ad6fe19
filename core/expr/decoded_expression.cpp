#include "core/expr/decoded_expression.h"

#include <algorithm>
#include <iterator>

#include "core/foundation/memory.h"

namespace {

// Binary operators by the low bits of their token; withLiteral takes a literal as right operand,
// ofLiterals pushes a literal first and takes another.
struct BinaryRow {
  ExpressionToken token;
  DecodedOperation plain;
  DecodedOperation withLiteral;
  DecodedOperation ofLiterals;
};
constexpr BinaryRow kBinarySteps[] = {
    /* 0 + */ {kTokenPlus, kStepAdd, kStepAddLiteral, kStepAddLiterals},
    /* 1 - */ {kTokenMinus, kStepSubtract, kStepSubtractLiteral, kStepSubtractLiterals},
    /* 2 * */ {kTokenTimes, kStepMultiply, kStepMultiplyLiteral, kStepMultiplyLiterals},
    /* 3 / */ {kTokenDivide, kStepDivide, kStepDivideLiteral, kStepDivideLiterals},
    /* 4 ^ */ {kTokenPower, kStepPower, kStepPowerLiteral, kStepPowerLiterals},
};
static_assert(std::size(kBinarySteps) == kTokenPower - kTokenPlus + 1);

// Functions by index; the derivative marker and later indices are skipped, as they are not evaluated.
struct FunctionRow {
  ExpressionFunction function;
  DecodedOperation plain;
  DecodedOperation ofLiteral;
};
constexpr FunctionRow kFunctionSteps[] = {
    /*  0 */ {kFunctionSin, kStepSin, kStepSinOfLiteral},
    /*  1 */ {kFunctionCos, kStepCos, kStepCosOfLiteral},
    /*  2 */ {kFunctionTan, kStepTan, kStepTanOfLiteral},
    /*  3 */ {kFunctionArcsin, kStepArcsin, kStepArcsinOfLiteral},
    /*  4 */ {kFunctionArccos, kStepArccos, kStepArccosOfLiteral},
    /*  5 */ {kFunctionArctan, kStepArctan, kStepArctanOfLiteral},
    /*  6 */ {kFunctionAbs, kStepAbs, kStepAbsOfLiteral},
    /*  7 */ {kFunctionSqrt, kStepSqrt, kStepSqrtOfLiteral},
    /*  8 */ {kFunctionLn, kStepLn, kStepLnOfLiteral},
    /*  9 */ {kFunctionLog, kStepLog, kStepLogOfLiteral},
    /* 10 */ {kFunctionSgn, kStepSgn, kStepSgnOfLiteral},
    /* 11 */ {kFunctionRound, kStepRound, kStepRoundOfLiteral},
    /* 12 */ {kFunctionTrunc, kStepTrunc, kStepTruncOfLiteral},
};
static_assert(std::size(kFunctionSteps) == kFunctionDerivative);

bool IsBinaryOperator(ExpressionToken token) { return token >= kTokenPlus && token <= kTokenPower; }
bool IsEvaluatedFunction(ExpressionToken token) {
  return ClassOf(token) == kClassFunction && IndexOf(token) < std::size(kFunctionSteps);
}

DecodedStep Step(DecodedOperation operation, std::int32_t slot, ExpressionToken operand, ExpressionToken second = 0) {
  return DecodedStep{operation, static_cast<std::uint8_t>(slot), operand, second};
}

}  // namespace

ExpressionDecoder::ExpressionDecoder(const CompiledExpression& code, bool parentsGiven)
    : code_(code.code),
      codeLength_(code.codeLength),
      literalCount_(static_cast<std::uint32_t>(code.literalCount)),
      parentsGiven_(parentsGiven) {}

std::int32_t ExpressionDecoder::Decode(DecodedStep* steps, std::int32_t capacity) {
  std::int32_t count = 0;
  for (;;) {
    if (position_ >= codeLength_) {
      steps[count++] = Step(depth_ == 0 ? kStepFail : kStepFinish, 0, 0);
      return count;
    }
    if (count == capacity - 1) {
      steps[count++] = Step(kStepResume, 0, 0);
      return count;
    }
    if (!DecodeToken(&steps[count])) continue;
    if (steps[count++].operation == kStepFail) return count;
  }
}

// Decodes the token at the position (with the one after it when they make one step); false when
// the token is skipped. The tests are those evaluation would make, in the same order.
bool ExpressionDecoder::DecodeToken(DecodedStep* step) {
  const ExpressionToken token = code_[position_++];
  const ExpressionToken index = IndexOf(token);
  *step = Step(kStepFail, 0, 0);
  switch (ClassOf(token)) {
    case kClassLiteral:
    case kClassAngleLiteral:
    case kClassLengthLiteral: {
      if (index >= literalCount_ || depth_ == kExpressionStackSize) return true;
      if (ClassOf(token) == kClassLiteral && FusePlainLiteral(index, step)) return true;
      const DecodedOperation operation = ClassOf(token) == kClassLiteral        ? kStepPushLiteral
                                         : ClassOf(token) == kClassAngleLiteral ? kStepPushAngleLiteral
                                                                                : kStepPushLengthLiteral;
      *step = Step(operation, depth_++, index);
      return true;
    }
    case kClassOperator:
      if (IsBinaryOperator(token)) {
        if (depth_ < 2) return true;
        *step = Step(kBinarySteps[token - kTokenPlus].plain, --depth_, 0);
        return true;
      }
      if (token != kTokenNegate) return false;
      if (depth_ == 0) return true;
      *step = Step(kStepNegate, 0, 0);
      return true;
    case kClassFunction:
      if (depth_ == 0) return true;
      if (!IsEvaluatedFunction(token)) return false;
      *step = Step(kFunctionSteps[index].plain, 0, 0);
      return true;
    case kClassParentValue:
    case kClassFunctionCall:
      if (!parentsGiven_) return true;
      readsParents_ = true;
      if (ClassOf(token) == kClassParentValue) {
        if (depth_ == kExpressionStackSize) return true;
        *step = Step(kStepPushParent, depth_++, index);
      } else {
        if (depth_ == 0) return true;
        // The call's slot is the stack's depth with its argument on top: the values below the
        // argument stay in the slots under it while the function runs.
        *step = Step(kStepCallFunction, depth_, index);
      }
      return true;
    default:
      return true;
  }
}

// A plain literal with the operator, second literal and operator, or unary operation that
// follows it as one step; false when none follows.
bool ExpressionDecoder::FusePlainLiteral(ExpressionToken index, DecodedStep* step) {
  const ExpressionToken next = TokenAt(position_);
  const ExpressionToken afterNext = TokenAt(position_ + 1);
  if (IsPlainLiteral(next) && depth_ + 1 < kExpressionStackSize && IsBinaryOperator(afterNext)) {
    *step = Step(kBinarySteps[afterNext - kTokenPlus].ofLiterals, depth_++, index, IndexOf(next));
    position_ += 2;
    return true;
  }
  if (IsBinaryOperator(next) && depth_ >= 1) {
    *step = Step(kBinarySteps[next - kTokenPlus].withLiteral, 0, 0, index);
    ++position_;
    return true;
  }
  if (next == kTokenNegate || IsEvaluatedFunction(next)) {
    *step =
        Step(next == kTokenNegate ? kStepNegateOfLiteral : kFunctionSteps[IndexOf(next)].ofLiteral, depth_++, index);
    ++position_;
    return true;
  }
  return false;
}

bool DecodeCompiledExpression(CompiledExpression* code) {
  FreeCoreMemory(code->decoded);
  code->decoded = nullptr;
  // One step a token at most, and the last step.
  const std::int32_t capacity = std::max(code->codeLength, 1) + 1;
  auto* decoded = static_cast<DecodedExpression*>(
      AllocCoreMemory(sizeof(DecodedExpression) + static_cast<std::size_t>(capacity) * sizeof(DecodedStep), 0));
  if (decoded == nullptr) return false;
  ExpressionDecoder decoder(*code, true);
  const std::int32_t stepCount = decoder.Decode(reinterpret_cast<DecodedStep*>(decoded + 1), capacity);
  *decoded =
      DecodedExpression{code->code, code->codeLength, code->literalCount, decoder.ReadsParents() ? 1 : 0, stepCount};
  code->decoded = decoded;
  return true;
}
