/*
 * Hands the status prompt a routine and an index instead of a text; the routine later loads that
 * string into a newly allocated block.
 */
#include "core/text/descriptions/fixed_prompts.h"

#include "core/foundation/memory.h"
#include "core/model/sketch/status_prompt.h"
#include "core/strings/indexed_strings.h"

namespace {

constexpr std::int32_t kToolHintGroup = 16;
constexpr std::int32_t kPromptSize = 256;

}  // namespace

void ShowPromptText(std::int32_t, std::int32_t index) {
  // The index travels as the provider's value, which FixedPromptText casts back.
  const PromptProvider provider{FixedPromptText, static_cast<std::uintptr_t>(index)};
  SetStatusPrompt(&provider, 0);
}

void FixedPromptText(char** slot, const PromptProvider* provider) {
  char* text = static_cast<char*>(AllocCoreMemory(kPromptSize, 0));
  if (text != nullptr) GetIndexedString(kToolHintGroup, static_cast<std::int32_t>(provider->value), text, kPromptSize);
  *slot = text;
}
