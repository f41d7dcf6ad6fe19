// The calculator's four popup menus: Values (the variable, the measurements it may use, a new
// parameter, pi and e), Functions (the function objects and the built-in functions), Units and
// the function forms. Each item carries a token (or a command) and the markup it is shown with.
#include <algorithm>
#include <cstring>

#include "core/foundation/core_state_registry.h"
#include "core/foundation/memory.h"
#include "core/model/objects/object_categories.h"
#include "core/model/sketch/object_record.h"
#include "core/services/core_built_menus.h"
#include "core/strings/indexed_strings.h"
#include "core/text/markup/markup_node.h"
#include "core/text/markup/markup_text.h"
#include "core/text/markup/symbol.h"
#include "core/text/markup/text_run.h"
#include "core/text/objects/script_markup.h"
#include "core/tools/calculator/calculator_editor_state.h"

namespace {

// Builds one popup menu at a time into the shared editor record and turns a chosen key back into
// an edit. CalcEditorBuildMenu frees the previous items, allocates the array and lets one of four
// builders append through MenuBuilder, which puts the same entry in the native menu and in
// menuItems. A key handed back is looked up by ItemOf, so the items must stay in place until the
// choice has been handled. CalcEditorMenuCommand then changes the form, makes a parameter or
// inserts the item's token.
constexpr std::int32_t kCalculatorGroup = 14;
constexpr std::int32_t kUnitGroup = 7;
constexpr std::int32_t kFunctionNameCount = 13;
// This and kFormItems are bases to which the form's number is added, so the strings must keep the
// order of the forms.
constexpr std::int32_t kVariableNameItems = 34;
constexpr std::int32_t kFormItems = 51;
constexpr std::int32_t kNewParameterItem = 56;
constexpr std::int32_t kConstantEItem = 57;
constexpr std::int32_t kPixelsItem = 3;
constexpr std::int32_t kRadiansItem = 6;
constexpr std::int32_t kPlainTextRoom = 256;

// While this is null, choosing New Parameter does nothing and reports false.
CalcEditorParameterMaker ParameterMaker = nullptr;
CORE_STATE(ParameterMaker);

CalculatorEditorState& Editor() { return CalculatorEditor; }

// Once ok turns false it stays false, and Add then only frees what it is given. The builders can
// therefore run to their end without checking each item.
struct MenuBuilder {
  std::uintptr_t menu;
  std::int32_t capacity;
  std::int32_t idCounter = 1;
  bool separatorPending = false;
  bool ok = true;

