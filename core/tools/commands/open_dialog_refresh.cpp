#include "core/tools/commands/open_dialog_refresh.h"

namespace {

struct OpenDialog {
  OpenDialogRefresh refresh;
  void* dialog;
};
OpenDialog Open{};

}  // namespace

void SetOpenDialogRefresh(OpenDialogRefresh refresh, void* dialog) { Open = OpenDialog{refresh, dialog}; }

void RefreshOpenDialog() {
  if (Open.refresh != nullptr) Open.refresh(Open.dialog);
}

void ResetOpenDialogRefresh() { Open = OpenDialog{}; }
