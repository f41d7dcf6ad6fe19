/*
 * Turns postfix code into a markup tree, starting at the last token and working back to the
 * operands. FormulaMarkup passes the whole expression to ExpressionToMarkup, whose Builder keeps
 * unfinished operators and functions on a stack of its own and hands each one the markup of its
 * operands as they are finished; the name, the flattening and the normalizing come after. The
 * shared LabelNestingDepth chooses between fractions, radicals and superscripts and their one-row
 * forms, so a raise must be matched by a lowering. The helpers that assemble nodes own the pieces
 * given to them and free them on failure, ParenthesizeMarkup excepted.
 */
#include "core/text/objects/formula_markup.h"

#include <cstdio>
#include <cstring>

#include "core/expr/formula_text.h"
#include "core/expr/in_place_buffer.h"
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
// From this depth on a root is written as its name with a parenthesized argument, and a power as a
// row with its operator.
constexpr std::int32_t kCompactDepth = 3;
// Literals are compared with these two constants for exact equality, so changing a digit here
// changes which stored values appear as the symbol or as "e".
constexpr double kPi = 3.1415926535898;
constexpr double kE = 2.7182818284591;

// Measurements whose name reads as one thing ("m AB", "m∠ABC") and needs no parentheses.
bool NamesItself(const ObjectRecord* object) {
  // Under any other caption mode the label may read as a bare expression, so it has to go through
  // the grouping test in ParentValue.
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

// "%g" keeps six significant digits and drops trailing zeros: 3.14159265 becomes 3.14159, 1234567
// becomes 1.23457e+06 and 2.50 becomes 2.5.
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
  // A null first child means failure, but a null second or third is simply left out. Callers whose
  // later children are required must therefore test them with AllMade before coming here.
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
  // Takes over the node: ParenthesizeMarkup keeps it on failure, so it is freed here and null
  // leaves the caller nothing to clean up. A null node passes through, which lets a failed Holding
  // be given directly.
  if (node == nullptr) return nullptr;
  MarkupNode* wrapped = ParenthesizeMarkup(&node);
  if (wrapped == nullptr) MarkupNodeFree(node);
  return wrapped;
}

// Holds only the inputs, which it does not own. The progress of a build lives in the Pending
// entries and in the global LabelNestingDepth, so the step methods can be const.
struct Builder {
  ExpressionForm form;
  ObjectRecord* owner;
  const CompiledExpression* code;

  MarkupNode* Literal(ExpressionToken token) const {
    const std::int32_t index = IndexOf(token);
    // In a function form literal 0 stands for the variable. This is tested before the literal
    // count, because the variable is written from a template and needs no stored value.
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
        // The stored value is in radians and is converted to the sketch's angle unit before the
        // unit is appended to the same row. Freeing the row on failure frees the number with it.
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
    // A label that groups loosely is parenthesized, so that an operator next to it does not seem
    // to apply to only a part of it.
    MarkupNode* label = ObjectLabelMarkup(parent, nullptr, kLabelAlone, LabelNestingDepth > 0);
    if (label == nullptr || NamesItself(parent) || MarkupNeedsGrouping(label) == 0) return label;
    return Parenthesized(label);
  }

  // How a binary operator is written.
  static constexpr std::int32_t kInRow = 0;
  static constexpr std::int32_t kAsFraction = 1;
  static constexpr std::int32_t kAsPower = 2;

  // A node of the code with operands, waiting while they are built; parts holds what is made.
  struct Pending {
    std::int32_t position;
    ExpressionToken token;
    // The operator this node is an operand of, or 0 where the surrounding shape already sets it
    // apart.
    ExpressionToken enclosing;
    // Counts the steps taken. At 0 no operand has been requested yet, and the markup passed to the
    // step is ignored.
    std::int32_t stage = 0;
    std::int32_t leftEnd = 0;
    std::int32_t rightEnd = 0;
    std::int32_t shape = 0;  // of a binary operator: kInRow, kAsFraction or kAsPower
    bool raised = false;     // LabelNestingDepth was raised for the operands
    bool compact = false;    // a root written as a name
    // Owned by the entry until its last step: the left operand, function name or sign in 0, and
    // the operator of a row in 1.
    MarkupNode* parts[2] = {nullptr, nullptr};
  };
  // What a step of a pending node answers: an operand to build next, or the node's markup.
  struct Next {
    // When false, position and enclosing describe the operand wanted; when true, made is the
    // result and null means failure.
    bool done;
    MarkupNode* made;
    std::int32_t position;
    ExpressionToken enclosing;
  };
  static Next Operand(std::int32_t position, ExpressionToken enclosing) { return Next{false, nullptr, position, enclosing}; }
  static Next Done(MarkupNode* made) { return Next{true, made, 0, 0}; }

