/*
 * Checks the way back from compiled expression code to readable form: first as infix tokens, then
 * as formula text. The token tests compare the tokens with a written-out word list or compile them
 * again and evaluate the result, so a change of order is accepted only where the value survives.
 * Cases run from plain numbers through operator precedence to whole functions and unit literals.
 * The text tests then cover names, labels and small buffers. Token arrays made by the conversion
 * belong to the caller, so each test copies them and frees them at once.
 */
#include "core/expr/infix_from_code.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "core/expr/formula_text.h"
#include "core/foundation/memory.h"
#include "core/model/sketch/units.h"
#include "tests/expr/derivative_fixture.h"
#include "tests/expr/token_words.h"

namespace {

// The append is checked with EXPECT because a fatal ASSERT cannot be used in a function that
// returns a value; after a failure the tokens gathered so far still come back for comparison.
std::vector<std::uint16_t> NumberTokens(double value) {
  TokenBuffer buffer;
  EXPECT_TRUE(AppendNumberAsTokens(value, &buffer));
  return std::vector<std::uint16_t>(buffer.data(), buffer.data() + buffer.length());
}

// Numbers are written with seven significant digits; an exponent becomes a power of ten.
TEST(InfixFromCodeTest, NumbersAsTokens) {
  struct Case {
    double value;
    const char* words;
  };
  // Each digit is a token of its own. 123456789 has nine digits, so its mantissa 1.23456789 rounds
  // to 1.234568. The parentheses keep mantissa and power together as one operand, and a mantissa
  // of 1 is still written out.
  const Case cases[] = {
      {1.5e-07, "( 1 . 5 * 1 0 ^ neg 7 )"},
      {0.000001234567, "( 1 . 2 3 4 5 6 7 * 1 0 ^ neg 6 )"},
      {-0.25, "neg 0 . 2 5"},
      {0.005, "0 . 0 0 5"},
      {3, "3"},
      {123456789, "( 1 . 2 3 4 5 6 8 * 1 0 ^ 8 )"},
      {1e10, "( 1 * 1 0 ^ 1 0 )"},
  };
  for (const Case& c : cases) EXPECT_EQ(NumberTokens(c.value), TokenWords(c.words)) << c.value;
}

TEST(InfixFromCodeTest, ParenthesesFollowPrecedence) {
  struct Case {
    ExpressionToken child;
    ExpressionToken parent;
    bool parenthesised;
  };
  // The answer depends only on the operator pair, not on which side the child stands. Power under
  // power gives false here, yet the round trip below expects ( 2 ^ 3 ) ^ x to keep its
  // parentheses, so a left operand is not settled by this answer alone.
  const Case cases[] = {
      {kTokenPlus, kTokenTimes, true},     // a sum under a product
      {kTokenTimes, kTokenPlus, false},    // a product under a sum
      {kTokenPlus, kTokenMinus, true},     // a sum under a difference
      {kTokenPower, kTokenPower, false},   // a power under a power
      {kTokenPlus, 0, false},              // nothing above
      {kTokenDivide, kTokenPower, true},   // x^(1/2)
      {kTokenPower, kTokenDivide, false},  // 1/x^2
      {kTokenNegate, kTokenPower, true},   // (-x)^2
      {kTokenPower, kTokenNegate, false},  // -x^2
  };
  for (const Case& c : cases) {
    EXPECT_EQ(OperatorNeedsParentheses(c.child, c.parent), c.parenthesised) << c.child << " under " << c.parent;
  }
}

// Code back to tokens, and those tokens compile to code of the same value.
TEST(InfixFromCodeTest, CodeBackToTokensRoundTrips) {
  DerivativeWorld w;
  ObjectRecord* a = w.Value(2, "a");
  struct Case {
    const char* function;
    const char* tokens;
  };
  // Operands of sums and products may come back in another order, but those of differences,
  // quotients and powers must not. With p0 = 2 and x = 1.7, x - ( p0 - 1 ) is 0.7 while x - p0 - 1
  // is -1.3, so a lost pair of parentheses shows in the value.
  const Case cases[] = {
      {"( x + 1 ) * 3", "3 * ( 1 + x )"},
      {"2 ^ 3 ^ x", "2 ^ 3 ^ x"},
      {"( 2 ^ 3 ) ^ x", "( 2 ^ 3 ) ^ x"},
      {"sin( x / 2 ) - p0", "sin( x / 2 ) - p0"},
      {"x - ( p0 - 1 )", "x - ( p0 - 1 )"},
      {"x - p0 - 1", "x - p0 - 1"},
      {"x / ( p0 / 3 )", "x / ( p0 / 3 )"},
      {"x / p0 / 3", "x / p0 / 3"},
      {"- x ^ 2", "neg x ^ 2"},
      {"neg 2 . 5 * pi * e", "e * pi * neg 2 . 5"},
      {"3 deg + x", "x + 3 ddeg"},
  };
  w.world.angleUnit = 1;
  for (const Case& c : cases) {
    ObjectRecord* f = w.Function(c.function, {a});
    ASSERT_NE(f, nullptr) << c.function;
    const FakeExpressionObject& fake = FakeExpressionWorld::Of(f);
    ExpressionDefinition definition{kFormYOfX, 0, nullptr};
    ASSERT_EQ(CodeToInfixTokens(&definition, fake.code), kResultSuccess);
    // Copied before the release below, since the definition's array is gone after it.
    std::vector<std::uint16_t> tokens(definition.tokens, definition.tokens + definition.tokenCount);
    FreeCoreMemory(definition.tokens);
    EXPECT_EQ(tokens, TokenWords(c.tokens)) << c.function;
    ObjectRecord* again = w.world.Calculation(kFormYOfX, tokens, {a});
    ASSERT_NE(again, nullptr) << c.function;
    EXPECT_DOUBLE_EQ(DerivativeWorld::At(again, 1.7), DerivativeWorld::At(f, 1.7)) << c.function;
  }
}

// A length or angle literal of any magnitude is written so that the calculator reads it back as
// the same quantity in the sketch's unit: the unit follows the mantissa when the number has an
// exponent, since only a number directly before a unit takes it.
TEST(InfixFromCodeTest, UnitLiteralsOfEveryMagnitudeCompileBack) {
  struct Unit {
    ExpressionToken literalClass;
    std::int32_t angleUnit;
    std::int32_t lengthUnit;
    const char* name;
  };
  const Unit units[] = {
      {kClassLengthLiteral, 0, 0, "pixels"},  {kClassLengthLiteral, 0, 1, "cm"},
      {kClassLengthLiteral, 0, 2, "inches"},  {kClassAngleLiteral, 0, 0, "radians"},
      {kClassAngleLiteral, 1, 0, "degrees"},  {kClassAngleLiteral, 2, 0, "directed degrees"},
  };
  // Several values lie close to 1e7 and 1e-4 on either side, and 123456789 has more digits than
  // are written.
  const double magnitudes[] = {1e7, 1.5e7, 123456789, 1e12, 9.999999e6, 1e-4, 9.9e-5, 1.234567e-6, 1e-30, 3, 0.25};
  for (const Unit& unit : units) {
    DerivativeWorld w;
    w.world.angleUnit = unit.angleUnit;
    w.world.lengthUnit = unit.lengthUnit;
    for (const double magnitude : magnitudes) {
      for (const double value : {magnitude, -magnitude}) {
        // The literal as the sketch shows it, stored in pixels or radians.
        const double stored = unit.literalClass == kClassLengthLiteral ? LengthToPixels(value, unit.lengthUnit)
                                                                       : AngleToRadians(value, unit.angleUnit);
        // The low bits of the token are the index into the literals, here 0 for the only one.
        ExpressionToken codeTokens[] = {static_cast<ExpressionToken>(unit.literalClass | 0)};
        double literals[] = {stored};
        // The unit powers are left at zero, so the unit in the tokens has to come from the
        // literal's class.
        const CompiledExpression code{codeTokens, literals, 1, 1, UnitPowers{0, 0, 0}};
        ExpressionDefinition definition{kFormCalculation, 0, nullptr};
        ASSERT_EQ(CodeToInfixTokens(&definition, code), kResultSuccess);
        std::vector<std::uint16_t> tokens(definition.tokens, definition.tokens + definition.tokenCount);
        FreeCoreMemory(definition.tokens);
        ObjectRecord* again = w.world.Calculation(kFormCalculation, tokens);
        ASSERT_NE(again, nullptr) << value << " " << unit.name;
        FakeExpressionObject& compiled = FakeExpressionWorld::Of(again);
        const UnitPowers expected = unit.literalClass == kClassLengthLiteral ? UnitPowers{0, 1, 0} : UnitPowers{1, 0, 0};
        EXPECT_EQ(compiled.code.units, expected) << value << " " << unit.name;
        double read = 0;
        ASSERT_TRUE(EvaluateExpression(&compiled.code, nullptr, &read)) << value << " " << unit.name;
        // Seven significant digits leave a relative error of at most 5e-7. 123456789 reads back as
        // 123456800, off by 11 where about 62 is allowed. The result is compared with the value in
        // the sketch's unit, not with the stored pixels or radians.
        EXPECT_NEAR(read, value, 5e-7 * std::fabs(value)) << value << " " << unit.name;
      }
    }
  }
}

TEST(FormulaTextTest, FunctionsAndTheirNames) {
  DerivativeWorld w;
  ObjectRecord* spaced = w.Value(3, "side a");
  ObjectRecord* f = w.Function("2 * x + 1");
  EXPECT_EQ(DerivativeWorld::Formula(f, false), "f(x)=2*x+1");
  EXPECT_EQ(DerivativeWorld::Formula(f, true), "2*x+1");
  // The polar form prints its variable as theta, and the label with a space in it gets
  // parentheses.
  ObjectRecord* r = w.world.Calculation(kFormROfTheta, TokenWords("x * p0 + pi"), {spaced});
  FakeExpressionWorld::Of(r).label = "r1";
  EXPECT_EQ(DerivativeWorld::Formula(r, false), "r1(theta)=theta*(side a)+Pi");
  ObjectRecord* h = w.Function("f0( sqrt( x ) ) - 1 . 5 cm", {f}, "h");
  EXPECT_EQ(DerivativeWorld::Formula(h, false), "h(x)=f(sqrt(x))-1.5 cm");
  ObjectRecord* g = w.DerivativeOf(f);
  EXPECT_EQ(DerivativeWorld::Formula(g, false), "g(x)= d/dx f(x)");

  // Measuring, and cutting to a small buffer.
  EXPECT_EQ(FormatCalculationFormula(f, 0, nullptr, false), 11);
  // The result is the full size needed, 10 characters and the terminator, even when the text is
  // cut. Five bytes hold four characters and the terminator.
  char small[5];
  EXPECT_EQ(FormatCalculationFormula(f, sizeof small, small, false), 11);
  EXPECT_STREQ(small, "f(x)");
  char name[16];
  // Unlike the formula length above, this count leaves out the terminator.
  EXPECT_EQ(FormatFunctionName(f, 1, name, sizeof name), 2);
  EXPECT_STREQ(name, "f(");
}

TEST(FormulaTextTest, LabelsWithOperatorsAreParenthesised) {
  const struct {
    // A space counts like an operator, while an empty label needs no parentheses.
    const char* text;
    bool parenthesised;
  } cases[] = {{"AB", false}, {"m AB", true}, {"a+b", true}, {"x^2", true}, {"a/b", true}, {"r-1", true}, {"", false}};
  for (const auto& c : cases) {
    EXPECT_EQ(TextNeedsParentheses(c.text, static_cast<std::int32_t>(std::strlen(c.text))), c.parenthesised) << c.text;
  }
}

}  // namespace
