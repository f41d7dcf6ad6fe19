// The calculator editor's picture: each cell's node, the wrapped layout of the cells, drawing with
// the error in red, the caret's blink, and the preview of formula and value.
#include <algorithm>
#include <cstring>

#include "core/expr/expression_compiler.h"
#include "core/expr/expression_evaluator.h"
#include "core/expr/formula_text.h"
#include "core/foundation/memory.h"
#include "core/foundation/result_code.h"
#include "core/foundation/text_style.h"
#include "core/model/objects/measurements.h"
#include "core/model/objects/object_categories.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/object_record.h"
#include "core/services/deadlines.h"
#include "core/strings/indexed_strings.h"
#include "core/services/text_drawing.h"
#include "core/text/markup/markup_layout.h"
#include "core/text/markup/markup_node.h"
#include "core/text/markup/markup_text.h"
#include "core/text/markup/style_span.h"
#include "core/text/markup/symbol.h"
#include "core/text/markup/text_run.h"
#include "core/text/objects/formula_markup.h"
#include "core/text/objects/number_markup.h"
#include "core/text/objects/object_label_markup.h"
#include "core/text/objects/unit_markup.h"
#include "core/tools/calculator/calculator_editor_state.h"

namespace {

constexpr std::int32_t kCalculatorGroup = 14;
constexpr std::int32_t kFunctionNameItems = 0;
constexpr std::int32_t kIncompleteMarkItem = 31;
constexpr std::int32_t kUndefinedValueItem = 32;
constexpr std::int32_t kDefinedValueItem = 33;
constexpr std::int32_t kFunctionHeadItems = 47;
constexpr std::uint32_t kBlinkMilliseconds = 500;
constexpr std::uint32_t kReferenceCheckMilliseconds = 500;
// Spare tokens beyond the typed ones, used by CompileForPreview for the closing parentheses it
// adds.
constexpr std::int32_t kPreviewRoom = 10;

CalculatorEditorState& Editor() { return CalculatorEditor; }

MarkupNode* TextNode(const char* text, MarkupNode* parent) {
  return NewTextRun(text, static_cast<std::int32_t>(std::strlen(text)), parent);
}

// The token's index selects an entry of the editor's parent list. A question mark takes the
// label's place when the list is absent or the entry is null, so the cell still has something to
// show.
MarkupNode* ParentLabel(ExpressionToken token, MarkupNode* parent) {
  const CalculatorEditorState& e = Editor();
  auto* object = static_cast<ObjectRecord*>(e.parents != nullptr ? PointerListAt(*e.parents, IndexOf(token)) : nullptr);
  if (object == nullptr) return TextNode("?", parent);
  return ObjectLabelMarkup(object, parent, kLabelAlone, false);
}

}  // namespace

