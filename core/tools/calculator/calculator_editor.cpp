/*
 * Keeps the row of tokens being edited in one global state and applies keys, typed characters and
 * mouse clicks to it. Insertions and deletions shift the cells and set the caret;
 * CalcEditorUpdateKeyStates then recompiles the row and sets the flags that decide which typed
 * characters are accepted next. A cell owns its markup node, so moving a cell moves that
 * ownership. Hit testing and caret placement read positions stored in the cells, not the tokens.
 * CalcEditorBegin must come first, since it allocates the arrays; CalcEditorEnd writes the tokens
 * back and closes, while CalcEditorClose drops them.
 */
#include "core/tools/calculator/calculator_editor.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "core/expr/expression_compiler.h"
#include "core/expr/formula_text.h"
#include "core/foundation/core_state_registry.h"
#include "core/foundation/deadline_arithmetic.h"
#include "core/foundation/memory.h"
#include "core/foundation/owned_handle.h"
#include "core/foundation/text_style.h"
#include "core/model/objects/object_categories.h"
#include "core/model/sketch/object_record.h"
#include "core/services/deadlines.h"
#include "core/strings/indexed_strings.h"
#include "core/services/text_drawing.h"
#include "core/text/markup/markup_layout.h"
#include "core/text/markup/markup_node.h"
#include "core/text/markup/symbol.h"
#include "core/text/markup/text_run.h"
#include "core/text/objects/object_label_markup.h"
#include "core/tools/calculator/calculator_editor_state.h"

namespace {

constexpr std::int32_t kGrowBy = 20;
constexpr std::int32_t kInitialLineHeight = 12;
constexpr std::uint32_t kBlinkMilliseconds = 500;
constexpr std::uint32_t kDoubleClickMilliseconds = 500;
constexpr std::int32_t kDoubleClickSlop = 4;
constexpr std::int32_t kCalculatorGroup = 14;
constexpr std::int32_t kFunctionNameItems = 0;
constexpr std::int32_t kFunctionNameCount = 13;
constexpr std::int32_t kVariableLettersItem = 30;
constexpr std::int32_t kUnitGroup = 7;
constexpr std::int32_t kLabelRoom = 20;
// The position of a character here is its token value, so the order must match the token
// numbering: '7' sits at index 7 and gives token 7. The letters p and e are exceptions that
// SingleCharacter maps itself.
constexpr char kKeyCharacters[] = "0123456789.()pe";
// The position here is added to kClassOperator, so '*' at index 2 becomes kClassOperator + 2.
// Reordering the string would insert the wrong operators.
constexpr char kOperatorCharacters[] = "+-*/^";

CalculatorEditorState& Editor() { return CalculatorEditor; }

// A function token carries its own opening parenthesis: no separate "(" cell follows it, yet it
// needs a closing one.
bool OpensParenthesis(ExpressionToken token) {
  return token == kTokenOpenParenthesis || ClassOf(token) == kClassFunction || ClassOf(token) == kClassFunctionCall;
}

}  // namespace

CalculatorEditorState CalculatorEditor{};


// Clearing the pointer after the free keeps a second pass over the same cells from freeing a node
// twice.
void FreeCellNodes(std::int32_t from, std::int32_t to) {
  CalculatorEditorState& e = Editor();
  for (std::int32_t i = from; i < to; ++i) {
    if (e.cells[i].node != nullptr) MarkupNodeFree(e.cells[i].node);
    e.cells[i].node = nullptr;
  }
}

// Both new blocks are obtained before either old one is let go, so a failure leaves the row as it
// was. Pointers into e.cells or e.scratch are stale after a successful growth.
bool GrowCells(std::int32_t capacity) {
  CalculatorEditorState& e = Editor();
  if (capacity <= e.capacity) return true;
  // Zero filling matters: CalcEditorBegin sets just the token of a new cell and relies on its node
  // being null.
  CoreBlock<CalculatorCell> cells = AllocOwnedRecords<CalculatorCell>(static_cast<std::size_t>(capacity), kMemoryZeroFill);
  // Two tokens more than the cells, so that a full row and the probe after it still fit. The old
  // scratch contents are not copied because CompilePrefix refills them.
  CoreBlock<ExpressionToken> scratch = AllocOwnedRecords<ExpressionToken>(static_cast<std::size_t>(capacity) + 2, 0);
  if (!cells || !scratch) return false;
  // The bitwise copy hands the nodes over to the new block, which is why the old block is freed
  // without freeing its nodes.
  if (e.count > 0) std::memcpy(cells.get(), e.cells, sizeof(CalculatorCell) * static_cast<std::size_t>(e.count));
  FreeCoreMemory(e.cells);
  FreeCoreMemory(e.scratch);
  e.cells = cells.release();
  e.scratch = scratch.release();
  e.capacity = capacity;
  return true;
}

