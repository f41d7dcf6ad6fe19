// Fuzz target: the calculator's language from outside. The bytes are read twice: as a number
// text (typed into a dialog's number field, or a table cell read as a number), and as the infix
// tokens of a stored definition (16 bits each, the first byte choosing the form), compiled and,
// when that succeeds, evaluated; code that is not too long is then rewritten as for a
// derivative, and what the rewriting gives is written back as infix tokens, which must compile.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "core/expr/expression_compiler.h"
#include "core/expr/expression_evaluator.h"
#include "core/expr/expression_tokens.h"
#include "core/expr/infix_from_code.h"
#include "core/expr/number_tokens.h"
#include "core/expr/rewrite_engine.h"
#include "core/foundation/memory.h"
#include "core/foundation/pointer_list.h"
#include "core/text/descriptions/number_text.h"
#include "core/text/objects/table_object.h"
#include "tests/fuzz/fuzz_start.h"

namespace {

// The rewriting engine's work grows faster than the code; longer code is left to the compiler
// and evaluator alone, so that each input runs in a moment.
constexpr std::int32_t kLongestRewrittenCode = 1024;

// Rewrites the code (which it frees) and, when that succeeds, writes it back as infix tokens
// and compiles them again.
void RewriteAndWriteBack(CompiledExpression* code, PointerList* parents, ExpressionForm form) {
  if (RunRewriteEngine(code, parents, IsFunctionForm(form), nullptr) != kResultSuccess) return;
  ExpressionDefinition written{form, 0, nullptr};
  if (CodeToInfixTokens(&written, *code) == kResultSuccess) {
    CompiledExpression again{};
    PointerList againParents = 0;
    const CompileResult result = CompileExpression(&written, *parents, nullptr, &again, &againParents, nullptr);
    // Written-back code compiles, unless it nests deeper than the compiler's stack or ran out of memory.
    if (result != kCompileSuccess && result != kCompileTooDeep && result != kCompileOutOfMemory &&
        result != kCompileTooLong) {
      __builtin_trap();
    }
    FreeCompiledExpression(&again);
    if (againParents != 0) PointerListFree(&againParents);
    FreeCoreMemory(written.tokens);
  }
  FreeCompiledExpression(code);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  StartFuzzedCore();
  const std::string text(reinterpret_cast<const char*>(data), size);
  double value = 0;
  (void)EvaluateNumberText(text.c_str(), &value);
  const auto length = static_cast<std::int32_t>(size < kLongestNumericCell ? size : kLongestNumericCell);
  const std::int32_t prefix = NumericPrefixLength(text.c_str(), length);
  if (prefix < 0 || prefix > length) __builtin_trap();
  if (prefix > 0) (void)EvaluateNumberText(text.substr(0, static_cast<std::size_t>(prefix)).c_str(), &value);

  if (size < 3) return 0;
  std::vector<ExpressionToken> tokens((size - 1) / 2);
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    tokens[i] = static_cast<ExpressionToken>(data[1 + 2 * i] | (data[2 + 2 * i] << 8));
  }
  const auto form = static_cast<ExpressionForm>(data[0] % (kFormCalculation + 1));
  std::int32_t consumed = 0;
  ExpressionToken literalClass = 0;
  bool isConstant = false;
  (void)ParseNumberToken(tokens.data(), static_cast<std::int32_t>(tokens.size()), &consumed, &literalClass, &value,
                         &isConstant);
  ExpressionDefinition definition{form, static_cast<std::int32_t>(tokens.size()), tokens.data()};
  CompiledExpression code{};
  PointerList parents = 0;
  std::int32_t errorPosition = 0;
  if (CompileExpression(&definition, 0, nullptr, &code, &parents, &errorPosition) == kCompileSuccess) {
    (void)EvaluateExpression(&code, nullptr, &value);
    if (code.codeLength <= kLongestRewrittenCode) {
      RewriteAndWriteBack(&code, &parents, form);
    } else {
      FreeCompiledExpression(&code);
    }
  } else if (errorPosition < 0 || errorPosition > definition.tokenCount) {
    __builtin_trap();
  }
  if (parents != 0) PointerListFree(&parents);
  return 0;
}
