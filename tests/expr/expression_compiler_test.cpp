/*
 * Checks how infix calculator tokens become postfix code, and what a failed attempt leaves behind.
 * Most tests spell their tokens as words, put them in a Definition and run them through the
 * fixture's Compile, which fills a Compiled with the result, the code, the gathered parents and
 * the error position. CodeWords turns the code back into text, so a table row can pair two
 * readable strings. A successful compile also renumbers the parent references inside the
 * definition, which is why several tests copy the tokens first and compare them afterwards. The
 * later tests take number reading and written-out products on their own, and the last one sends
 * generated tokens on to the evaluator and the unit analysis.
 */
#include "core/expr/expression_compiler.h"

#include <gtest/gtest.h>

#include <cmath>

#include <string>
#include <vector>

#include "core/expr/expression_evaluator.h"
#include "core/expr/expression_units.h"
#include "core/expr/number_tokens.h"
#include "core/foundation/memory.h"
#include "tests/expr/code_text.h"
#include "tests/expr/token_words.h"
#include "tests/support/failing_allocator.h"
#include "tests/support/fake_expression_objects.h"

namespace {

// A definition that owns its tokens, in core memory as the calculator stores them.
struct Definition {
  // The array has one record more than there are tokens, so even the empty definition "" asks for
  // a block of one; tokenCount leaves the extra record out.
  Definition(ExpressionForm form, const std::string& words) {
    const std::vector<std::uint16_t> tokens = TokenWords(words);
    value.form = form;
    value.tokenCount = static_cast<std::int32_t>(tokens.size());
    value.tokens = AllocCoreRecords<ExpressionToken>(tokens.size() + 1, 0);
    for (std::size_t i = 0; i < tokens.size(); ++i) value.tokens[i] = tokens[i];
  }
  // Frees the pointer held at the end, not the one the constructor stored, so a callee that swaps
  // in a longer array must leave a core memory block here. Pass a Definition by reference, since a
  // copy would hold the same array and free it again.
  ~Definition() { FreeCoreMemory(value.tokens); }
  // Returns a copy, so a list taken before a call stays as it was when the call rewrites the
  // tokens in place.
  std::vector<std::uint16_t> Tokens() const { return {value.tokens, value.tokens + value.tokenCount}; }
  ExpressionDefinition value{};
};

// Owns what one compile hands out. The position starts at -1, which no table row expects, so a
// compile that reports no position cannot pass for one that reports token 0.
struct Compiled {
  CompileResult result = -1;
  std::int32_t errorPosition = -1;
  CompiledExpression code{};
  PointerList parents = 0;
  // Runs after failed compiles too, where code.code is null and parents is 0.
  ~Compiled() {
    FreeCompiledExpression(&code);
    PointerListFree(&parents);
  }
  // Copies the compiled parent list into a vector in index order, so that element 0 is what p0 or
  // f0 means in the compiled code.
  std::vector<void*> Parents() const {
    std::uint32_t count = 0;
    void** items = PointerListItems(parents, &count);
    return std::vector<void*>(items, items + count);
  }
};

class CompilerTest : public ::testing::Test {
 protected:
  // The given list is freed as soon as the call returns, so the parents in out have to be a list
  // of their own. A non-null pinned parent claims index 0 of that list.
  void Compile(Definition& definition, Compiled& out, std::initializer_list<ObjectRecord*> parents = {},
               ObjectRecord* pinned = nullptr) {
    PointerList given = FakeExpressionWorld::ListOf(parents);
    out.result = CompileExpression(&definition.value, given, pinned, &out.code, &out.parents, &out.errorPosition);
    PointerListFree(&given);
  }
  FakeExpressionWorld world;
};

// The infix side is in TokenWords' spelling and the postfix side in CodeWords' spelling. There an
// A or L before a number marks an angle or length literal, and neg is the negate operator.
struct PostfixCase {
  ExpressionForm form;
  const char* infix;
  const char* postfix;
};

// Order of the postfix words is the whole proof of precedence: "8 2 / 2 /" is 2, while grouping to
// the right would give "8 2 2 / /", which is 8. In the units row 30 deg becomes 0.523599 radians,
// and 1 cm becomes 39.3701, which is 100 / 2.54.
TEST_F(CompilerTest, PrecedenceAssociativityAndImpliedProducts) {
  const PostfixCase cases[] = {
      {kFormCalculation, "- 2 ^ 2", "2 2 ^ neg"},            // a typed minus negates the power
      {kFormCalculation, "neg 2 ^ 2", "-2 2 ^"},             // negate before a number is a negative literal
      {kFormCalculation, "2 ^ 3 ^ 2", "2 3 2 ^ ^"},          // powers associate to the right
      {kFormCalculation, "8 / 2 / 2", "8 2 / 2 /"},          // division to the left
      {kFormCalculation, "1 - 2 - 3", "1 2 - 3 -"},          // minus to the left
      {kFormCalculation, "1 - 2 + 3", "1 2 - 3 +"},
      {kFormCalculation, "- p0 * p1", "p0 neg p1 *"},        // negate binds tighter than times
      {kFormCalculation, "2 * - 3", "2 3 neg *"},
      {kFormCalculation, "2 ^ - 3", "2 3 neg ^"},
      {kFormCalculation, "- - 3", "3 neg neg"},
      {kFormCalculation, "1 + 2 * 3 ^ 2", "1 2 3 2 ^ * +"},
      {kFormCalculation, "( 1 + 2 ) * 3", "1 2 + 3 *"},
      {kFormCalculation, "6 / 2 * 3", "6 2 / 3 *"},
      {kFormCalculation, "2 pi", "2 3.14159 *"},             // implied products
      {kFormYOfX, "3 x", "3 x *"},
      {kFormYOfX, "2 ( x + 1 )", "2 x 1 + *"},
      {kFormYOfX, "2 sin( x )", "2 x sin *"},
      {kFormYOfX, "2 p0", "2 p0 *"},
      {kFormYOfX, "sin( x ) ^ 2", "x sin 2 ^"},
      {kFormYOfX, "sqrt( abs( x ) + 1 )", "x abs 1 + sqrt"},
      {kFormCalculation, "f0( 2 ) + 1", "2 f0 1 +"},
      {kFormCalculation, "30 deg + 1 cm", "A0.523599 L39.3701 +"},
      {kFormCalculation, "12.5 + .5 + 5.", "12.5 0.5 + 5 +"},
      {kFormCalculation, "neg 0", "0"},                      // a negative zero literal is +0
  };
  // Both parents are plain values, yet "f0( 2 ) + 1" is expected to compile: at this stage a call
  // needs only an index within the list, not a parent that is a function.
  ObjectRecord* p = world.Value(1);
  ObjectRecord* q = world.Value(2);
  for (const PostfixCase& c : cases) {
    SCOPED_TRACE(c.infix);
    Definition definition(c.form, c.infix);
    Compiled compiled;
    Compile(definition, compiled, {p, q});
    ASSERT_EQ(compiled.result, kCompileSuccess);
    // The flag tells CodeWords whether literal 0 is the variable, to be written as x, or an
    // ordinary number.
    EXPECT_EQ(CodeWords(compiled.code, IsFunctionForm(c.form)), c.postfix);
  }
}

// Literals are stored in order of first use: "2 + 2 * 3 + 2" has four number operands but only the
// entries 2 and 3.
TEST_F(CompilerTest, EqualLiteralsShareOneEntryAndAFunctionReservesLiteralZero) {
  Definition calculation(kFormCalculation, "2 + 2 * 3 + 2");
  Compiled a;
  Compile(calculation, a);
  ASSERT_EQ(a.result, kCompileSuccess);
  ASSERT_EQ(a.code.literalCount, 2);
  EXPECT_EQ(a.code.literals[0], 2);
  EXPECT_EQ(a.code.literals[1], 3);

  // Two entries are expected: slot 0 for x, and slot 1 for the zero that both "+ 0" terms share.
  Definition function(kFormYOfX, "x + 0 + 0");
  Compiled f;
  Compile(function, f);
  ASSERT_EQ(f.result, kCompileSuccess);
  EXPECT_EQ(f.code.literalCount, 2);  // the variable's slot is never shared, not even with 0
  EXPECT_EQ(CodeWords(f.code, true), "x 0 + 0 +");

  // With no number in the definition there is no literal array at all, so the pointer is null
  // rather than an empty block.
  Compiled none;
  Definition parentsOnly(kFormCalculation, "p0");
  Compile(parentsOnly, none, {world.Value(1)});
  ASSERT_EQ(none.result, kCompileSuccess);
  EXPECT_EQ(none.code.literalCount, 0);
  EXPECT_EQ(none.code.literals, nullptr);
}

// The position counts tokens from 0, not characters. An opener such as "sin(" is a single token,
// so "sin( 1" has two tokens and its missing parenthesis is reported at 2, just past the end.
struct ErrorCase {
  ExpressionForm form;
  const char* infix;
  CompileResult result;
  std::int32_t position;
};

// Running out of tokens and meeting a wrong one are different errors: "1 +" lacks an operand at
// position 2, the token count, while "1 + * 2" has an unexpected token at position 2, the times
// sign.
TEST_F(CompilerTest, EveryErrorWithItsPosition) {
  const ErrorCase cases[] = {
      {kFormCalculation, "", kCompileEmpty, 0},
      {kFormCalculation, ".", kCompileMissingOperand, 0},  // a lone point as the last token
      {kFormCalculation, ". + 1", kCompileUnexpectedToken, 0},
      {kFormCalculation, "1 + .", kCompileMissingOperand, 2},
      {kFormCalculation, "( 1 + 2", kCompileOpenParenthesis, 4},
      {kFormCalculation, "sin( 1", kCompileOpenParenthesis, 2},
      {kFormCalculation, "(", kCompileOpenParenthesis, 1},
      {kFormCalculation, "1 + 2 )", kCompileUnmatchedClose, 3},
      {kFormCalculation, ")", kCompileUnexpectedToken, 0},
      {kFormCalculation, "1 +", kCompileMissingOperand, 2},
      {kFormCalculation, "-", kCompileMissingOperand, 1},
      {kFormCalculation, "pi 2", kCompileUnexpectedToken, 1},  // no product is implied after pi
      {kFormCalculation, "( p0 ) ( p1 )", kCompileUnexpectedToken, 3},
      {kFormCalculation, "1 + * 2", kCompileUnexpectedToken, 2},
      {kFormCalculation, "1 2 . 3 . 4", kCompileUnexpectedToken, 4},
      {kFormCalculation, "1 neg 2", kCompileUnexpectedToken, 1},  // negate is never binary
      {kFormCalculation, "1 end 2", kCompileUnexpectedToken, 1},  // nor is the end marker input
      {kFormCalculation, "x + 1", kCompileUnexpectedToken, 0},    // a calculation has no variable
      {kFormCalculation, "#0x8001", kCompileUnexpectedToken, 0},
      {kFormCalculation, "2 #0x0103", kCompileUnexpectedToken, 1},  // not a unit token
      {kFormCalculation, "1 + p2", kCompileParentOutOfRange, 2},    // beyond the two parents given
      {kFormCalculation, "f5( 1 )", kCompileParentOutOfRange, 0},
  };
  // Two parents make p0 and p1 valid, so the p2 and f5 rows fail on the index and not on their
  // syntax.
  ObjectRecord* p = world.Value(1);
  ObjectRecord* q = world.Value(2);
  for (const ErrorCase& c : cases) {
    SCOPED_TRACE(c.infix);
    Definition definition(c.form, c.infix);
    const std::vector<std::uint16_t> before = definition.Tokens();
    Compiled compiled;
    Compile(definition, compiled, {p, q});
    EXPECT_EQ(compiled.result, c.result);
    EXPECT_EQ(compiled.errorPosition, c.position);
    // A failure hands out neither code nor parents, and the definition keeps its old parent
    // numbers, so the caller can show or correct exactly what was typed.
    EXPECT_EQ(compiled.code.code, nullptr);
    EXPECT_EQ(compiled.parents, 0u);
    EXPECT_EQ(definition.Tokens(), before);
  }
}

// Each word is followed by a space, so the result can be joined directly with further words:
// Repeated("(", 2) + "1" is "( ( 1".
std::string Repeated(const std::string& word, int times) {
  std::string words;
  for (int i = 0; i < times; ++i) words += word + " ";
  return words;
}

// Twenty-three pending entries pass and the twenty-fourth is refused. A function opener costs one
// entry like a plain parenthesis. A chain of powers waits until its last operand is read, whereas
// each plus is applied when the next one arrives, so a hundred of them never hold more than a few
// places.
TEST_F(CompilerTest, TwentyFourPendingOperatorsAreTheLimit) {
  struct NestingCase {
    std::string infix;
    CompileResult result;
  };
  const NestingCase cases[] = {
      {Repeated("(", 23) + "1 " + Repeated(")", 23), kCompileSuccess},
      {Repeated("(", 24) + "1 " + Repeated(")", 24), kCompileTooDeep},
      {Repeated("sin(", 23) + "1 " + Repeated(")", 23), kCompileSuccess},
      {Repeated("-", 23) + "1", kCompileSuccess},
      {Repeated("-", 24) + "1", kCompileTooDeep},
      {Repeated("2 ^", 23) + "2", kCompileSuccess},  // right-associative powers stay pending
      {Repeated("2 ^", 24) + "2", kCompileTooDeep},
      {Repeated("2 +", 100) + "2", kCompileSuccess},  // left-associative ones do not pile up
  };
  for (const NestingCase& c : cases) {
    SCOPED_TRACE(c.infix);
    Definition definition(kFormCalculation, c.infix);
    Compiled compiled;
    Compile(definition, compiled);
    EXPECT_EQ(compiled.result, c.result);
  }
}

// A stored calculation counts its tokens in 16 bits, so no longer definition may make an object.
TEST_F(CompilerTest, DefinitionsLongerThanARecordCanCountAreRefused) {
  // "1 +" is two tokens and the closing "1" a third, so n repeats give 2n + 1 tokens: 32,767
  // repeats make 65,535 and one more makes 65,537.
  struct LengthCase {
    std::string infix;
    CompileResult result;
  };
  const LengthCase cases[] = {
      {Repeated("1 +", 32767) + "1", kCompileSuccess},  // 65,535 tokens
      {Repeated("1 +", 32768) + "1", kCompileTooLong},  // 65,537 tokens
  };
  for (const LengthCase& c : cases) {
    Definition definition(kFormCalculation, c.infix);
    Compiled compiled;
    Compile(definition, compiled);
    EXPECT_EQ(compiled.result, c.result);
    if (c.result != kCompileSuccess) {
      // The position reported is the limit itself, since no single token is at fault.
      EXPECT_EQ(compiled.errorPosition, kMaxDefinitionTokens);
      EXPECT_EQ(compiled.code.code, nullptr);
    }
  }
}

// Compiled indices follow first use, not the order of the list handed in, and a parent that is
// neither used nor pinned drops out.
TEST_F(CompilerTest, ParentsAreGatheredInOrderOfFirstReferenceAndTheDefinitionRenumbered) {
  ObjectRecord* a = world.Value(1);
  ObjectRecord* b = world.Value(2);
  ObjectRecord* c = world.Value(3);
  {
    // Reading from the left, p2 (c) comes first and becomes 0, then the call f0 (a) becomes 1. The
    // later p2 and p0 reuse those numbers, and b is never mentioned, so the list is c, a. The
    // stored tokens are renumbered to match, as they would otherwise index the old list.
    Definition definition(kFormCalculation, "p2 + f0( p2 ) * p0");
    Compiled compiled;
    Compile(definition, compiled, {a, b, c});
    ASSERT_EQ(compiled.result, kCompileSuccess);
    EXPECT_EQ(compiled.Parents(), (std::vector<void*>{c, a}));
    EXPECT_EQ(CodeWords(compiled.code, false), "p0 p0 f1 p1 * +");
    EXPECT_EQ(definition.Tokens(), TokenWords("p0 + f1( p0 ) * p1"));
  }
  {
    // Index 0 stays the pinned parent's, used by the code or not.
    Definition definition(kFormYOfX, "x * p2");
    // Pinning b puts it at index 0 although the expression never mentions it, so the first parent
    // really used, c, gets index 1.
    Compiled compiled;
    Compile(definition, compiled, {a, b, c}, b);
    ASSERT_EQ(compiled.result, kCompileSuccess);
    EXPECT_EQ(compiled.Parents(), (std::vector<void*>{b, c}));
    EXPECT_EQ(CodeWords(compiled.code, true), "x p1 *");
  }
  {
    // One object listed twice is one compiled parent.
    Definition definition(kFormCalculation, "p1 - p0");
    // Parents are matched by object, not by the index they were written with, so p1 and p0 both
    // become p0.
    Compiled compiled;
    Compile(definition, compiled, {a, a});
    ASSERT_EQ(compiled.result, kCompileSuccess);
    EXPECT_EQ(compiled.Parents(), (std::vector<void*>{a}));
    EXPECT_EQ(CodeWords(compiled.code, false), "p0 p0 -");
  }
  {
    // A parent was offered but not referenced, so no list is made and the handle stays 0.
    Definition definition(kFormCalculation, "1 + 2");
    Compiled compiled;
    Compile(definition, compiled, {a});
    ASSERT_EQ(compiled.result, kCompileSuccess);
    EXPECT_EQ(compiled.parents, 0u);
  }
}

// Null code and parent outputs ask for a syntax check only. No parent list is given, and p7 still
// passes, so parent indices are not range-checked in this mode.
TEST_F(CompilerTest, SyntaxCheckAllocatesNothingAndChangesNothing) {
  Definition definition(kFormCalculation, "p7 + 2 pi");
  Definition broken(kFormCalculation, "p7 + ( 2");
  const std::vector<std::uint16_t> before = definition.Tokens();
  // Created after both definitions and the copied tokens, because the constructors need core
  // memory that would be refused from here on.
  FailingAllocator allocator;
  allocator.FailFromRequest(1);
  std::int32_t position = -1;
  EXPECT_EQ(CompileExpression(&definition.value, 0, nullptr, nullptr, nullptr, &position), kCompileSuccess);
  EXPECT_EQ(allocator.Requests(), 0);
  EXPECT_EQ(definition.Tokens(), before);

  EXPECT_EQ(CompileExpression(&broken.value, 0, nullptr, nullptr, nullptr, &position), kCompileOpenParenthesis);
  // Four tokens were read before the open parenthesis was found unclosed, so the position is the
  // token count.
  EXPECT_EQ(position, 4);
}

// Each round fails one later memory request than the round before, so every allocation made during
// the compile gets its turn to fail.
TEST_F(CompilerTest, OutOfMemoryAtAnyStepLeavesNothingBehind) {
  ObjectRecord* a = world.Value(1);
  ObjectRecord* b = world.Value(2);
  PointerList given = FakeExpressionWorld::ListOf({a, b});
  // The pool is grown ahead so that a new list needs no allocation of its own.
  PointerList spare = 0;
  ASSERT_TRUE(PointerListNew(8, 0, &spare));
  PointerListFree(&spare);
  for (int failing = 1;; ++failing) {
    SCOPED_TRACE(failing);
    // Built afresh in each round, since a successful compile would have renumbered the tokens, and
    // built before the allocator so that its own array is not the request that fails.
    Definition definition(kFormCalculation, "p1 * 2 + p0");
    const std::vector<std::uint16_t> before = definition.Tokens();
    CompiledExpression code{};
    PointerList compiledParents = 0;
    FailingAllocator allocator;
    allocator.FailOnlyRequest(failing);
    const CompileResult result = CompileExpression(&definition.value, given, nullptr, &code, &compiledParents, nullptr);
    // Read before Heal, and kept because success alone does not show whether the chosen request
    // was ever reached.
    const bool failed = allocator.Failures() > 0;
    allocator.Heal();
    if (result == kCompileSuccess) {
      FreeCompiledExpression(&code);
      PointerListFree(&compiledParents);
      // Success with no failure means that the compile makes fewer requests than the number
      // chosen, so all have been tried. Success despite a failure only means that this one was
      // recovered from, and the loop goes on to the next.
      if (!failed) break;
      continue;
    }
    EXPECT_EQ(result, kCompileOutOfMemory);
    EXPECT_EQ(code.code, nullptr);
    EXPECT_EQ(compiledParents, 0u);
    // Success would turn "p1 * 2 + p0" into "p0 * 2 + p1", so unchanged tokens prove that no
    // renumbering was done ahead of an allocation that could still fail.
    EXPECT_EQ(definition.Tokens(), before);
  }
  PointerListFree(&given);
}

// consumed counts the sign, digits, point and unit together: "neg 90 deg" is neg, 9, 0 and deg, so
// 4. isConstant is set for pi and e, with or without a unit, and not for typed digits.
struct NumberCase {
  const char* words;
  bool isNumber;
  std::int32_t consumed;
  ExpressionToken literalClass;
  double value;
  bool isConstant;
};

// The number reader takes a leading minus as part of the number, unlike the compiler, which turns
// the minus in "2 * - 3" into a negate operator. It also stops after the 2 in "2 pi", because the
// implied product is not part of the number.
TEST_F(CompilerTest, NumbersAreReadWithTheirSignAndUnit) {
  // Makes 2 cm come out as 2 * 40 = 80; the inch row still gives 300 for 3 in, so the two units
  // have separate scales.
  world.pixelsPerUnit[1] = 40;
  const NumberCase cases[] = {
      {"12.25 +", true, 5, kClassLiteral, 12.25, false},
      {".5", true, 2, kClassLiteral, 0.5, false},
      {"5 .", true, 2, kClassLiteral, 5, false},
      {"1 . 2 . 3", true, 3, kClassLiteral, 1.2, false},  // a second point ends the number
      {"- 2", true, 2, kClassLiteral, -2, false},
      {"neg 2", true, 2, kClassLiteral, -2, false},
      {"neg 0", true, 2, kClassLiteral, 0, false},
      {"pi", true, 1, kClassLiteral, kCalculatorPi, true},
      {"e", true, 1, kClassLiteral, kCalculatorE, true},
      {"2 pi", true, 1, kClassLiteral, 2, false},
      {"2 cm", true, 2, kClassLengthLiteral, 80, false},
      {"3 in", true, 2, kClassLengthLiteral, 300, false},
      {"neg 90 deg", true, 4, kClassAngleLiteral, -90 * 0.017453292519943334, false},
      {"pi rad", true, 2, kClassAngleLiteral, kCalculatorPi, true},
      {".", false, 0, 0, 0, false},
      {"neg", false, 0, 0, 0, false},
      {"x", false, 0, 0, 0, false},
      {"", false, 0, 0, 0, false},
  };
  for (const NumberCase& c : cases) {
    SCOPED_TRACE(c.words);
    const std::vector<std::uint16_t> tokens = TokenWords(c.words);
    std::int32_t consumed = 0;
    ExpressionToken literalClass = 0;
    double value = 0;
    bool isConstant = false;
    const bool isNumber = ParseNumberToken(tokens.data(), static_cast<std::int32_t>(tokens.size()), &consumed,
                                           &literalClass, &value, &isConstant);
    ASSERT_EQ(isNumber, c.isNumber);
    // When no number is found, only the answer itself is checked; the outputs are left open.
    if (!isNumber) continue;
    EXPECT_EQ(consumed, c.consumed);
    EXPECT_EQ(literalClass, c.literalClass);
    EXPECT_DOUBLE_EQ(value, c.value);
    // Comparing values cannot tell -0 from +0, so the sign bit is tested as well. The second
    // condition lets real negative numbers such as -2 through.
    EXPECT_FALSE(std::signbit(value) && value == 0);
    EXPECT_EQ(isConstant, c.isConstant);
  }
}

// A product sign is added only after a number and its unit: "neg 2 cm sin( p0 ) f1( x )" gains one
// before sin( but none between the closing parenthesis and f1(. "pi 2" stays as it is, in line
// with the compiler, which refuses it.
TEST_F(CompilerTest, ImpliedProductsAreWrittenIntoTheStoredDefinition) {
  const std::pair<const char*, const char*> cases[] = {
      {"2 pi + 3 x", "2 * pi + 3 * x"},
      {"2 ( x + 1 )", "2 * ( x + 1 )"},
      {"neg 2 cm sin( p0 ) f1( x )", "neg 2 cm * sin( p0 ) f1( x )"},
      {"pi 2", "pi 2"},
      {"2 + 3", "2 + 3"},
      {"1 . 5 x", "1 . 5 * x"},
  };
  for (const auto& [input, expected] : cases) {
    SCOPED_TRACE(input);
    Definition definition(kFormYOfX, input);
    InsertImplicitMultiplication(&definition.value);
    EXPECT_EQ(definition.Tokens(), TokenWords(expected));
  }
  // Without memory for the longer array the definition must stay whole. Nothing is lost by that,
  // as the compiler accepts the implied product in "2 x" anyway.
  Definition definition(kFormYOfX, "2 x");
  FailingAllocator allocator;
  allocator.FailFromRequest(1);
  InsertImplicitMultiplication(&definition.value);
  allocator.Heal();
  EXPECT_EQ(definition.Tokens(), TokenWords("2 x"));
}

}  // namespace