// Counts openings minus closings without regard to order: "( 2" gives 1, "( 2 )" gives 0, and ")
// (" gives 0 as well. A negative result means surplus closing parentheses.
std::int32_t CalcEditorParenBalance() {
  const CalculatorEditorState& e = Editor();
  std::int32_t balance = 0;
  for (std::int32_t i = 0; i < e.count; ++i) {
    if (OpensParenthesis(e.cells[i].token)) ++balance;
    if (e.cells[i].token == kTokenCloseParenthesis) --balance;
  }
  return balance;
}

namespace {

// Compiles the first count tokens of the row, then the probe when one is given.
CompileResult CompilePrefix(std::int32_t count, ExpressionToken probe, bool withProbe, std::int32_t* errorPosition) {
  CalculatorEditorState& e = Editor();
  for (std::int32_t i = 0; i < count; ++i) e.scratch[i] = e.cells[i].token;
  std::int32_t length = count;
  if (withProbe) e.scratch[length++] = probe;
  // The definition borrows the scratch array, so it is good only until the next call refills or
  // regrows that array.
  ExpressionDefinition definition{e.form, length, e.scratch};
  return CompileExpression(&definition, e.parents != nullptr ? *e.parents : 0, nullptr, nullptr, nullptr, errorPosition);
}

// The prefix ends at selectionStart, so a selected range is treated as already replaced by the
// probe. An open parenthesis or a missing operand counts as accepted, because tokens typed later
// can still complete the row.
bool ProbeAccepted(ExpressionToken probe) {
  const CompileResult result = CompilePrefix(Editor().selectionStart, probe, true, nullptr);
  return result == kCompileSuccess || result == kCompileOpenParenthesis || result == kCompileMissingOperand;
}

// The change flag is raised here but not lowered; it stays up over several updates until
// CalcEditorGetKeyStates reads it.
void SetKey(std::int32_t group, bool on) {
  CalculatorEditorState& e = Editor();
  if (e.keys[group] != on) e.keysChanged = true;
  e.keys[group] = on;
}

void SetObjectsAllowed(bool on) {
  CalculatorEditorState& e = Editor();
  if (e.objectsAllowed != on) e.keysChanged = true;
  e.objectsAllowed = on;
}

}  // namespace

void CalcEditorUpdateKeyStates(bool update) {
  CalculatorEditorState& e = Editor();
  // This branch compiles nothing, so it can be used when memory has run out: it switches off the
  // nine flags and reports a change.
  if (!update) {
    for (std::int32_t group = 0; group < kCalculatorKeyGroupCount; ++group) e.keys[group] = false;
    e.objectsAllowed = false;
    e.keysChanged = true;
    return;
  }
  // Switched off first, so the returns below that do not set it again leave objects disallowed.
  SetObjectsAllowed(false);
  // Growing here keeps a free cell ready before the next insertion. On failure the nested call
  // takes the branch above and does not recurse further.
  if (e.count >= e.capacity && !GrowCells(e.capacity + kGrowBy)) {
    CalcEditorUpdateKeyStates(false);
    return;
  }
  std::int32_t errorPosition = 0;
  const CompileResult whole = CompilePrefix(e.count, 0, false, &errorPosition);
  e.status = whole;
  // A row that compiles, or lacks just closing parentheses, has its error position at the end of
  // the row; otherwise it is where compiling stopped.
  e.errorPosition = whole == kCompileSuccess || whole == kCompileOpenParenthesis ? e.count : errorPosition;
  SetKey(kKeysComplete, whole == kCompileSuccess || whole == kCompileOpenParenthesis);
  SetKey(kKeysSomethingBefore, e.selectionStart > 0);
  // With the error inside the prefix the probes would be judged by that error and not by the key,
  // which would lock the user out while repairing the row.
  if ((whole == kCompileUnmatchedClose || whole == kCompileUnexpectedToken) && errorPosition < e.selectionStart) {
    // Broken before the insertion point anyway: every key may be used.
    for (std::int32_t group = 0; group <= kKeysUnits; ++group) SetKey(group, true);
    SetObjectsAllowed(true);
    return;
  }
  if (whole == kCompileOutOfMemory) {
    // The loop stops at kKeysUnits, so kKeysSomethingBefore keeps the value set above and
    // Backspace-like choices still reflect the caret.
    for (std::int32_t group = 0; group <= kKeysUnits; ++group) SetKey(group, false);
    SetKey(kKeysComplete, false);
    return;
  }
  // One token stands for its whole group: 0 for the digits, plus for the binary operators, pi for
  // the values, functions and "(".
  SetKey(kKeysDigits, ProbeAccepted(0));
  SetKey(kKeysDecimalPoint, ProbeAccepted(kTokenDecimalPoint));
  const bool binary = ProbeAccepted(kTokenPlus);
  SetKey(kKeysBinaryOperators, binary);
  // Minus may also be a sign, so it is probed separately where a binary operator does not fit.
  SetKey(kKeysMinus, binary || ProbeAccepted(kTokenMinus));
  const bool operands = ProbeAccepted(kTokenPi);
  SetKey(kKeysOperands, operands);
  SetObjectsAllowed(operands);
  SetKey(kKeysCloseParenthesis, ProbeAccepted(kTokenCloseParenthesis));
  SetKey(kKeysUnits, ProbeAccepted(kTokenAngleUnit));
}

