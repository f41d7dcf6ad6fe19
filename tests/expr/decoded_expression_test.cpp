/*
 * Holds compiled postfix code to one meaning, whether it is evaluated straight from its tokens or
 * from steps decoded beforehand. A plain token-by-token interpreter written here gives the
 * expected outcome, and random code is run through it and through the evaluator under test, before
 * and after decoding. The fixture supplies the parents that the code reads and calls, and resets
 * their counters and caches before each such run, so that side effects can be compared along with
 * values. The remaining tests fix what random comparison can't show by itself: how many steps a
 * formula takes, the exact stack limit, code altered after decoding, and decoding without memory.
 */
#include "core/expr/decoded_expression.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <ostream>
#include <vector>

#include "core/expr/expression_evaluator.h"
#include "core/foundation/memory.h"
#include "core/model/sketch/units.h"
#include "tests/expr/token_words.h"
#include "tests/support/failing_allocator.h"
#include "tests/support/fake_expression_objects.h"
#include "tests/support/seeded_random.h"

namespace {

// A zero list becomes a null array, on which the reference evaluator fails at the first parent or
// call token, while code made of literals alone still evaluates.
ObjectRecord* const* ItemsOf(PointerList list) {
  return list == 0 ? nullptr : reinterpret_cast<ObjectRecord* const*>(PointerListData(list));
}
ObjectRecord* const* ParentItems(ObjectRecord* object) { return ItemsOf(FakeExpressionWorld::Of(object).parents); }

// The language evaluated token by token, as plainly as it is defined: the oracle that decoding,
// fused steps and decoding on the fly must match bit for bit, side effects included.
class ReferenceEvaluator {
 public:
  // Keeps one stack for each call and stops at the first failing token, so nothing after it is
  // read or called. `result` is written only on success. Parent indexes are not checked against a
  // count, so the caller must supply an array that covers each index the code uses.
  static bool Evaluate(CompiledExpression& code, ObjectRecord* const* parents, double* result) {
    std::vector<double> stack;
    for (std::int32_t i = 0; i < code.codeLength; ++i) {
      const ExpressionToken token = code.code[i];
      const ExpressionToken index = IndexOf(token);
      const ExpressionToken tokenClass = ClassOf(token);
      if (tokenClass == kClassLiteral || tokenClass == kClassAngleLiteral || tokenClass == kClassLengthLiteral) {
        // The limit is tested before the push: with 25 values on the stack one more literal fails,
        // even if the next token would have reduced the stack again.
        if (index >= static_cast<std::uint32_t>(code.literalCount) || stack.size() == std::size_t{kExpressionStackSize})
          return false;
        const double literal = code.literals[index];
        // Units are applied when the literal is met, not when the code is built, so the same table
        // entry can give different values as the sketch's units change.
        stack.push_back(tokenClass == kClassLiteral        ? literal
                        : tokenClass == kClassAngleLiteral ? RadiansToSketchAngle(literal, true)
                                                           : PixelsToSketchLength(literal));
      } else if (tokenClass == kClassOperator) {
        // Other tokens of the operator class, such as the end token, match neither this branch nor
        // the negation below and are passed over without touching the stack.
        if (token <= kTokenPower) {
          if (stack.size() < 2) return false;
          // The right operand is on top: "7 2 -" pops b = 2 and leaves a = 7 - 2 = 5 in the place
          // of a.
          const double b = stack.back();
          stack.pop_back();
          double& a = stack.back();
          if (token == kTokenPlus) a = a + b;
          if (token == kTokenMinus) a = a - b;
          if (token == kTokenTimes) a = a * b;
          if (token == kTokenDivide) a = a / b;
          if (token == kTokenPower) {
            // Squaring is a multiplication rather than a call of pow, and takes precedence over
            // the negative base case. Since outcomes are compared by bits, the evaluator under
            // test has to make the same choice.
            if (b == 2) {
              a = a * a;
            } else if (a < 0 && std::floor(b) != b) {
              // Reached for a base such as -8 with exponent 1.0 / 3, where std::pow would give
              // NaN. The helper either stores a value in a or makes the whole expression
              // undefined.
              if (!PowerOfNegativeBase(a, b, &a)) return false;
            } else {
              a = std::pow(a, b);
            }
          }
        } else if (token == kTokenNegate) {
          if (stack.empty()) return false;
          stack.back() = -stack.back();
        }
      } else if (tokenClass == kClassFunction) {
        if (stack.empty()) return false;
        if (!Apply(index, &stack.back())) return false;
      } else if (tokenClass == kClassParentValue || tokenClass == kClassFunctionCall) {
        // Checked only when such a token is reached, so an earlier failure or earlier function
        // calls take their course first.
        if (parents == nullptr) return false;
        if (tokenClass == kClassParentValue) {
          double value = 0;
          // The stack test comes first so that a full stack fails without reading the parent; the
          // read counters would show the difference.
          if (stack.size() == std::size_t{kExpressionStackSize} ||
              !ExpressionObjects().readValue(parents[index], &value))
            return false;
          stack.push_back(value);
        } else {
          if (stack.empty() || !Call(parents[index], &stack.back())) return false;
        }
      } else {
        return false;
      }
    }
    // Only the top value counts: "2 3" gives 3 and the 2 is ignored. NaN is undefined, but an
    // infinity, as from 1 / 0, is a defined result.
    if (stack.empty() || std::isnan(stack.back())) return false;
    *result = stack.back();
    return true;
  }

