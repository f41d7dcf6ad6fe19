/*
 * Rewrites postfix code in place by pattern rules, derivatives included, until a whole pass
 * changes nothing. RunRewriteEngine starts Run, which repeats RewriteSubtree over the code; this
 * visits each node through ApplyRulesAtNode, where FindMatchingRule picks a rule and the matched
 * span gives way to its replacement. A Match carries what the pattern captured to the order tests
 * and the replacement. The status decides whether the walk goes on, and the work count, together
 * with limits on rewrites and passes, ends runs that do not settle.
 */
#include "core/expr/rewrite_engine.h"

#include <cmath>
#include <cstring>

#include "core/expr/expression_evaluator.h"
#include "core/expr/expression_objects.h"
#include "core/expr/in_place_buffer.h"
#include "core/expr/number_tokens.h"
#include "core/expr/postfix_code.h"
#include "core/expr/rewrite_engine_parts.h"
#include "core/expr/rewrite_rules.h"
#include "core/foundation/growing_array.h"
#include "core/foundation/memory.h"
#include "core/services/feedback.h"

namespace rewrite_engine_parts {

// Angle and length literals do not count as numbers. When the code has a variable, literal 0 is
// its place, so that index is refused as well.
bool RewriteEngine::IsNumber(std::int32_t position) const {
  if (position < 0) return false;
  const ExpressionToken token = code_->code[position];
  if (ClassOf(token) != kClassLiteral || IndexOf(token) >= code_->literalCount) return false;
  return !(variable_ && IndexOf(token) == 0);
}

bool RewriteEngine::Reserve(std::int32_t length) {
  if (length <= codeCapacity_) return true;
  // Doubles from at least 16, so a need of 40 tokens gives room for 64. The recorded capacity
  // changes only after the block has grown.
  std::int32_t capacity = codeCapacity_ < 16 ? 16 : codeCapacity_;
  while (capacity < length) capacity *= 2;
  if (!GrowCoreRecords(&code_->code, static_cast<std::size_t>(capacity))) {
    Raise(kOutOfMemory);
    return false;
  }
  codeCapacity_ = capacity;
  return true;
}

// ---- Order and factor tests ----

void RewriteEngine::SplitPower(Span factor, Span* base, Span* exponent) const {
  // In postfix the exponent ends just before the power token and the base just before the
  // exponent. A factor that is no power is its own base with an empty exponent, which
  // ProductDegree reads as degree 1.
  if (factor.length > 1 && code_->code[factor.end()] == kTokenPower) {
    *exponent = SpanEndingAt(factor.end() - 1);
    *base = SpanEndingAt(exponent->start - 1);
    return;
  }
  *base = factor;
  *exponent = Span{};
}

// Classes of a factor's base, which sorts factors: 0 anything else, 1 function or call,
// 2 variable, 3 parent, 4 angle, 5 length, 6 e, 7 pi, 8 other numbers (printed first).
ProductKey RewriteEngine::AnalyseFactor(Span factor) const {
  ProductKey key;
  SplitPower(factor, &key.base, &key.exponent);
  if (key.exponent.length > 0) {
    key.numericExponent = IsNumberSpan(key.exponent);
    key.exponentValue = key.numericExponent ? NumberAt(key.exponent.start) : 0;
  }
  const ExpressionToken last = code_->code[key.base.end()];
  // A function or call stands behind its argument, so the last token settles that class at any
  // length. The other named classes need a base of a single token.
  const ExpressionToken lastClass = ClassOf(last);
  if (lastClass == kClassFunction || lastClass == kClassFunctionCall) {
    key.baseClass = 1;
  } else if (key.base.length == 1) {
    // The bare class value is the token with index 0, the variable's place.
    if (variable_ && last == kClassLiteral) {
      key.baseClass = 2;
    } else if (lastClass == kClassParentValue) {
      key.baseClass = 3;
    } else if (lastClass == kClassAngleLiteral) {
      key.baseClass = 4;
    } else if (lastClass == kClassLengthLiteral) {
      key.baseClass = 5;
    } else if (IsNumber(key.base.start)) {
      const double value = NumberAt(key.base.start);
      key.baseClass = value == kCalculatorE ? 6 : value == kCalculatorPi ? 7 : 8;
    }
  }
  return key;
}

// Left is the factor analysed second (key 1), right the one nearer the node (key 0).
bool RewriteEngine::ProductOrderSwaps(const Match& match) const {
  // True means the pair is to be swapped. Factors that compare equal must give false, or the two
  // would be swapped back and forth without end.
  const ProductKey& left = match.keys[1];
  const ProductKey& right = match.keys[0];
  // Lower classes move left in the code: in 3 * x the left class 8 exceeds the variable's 2, so
  // the pair becomes x * 3.
  if (left.baseClass != right.baseClass) return left.baseClass > right.baseClass;
  int order = 0;
  if (left.baseClass == 1 || left.baseClass == 3) {
    const ExpressionToken leftToken = code_->code[left.base.end()];
    const ExpressionToken rightToken = code_->code[right.base.end()];
    if (leftToken != rightToken) {
      order = leftToken < rightToken ? -1 : 1;
    } else if (left.baseClass == 1) {
      // For the same function the arguments decide; they end one token before the function's own.
      order = Compare(SpanEndingAt(left.base.end() - 1), SpanEndingAt(right.base.end() - 1));
    } else {
      order = Compare(left.base, right.base);
    }
  } else if (left.baseClass == 0) {
    order = Compare(left.base, right.base);
  }
  if (order != 0) return order < 0;
  // With equal bases and numeric exponents the smaller power goes left, so x^3 beside x^2 swaps.
  if (left.numericExponent && right.numericExponent) return left.exponentValue > right.exponentValue;
  if (left.numericExponent != right.numericExponent) return left.numericExponent;
  return Compare(left.exponent, right.exponent) < 0;
}

// The degree of a term in the variable: of its first factor that is the variable or a power of
// it; a quotient's is its numerator's less its denominator's. Quotients inside quotients wait on
// an explicit stack, the numerator's degree worked out before the denominator's as a nested
// call would.
double RewriteEngine::TermDegree(Span term) {
  struct Quotient {
    Span denominator;
    double numeratorDegree;
    bool numeratorDone;
  };
  InPlaceBuffer<Quotient, 8> waiting;
  std::size_t count = 0;
  Span current = term;
  for (;;) {
    // Goes down the numerators, leaving each denominator on the stack. For x^3 / x the denominator
    // x waits while x^3 gives 3; then x gives 1, and the quotient's degree is 3 - 1 = 2.
    while (current.length > 1 && code_->code[current.end()] == kTokenDivide) {
      if (!waiting.Reserve(count + 1)) {
        Raise(kOutOfMemory);
        return 0;
      }
      const Span denominator = SpanEndingAt(current.end() - 1);
      waiting.Data()[count++] = Quotient{denominator, 0, false};
      current = SpanEndingAt(denominator.start - 1);
    }
    double degree = ProductDegree(current);
    // The degree just found belongs to a denominator when the top entry has its numerator done.
    // Closing that quotient may complete the denominator of the one around it, hence the loop.
    while (count > 0 && waiting.Data()[count - 1].numeratorDone) {
      degree = waiting.Data()[--count].numeratorDegree - degree;
    }
    if (count == 0) return degree;
    Quotient& quotient = waiting.Data()[count - 1];
    quotient.numeratorDegree = degree;
    // Marks that the next degree found at this depth is the denominator's, which is visited next.
    quotient.numeratorDone = true;
    current = quotient.denominator;
  }
}

double RewriteEngine::ProductDegree(Span term) const {
  if (!variable_) return 0;
  ChainWalker factors(code_->code, kTokenTimes, term, &work_);
  Span factor;
  while (factors.Next(&factor)) {
    Span base;
    Span exponent;
    SplitPower(factor, &base, &exponent);
    if (base.length != 1 || code_->code[base.start] != kClassLiteral) continue;
    if (exponent.length == 0) return 1;
    // An exponent that is not a plain number has no degree to compare, so all such powers share
    // kSymbolicDegree.
    return IsNumberSpan(exponent) ? NumberAt(exponent.start) : kSymbolicDegree;
  }
  return 0;
}

// The denominator ends just before the divide token and the numerator just before the denominator.
// For any other term both spans stay unset, so readers must test quotient first.
TermShape RewriteEngine::AnalyseTerm(Span term) const {
  TermShape shape;
  shape.whole = term;
  if (term.length > 1 && code_->code[term.end()] == kTokenDivide) {
    shape.quotient = true;
    shape.denominator = SpanEndingAt(term.end() - 1);
    shape.numerator = SpanEndingAt(shape.denominator.start - 1);
  }
  return shape;
}

// Left is the term analysed second (register b), right the one nearer the node (register a).
bool RewriteEngine::SumOrderSwaps(const Match& match) const {
  // Compares degrees first, which the term words of MatchWord left in the registers. As with
  // products, equal terms must answer false so that the swapping comes to rest.
  const TermShape& left = match.terms[1];
  const TermShape& right = match.terms[0];
  // The lower degree goes left in the code: x^2 + x swaps, as 2 exceeds 1.
  if (match.reg[1] != match.reg[0]) return match.reg[1] > match.reg[0];
  // At equal degree a quotient goes to the left of a term that is none.
  if (left.quotient != right.quotient) return right.quotient;
  if (!left.quotient) return Compare(left.whole, right.whole) < 0;
  if (IsNumberSpan(left.denominator) && IsNumberSpan(right.denominator)) {
    const double leftValue = NumberAt(left.denominator.start);
    const double rightValue = NumberAt(right.denominator.start);
    // The larger numeric denominator goes left, so x/2 + x/3 becomes x/3 + x/2.
    if (leftValue != rightValue) return leftValue < rightValue;
    return Compare(left.numerator, right.numerator) < 0;
  }
  const int order = Compare(left.denominator, right.denominator);
  if (order != 0) return order < 0;
  return Compare(left.numerator, right.numerator) < 0;
}

// Looks for a denominator factor whose base also occurs in some term of the numerator, and stops
// at the first. Bases are compared without exponents, so x^3 and x^2 share x. Numbers are passed
// over on both sides. One term containing the factor is enough; the others are not checked, and
// the plan is written only on success.
bool RewriteEngine::FindCommonFactor(Span numerator, Span denominator, CancelPlan* plan) const {
  ChainWalker denominatorFactors(code_->code, kTokenTimes, denominator, &work_);
  Span factorOfA;
  while (denominatorFactors.Next(&factorOfA)) {
    if (IsNumberSpan(factorOfA)) continue;
    Span baseOfA;
    Span unused;
    SplitPower(factorOfA, &baseOfA, &unused);
    ChainWalker terms(code_->code, kTokenPlus, numerator, &work_);
    Span term;
    while (terms.Next(&term)) {
      ChainWalker termFactors(code_->code, kTokenTimes, term, &work_);
      Span factor;
      while (termFactors.Next(&factor)) {
        if (IsNumberSpan(factor)) continue;
        Span base;
        SplitPower(factor, &base, &unused);
        if (SameSubexpression(base, baseOfA)) {
          *plan = CancelPlan{numerator, denominator, term, factor, factorOfA};
          return true;
        }
      }
    }
  }
  return false;
}

// ---- Matching ----

bool RewriteEngine::MatchWord(RuleWord word, std::int32_t* position, Match* match) {
  // Patterns are read from right to left. A word that takes tokens moves the caller's position
  // past them, while the tests ending in Here look without moving. A failed word may leave
  // captures half filled, which does no harm because each rule starts again from its own position.
  std::int32_t& p = *position;
  const ExpressionToken* code = code_->code;
  switch (word) {
    case kBindA:
    case kBindB:
    case kBindC: {
      const Span span = SpanEndingAt(p);
      if (span.length == 0) return false;
      match->bound[word - kBindA] = span;
      p -= span.length;
      return true;
    }
    // Needs the matching bind word earlier in the pattern and compares against the span stored
    // there.
    case kSameA:
    case kSameB:
    case kSameC: {
      const Span span = SpanEndingAt(p);
      if (span.length == 0 || !SameSubexpression(span, match->bound[word - kSameA])) return false;
      p -= span.length;
      return true;
    }
    case kNumberA:
    case kNumberB:
    case kNumberC:
    case kPlainA:
    case kPlainB:
    case kPlainC:
    case kNegativeA: {
      if (!IsNumber(p)) return false;
      const double value = NumberAt(p);
      const bool constant = value == kCalculatorPi || value == kCalculatorE;
      // Depends on the order of the words: number words come before plain ones, and the negative
      // word after those. Plain and negative words thus both refuse pi and e, which the number
      // words accept.
      if (word >= kPlainA && constant) return false;
      if (word == kNegativeA && !(value < 0)) return false;
      const int index = word == kNegativeA ? 0 : word >= kPlainA ? word - kPlainA : word - kNumberA;
      match->reg[index] = value;
      --p;
      return true;
    }
    case kAny: {
      const Span span = SpanEndingAt(p);
      if (span.length == 0) return false;
      p -= span.length;
      return true;
    }
    case kZero:
    case kOne:
    case kTwo:
    case kTen:
    case kEulerNumber: {
      if (!IsNumber(p) || NumberAt(p) != RuleConstantValue(word)) return false;
      --p;
      return true;
    }
    // Reads register 0, so a number word must have filled it before. Passes for the integers 2 to
    // 14.
    case kExponentBelow15:
      return IsInteger(match->reg[0]) && match->reg[0] > 1 && match->reg[0] < 15;
    case kIntegerHere:
      return IsNumber(p) && IsInteger(NumberAt(p));
    case kOddIntegerHere:
    case kEvenIntegerHere:
      // The remainder is compared with 0 rather than 1 because fmod keeps the sign: -3 gives -1,
      // which still counts as odd.
      return IsNumber(p) && IsInteger(NumberAt(p)) &&
             (std::fmod(NumberAt(p), 2) == 0) == (word == kEvenIntegerHere);
    case kPositiveNumberHere:
      return IsNumber(p) && NumberAt(p) > 0;
    case kNotSumHere:
      return p >= 0 && code[p] != kTokenPlus;
    case kNotProductHere:
      return p >= 0 && code[p] != kTokenTimes;
    case kParentHere:
      return p >= 0 && ClassOf(code[p]) == kClassParentValue;
    // Holds for a subexpression that is not the number 0 and whose own node fits no rule of the
    // current visit. Its operands are not tried. Nothing is consumed.
    case kSettledNonZero: {
      const Span span = SpanEndingAt(p);
      if (span.length == 0 || (IsNumberSpan(span) && NumberAt(p) == 0)) return false;
      // A separate match keeps the trial from overwriting the captures of the pattern still being
      // matched.
      Match inner;
      return FindMatchingRule(p, visitFlags_, &inner) == nullptr;
    }
    // Matches either way and notes the operator for the replacement. This lets a pattern take two
    // neighbours out of a longer chain: in x a + b + it can take the outer plus, b, the inner plus
    // and a, leaving x outside the span.
    case kOptionalPlus:
    case kOptionalTimes: {
      const ExpressionToken op = word == kOptionalPlus ? kTokenPlus : kTokenTimes;
      match->carried = 0;
      if (p >= 0 && code[p] == op) {
        match->carried = op;
        --p;
      }
      return true;
    }
    case kCall: {
      if (p < 1 || ClassOf(code[p]) != kClassFunctionCall) return false;
      auto* called = static_cast<ObjectRecord*>(PointerListAt(*parents_, IndexOf(code[p])));
      CalculationParts parts{};
      if (called == nullptr || !ExpressionObjects().calculationParts(called, &parts)) return false;
      if (parts.code->codeLength <= 0 || parts.code->literalCount <= 0) return false;
      // The argument lies before the call token and is kept as binding 0; the position then moves
      // past both.
      const Span argument = SpanEndingAt(p - 1);
      if (argument.length == 0) return false;
      match->called = called;
      match->bound[0] = argument;
      p -= argument.length + 1;
      return true;
    }
    case kSumOrderSwaps:
      return SumOrderSwaps(*match);
    case kProductOrderSwaps:
      return ProductOrderSwaps(*match);
    case kCommonFactor:
      // The denominator was bound first, as A, because the pattern runs from right to left; the
      // numerator is B.
      return FindCommonFactor(match->bound[1], match->bound[0], &match->cancel);
    // Divides both registers by their greatest common divisor, keeping their signs. For 12 and -18
    // the pairs run 12 18, 18 12, 12 6, 6 0, so the divisor is 6 and the registers become 2 and
    // -3.
    case kReduceByDivisor: {
      double& a = match->reg[0];
      double& b = match->reg[1];
      if (!IsInteger(a) || !IsInteger(b)) return false;
      auto x = static_cast<std::int64_t>(std::fabs(a));
      auto y = static_cast<std::int64_t>(std::fabs(b));
      while (y != 0) {
        const std::int64_t rest = x % y;
        x = y;
        y = rest;
      }
      // A divisor of 1 changes nothing, and matching anyway would let the rule fire again and
      // again. 0 comes from two zeros and cannot be divided by.
      if (x == 0 || x == 1) return false;
      a /= static_cast<double>(x);
      b /= static_cast<double>(x);
      return true;
    }
    // Replaces register 0 by its reciprocal when that is an integer: 0.25 becomes 4, while 0.3
    // fails.
    case kReciprocalInteger: {
      double& a = match->reg[0];
      if (a == 0 || !(std::fabs(a) < 1)) return false;
      const double reciprocal = 1 / a;
      if (!IsInteger(reciprocal)) return false;
      a = reciprocal;
      return true;
    }
    case kFactorA:
    case kFactorB:
    case kTermA:
    case kTermB: {
      const Span span = SpanEndingAt(p);
      if (span.length == 0) return false;
      const bool factor = word == kFactorA || word == kFactorB;
      const int index = factor ? word - kFactorA : word - kTermA;
      match->bound[index] = span;
      // The analysis is stored here so that the order words later in the pattern can compare both
      // sides. Terms also put their degree in the register of the same index, overwriting a number
      // captured there.
      if (factor) {
        match->keys[index] = AnalyseFactor(span);
      } else {
        match->terms[index] = AnalyseTerm(span);
        match->reg[index] = TermDegree(span);
      }
      p -= span.length;
      return true;
    }
    case kLengthLiteral:
    case kAngleLiteral: {
      const ExpressionToken wanted = word == kLengthLiteral ? kClassLengthLiteral : kClassAngleLiteral;
      if (p < 0 || ClassOf(code[p]) != wanted || IndexOf(code[p]) >= code_->literalCount) return false;
      --p;
      return true;
    }
    default:
      // An ordinary token; the variable only where there is one.
      if (p < 0 || code[p] != word || (word == kClassLiteral && !variable_)) return false;
      --p;
      return true;
  }
}

bool RewriteEngine::MatchPattern(const RuleWord* word, std::int32_t position, Match* match,
                                 const RuleWord** replacement) {
  for (; *word != kReplaceWith; ++word) {
    if (!MatchWord(*word, &position, match)) return false;
  }
  // The position now stands one token left of the last one consumed, so the matched span starts
  // right after it. The replacement's words follow the marker in the same array.
  match->spanStart = position + 1;
  *replacement = word + 1;
  return true;
}

const RuleWord* RewriteEngine::FindMatchingRule(std::int32_t node, RuleWord flags, Match* match) {
  const RuleList& list = RuleListForOperator(code_->code[node]);
  // Where the list was chosen by the operator at the node, that operator is already matched and
  // its patterns start one token earlier.
  const std::int32_t start = list.operatorImplied ? node - 1 : node;
  // The first fitting rule wins, so the order within a list is its priority.
  for (int i = 0; i < list.count; ++i) {
    const RuleWord* rule = list.words + list.starts[i];
    const RuleWord* replacement = nullptr;
    // Failed attempts count too, so long searches use up the work limit even when nothing is
    // rewritten.
    ++work_;
    // Every pattern sets each binding, register and carried operator that it or its
    // replacement reads before reading it, so what an earlier attempt left is never seen.
    if ((rule[0] & flags) == flags && MatchPattern(rule + 1, start, match, &replacement)) return replacement;
  }
  return nullptr;
}

// A rule is tried only if it carries every bit in flags, so adding a bit narrows the choice.
// Answers the index of the subtree's last token, which moves when a replacement differs in length;
// callers must go on from that index.
std::int32_t RewriteEngine::ApplyRulesAtNode(std::int32_t node, RuleWord flags) {
  if (progress_ != nullptr && !StepProgressFeedback(1, progress_)) {
    Raise(kStopped);
    return node;
  }
  // Remembered for the kSettledNonZero word, which searches the rules with the flags of the visit
  // it is part of.
  visitFlags_ = flags;
  int rewrites = 0;
  // Relies on the status values being ordered: unchanged and changed go on, everything above them
  // ends the run.
  while (status_ <= kChanged) {
    if (work_ > kMaxWork) {
      Raise(kGaveUp);
      break;
    }
    Match match;
    const RuleWord* replacement = FindMatchingRule(node, flags, &match);
    if (replacement == nullptr) break;
    // Catches rules that keep undoing each other at one node, well before the limit on total work
    // need do so.
    if (++rewrites > kMaxRewritesAtNode) {
      Raise(kGaveUp);
      break;
    }
    Raise(kChanged);
    MakeRoomForLiterals(replacement, match);
    TokenBuffer built;
    if (!BuildRuleReplacement(replacement, match, &built)) break;
    // An expression cannot be replaced by nothing; the operator above would lose an operand.
    if (built.length() == 0) {
      Raise(kGaveUp);
      break;
    }
    const std::int32_t last = ReplaceSpan(match.spanStart, node, built);
    if (last < 0) break;
    // The loop stays on the new last token, as the replacement may itself fit a rule.
    node = last;
    visitFlags_ = flags;
  }
  return node;
}

// Rewrites the subtree whose last token is at node: rules at each node before its operands and
// after them. Only a subtree changes while it is rewritten, so a node waiting on its operands
// moves by the change of the code's length. The nodes waiting are kept on an explicit stack,
// since a chain such as 1+1+...+1 nests as deep as it is long; the walk ends as soon as the run
// gives up, stops or runs out of memory.
void RewriteEngine::RewriteSubtree(std::int32_t node) {
  struct Waiting {
    // Valid for the code length in lengthBefore, and brought up to date when the entry comes to
    // the top again.
    std::int32_t node;
    std::int32_t lengthBefore;  // of the code when the operand being rewritten was entered
    ExpressionToken token;
    bool leftEntered;
  };
  GrowingArray<Waiting> waiting;
  // Visits a node top-down and goes on down its last operand: a node with operands waits for
  // them, a leaf is done at once. False when the run is to end.
  const auto enter = [&](std::int32_t at) {
    for (;;) {
      at = ApplyRulesAtNode(at, kPassAlways | kPassTopDown);
      if (status_ > kChanged) return false;
      const ExpressionToken token = code_->code[at];
      if (!IsUnaryNodeToken(token) && !IsBinaryOperatorToken(token)) {
        // A leaf has no operands to wait for, so its second visit follows at once. With
        // kPassAlways alone it accepts rules whichever of the two passes they are also marked for.
        ApplyRulesAtNode(at, kPassAlways);
        return status_ <= kChanged;
      }
      if (!waiting.Append(Waiting{at, code_->codeLength, token, false})) {
        Raise(kOutOfMemory);
        return false;
      }
      // The last operand of a postfix node ends directly before it.
      at -= 1;
    }
  };
  if (!enter(node)) return;
  while (!waiting.Empty()) {
    Waiting& top = waiting.Back();
    // If the operand shrank from 5 tokens to 3, the waiting node now stands 2 places further left.
    top.node += code_->codeLength - top.lengthBefore;
    if (IsBinaryOperatorToken(top.token) && !top.leftEntered) {
      // Measured afresh, since rewriting the right operand may have changed its length. The left
      // operand ends just before it.
      const std::int32_t rightLength = PostfixOperandSpan(code_->code, top.node - 1);
      work_ += rightLength;
      // The entry is completed before enter is called: that may append to the array and move it,
      // after which top must not be used.
      top.leftEntered = true;
      top.lengthBefore = code_->codeLength;
      if (!enter(top.node - 1 - rightLength)) return;
      continue;
    }
    // Copied out first, because Pop gives up the entry that top refers to.
    const std::int32_t at = top.node;
    waiting.Pop();
    ApplyRulesAtNode(at, kPassAlways | kPassBottomUp);
    if (status_ > kChanged) return;
  }
}

ResultCode RewriteEngine::Run() {
  // The decoded form belongs to the code as it was and would no longer agree with it after a
  // rewrite.
  FreeCoreMemory(code_->decoded);
  code_->decoded = nullptr;
  codeCapacity_ = code_->codeLength;
  literalCapacity_ = code_->literalCount;
  // The code must be exactly one expression: the span of its last token has to reach back to the
  // first. Empty or damaged code skips the passes and ends as too complex.
  if (code_->codeLength <= 0 || PostfixOperandSpan(code_->code, code_->codeLength - 1) != code_->codeLength) {
    status_ = kGaveUp;
  }
  int passes = 0;
  while (status_ == kUnchanged || status_ == kChanged) {
    // Reset for each pass, so that kUnchanged afterwards proves that a whole pass found nothing to
    // rewrite.
    status_ = kUnchanged;
    RewriteSubtree(code_->codeLength - 1);
    if (status_ == kChanged) {
      // Returns the spare room between passes. When that does not succeed the recorded capacity
      // simply stays, and the run goes on.
      if (ReallocCoreRecords(&code_->code, static_cast<std::size_t>(code_->codeLength), false)) {
        codeCapacity_ = code_->codeLength;
      }
      if (++passes >= kMaxPasses) status_ = kGaveUp;
      continue;
    }
    break;
  }
  if (status_ == kUnchanged) {
    // A derivative no rule could take stays in the code; such code has no value.
    for (std::int32_t i = 0; i < code_->codeLength; ++i) {
      if (code_->code[i] == kTokenDerivative) status_ = kGaveUp;
    }
  }
  switch (status_) {
    case kUnchanged:
      // Literals are tidied once at the end; until then the rewrites may leave entries that the
      // code no longer uses.
      DropUnusedLiterals(code_, variable_);
      return kResultSuccess;
    case kStopped:
      return kResultDifferentiationStopped;
    case kOutOfMemory:
      return kResultOutOfMemory;
    default:
      return kResultTooComplexToDifferentiate;
  }
}

}  // namespace rewrite_engine_parts

