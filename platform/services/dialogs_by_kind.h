// The dialogs the core asks for by kind: the shell, which owns the dialog classes, installs the
// routine that builds and runs the dialog of a kind; the platform's RunDialogByKind hands each
// request to it over whatever modal window is up.
#pragma once

#include <cstdint>

#include "core/services/dialogs.h"

// Answers 1 when the dialog of the kind ended with OK, 0 for Cancel or a kind it has no dialog
// for (which then changes nothing).
using DialogRunner = std::int32_t (*)(std::int32_t kind, void* record, DialogApplyCallback apply,
                                      std::int32_t helpTopic, bool pickThrough);
// Installs the runner (null: every request answers 0); answers the previous one.
DialogRunner SetDialogRunner(DialogRunner runner);