 private:
  // Replaces the value in place. A false return makes the whole expression undefined, so what was
  // stored in x by then no longer matters.
  static bool Apply(ExpressionToken function, double* x) {
    const double v = *x;
    // Called only by sin, cos and tan, the functions that take an angle. With radians as the unit
    // the value goes through untouched, so no conversion can alter its bits.
    const auto radians = [v] {
      const std::int32_t unit = SketchAngleUnit();
      return unit == kAngleRadians ? v : AngleToRadians(v, unit);
    };
    switch (function) {
      case kFunctionSin:
        *x = std::sin(radians());
        return true;
      case kFunctionCos:
        *x = std::cos(radians());
        return true;
      case kFunctionTan:
        *x = std::tan(radians());
        return true;
      case kFunctionArcsin:
        *x = RadiansToSketchAngle(std::asin(v), true);
        return true;
      case kFunctionArccos:
        *x = RadiansToSketchAngle(std::acos(v), true);
        return true;
      case kFunctionArctan:
        *x = RadiansToSketchAngle(std::atan(v), true);
        return true;
      case kFunctionAbs:
        *x = std::fabs(v);
        return true;
      case kFunctionSqrt:
        *x = std::sqrt(v);
        // Written as !(v < 0) so that NaN passes here and travels on. It is rejected at the end
        // only if it is still the top value: NaN ^ 0, for one, is 1 again.
        return !(v < 0);
      case kFunctionLn:
        *x = std::log(v);
        return !(v < 0);
      case kFunctionLog:
        *x = std::log10(v);
        return !(v < 0);
      case kFunctionSgn:
        *x = v > 0 ? 1 : v < 0 ? -1 : v;
        return true;
      case kFunctionRound:
        *x = std::floor(v + 0.5);
        return true;
      case kFunctionTrunc:
        *x = v >= 0 ? std::floor(v) : -std::floor(-v);
        return true;
      default:
        // A function index without a case, the derivative's among them, leaves the value as it is
        // and does not fail.
        return true;
    }
  }