  // Operators above kTokenNegate are not entered. They go to Leaf, which answers null, so code
  // containing one fails as a whole.
  static bool HasOperands(ExpressionToken token) {
    const ExpressionToken tokenClass = ClassOf(token);
    return tokenClass == kClassFunctionCall || tokenClass == kClassFunction ||
           (tokenClass == kClassOperator && token <= kTokenNegate);
  }

  // Raises LabelNestingDepth for a node's operands when it is already nested, as a nested guard would.
  static void Raise(Pending* node) {
    // At depth 0 nothing is raised, so the exponent of a top-level power may still hold a stacked
    // fraction. At depth 1 the operands are built at 2.
    node->raised = LabelNestingDepth >= 1;
    if (node->raised) ++LabelNestingDepth;
  }
  static void Lower(Pending* node) {
    // Clearing the flag makes a second call harmless, and a node that raised nothing can be
    // lowered too.
    if (node->raised) --LabelNestingDepth;
    node->raised = false;
  }

  MarkupNode* Leaf(std::int32_t position) const {
    // Reached with -1 when a function or operator at the start of the code asks for the operand
    // before it.
    if (position < 0 || position >= code->codeLength) return nullptr;
    const ExpressionToken token = code->code[position];
    switch (ClassOf(token)) {
      case kClassLiteral:
      case kClassAngleLiteral:
      case kClassLengthLiteral: return Literal(token);
      case kClassParentValue: return ParentValue(token);
      default: return nullptr;
    }
  }

  // One step of a function: its argument, then the name around it.
  Next Function(Pending* node, MarkupNode* built) const {
    const std::int32_t index = IndexOf(node->token);
    if (node->stage++ == 0) {
      if (index == kFunctionSqrt) {
        // Decided from the depth of the root itself, before it is raised for the argument.
        // Starting at depth 1, three nested roots are met at 1, 2 and 3: the first two get a
        // radical, the third its name.
        node->compact = LabelNestingDepth >= kCompactDepth;
        Raise(node);
      }
      return Operand(node->position - 1, 0);
    }
    Lower(node);
    MarkupNode* argument = built;
    if (argument == nullptr) return Done(nullptr);
    if (index == kFunctionSqrt) {
      if (!node->compact) return Done(Holding(kMarkupRadical, argument));
      char name[256];
      const std::int32_t length = GetIndexedString256(kCalculatorGroup, kSqrtNameItem, name);
      MarkupNode* run = NewTextRun(name, length, nullptr);
      MarkupNode* enclosed = run != nullptr ? Holding(kMarkupParentheses, argument) : nullptr;
      if (!AllMade(run, enclosed)) {
        // With the run made, Holding has already freed the argument when it failed; without the
        // run Holding was not called, and the argument is still ours.
        if (run == nullptr) MarkupNodeFree(argument);
        return Done(nullptr);
      }
      return Done(Holding(kMarkupSequence, run, enclosed));
    }
    if (index == kFunctionAbs) return Done(Holding(kMarkupBars, argument));
    // Functions past this one have no name item to look up below.
    if (index > kFunctionTrunc) {
      MarkupNodeFree(argument);
      return Done(nullptr);
    }
    MarkupNode* name = ParsedItem(kCalculatorGroup, kFunctionMarkupItems + index, owner);
    MarkupNode* enclosed = name != nullptr ? Holding(kMarkupParentheses, argument) : nullptr;
    if (!AllMade(name, enclosed)) {
      if (name == nullptr) MarkupNodeFree(argument);
      return Done(nullptr);
    }
    return Done(Holding(kMarkupSequence, name, enclosed));
  }

