/*
 * Checks expression evaluation from source words to final number. Most tests turn a string of
 * words into tokens, let a fake world compile them into an object with parents, then run the
 * compiled code against that parent list. An undefined result travels as an empty optional, apart
 * from an infinite one, which counts as a value. A function's cache outlives a single evaluation,
 * so the tests that count reads or change a parent's value depend on the order of their calls.
 * Where the code has to be damaged, token arrays are built by hand and compilation is bypassed.
 */
#include "core/expr/expression_evaluator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "tests/expr/token_words.h"
#include "tests/support/failing_allocator.h"
#include "tests/support/fake_expression_objects.h"
#include "tests/support/small_stack.h"

namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();
constexpr std::optional<double> kUndefined = std::nullopt;

class EvaluatorTest : public ::testing::Test {
 protected:
  // Compiles and evaluates; nullopt when the value is undefined.
  std::optional<double> Evaluate(ExpressionForm form, const std::string& words,
                                 std::initializer_list<ObjectRecord*> parents = {}) {
    ObjectRecord* object = world.Calculation(form, TokenWords(words), parents);
    EXPECT_NE(object, nullptr) << words;
    // EXPECT_NE records a failure but carries on, so this return keeps a null object from being
    // dereferenced below.
    if (object == nullptr) return kUndefined;
    FakeExpressionObject& calculation = FakeExpressionWorld::Of(object);
    double value = 0;
    if (!EvaluateExpression(&calculation.code, ParentsOf(calculation), &value)) return kUndefined;
    return value;
  }
  std::optional<double> Calculate(const std::string& words, std::initializer_list<ObjectRecord*> parents = {}) {
    return Evaluate(kFormCalculation, words, parents);
  }
  // A list handle of 0 means no parents and becomes a null array. Otherwise the list's data is
  // viewed as an array of object pointers, in the order the parents were given, so p0 reads the
  // first one.
  static ObjectRecord* const* ParentsOf(const FakeExpressionObject& object) {
    return object.parents == 0 ? nullptr : reinterpret_cast<ObjectRecord* const*>(PointerListData(object.parents));
  }
  FakeExpressionWorld world;
};

struct ValueCase {
  const char* words;
  std::optional<double> value;
};

// A mismatch in definedness ends the whole loop, because ASSERT_EQ returns from this helper and
// there would be no pair of numbers to compare. A wrong number is recorded and the remaining cases
// still run.
void ExpectValues(const ValueCase* cases, std::size_t count, const std::function<std::optional<double>(const char*)>& calculate) {
  for (std::size_t i = 0; i < count; ++i) {
    SCOPED_TRACE(cases[i].words);
    const std::optional<double> value = calculate(cases[i].words);
    ASSERT_EQ(value.has_value(), cases[i].value.has_value());
    if (!value) continue;
    // Infinities are compared exactly: the tolerance below would itself become infinite, and the
    // difference of two equal infinities is NaN.
    if (std::isinf(*cases[i].value)) {
      EXPECT_EQ(*value, *cases[i].value);
    } else {
      // The tolerance is close to absolute near zero and grows with the expected value: about
      // 1e-12 for 0, about 5e-10 for 512.
      EXPECT_NEAR(*value, *cases[i].value, 1e-12 * (1 + std::fabs(*cases[i].value)));
    }
  }
}

