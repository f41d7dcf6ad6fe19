// Editing an expression in the calculator: its tokens sit in cells, each drawn as a piece of
// markup, wrapped into lines, with a caret that blinks or a selected range. Each change compiles
// the tokens in front of the caret with a probe after them, which tells what kinds of key may
// follow; the preview is the formula written out with its value and unit. Only one is open at a
// time (CalcEditorBegin to CalcEditorEnd), driven by the Calculator window.
#pragma once

#include <cstdint>

#include "core/expr/expression_tokens.h"
#include "core/foundation/pointer_list.h"
#include "core/foundation/short_geometry.h"

struct MarkupNode;
struct ObjectRecord;
struct TextDrawContext;

// Key groups, the indices of the editor's nine key flags.
enum CalculatorKeyGroup : std::int32_t {
  kKeysDigits = 0,
  kKeysDecimalPoint = 1,
  kKeysBinaryOperators = 2,
  kKeysMinus = 3,
  kKeysCloseParenthesis = 4,
  kKeysOperands = 5,  // values, functions, "(", pi, e, the variable
  kKeysUnits = 6,
  kKeysSomethingBefore = 7,
  kKeysComplete = 8,  // compiles, or would but for closing parentheses
  kCalculatorKeyGroupCount = 9,
};

// Special keys of CalcEditorSpecialKey.
enum CalculatorSpecialKey : std::int32_t {
  kCalcKeyLeft = 2,
  kCalcKeyRight = 3,
  kCalcKeyUp = 4,
  kCalcKeyDown = 5,
  kCalcKeyBackspace = 6,
  kCalcKeyDelete = 7,
  kCalcKeySelectAll = 9,
  kCalcKeyHome = 10,
  kCalcKeyEnd = 11,
};

// Popup menus of CalcEditorBuildMenu.
enum CalculatorMenuKind : std::int32_t {
  kCalcMenuValues = 0,
  kCalcMenuFunctions = 1,
  kCalcMenuUnits = 2,
  kCalcMenuForms = 3,
};

// Item commands that are not tokens: New Parameter in the Values menu, the four forms.
inline constexpr ExpressionToken kCalcCommandNewParameter = 0x8000;
inline constexpr ExpressionToken kCalcCommandForm = 0x8000;

// What the dialog is asked to do while the editor drags a selection past its edge (unused by
// the core's own tests; may be null).
using CalcEditorScrollCallback = void (*)();
// Makes a parameter from inside the calculator and answers its reference token (0: none made).
using CalcEditorParameterMaker = ExpressionToken (*)(PointerList* parents);

// The definition gives the form and the tokens (copied); parents is the list the references
// index, which the editor may append to (the caller keeps owning it). False when memory runs out.
bool CalcEditorBegin(const ExpressionDefinition* definition, PointerList* parents, const char* label,
                     CalcEditorScrollCallback scroll);
// With a definition the tokens are written back (its old tokens freed) with open parentheses
// closed; without, they are discarded. False when the tokens could not be written back.
bool CalcEditorEnd(ExpressionDefinition* definition);
// Discards the editor without writing anything back.
void CalcEditorClose();

// Caret blink and the check of the referenced values; true when the preview must be rebuilt.
bool CalcEditorTick(TextDrawContext* context);
// Places the cells in lines and paints them; with a rectangle, that is where the row lives from now on.
void CalcEditorDraw(TextDrawContext* context, const ShortRect* rect);
// Copies the flags; answers and clears whether they changed since the last call.
bool CalcEditorGetKeyStates(bool keys[kCalculatorKeyGroupCount], bool* objectsAllowed);
// Whether a value or function may go in at the caret.
bool CalcEditorObjectsAllowed();
// The last compile result of the whole row; answers whether a redraw is pending.
bool CalcEditorGetStatus(CompileResult* result);
// The preview of the row (owned by the caller), null when there is nothing to show.
MarkupNode* CalcEditorBuildPreview();
ExpressionForm CalcEditorGetForm();
// Whether the row may be accepted (it compiles, or would with its parentheses closed); when it
// may not, the caret goes to where compiling stopped.
bool CalcEditorAcceptable();

void CalcEditorMouseDown(ShortPoint point, bool extend, TextDrawContext* context);
// The button is still down and the mouse moved: the selection follows it.
void CalcEditorMouseDrag(ShortPoint point, TextDrawContext* context);
void CalcEditorSpecialKey(std::int32_t key, bool shift, TextDrawContext* context);
void CalcEditorInsertToken(ExpressionToken token, TextDrawContext* context);
// Type-ahead of function and unit names; true when the character did something. *prefixPending
// tells whether typed letters wait for more.
bool CalcEditorTypeCharacter(char character, TextDrawContext* context, bool* prefixPending);

// Fills the menu (a handle of the menu service) with the items of the kind.
bool CalcEditorBuildMenu(std::uintptr_t menu, std::int32_t kind);
// The sketch object a Values or Functions item stands for, null for other items.
ObjectRecord* CalcEditorMenuItemObject(std::int32_t menuKey);
// Performs an item; false when it did nothing.
bool CalcEditorMenuCommand(std::int32_t menuKey, TextDrawContext* context);
void CalcEditorFreeMenu();

// Who makes a parameter for the Values menu's New Parameter (the calculation command).
void SetCalcEditorParameterMaker(CalcEditorParameterMaker maker);

// Inspection for the dialog and tests: the tokens of the row and the selection.
std::int32_t CalcEditorTokenCount();
ExpressionToken CalcEditorTokenAt(std::int32_t index);
void CalcEditorSelection(std::int32_t* start, std::int32_t* end);
// Where the caret is drawn (its top), in the editor's coordinates.
ShortPoint CalcEditorCaretPoint();

// Closes a definition's open parentheses; a definition that cannot grow is emptied.
void CalcEditorCloseParentheses(ExpressionDefinition* definition);