  // One step of a call: the function's name, its argument, then both together.
  Next Call(Pending* node, MarkupNode* built) const {
    if (node->stage++ == 0) {
      ObjectRecord* called = ObjectParent(owner, IndexOf(node->token));
      if (called == nullptr) return Done(nullptr);
      // The name is made before the argument is requested and waits in parts[0]; the last step
      // frees it if the argument fails.
      node->parts[0] = ObjectLabelMarkup(called, nullptr, kLabelAlone, LabelNestingDepth > 0);
      if (node->parts[0] == nullptr) return Done(nullptr);
      return Operand(node->position - 1, 0);
    }
    MarkupNode* name = node->parts[0];
    MarkupNode* enclosed = built != nullptr ? Holding(kMarkupParentheses, built) : nullptr;
    if (!AllMade(name, enclosed)) return Done(nullptr);
    return Done(Holding(kMarkupSequence, name, enclosed));
  }

  // One step of a binary operator: its left operand, its right, then the two as a fraction, a
  // power or a row with the operator between them.
  Next Binary(Pending* node, MarkupNode* built) const {
    const ExpressionToken token = node->token;
    switch (node->stage++) {
      case 0: {
        // The right operand ends just before the operator, and its span tells where the left one
        // ends. For a b c * + the sum is at 4: the right operand ends at 3 and spans 3 tokens, so
        // the left one ends at 0.
        node->rightEnd = node->position - 1;
        const std::int32_t rightSpan = PostfixOperandSpan(code->code, node->rightEnd);
        if (rightSpan <= 0) return Done(nullptr);
        node->leftEnd = node->rightEnd - rightSpan;
        // Stacked only in text that is not nested; deeper down the division is a row. The operands
        // get 0 as enclosing because the bar already separates them.
        if (token == kTokenDivide && LabelNestingDepth == 0) {
          node->shape = kAsFraction;
          return Operand(node->leftEnd, 0);
        }
        if (token == kTokenPower && LabelNestingDepth < kCompactDepth) {
          node->shape = kAsPower;
          Raise(node);
          return Operand(node->leftEnd, 0);
        }
        node->shape = kInRow;
        // Both operands learn the operator around them, so a looser one inside can parenthesize
        // itself.
        return Operand(node->leftEnd, token);
      }
      case 1: {
        node->parts[0] = built;
        if (built == nullptr) {
          Lower(node);
          return Done(nullptr);
        }
        // A power keeps its raised depth until the right operand is built too, so base and
        // exponent are set at the same depth.
        if (node->shape != kInRow) return Operand(node->rightEnd, 0);
        node->parts[1] = token == kTokenTimes ? NewSymbol(kSymbolProductDot, nullptr)
                                              : ExpressionOperatorMarkup(token, form, nullptr);
        if (node->parts[1] == nullptr) {
          MarkupNodeFree(built);
          return Done(nullptr);
        }
        return Operand(node->rightEnd, token);
      }
      default:
        break;
    }
    MarkupNode* left = node->parts[0];
    if (node->shape == kAsPower) {
      // Lowered before the first return below, so that a failed operand also leaves the depth
      // balanced.
      Lower(node);
      MarkupNode* base = left;
      MarkupNode* exponent = built;
      if (!AllMade(base, exponent)) return Done(nullptr);
      // The base was built with enclosing 0 and has no parentheses from its operator, so a sum as
      // base gets them here. The exponent needs none, being set apart by its position.
      if (MarkupNeedsGrouping(base) != 0) {
        base = Parenthesized(base);
        if (base == nullptr) {
          MarkupNodeFree(exponent);
          return Done(nullptr);
        }
      }
      return Done(Holding(kMarkupSuperscript, base, exponent));
    }
    if (node->shape == kAsFraction) {
      if (!AllMade(left, built)) return Done(nullptr);
      return Done(Holding(kMarkupFraction, left, built));
    }
    if (!AllMade(left, node->parts[1], built)) return Done(nullptr);
    MarkupNode* infix = Holding(kMarkupSequence, left, node->parts[1], built);
    // Parenthesized also accepts the null of a failed Holding.
    return Done(OperatorNeedsParentheses(token, node->enclosing) ? Parenthesized(infix) : infix);
  }

  // One step of a negation: the sign, its operand, then both in a row.
  Next Negation(Pending* node, MarkupNode* built) const {
    if (node->stage++ == 0) {
      node->parts[0] = ExpressionOperatorMarkup(node->token, form, nullptr);
      if (node->parts[0] == nullptr) return Done(nullptr);
      // The sign is passed as the enclosing operator, so that a sum under it can be parenthesized.
      return Operand(node->position - 1, node->token);
    }
    MarkupNode* sign = node->parts[0];
    if (!AllMade(sign, built)) return Done(nullptr);
    MarkupNode* negated = Holding(kMarkupSequence, sign, built);
    return Done(OperatorNeedsParentheses(node->token, node->enclosing) ? Parenthesized(negated) : negated);
  }

