// Vertical stacks (V): text of several lines, aligned left, centred or right. A stack with a
// wrap width keeps every line narrower than it by moving words at soft breaks; hard breaks (the
// user's new lines) stay. The break table gives the value of the break after each line.
#pragma once

#include <cstdint>

#include "core/services/text_drawing.h"
#include "core/text/markup/markup_node.h"

enum StackAlignment : std::int32_t { kAlignLeft = 0, kAlignCentre = 1, kAlignRight = 2 };

// Break values: 0 hard, 1 soft without a removed character, others the character removed.
inline constexpr std::int32_t kHardBreak = 0;
inline constexpr std::int32_t kSoftBreak = 1;
inline constexpr std::int32_t kBreakTableMinimum = 32;

struct StackNode {
  MarkupNode node;
  std::int32_t alignment;
  std::int32_t wrapWidth;  // 0 none; > 0 pixels; -1 whatever width the laid-out lines have
  std::int32_t mayGrow;
  std::int32_t breakCapacity;
  std::int32_t breakCount;
  std::uint8_t* breaks;
};

std::int32_t MarkupWrapWidth(MarkupNode* root, std::int32_t* alignment);
// Finds the top stack or puts the root into a new one (then the new root); a tree without one
// that is already as deep as kMarkupMaxDepth is left as it is, since the stack would pass it.
void MarkupSetWrapWidth(MarkupNode** root, std::int32_t width, std::int32_t mayGrow);
std::int32_t MarkupFitWrapWidth(MarkupNode* root, TextDrawContext* context);
bool SetMarkupWrapEnabled(bool enabled);
// Sets a stack's alignment or which alternative a choice shows; a change marks the node dirty.
void MarkupSetAlignmentOrChoice(MarkupNode* node, std::int32_t value);
void MarkupFlattenStack(MarkupNode** stack);

std::int32_t LineBreakValue(const MarkupNode* stack, std::int32_t line);
// False when the table could not grow (the entry stays unset).
bool SetLineBreakValue(MarkupNode* stack, std::int32_t line, std::int32_t value);
void RemoveLineBreakValue(MarkupNode* stack, std::int32_t line);
// Makes room for entries values, so that setting or inserting values within it cannot fail; false
// when memory runs out (the table is as it was).
[[nodiscard]] bool ReserveLineBreakValues(MarkupNode* stack, std::int32_t entries);
std::int32_t LineBreakValueCount(const MarkupNode* stack);
bool InsertLineBreakValue(MarkupNode* stack, std::int32_t line, std::int32_t value);

// Normalizing steps of a sequence around stacks: a span over a stack spreads over its lines; a
// stack inside a sequence takes the sequence's other children into its first and last lines.
bool SpreadSpanOverLines(MarkupNode* span);
bool MergeNeighboursIntoStack(MarkupNode* sequence, MarkupNode* stack);
// A new stack of two lines (the halves), or null when memory is short (halves still the caller's).
MarkupNode* NewStackOfTwoLines(MarkupNode* first, MarkupNode* second, std::int32_t alignment);
