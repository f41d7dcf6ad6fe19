#include "core/model/sketch/status_prompt.h"

#include "core/foundation/core_state_registry.h"
#include "core/foundation/idle_task.h"
#include "core/foundation/memory.h"
#include "core/services/status_text.h"

namespace {

struct StatusPrompt {
  bool installed = false;
  PromptProvider provider{};  // the installed provider, remembered to recognise a repeat
  char* text = nullptr;
  bool stale = true;
  IdleTask display{};  // the display asked for at idle, while it waits
};

StatusPrompt gPrompt;

void FreeText() {
  FreeCoreMemory(gPrompt.text);
  gPrompt.text = nullptr;
}
CORE_STATE_FREED(gPrompt, FreeText);

// A prompt the status line shows already is not shown again.
void ShowPromptWhenChanged() {
  const char* text = nullptr;
  if (GetStatusPromptText(&text)) ShowStatusBarText(text);
}

int DisplayStep(IdleTask*, int) {
  ShowPromptWhenChanged();
  return 0;
}

// At once (when is 1) the display waiting for idle is not needed any more; at idle one display
// serves every change made before it.
void RequestDisplay(std::int32_t when) {
  if (when == 1) {
    if (gPrompt.display.active != 0) RemoveIdleTask(&gPrompt.display);
    ShowPromptWhenChanged();
    return;
  }
  if (gPrompt.display.active == 0) InsertIdleTask(&gPrompt.display, DisplayStep, kIdlePriorityStatusText);
}

}  // namespace

void SetStatusPrompt(const PromptProvider* provider, std::int32_t when) {
  if (provider != nullptr && gPrompt.installed && gPrompt.provider.routine == provider->routine &&
      gPrompt.provider.value == provider->value) {
    return;
  }
  gPrompt.installed = provider != nullptr;
  gPrompt.provider = provider != nullptr ? *provider : PromptProvider{};
  gPrompt.stale = true;
  RequestDisplay(when);
}

void ClearStatusPrompt(std::int32_t when) {
  if (!gPrompt.installed) return;
  gPrompt.installed = false;
  gPrompt.stale = true;
  RequestDisplay(when);
}

PromptTextRoutine InstalledStatusPromptRoutine() { return gPrompt.installed ? gPrompt.provider.routine : nullptr; }

void ResetStatusPrompt() {
  gPrompt.installed = false;
  gPrompt.stale = true;
}

bool GetStatusPromptText(const char** text) {
  const bool changed = gPrompt.stale;
  if (changed) {
    gPrompt.stale = false;
    FreeText();
    if (gPrompt.installed && gPrompt.provider.routine != nullptr) {
      gPrompt.provider.routine(&gPrompt.text, &gPrompt.provider);
    }
  }
  if (text != nullptr) *text = gPrompt.text;
  return changed;
}

void FreeStatusPromptText() { FreeText(); }
