// The status-line prompt: a provider builds the prompt text on demand; the text is cached until
// the provider changes, so the provider runs at most once per change. The prompt is shown at once
// or at idle, as its setter asks, through the status line's service (core/services/status_text.h),
// and only when its text changed.
#pragma once

#include <cstdint>

struct PromptProvider;

// Writes a new text allocated with AllocCoreMemory, or null, into *slot.
using PromptTextRoutine = void (*)(char** slot, const PromptProvider* provider);

struct PromptProvider {
  PromptTextRoutine routine;
  std::uintptr_t value;
};

// Installs the provider (a copy of it; null for none) unless one is installed with the same
// routine and value, and shows the prompt: at once when when is 1, else at idle.
void SetStatusPrompt(const PromptProvider* provider, std::int32_t when);
// Removes the installed provider, if any, and shows the empty prompt, at once or at idle.
void ClearStatusPrompt(std::int32_t when);
// The routine of the installed provider; null when none is installed.
PromptTextRoutine InstalledStatusPromptRoutine();
// Removes the provider without asking for a display.
void ResetStatusPrompt();
// True when the text differs from the one handed out before; *text is the kept text (null with no
// provider) and still belongs to the prompt.
bool GetStatusPromptText(const char** text);
void FreeStatusPromptText();
