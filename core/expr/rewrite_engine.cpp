#include "core/expr/rewrite_engine.h"

#include <cmath>
#include <cstring>

#include "core/expr/expression_evaluator.h"
#include "core/expr/expression_objects.h"
#include "core/expr/in_place_buffer.h"
#include "core/expr/number_tokens.h"
#include "core/expr/postfix_code.h"
#include "core/expr/rewrite_rules.h"
#include "core/foundation/growing_array.h"
#include "core/foundation/memory.h"
#include "core/services/feedback.h"

namespace {

// Status of a run; a pass only ever raises it.
enum RewriteStatus : int {
  kUnchanged = 0,
  kChanged = 1,
  kGaveUp = 2,
  kLiteralsFull = 5,
  kStopped = 6,
  kOutOfMemory = 7,
};

constexpr int kMaxRewritesAtNode = 301;
constexpr int kMaxPasses = 20000;
// Bounds on a run's size, so that a power of a power of sums, whose expansion grows without
// measure, gives up within a second or two instead of running on: the length of the code, and
// the tokens walked, compared and copied over the whole run (the largest derivatives of
// everyday functions take below a million).
constexpr std::int32_t kMaxCodeLength = 16384;
constexpr std::int64_t kMaxWork = 200000000;
constexpr double kLargestInteger = 9999999;
// The degree of a term whose variable has an exponent that is no number.
constexpr double kSymbolicDegree = 0.000001;

bool IsInteger(double value) { return std::floor(value) == value && std::fabs(value) <= kLargestInteger; }

// A subexpression: its first token and its length (0: none).
struct Span {
  std::int32_t start = 0;
  std::int32_t length = 0;
  std::int32_t end() const { return start + length - 1; }
  bool operator==(const Span&) const = default;
};

// A factor seen as base ^ exponent; a factor that is no power has base itself and exponent 1
// (an empty exponent span).
struct ProductKey {
  int baseClass = 0;
  Span base;
  Span exponent;
  bool numericExponent = true;
  double exponentValue = 1;
};

struct TermShape {
  Span whole;
  bool quotient = false;
  Span numerator;
  Span denominator;
};

// A factor X^m of a term of the numerator B and a factor X^n of the denominator A with equal bases.
struct CancelPlan {
  Span numerator;
  Span denominator;
  Span term;
  Span termFactor;
  Span denominatorFactor;
};

// What a pattern bound: subexpressions A, B and C (also a call's argument, as A), registers
// a, b and c, the operator an optional word consumed, and what the order and factor tests saw.
struct Match {
  Span bound[3];
  double reg[3] = {0, 0, 0};
  ExpressionToken carried = 0;
  ProductKey keys[2];
  TermShape terms[2];
  CancelPlan cancel;
  ObjectRecord* called = nullptr;
  std::int32_t spanStart = 0;
};

// Walks the chain of an operator from its right end: in "L R op" R is the next item, then the
// chain of L goes on; the leftmost operand is the last item.
class ChainWalker {
 public:
  ChainWalker(const ExpressionToken* code, ExpressionToken op, Span chain, std::int64_t* work)
      : code_(code), op_(op), start_(chain.start), end_(chain.end()), work_(work) {}
  bool Next(Span* item) {
    if (done_) return false;
    if (end_ > start_ && code_[end_] == op_) {
      const std::int32_t length = PostfixOperandSpan(code_, end_ - 1);
      *work_ += length;
      *item = Span{end_ - length, length};
      end_ -= length + 1;
      return true;
    }
    *item = Span{start_, end_ - start_ + 1};
    done_ = true;
    return true;
  }
  bool Done() const { return done_; }

 private:
  const ExpressionToken* code_;
  ExpressionToken op_;
  std::int32_t start_;
  std::int32_t end_;
  std::int64_t* work_;
  bool done_ = false;
};

class RewriteEngine {
 public:
  RewriteEngine(CompiledExpression* code, PointerList* parents, bool variableFlag, ProgressRecord* progress)
      : code_(code), parents_(parents), variable_(variableFlag), progress_(progress) {}
  [[nodiscard]] ResultCode Run();

 private:
  // Tree walk and rules.
  void RewriteSubtree(std::int32_t node);
  std::int32_t ApplyRulesAtNode(std::int32_t node, RuleWord flags);
  const RuleWord* FindMatchingRule(std::int32_t node, RuleWord flags, Match* match);
  bool MatchPattern(const RuleWord* word, std::int32_t position, Match* match, const RuleWord** replacement);
  bool MatchWord(RuleWord word, std::int32_t* position, Match* match);
  bool BuildRuleReplacement(const RuleWord* words, const Match& match, TokenBuffer* out);
  std::int32_t ReplaceSpan(std::int32_t start, std::int32_t node, const TokenBuffer& replacement);
  void MakeRoomForLiterals(const RuleWord* words, const Match& match);