// Gives a fixed order for sorting: the shorter subexpression first, then the first difference
// counted from the last tokens backwards. Literals compare by their index in the table and not by
// value. 0 means token for token the same.
int CompareSubexpressions(const ExpressionToken* code, std::int32_t firstEnd, std::int32_t secondEnd) {
  const std::int32_t firstLength = PostfixOperandSpan(code, firstEnd);
  const std::int32_t secondLength = PostfixOperandSpan(code, secondEnd);
  if (firstLength != secondLength) return firstLength < secondLength ? -1 : 1;
  for (std::int32_t i = 0; i < firstLength; ++i) {
    const ExpressionToken first = code[firstEnd - i];
    const ExpressionToken second = code[secondEnd - i];
    if (first != second) return first < second ? -1 : 1;
  }
  return 0;
}

// Closes the gaps in the literal table and renumbers the code to match. With a variable, entries x
// 5 7 and code using indices 0 and 2, the 7 moves to index 1, the token for 2 becomes 1 and the
// count drops to 2.
void DropUnusedLiterals(CompiledExpression* code, bool variableFlag) {
  constexpr std::int32_t kIndices = kIndexMask + 1;
  bool used[kIndices] = {};
  auto isLiteral = [](ExpressionToken token) {
    const ExpressionToken tokenClass = ClassOf(token);
    return tokenClass == kClassLiteral || tokenClass == kClassAngleLiteral || tokenClass == kClassLengthLiteral;
  };
  for (std::int32_t i = 0; i < code->codeLength; ++i) {
    if (isLiteral(code->code[i])) used[IndexOf(code->code[i])] = true;
  }
  // The variable's entry keeps index 0 even when the code no longer mentions it, since the index
  // is what marks it.
  const std::int32_t first = variableFlag ? 1 : 0;
  std::uint16_t renumbered[kIndices] = {};
  std::int32_t kept = first;
  for (std::int32_t index = 0; index < code->literalCount && index < kIndices; ++index) {
    if (index < first) {
      renumbered[index] = static_cast<std::uint16_t>(index);
    } else if (used[index]) {
      renumbered[index] = static_cast<std::uint16_t>(kept);
      // The target index is never beyond the source, so moving upwards through the table
      // overwrites no entry still to be read.
      code->literals[kept++] = code->literals[index];
    }
  }
  // With a variable but an empty table, kept started at 1 although there is no entry.
  if (kept > code->literalCount) kept = code->literalCount;
  for (std::int32_t i = 0; i < code->codeLength; ++i) {
    const ExpressionToken token = code->code[i];
    if (isLiteral(token) && IndexOf(token) < code->literalCount) {
      // Only the index is replaced; the class stays, so angle and length literals keep their
      // units.
      code->code[i] = static_cast<ExpressionToken>(ClassOf(token) | renumbered[IndexOf(token)]);
    }
  }
  code->literalCount = kept;
  if (kept == 0) {
    FreeCoreMemory(code->literals);
    code->literals = nullptr;
  }
}

// On any result but success the code and the parent list are freed here, and the caller must not
// use their contents afterwards. A null progress record runs without feedback and so cannot be
// stopped through it.
[[nodiscard]] ResultCode RunRewriteEngine(CompiledExpression* code, PointerList* parents, bool variableFlag, ProgressRecord* progress) {
  rewrite_engine_parts::RewriteEngine engine(code, parents, variableFlag, progress);
  const ResultCode result = engine.Run();
  if (result != kResultSuccess) {
    FreeCompiledExpression(code);
    PointerListFree(parents);
  }
  return result;
}
