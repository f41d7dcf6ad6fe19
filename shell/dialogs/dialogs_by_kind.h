// The dialog of each kind the core asks for: the shell's runner behind RunDialogByKind.
#pragma once

#include <cstdint>

#include "core/services/dialogs.h"

// Builds and runs the dialog of a kind on the record; 1 for OK, 0 for Cancel or a kind without
// a dialog here, which leaves the record as it was.
std::int32_t RunShellDialog(std::int32_t kind, void* record, DialogApplyCallback apply, std::int32_t helpTopic,
                            bool pickThrough);
// Hands the core's dialog requests to RunShellDialog, or (false) takes that back.
void InstallShellDialogs(bool install);