  // Steps of replacements.
  bool Inline(const Match& match, TokenBuffer* out);
  bool Binomial(const Match& match, TokenBuffer* out);
  bool Cancel(const Match& match, TokenBuffer* out);
  bool AppendLiteral(double value, TokenBuffer* out, ExpressionToken literalClass = kClassLiteral);
  bool AppendSpan(Span span, TokenBuffer* out) {
    work_ += span.length;
    return out->AppendRange(code_->code + span.start, span.length);
  }
  bool AppendPower(Span base, std::int32_t exponent, std::int32_t* factors, TokenBuffer* out);
  bool AppendWithout(Span chain, ExpressionToken op, Span item, TokenBuffer* out);
  bool AppendReplacing(Span whole, Span part, const TokenBuffer& with, TokenBuffer* out);

  // Looking at code.
  Span SpanEndingAt(std::int32_t end) const {
    const std::int32_t length = end >= 0 ? PostfixOperandSpan(code_->code, end) : 0;
    work_ += length;
    return Span{end - length + 1, length};
  }
  bool IsNumber(std::int32_t position) const;
  bool IsNumberSpan(Span span) const { return span.length == 1 && IsNumber(span.start); }
  double NumberAt(std::int32_t position) const { return code_->literals[IndexOf(code_->code[position])]; }
  bool SameSubexpression(Span a, Span b) const {
    work_ += a.length;
    return a.length == b.length &&
           std::memcmp(code_->code + a.start, code_->code + b.start, sizeof(ExpressionToken) * a.length) == 0;
  }
  int Compare(Span a, Span b) const {
    if (a.length == 0 || b.length == 0) return a.length - b.length;
    work_ += a.length + b.length;
    return CompareSubexpressions(code_->code, a.end(), b.end());
  }
  void SplitPower(Span factor, Span* base, Span* exponent) const;
  ProductKey AnalyseFactor(Span factor) const;
  double TermDegree(Span term);
  double ProductDegree(Span term) const;
  TermShape AnalyseTerm(Span term) const;
  bool ProductOrderSwaps(const Match& match) const;
  bool SumOrderSwaps(const Match& match) const;
  bool FindCommonFactor(Span numerator, Span denominator, CancelPlan* plan) const;

  void Raise(int status) {
    if (status > status_) status_ = status;
  }
  bool Reserve(std::int32_t length);

