// The rewriting engine: applies the constant rule lists (rewrite_rules.h) to postfix code in
// place until nothing changes, visiting every node before and after its operands. It expands
// calls of other functions, differentiates, folds numbers, puts sums and products in order and
// cancels common factors. Everything a run works on lives in one RewriteEngine, so runs for two
// sketches (one started while the other waits on its progress dialog) never meet.
#pragma once

#include <cstdint>

#include "core/expr/expression_tokens.h"
#include "core/foundation/pointer_list.h"
#include "core/foundation/result_code.h"

struct ProgressRecord;

// Literal indices have twelve bits; the table holds at most this many entries.
inline constexpr std::int32_t kMaxRewriteLiterals = 4095;

// Rewrites code (whose parent tokens index *parents) in place. With variableFlag literal 0 is the
// variable and never a number. The progress record (optional) is stepped at every node and stops
// the run when the person cancels. 0 on success, with unused literals dropped and calls' parents
// appended to *parents; kResultTooComplexToDifferentiate when it gave up (too many rewrites at a
// node, too many passes, code grown too long or too much work on it, a full literal table, a
// derivative it could not build), kResultDifferentiationStopped when stopped, kResultOutOfMemory
// when memory ran out. Failure frees both the code and the parents list.
[[nodiscard]] ResultCode RunRewriteEngine(CompiledExpression* code, PointerList* parents, bool variableFlag, ProgressRecord* progress);

// Removes the literals that no token refers to and renumbers the tokens; with variableFlag
// literal 0 stays.
void DropUnusedLiterals(CompiledExpression* code, bool variableFlag);

// Order of two subexpressions given by position of their last token: negative when the first
// orders first (it is shorter, or at equal length its last differing token is smaller), 0 when
// they are equal.
int CompareSubexpressions(const ExpressionToken* code, std::int32_t firstEnd, std::int32_t secondEnd);