// Builds the cell's markup on first use and caches it in the cell, which owns no other copy of its
// picture. A failed build stores null, so the next call tries again. Code that changes a cell's
// token must also clear its node, or the old picture stays.
MarkupNode* CalcEditorCellNode(std::int32_t index) {
  CalculatorEditorState& e = Editor();
  CalculatorCell& cell = e.cells[index];
  if (cell.node != nullptr) return cell.node;
  const ExpressionToken token = cell.token;
  MarkupNode* node = nullptr;
  char text[64];
  // Pi and the polar variable come first because they are drawn as symbols; the class tests below
  // would turn them into plain text.
  if (token == kTokenPi) {
    node = NewSymbol(kSymbolPi, nullptr);
  } else if (token == kTokenVariable && e.form == kFormROfTheta) {
    node = NewSymbol(kSymbolTheta, nullptr);
  } else if (ClassOf(token) == 0 || ClassOf(token) == kClassLiteral) {
    InfixTokenText(token, e.form, text, sizeof text, false);
    node = TextNode(text, nullptr);
  } else if (ClassOf(token) == kClassOperator) {
    text[0] = ' ';
    // The operator is written from index 1 to leave room for a space on both sides. For a
    // one-character operator the length is 1, so the closing space lands at index 2 and the NUL at
    // 3. Passing the size less 2 keeps both inside the array.
    const std::int32_t length = InfixTokenText(token, e.form, text + 1, sizeof text - 2, false);
    text[length + 1] = ' ';
    text[length + 2] = '\0';
    node = TextNode(text, nullptr);
  } else if (ClassOf(token) == kClassFunction || ClassOf(token) == kClassFunctionCall) {
    node = MarkupNodeNew(kMarkupSequence, nullptr, 0);
    if (node != nullptr) {
      MarkupNode* name = nullptr;
      if (ClassOf(token) == kClassFunction) {
        GetIndexedString(kCalculatorGroup, kFunctionNameItems + IndexOf(token), text, sizeof text);
        name = TextNode(text, node);
      } else {
        name = ParentLabel(token, node);
      }
      // The opening parenthesis belongs to the function's own cell, so name and parenthesis are
      // selected and wrapped as one. If either part fails, the sequence is freed along with
      // whatever was already attached to it.
      if (name == nullptr || TextNode("(", node) == nullptr) {
        MarkupNodeFree(node);
        node = nullptr;
      }
    }
  } else if (ClassOf(token) == kClassParentValue) {
    node = ParentLabel(token, nullptr);
  } else {
    InfixTokenText(token, e.form, text, sizeof text, false);
    node = TextNode(text, nullptr);
  }
  cell.node = node;
  return node;
}

namespace {

// Moves firstLine just far enough to show the line of the selection's active end. It reads the
// lines and visibleLines that Layout has set, so it has to run after them.
void ScrollToCaret() {
  CalculatorEditorState& e = Editor();
  std::int32_t lastLine = e.count > 0 ? e.cells[e.count - 1].line : 0;
  std::int32_t caretLine = 0;
  const std::int32_t index = e.activeEnd ? e.selectionEnd : e.selectionStart;
  // A caret behind the last cell has no cell of its own and uses the last cell's line.
  if (index < e.count) caretLine = e.cells[index].line;
  else caretLine = lastLine;
  if (caretLine < e.firstLine) e.firstLine = caretLine;
  if (caretLine >= e.firstLine + e.visibleLines) e.firstLine = caretLine - e.visibleLines + 1;
  // Keeps the view from scrolling past the end after cells were removed; the clamp to 0 below
  // covers text shorter than the view.
  e.firstLine = std::min(e.firstLine, std::max(0, lastLine - e.visibleLines + 1));
  e.firstLine = std::max(0, e.firstLine);
}

// Works in two passes: the first assigns line and x and finds the tallest cell, the second sets y,
// since the common line height is known only after all cells are measured.
void Layout(TextDrawContext* context) {
  CalculatorEditorState& e = Editor();
  const std::int32_t left = e.rect.left + 2;
  const std::int32_t right = e.rect.right - 2;
  std::int32_t x = left;
  std::int32_t line = 0;
  bool lineEmpty = true;
  std::int32_t tallest = 0;
  std::int32_t ascent = 0;
  for (std::int32_t i = 0; i < e.count; ++i) {
    MarkupNode* node = CalcEditorCellNode(i);
    if (node == nullptr) continue;
    if (node->dirty != kMarkupClean) MarkupLayout(node, context);
    tallest = std::max(tallest, node->metrics.ascent + node->metrics.descent);
    ascent = std::max(ascent, node->metrics.ascent);
    // A cell that would reach the right edge starts a new line unless the current one is still
    // empty. This gives a cell wider than the whole editor a line to itself instead of an endless
    // search for room.
    if (x + node->metrics.width >= right && !lineEmpty) {
      ++line;
      x = left;
    }
    e.cells[i].line = static_cast<std::int16_t>(line);
    e.cells[i].x = static_cast<std::int16_t>(x);
    x += node->metrics.width;
    lineEmpty = false;
  }
  const std::int32_t height = e.rect.bottom - e.rect.top;
  // Two pixels separate the lines, and the height is kept between 1 and the room inside the
  // border, so the division below never meets zero. A rectangle 50 high with a tallest cell of 14
  // gives a line height of 16 and 46 / 16 = 2 visible lines.
  e.lineHeight = std::clamp(tallest + 2, 1, std::max(1, height - 4));
  // Without any measured cell the height would be 2 at most, too short for a caret, so 12 is the
  // minimum.
  if (tallest == 0) e.lineHeight = std::max(e.lineHeight, 12);
  e.ascent = ascent;
  for (std::int32_t i = 0; i < e.count; ++i) {
    e.cells[i].y = static_cast<std::int16_t>(e.cells[i].line * e.lineHeight + 2);
  }
  e.visibleLines = std::max(1, (height - 4) / e.lineHeight);
  ScrollToCaret();
}

void DrawCaret(TextDrawContext* context) {
  CalculatorEditorState& e = Editor();
  const ShortPoint top = CalcEditorCaretPoint();
  const ShortPoint bottom{top.h, static_cast<std::int16_t>(top.v + e.lineHeight)};
  DrawCaretLine(context, top, bottom, 0);
}

}  // namespace