  // Evaluates a function parent through its one-entry cache, recursing into Evaluate with the
  // function's own code and parents. An object without calculation parts fails before a cache is
  // touched.
  static bool Call(ObjectRecord* function, double* value) {
    CalculationParts parts{};
    if (!ExpressionObjects().calculationParts(function, &parts)) return false;
    FunctionCallCache& cache = *parts.cache;
    // Compared as numbers, not bits: an entry for 0.0 also serves -0.0, while a NaN argument
    // equals nothing and is evaluated anew.
    if (cache.valid != 0 && cache.argument == *value) {
      // Undefined results are remembered too, so repeating a failing argument doesn't evaluate the
      // body again.
      if (cache.resultDefined == 0) return false;
      *value = cache.result;
      return true;
    }
    cache.valid = 1;
    cache.argument = *value;
    // Literal 0 of a function's code is its variable x. The argument stays in the table after the
    // call, and code without literals has no slot to write.
    if (parts.code->literalCount > 0) parts.code->literals[0] = *value;
    double result = 0;
    // The nested call starts with an empty stack, so the depth limit applies to each function body
    // separately and not to the caller's values.
    const bool defined = Evaluate(*parts.code, ItemsOf(parts.parents), &result);
    cache.resultDefined = defined ? 1 : 0;
    // On failure cache.result keeps its former value. Run compares that field as well, so the
    // evaluator under test must leave it alone too.
    if (!defined) return false;
    cache.result = result;
    *value = result;
    return true;
  }
};

// Doubles compared by their bits, except that every NaN is one: which NaN an operation on NaNs
// gives is the compiler's choice of operand order, and a NaN argument never meets the cache.
std::uint64_t Bits(double value) { return std::isnan(value) ? 1 : std::bit_cast<std::uint64_t>(value); }

// What one evaluation gives and leaves behind.
struct Outcome {
  bool defined = false;
  // Stays 0 when undefined, so two failures compare equal whatever was left in the result
  // variable.
  std::uint64_t bits = 0;
  // One count for each value parent, which reveals an evaluator that reads on after a failure or
  // evaluates a function whose result was cached.
  std::vector<int> valueReads;
  std::vector<std::uint64_t> caches;  // result, argument, defined and valid of each function's cache
  friend bool operator==(const Outcome&, const Outcome&) = default;
  friend void PrintTo(const Outcome& outcome, std::ostream* out) {
    *out << (outcome.defined ? "defined " : "undefined ") << outcome.bits << " reads "
         << testing::PrintToString(outcome.valueReads) << " caches " << testing::PrintToString(outcome.caches);
  }
};

// Shares a small set of parents among the tests: plain values, one of them undefined, and two
// functions whose caches and reads leave traces that Run collects.
class DecodedExpressionTest : public ::testing::Test {
 protected:
  DecodedExpressionTest() {
    values = {world.Value(2.5), world.Value(-3), world.Value(4)};
    FakeExpressionWorld::Of(values[2]).defined = 0;
    // The first function reads a value parent, so a cache hit shows as a missing read: x = 3 gives
    // 9 - 2.5 = 6.5. The second is undefined for negative x, which exercises remembered failures.
    functions = {world.Calculation(kFormYOfX, TokenWords("x * x - p0"), {values[0]}),
                 world.Calculation(kFormYOfX, TokenWords("sqrt( x ) + 1"))};
    // The position here is the index in the tokens: 0 to 2 are values, 3 and 4 are functions. The
    // operand and call tokens of the random test rely on this order.
    parents = {values[0], values[1], values[2], functions[0], functions[1]};
  }

  // Evaluates with the evaluator under test (or the reference) from a fresh start of the
  // parents' counters and the functions' caches.
  template <typename Evaluate>
  Outcome Run(Evaluate evaluate) {
    for (ObjectRecord* value : values) FakeExpressionWorld::Of(value).valueReads = 0;
    for (ObjectRecord* function : functions) FakeExpressionWorld::Of(function).cache = FunctionCallCache{};
    double result = -1;
    Outcome outcome;
    outcome.defined = evaluate(&result);
    if (outcome.defined) outcome.bits = Bits(result);
    for (ObjectRecord* value : values) outcome.valueReads.push_back(FakeExpressionWorld::Of(value).valueReads);
    for (ObjectRecord* function : functions) {
      const FunctionCallCache& cache = FakeExpressionWorld::Of(function).cache;
      outcome.caches.insert(outcome.caches.end(),
                            {Bits(cache.result), Bits(cache.argument), static_cast<std::uint64_t>(cache.resultDefined),
                             static_cast<std::uint64_t>(cache.valid)});
    }
    return outcome;
  }