namespace {

// The preview's list lives in the sketch's pool, which a reset of the core has already let go.
void CloseEditor(bool freeList) {
  CalculatorEditorState& e = Editor();
  // The nodes go before the cell array, which holds the pointers to them.
  if (e.cells != nullptr) FreeCellNodes(0, e.count);
  CalcEditorFreeMenu();
  FreeCoreMemory(e.cells);
  FreeCoreMemory(e.scratch);
  if (freeList) PointerListFree(&e.previewParents);
  // Resetting the whole state clears the freed pointers and the open flag, so closing again finds
  // no cells to release.
  e = CalculatorEditorState{};
}

}  // namespace

// An editor left open gives back its cells and menu.
CORE_STATE_FREED(CalculatorEditor, [] { CloseEditor(false); });

// An editor that is still open is closed first and its tokens are lost. The parents pointer itself
// is kept, so the caller's variable must outlive the editing.
bool CalcEditorBegin(const ExpressionDefinition* definition, PointerList* parents, const char* label,
                     CalcEditorScrollCallback scroll) {
  CloseEditor(true);
  CalculatorEditorState& e = Editor();
  const std::int32_t count = definition != nullptr ? std::max(0, definition->tokenCount) : 0;
  // Allocating before open is set means a failure leaves the editor closed. Five tokens give a
  // capacity of 25, which leaves 20 insertions before the next growth.
  if (!GrowCells(count + kGrowBy)) return false;
  e.open = true;
  e.form = definition != nullptr ? definition->form : kFormCalculation;
  e.parents = parents;
  e.scroll = scroll;
  if (label != nullptr) {
    std::strncpy(e.label, label, sizeof e.label - 1);
    // strncpy writes no terminator when the label fills the buffer, so the last byte is set by
    // hand and a long label is cut.
    e.label[sizeof e.label - 1] = '\0';
  }
  for (std::int32_t i = 0; i < count; ++i) e.cells[i].token = definition->tokens[i];
  e.count = count;
  e.selectionStart = e.selectionEnd = count;
  e.activeEnd = true;
  e.errorPosition = -1;
  e.lineHeight = kInitialLineHeight;
  e.caretVisible = true;
  DeadlineStart(&e.caretDeadline, kBlinkMilliseconds);
  // This must follow the tokens, form, parents and selection, because the compile and the probes
  // read them.
  CalcEditorUpdateKeyStates(true);
  e.redraw = true;
  return true;
}

// Adds one closing parenthesis per round and compiles again until the compiler stops reporting an
// open one. Two open parentheses thus take two additions and three compiles. The token array must
// come from core memory, as it is reallocated here.
void CalcEditorCloseParentheses(ExpressionDefinition* definition) {
  for (;;) {
    const CompileResult result = CompileExpression(definition, 0, nullptr, nullptr, nullptr, nullptr);
    if (result != kCompileOpenParenthesis) return;
    if (!ReallocCoreRecords(&definition->tokens, static_cast<std::size_t>(definition->tokenCount) + 1, false)) {
      FreeCoreMemory(definition->tokens);
      definition->tokens = nullptr;
      definition->tokenCount = 0;
      return;
    }
    definition->tokens[definition->tokenCount++] = kTokenCloseParenthesis;
  }
}

bool CalcEditorEnd(ExpressionDefinition* definition) {
  CalculatorEditorState& e = Editor();
  bool written = true;
  if (definition != nullptr && e.open) {
    // At least one record is requested so that an empty row does not ask for a block of size zero.
    // The old tokens stay in place until the new array exists, so a failure leaves the definition
    // unchanged.
    auto* tokens = AllocCoreRecords<ExpressionToken>(static_cast<std::size_t>(std::max(1, e.count)), 0);
    if (tokens == nullptr) {
      written = false;
    } else {
      for (std::int32_t i = 0; i < e.count; ++i) tokens[i] = e.cells[i].token;
      FreeCoreMemory(definition->tokens);
      definition->tokens = tokens;
      definition->tokenCount = e.count;
      definition->form = e.form;
      CalcEditorCloseParentheses(definition);
    }
  }
  // The editor closes whether or not the write succeeded, so after a false result the edited
  // tokens are gone.
  CloseEditor(true);
  return written;
}

bool CalcEditorObjectsAllowed() { return Editor().open && Editor().objectsAllowed; }

