// Expressions as long as a definition can be (65,535 tokens), shaped as the deepest trees the
// calculator can hold: a chain such as 1+1+...+1 nests one operator inside the next, so its
// tree is as deep as it is long. Every walk over such code runs on a small stack here, so that a
// walk nesting a call for each operator overflows it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/expr/derivatives.h"
#include "core/expr/infix_from_code.h"
#include "core/expr/postfix_code.h"
#include "core/expr/rewrite_engine.h"
#include "core/foundation/memory.h"
#include "tests/expr/code_text.h"
#include "tests/expr/derivative_fixture.h"
#include "tests/expr/token_words.h"
#include "tests/support/small_stack.h"

namespace {

constexpr std::int32_t kLongest = kMaxDefinitionTokens;

// Infix tokens "first op item op item ..." up to count tokens (an odd count ends on an item).
std::vector<std::uint16_t> Chain(std::uint16_t first, std::uint16_t op, std::uint16_t item, std::int32_t count) {
  std::vector<std::uint16_t> tokens{first};
  while (static_cast<std::int32_t>(tokens.size()) + 2 <= count) {
    tokens.push_back(op);
    tokens.push_back(item);
  }
  return tokens;
}

// Postfix code "x item op item op ..." of a function, every item literal 1 (value itemValue).
CompiledExpression ChainCode(ExpressionToken op, double itemValue, std::int32_t length) {
  CompiledExpression code{};
  code.code = AllocCoreRecords<ExpressionToken>(static_cast<std::size_t>(length), 0);
  code.literals = AllocCoreRecords<double>(2, 0);
  code.literals[0] = 0;
  code.literals[1] = itemValue;
  code.literalCount = 2;
  code.code[code.codeLength++] = kClassLiteral;
  while (code.codeLength + 2 <= length) {
    code.code[code.codeLength++] = kClassLiteral | 1;
    code.code[code.codeLength++] = op;
  }
  return code;
}

// Written back as infix tokens, the deepest chains read as typed: sums nearest operand first,
// differences and quotients in their order, with no parentheses.
TEST(DeepExpressions, TheDeepestChainsAreWrittenBackAsInfixTokens) {
  struct Case {
    ExpressionToken op;
    bool nearestFirst;
  };
  const Case cases[] = {{kTokenPlus, true}, {kTokenTimes, true}, {kTokenMinus, false}, {kTokenDivide, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.op);
    CompiledExpression code = ChainCode(c.op, 1, kLongest);
    ExpressionDefinition definition{kFormYOfX, 0, nullptr};
    ResultCode result = -1;
    OnSmallStack([&] { result = CodeToInfixTokens(&definition, code); });
    ASSERT_EQ(result, kResultSuccess);
    const std::vector<std::uint16_t> written(definition.tokens, definition.tokens + definition.tokenCount);
    std::vector<std::uint16_t> expected = Chain(kTokenVariable, c.op, 1, kLongest);
    if (c.nearestFirst) {
      expected = Chain(1, c.op, 1, kLongest - 1);
      expected.push_back(c.op);
      expected.push_back(kTokenVariable);
    }
    EXPECT_EQ(written, expected);
    FreeCoreMemory(definition.tokens);
    FreeCompiledExpression(&code);
  }
}

// The engine walks the longest code it is given without nesting a call for each operator. Code
// longer than it may grow to is given up on; a sum of 1s as long as a definition folds to one
// number.
TEST(DeepExpressions, TheRewriteEngineWalksTheDeepestCode) {
  struct Case {
    ExpressionToken op;
    double item;
    std::int32_t length;
    ResultCode result;
    const char* rewritten;  // the code as words, when the run succeeds
  };
  const Case cases[] = {
      {kTokenPlus, 1, kLongest, kResultTooComplexToDifferentiate, ""},
      {kTokenDivide, 2, kLongest, kResultTooComplexToDifferentiate, ""},
      {kTokenTimes, 1, 16001, kResultSuccess, "x"},
      {kTokenPlus, 0, 16001, kResultSuccess, "x"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.op);
    CompiledExpression code = ChainCode(c.op, c.item, c.length);
    PointerList parents = 0;
    ResultCode result = -1;
    OnSmallStack([&] { result = RunRewriteEngine(&code, &parents, true, nullptr); });
    EXPECT_EQ(result, c.result);
    if (result == kResultSuccess) {
      EXPECT_EQ(CodeWords(code, true), c.rewritten);
      FreeCompiledExpression(&code);
      PointerListFree(&parents);
    }
  }
}

// The exact derivative of a function whose body is a deep chain: built while the engine can
// take it, else refused as too complex, the derivative keeping its approximate definition.
TEST(DeepExpressions, TheExactDerivativeOfADeepChain) {
  DerivativeWorld w;
  struct Case {
    std::uint16_t op;
    std::uint16_t item;
    std::int32_t length;
    ResultCode result;
    const char* derivative;  // "" for the approximate definition kept
  };
  const Case cases[] = {
      {kTokenPlus, kTokenVariable, 401, kResultSuccess, "201"},
      {kTokenMinus, 1, 401, kResultSuccess, "1"},
      {kTokenPlus, kTokenVariable, 16001, kResultTooComplexToDifferentiate, ""},
      {kTokenMinus, 1, 16001, kResultTooComplexToDifferentiate, ""},
      {kTokenTimes, 1, 16001, kResultTooComplexToDifferentiate, ""},
      {kTokenDivide, 2, 16001, kResultTooComplexToDifferentiate, ""},
      {kTokenPlus, 1, kLongest, kResultTooComplexToDifferentiate, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.length);
    ObjectRecord* source = w.world.Calculation(kFormYOfX, Chain(kTokenVariable, c.op, c.item, c.length), {});
    ASSERT_NE(source, nullptr);
    FakeExpressionWorld::Of(source).label = "f";
    ObjectRecord* g = w.DerivativeOf(source);
    ASSERT_NE(g, nullptr);
    const std::string approximate = w.Body(g);
    ResultCode result = -1;
    OnSmallStack([&] { result = CreateDerivativeFunction(g, true, nullptr); });
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(w.Body(g), *c.derivative != '\0' ? std::string(c.derivative) : approximate);
  }
}

// Deep quotient chains under a sum simplify to one power in the denominator.
TEST(DeepExpressions, DeepQuotientChainsInSumsSimplify) {
  struct Case {
    const char* step;
    const char* tail;
    const char* rewritten;
  };
  const Case cases[] = {
      {" / p0", " + x", "x+x/a^2000"},
      {" / x", " + 1", "1+1/x^1999"},
      {" / sin( x )", " * x + x", "x^2/sin(x)^2000+x"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.step);
    DerivativeWorld w;
    ObjectRecord* a = w.Value(2, "a");
    std::string words = "x";
    for (int i = 0; i < 2000; ++i) words += c.step;
    words += c.tail;
    ObjectRecord* function = w.Function(words, {a});
    ASSERT_NE(function, nullptr);
    ResultCode result = -1;
    std::string rewritten;
    OnSmallStack([&] { rewritten = w.Rewritten(function, &result); });
    EXPECT_EQ(result, kResultSuccess);
    EXPECT_EQ(rewritten, c.rewritten);
  }
}

}  // namespace
