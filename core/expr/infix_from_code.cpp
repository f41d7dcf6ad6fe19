#include "core/expr/infix_from_code.h"

#include <cstdio>
#include <cstring>

#include "core/expr/number_tokens.h"
#include "core/foundation/growing_array.h"
#include "core/foundation/memory.h"
#include "core/model/sketch/units.h"

namespace {

class InfixWriter {
 public:
  InfixWriter(const CompiledExpression& code, bool variableAtZero, TokenBuffer* output)
      : code_(code), variableAtZero_(variableAtZero), output_(output) {}
  bool Write(std::int32_t position, ExpressionToken parentOperator, bool enclose);

 private:
  // Still to be written: the subtree ending at position below the operator in token (0: none),
  // enclosed or not; or, when putOnly, the token itself.
  struct Pending {
    std::int32_t position;
    ExpressionToken token;
    bool enclose;
    bool putOnly;
  };
  bool Expand(const Pending& item, GrowingArray<Pending>* pending);
  bool WriteLiteral(ExpressionToken token);
  bool Put(ExpressionToken token) { return output_->Append(token); }

  const CompiledExpression& code_;
  bool variableAtZero_;  // a function's literal 0 is its variable
  TokenBuffer* output_;
};

bool InfixWriter::WriteLiteral(ExpressionToken token) {
  const std::int32_t index = IndexOf(token);
  if (index >= code_.literalCount) return true;
  const double value = code_.literals[index];
  switch (ClassOf(token)) {
    case kClassLiteral:
      if (index == 0 && variableAtZero_) return Put(kTokenVariable);
      if (value == kCalculatorPi) return Put(kTokenPi);
      if (value == kCalculatorE) return Put(kTokenE);
      return AppendNumberAsTokens(value, output_);
    case kClassAngleLiteral: {
      const std::int32_t unit = SketchAngleUnit();
      // Degrees are written as directed degrees, which keep their sign when read back.
      return AppendNumberAsTokens(
          RadiansToSketchAngle(value, true), output_,
          static_cast<ExpressionToken>(kTokenAngleUnit + (unit == kAngleDegrees ? kAngleDirectedDegrees : unit)));
    }
    default:
      return AppendNumberAsTokens(PixelsToSketchLength(value), output_,
                                  static_cast<ExpressionToken>(kTokenLengthUnit + SketchLengthUnit()));
  }
}

// Writes the subtree ending at a position, keeping what is still to be written on an explicit
// stack (a chain such as 1+1+...+1 nests as deep as it is long): a subtree to write, or one token
// to put. Items are pushed in the reverse of the order they are written in.
bool InfixWriter::Write(std::int32_t position, ExpressionToken parentOperator, bool enclose) {
  GrowingArray<Pending> pending;
  if (!pending.Append(Pending{position, parentOperator, enclose, false})) return false;
  while (!pending.Empty()) {
    const Pending item = pending.Back();
    pending.Pop();
    if (item.putOnly) {
      if (!Put(item.token)) return false;
      continue;
    }
    if (!Expand(item, &pending)) return false;
  }
  return true;
}

bool InfixWriter::Expand(const Pending& item, GrowingArray<Pending>* pending) {
  if (item.position < 0) return true;
  const auto put = [pending](ExpressionToken token) { return pending->Append(Pending{0, token, false, true}); };
  const auto write = [pending](std::int32_t at, ExpressionToken parent, bool enclose) {
    return pending->Append(Pending{at, parent, enclose, false});
  };
  const ExpressionToken token = code_.code[item.position];
  const ExpressionToken tokenClass = ClassOf(token);
  if (IsBinaryOperatorToken(token)) {
    const std::int32_t secondEnd = item.position - 1;
    const std::int32_t firstEnd = secondEnd - PostfixOperandSpan(code_.code, secondEnd);
    const bool parenthesised = item.enclose || OperatorNeedsParentheses(token, item.token);
    // Sums and products read nearest operand first; the others in code order, with the operand
    // on the side where the operator does not associate enclosed when it is the same operator:
    // a-(b-c), a/(b/c), (a^b)^c.
    const bool commutes = token == kTokenPlus || token == kTokenTimes;
    const std::int32_t leading = commutes ? secondEnd : firstEnd;
    const std::int32_t trailing = commutes ? firstEnd : secondEnd;
    const auto same = [&](std::int32_t end) { return !commutes && code_.code[end] == token; };
    const bool encloseLeading = token == kTokenPower && same(leading);
    const bool encloseTrailing = token != kTokenPower && same(trailing);
    return (!parenthesised || put(kTokenCloseParenthesis)) && write(trailing, token, encloseTrailing) && put(token) &&
           write(leading, token, encloseLeading) && (!parenthesised || Put(kTokenOpenParenthesis));
  }
  if (token == kTokenNegate) {
    const bool parenthesised = item.enclose || OperatorNeedsParentheses(token, item.token);
    return (!parenthesised || put(kTokenCloseParenthesis)) && write(item.position - 1, token, false) &&
           (!parenthesised || Put(kTokenOpenParenthesis)) && Put(kTokenNegate);
  }
  if (tokenClass == kClassFunction || tokenClass == kClassFunctionCall) {
    return put(kTokenCloseParenthesis) && write(item.position - 1, 0, false) && Put(token);
  }
  if (tokenClass == kClassLiteral || tokenClass == kClassAngleLiteral || tokenClass == kClassLengthLiteral) {
    return WriteLiteral(token);
  }
  if (tokenClass == kClassParentValue) return Put(token);
  return true;
}

}  // namespace

