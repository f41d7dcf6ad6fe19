// The fixed status-line prompts: texts of the tool-hint string group shown through the status
// prompt's provider mechanism, so that the text is loaded only when the status line asks for it.
#pragma once

#include <cstdint>

struct PromptProvider;

// Shows fixed text index of the tool-hint group as the status prompt (callers pass that group).
void ShowPromptText(std::int32_t group, std::int32_t index);
// The provider routine: a new 256-byte text holding the string, or null when memory is short.
void FixedPromptText(char** slot, const PromptProvider* provider);