void CalcEditorDraw(TextDrawContext* context, const ShortRect* rect) {
  CalculatorEditorState& e = Editor();
  // The rectangle is remembered even when there is no context, and a later call may pass null to
  // draw in the same place.
  if (rect != nullptr) e.rect = *rect;
  if (context == nullptr) return;
  BeginTextDrawing(context);
  EraseRectToWindowColor(context, &e.rect);
  Layout(context);
  const TextStyle base = context->style;
  for (std::int32_t i = 0; i < e.count; ++i) {
    const CalculatorCell& cell = e.cells[i];
    if (cell.node == nullptr) continue;
    if (cell.line < e.firstLine || cell.line >= e.firstLine + e.visibleLines) continue;
    // The error colours the cell at its position and every cell after it; a negative position
    // means no error.
    const bool error = e.errorPosition >= 0 && i >= e.errorPosition;
    context->style = base;
    context->style.fields[kStyleRed] = static_cast<std::int16_t>(error ? 256 : 1);
    context->style.fields[kStyleGreen] = 1;
    context->style.fields[kStyleBlue] = 1;
    const std::int32_t top = cell.y - e.firstLine * e.lineHeight + e.rect.top;
    context->penH = cell.x;
    context->baselineV = static_cast<std::int16_t>(top + e.ascent);
    SelectTextStyle(context);
    const ShortRect box{cell.x, static_cast<std::int16_t>(top), static_cast<std::int16_t>(cell.x + cell.node->metrics.width),
                        static_cast<std::int16_t>(top + e.lineHeight)};
    // A value of the sketch stands on a shaded box, apart from what was typed around it.
    if (ClassOf(cell.token) == kClassParentValue) ShadeTextRect(context, &box);
    MarkupDraw(cell.node, context);
    // Inverted after the cell is drawn, so that the text and any shading are inverted together.
    // The selection end is exclusive.
    if (i >= e.selectionStart && i < e.selectionEnd) InvertTextRect(context, &box);
  }
  context->style = base;
  if (e.selectionStart == e.selectionEnd && e.caretVisible) DrawCaret(context);
  EndTextDrawing(context);
}

namespace {

// Adds up the parents' change stamps as a cheap test for whether any of them changed; the unsigned
// sum may wrap, since it is only compared for equality. A null or empty list gives 0.
std::uint32_t StampSum(PointerList parents) {
  std::uint32_t count = 0;
  void** items = PointerListItems(parents, &count);
  std::uint32_t sum = 0;
  for (std::uint32_t i = 0; items != nullptr && i < count; ++i) sum += static_cast<ObjectRecord*>(items[i])->changeStamp;
  return sum;
}

}  // namespace

