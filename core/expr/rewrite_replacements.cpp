// The replacement steps of the rewrite engine: the code a matched rule puts in place of what it
// matched (literals, inlined calls, binomial powers, cancelled factors), and the splicing of it
// into the expression.
#include <cmath>
#include <cstring>

#include "core/expr/expression_evaluator.h"
#include "core/expr/number_tokens.h"
#include "core/expr/rewrite_engine_parts.h"
#include "core/foundation/growing_array.h"

namespace rewrite_engine_parts {

// ---- Replacements ----

bool RewriteEngine::AppendLiteral(double value, TokenBuffer* out, ExpressionToken literalClass) {
  if (!std::isfinite(value)) {
    // A folded number that overflowed or has no value: the code is left to the numeric derivative.
    Raise(kGaveUp);
    return false;
  }
  if (value == 0) value = 0;  // no negative zero
  std::int32_t index = variable_ ? 1 : 0;
  while (index < code_->literalCount && code_->literals[index] != value) ++index;
  if (index == code_->literalCount) {
    if (index >= kMaxRewriteLiterals) {
      Raise(kLiteralsFull);
      return false;
    }
    if (index >= literalCapacity_) {
      const std::int32_t capacity = literalCapacity_ < 16 ? 16 : literalCapacity_ * 2;
      if (!GrowCoreRecords(&code_->literals, static_cast<std::size_t>(capacity))) {
        Raise(kOutOfMemory);
        return false;
      }
      literalCapacity_ = capacity;
    }
    code_->literals[code_->literalCount++] = value;
  }
  if (!out->Append(static_cast<ExpressionToken>(literalClass | index))) {
    Raise(kOutOfMemory);
    return false;
  }
  return true;
}

bool RewriteEngine::Inline(const Match& match, TokenBuffer* out) {
  CalculationParts parts{};
  if (!ExpressionObjects().calculationParts(match.called, &parts)) {
    Raise(kGaveUp);
    return false;
  }
  const CompiledExpression& callee = *parts.code;
  for (std::int32_t i = 0; i < callee.codeLength; ++i) {
    const ExpressionToken token = callee.code[i];
    const ExpressionToken tokenClass = ClassOf(token);
    bool ok = true;
    if (token == kClassLiteral) {
      ok = AppendSpan(match.bound[0], out);
    } else if (tokenClass == kClassLiteral || tokenClass == kClassAngleLiteral || tokenClass == kClassLengthLiteral) {
      if (IndexOf(token) >= callee.literalCount) {
        Raise(kGaveUp);
        return false;
      }
      if (!AppendLiteral(callee.literals[IndexOf(token)], out, tokenClass)) return false;
    } else if (tokenClass == kClassParentValue || tokenClass == kClassFunctionCall) {
      void* parent = PointerListAt(parts.parents, IndexOf(token));
      int index = PointerListIndexOf(*parents_, parent);
      if (index < 0) {
        if (!PointerListAppend(parents_, parent)) {
          Raise(kOutOfMemory);
          return false;
        }
        index = PointerListLength(*parents_) - 1;
      }
      if (parent == nullptr || index > static_cast<int>(kIndexMask)) {
        Raise(kGaveUp);
        return false;
      }
      ok = out->Append(static_cast<ExpressionToken>(tokenClass | index));
    } else {
      ok = out->Append(token);
    }
    if (!ok) {
      Raise(kOutOfMemory);
      return false;
    }
  }
  return true;
}

// base ^ exponent as one factor of a product: left out for exponent 0, bare for 1.
bool RewriteEngine::AppendPower(Span base, std::int32_t exponent, std::int32_t* factors, TokenBuffer* out) {
  if (exponent == 0) return true;
  if (!AppendSpan(base, out)) return false;
  if (exponent != 1 && (!AppendLiteral(exponent, out) || !out->Append(kTokenPower))) return false;
  return ++*factors == 1 || out->Append(kTokenTimes);
}

// Expands (B + A)^n binomially, adding C(n, i) * A^i * B^(n-i) term by term, left to right.
bool RewriteEngine::Binomial(const Match& match, TokenBuffer* out) {
  const auto n = static_cast<std::int32_t>(match.reg[0]);
  const Span a = match.bound[0];
  const Span b = match.bound[1];
  std::int64_t coefficient = 1;
  for (std::int32_t i = 0; i <= n; ++i) {
    if (i > 0) coefficient = coefficient * (n - i + 1) / i;
    std::int32_t factors = 0;
    if (!AppendPower(b, n - i, &factors, out) || !AppendPower(a, i, &factors, out)) break;
    if (coefficient != 1) {
      if (!AppendLiteral(static_cast<double>(coefficient), out)) return false;
      if (++factors > 1 && !out->Append(kTokenTimes)) break;
    }
    if (i > 0 && !out->Append(kTokenPlus)) break;
  }
  if (!out->ok()) Raise(kOutOfMemory);
  return out->ok() && status_ < kGaveUp;
}

// The chain without one of its items: the item goes with the operator after it, or for the
// leftmost item with the operator after its right neighbour. False when the item is the chain.
bool RewriteEngine::AppendWithout(Span chain, ExpressionToken op, Span item, TokenBuffer* out) {
  ChainWalker walker(code_->code, op, chain, &work_);
  Span current;
  Span previous;
  std::int32_t droppedOperator = -1;
  while (walker.Next(&current)) {
    if (current == item) {
      if (!walker.Done()) {
        droppedOperator = item.end() + 1;
      } else if (previous.length > 0) {
        droppedOperator = previous.end() + 1;
      }
      break;
    }
    previous = current;
  }
  if (droppedOperator < 0) return false;
  for (std::int32_t i = chain.start; i <= chain.end(); ++i) {
    if ((i >= item.start && i <= item.end()) || i == droppedOperator) continue;
    if (!out->Append(code_->code[i])) return false;
  }
  return true;
}

bool RewriteEngine::AppendReplacing(Span whole, Span part, const TokenBuffer& with, TokenBuffer* out) {
  return AppendSpan(Span{whole.start, part.start - whole.start}, out) && out->AppendRange(with.data(), with.length()) &&
         AppendSpan(Span{part.end() + 1, whole.end() - part.end()}, out);
}

// Cancels a shared power: a term T of B carries X^m and A carries X^n. The quotient becomes
// T'/A', plus R/A when B has more terms than T (R being the rest of B); T' swaps X^m for X^(m-n)
// and A' drops X^n (leaving no division when X^n was the whole of A).
bool RewriteEngine::Cancel(const Match& match, TokenBuffer* out) {
  const CancelPlan& plan = match.cancel;
  Span base;
  Span termExponent;
  Span denominatorExponent;
  SplitPower(plan.termFactor, &base, &termExponent);
  Span unusedBase;
  SplitPower(plan.denominatorFactor, &unusedBase, &denominatorExponent);
  const bool termNumeric = termExponent.length == 0 || IsNumberSpan(termExponent);
  const bool denominatorNumeric = denominatorExponent.length == 0 || IsNumberSpan(denominatorExponent);

  TokenBuffer factor;
  bool ok = true;
  if (termNumeric && denominatorNumeric) {
    const double m = termExponent.length == 0 ? 1 : NumberAt(termExponent.start);
    const double n = denominatorExponent.length == 0 ? 1 : NumberAt(denominatorExponent.start);
    const double difference = m - n;
    if (difference == 0) {
      ok = AppendLiteral(1, &factor);
    } else {
      ok = AppendSpan(base, &factor) &&
           (difference == 1 || (AppendLiteral(difference, &factor) && factor.Append(kTokenPower)));
    }
  } else {
    ok = AppendSpan(base, &factor) &&
         (termExponent.length > 0 ? AppendSpan(termExponent, &factor) : AppendLiteral(1, &factor)) &&
         (denominatorExponent.length > 0 ? AppendSpan(denominatorExponent, &factor) : AppendLiteral(1, &factor)) &&
         factor.Append(kTokenNegate) && factor.Append(kTokenPlus) && factor.Append(kTokenPower);
  }
  if (!ok || !factor.ok()) {
    if (!factor.ok()) Raise(kOutOfMemory);
    return false;
  }

  ok = AppendReplacing(plan.term, plan.termFactor, factor, out);
  if (ok && !(plan.denominatorFactor == plan.denominator)) {
    ok = AppendWithout(plan.denominator, kTokenTimes, plan.denominatorFactor, out) && out->Append(kTokenDivide);
  }
  if (ok && !(plan.term == plan.numerator)) {
    ok = AppendWithout(plan.numerator, kTokenPlus, plan.term, out) && AppendSpan(plan.denominator, out) &&
         out->Append(kTokenDivide) && out->Append(kTokenPlus);
  }
  if (!out->ok()) Raise(kOutOfMemory);
  return ok && out->ok();
}

bool RewriteEngine::BuildRuleReplacement(const RuleWord* words, const Match& match, TokenBuffer* out) {
  const double a = match.reg[0];
  const double b = match.reg[1];
  for (; *words != kRuleEnd; ++words) {
    const RuleWord word = *words;
    bool ok = true;
    switch (word) {
      case kSameA:
      case kSameB:
      case kSameC: ok = AppendSpan(match.bound[word - kSameA], out); break;
      case kPlainA:
      case kPlainB:
      case kPlainC: ok = AppendLiteral(match.reg[word - kPlainA], out); break;
      case kSumAB: ok = AppendLiteral(a + b, out); break;
      case kProductAB: ok = AppendLiteral(a * b, out); break;
      case kDifferenceBA: ok = AppendLiteral(b - a, out); break;
      case kQuotientBA: ok = AppendLiteral(b / a, out); break;
      case kPowerBA: {
        double power = 0;
        if (b < 0 && std::floor(a) != a) {
          if (!PowerOfNegativeBase(b, a, &power)) power = NAN;
        } else {
          power = std::pow(b, a);
        }
        ok = AppendLiteral(power, out);
        break;
      }
      case kMinusOne: ok = AppendLiteral(-1, out); break;
      case kZero:
      case kOne:
      case kTwo:
      case kTen:
      case kEulerNumber: {
        ok = AppendLiteral(RuleConstantValue(word), out);
        break;
      }
      case kRegisterA: ok = AppendLiteral(a, out); break;
      case kRegisterAPlusOne: ok = AppendLiteral(a + 1, out); break;
      case kRegisterANegated: ok = AppendLiteral(-a, out); break;
      case kCarriedOperator:
        if (match.carried != 0) ok = out->Append(match.carried);
        break;
      case kInline: ok = Inline(match, out); break;
      case kBinomial: ok = Binomial(match, out); break;
      case kCancel: ok = Cancel(match, out); break;
      default: ok = out->Append(word); break;
    }
    if (!ok || !out->ok()) {
      if (!out->ok()) Raise(kOutOfMemory);
      if (status_ < kGaveUp) Raise(kGaveUp);
      return false;
    }
  }
  return true;
}

// Before a replacement adds literals to a table close to full, the unused ones are dropped: the
// matched code is still in place, so every literal it refers to stays.
void RewriteEngine::MakeRoomForLiterals(const RuleWord* words, const Match& match) {
  std::int32_t needed = 0;
  for (; *words != kRuleEnd; ++words) {
    if (*words == kInline) {
      CalculationParts parts{};
      if (ExpressionObjects().calculationParts(match.called, &parts)) needed += parts.code->literalCount;
    } else if (*words == kBinomial) {
      needed += 2 * (static_cast<std::int32_t>(match.reg[0]) + 1);
    } else if (*words == kCancel) {
      needed += 2;
    } else if (*words >= kPlainA && *words <= kRegisterANegated) {
      needed += 1;
    }
  }
  if (code_->literalCount + needed <= kMaxRewriteLiterals) return;
  DropUnusedLiterals(code_, variable_);
  if (code_->literals == nullptr) literalCapacity_ = 0;
}

// Puts the replacement where the matched span began; answers the position of its last token.
std::int32_t RewriteEngine::ReplaceSpan(std::int32_t start, std::int32_t node, const TokenBuffer& replacement) {
  const std::int32_t removed = node - start + 1;
  const std::int32_t length = code_->codeLength - removed + replacement.length();
  if (length > kMaxCodeLength) {
    Raise(kGaveUp);
    return -1;
  }
  if (!Reserve(length)) return -1;
  work_ += code_->codeLength - node + replacement.length();
  ExpressionToken* code = code_->code;
  std::memmove(code + start + replacement.length(), code + node + 1,
               sizeof(ExpressionToken) * static_cast<std::size_t>(code_->codeLength - node - 1));
  std::memcpy(code + start, replacement.data(),
              sizeof(ExpressionToken) * static_cast<std::size_t>(replacement.length()));
  code_->codeLength = length;
  return start + replacement.length() - 1;
}

}  // namespace rewrite_engine_parts
