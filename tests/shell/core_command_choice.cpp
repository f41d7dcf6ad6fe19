/*
 * Binds one core menu row for a test, refreshes command states with the front sketch current, then
 * runs the binding only if it is enabled.
 */
#include "tests/shell/core_command_choice.h"

#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/command_groups.h"
#include "core/tools/commands/menu_bindings.h"

int ChooseCoreCommand(int row) {
  CurrentSketchScope scope(FrontSketch);
  if (!ReserveMenuBindings(1)) return -1;
  const int binding = AddMenuBinding(MenuItemRef{0, 0, static_cast<std::uint32_t>(row)}, row);
  FlushCommandStates();
  if (GetMenuBindingState(binding).enable == 0) return -1;
  return ExecuteMenuBinding(binding);
}
