/*
 * Checks the unit analysis that accompanies compiled expressions. Units are powers of angle and
 * length plus an inconsistency flag, and they are worked out during compilation, from the
 * operators, the literals and the units of the parents. The tests read them from the compiled
 * code, then follow them into the category of a calculation. A function has no fixed units of its
 * own, so its result depends on the argument at each call. Damaged code is reported through the
 * flag, whereas running out of memory must make the compilation fail.
 */
#include "core/expr/expression_units.h"

#include "core/expr/expression_compiler.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/expr/token_words.h"
#include "tests/support/failing_allocator.h"
#include "tests/support/fake_expression_objects.h"

// GoogleTest finds this overload through the argument's type and uses it in failure messages and
// in PrintToString, so it stands outside the unnamed namespace.
void PrintTo(const UnitPowers& u, std::ostream* out) {
  *out << "{angle " << u.anglePower << ", length " << u.lengthPower << ", inconsistent " << u.inconsistent << "}";
}

namespace {

// The fields are, in order, the angle power, the length power and the inconsistency flag.
constexpr UnitPowers kScalar = {0, 0, 0};
constexpr UnitPowers kDistance = {0, 1, 0};
constexpr UnitPowers kArea = {0, 2, 0};
constexpr UnitPowers kAngle = {1, 0, 0};


struct UnitCase {
  const char* words;  // p0 a distance, p1 a distance, p2 an angle, p3 an area, p4 a scalar
  UnitPowers units;
  std::int32_t category;  // as a measurement (not a bare number)
};

TEST(ExpressionUnits, PowersOfTheResultAndTheCategoryTheyGive) {
  // Multiplying adds powers and dividing subtracts them, while sqrt halves them: an area {0, 2, 0}
  // becomes {0, 1, 0}. A lone distance has an odd power that cannot be halved, so it is flagged
  // and keeps its 1. In the last case the first power gives 1000000, but the second would need 10
  // to the 12th, so the earlier power stays and the flag is set.
  const UnitCase cases[] = {
      {"p0 * p1", {0, 2, 0}, kCategoryAreaMeasurement},
      {"p0 / p1", {0, 0, 0}, kCategoryMeasurement},
      {"p0 + p1", {0, 1, 0}, kCategoryDistanceMeasurement},
      {"p2 + p0", {1, 0, 1}, kCategoryMeasurement},  // angle plus distance: inconsistent, keeps the left's powers
      {"p0 - p2", {0, 1, 1}, kCategoryMeasurement},
      {"sqrt( p3 )", {0, 1, 0}, kCategoryDistanceMeasurement},
      {"sqrt( p0 )", {0, 1, 1}, kCategoryMeasurement},
      {"p0 ^ 2", {0, 2, 0}, kCategoryAreaMeasurement},
      {"p3 ^ neg 1", {0, -2, 0}, kCategoryMeasurement},   // a negative literal is integral
      {"p0 ^ - 2", {0, 1, 1}, kCategoryMeasurement},       // negate before ^: dimensionless base needed
      {"p4 ^ - 2", {0, 0, 0}, kCategoryMeasurement},
      {"p0 ^ 0.5", {0, 1, 1}, kCategoryMeasurement},
      {"p4 ^ p4", {0, 0, 0}, kCategoryMeasurement},
      {"p0 ^ p4", {0, 1, 1}, kCategoryMeasurement},
      {"2 ^ p0", {0, 0, 1}, kCategoryMeasurement},
      {"p2 * 2", {1, 0, 0}, kCategoryAngleMeasurement},
      {"30 deg", {1, 0, 0}, kCategoryAngleMeasurement},
      {"2 cm * 3 in", {0, 2, 0}, kCategoryAreaMeasurement},
      {"Arcsin( p4 )", {1, 0, 0}, kCategoryAngleMeasurement},
      {"sin( p2 ) * p0", {0, 1, 0}, kCategoryDistanceMeasurement},
      {"sgn( p0 )", {0, 0, 0}, kCategoryMeasurement},
      {"ln( p0 )", {0, 1, 1}, kCategoryMeasurement},
      {"log( p0 / p1 )", {0, 0, 0}, kCategoryMeasurement},
      {"round( p0 ) + abs( p1 ) + trunc( - p0 )", {0, 1, 0}, kCategoryDistanceMeasurement},
      {"p2 * p0", {1, 1, 0}, kCategoryMeasurement},
      {"( p0 ^ 1000000 ) ^ 1000000", {0, 1000000, 1}, kCategoryMeasurement},  // beyond 32 bits
  };
  FakeExpressionWorld world;
  // The order fixes what p0 to p4 mean in the table of cases. Every case gets all five parents,
  // even those it does not use, so the numbering never shifts.
  ObjectRecord* parents[] = {world.Value(1, kDistance), world.Value(1, kDistance), world.Value(1, kAngle),
                             world.Value(1, kArea), world.Value(1, kScalar)};
  for (const UnitCase& c : cases) {
    SCOPED_TRACE(c.words);
    ObjectRecord* object = world.Calculation(kFormCalculation, TokenWords(c.words),
                                             {parents[0], parents[1], parents[2], parents[3], parents[4]});
    ASSERT_NE(object, nullptr);
    FakeExpressionObject& calculation = FakeExpressionWorld::Of(object);
    EXPECT_EQ(calculation.code.units, c.units);
    SetCalculationCategory(object);
    EXPECT_EQ(calculation.category, c.category);
    // The -1 values cannot be mistaken for results expected here of an untouched output: no case
    // has a length, angle or flag of -1.
    std::int32_t length = -1, angle = -1, inconsistent = -1;
    GetCalculationUnits(object, &length, &angle, &inconsistent);
    // The call returns length before angle, while UnitPowers holds angle first, so the two are
    // swapped back here.
    EXPECT_EQ((UnitPowers{angle, length, inconsistent}), c.units);
  }
}

TEST(ExpressionUnits, AFunctionsUnitsAreWorkedOutAtEachCallSite) {
  FakeExpressionWorld world;
  ObjectRecord* distance = world.Value(1, kDistance);
  // x has no units until a call supplies them: a distance makes x * x {0, 2, 0}, and the bare
  // number 3 leaves it at {0, 0, 0}.
  ObjectRecord* square = world.Calculation(kFormYOfX, TokenWords("x * x"));
  ObjectRecord* angle = world.Value(1, kAngle);
  ASSERT_NE(square, nullptr);
  // Functions and values share one numbering of the parents: the function takes position 0 as f0,
  // so the distance is p1.
  ObjectRecord* area = world.Calculation(kFormCalculation, TokenWords("f0( p1 )"), {square, distance});
  ObjectRecord* plain = world.Calculation(kFormCalculation, TokenWords("f0( 3 )"), {square});
  ObjectRecord* mixed = world.Calculation(kFormCalculation, TokenWords("f0( p1 ) + p2"), {square, distance, angle});
  ASSERT_NE(area, nullptr);
  EXPECT_EQ(FakeExpressionWorld::Of(area).code.units, kArea);
  EXPECT_EQ(FakeExpressionWorld::Of(plain).code.units, kScalar);
  // Adding an angle to the area sets the flag, and the powers of the left operand remain.
  EXPECT_EQ(FakeExpressionWorld::Of(mixed).code.units, (UnitPowers{0, 2, 1}));

  // Analysing the function itself with the units of an argument.
  const UnitPowers argument = kAngle;
  // The function's code is analysed directly, without parents. The argument's angle power 1 is
  // doubled by x * x, and the result is stored in the function's own code.
  ASSERT_EQ(AnalyzeExpressionUnits(&FakeExpressionWorld::Of(square).code, 0, &argument), kResultSuccess);
  EXPECT_EQ(FakeExpressionWorld::Of(square).code.units, (UnitPowers{2, 0, 0}));
}

TEST(ExpressionUnits, CategoriesOfBareNumbersAndMeasurements) {
  struct CategoryCase {
    UnitPowers units;
    std::int32_t asNumber;
    std::int32_t asMeasurement;
  };
  // An area has the same category in both columns. Powers without a category, such as length 3 or
  // angle times length, fall back to the scalar or general one, and so does a set flag: {1, 0, 1}
  // is not treated as an angle.
  const CategoryCase cases[] = {
      {{0, 0, 0}, kCategoryScalarParameter, kCategoryMeasurement},
      {{1, 0, 0}, kCategoryAngleParameter, kCategoryAngleMeasurement},
      {{0, 1, 0}, kCategoryDistanceParameter, kCategoryDistanceMeasurement},
      {{0, 2, 0}, kCategoryAreaMeasurement, kCategoryAreaMeasurement},
      {{0, 3, 0}, kCategoryScalarParameter, kCategoryMeasurement},
      {{1, 1, 0}, kCategoryScalarParameter, kCategoryMeasurement},
      {{1, 0, 1}, kCategoryScalarParameter, kCategoryMeasurement},
      {{0, 2, 1}, kCategoryScalarParameter, kCategoryMeasurement},
  };
  for (const CategoryCase& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.units));
    EXPECT_EQ(CalculationCategoryForUnits(c.units, true), c.asNumber);
    EXPECT_EQ(CalculationCategoryForUnits(c.units, false), c.asMeasurement);
  }
}