// Blinks the caret and answers true when the sketch values behind the preview have changed since
// the last recorded sum. It does not rebuild the preview itself; that is left to the caller.
bool CalcEditorTick(TextDrawContext* context) {
  CalculatorEditorState& e = Editor();
  if (!e.open) return false;
  if (DeadlinePassed(e.caretDeadline)) {
    e.caretVisible = !e.caretVisible;
    DeadlineStart(&e.caretDeadline, kBlinkMilliseconds);
    // The caret is drawn by the same call whether it has just turned on or off, and not at all
    // while a range is selected. The flag flips regardless, so the rhythm continues.
    if (context != nullptr && e.selectionStart == e.selectionEnd) {
      BeginTextDrawing(context);
      DrawCaret(context);
      EndTextDrawing(context);
    }
  }
  // Only calculations show a value that can go stale. The deadline is not restarted here, so once
  // it has passed the stamps are compared on each tick until CalcEditorBuildPreview starts it
  // again.
  if (e.form != kFormCalculation || e.referenceDeadline == kNoDeadline || !DeadlinePassed(e.referenceDeadline)) {
    return false;
  }
  const std::uint32_t sum = StampSum(e.previewParents);
  if (sum == e.stampSum) return false;
  // Storing the new sum makes one change report once.
  e.stampSum = sum;
  return true;
}

namespace {

// ExpandPreview receives a pointer to base and casts it back to the whole structure, so base must
// remain the first member.
struct PreviewContext {
  MarkupExpandContext base;
  double value;
  UnitPowers units;
};

// Called by the markup parser for the codes in the value template: V inserts the number, any other
// code the unit. A value with no unit, or with inconsistent ones, gets an empty node, because a
// null result is reported as out of memory.
ResultCode ExpandPreview(MarkupNode** node, const char* code, std::int32_t, MarkupNode* parent,
                         MarkupExpandContext* expand) {
  auto* context = reinterpret_cast<PreviewContext*>(expand);
  MarkupNode* made = nullptr;
  if (code[0] == 'V') {
    const std::int32_t precision =
        DefaultPrecisionFor(context->units.lengthPower, context->units.anglePower, context->units.inconsistent != 0);
    made = NumberMarkup(CurrentSketch, context->value, precision);
    if (made != nullptr) MarkupAppendChild(parent, made);
  } else if (context->units.inconsistent != 0 || (context->units.anglePower == 0 && context->units.lengthPower == 0)) {
    made = MarkupNodeNew(kMarkupEmpty, parent, 0);
  } else {
    made = UnitMarkup(context->units.anglePower, context->units.lengthPower, parent, false);
  }
  *node = made;
  return made != nullptr ? kResultSuccess : kMarkupParseOutOfMemory;
}

// Compiles the tokens with emission, closing open parentheses; the compiled prefix's length or 0.
CompileResult CompileForPreview(std::int32_t length, CompiledExpression* code) {
  CalculatorEditorState& e = Editor();
  // The limit bounds the loop below. Typing two opening parentheses and a 2 gives a count of 3 and
  // a limit of 13; two closing tokens are added and five tokens compile.
  const std::int32_t limit = e.count + kPreviewRoom;
  if (!GrowCells(std::max(e.capacity, limit))) return kCompileOutOfMemory;
  for (std::int32_t i = 0; i < length; ++i) e.scratch[i] = e.cells[i].token;
  ExpressionDefinition definition{e.form, length, e.scratch};
  for (;;) {
    // Each attempt collects its parents afresh, so the list of the previous attempt has to be
    // freed first. The list of the last attempt stays in the editor state for the evaluation and
    // the stamp check.
    PointerListFree(&e.previewParents);
    const CompileResult result = CompileExpression(&definition, e.parents != nullptr ? *e.parents : 0, nullptr, code,
                                                   &e.previewParents, nullptr);
    if (result != kCompileOpenParenthesis || definition.tokenCount >= limit) return result;
    e.scratch[definition.tokenCount++] = kTokenCloseParenthesis;
  }
}

// Shows the function's label followed by the form's template text, for a function whose body is
// empty or does not compile yet.
MarkupNode* FunctionHead(MarkupNode* parent) {
  const CalculatorEditorState& e = Editor();
  char text[128];
  GetIndexedString(kCalculatorGroup, kFunctionHeadItems + e.form, text, sizeof text);
  MarkupNode* head = MarkupNodeNew(kMarkupSequence, parent, 0);
  if (head == nullptr) return nullptr;
  MarkupNode* tail = nullptr;
  if (TextNode(e.label, head) == nullptr || MarkupParse(&tail, text, nullptr) > kMarkupParseWarning) {
    // With a parent, the half-built head is already attached and goes when the caller frees the
    // tree; freeing it here as well would free it twice.
    if (parent == nullptr) MarkupNodeFree(head);
    return nullptr;
  }
  if (tail != nullptr) MarkupAppendChild(head, tail);
  return head;
}

}  // namespace

