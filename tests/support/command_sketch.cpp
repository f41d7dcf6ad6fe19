/*
 * Runs command rows against a real selection without a menu on screen. Select sets the selection,
 * State analyses it and evaluates a row, and Run passes through a temporary menu binding.
 * Bindings, cached states and the selection summary are shared by the whole program, so the
 * fixture resets them at both ends.
 */
#include "tests/support/command_sketch.h"

#include "core/expr/calculation_objects.h"
#include "core/model/graph/graph_walks.h"
#include "core/model/graph/object_creation.h"
#include "core/model/graph/object_updates.h"
#include "core/model/graph/selection.h"
#include "core/model/objects/class_draw_routines.h"
#include "core/model/objects/construction_tables.h"
#include "core/model/objects/object_classes.h"
#include "core/model/sketch/command_groups.h"
#include "core/tools/commands/command_table.h"
#include "core/tools/commands/menu_bindings.h"
#include "core/tools/commands/selection_summary.h"
#include "resources/string_groups.h"

namespace {

// Every class can show its selection, as the platform's draw routines let it; nothing is drawn.
const ClassDrawRoutines* SelectableClasses() {
  // Static because the installed table is used through a pointer after this function returns.
  static ClassDrawRoutines routines[kObjectClassCount] = {};
  for (ClassDrawRoutines& each : routines) each = ClassDrawRoutines{ClassSlotNoOp, ClassSlotNoOp};
  return routines;
}

void ResetCommandLayer() {
  FreeMenuBindings();
  SetMenuShiftVariant(false);
  FlushCommandStates();
  InvalidateSelectionSummary();
}

}  // namespace

CommandSketch::CommandSketch() {
  // The members are already constructed here, so the page exists before the draw routines are
  // swapped.
  savedDrawRoutines_ = InstallClassDrawRoutines(SelectableClasses());
  savedLineStyle_ = CurrentLineStyle;
  ResetCommandLayer();
}

CommandSketch::~CommandSketch() {
  ResetCommandLayer();
  CurrentLineStyle = savedLineStyle_;
  InstallClassDrawRoutines(savedDrawRoutines_);
}

ObjectRecord* CommandSketch::Function() {
  // The lone variable token is the whole expression x, so the function needs no parents.
  CalculationSettings settings = CalculationSettingsOf({kTokenVariable}, kFormYOfX);
  if (settings.tokens == nullptr) return nullptr;
  ObjectRecord* object = ConstructObject(FunctionDefinitionConstruction, &settings, 0, 0, CreationOptions{}).object;
  FreeCalculationSettings(&settings);
  if (object != nullptr) UpdateObject(object, nullptr, true);
  return object;
}

void CommandSketch::Select(std::initializer_list<ObjectRecord*> objects) {
  // Without this, objects selected earlier would remain and count as older than the new ones.
  DeselectAll();
  for (ObjectRecord* object : objects) (void)SelectObject(object);  // the layer is of no use here
}

MenuConditionResult CommandSketch::State(int row) {
  AnalyzeSelection();
  return EvaluateCommandRow(0, row);
}

int CommandSketch::Run(int row) {
  // Gives -1 when no binding can be reserved or added, in which case the action has not run.
  if (!ReserveMenuBindings(1)) return -1;
  const int binding = AddMenuBinding(MenuItemRef{0, 0, 0}, row);
  if (binding < 0) return -1;
  // Drops cached states so that the row is judged by the present selection.
  FlushCommandStates();
  const int result = ExecuteMenuBinding(binding);
  // Removed after the result is taken, so repeated runs do not pile up bindings.
  RemoveMenuBinding(binding);
  return result;
}

const char* CommandSketch::MenuText(int text) {
  const char* found = FindResourceString(static_cast<std::uint16_t>(kStringGroups[1].firstId + text));
  // An empty text in place of null lets callers compare the result directly.
  return found != nullptr ? found : "";
}