TEST(ExpressionUnits, DamagedCodeIsInconsistent) {
  FakeExpressionWorld world;
  double literals[] = {2};
  const std::vector<std::vector<ExpressionToken>> damaged = {
      {kTokenPlus}, {kClassLiteral + 5}, {kClassParentValue}, {kClassFunction}, {}, {0x9000},
      std::vector<ExpressionToken>(26, kClassLiteral)};
  for (const std::vector<ExpressionToken>& tokens : damaged) {
    std::vector<ExpressionToken> copy = tokens;
    CompiledExpression code{copy.data(), literals, static_cast<std::int32_t>(copy.size()), 1, {}};
    // Damage is not an error of the call itself: the analysis succeeds and marks the units, which
    // keeps it distinct from running out of memory.
    EXPECT_EQ(AnalyzeExpressionUnits(&code, 0, nullptr), kResultSuccess);
    EXPECT_EQ(code.units.inconsistent, 1);
  }
}

// Memory running out while the units are worked out fails the compilation: a calculation never
// stands with units that only look inconsistent. Every allocation of the compilation fails in turn.
TEST(ExpressionUnits, OutOfMemoryInTheAnalysisFailsTheCompilationInsteadOfGivingInconsistentUnits) {
  FakeExpressionWorld world;
  ObjectRecord* square = world.Calculation(kFormYOfX, TokenWords("x * x"));
  ObjectRecord* cube = world.Calculation(kFormYOfX, TokenWords("f0( x ) * x"), {square});
  ObjectRecord* distance = world.Value(1, kDistance);
  ASSERT_NE(cube, nullptr);
  int compiled = 0;
  int refused = 0;
  // With p2 a distance, f0 gives length 2, and f1 gives length 3, which the division brings back
  // to 2. Both terms are areas, so the sum is consistent, and analysing f1 also means following
  // its nested call to the square.
  const std::vector<std::uint16_t> words = TokenWords("f0( p2 ) + f1( p2 ) / p2");
  std::vector<ExpressionToken> tokens(words.begin(), words.end());
  PointerList given = FakeExpressionWorld::ListOf({square, cube, distance});
  ObjectRecord* reference = world.Calculation(kFormCalculation, words, {square, cube, distance});
  ASSERT_NE(reference, nullptr);
  const UnitPowers expected = FakeExpressionWorld::Of(reference).code.units;
  ASSERT_EQ(expected, kArea);
  // Each round fails a single allocation, one later than the round before. Once the number passes
  // the last allocation made, nothing fails and the compilation succeeds, so the limit has to
  // exceed that count for both outcomes to appear.
  for (int request = 1; request <= 60; ++request) {
    SCOPED_TRACE(request);
    // The definition points to mutable tokens, so a fresh copy gives every round the same input.
    std::vector<ExpressionToken> copy = tokens;
    ExpressionDefinition definition{kFormCalculation, static_cast<std::int32_t>(copy.size()), copy.data()};
    CompiledExpression code{};
    PointerList parents = 0;
    CompileResult result = kCompileSuccess;
    {
      // The failing allocator lives for the compilation alone, so the checks and the freeing below
      // run outside its scope.
      FailingAllocator allocator;
      allocator.FailOnlyRequest(request);
      result = CompileExpression(&definition, given, nullptr, &code, &parents, nullptr);
    }
    if (result == kCompileSuccess) {
      ++compiled;
      EXPECT_EQ(code.units, expected);
      // After a success the test owns the compiled code and the new parent list and frees both in
      // the same round. The given list is reused by every round and is freed after the loop.
      FreeCompiledExpression(&code);
      PointerListFree(&parents);
    } else {
      EXPECT_EQ(result, kCompileOutOfMemory);
      ++refused;
    }
  }
  PointerListFree(&given);
  EXPECT_GT(refused, 0) << "memory ran out on the way";
  EXPECT_GT(compiled, 0);
}

}  // namespace
