// The dialog of each kind the core asks for: the shell's entries behind RunDialogByKind, one for
// every kind (the build fails on an entry left out).
#pragma once

#include "core/services/dialogs.h"

// Hands the core's dialog requests to the shell's entries, or (false) takes that back.
void InstallShellDialogs(bool install);