  // Takes the node (null: memory was short and the menu fails).
  void Add(MarkupNode* node, ExpressionToken token, bool checked) {
    CalculatorEditorState& e = Editor();
    if (!ok) {
      if (node != nullptr) MarkupNodeFree(node);
      return;
    }
    if (node == nullptr || e.menuItemCount >= capacity) {
      if (node != nullptr) MarkupNodeFree(node);
      ok = false;
      return;
    }
    // A separator waits for the next item, so none comes first, last or twice in a row, even when
    // AddParents finds nothing to add.
    if (separatorPending && e.menuItemCount > 0) {
      (void)AppendCoreMenuItem(menu, kCoreMenuSeparator, nullptr, false, false, nullptr, nullptr);  // a lost separator only looks different
    }
    separatorPending = false;
    char text[kPlainTextRoom];
    const MarkupWriteOptions plain{nullptr, nullptr, kMarkupWritePlainText | kMarkupWriteOneLine};
    // The first call only measures. Text of up to 255 bytes fits with its terminator; a longer
    // one, or a negative length, leaves the plain text empty, but the item is still added with its
    // markup.
    std::int32_t length = MarkupSerialize(node, nullptr, &plain);
    if (length >= 0 && length < kPlainTextRoom) MarkupSerialize(node, text, &plain);
    else length = 0;
    text[length] = '\0';
    std::int32_t id = 0;
    if (!AppendCoreMenuItem(menu, kCoreMenuCommand, text, checked, false, &idCounter, &id)) {
      MarkupNodeFree(node);
      ok = false;
      return;
    }
    // The item is recorded only after the menu has taken it. From here the record owns the node,
    // and CalcEditorFreeMenu frees it.
    e.menuItems[e.menuItemCount++] = CalculatorMenuItem{token, node};
  }
  void AddText(const char* text, ExpressionToken token, bool checked) {
    Add(NewTextRun(text, static_cast<std::int32_t>(std::strlen(text)), nullptr), token, checked);
  }
  void AddString(std::int32_t group, std::int32_t item, ExpressionToken token) {
    char text[kPlainTextRoom];
    GetIndexedString(group, item, text, sizeof text);
    AddText(text, token, false);
  }
  void Separator() { separatorPending = true; }
};

// The parents the menus offer: those a token can name.
std::uint32_t ParentCount() {
  const CalculatorEditorState& e = Editor();
  std::uint32_t count = 0;
  if (e.parents != nullptr) PointerListItems(*e.parents, &count);
  return std::min(count, kNamedParentCount);
}

ObjectRecord* ParentAt(std::uint32_t index) {
  const CalculatorEditorState& e = Editor();
  return e.parents != nullptr ? static_cast<ObjectRecord*>(PointerListAt(*e.parents, index)) : nullptr;
}

// The token carries the parent's place in the whole list, not its place in the menu. If parents 0
// and 2 are measurements and 1 is a function, the Values menu gets kClassParentValue + 0 and + 2.
void AddParents(MenuBuilder* builder, std::int32_t category, ExpressionToken tokenClass) {
  const std::uint32_t count = ParentCount();
  for (std::uint32_t i = 0; i < count; ++i) {
    ObjectRecord* parent = ParentAt(i);
    if (parent == nullptr || !CategoryIsA(parent->category, category)) continue;
    builder->Add(DefinitionMarkup(parent), static_cast<ExpressionToken>(tokenClass + i), false);
  }
}

void BuildValues(MenuBuilder* builder) {
  const CalculatorEditorState& e = Editor();
  // A plain calculation has no variable, so its menu begins with the measurements.
  if (IsFunctionForm(e.form)) {
    if (e.form == kFormROfTheta) builder->Add(NewSymbol(kSymbolTheta, nullptr), kTokenVariable, false);
    else builder->AddString(kCalculatorGroup, kVariableNameItems + e.form, kTokenVariable);
    builder->Separator();
  }
  AddParents(builder, kMeasurementCategory, kClassParentValue);
  builder->Separator();
  builder->AddString(kCalculatorGroup, kNewParameterItem, kCalcCommandNewParameter);
  builder->Separator();
  builder->Add(NewSymbol(kSymbolPi, nullptr), kTokenPi, false);
  builder->AddString(kCalculatorGroup, kConstantEItem, kTokenE);
}

void BuildFunctions(MenuBuilder* builder) {
  AddParents(builder, kFunctionCategory, kClassFunctionCall);
  builder->Separator();
  // The index serves as both string item and function number, so the two orders must agree. The
  // separator sets the functions up to arctan, the trigonometric ones, apart from the rest.
  for (std::int32_t i = 0; i < kFunctionNameCount; ++i) {
    builder->AddString(kCalculatorGroup, i, static_cast<ExpressionToken>(kClassFunction + i));
    if (i == kFunctionArctan) builder->Separator();
  }
}

void BuildUnits(MenuBuilder* builder) {
  // String items 3, 4 and 5 pair with the three length unit tokens, and 6 and 7 below with the two
  // angle unit tokens, each in order.
  for (std::int32_t i = 0; i < 3; ++i) {
    builder->AddString(kUnitGroup, kPixelsItem + i, static_cast<ExpressionToken>(kTokenLengthUnit + i));
  }
  builder->Separator();
  for (std::int32_t i = 0; i < 2; ++i) {
    builder->AddString(kUnitGroup, kRadiansItem + i, static_cast<ExpressionToken>(kTokenAngleUnit + i));
  }
}

void BuildForms(MenuBuilder* builder) {
  for (std::int32_t form = 0; form < kFormCalculation; ++form) {
    char text[kPlainTextRoom];
    GetIndexedString(kCalculatorGroup, kFormItems + form, text, sizeof text);
    MarkupNode* node = nullptr;
    // A result above a warning counts as no node, which makes Add fail the whole menu.
    if (MarkupParse(&node, text, nullptr) > kMarkupParseWarning) node = nullptr;
    builder->Add(node, static_cast<ExpressionToken>(kCalcCommandForm + form), form == Editor().form);
    if (form == kFormXOfY) builder->Separator();
  }
}

// Menu keys count from 1: key 1 is menuItems[0], while key 0 or a key past the last item gives
// null. Separators are appended without the id counter and have no entry in the array.
const CalculatorMenuItem* ItemOf(std::int32_t menuKey) {
  const CalculatorEditorState& e = Editor();
  const std::int32_t index = menuKey - 1;
  return index >= 0 && index < e.menuItemCount ? &e.menuItems[index] : nullptr;
}

}  // namespace

