/*
 * Forwards refresh requests to one dialog it does not own, so null must be installed before that
 * dialog is destroyed.
 */
#include "core/tools/commands/open_dialog_refresh.h"

#include "core/foundation/core_state_registry.h"

namespace {

PickingDialog* Open = nullptr;
CORE_STATE(Open);

}  // namespace

void SetOpenDialogRefresh(PickingDialog* dialog) { Open = dialog; }

void RefreshOpenDialog() {
  if (Open != nullptr) Open->RefreshAfterPick();
}
