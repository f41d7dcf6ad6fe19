// Modal dialogs that edit a record of the core: the platform shows the dialog of a kind over its
// main window and edits the record in place; the core fills the record before and reads it after.
#pragma once

#include <cstdint>

// Dialog kinds the core runs.
inline constexpr std::int32_t kParameterDialog = 9;
inline constexpr std::int32_t kLabelSequenceDialog = 17;

// Called with the record after each change the user makes; answers 0.
using DialogApplyCallback = std::int32_t (*)(void* record);

// Runs the dialog; 1 when it ends with OK, 0 with Cancel.
std::int32_t RunDialogByKind(std::int32_t kind, void* record, DialogApplyCallback apply, std::int32_t helpTopic,
                             std::uint32_t flags);