MarkupNode* CalcEditorBuildPreview() {
  CalculatorEditorState& e = Editor();
  e.redraw = false;
  const bool function = IsFunctionForm(e.form);
  if (e.count == 0) return function ? FunctionHead(nullptr) : nullptr;
  CompiledExpression code{};
  std::int32_t length = e.count;
  CompileResult result = CompileForPreview(length, &code);
  // Drops tokens from the end until a prefix compiles, so the preview keeps showing the part that
  // makes sense. With 2 + 3 + typed, the first three tokens are shown. Results outside this range,
  // such as running out of memory, end the loop at once. The test relies on the order of the
  // result codes.
  while (result != kCompileSuccess && result >= kCompileOpenParenthesis && result <= kCompileUnexpectedToken &&
         length > 1) {
    --length;
    result = CompileForPreview(length, &code);
  }
  MarkupNode* preview = MarkupNodeNew(kMarkupSequence, nullptr, 0);
  if (preview == nullptr) {
    FreeCompiledExpression(&code);
    return nullptr;
  }
  bool ok = true;
  if (result == kCompileSuccess) {
    // A temporary object that only lends its parent list to FormulaMarkup; the list still belongs
    // to the editor state.
    ObjectRecord owner{};
    owner.parents = e.previewParents;
    MarkupNode* formula = FormulaMarkup(e.form, &owner, &code, function ? e.label : nullptr, preview);
    ok = formula != nullptr;
    // The value appears only if the editor's own status is success as well, so a shortened prefix
    // shows its formula without a value.
    if (ok && !function && e.status == kCompileSuccess) {
      PreviewContext context{{ExpandPreview, nullptr, 0}, 0, code.units};
      auto* const* parents = reinterpret_cast<ObjectRecord* const*>(PointerListData(e.previewParents));
      const bool defined = EvaluateExpression(&code, parents, &context.value);
      char text[128];
      GetIndexedString(kCalculatorGroup, defined ? kDefinedValueItem : kUndefinedValueItem, text, sizeof text);
      MarkupNode* value = nullptr;
      ok = MarkupParse(&value, text, &context.base) <= kMarkupParseWarning;
      if (ok && value != nullptr) MarkupAppendChild(preview, value);
      // Records the stamps this value was computed from and restarts the check in CalcEditorTick,
      // which compares against them.
      e.stampSum = StampSum(e.previewParents);
      DeadlineStart(&e.referenceDeadline, kReferenceCheckMilliseconds);
    }
  } else if (function) {
    ok = FunctionHead(preview) != nullptr;
  }
  FreeCompiledExpression(&code);
  // Marks the preview as incomplete. An open parenthesis gets no mark, as CompileForPreview has
  // closed it.
  if (ok && (e.status == kCompileUnmatchedClose || e.status == kCompileMissingOperand ||
             e.status == kCompileUnexpectedToken)) {
    char text[32];
    GetIndexedString(kCalculatorGroup, kIncompleteMarkItem, text, sizeof text);
    MarkupNode* mark = TextNode(text, preview);
    TextStyle style{};
    TextStyleInit(&style, 0);
    style.fields[kStyleBold] = kStyleOn;
    style.fields[kStyleRed] = 200;
    style.fields[kStyleGreen] = 1;
    style.fields[kStyleBlue] = 1;
    ok = mark != nullptr && WrapInStyleSpan(mark, &style) != nullptr;
  }
  // Any failed step discards the whole tree, including the parts already attached, so the caller
  // gets a complete preview or null.
  if (!ok) {
    MarkupNodeFree(preview);
    return nullptr;
  }
  return preview;
}
