#include "core/text/objects/formula_markup.h"

#include <cstdio>
#include <cstring>

#include "core/expr/formula_text.h"
#include "core/expr/infix_from_code.h"
#include "core/expr/postfix_code.h"
#include "core/model/objects/construction_tables.h"
#include "core/model/objects/measurements.h"
#include "core/model/objects/object_categories.h"
#include "core/model/objects/object_classes.h"
#include "core/model/sketch/object_record.h"
#include "core/model/sketch/units.h"
#include "core/strings/indexed_strings.h"
#include "core/text/descriptions/label_markup.h"
#include "core/text/markup/markup_normalize.h"
#include "core/text/markup/markup_positions.h"
#include "core/text/markup/markup_text.h"
#include "core/text/objects/object_label_markup.h"
#include "core/text/markup/symbol.h"
#include "core/text/markup/text_run.h"
#include "core/text/objects/unit_markup.h"

namespace {

constexpr std::int32_t kCalculatorGroup = 14;
constexpr std::int32_t kSqrtNameItem = 7;
constexpr std::int32_t kFunctionMarkupItems = 13;  // + function index
constexpr std::int32_t kFunctionNameAfterItems = 47;  // + form: "(x) = " and the like
constexpr std::int32_t kCompactDepth = 3;
constexpr double kPi = 3.1415926535898;
constexpr double kE = 2.7182818284591;

// Measurements whose name reads as one thing ("m AB", "m∠ABC") and needs no parentheses.
bool NamesItself(const ObjectRecord* object) {
  if (object->objectClass != kMeasurementClass || Measurement(object)->captionMode != kCaptionTemplateName) {
    return false;
  }
  switch (object->constructionIndex) {
    case MeasureLengthConstruction:
    case MeasureDistanceConstruction:
    case MeasureAngleConstruction:
    case MeasureArcAngleConstruction:
    case MeasureRatioConstruction:
      return true;
    default:
      return false;
  }
}

MarkupNode* NumberRun(double value) {
  char text[64];
  const int length = std::snprintf(text, sizeof text, "%g", value);
  return NewTextRun(text, length, nullptr);
}

MarkupNode* ParsedItem(std::int32_t group, std::int32_t item, ObjectRecord* owner) {
  char text[256];
  GetIndexedString256(group, item, text);
  return ParseLabelTemplate(text, owner);
}

// A new node of the kind holding the children in order; the children are freed with it on failure.
MarkupNode* Holding(std::int32_t kind, MarkupNode* first, MarkupNode* second = nullptr,
                    MarkupNode* third = nullptr) {
  MarkupNode* const children[] = {first, second, third};
  MarkupNode* holder = first != nullptr ? MarkupNodeNew(kind, nullptr, 0) : nullptr;
  for (MarkupNode* child : children) {
    if (child == nullptr) continue;
    if (holder != nullptr) {
      MarkupAppendChild(holder, child);
    } else {
      MarkupNodeFree(child);
    }
  }
  return holder;
}

// Every node must have been made; when one is missing the others are freed.
template <typename... Nodes>
bool AllMade(Nodes*... nodes) {
  if ((... && (nodes != nullptr))) return true;
  ((nodes != nullptr ? MarkupNodeFree(nodes) : void()), ...);
  return false;
}

MarkupNode* Parenthesized(MarkupNode* node) {
  if (node == nullptr) return nullptr;
  MarkupNode* wrapped = ParenthesizeMarkup(&node);
  if (wrapped == nullptr) MarkupNodeFree(node);
  return wrapped;
}

struct Builder {
  ExpressionForm form;
  ObjectRecord* owner;
  const CompiledExpression* code;

  MarkupNode* Literal(ExpressionToken token) const {
    const std::int32_t index = IndexOf(token);
    if (ClassOf(token) == kClassLiteral && index == 0 && IsFunctionForm(form)) {
      return ParseLabelTemplate(LabelTemplateTable[VariableTemplateIndex[form][0]], owner);
    }
    if (index >= code->literalCount || code->literals == nullptr) return nullptr;
    const double value = code->literals[index];
    switch (ClassOf(token)) {
      case kClassLiteral:
        if (value == kPi) return NewSymbol(kSymbolPi, nullptr);
        if (value == kE) return NewTextRun("e", 1, nullptr);
        return NumberRun(value);
      case kClassAngleLiteral: {
        MarkupNode* number = NumberRun(RadiansToSketchAngle(value, false));
        MarkupNode* row = Holding(kMarkupSequence, number);
        if (row != nullptr && UnitMarkup(1, 0, row, false) == nullptr) {
          MarkupNodeFree(row);
          return nullptr;
        }
        return row;
      }
      default: {
        MarkupNode* number = NumberRun(PixelsToSketchLength(value));
        MarkupNode* row = Holding(kMarkupSequence, number);
        if (row != nullptr && UnitMarkup(0, 1, row, false) == nullptr) {
          MarkupNodeFree(row);
          return nullptr;
        }
        return row;
      }
    }
  }