  CompiledExpression* code_;
  PointerList* parents_;
  bool variable_;
  ProgressRecord* progress_;
  std::int32_t codeCapacity_ = 0;
  std::int32_t literalCapacity_ = 0;
  RuleWord visitFlags_ = kPassAlways;
  int status_ = kUnchanged;
  // Tokens walked, compared and copied so far: the run gives up once it passes kMaxWork.
  mutable std::int64_t work_ = 0;
};

bool RewriteEngine::IsNumber(std::int32_t position) const {
  if (position < 0) return false;
  const ExpressionToken token = code_->code[position];
  if (ClassOf(token) != kClassLiteral || IndexOf(token) >= code_->literalCount) return false;
  return !(variable_ && IndexOf(token) == 0);
}

bool RewriteEngine::Reserve(std::int32_t length) {
  if (length <= codeCapacity_) return true;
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
  const ExpressionToken lastClass = ClassOf(last);
  if (lastClass == kClassFunction || lastClass == kClassFunctionCall) {
    key.baseClass = 1;
  } else if (key.base.length == 1) {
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
  const ProductKey& left = match.keys[1];
  const ProductKey& right = match.keys[0];
  if (left.baseClass != right.baseClass) return left.baseClass > right.baseClass;
  int order = 0;
  if (left.baseClass == 1 || left.baseClass == 3) {
    const ExpressionToken leftToken = code_->code[left.base.end()];
    const ExpressionToken rightToken = code_->code[right.base.end()];
    if (leftToken != rightToken) {
      order = leftToken < rightToken ? -1 : 1;
    } else if (left.baseClass == 1) {
      order = Compare(SpanEndingAt(left.base.end() - 1), SpanEndingAt(right.base.end() - 1));
    } else {
      order = Compare(left.base, right.base);
    }
  } else if (left.baseClass == 0) {
    order = Compare(left.base, right.base);
  }
  if (order != 0) return order < 0;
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
    while (count > 0 && waiting.Data()[count - 1].numeratorDone) {
      degree = waiting.Data()[--count].numeratorDegree - degree;
    }
    if (count == 0) return degree;
    Quotient& quotient = waiting.Data()[count - 1];
    quotient.numeratorDegree = degree;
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
    return IsNumberSpan(exponent) ? NumberAt(exponent.start) : kSymbolicDegree;
  }
  return 0;
}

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
  const TermShape& left = match.terms[1];
  const TermShape& right = match.terms[0];
  if (match.reg[1] != match.reg[0]) return match.reg[1] > match.reg[0];
  if (left.quotient != right.quotient) return right.quotient;
  if (!left.quotient) return Compare(left.whole, right.whole) < 0;
  if (IsNumberSpan(left.denominator) && IsNumberSpan(right.denominator)) {
    const double leftValue = NumberAt(left.denominator.start);
    const double rightValue = NumberAt(right.denominator.start);
    if (leftValue != rightValue) return leftValue < rightValue;
    return Compare(left.numerator, right.numerator) < 0;
  }
  const int order = Compare(left.denominator, right.denominator);
  if (order != 0) return order < 0;
  return Compare(left.numerator, right.numerator) < 0;
}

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
      constexpr double kValues[] = {0, 1, 2, 10, kCalculatorE};
      if (!IsNumber(p) || NumberAt(p) != kValues[word - kZero]) return false;
      --p;
      return true;
    }
    case kExponentBelow15:
      return IsInteger(match->reg[0]) && match->reg[0] > 1 && match->reg[0] < 15;
    case kIntegerHere:
      return IsNumber(p) && IsInteger(NumberAt(p));
    case kOddIntegerHere:
    case kEvenIntegerHere:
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
    case kSettledNonZero: {
      const Span span = SpanEndingAt(p);
      if (span.length == 0 || (IsNumberSpan(span) && NumberAt(p) == 0)) return false;
      Match inner;
      return FindMatchingRule(p, visitFlags_, &inner) == nullptr;
    }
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
      return FindCommonFactor(match->bound[1], match->bound[0], &match->cancel);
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
      if (x == 0 || x == 1) return false;
      a /= static_cast<double>(x);
      b /= static_cast<double>(x);
      return true;
    }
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
  match->spanStart = position + 1;
  *replacement = word + 1;
  return true;
}

const RuleWord* RewriteEngine::FindMatchingRule(std::int32_t node, RuleWord flags, Match* match) {
  const RuleList& list = RuleListForOperator(code_->code[node]);
  const std::int32_t start = list.operatorImplied ? node - 1 : node;
  for (int i = 0; i < list.count; ++i) {
    const RuleWord* rule = list.words + list.starts[i];
    const RuleWord* replacement = nullptr;
    ++work_;
    // Every pattern sets each binding, register and carried operator that it or its
    // replacement reads before reading it, so what an earlier attempt left is never seen.
    if ((rule[0] & flags) == flags && MatchPattern(rule + 1, start, match, &replacement)) return replacement;
  }
  return nullptr;
}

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
      case kSameC:
        ok = AppendSpan(match.bound[word - kSameA], out);
        break;
      case kPlainA:
      case kPlainB:
      case kPlainC:
        ok = AppendLiteral(match.reg[word - kPlainA], out);
        break;
      case kSumAB:
        ok = AppendLiteral(a + b, out);
        break;
      case kProductAB:
        ok = AppendLiteral(a * b, out);
        break;
      case kDifferenceBA:
        ok = AppendLiteral(b - a, out);
        break;
      case kQuotientBA:
        ok = AppendLiteral(b / a, out);
        break;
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
      case kMinusOne:
        ok = AppendLiteral(-1, out);
        break;
      case kZero:
      case kOne:
      case kTwo:
      case kTen:
      case kEulerNumber: {
        constexpr double kValues[] = {0, 1, 2, 10, kCalculatorE};
        ok = AppendLiteral(kValues[word - kZero], out);
        break;
      }
      case kRegisterA:
        ok = AppendLiteral(a, out);
        break;
      case kRegisterAPlusOne:
        ok = AppendLiteral(a + 1, out);
        break;
      case kRegisterANegated:
        ok = AppendLiteral(-a, out);
        break;
      case kCarriedOperator:
        if (match.carried != 0) ok = out->Append(match.carried);
        break;
      case kInline:
        ok = Inline(match, out);
        break;
      case kBinomial:
        ok = Binomial(match, out);
        break;
      case kCancel:
        ok = Cancel(match, out);
        break;
      default:
        ok = out->Append(word);
        break;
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
  std::memcpy(code + start, replacement.data(), sizeof(ExpressionToken) * static_cast<std::size_t>(replacement.length()));
  code_->codeLength = length;
  return start + replacement.length() - 1;
}