bool CalcEditorBuildMenu(std::uintptr_t menu, std::int32_t kind) {
  CalculatorEditorState& e = Editor();
  CalcEditorFreeMenu();
  // The fullest lists are the parents plus 13 functions, or the parents plus the variable, New
  // Parameter, pi and e. With 5 parents there is room for 26 items, and Add fails the menu rather
  // than write past that.
  const std::int32_t capacity = static_cast<std::int32_t>(ParentCount()) + kFunctionNameCount + 8;
  e.menuItems = AllocCoreRecords<CalculatorMenuItem>(static_cast<std::size_t>(capacity), kMemoryZeroFill);
  if (e.menuItems == nullptr) return false;
  e.menuKind = kind;
  MenuBuilder builder{menu, capacity};
  switch (kind) {
    case kCalcMenuValues: BuildValues(&builder); break;
    case kCalcMenuFunctions: BuildFunctions(&builder); break;
    case kCalcMenuUnits: BuildUnits(&builder); break;
    case kCalcMenuForms: BuildForms(&builder); break;
    default: builder.ok = false; break;
  }
  // On failure the items added so far stay in the record until the next build or
  // CalcEditorFreeMenu.
  return builder.ok;
}

// Only items that stand for a sketch object give one; pi, e, the variable, built-in functions,
// units and commands give null.
ObjectRecord* CalcEditorMenuItemObject(std::int32_t menuKey) {
  const CalculatorMenuItem* item = ItemOf(menuKey);
  const std::int32_t kind = Editor().menuKind;
  if (item == nullptr || (kind != kCalcMenuValues && kind != kCalcMenuFunctions)) return nullptr;
  const ExpressionToken tokenClass = ClassOf(item->token);
  if (tokenClass != kClassParentValue && tokenClass != kClassFunctionCall) return nullptr;
  return ParentAt(IndexOf(item->token));
}

// Answers false when nothing was changed or inserted: an unknown key, the form already in use, or
// a parameter that was not made.
bool CalcEditorMenuCommand(std::int32_t menuKey, TextDrawContext* context) {
  CalculatorEditorState& e = Editor();
  const CalculatorMenuItem* item = ItemOf(menuKey);
  if (item == nullptr) return false;
  const ExpressionToken token = item->token;
  if (e.menuKind == kCalcMenuForms) {
    const ExpressionForm form = token - kCalcCommandForm;
    if (form == e.form) return false;
    e.form = form;
    e.redraw = true;
    // Variable cells show the new form's variable.
    for (std::int32_t i = 0; i < e.count; ++i) {
      // The range covers cell i alone. Its node was made for the old form's variable, so it is
      // dropped to be made again.
      if (e.cells[i].token == kTokenVariable) FreeCellNodes(i, i + 1);
    }
    CalcEditorUpdateKeyStates(true);
    if (context != nullptr) CalcEditorDraw(context, nullptr);
    return true;
  }
  if (e.menuKind == kCalcMenuValues && token == kCalcCommandNewParameter) {
    // The maker adds the parameter to the parents list and answers the token naming it there. Zero
    // means it was cancelled or failed, so no token is inserted.
    const ExpressionToken made = ParameterMaker != nullptr && e.parents != nullptr ? ParameterMaker(e.parents) : 0;
    if (made == 0) return false;
    CalcEditorInsertToken(made, context);
    return true;
  }
  CalcEditorInsertToken(token, context);
  return true;
}

// Clearing the pointer and the count makes ItemOf answer null for every key, and lets this run
// again with nothing to free.
void CalcEditorFreeMenu() {
  CalculatorEditorState& e = Editor();
  for (std::int32_t i = 0; i < e.menuItemCount; ++i) {
    if (e.menuItems[i].node != nullptr) MarkupNodeFree(e.menuItems[i].node);
  }
  FreeCoreMemory(e.menuItems);
  e.menuItems = nullptr;
  e.menuItemCount = 0;
}

// RunCalculator sets the maker before it opens the editor, so New Parameter has one by the time a
// menu is used.
void SetCalcEditorParameterMaker(CalcEditorParameterMaker maker) { ParameterMaker = maker; }
