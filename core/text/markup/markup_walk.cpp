// The range walk that every position operation runs, and the pieces of it the kinds share.
#include "core/text/markup/markup_kinds.h"
#include "core/text/markup/markup_positions.h"

// An empty range counts as one position wide, so a caret at 5 tests against 5..6. A child holding
// 3..5 fails (5 < 5) and the one starting at 5 is entered, so a boundary belongs to the child
// after it. A child without positions is entered only strictly inside a range.
bool WalkEntersChild(const MarkupWalker* walker, std::int32_t childStart, std::int32_t childPositions) {
  const std::int32_t limit = walker->end != walker->start ? walker->end : walker->start + 1;
  return walker->start < childStart + childPositions && childStart < limit;
}

namespace {

bool WhollyInRange(const MarkupWalker* walker, std::int32_t childStart, std::int32_t childPositions) {
  return childStart >= walker->start && childStart + childPositions <= walker->end;
}

// kWalkRemove: the child goes to the end of the collector; an empty element stands in for it.
void MoveToRemoved(MarkupWalker* walker, MarkupNode* child) {
  // Allocated before the tree is touched, so on failure the child still stands where it was.
  MarkupNode* placeholder = MarkupNodeNew(kMarkupEmpty, nullptr, 0);
  if (placeholder == nullptr) {
    walker->failed = true;
    walker->stop = true;
    return;
  }
  // The swap comes first because it needs the child's parent link, which the move to the collector
  // changes.
  MarkupReplaceChild(child->parent, child, placeholder);
  MarkupAppendChild(walker->removed, child);
}

}  // namespace

// Highlighting and removal take a wholly covered child in one step; any other child gets its
// kind's own walkRange, with pen, baseline and position set to where it starts.
void WalkChild(MarkupWalker* walker, MarkupNode* child, std::int32_t childStart) {
  const std::int32_t positions = child->metrics.positions;
  const std::int32_t h = walker->context.penH + child->offsetH;
  const std::int32_t v = walker->context.baselineV + child->offsetV;
  if (walker->mode == kWalkHighlight && positions > 0 && WhollyInRange(walker, childStart, positions)) {
    const ShortRect box{static_cast<std::int16_t>(h), static_cast<std::int16_t>(v - child->metrics.ascent),
                        static_cast<std::int16_t>(h + child->metrics.width),
                        static_cast<std::int16_t>(v + child->metrics.descent)};
    InvertTextRect(&walker->context, &box);
    return;
  }
  if (walker->mode == kWalkRemove && WhollyInRange(walker, childStart, positions)) {
    MoveToRemoved(walker, child);
    return;
  }
  // Offsets are relative to the parent, so its pen must come back. With the pen at 100 and offsets
  // 20 and 35, the second child belongs at 135, not 155.
  const std::int16_t savedH = walker->context.penH;
  const std::int16_t savedV = walker->context.baselineV;
  const std::int32_t savedPosition = walker->position;
  walker->context.penH = static_cast<std::int16_t>(h);
  walker->context.baselineV = static_cast<std::int16_t>(v);
  walker->position = childStart;
  MarkupClassOf(child)->walkRange(child, walker);
  walker->context.penH = savedH;
  walker->context.baselineV = savedV;
  walker->position = savedPosition;
}

// Answers the last child entered, or null if none was. With 3, 2 and 4 positions from 0, the range
// 3..5 enters only the second child.
MarkupNode* WalkChildrenInSequence(MarkupNode* node, MarkupWalker* walker, std::int32_t first) {
  MarkupNode* entered = nullptr;
  std::int32_t position = first;
  for (MarkupNode* child = node->firstChild; child != nullptr;) {
    // The walk may replace the child (wrapping, cutting, removing): take its successor first.
    MarkupNode* following = child->next;
    // Read before the walk, since the child may be gone from this place afterwards and later
    // siblings still count from the old positions.
    const std::int32_t positions = child->metrics.positions;
    if (WalkEntersChild(walker, position, positions)) {
      entered = child;
      WalkChild(walker, child, position);
      if (walker->stop) return entered;
    }
    position += positions;
    child = following;
  }
  return entered;
}

void InvertWalkerBox(MarkupWalker* walker, std::int32_t left, std::int32_t right, std::int32_t ascent,
                     std::int32_t descent) {
  const ShortRect box{static_cast<std::int16_t>(left), static_cast<std::int16_t>(walker->context.baselineV - ascent),
                      static_cast<std::int16_t>(right), static_cast<std::int16_t>(walker->context.baselineV + descent)};
  InvertTextRect(&walker->context, &box);
}