void CalcEditorClose() { CloseEditor(true); }

ExpressionForm CalcEditorGetForm() { return Editor().form; }

bool CalcEditorAcceptable() {
  CalculatorEditorState& e = Editor();
  // Uses the status left by the last CalcEditorUpdateKeyStates. The count is tested separately, so
  // an empty row is refused whatever that status says.
  if (e.count > 0 && (e.status == kCompileSuccess || e.status == kCompileOpenParenthesis)) return true;
  const std::int32_t at = std::clamp(e.errorPosition, 0, e.count);
  // The position is clamped because it becomes the caret, which must lie between 0 and the token
  // count.
  e.selectionStart = e.selectionEnd = at;
  e.activeEnd = true;
  e.redraw = true;
  CalcEditorUpdateKeyStates(true);
  return false;
}

bool CalcEditorGetKeyStates(bool keys[kCalculatorKeyGroupCount], bool* objectsAllowed) {
  CalculatorEditorState& e = Editor();
  for (std::int32_t group = 0; group < kCalculatorKeyGroupCount; ++group) keys[group] = e.keys[group];
  if (objectsAllowed != nullptr) *objectsAllowed = e.objectsAllowed;
  const bool changed = e.keysChanged;
  // Reading clears the flag, so a second reader would miss the change.
  e.keysChanged = false;
  return changed;
}

bool CalcEditorGetStatus(CompileResult* result) {
  const CalculatorEditorState& e = Editor();
  // An empty row is reported as kCompileEmpty in place of the stored status. The redraw flag is
  // returned but not cleared.
  if (result != nullptr) *result = e.count == 0 ? kCompileEmpty : e.status;
  return e.redraw;
}

std::int32_t CalcEditorTokenCount() { return Editor().count; }

ExpressionToken CalcEditorTokenAt(std::int32_t index) {
  const CalculatorEditorState& e = Editor();
  // Out of range gives 0, which is also the token of the digit 0, so a caller has to compare the
  // index with the count to tell them apart.
  return index >= 0 && index < e.count ? e.cells[index].token : 0;
}

void CalcEditorSelection(std::int32_t* start, std::int32_t* end) {
  *start = Editor().selectionStart;
  *end = Editor().selectionEnd;
}

namespace {

// Removes cells [from, to) and their nodes.
void RemoveCells(std::int32_t from, std::int32_t to) {
  CalculatorEditorState& e = Editor();
  if (to <= from) return;
  FreeCellNodes(from, to);
  // The slots past the new end keep copies of node pointers that now belong to other cells or are
  // freed. Code that reuses such a slot must overwrite the whole cell, and callers must set the
  // selection themselves.
  std::memmove(e.cells + from, e.cells + to, sizeof(CalculatorCell) * static_cast<std::size_t>(e.count - to));
  e.count -= to - from;
}

}  // namespace

// Puts a token at the caret or in place of the selection, and may add the matching closing
// parenthesis behind the caret.
void CalcEditorPutToken(ExpressionToken token) {
  CalculatorEditorState& e = Editor();
  e.typeAheadPosition = 0;
  e.redraw = true;
  const bool selection = e.selectionStart != e.selectionEnd;
  // With a selection no growth is needed, since removing it frees at least one cell.
  if (e.count >= e.capacity && !selection && !GrowCells(e.capacity + kGrowBy)) {
    CalcEditorUpdateKeyStates(false);
    return;
  }
  // Typing ")" in front of an existing one steps over it when the row is balanced: in "( 2 )" with
  // the caret after 2 the caret just moves to the end. In "( ( 2 )" the balance is 1, so a new one
  // is inserted.
  if (token == kTokenCloseParenthesis && !selection && e.selectionStart < e.count &&
      e.cells[e.selectionStart].token == kTokenCloseParenthesis && CalcEditorParenBalance() <= 0) {
    e.selectionStart = e.selectionEnd = e.selectionStart + 1;
    CalcEditorUpdateKeyStates(true);
    return;
  }
  if (selection) {
    RemoveCells(e.selectionStart, e.selectionEnd);
  }
  const std::int32_t at = e.selectionStart;
  std::memmove(e.cells + at + 1, e.cells + at, sizeof(CalculatorCell) * static_cast<std::size_t>(e.count - at));
  // After the shift this slot still holds the node pointer of the cell that moved right; without
  // the reset two cells would own one node.
  e.cells[at] = CalculatorCell{};
  e.cells[at].token = token;
  ++e.count;
  e.selectionStart = e.selectionEnd = at + 1;
  e.activeEnd = true;
  if (OpensParenthesis(token)) {
    bool onlyClosingFollow = true;
    for (std::int32_t i = at + 1; i < e.count; ++i) {
      if (e.cells[i].token != kTokenCloseParenthesis) onlyClosingFollow = false;
    }
    // "(" at the end of the row becomes "( )" with the caret between. Typing a function inside "(
    // )" leaves a balance of 1 with just ")" following, so one more is added. In front of an
    // operand nothing is added, and if memory runs out the pair is simply left open.
    if ((e.selectionStart == e.count || (CalcEditorParenBalance() > 0 && onlyClosingFollow)) &&
        (e.count < e.capacity || GrowCells(e.capacity + kGrowBy))) {
      const std::int32_t close = e.selectionStart;
      // The caret stays at this index, so it ends up in front of the added parenthesis.
      std::memmove(e.cells + close + 1, e.cells + close,
                   sizeof(CalculatorCell) * static_cast<std::size_t>(e.count - close));
      e.cells[close] = CalculatorCell{};
      e.cells[close].token = kTokenCloseParenthesis;
      ++e.count;
    }
  }
  CalcEditorUpdateKeyStates(true);
}