TEST_F(EvaluatorTest, OperatorsFunctionsAndUndefinedResultsInARadianSketch) {
  // The minus sign is applied after the power, so "- 2 ^ 2" is -(2 ^ 2) = -4, while neg belongs to
  // its number, so "neg 2 ^ 2" is (-2) ^ 2 = 4. Powers group from the right: 2 ^ (3 ^ 2) = 512.
  // Halves round upwards, as floor(x + 0.5) does: -2.5 gives -2, 2.5 gives 3 and -2.6 gives -3.
  const ValueCase cases[] = {
      {"- 2 ^ 2", -4},
      {"neg 2 ^ 2", 4},
      {"2 ^ 3 ^ 2", 512},
      {"8 / 2 / 2", 2},
      {"7 - 2 - 1", 4},
      {"2 pi", 2 * 3.1415926535898},
      {"e", 2.7182818284591},
      {"1 / 0", kInfinity},                 // a defined infinite value
      {"- 1 / 0", -kInfinity},
      {"0 / 0", kUndefined},                // NaN
      {"sin( pi / 6 )", std::sin(3.1415926535898 / 6)},
      {"cos( 0 )", 1},
      {"tan( 1 )", std::tan(1.0)},
      {"Arcsin( 1 )", std::asin(1.0)},
      {"Arccos( neg 1 )", std::acos(-1.0)},
      {"Arctan( 1 )", std::atan(1.0)},
      {"Arcsin( 2 )", kUndefined},
      {"Arccos( 1.5 )", kUndefined},
      {"abs( neg 3.5 )", 3.5},
      {"sqrt( 2.25 )", 1.5},
      {"sqrt( neg 1 )", kUndefined},
      {"sqrt( 0 )", 0},
      {"ln( e )", std::log(2.7182818284591)},
      {"ln( neg 1 )", kUndefined},
      {"ln( 0 )", -kInfinity},
      {"log( 1000 )", 3},
      {"log( 0 )", -kInfinity},
      {"log( neg 0.5 )", kUndefined},
      {"sgn( 0 )", 0},
      {"sgn( neg 0.25 )", -1},
      {"sgn( 7 )", 1},
      {"round( neg 2.5 )", -2},
      {"round( 2.5 )", 3},
      {"round( neg 2.6 )", -3},
      {"trunc( neg 2.5 )", -2},
      {"trunc( 2.7 )", 2},
      {"( neg 8 ) ^ ( 1 / 3 )", -2},        // odd roots of negative numbers
      {"( neg 8 ) ^ ( 2 / 3 )", 4},
      {"( neg 32 ) ^ 0.2", -2},
      {"( neg 8 ) ^ ( neg 1 / 3 )", -0.5},
      {"( neg 8 ) ^ 0.5", kUndefined},
      {"( neg 8 ) ^ 0.25", kUndefined},
      {"( neg 2 ) ^ 3", -8},
      {"( neg 2 ) ^ neg 2", 0.25},
  };
  ExpectValues(cases, std::size(cases), [this](const char* words) { return Calculate(words); });
}

TEST_F(EvaluatorTest, AngleAndLengthLiteralsAppearInTheSketchUnits) {
  struct UnitCase {
    std::int32_t angleUnit;
    std::int32_t lengthUnit;
    const char* words;
    double value;
  };
  // The expected numbers show the effect of each unit code: "30 deg" is 30 under angle unit 1 but
  // about 0.5236 under 0, and "1 in" is 100, 2.54 or 1 under length units 0, 1 and 2. Mixed
  // literals are converted before they are added, so "1 in + 2.54 cm" under unit 2 is 1 + 1 = 2.
  const UnitCase cases[] = {
      {1, 0, "sin( 90 )", 1},
      {1, 0, "Arcsin( 1 )", 90},
      {1, 0, "Arcsin( neg 1 )", -90},  // directed: the sign stays
      {2, 0, "Arctan( neg 1 )", -45},
      {1, 0, "30 deg", 30},
      {0, 0, "30 deg", 30 * 0.017453292519943334},
      {1, 0, "neg 30 deg", -30},
      {1, 0, "1 rad", 57.295779513082195},
      {0, 1, "2.54 cm", 2.54},
      {0, 1, "1 in", 2.54},
      {0, 2, "1 in + 2.54 cm", 2},
      {0, 0, "1 in", 100},
      {1, 2, "cos( 60 ) * 1 in", 0.5},
  };
  for (const UnitCase& c : cases) {
    SCOPED_TRACE(c.words);
    // Both units are set for every case before compiling, so nothing carries over from the case
    // before.
    world.angleUnit = c.angleUnit;
    world.lengthUnit = c.lengthUnit;
    const std::optional<double> value = Calculate(c.words);
    ASSERT_TRUE(value.has_value());
    EXPECT_NEAR(*value, c.value, 1e-9);
  }
}

