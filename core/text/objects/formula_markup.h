// Formulas as two-dimensional mathematics: the postfix code of a calculation or function turned
// into markup, with fractions, radicals, superscripts, absolute-value bars and the labels of the
// values it reads. Texts deeper inside other labels are set more compactly (LabelNestingDepth).
#pragma once

#include <cstdint>

#include "core/expr/expression_tokens.h"

struct MarkupNode;
struct ObjectRecord;

// The formula of the code, which reads the values of owner's parents; with a name in front,
// "name(x) = " for the form. Appended to parent when one is given; null when memory is short or
// the code cannot be read.
MarkupNode* FormulaMarkup(ExpressionForm form, ObjectRecord* owner, const CompiledExpression* code, const char* name,
                          MarkupNode* parent);
// The markup of the subexpression whose last token is at position; enclosing is the operator it
// is an operand of (0 for none).
MarkupNode* ExpressionToMarkup(std::int32_t position, MarkupNode* parent, ExpressionForm form, ObjectRecord* owner,
                               const CompiledExpression* code, ExpressionToken enclosing);
// A text run of an operator's infix text.
MarkupNode* ExpressionOperatorMarkup(ExpressionToken operatorToken, ExpressionForm form, MarkupNode* parent);
// Puts parentheses around *node in place (a parentheses element at top level, "(" and ")" runs
// deeper) and updates *node; the new node, or null when memory is short (*node is then kept).
MarkupNode* ParenthesizeMarkup(MarkupNode** node);