void SetWalkerCaret(MarkupWalker* walker, std::int32_t h, std::int32_t ascent, std::int32_t descent, bool slant) {
  walker->caretTop = {static_cast<std::int16_t>(h), static_cast<std::int16_t>(walker->context.baselineV - ascent)};
  walker->caretBottom = {static_cast<std::int16_t>(h), static_cast<std::int16_t>(walker->context.baselineV + descent)};
  if (slant) SlantCaretForItalic(&walker->caretTop, &walker->caretBottom, &walker->context.style);
  walker->stop = true;
}

// Links the walker's subtree next to the element. Only a sequence can take another child here, so
// under any other parent, or at the root, the element is first wrapped in a new one.
void PlaceBesideElement(MarkupNode* element, MarkupWalker* walker, bool before) {
  walker->stop = true;
  MarkupNode* parent = element->parent;
  if (parent == nullptr || parent->kind != kMarkupSequence) {
    MarkupNode* sequence = MarkupNodeNew(kMarkupSequence, nullptr, 0);
    if (sequence == nullptr) {
      walker->failed = true;
      return;
    }
    MarkupWrapNode(element, sequence);
    parent = sequence;
  }
  // The successor is read after the wrapping, so it is a child of the sequence that receives the
  // subtree.
  MarkupInsertChildBefore(parent, walker->subtree, before ? element : element->next);
}

// The pointers are cleared so that a later call cannot free the same halves twice.
void FreeWalkerHalves(MarkupWalker* walker) {
  MarkupNodeFree(walker->firstHalf);
  MarkupNodeFree(walker->secondHalf);
  walker->firstHalf = nullptr;
  walker->secondHalf = nullptr;
}

void FailWalkWithHalves(MarkupWalker* walker) {
  FreeWalkerHalves(walker);
  walker->failed = true;
  walker->stop = true;
}

void FailBreakFinder(MarkupBreakFinder* finder) {
  MarkupNodeFree(finder->firstHalf);
  MarkupNodeFree(finder->secondHalf);
  finder->firstHalf = nullptr;
  finder->secondHalf = nullptr;
  finder->failed = true;
}

// The leaf cannot be cut, so each mode treats it as a whole or picks one of its sides.
void WalkAtomicLeaf(MarkupNode* node, MarkupWalker* walker) {
  // For a leaf at 4, a start of 4 means the side before it and a start of 5 the side after.
  const bool atStart = walker->start <= walker->position;
  switch (walker->mode) {
    case kWalkHighlight:
      if (walker->position >= walker->start && walker->position < walker->end) {
        InvertWalkerBox(walker, walker->context.penH, walker->context.penH + node->metrics.width,
                        node->metrics.ascent, node->metrics.descent);
      }
      return;
    case kWalkWord:
      walker->leaf = node;
      walker->wordStart = walker->position;
      walker->wordEnd = walker->position + node->metrics.positions;
      walker->stop = true;
      return;
    case kWalkCaret:
      SetWalkerCaret(walker, walker->context.penH, node->metrics.textAscent, node->metrics.descent, false);
      return;
    case kWalkSplit:
      walker->leaf = node;
      walker->atStart = atStart;
      walker->stop = true;
      return;
    case kWalkInsert:
      PlaceBesideElement(node, walker, atStart);
      return;
    case kWalkLeaves:
    case kWalkAlignment:
      walker->callback(walker, node);
      return;
    // The original stays in the tree; the halves are a copy and an empty element, and the walk is
    // not stopped.
    case kWalkLineBreak: {
      MarkupNode* copy = MarkupCopyTree(node);
      MarkupNode* empty = MarkupNodeNew(kMarkupEmpty, nullptr, 0);
      walker->firstHalf = atStart ? empty : copy;
      walker->secondHalf = atStart ? copy : empty;
      // Checked only after both halves are stored, so that whichever allocation succeeded is
      // released too.
      if (copy == nullptr || empty == nullptr) FailWalkWithHalves(walker);
      return;
    }
    default:
      return;
  }
}

std::int32_t MarkupAnswerZero(MarkupNode*) { return 0; }
std::int32_t MarkupAnswerOne(MarkupNode*) { return 1; }