namespace {

// Deletes the selection if there is one, otherwise the cell on one side of the caret. It does not
// update the key flags; CalcEditorSpecialKey does so afterwards.
void DeleteTokens(bool backwards) {
  CalculatorEditorState& e = Editor();
  std::int32_t from = e.selectionStart;
  std::int32_t to = e.selectionEnd;
  if (from == to) {
    if (backwards) {
      if (from == 0) return;
      --from;
    } else {
      if (to >= e.count) return;
      ++to;
    }
  }
  const bool single = to - from == 1;
  // Read before the removal, because RemoveCells shifts another token into this slot.
  const ExpressionToken removed = e.cells[from].token;
  RemoveCells(from, to);
  // Undoes the automatic pair: Backspace after "(" in "( )" leaves ")" with a balance of -1, so
  // that goes too. A balance above 0 means the parenthesis still closes something and it stays.
  if (single && OpensParenthesis(removed) && from < e.count && e.cells[from].token == kTokenCloseParenthesis &&
      CalcEditorParenBalance() <= 0) {
    RemoveCells(from, from + 1);
  }
  e.selectionStart = e.selectionEnd = from;
  e.redraw = true;
}

}  // namespace

void CalcEditorInsertToken(ExpressionToken token, TextDrawContext* context) {
  CalcEditorPutToken(token);
  // With a null context nothing is painted, and the redraw flag set by the insertion stays up.
  if (context != nullptr) CalcEditorDraw(context, nullptr);
}

namespace {

// Moves the active end (extend) or collapses the selection to the index.
void MoveTo(std::int32_t index, bool extend) {
  CalculatorEditorState& e = Editor();
  index = std::clamp(index, 0, e.count);
  if (!extend) {
    e.selectionStart = e.selectionEnd = index;
    e.activeEnd = true;
    return;
  }
  // The end that is not active stays put while the other follows the index. With 3 to 5 selected
  // and the right end active, extending to 1 gives 1 to 3 and makes the left end active.
  const std::int32_t fixed = e.activeEnd ? e.selectionStart : e.selectionEnd;
  e.selectionStart = std::min(fixed, index);
  e.selectionEnd = std::max(fixed, index);
  e.activeEnd = index >= fixed;
}

std::int32_t ActiveIndex() {
  const CalculatorEditorState& e = Editor();
  return e.activeEnd ? e.selectionEnd : e.selectionStart;
}

}  // namespace

std::int32_t CalcEditorHitTest(ShortPoint point) {
  const CalculatorEditorState& e = Editor();
  // A point above the row maps to index 0, and one past the last cell falls through to the token
  // count.
  if (point.v < e.rect.top + 2) return 0;
  // The first visible line is added because the cells store lines of the whole row. The lower
  // bound of 1 guards the division against a zero line height.
  const std::int32_t line = e.firstLine + (point.v - e.rect.top - 2) / std::max(1, e.lineHeight);
  for (std::int32_t i = 0; i < e.count; ++i) {
    const CalculatorCell& cell = e.cells[i];
    const std::int32_t width = cell.node != nullptr ? cell.node->metrics.width : 0;
    // A point right of the last cell on its line stops at the first cell of the next line and
    // gives that cell's index.
    if (cell.line > line || (cell.line == line && cell.x + width > point.h)) {
      if (cell.line > line) return i;
      // The nearer edge wins: for a cell at x 10 with width 8, a point at 13 gives i and one at 15
      // gives i + 1.
      return point.h - cell.x < cell.x + width - point.h ? i : i + 1;
    }
  }
  return e.count;
}

