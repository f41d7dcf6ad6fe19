// The rewrite engine's working parts, shared by the files that define its steps: the bounds of a
// run, the spans and matches it works on and the engine class itself. Only the engine's own
// files include this.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

#include "core/expr/expression_objects.h"
#include "core/expr/number_tokens.h"
#include "core/expr/postfix_code.h"
#include "core/expr/rewrite_engine.h"
#include "core/expr/rewrite_rules.h"
#include "core/foundation/memory.h"

namespace rewrite_engine_parts {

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

// The value a rule's constant word stands for (kZero, kOne, kTwo, kTen, kEulerNumber).
inline double RuleConstantValue(RuleWord word) {
  constexpr double kValues[] = {0, 1, 2, 10, kCalculatorE};
  return kValues[word - kZero];
}

inline bool IsInteger(double value) { return std::floor(value) == value && std::fabs(value) <= kLargestInteger; }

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

}  // namespace rewrite_engine_parts
