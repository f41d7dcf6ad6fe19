// The dialogs the core asks for by kind: the shell, which owns the dialog classes, installs its
// entries, one a kind; a test double installs its own in their place while it lives.
#pragma once

#include "core/services/dialogs.h"

// Installs the entries (null: none, so that every request answers 0); answers the previous ones.
const DialogEntries* InstallDialogEntries(const DialogEntries* entries);
