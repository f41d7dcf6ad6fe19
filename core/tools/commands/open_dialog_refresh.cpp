#include "core/tools/commands/open_dialog_refresh.h"

#include "core/foundation/core_state_registry.h"

namespace {

struct OpenDialog {
  OpenDialogRefresh refresh;
  void* dialog;
};
OpenDialog Open{};
CORE_STATE(Open);

}  // namespace

void SetOpenDialogRefresh(OpenDialogRefresh refresh, void* dialog) { Open = OpenDialog{refresh, dialog}; }

void RefreshOpenDialog() {
  if (Open.refresh != nullptr) Open.refresh(Open.dialog);
}