ShortPoint CalcEditorCaretPoint() {
  const CalculatorEditorState& e = Editor();
  const std::int32_t index = ActiveIndex();
  ShortPoint point{static_cast<std::int16_t>(e.rect.left + 2), static_cast<std::int16_t>(e.rect.top + 2)};
  if (e.count == 0) return point;
  // Inside the row the caret takes the left edge of the cell after it; at the end it takes the
  // right edge of the last cell. Stored y values ignore scrolling, so the lines scrolled away are
  // subtracted.
  if (index < e.count) {
    point.h = e.cells[index].x;
    point.v = static_cast<std::int16_t>(e.cells[index].y - e.firstLine * e.lineHeight + e.rect.top);
  } else {
    const CalculatorCell& last = e.cells[e.count - 1];
    point.h = static_cast<std::int16_t>(last.x + (last.node != nullptr ? last.node->metrics.width : 0));
    point.v = static_cast<std::int16_t>(last.y - e.firstLine * e.lineHeight + e.rect.top);
  }
  return point;
}

void CalcEditorSpecialKey(std::int32_t key, bool shift, TextDrawContext* context) {
  CalculatorEditorState& e = Editor();
  e.typeAheadPosition = 0;
  // The remembered point serves a run of Up and Down presses; another key ends the run, so the
  // next vertical move starts from the caret.
  if (key != kCalcKeyUp && key != kCalcKeyDown) e.verticalMemory = false;
  const bool selection = e.selectionStart != e.selectionEnd;
  switch (key) {
    case kCalcKeyLeft:
      // Without Shift a selection collapses to its near edge and the caret does not step further;
      // with Shift the active end moves by one.
      if (shift) MoveTo(ActiveIndex() - 1, true);
      else MoveTo(selection ? e.selectionStart : e.selectionStart - 1, false);
      break;
    case kCalcKeyRight:
      if (shift) MoveTo(ActiveIndex() + 1, true);
      else MoveTo(selection ? e.selectionEnd : e.selectionEnd + 1, false);
      break;
    case kCalcKeyUp:
    case kCalcKeyDown: {
      ShortPoint point = e.verticalMemory ? e.verticalPoint : CalcEditorCaretPoint();
      const std::int32_t from = ActiveIndex();
      const std::int32_t step = key == kCalcKeyUp ? -2 : 2;
      std::int32_t index = from;
      // Steps two units at a time in the same column until the hit test gives another index.
      // Leaving the rectangle ends the loop at the start or end of the row, so it terminates even
      // when no other line exists.
      for (;;) {
        point.v = static_cast<std::int16_t>(point.v + step);
        if (point.v < e.rect.top || point.v >= e.rect.bottom) {
          index = key == kCalcKeyUp ? 0 : e.count;
          break;
        }
        index = CalcEditorHitTest(point);
        if (index != from) break;
      }
      e.verticalMemory = true;
      // Storing the probe point, and not the caret's place, keeps the original column when a line
      // in between is shorter.
      e.verticalPoint = point;
      MoveTo(index, shift);
      break;
    }
    case kCalcKeyBackspace:
    case kCalcKeyDelete: DeleteTokens(key == kCalcKeyBackspace); break;
    case kCalcKeySelectAll:
      e.selectionStart = 0;
      e.selectionEnd = e.count;
      e.activeEnd = true;
      break;
    case kCalcKeyHome: MoveTo(0, shift); break;
    case kCalcKeyEnd: MoveTo(e.count, shift); break;
    default: break;
  }
  e.redraw = true;
  // Moving the caret changes the prefix that is probed, so the flags are refreshed even when no
  // token changed.
  CalcEditorUpdateKeyStates(true);
  if (context != nullptr) CalcEditorDraw(context, nullptr);
}

namespace {

bool IsNumberCell(ExpressionToken token) { return token <= 9 || token == kTokenDecimalPoint; }

}  // namespace

// Widens from the given cell over digits and decimal points; the index must name an existing cell.
// In "2 * - 3 . 5" a start at 3 covers cells 3 to 5, and the minus after "*" is taken as a sign,
// so cells 2 to 5 are selected.
void CalcEditorSelectNumber(std::int32_t index) {
  CalculatorEditorState& e = Editor();
  std::int32_t from = index;
  std::int32_t to = index + 1;
  while (from > 0 && IsNumberCell(e.cells[from - 1].token)) --from;
  while (to < e.count && IsNumberCell(e.cells[to].token)) ++to;
  if (from > 0 && e.cells[from - 1].token == kTokenMinus) {
    const bool atStart = from - 1 == 0;
    // At the start of the row there is no cell at from - 2, so 0 stands in and atStart decides the
    // test below.
    const ExpressionToken before = atStart ? 0 : e.cells[from - 2].token;
    if (atStart || IsOperatorToken(before) || IsNumberCell(before) || before == kTokenOpenParenthesis) --from;
  }
  e.selectionStart = from;
  e.selectionEnd = to;
  e.activeEnd = true;
}

