#include <QCursor>

#include "core/model/sketch/active_modes.h"
#include "core/model/sketch/command_groups.h"
#include "core/model/sketch/core_messages.h"
#include "core/model/sketch/current_sketch.h"
#include "core/services/views.h"
#include "core/tools/commands/display_commands.h"
#include "core/tools/commands/menu_bindings.h"
#include "core/tools/interaction/mouse_interaction.h"
#include "platform/menus/menu_manager.h"

namespace {

bool BindingEnabled(std::int32_t binding) {
  FlushCommandStates();
  return GetMenuBindingState(binding).enable != 0;
}

}  // namespace

void DispatchCoreMenuCommand(std::int32_t binding) {
  if (!BindingEnabled(binding)) return;
  CurrentSketchScope front(FrontSketch);
  EndModesExcept(kModesKeptByMenus);
  // Ending a tool may change what the command may do.
  if (BindingEnabled(binding)) {
    // A refusal or failure that the command did not tell itself is told here, once.
    const std::uint32_t shown = CoreMessagesShown();
    const int result = ExecuteMenuBinding(binding);
    if (result != kResultSuccess && CoreMessagesShown() == shown) (void)AlertByCode(result, false);  // OK only
  }
  if (FrontSketch == nullptr) return;
  // The next mouse move works out the hover state afresh.
  ForgetMousePosition();
  QCursor::setPos(QCursor::pos());
  UpdateSketchViews(false);
}

void PrepareMenusForShowing(bool shiftDown) {
  CurrentSketchScope front(FrontSketch);
  SetMenuShiftVariant(shiftDown);
  // The colour menus mark the current colour.
  const PackedColor colour = SelectionColour();
  SetColorMenuCurrentColor(colour != kNoColor ? &colour : nullptr);
  FlushCommandStates();
}
