// The shell's dialogs behind the dialog service: the shell installs its runner at start-up (the
// platform may not include the shell). Without one every dialog answers Cancel and shows nothing.
#pragma once

#include "core/services/dialogs.h"

using DialogRunner = std::int32_t (*)(std::int32_t kind, void* record, DialogApplyCallback apply,
                                      std::int32_t helpTopic, std::uint32_t flags);
// Installs the runner (null: none); answers the previous one.
DialogRunner SetDialogRunner(DialogRunner runner);
