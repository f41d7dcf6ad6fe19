// The calculator's compiler: an operator-precedence parse of infix tokens into postfix code over a
// table of unit-free literals, with the parents the code refers to gathered into a list of their
// own in order of first reference.
#pragma once

#include <cstdint>

#include "core/expr/expression_tokens.h"
#include "core/foundation/pointer_list.h"

struct ObjectRecord;

// Compiles a definition whose parent tokens index parents. With both code and compiledParents
// given it emits: on success code holds the compiled expression (with its units for a
// calculation), *compiledParents a new list of the referenced parents (0 when none; the pinned
// parent, when given, always keeps index 0), and the definition's parent tokens are renumbered to
// that list. With either missing it only checks the syntax. On failure nothing allocated is left
// behind, the definition is unchanged and *errorPosition (when given) is the index of the token where
// compiling gave up, or the token count when the input ended early.
CompileResult CompileExpression(ExpressionDefinition* definition, PointerList parents, ObjectRecord* pinnedParent,
                                CompiledExpression* code, PointerList* compiledParents, std::int32_t* errorPosition);