TEST_F(EvaluatorTest, LiteralsStayUnitFreeWhenTheSketchUnitsChange) {
  // The object is compiled once and the same code is evaluated under both angle units, so a
  // conversion fixed at compile time would fail one of the two checks. The length term adds zero
  // and leaves the angle as the whole result.
  ObjectRecord* object = world.Calculation(kFormCalculation, TokenWords("90 deg + 0 * 2 cm"));
  ASSERT_NE(object, nullptr);
  FakeExpressionObject& calculation = FakeExpressionWorld::Of(object);
  double value = 0;
  world.angleUnit = 1;
  ASSERT_TRUE(EvaluateExpression(&calculation.code, nullptr, &value));
  EXPECT_NEAR(value, 90, 1e-12);
  world.angleUnit = 0;
  ASSERT_TRUE(EvaluateExpression(&calculation.code, nullptr, &value));
  EXPECT_NEAR(value, 1.5707963267949, 1e-12);
}

TEST_F(EvaluatorTest, ParentsGiveTheirValuesAndAnUndefinedParentMakesTheResultUndefined) {
  ObjectRecord* a = world.Value(3);
  ObjectRecord* b = world.Value(4);
  EXPECT_EQ(Calculate("sqrt( p0 ^ 2 + p1 ^ 2 )", {a, b}), 5);
  EXPECT_EQ(Calculate("- p0 * p1", {a, b}), -12);
  FakeExpressionWorld::Of(b).defined = 0;
  // Multiplying by zero does not hide the undefined parent: the sum is undefined although p1 could
  // not have changed its number.
  EXPECT_EQ(Calculate("p0 + 0 * p1", {a, b}), kUndefined);
}

TEST_F(EvaluatorTest, AFunctionCallIsAnsweredFromItsCacheForTheSameArgument) {
  ObjectRecord* k = world.Value(10);
  // The function's code reads p0 once per run, so the read count of k equals the number of times
  // the code has run.
  ObjectRecord* f = world.Calculation(kFormYOfX, TokenWords("x * p0"), {k});
  ASSERT_NE(f, nullptr);
  FakeExpressionObject& function = FakeExpressionWorld::Of(f);

  EXPECT_EQ(Calculate("f0( 3 ) + f0( 3 )", {f}), 60);
  EXPECT_EQ(FakeExpressionWorld::Of(k).valueReads, 1);  // the function's code ran once
  EXPECT_EQ(function.cache.argument, 3);
  EXPECT_EQ(function.cache.result, 30);

  // A different argument misses the cache, so the code runs a second time and 2 * 10 = 20 becomes
  // the cached result.
  EXPECT_EQ(Calculate("f0( 2 )", {f}), 20);
  EXPECT_EQ(FakeExpressionWorld::Of(k).valueReads, 2);

  // An update of the function clears its cache; the next call runs its code again.
  FakeExpressionWorld::Of(k).value = 5;
  // The cached argument is still 2, so without this reset the call below would be answered with
  // the old 20 instead of 2 * 5 = 10.
  function.cache = FunctionCallCache{};
  EXPECT_EQ(Calculate("f0( 2 )", {f}), 10);
  EXPECT_EQ(FakeExpressionWorld::Of(k).valueReads, 3);
}

TEST_F(EvaluatorTest, AnUndefinedFunctionResultIsCachedAsUndefined) {
  ObjectRecord* root = world.Calculation(kFormYOfX, TokenWords("sqrt( x )"));
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(Calculate("f0( neg 4 )", {root}), kUndefined);
  const FunctionCallCache& cache = FakeExpressionWorld::Of(root).cache;
  // A valid entry whose result is undefined differs from an empty cache: the function has been run
  // for this argument and is known to have no value there.
  EXPECT_EQ(cache.valid, 1);
  EXPECT_EQ(cache.resultDefined, 0);
  EXPECT_EQ(Calculate("1 + f0( neg 4 )", {root}), kUndefined);
  EXPECT_EQ(Calculate("f0( 4 )", {root}), 2);
  // The same function is called within its own argument: the inner call gives sqrt(16) = 4, and
  // the outer one then runs with 4 and gives 2.
  EXPECT_EQ(Calculate("f0( f0( 16 ) )", {root}), 2);
  // A plain value in the function's place still compiles, so the mismatch has to be caught during
  // evaluation and yields an undefined result.
  ObjectRecord* notAFunction = world.Value(1);
  EXPECT_EQ(Calculate("f0( 4 )", {notAFunction}), kUndefined);
}