std::int32_t RewriteEngine::ApplyRulesAtNode(std::int32_t node, RuleWord flags) {
  if (progress_ != nullptr && !StepProgressFeedback(1, progress_)) {
    Raise(kStopped);
    return node;
  }
  visitFlags_ = flags;
  int rewrites = 0;
  while (status_ <= kChanged) {
    if (work_ > kMaxWork) {
      Raise(kGaveUp);
      break;
    }
    Match match;
    const RuleWord* replacement = FindMatchingRule(node, flags, &match);
    if (replacement == nullptr) break;
    if (++rewrites > kMaxRewritesAtNode) {
      Raise(kGaveUp);
      break;
    }
    Raise(kChanged);
    MakeRoomForLiterals(replacement, match);
    TokenBuffer built;
    if (!BuildRuleReplacement(replacement, match, &built)) break;
    if (built.length() == 0) {
      Raise(kGaveUp);
      break;
    }
    const std::int32_t last = ReplaceSpan(match.spanStart, node, built);
    if (last < 0) break;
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
        ApplyRulesAtNode(at, kPassAlways);
        return status_ <= kChanged;
      }
      if (!waiting.Append(Waiting{at, code_->codeLength, token, false})) {
        Raise(kOutOfMemory);
        return false;
      }
      at -= 1;
    }
  };
  if (!enter(node)) return;
  while (!waiting.Empty()) {
    Waiting& top = waiting.Back();
    top.node += code_->codeLength - top.lengthBefore;
    if (IsBinaryOperatorToken(top.token) && !top.leftEntered) {
      const std::int32_t rightLength = PostfixOperandSpan(code_->code, top.node - 1);
      work_ += rightLength;
      top.leftEntered = true;
      top.lengthBefore = code_->codeLength;
      if (!enter(top.node - 1 - rightLength)) return;
      continue;
    }
    const std::int32_t at = top.node;
    waiting.Pop();
    ApplyRulesAtNode(at, kPassAlways | kPassBottomUp);
    if (status_ > kChanged) return;
  }
}

ResultCode RewriteEngine::Run() {
  FreeCoreMemory(code_->decoded);
  code_->decoded = nullptr;
  codeCapacity_ = code_->codeLength;
  literalCapacity_ = code_->literalCount;
  if (code_->codeLength <= 0 || PostfixOperandSpan(code_->code, code_->codeLength - 1) != code_->codeLength) {
    status_ = kGaveUp;
  }
  int passes = 0;
  while (status_ == kUnchanged || status_ == kChanged) {
    status_ = kUnchanged;
    RewriteSubtree(code_->codeLength - 1);
    if (status_ == kChanged) {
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

}  // namespace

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
  const std::int32_t first = variableFlag ? 1 : 0;
  std::uint16_t renumbered[kIndices] = {};
  std::int32_t kept = first;
  for (std::int32_t index = 0; index < code->literalCount && index < kIndices; ++index) {
    if (index < first) {
      renumbered[index] = static_cast<std::uint16_t>(index);
    } else if (used[index]) {
      renumbered[index] = static_cast<std::uint16_t>(kept);
      code->literals[kept++] = code->literals[index];
    }
  }
  if (kept > code->literalCount) kept = code->literalCount;
  for (std::int32_t i = 0; i < code->codeLength; ++i) {
    const ExpressionToken token = code->code[i];
    if (isLiteral(token) && IndexOf(token) < code->literalCount) {
      code->code[i] = static_cast<ExpressionToken>(ClassOf(token) | renumbered[IndexOf(token)]);
    }
  }
  code->literalCount = kept;
  if (kept == 0) {
    FreeCoreMemory(code->literals);
    code->literals = nullptr;
  }
}

[[nodiscard]] ResultCode RunRewriteEngine(CompiledExpression* code, PointerList* parents, bool variableFlag, ProgressRecord* progress) {
  RewriteEngine engine(code, parents, variableFlag, progress);
  const ResultCode result = engine.Run();
  if (result != kResultSuccess) {
    FreeCompiledExpression(code);
    PointerListFree(parents);
  }
  return result;
}