namespace {

// Damaged and hostile definitions: whatever the tokens, compilation answers a result code, and
// code that compiles stays within the evaluator's and the unit analysis' stacks.
TEST_F(CompilerTest, RandomDefinitionsNeverBreakTheCompilerOrTheEvaluator) {
  // Ordinary digits and operators are mixed with tokens that do not belong in a definition, such
  // as the end marker, and with kClassParentValue + 3, which lies beyond the two parents supplied.
  const ExpressionToken vocabulary[] = {0, 1, 2, 9, kTokenDecimalPoint, kTokenOpenParenthesis, kTokenCloseParenthesis,
                                        kTokenPi, kTokenE, kTokenVariable, kTokenAngleUnit + 1, kTokenLengthUnit + 2,
                                        kTokenAngleUnit + 7, kTokenPlus, kTokenMinus, kTokenTimes, kTokenDivide,
                                        kTokenPower, kTokenNegate, kTokenEnd, 0x1007, kClassFunction + kFunctionSin,
                                        kClassFunction + kFunctionSqrt, kClassFunction + kFunctionDerivative, 0x20FF,
                                        kClassParentValue, kClassParentValue + 1, kClassParentValue + 3,
                                        kClassFunctionCall, kClassLiteral + 4, 0x8000, 0xFFFF};
  ObjectRecord* value = world.Value(2);
  // Listed first among the parents below, so a call of parent 0 runs a real function, x * x,
  // inside the evaluator.
  ObjectRecord* square = world.Calculation(kFormYOfX, TokenWords("x * x"));
  ASSERT_NE(square, nullptr);
  // The fixed seed makes every run produce the same definitions, so a failing round can be
  // reproduced.
  std::uint32_t seed = 12345;
  // A linear congruential generator on wrapping 32-bit arithmetic. Its lowest bits repeat after
  // very short cycles, so they are shifted out before the remainder is taken. The range must not
  // be 0.
  auto next = [&seed](std::uint32_t range) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 8) % range;
  };
  int compiled = 0;
  for (int round = 0; round < 20000; ++round) {
    std::vector<std::uint16_t> tokens;
    // Even rounds are pure noise of 0 to 39 tokens; odd rounds follow the grammar and so get past
    // the first few tokens far more often.
    if (round % 2 == 0) {
      const std::uint32_t length = next(40);
      for (std::uint32_t i = 0; i < length; ++i) tokens.push_back(vocabulary[next(std::size(vocabulary))]);
    } else {
      // Mostly well formed: operands and operators in turn, nested, with a little damage.
      const ExpressionToken operands[] = {3, kTokenPi, kTokenE, kTokenVariable, kClassParentValue, kClassParentValue + 1};
      const ExpressionToken openers[] = {kTokenOpenParenthesis, kClassFunction + kFunctionSqrt,
                                         kClassFunction + kFunctionLn, kClassFunctionCall, kTokenMinus};
      const ExpressionToken operators[] = {kTokenPlus, kTokenMinus, kTokenTimes, kTokenDivide, kTokenPower};
      int open = 0;
      const std::uint32_t steps = 1 + next(30);
      for (std::uint32_t i = 0; i < steps; ++i) {
        while (next(3) == 0) {
          const ExpressionToken opener = openers[next(std::size(openers))];
          tokens.push_back(opener);
          // A minus is a prefix with nothing to close; the other openers each owe a closing
          // parenthesis.
          if (opener != kTokenMinus) ++open;
        }
        tokens.push_back(operands[next(std::size(operands))]);
        while (open > 0 && next(3) == 0) {
          tokens.push_back(kTokenCloseParenthesis);
          --open;
        }
        if (i + 1 < steps) tokens.push_back(operators[next(std::size(operators))]);
      }
      // Settles the parentheses still owed, so that before any damage the sequence is balanced.
      for (; open > 0; --open) tokens.push_back(kTokenCloseParenthesis);
      // About one odd round in ten has a single token replaced, which puts an error deep inside an
      // otherwise valid expression.
      if (next(10) == 0 && !tokens.empty()) tokens[next(static_cast<std::uint32_t>(tokens.size()))] = vocabulary[next(std::size(vocabulary))];
    }
    // The form is drawn independently of the tokens, so an expression that uses x is refused
    // whenever it lands on the form without a variable.
    const ExpressionForm form = next(2) == 0 ? kFormCalculation : kFormYOfX;
    ObjectRecord* object = world.Calculation(form, tokens, {square, value});
    if (object == nullptr) continue;
    ++compiled;
    FakeExpressionObject& calculation = FakeExpressionWorld::Of(object);
    double result = 0;
    ObjectRecord* const* parents =
        calculation.parents == 0 ? nullptr : reinterpret_cast<ObjectRecord* const*>(PointerListData(calculation.parents));
    // The answer is ignored on purpose: an undefined value, such as the logarithm of a negative
    // number, is a legitimate outcome, and what counts is that the call returns.
    EvaluateExpression(&calculation.code, parents, &result);
    EXPECT_EQ(AnalyzeExpressionUnits(&calculation.code, calculation.parents, nullptr), kResultSuccess);
  }
  // Guards against a hollow pass: if nearly everything were refused, the evaluator and the unit
  // analysis would hardly have been tried.
  EXPECT_GT(compiled, 1000);  // the well-formed half mostly compiles
}

}  // namespace
