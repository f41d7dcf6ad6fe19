/*
 * Keeps the one prompt record now shown and lets the status line build its text on demand.
 * SetToolPrompt normalizes a request, compares it with that record and installs ToolPromptText as
 * the provider. The text is expanded later from the stored copy, so the caller's record may be
 * gone by then, but the given and tool it points to are still read.
 */
#include "core/tools/interaction/tool_prompt.h"

#include <cstdio>

#include "core/foundation/core_state_registry.h"
#include "core/foundation/memory.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/status_prompt.h"
#include "core/strings/indexed_strings.h"
#include "core/text/descriptions/text_templates.h"

namespace {

constexpr std::int32_t kToolPromptGroup = 15;
constexpr std::int32_t kPromptSize = 512;

struct ToolPromptState {
  ToolPrompt shown{kToolPromptNone, 0, nullptr, nullptr, 0};
  std::uintptr_t serial = 0;  // raised whenever the prompt changes, so the status line rebuilds it
};
ToolPromptState Prompt;
CORE_STATE(Prompt);

bool SamePrompt(const ToolPrompt& a, const ToolPrompt& b) {
  return a.code == b.code && a.category == b.category && a.given == b.given && a.tool == b.tool &&
         a.number == b.number;
}

void ToolPromptText(char** slot, const PromptProvider*) {
  // The slot receives the buffer before the null check, so a failed allocation leaves null there.
  // Without a prompt it holds an empty string.
  char* text = static_cast<char*>(AllocCoreMemory(kPromptSize, 0));
  *slot = text;
  if (text == nullptr) return;
  text[0] = '\0';
  const ToolPrompt& prompt = Prompt.shown;
  if (prompt.code == kToolPromptNone) return;
  char pattern[256];
  GetIndexedString256(kToolPromptGroup, prompt.code, pattern);
  char number[16];
  std::snprintf(number, sizeof number, "%d", prompt.number);
  const ObjectTemplateArgument name =
      prompt.tool != nullptr
          ? ObjectTemplateArgument{kArgumentCategoryLabel, reinterpret_cast<std::intptr_t>(prompt.given), 0}
          : ObjectTemplateArgument{kArgumentCategory, prompt.category, 0};
  const ObjectTemplateArgument arguments[2] = {name, {kArgumentText, reinterpret_cast<std::intptr_t>(number), 0}};
  // The label of a custom tool's given is looked up while the tool's own sketch is current.
  CurrentSketchScope scope(prompt.tool != nullptr ? prompt.tool : CurrentSketch);
  ExpandObjectTemplate(pattern, text, arguments, 2, kPromptSize);
}

}  // namespace

void SetToolPrompt(const ToolPrompt* prompt) {
  if (prompt == nullptr || prompt->code == kToolPromptNone || (prompt->tool != nullptr && prompt->given == nullptr)) {
    if (Prompt.shown.code != kToolPromptNone) ClearStatusPrompt(0);
    // The serial need not rise here: any later prompt differs from this empty record in its code
    // and raises it then.
    Prompt.shown = ToolPrompt{kToolPromptNone, 0, nullptr, nullptr, 0};
    return;
  }
  ToolPrompt wanted = *prompt;
  if (wanted.tool == nullptr && wanted.code == kToolPromptMatch) wanted.code = kToolPromptConstruct;
  if (!SamePrompt(wanted, Prompt.shown)) {
    Prompt.shown = wanted;
    ++Prompt.serial;
  }
  // Installed again even when unchanged: another part of the program may have cleared the line.
  const PromptProvider provider{ToolPromptText, Prompt.serial};
  SetStatusPrompt(&provider, 0);
}