  MarkupNode* ParentValue(ExpressionToken token) const {
    ObjectRecord* parent = ObjectParent(owner, IndexOf(token));
    if (parent == nullptr) return nullptr;
    MarkupNode* label = ObjectLabelMarkup(parent, nullptr, kLabelAlone, LabelNestingDepth > 0);
    if (label == nullptr || NamesItself(parent) || MarkupNeedsGrouping(label) == 0) return label;
    return Parenthesized(label);
  }

  MarkupNode* Function(std::int32_t position, ExpressionToken token) const {
    const std::int32_t index = IndexOf(token);
    if (index == kFunctionSqrt) {
      const bool compact = LabelNestingDepth >= kCompactDepth;
      MarkupNode* argument = nullptr;
      {
        const LabelNestingGuard deeper(true);
        argument = Build(position - 1, 0);
      }
      if (argument == nullptr) return nullptr;
      if (!compact) return Holding(kMarkupRadical, argument);
      char name[256];
      const std::int32_t length = GetIndexedString256(kCalculatorGroup, kSqrtNameItem, name);
      MarkupNode* run = NewTextRun(name, length, nullptr);
      MarkupNode* enclosed = run != nullptr ? Holding(kMarkupParentheses, argument) : nullptr;
      if (!AllMade(run, enclosed)) {
        if (run == nullptr) MarkupNodeFree(argument);
        return nullptr;
      }
      return Holding(kMarkupSequence, run, enclosed);
    }
    MarkupNode* argument = Build(position - 1, 0);
    if (argument == nullptr) return nullptr;
    if (index == kFunctionAbs) return Holding(kMarkupBars, argument);
    if (index > kFunctionTrunc) {
      MarkupNodeFree(argument);
      return nullptr;
    }
    MarkupNode* name = ParsedItem(kCalculatorGroup, kFunctionMarkupItems + index, owner);
    MarkupNode* enclosed = name != nullptr ? Holding(kMarkupParentheses, argument) : nullptr;
    if (!AllMade(name, enclosed)) {
      if (name == nullptr) MarkupNodeFree(argument);
      return nullptr;
    }
    return Holding(kMarkupSequence, name, enclosed);
  }

  MarkupNode* Call(std::int32_t position, ExpressionToken token) const {
    ObjectRecord* called = ObjectParent(owner, IndexOf(token));
    if (called == nullptr) return nullptr;
    MarkupNode* name = ObjectLabelMarkup(called, nullptr, kLabelAlone, LabelNestingDepth > 0);
    MarkupNode* argument = name != nullptr ? Build(position - 1, 0) : nullptr;
    MarkupNode* enclosed = argument != nullptr ? Holding(kMarkupParentheses, argument) : nullptr;
    if (!AllMade(name, enclosed)) return nullptr;
    return Holding(kMarkupSequence, name, enclosed);
  }

  MarkupNode* Binary(std::int32_t position, ExpressionToken token, ExpressionToken enclosing) const {
    const std::int32_t rightEnd = position - 1;
    const std::int32_t rightSpan = PostfixOperandSpan(code->code, rightEnd);
    if (rightSpan <= 0) return nullptr;
    const std::int32_t leftEnd = rightEnd - rightSpan;
    if (token == kTokenDivide && LabelNestingDepth == 0) {
      MarkupNode* top = Build(leftEnd, 0);
      MarkupNode* bottom = top != nullptr ? Build(rightEnd, 0) : nullptr;
      if (!AllMade(top, bottom)) return nullptr;
      return Holding(kMarkupFraction, top, bottom);
    }
    if (token == kTokenPower && LabelNestingDepth < kCompactDepth) {
      MarkupNode* base = nullptr;
      MarkupNode* exponent = nullptr;
      {
        const LabelNestingGuard deeper(true);
        base = Build(leftEnd, 0);
        exponent = base != nullptr ? Build(rightEnd, 0) : nullptr;
      }
      if (!AllMade(base, exponent)) return nullptr;
      if (MarkupNeedsGrouping(base) != 0) {
        base = Parenthesized(base);
        if (base == nullptr) {
          MarkupNodeFree(exponent);
          return nullptr;
        }
      }
      return Holding(kMarkupSuperscript, base, exponent);
    }
    MarkupNode* left = Build(leftEnd, token);
    MarkupNode* middle = nullptr;
    if (left != nullptr) {
      middle = token == kTokenTimes ? NewSymbol(kSymbolProductDot, nullptr)
                                    : ExpressionOperatorMarkup(token, form, nullptr);
    }
    MarkupNode* right = middle != nullptr ? Build(rightEnd, token) : nullptr;
    if (!AllMade(left, middle, right)) return nullptr;
    MarkupNode* infix = Holding(kMarkupSequence, left, middle, right);
    return OperatorNeedsParentheses(token, enclosing) ? Parenthesized(infix) : infix;
  }