bool OperatorNeedsParentheses(ExpressionToken operatorToken, ExpressionToken parentOperator) {
  if (operatorToken == parentOperator) return false;
  if (operatorToken == 0) return true;
  if (parentOperator == 0) return false;
  return PrecedenceRelation(PrecedenceClass(operatorToken), PrecedenceClass(parentOperator)) != kRelationShift;
}

bool AppendNumberAsTokens(double value, TokenBuffer* output, ExpressionToken unit) {
  char text[32];
  std::snprintf(text, sizeof text, "%.7g", value);
  const bool hasExponent = std::strchr(text, 'e') != nullptr;
  if (hasExponent && !output->Append(kTokenOpenParenthesis)) return false;
  bool inExponent = false;
  bool exponentDigitSeen = false;
  for (int i = 0; text[i] != '\0' && i < 20; ++i) {
    const char c = text[i];
    bool ok = true;
    if (c == '.' || c == ',') {
      ok = output->Append(kTokenDecimalPoint);
    } else if (c >= '0' && c <= '9') {
      // The exponent's leading zeros are left out: e-07 is written 10 ^ -7.
      if (inExponent && !exponentDigitSeen && c == '0') continue;
      if (inExponent) exponentDigitSeen = true;
      ok = output->Append(static_cast<ExpressionToken>(c - '0'));
    } else if (c == '-') {
      ok = output->Append(kTokenNegate);
    } else if (c == 'e') {
      inExponent = true;
      // The unit follows the mantissa: only a number directly before it takes a unit.
      const ExpressionToken timesTen[] = {kTokenTimes, 1, 0, kTokenPower};
      ok = (unit == 0 || output->Append(unit)) && output->AppendRange(timesTen, 4);
    }
    // A "+" after the exponent marker is left out.
    if (!ok) return false;
  }
  if (hasExponent) return output->Append(kTokenCloseParenthesis);
  return unit == 0 || output->Append(unit);
}

[[nodiscard]] ResultCode CodeToInfixTokens(ExpressionDefinition* definition, const CompiledExpression& code) {
  TokenBuffer output;
  InfixWriter writer(code, IsFunctionForm(definition->form), &output);
  if (!writer.Write(code.codeLength - 1, 0, false) || !output.ok()) return kResultOutOfMemory;
  const std::int32_t count = output.length();
  ExpressionToken* tokens = output.Release();
  if (tokens == nullptr) {
    tokens = AllocCoreRecords<ExpressionToken>(1, 0);
    if (tokens == nullptr) return kResultOutOfMemory;
  }
  FreeCoreMemory(definition->tokens);
  definition->tokens = tokens;
  definition->tokenCount = count;
  return kResultSuccess;
}