// Functions each defined through the one before, called from the last: the calls nest as deep
// as the chain is long, on a small stack, and an undefined value at the bottom leaves every
// function on the way undefined for its argument.
TEST_F(EvaluatorTest, AChainOfFunctionsEachCallingTheOneBeforeEvaluatesWithoutTheCallStack) {
  constexpr int kDepth = 200000;
  std::vector<ObjectRecord*> chain{world.Calculation(kFormYOfX, TokenWords("sqrt( x )"))};
  // Each link adds 1 to the function before it and passes x on unchanged, so the last function is
  // sqrt(x) + (kDepth - 1).
  for (int i = 1; i < kDepth; ++i) {
    chain.push_back(world.Calculation(kFormYOfX, TokenWords("1 + f0( x )"), {chain.back()}));
    ASSERT_NE(chain.back(), nullptr);
  }
  // Only the evaluation runs on the small stack; building the chain stays outside. The result
  // comes back through the captured optional, which remains empty when the evaluation reports an
  // undefined value.
  auto onSmallStack = [this](ObjectRecord* object) {
    std::optional<double> result;
    OnSmallStack([&] {
      FakeExpressionObject& calculation = FakeExpressionWorld::Of(object);
      double value = 0;
      if (EvaluateExpression(&calculation.code, ParentsOf(calculation), &value)) result = value;
    });
    return result;
  };
  // f(x) = 1 + g(x) keeps its 1 on the stack below the call while the call runs.
  ObjectRecord* call = world.Calculation(kFormCalculation, TokenWords("3 + f0( 0 )"), {chain.back()});
  ASSERT_NE(call, nullptr);
  // The bottom function gives sqrt(0) = 0, the 199999 links above it add 1 each, and the calling
  // expression adds 3, for 200002.
  EXPECT_EQ(onSmallStack(call), 3 + (kDepth - 1));
  EXPECT_EQ(FakeExpressionWorld::Of(chain.front()).cache.argument, 0);

  ObjectRecord* undefined = world.Calculation(kFormCalculation, TokenWords("f0( neg 1 )"), {chain.back()});
  ASSERT_NE(undefined, nullptr);
  EXPECT_EQ(onSmallStack(undefined), kUndefined);
  // The first, middle and last functions stand for the whole chain. Each must have stored the new
  // argument -1 in place of the 0 from the call before.
  for (ObjectRecord* function : {chain.front(), chain[kDepth / 2], chain.back()}) {
    const FunctionCallCache& cache = FakeExpressionWorld::Of(function).cache;
    EXPECT_EQ(cache.valid, 1);
    EXPECT_EQ(cache.argument, -1);
    EXPECT_EQ(cache.resultDefined, 0);
  }
}

TEST_F(EvaluatorTest, DamagedCodeIsUndefinedAndNeverOverrunsTheStack) {
  double literals[] = {1, 2};
  struct DamagedCase {
    const char* name;
    std::vector<ExpressionToken> code;
    std::optional<double> value;
  };
  // Nothing consumes these literals, so each one raises the value stack by one until it exceeds
  // its capacity.
  std::vector<ExpressionToken> deep(26, kClassLiteral);
  // The table holds two literals, so index 2 is the first one past its end. In the skipping case,
  // literal 1 pushes the value 2 and the four unknown tokens leave it untouched as the result.
  const DamagedCase cases[] = {
      {"26 pushes", deep, kUndefined},
      {"binary on one value", {kClassLiteral, kTokenPlus}, kUndefined},
      {"negate on nothing", {kTokenNegate}, kUndefined},
      {"function on nothing", {kClassFunction + kFunctionSin}, kUndefined},
      {"literal past the table", {kClassLiteral + 2}, kUndefined},
      {"parent without parents", {kClassParentValue}, kUndefined},
      {"call without parents", {kClassLiteral, kClassFunctionCall}, kUndefined},
      {"unknown class", {kClassLiteral, 0x8000}, kUndefined},
      {"infix digit", {5}, kUndefined},
      {"empty code", {}, kUndefined},
      {"unknown operator and function skipped", {kClassLiteral + 1, 0x1006, 0x100F, 0x200D, 0x2FFF}, 2},
      {"two values left: the top is the result", {kClassLiteral, kClassLiteral + 1}, 2},
  };
  for (const DamagedCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The compiled form takes a pointer to mutable tokens while the cases are const, so each run
    // works on its own copy.
    std::vector<ExpressionToken> tokens = c.code;
    CompiledExpression code{tokens.data(), literals, static_cast<std::int32_t>(tokens.size()), 2, {}};
    double value = -1;
    const bool defined = EvaluateExpression(&code, nullptr, &value);
    ASSERT_EQ(defined, c.value.has_value());
    if (defined) {
      EXPECT_EQ(value, *c.value);
    }
  }
}

