// The evaluator's working form of compiled code: the postfix tokens decoded into a dense array of
// steps, one operation of a small dense set each, so that evaluation dispatches once a step. The
// stack depth before every token follows from the tokens alone, so the decoder checks it once,
// gives every step the stack slot it uses and turns damaged code into a failing step where
// evaluation stops. Values (literals, parents, sketch units) are still read as the steps run.
// The decoded form is an in-memory cache of the code, never stored.
#pragma once

#include <cstdint>

#include "core/expr/expression_tokens.h"

// A literal pushed and at once taken by what follows it is one step. Such steps come in pairs
// with the step they extend, the extended form first, so that the evaluator's case for it pushes
// the literal and falls through into the other.
enum DecodedOperation : std::uint8_t {
  kStepFail,    // the value is undefined
  kStepFinish,  // the top is the result unless it is NaN
  kStepResume,  // the steps so far are all there are room for; decoding goes on
  kStepPushLiteral,
  kStepPushAngleLiteral,
  kStepPushLengthLiteral,
  kStepPushParent,
  kStepCallFunction,
  kStepAdd,
  kStepSubtract,
  kStepMultiply,
  kStepDivide,
  kStepPower,
  // literal op second literal pushed; top = top op second literal.
  kStepAddLiterals,
  kStepAddLiteral,
  kStepSubtractLiterals,
  kStepSubtractLiteral,
  kStepMultiplyLiterals,
  kStepMultiplyLiteral,
  kStepDivideLiterals,
  kStepDivideLiteral,
  kStepPowerLiterals,
  kStepPowerLiteral,
  kStepNegateOfLiteral,
  kStepNegate,
  kStepSinOfLiteral,
  kStepSin,
  kStepCosOfLiteral,
  kStepCos,
  kStepTanOfLiteral,
  kStepTan,
  kStepArcsinOfLiteral,
  kStepArcsin,
  kStepArccosOfLiteral,
  kStepArccos,
  kStepArctanOfLiteral,
  kStepArctan,
  kStepAbsOfLiteral,
  kStepAbs,
  kStepSqrtOfLiteral,
  kStepSqrt,
  kStepLnOfLiteral,
  kStepLn,
  kStepLogOfLiteral,
  kStepLog,
  kStepSgnOfLiteral,
  kStepSgn,
  kStepRoundOfLiteral,
  kStepRound,
  kStepTruncOfLiteral,
  kStepTrunc,
  kStepOperationCount,
};

// slot: where a push keeps the value below the new top, and where a binary operator finds its
// left operand. operand: the literal or parent index pushed or called; second: the literal a
// binary operator takes as right operand.
struct DecodedStep {
  std::uint8_t operation;
  std::uint8_t slot;
  std::uint16_t operand;
  std::uint16_t second;
};

// The steps of one code, which they serve only while its token array, length and literal count
// are the ones they were decoded from.
struct DecodedExpression {
  const ExpressionToken* code;
  std::int32_t codeLength;
  std::int32_t literalCount;
  // The steps reach a parent value or a function call, which without parents is undefined.
  std::int32_t readsParents;
  std::int32_t stepCount;
};

// The steps follow the header in the same block.
inline const DecodedStep* DecodedSteps(const DecodedExpression* decoded) {
  return reinterpret_cast<const DecodedStep*>(decoded + 1);
}

// Decodes code a part at a time, in order.
class ExpressionDecoder {
 public:
  // Without parents a parent value or function call decodes as failing.
  ExpressionDecoder(const CompiledExpression& code, bool parentsGiven);
  // Writes at most capacity (at least 2) steps; the last one is kStepResume when more follow,
  // else kStepFinish or kStepFail. Returns the number written.
  std::int32_t Decode(DecodedStep* steps, std::int32_t capacity);
  bool ReadsParents() const { return readsParents_; }

 private:
  bool DecodeToken(DecodedStep* step);
  bool FusePlainLiteral(ExpressionToken index, DecodedStep* step);
  ExpressionToken TokenAt(std::int32_t position) const { return position < codeLength_ ? code_[position] : kTokenEnd; }
  bool IsPlainLiteral(ExpressionToken token) const {
    return ClassOf(token) == kClassLiteral && IndexOf(token) < literalCount_;
  }

  const ExpressionToken* code_;
  std::int32_t codeLength_;
  std::uint32_t literalCount_;
  bool parentsGiven_;
  bool readsParents_ = false;
  std::int32_t position_ = 0;
  std::int32_t depth_ = 0;
};

// Decodes the code into its decoded field, replacing what was there; false when out of memory,
// leaving the field null (the code still evaluates, decoding as it goes).
bool DecodeCompiledExpression(CompiledExpression* code);