  Next Step(Pending* node, MarkupNode* built) const {
    const ExpressionToken tokenClass = ClassOf(node->token);
    if (tokenClass == kClassFunctionCall) return Call(node, built);
    if (tokenClass == kClassFunction) return Function(node, built);
    if (node->token == kTokenNegate) return Negation(node, built);
    return Binary(node, built);
  }

  // The markup of the subtree ending at position. A node with operands waits on an explicit
  // stack while they are built (a chain such as 1+1+...+1 nests as deep as it is long), and
  // takes the markup of each as it is made; null when a part could not be made, with every
  // part made so far freed.
  MarkupNode* Build(std::int32_t position, ExpressionToken enclosing) const {
    InPlaceBuffer<Pending, 16> pending;
    std::size_t count = 0;
    MarkupNode* built = nullptr;
    // Finishes a leaf at once or puts a node with operands on the stack. If the stack cannot grow,
    // built stays null and the failure travels through the waiting nodes, each freeing its parts
    // and lowering its depth.
    const auto enter = [&](std::int32_t at, ExpressionToken parent) {
      if (at < 0 || at >= code->codeLength || !HasOperands(code->code[at])) {
        built = Leaf(at);
      } else if (pending.Reserve(count + 1)) {
        pending.Data()[count++] = Pending{at, code->code[at], parent};
      } else {
        built = nullptr;
      }
    };
    enter(position, enclosing);
    // For a b + the sum is entered at 2. Its first step asks for position 0, its second takes a
    // and asks for 1, and its third takes b and returns the row.
    while (count > 0) {
      const Next next = Step(&pending.Data()[count - 1], built);
      // Step has taken over the operand, so it is forgotten here. The answer is a copy, so growing
      // the stack in enter does not disturb it.
      built = nullptr;
      if (next.done) {
        built = next.made;
        --count;
      } else {
        enter(next.position, next.enclosing);
      }
    }
    return built;
  }
};

}  // namespace

MarkupNode* ParenthesizeMarkup(MarkupNode** node) {
  MarkupNode* inner = *node;
  // Nested text gets plain "(" and ")" runs in a sequence instead of the parentheses element.
  MarkupNode* wrapper = MarkupNodeNew(LabelNestingDepth <= 0 ? kMarkupParentheses : kMarkupSequence, nullptr, 0);
  if (wrapper == nullptr) return nullptr;
  if (LabelNestingDepth > 0) {
    MarkupNode* open = NewTextRun("(", 1, nullptr);
    MarkupNode* close = open != nullptr ? NewTextRun(")", 1, nullptr) : nullptr;
    // Both runs exist before the tree is touched, so a failure leaves the node where it was.
    if (!AllMade(open, close)) {
      MarkupNodeFree(wrapper);
      return nullptr;
    }
    // Wrapping comes first: the opening run is placed relative to inner, which must already be a
    // child of the wrapper.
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
  // Puts the depth back to what the caller had, whatever way the build ended.
  LabelNestingDepth = depth;
  if (made != nullptr && parent != nullptr) MarkupAppendChild(parent, made);
  return made;
}

MarkupNode* FormulaMarkup(ExpressionForm form, ObjectRecord* owner, const CompiledExpression* code, const char* name,
                          MarkupNode* parent) {
  if (code == nullptr || code->codeLength <= 0) return nullptr;
  // In postfix order the root of the expression is the last token.
  MarkupNode* formula = ExpressionToMarkup(code->codeLength - 1, nullptr, form, owner, code, 0);
  if (formula == nullptr) return nullptr;
  // The name is used for function forms only; for other forms it is ignored.
  if (name != nullptr && IsFunctionForm(form)) {
    MarkupNode* label = LabelTextToMarkup(name, static_cast<std::int32_t>(std::strlen(name)), nullptr);
    MarkupNode* equals = label != nullptr ? ParsedItem(kCalculatorGroup, kFunctionNameAfterItems + form, owner) : nullptr;
    if (!AllMade(label, equals)) {
      MarkupNodeFree(formula);
      return nullptr;
    }
    // On failure Holding has freed all three, the formula included, so nothing is left to release.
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