void CalcEditorMouseDown(ShortPoint point, bool extend, TextDrawContext* context) {
  CalculatorEditorState& e = Editor();
  e.verticalMemory = false;
  e.typeAheadPosition = 0;
  const bool near = std::abs(point.h - e.lastClick.h) <= kDoubleClickSlop &&
                    std::abs(point.v - e.lastClick.v) <= kDoubleClickSlop;
  // A second press counts as a double click if it comes in time, lies within 4 units on both axes
  // and nothing is selected.
  if (e.doubleClickDeadline != kNoDeadline && !DeadlinePassed(e.doubleClickDeadline) && near &&
      e.selectionStart == e.selectionEnd) {
    // Cleared so that a third press is treated as a new single click.
    e.doubleClickDeadline = kNoDeadline;
    const std::int32_t caret = e.lastClickIndex;
    // The index lies between two cells, so the stored side picks one: index 3 means cell 3 when
    // the click was nearer its left, otherwise cell 2.
    const std::int32_t cell = e.lastClickNearLeft ? caret : caret - 1;
    // The row may have been edited between the two presses, so the stored index is checked against
    // the current count.
    if (cell >= 0 && cell < e.count && caret < e.count + (e.lastClickNearLeft ? 0 : 1)) {
      if (IsNumberCell(e.cells[cell].token)) {
        CalcEditorSelectNumber(cell);
      } else {
        e.selectionStart = cell;
        e.selectionEnd = cell + 1;
        e.activeEnd = true;
      }
    }
  } else {
    const std::int32_t index = CalcEditorHitTest(point);
    MoveTo(index, extend);
    e.lastClick = point;
    e.lastClickIndex = index;
    // The side of the caret the click was nearer to decides which cell a double click takes.
    e.lastClickNearLeft = index < e.count && (index == 0 || e.cells[index].x >= point.h);
    DeadlineStart(&e.doubleClickDeadline, kDoubleClickMilliseconds);
  }
  e.redraw = true;
  CalcEditorUpdateKeyStates(true);
  if (context != nullptr) CalcEditorDraw(context, nullptr);
}

void CalcEditorMouseDrag(ShortPoint point, TextDrawContext* context) {
  CalculatorEditorState& e = Editor();
  // The callback runs before the hit test, so the test uses the positions as they stand after it.
  if (e.scroll != nullptr && (point.v < e.rect.top || point.v > e.rect.bottom)) e.scroll();
  const std::int32_t start = e.selectionStart;
  const std::int32_t end = e.selectionEnd;
  MoveTo(CalcEditorHitTest(point), true);
  // Returning here spares a recompile and a repaint for moves that stay within the same selection.
  if (start == e.selectionStart && end == e.selectionEnd) return;
  // Once the selection has been dragged, the press that began it may no longer pair up as a double
  // click.
  e.doubleClickDeadline = kNoDeadline;
  e.redraw = true;
  CalcEditorUpdateKeyStates(true);
  if (context != nullptr) CalcEditorDraw(context, nullptr);
}

namespace {

// Matches the typed prefix against a name; 0 none, 1 a match.
bool PrefixMatches(const char* name, const char* typed, std::int32_t length) {
  for (std::int32_t i = 0; i < length; ++i) {
    if (name[i] == '\0') return false;
    // Just the name is lowered here, because CalcEditorTypeCharacter has already lowered the typed
    // letters.
    if (std::tolower(static_cast<unsigned char>(name[i])) != typed[i]) return false;
  }
  return true;
}

// Collects the candidates for a typed prefix. The token is that of the first match and is
// meaningful only when matches is 1; 0 cannot mark "none", since it is the digit 0.
struct PrefixSearch {
  ExpressionToken token = 0;
  std::int32_t matches = 0;
  void Offer(const char* name, const char* typed, std::int32_t length, ExpressionToken candidate) {
    if (!PrefixMatches(name, typed, length)) return;
    if (matches == 0) token = candidate;
    ++matches;
  }
};

bool SingleCharacter(char character) {
  const CalculatorEditorState& e = Editor();
  const char* at = std::strchr(kKeyCharacters, character);
  // strchr also finds the terminating zero, so a zero character has to be excluded or it would
  // yield a token.
  if (character != '\0' && at != nullptr) {
    const auto token = static_cast<ExpressionToken>(at - kKeyCharacters);
    if (character == 'p' || character == 'e') {
      if (!e.keys[kKeysOperands]) return false;
      CalcEditorPutToken(character == 'p' ? kTokenPi : kTokenE);
      return true;
    }
    std::int32_t group = kKeysDigits;
    if (token == kTokenDecimalPoint) group = kKeysDecimalPoint;
    // An opening parenthesis starts an operand, so it shares that group's flag.
    if (token == kTokenOpenParenthesis) group = kKeysOperands;
    if (token == kTokenCloseParenthesis) group = kKeysCloseParenthesis;
    if (!e.keys[group]) return false;
    CalcEditorPutToken(token);
    return true;
  }
  const char* op = character != '\0' ? std::strchr(kOperatorCharacters, character) : nullptr;
  if (op == nullptr) return false;
  // Where a binary operator does not fit, "-" may still be taken as a sign.
  if (e.keys[kKeysBinaryOperators] || (character == '-' && e.keys[kKeysMinus])) {
    CalcEditorPutToken(static_cast<ExpressionToken>(kClassOperator + (op - kOperatorCharacters)));
    return true;
  }
  return false;
}

}  // namespace