TEST_F(EvaluatorTest, EvaluationAllocatesNothing) {
  ObjectRecord* a = world.Value(2);
  ObjectRecord* f = world.Calculation(kFormYOfX, TokenWords("p0 * x ^ 2 + 3 x - sin( x ) * cos( x ) / 2 + sqrt( abs( x ) + 1 ) - 7"), {a});
  ASSERT_NE(f, nullptr);
  ObjectRecord* g = world.Calculation(kFormCalculation, TokenWords("f0( 1.5 ) + f0( 2 )"), {f});
  ASSERT_NE(g, nullptr);
  FailingAllocator allocator;
  // Installed after both objects are compiled, so that only evaluation meets the failing
  // allocator. The request count below also exposes an allocation whose failure would have been
  // tolerated.
  allocator.FailFromRequest(1);
  double value = 0;
  ASSERT_TRUE(EvaluateExpression(&FakeExpressionWorld::Of(g).code, ParentsOf(FakeExpressionWorld::Of(g)), &value));
  EXPECT_EQ(allocator.Requests(), 0);
  // The same formula written in C++ with p0 replaced by its value 2; the juxtaposed "3 x" is a
  // multiplication.
  auto f0 = [](double x) { return 2 * x * x + 3 * x - std::sin(x) * std::cos(x) / 2 + std::sqrt(std::fabs(x) + 1) - 7; };
  EXPECT_NEAR(value, f0(1.5) + f0(2), 1e-12);
}

TEST_F(EvaluatorTest, EvaluateCalculationSetsTheValueAndDefinedFields) {
  ObjectRecord* a = world.Value(9);
  ObjectRecord* c = world.Calculation(kFormCalculation, TokenWords("sqrt( p0 )"), {a});
  ASSERT_NE(c, nullptr);
  FakeExpressionObject& calculation = FakeExpressionWorld::Of(c);
  EvaluateCalculation(c, ParentsOf(calculation));
  EXPECT_EQ(calculation.value, 3);
  EXPECT_EQ(calculation.defined, 1);
  // The second evaluation must clear the defined flag left by the first, because sqrt(-9) has no
  // value.
  FakeExpressionWorld::Of(a).value = -9;
  EvaluateCalculation(c, ParentsOf(calculation));
  EXPECT_EQ(calculation.defined, 0);
}

TEST(PowerOfNegativeBase, OddDenominatorsUpToElevenWithinTheTolerance) {
  struct PowerCase {
    double base;
    double exponent;
    std::optional<double> value;
  };
  // With an odd denominator, the numerator decides the sign: -8 to 1/3 is -2, and to 2/3 it is
  // (-2) ^ 2 = 4. An exponent 1e-12 away from 1/3 is already too far off to count as that
  // fraction.
  const PowerCase cases[] = {
      {-8, 1.0 / 3, -2},
      {-8, 2.0 / 3, 4},
      {-8, -2.0 / 3, 0.25},
      {-128, 1.0 / 7, -2},
      {-2048, 1.0 / 11, -2},
      {-1, 4.0 / 9, 1},
      {-8, 0.5, kUndefined},
      {-2, 1.0 / 13, kUndefined},  // 13 is beyond the denominators tried
      {-8, 1.0 / 3 + 1e-12, kUndefined},
  };
  for (const PowerCase& c : cases) {
    SCOPED_TRACE(c.exponent);
    double value = 0;
    ASSERT_EQ(PowerOfNegativeBase(c.base, c.exponent, &value), c.value.has_value());
    if (c.value) {
      EXPECT_NEAR(value, *c.value, 1e-12);
    }
  }
}

}  // namespace