  FakeExpressionWorld world;
  std::vector<ObjectRecord*> values;
  std::vector<ObjectRecord*> functions;
  std::vector<ObjectRecord*> parents;
};

// Hostile and well-formed postfix code alike: the decoded steps, and the code decoded as it is
// evaluated (in parts, for long code), give what the tokens give one by one.
TEST_F(DecodedExpressionTest, RandomCodeEvaluatesAsItsTokensOneByOne) {
  const ExpressionToken operands[] = {
      kClassLiteral,          kClassLiteral + 1,       kClassLiteral + 2, kClassLiteral + 3,     kClassLiteral + 4,
      kClassAngleLiteral + 3, kClassLengthLiteral + 1, kClassParentValue, kClassParentValue + 1, kClassParentValue + 2};
  const ExpressionToken operators[] = {kTokenPlus, kTokenMinus, kTokenTimes, kTokenDivide, kTokenPower};
  const ExpressionToken unary[] = {kTokenNegate,
                                   kClassFunction + kFunctionSin,
                                   kClassFunction + kFunctionCos,
                                   kClassFunction + kFunctionTan,
                                   kClassFunction + kFunctionArcsin,
                                   kClassFunction + kFunctionArccos,
                                   kClassFunction + kFunctionArctan,
                                   kClassFunction + kFunctionAbs,
                                   kClassFunction + kFunctionSqrt,
                                   kClassFunction + kFunctionLn,
                                   kClassFunction + kFunctionLog,
                                   kClassFunction + kFunctionSgn,
                                   kClassFunction + kFunctionRound,
                                   kClassFunction + kFunctionTrunc,
                                   kClassFunctionCall + 3,
                                   kClassFunctionCall + 4};
  // Skipped, out of range or of no class at all.
  const ExpressionToken damage[] = {kClassLiteral + 5,
                                    kClassLiteral + kIndexMask,
                                    kTokenEnd,
                                    0x100F,
                                    kClassFunction + kFunctionDerivative,
                                    0x2FFF,
                                    kClassFunctionCall + 0,
                                    0x0005,
                                    0x8000,
                                    0xF123};
  double literals[] = {0.7, 2, -8, 1.0 / 3, 0};
  SeededRandom random(20261218);
  const auto next = [&random](std::uint32_t range) { return random.Next(range); };
  int defined = 0;
  for (int round = 0; round < 6000; ++round) {
    SCOPED_TRACE(round);
    std::vector<ExpressionToken> tokens;
    const std::uint32_t length = next(4) == 0 ? next(200) : next(30);
    // Mostly operands and operators in turn; some rounds pile operands up to the stack's limit.
    const std::uint32_t pushShare = next(6) == 0 ? 85 : 45;
    // Only a rough count that steers the choice, since damage and stray operators don't change it.
    // With a push share of 45 and a depth between 2 and 25, picks 6 to 44 push, 45 to 74 combine
    // two values, and 75 to 99 apply a unary token.
    int depth = 0;
    for (std::uint32_t i = 0; i < length; ++i) {
      const std::uint32_t pick = next(100);
      if (pick < 3) {
        tokens.push_back(damage[next(std::size(damage))]);
      } else if (pick < 6) {
        tokens.push_back(operators[next(std::size(operators))]);  // whatever the depth
      } else if (depth < 1 || (pick < pushShare && depth < 26)) {
        // Pushing is allowed up to a depth of 26, one more than the stack holds, so that some
        // rounds overflow it.
        tokens.push_back(operands[next(std::size(operands))]);
        ++depth;
      } else if (pick < 75 && depth >= 2) {
        tokens.push_back(operators[next(std::size(operators))]);
        --depth;
      } else {
        tokens.push_back(unary[next(std::size(unary))]);
      }
    }
    literals[0] = 0.7 - 0.3 * next(8);
    // An exact 2 is made frequent here because it takes the squaring branch of the power operator;
    // the other values run from 0 to 2.5 in halves.
    literals[4] = next(3) == 0 ? 2.0 : 0.5 * next(6);
    world.angleUnit = static_cast<std::int32_t>(next(3));
    world.lengthUnit = static_cast<std::int32_t>(next(3));
    ObjectRecord* const* given = next(5) == 0 ? nullptr : parents.data();

    CompiledExpression code{tokens.data(), literals, static_cast<std::int32_t>(tokens.size()), 5, {}};
    const Outcome expected = Run([&](double* result) { return ReferenceEvaluator::Evaluate(code, given, result); });
    FailingAllocator allocator;
    // With each request failing and none counted, evaluation from tokens is shown to need no core
    // memory at all.
    allocator.FailFromRequest(1);
    const Outcome onTheFly = Run([&](double* result) { return EvaluateExpression(&code, given, result); });
    EXPECT_EQ(allocator.Requests(), 0);
    allocator.Heal();
    ASSERT_TRUE(DecodeCompiledExpression(&code));
    // Taken after decoding, which does allocate, so that the next check counts only what
    // evaluating the decoded steps requests.
    const int requests = allocator.Requests();
    allocator.FailFromRequest(1);
    const Outcome decoded = Run([&](double* result) { return EvaluateExpression(&code, given, result); });
    EXPECT_EQ(allocator.Requests(), requests);
    allocator.Heal();
    // The tokens and literals are borrowed from local arrays; the decoded steps are the only part
    // of this code to free.
    FreeCoreMemory(code.decoded);

    EXPECT_EQ(onTheFly, expected) << testing::PrintToString(tokens);
    EXPECT_EQ(decoded, expected) << testing::PrintToString(tokens);
    if (expected.defined) ++defined;
  }
  EXPECT_GT(defined, 500);  // the comparison covers plenty of defined values, not only failures
}

// Literal operands travel with their operator or function: a plotted function of a parent and x
// takes one step for each of those pairs.
TEST_F(DecodedExpressionTest, LiteralsAreTakenWithTheirOperatorOrFunction) {
  ObjectRecord* f = world.Calculation(
      kFormYOfX, TokenWords("p0 * x ^ 2 + 3 x - sin( x ) * cos( x ) / 2 + sqrt( abs( x ) + 1 ) - 7"), {values[0]});
  ASSERT_NE(f, nullptr);
  const CompiledExpression& code = FakeExpressionWorld::Of(f).code;
  ASSERT_NE(code.decoded, nullptr);
  // Ten tokens are absorbed by fusing: two each for x ^ 2 and 3 * x, and one each for sin x, cos
  // x, / 2, abs x, + 1 and - 7. That leaves 15 steps, and the end makes 16.
  EXPECT_EQ(code.codeLength, 25);
  // p0, x^2, *, 3*x, +, sin x, cos x, *, /2, -, abs x, +1, sqrt, +, -7 and the end.
  EXPECT_EQ(code.decoded->stepCount, 16);
  for (double x : {-2.5, 0.0, 1.75}) {
    // The table is changed after decoding, so steps must fetch literals when they run instead of
    // keeping the values they were decoded with.
    code.literals[0] = x;
    double y = 0;
    ASSERT_TRUE(EvaluateExpression(&FakeExpressionWorld::Of(f).code, ParentItems(f), &y));
    const double a = 2.5;
    // Compared exactly, so the operations stand in the order of the code, with x * x for the power
    // of 2.
    EXPECT_EQ(y, a * (x * x) + 3 * x - std::sin(x) * std::cos(x) / 2 + std::sqrt(std::fabs(x) + 1) - 7);
  }
}

// A literal fused with what follows it still counts as a value of its own on the stack of 25.
TEST_F(DecodedExpressionTest, FusedStepsKeepToTheStackLimit) {
  const auto repeated = [](std::vector<ExpressionToken> tokens, int times) {
    std::vector<ExpressionToken> all;
    for (int i = 0; i < times; ++i) all.insert(all.end(), tokens.begin(), tokens.end());
    return all;
  };
  const auto joined = [](std::initializer_list<std::vector<ExpressionToken>> parts) {
    std::vector<ExpressionToken> all;
    for (const std::vector<ExpressionToken>& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
  };
  const ExpressionToken two = kClassLiteral + 1;
  struct LimitCase {
    const char* name;
    std::vector<ExpressionToken> tokens;
    bool defined;
    double value;
  };
  // In the first case 23 + 2 literals fill the stack to 25, and 24 additions leave 25 * 2 = 50. In
  // the fourth, 25 values and a fused "2 +" would end at 25 again, yet the literal is briefly the
  // 26th and must fail. The last has a literal but no left operand beneath it.
  const LimitCase cases[] = {
      {"two literals and + reach 25", joined({repeated({two}, 23), {two, two, kTokenPlus}, repeated({kTokenPlus}, 23)}),
       true, 50},
      {"two literals and + beyond 25",
       joined({repeated({two}, 24), {two, two, kTokenPlus}, repeated({kTokenPlus}, 24)}), false, 0},
      {"a literal and abs reach 25",
       joined({repeated({two}, 24), {two, kClassFunction + kFunctionAbs}, repeated({kTokenPlus}, 24)}), true, 50},
      {"a literal and + beyond 25", joined({repeated({two}, 25), {two, kTokenPlus}, repeated({kTokenPlus}, 24)}), false,
       0},
      {"a literal and + on an empty stack", {two, kTokenPlus, two, kTokenPlus}, false, 0},
  };
  double literals[] = {1, 2};
  for (const LimitCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<ExpressionToken> tokens = c.tokens;
    CompiledExpression code{tokens.data(), literals, static_cast<std::int32_t>(tokens.size()), 2, {}};
    // The first pass evaluates from tokens and the second from decoded steps, with the same
    // expectation for both.
    for (int decoded = 0; decoded < 2; ++decoded) {
      if (decoded == 1) {
        ASSERT_TRUE(DecodeCompiledExpression(&code));
      }
      double value = 0;
      EXPECT_EQ(EvaluateExpression(&code, nullptr, &value), c.defined) << decoded;
      if (c.defined) {
        EXPECT_EQ(value, c.value);
      }
    }
    FreeCoreMemory(code.decoded);
  }
}

// Code changed after compiling is evaluated from its tokens, not from steps decoded for others.
TEST_F(DecodedExpressionTest, StepsServeOnlyTheCodeTheyWereDecodedFrom) {
  ObjectRecord* c = world.Calculation(kFormCalculation, TokenWords("2 + 3"));
  ASSERT_NE(c, nullptr);
  CompiledExpression& code = FakeExpressionWorld::Of(c).code;
  double value = 0;
  ASSERT_TRUE(EvaluateExpression(&code, nullptr, &value));
  EXPECT_EQ(value, 5);

  ExpressionToken* compiledTokens = code.code;
  // Same length and same literals as the compiled code, so only the token pointer tells the two
  // apart: 2 * 3 = 6, where stale steps would give 5.
  std::vector<ExpressionToken> times = {kClassLiteral, kClassLiteral + 1, kTokenTimes};
  code.code = times.data();
  ASSERT_TRUE(EvaluateExpression(&code, nullptr, &value));
  EXPECT_EQ(value, 6);
  code.code = compiledTokens;

  // Now only the length differs: the code is cut to its first literal and must give 2.
  code.codeLength = 1;
  ASSERT_TRUE(EvaluateExpression(&code, nullptr, &value));
  EXPECT_EQ(value, 2);
  code.codeLength = 3;

  code.literalCount = 1;  // the second literal is now beyond the table
  EXPECT_FALSE(EvaluateExpression(&code, nullptr, &value));
  code.literalCount = 2;
  ASSERT_TRUE(EvaluateExpression(&code, nullptr, &value));
  EXPECT_EQ(value, 5);
}

// The literal, the square and the root give sqrt((-3) ^ 2 + 16) = 5, first from the tokens after a
// failed decode. A failure must leave the pointer null, and a later attempt with memory available
// must succeed.
TEST_F(DecodedExpressionTest, OutOfMemoryWhileDecodingLeavesNoStepsAndTheCodeStillEvaluates) {
  ObjectRecord* c = world.Calculation(kFormCalculation, TokenWords("sqrt( p0 ^ 2 + 16 )"), {values[1]});
  ASSERT_NE(c, nullptr);
  CompiledExpression& code = FakeExpressionWorld::Of(c).code;
  FailingAllocator allocator;
  allocator.FailNext(1);
  EXPECT_FALSE(DecodeCompiledExpression(&code));
  allocator.Heal();
  EXPECT_EQ(code.decoded, nullptr);
  double value = 0;
  ASSERT_TRUE(EvaluateExpression(&code, ParentItems(c), &value));
  EXPECT_EQ(value, 5);
  ASSERT_TRUE(DecodeCompiledExpression(&code));
  EXPECT_NE(code.decoded, nullptr);
}

}  // namespace