bool CalcEditorTypeCharacter(char character, TextDrawContext* context, bool* prefixPending) {
  CalculatorEditorState& e = Editor();
  if (prefixPending != nullptr) *prefixPending = false;
  const char lowered = static_cast<char>(std::tolower(static_cast<unsigned char>(character)));
  e.typeAhead[e.typeAheadPosition] = lowered;
  const std::int32_t length = e.typeAheadPosition + 1;
  // Taken once at the start, before an insertion below changes the flags.
  const bool operands = e.keys[kKeysOperands];
  // The letter of the form's variable (x, y, t or r), which a function takes as its variable.
  const auto isVariable = [&e, operands](char letter) {
    if (!operands || !IsFunctionForm(e.form)) return false;
    char letters[8] = {};
    GetIndexedString(kCalculatorGroup, kVariableLettersItem, letters, sizeof letters);
    return e.form < StringLength(letters) && letters[e.form] == letter;
  };
  bool done = false;
  // Checked before the names, but only when no prefix is pending, so the variable's letter inside
  // a longer name still extends that name.
  if (e.typeAheadPosition == 0 && isVariable(lowered)) {
    CalcEditorPutToken(kTokenVariable);
    done = true;
  }
  if (!done && std::isalpha(static_cast<unsigned char>(lowered))) {
    PrefixSearch search;
    char name[64];
    if (operands) {
      // The position of the name is added to kClassFunction, so the strings must keep the order of
      // the function tokens.
      for (std::int32_t i = 0; i < kFunctionNameCount; ++i) {
        GetIndexedString(kCalculatorGroup, kFunctionNameItems + i, name, sizeof name);
        search.Offer(name, e.typeAhead, length, static_cast<ExpressionToken>(kClassFunction + i));
      }
      std::uint32_t parentCount = 0;
      void** parents = e.parents != nullptr ? PointerListItems(*e.parents, &parentCount) : nullptr;
      for (std::uint32_t i = 0; parents != nullptr && i < parentCount; ++i) {
        auto* parent = static_cast<ObjectRecord*>(parents[i]);
        // Other kinds of parent are skipped but still use up an index, because the token refers to
        // the position in the whole list.
        if (!CategoryIsA(parent->category, kFunctionCategory)) continue;
        FormatFunctionName(parent, 0, name, kLabelRoom + 1);
        search.Offer(name, e.typeAhead, length, static_cast<ExpressionToken>(kClassFunctionCall + i));
      }
    }
    if (e.keys[kKeysUnits]) {
      // These follow the order of the unit strings 4 to 7; the two lists must stay in step.
      constexpr ExpressionToken kUnitTokens[] = {kTokenLengthUnit + 1, kTokenLengthUnit + 2, kTokenAngleUnit,
                                                 kTokenAngleUnit + 1};
      for (std::int32_t i = 0; i < 4; ++i) {
        GetIndexedString(kUnitGroup, 4 + i, name, sizeof name);
        search.Offer(name, e.typeAhead, length, kUnitTokens[i]);
      }
    }
    // A single match is inserted at once, before the name is finished. With several, the letters
    // wait in typeAhead, and the prefix starts afresh when the buffer is nearly full.
    if (search.matches == 1) {
      CalcEditorPutToken(search.token);
      done = true;
    } else if (search.matches > 1) {
      e.typeAheadPosition = length < static_cast<std::int32_t>(sizeof e.typeAhead) - 1 ? length : 0;
      if (prefixPending != nullptr) *prefixPending = true;
    } else if (isVariable(lowered)) {
      // Letters left over from a name that matched nothing do not hide the variable after them.
      CalcEditorPutToken(kTokenVariable);
      done = true;
    } else {
      // A letter that breaks the prefix starts a new one: after "q", typing "s" finds nothing for
      // "qs" and leaves "s", so a following "i" is looked up as "si".
      e.typeAhead[0] = lowered;
      e.typeAheadPosition = 1;
    }
  }
  // Letters that inserted nothing also come here, which is how p and e reach pi and e. False means
  // no token went in; prefixPending tells whether the letter is waiting for more.
  if (!done) {
    const std::int32_t kept = e.typeAheadPosition;
    done = SingleCharacter(lowered);
    if (!done) {
      e.typeAheadPosition = kept;
      return false;
    }
  }
  if (context != nullptr) CalcEditorDraw(context, nullptr);
  return true;
}