  MarkupNode* Negation(std::int32_t position, ExpressionToken token, ExpressionToken enclosing) const {
    MarkupNode* sign = ExpressionOperatorMarkup(token, form, nullptr);
    MarkupNode* operand = sign != nullptr ? Build(position - 1, token) : nullptr;
    if (!AllMade(sign, operand)) return nullptr;
    MarkupNode* negated = Holding(kMarkupSequence, sign, operand);
    return OperatorNeedsParentheses(token, enclosing) ? Parenthesized(negated) : negated;
  }

  MarkupNode* Build(std::int32_t position, ExpressionToken enclosing) const {
    if (position < 0 || position >= code->codeLength) return nullptr;
    const ExpressionToken token = code->code[position];
    switch (ClassOf(token)) {
      case kClassLiteral:
      case kClassAngleLiteral:
      case kClassLengthLiteral: return Literal(token);
      case kClassParentValue: return ParentValue(token);
      case kClassFunctionCall: return Call(position, token);
      case kClassFunction: return Function(position, token);
      case kClassOperator:
        if (token == kTokenNegate) return Negation(position, token, enclosing);
        if (token <= kTokenPower) return Binary(position, token, enclosing);
        return nullptr;
      default: return nullptr;
    }
  }
};

}  // namespace

MarkupNode* ParenthesizeMarkup(MarkupNode** node) {
  MarkupNode* inner = *node;
  MarkupNode* wrapper = MarkupNodeNew(LabelNestingDepth <= 0 ? kMarkupParentheses : kMarkupSequence, nullptr, 0);
  if (wrapper == nullptr) return nullptr;
  if (LabelNestingDepth > 0) {
    MarkupNode* open = NewTextRun("(", 1, nullptr);
    MarkupNode* close = open != nullptr ? NewTextRun(")", 1, nullptr) : nullptr;
    if (!AllMade(open, close)) {
      MarkupNodeFree(wrapper);
      return nullptr;
    }
    MarkupWrapNode(inner, wrapper);
    MarkupInsertChildBefore(wrapper, open, inner);
    MarkupAppendChild(wrapper, close);
  } else {
    MarkupWrapNode(inner, wrapper);
  }
  *node = wrapper;
  return wrapper;
}

MarkupNode* ExpressionOperatorMarkup(ExpressionToken operatorToken, ExpressionForm form, MarkupNode* parent) {
  char text[32];
  const std::int32_t length = InfixTokenText(operatorToken, form, text, sizeof text, false);
  return NewTextRun(text, length, parent);
}

MarkupNode* ExpressionToMarkup(std::int32_t position, MarkupNode* parent, ExpressionForm form, ObjectRecord* owner,
                               const CompiledExpression* code, ExpressionToken enclosing) {
  if (owner == nullptr || code == nullptr || code->code == nullptr) return nullptr;
  const std::int32_t depth = LabelNestingDepth;
  const Builder builder{form, owner, code};
  MarkupNode* made = builder.Build(position, enclosing);
  LabelNestingDepth = depth;
  if (made != nullptr && parent != nullptr) MarkupAppendChild(parent, made);
  return made;
}

MarkupNode* FormulaMarkup(ExpressionForm form, ObjectRecord* owner, const CompiledExpression* code, const char* name,
                          MarkupNode* parent) {
  if (code == nullptr || code->codeLength <= 0) return nullptr;
  MarkupNode* formula = ExpressionToMarkup(code->codeLength - 1, nullptr, form, owner, code, 0);
  if (formula == nullptr) return nullptr;
  if (name != nullptr && IsFunctionForm(form)) {
    MarkupNode* label = LabelTextToMarkup(name, static_cast<std::int32_t>(std::strlen(name)), nullptr);
    MarkupNode* equals = label != nullptr ? ParsedItem(kCalculatorGroup, kFunctionNameAfterItems + form, owner) : nullptr;
    if (!AllMade(label, equals)) {
      MarkupNodeFree(formula);
      return nullptr;
    }
    formula = Holding(kMarkupSequence, label, equals, formula);
    if (formula == nullptr) return nullptr;
  }
  // An expression nests as deep as its author wrote it; the text keeps within the markup's limit.
  formula = MarkupFlattenBeyondDepth(formula);
  if (formula == nullptr) return nullptr;
  formula = MarkupNormalize(formula, nullptr);
  if (parent != nullptr) MarkupAppendChild(parent, formula);
  return formula;
}
