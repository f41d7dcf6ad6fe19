// The choice element: of several alternative trees it shows the one its selected index names
// (1-based, 0 none). The alternatives are separate trees owned by the choice, not children.
// Switching the index swaps what shows without building the surrounding text again.
#pragma once

#include <cstdint>

#include "core/text/markup/markup_node.h"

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

// Answers the new count; 0 if the array could not be enlarged (the caller keeps the tree).
std::int32_t ChoiceAppendAlternative(MarkupNode* choice, MarkupNode* tree);
std::int32_t ChoiceCount(const MarkupNode* choice);
// The chosen tree with its index, or null and 0 if nothing is chosen.
MarkupNode* ChoiceSelected(const MarkupNode* choice, std::int32_t* index);
// Alternative `index` counted from 1, or null.
MarkupNode* ChoiceAlternativeAt(const MarkupNode* choice, std::int32_t index);
void ChoiceRemoveAlternative(MarkupNode* choice, std::int32_t index);
void ChoiceTouchAlternative(MarkupNode* choice, std::int32_t index);
// Whether tree is the selected alternative and laid out since the choice last measured it.
bool ChoiceShowsLaidOut(const MarkupNode* choice, const MarkupNode* tree);
// The choice takes the extent of its selected alternative, laid out, as one position.
void ChoiceTakeAlternativeExtent(MarkupNode* choice, const MarkupNode* tree);
