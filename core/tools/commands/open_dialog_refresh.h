// The dialog that is up while the core picks objects for it shows what a pick changed: the shell's
// dialog installs its refresh here while it is open, and the core calls it after each pick.
#pragma once

using OpenDialogRefresh = void (*)(void* dialog);

// Installs the refresh of the open dialog (null refresh: none).
void SetOpenDialogRefresh(OpenDialogRefresh refresh, void* dialog);
// Loads the open dialog's controls from its record again; nothing without one.
void RefreshOpenDialog();
