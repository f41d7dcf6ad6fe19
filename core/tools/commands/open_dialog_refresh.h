// The dialog that is up while the core picks objects for it shows what a pick changed: the shell's
// dialog installs itself here while it is open, and the core asks it to refresh after each pick.
#pragma once

// What the core asks of that dialog: to load its controls from its record again.
class PickingDialog {
 public:
  virtual void RefreshAfterPick() = 0;

 protected:
  ~PickingDialog() = default;
};

// Installs the open dialog (null: none).
void SetOpenDialogRefresh(PickingDialog* dialog);
// Refreshes the open dialog; nothing without one.
void RefreshOpenDialog();
