/*
 * Turns a fixed postfix template around a call of the source function into a derivative's
 * definition. CalculationToInfixTokens copies the exact or the central-difference template, lets
 * the rewriting engine work on the exact one and converts the code back to infix tokens.
 * CreateDerivativeFunction then compiles those tokens and puts the result into the derivative
 * object. The templates count on the source being parent 0, so it goes into the parent list first.
 */
#include "core/expr/derivatives.h"

#include "core/expr/expression_compiler.h"
#include "core/expr/expression_objects.h"
#include "core/expr/formula_text.h"
#include "core/expr/infix_from_code.h"
#include "core/expr/rewrite_engine.h"
#include "core/expr/rewrite_rules.h"
#include "core/foundation/memory.h"
#include "core/foundation/owned_handle.h"

namespace {

constexpr ExpressionToken kVariable = kClassLiteral;
// Index 0 of the parent list, where CalculationToInfixTokens puts the source.
constexpr ExpressionToken kCallSource = kClassFunctionCall;

// D(f(x)): the engine takes it from here.
constexpr ExpressionToken kExactCode[] = {kVariable, kCallSource, kTokenDerivative};
// Literal 0 is the variable's slot; the value here is a placeholder, since a call writes its
// argument there.
constexpr double kExactLiterals[] = {0};
// (f(x+h)-f(x-h))/(2h), with literals 1 and 2 h and 2h; the sum is in the order the formula
// writer prints as x+h.
constexpr ExpressionToken kApproximateCode[] = {
    kClassLiteral | 1, kVariable,   kTokenPlus,  kCallSource,       kVariable,    kClassLiteral | 1,
    kTokenMinus,       kCallSource, kTokenMinus, kClassLiteral | 2, kTokenDivide,
};
// For f(x) = x^2 at x = 2 this gives (4.020025 - 3.980025) / 0.01 = 4.
constexpr double kApproximateLiterals[] = {0, kDerivativeHalfStep, kDerivativeStep};

// Makes a heap copy, since the engine rewrites the code it is given and frees it on failure, which
// the constant arrays could not bear.
template <std::size_t CodeLength, std::size_t LiteralCount>
bool CopyTemplate(const ExpressionToken (&code)[CodeLength], const double (&literals)[LiteralCount],
                  CompiledExpression* out) {
  *out = CompiledExpression{};
  out->code = AllocCoreRecords<ExpressionToken>(CodeLength, 0);
  out->literals = AllocCoreRecords<double>(LiteralCount, 0);
  // One of the two may have succeeded, so the failure path frees the whole expression.
  if (out->code == nullptr || out->literals == nullptr) {
    FreeCompiledExpression(out);
    return false;
  }
  for (std::size_t i = 0; i < CodeLength; ++i) out->code[i] = code[i];
  for (std::size_t i = 0; i < LiteralCount; ++i) out->literals[i] = literals[i];
  out->codeLength = static_cast<std::int32_t>(CodeLength);
  out->literalCount = static_cast<std::int32_t>(LiteralCount);
  return true;
}

}  // namespace

[[nodiscard]] ResultCode CalculationToInfixTokens(ExpressionDefinition* definition, PointerList* parents,
                                                  ObjectRecord* source, bool exact, ProgressRecord* progress) {
  *definition = ExpressionDefinition{};
  *parents = 0;
  CalculationParts sourceParts{};
  if (!ExpressionObjects().calculationParts(source, &sourceParts)) return kResultTooComplexToDifferentiate;
  // Room for the source and as many parents as it has itself; just the source goes in now, at
  // index 0.
  const std::uint32_t room = PointerListLength(sourceParts.parents) + 1u;
  OwnedPointerList list;
  if (!PointerListNew(room, 0, list.slot()) || !PointerListAppend(list.slot(), source)) return kResultOutOfMemory;
  CompiledExpression code{};
  const bool copied = exact ? CopyTemplate(kExactCode, kExactLiterals, &code)
                            : CopyTemplate(kApproximateCode, kApproximateLiterals, &code);
  if (!copied) return kResultOutOfMemory;
  if (exact) {
    const ResultCode result = RunRewriteEngine(&code, list.slot(), true, progress);
    if (result != kResultSuccess) {
      // The engine has freed the code and the list.
      (void)list.release();
      return result;
    }
  }
  ExpressionDefinition built{sourceParts.definition->form, 0, nullptr};
  const ResultCode result = CodeToInfixTokens(&built, code);
  // Freed before the result is looked at, so that neither outcome leaks the code.
  FreeCompiledExpression(&code);
  if (result != kResultSuccess) return result;
  *definition = built;
  *parents = list.release();
  return kResultSuccess;
}

[[nodiscard]] ResultCode CreateDerivativeFunction(ObjectRecord* derivative, bool exact, ProgressRecord* progress) {
  CalculationParts parts{};
  if (!ExpressionObjects().calculationParts(derivative, &parts)) return kResultTooComplexToDifferentiate;
  auto* source = static_cast<ObjectRecord*>(PointerListAt(parts.parents, 0));
  if (source == nullptr) return kResultTooComplexToDifferentiate;

  ExpressionDefinition definition{};
  PointerList parents = 0;
  ResultCode result = CalculationToInfixTokens(&definition, &parents, source, exact, progress);
  if (result != kResultSuccess) return result;

  CompiledExpression code{};
  PointerList compiledParents = 0;
  // Pinning the source keeps it at parent 0 even when an exact result no longer calls it; this
  // function looks for it there the next time.
  const CompileResult compiled = CompileExpression(&definition, parents, source, &code, &compiledParents, nullptr);
  PointerListFree(&parents);
  if (compiled == kCompileSuccess) {
    result = ExpressionObjects().replaceDefinition(derivative, &definition, &code, &compiledParents,
                                                   exact ? kCategoryDerivative : kCategoryApproximateDerivative);
    // After a failed replacement the code and the parent list still belong to this function.
    if (result != kResultSuccess) {
      FreeCompiledExpression(&code);
      PointerListFree(&compiledParents);
    }
  } else {
    // An exact result the calculator cannot read back (nested too deeply) is no exact derivative.
    result = compiled == kCompileOutOfMemory ? kResultOutOfMemory : kResultTooComplexToDifferentiate;
  }
  FreeCoreMemory(definition.tokens);
  return result;
}
