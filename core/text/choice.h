// The choice element: shows one of several alternative trees, chosen by its selected index
// (1-based, 0 none). The alternatives are separate trees owned by the choice, not children.
// Switching the index swaps what shows without building the surrounding text again.
#pragma once

#include <cstdint>

#include "core/text/markup_node.h"

struct ChoiceAlternative {
  MarkupNode* tree;
  std::int32_t dirty;
};

// Most choices hold one or two alternatives: those live in the node itself, so that reading
// which one shows costs no further load.
inline constexpr std::int32_t kChoiceInlineAlternatives = 2;
inline constexpr std::int32_t kChoiceCapacityStep = 5;

struct ChoiceNode {
  MarkupNode node;
  std::int32_t selected;
  std::int32_t capacity;
  std::int32_t count;
  ChoiceAlternative* alternatives;  // inlineAlternatives until more are needed
  ChoiceAlternative inlineAlternatives[kChoiceInlineAlternatives];
};

// The new count, or 0 when the array could not grow (the tree stays the caller's).
std::int32_t ChoiceAppendAlternative(MarkupNode* choice, MarkupNode* tree);
std::int32_t ChoiceCount(const MarkupNode* choice);
// The selected tree and its index; null and 0 when none.
MarkupNode* ChoiceSelected(const MarkupNode* choice, std::int32_t* index);
// Alternative `index` counted from 1, or null.
MarkupNode* ChoiceAlternativeAt(const MarkupNode* choice, std::int32_t index);
void ChoiceRemoveAlternative(MarkupNode* choice, std::int32_t index);
void ChoiceTouchAlternative(MarkupNode* choice, std::int32_t index);
// Whether tree is the selected alternative and laid out since the choice last measured it.
bool ChoiceShowsLaidOut(const MarkupNode* choice, const MarkupNode* tree);
// The choice takes the extent of its selected alternative, laid out, as one position.
void ChoiceTakeAlternativeExtent(MarkupNode* choice, const MarkupNode* tree);
