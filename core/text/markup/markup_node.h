// The markup tree: every displayed text is a tree of MarkupNodes, one per element, each of one
// of 17 kinds whose operations the element class table holds. This header has the node record
// and what builds, links, marks and copies nodes; layout, positions and the text form are in
// markup_layout.h, markup_positions.h and markup_text.h.
#pragma once

#include <cstdint>

#include "core/foundation/owned_handle.h"

// MarkupKind: rows of the element class table (kMarkupElementClasses), in the same order.
enum MarkupKind : std::int32_t {
  kMarkupSequence = 0,     // H
  kMarkupStack = 1,        // V
  kMarkupParentheses = 2,  // (
  kMarkupBrackets = 3,     // [
  kMarkupBraces = 4,       // {
  kMarkupBars = 5,         // |
  kMarkupRadical = 6,      // R
  kMarkupRun = 7,          // T
  kMarkupFraction = 8,     // /
  kMarkupSpan = 9,         // S
  kMarkupSuperscript = 10, // +
  kMarkupSymbol = 11,      // !
  kMarkupSubscript = 12,   // -
  kMarkupEmpty = 13,       // 0
  kMarkupReference = 14,   // %: only in the text form, never a node
  kMarkupChoice = 15,      // ?
  kMarkupLineBreak = 16,   // F: read and dropped outside a vertical stack
  kMarkupKindCount = 17,
};

// Class flags.
inline constexpr std::int32_t kMarkupCaretInLastChild = 1;
inline constexpr std::int32_t kMarkupTextLike = 2;
inline constexpr std::int32_t kMarkupPlainSequence = 4;

// Dirty marks.
inline constexpr std::int32_t kMarkupClean = 0;
inline constexpr std::int32_t kMarkupDirtySelf = 1;
inline constexpr std::int32_t kMarkupDirtyBelow = 2;

// Deepest nesting a tree may have, in levels from its root (1) to its deepest node, a choice's
// alternatives one level below the choice. The parser builds nothing deeper, the editor and the
// builders refuse to make anything deeper, and so the walks that call themselves once a level
// (layout, drawing, range walks, normalizing) stay within it.
inline constexpr std::int32_t kMarkupMaxDepth = 200;

struct MarkupMetrics {
  std::int32_t width;
  std::int32_t overhang;    // italic overhang past the right edge
  std::int32_t textAscent;  // the text's ascent at the node's edge, overline marks left out
  std::int32_t ascent;      // marks included
  std::int32_t descent;
  std::int32_t positions;   // character positions
};

// Compares everything but textAscent: whether a measure changed anything a parent uses.
bool MetricsDiffer(const MarkupMetrics* a, const MarkupMetrics* b);

struct MarkupNode {
  std::int32_t kind;
  MarkupNode* firstChild;
  MarkupNode* next;
  std::int32_t value;  // the creator's word; copies keep it
  std::int32_t dirty;
  std::int32_t childCount;  // children seen at the last layout
  MarkupNode* parent;
  std::int32_t needsNormalize;
  std::int16_t offsetH;  // from the parent's pen to this node's left edge
  std::int16_t offsetV;  // from the parent's baseline to this node's baseline
  MarkupMetrics metrics;
  // the kind's private part follows
};

// Null when memory is short or the kind's InitOp failed (nothing is then linked).
MarkupNode* MarkupNodeNew(std::int32_t kind, MarkupNode* parent, std::int32_t value);
void MarkupNodeFree(MarkupNode* node);
// A tree (or subtree, unlinked from its parent when freed) that nothing else holds yet.
struct FreeMarkupTree {
  void operator()(MarkupNode* node) const { MarkupNodeFree(node); }
};
using OwnedMarkupTree = Owned<MarkupNode*, FreeMarkupTree>;
// Returns parent; with no parent, the child unchanged.
MarkupNode* MarkupAppendChild(MarkupNode* parent, MarkupNode* child);
void MarkupWrapNode(MarkupNode* node, MarkupNode* wrapper);
void MarkupReplaceChild(MarkupNode* parent, MarkupNode* child, MarkupNode* replacement);
void MarkupUnwrapNode(MarkupNode* node);
// Moves the children of `from`, from `first` on up to (not including) `stop`, to the end of `to`.
void MarkupMoveChildren(MarkupNode* from, MarkupNode* first, MarkupNode* stop, MarkupNode* to);
// Puts child into parent's list before sibling (at the end when sibling is null).
void MarkupInsertChildBefore(MarkupNode* parent, MarkupNode* child, MarkupNode* sibling);

void MarkupMarkDirty(MarkupNode* node);
void MarkupMarkForNormalize(MarkupNode* node);
void MarkupMarkSubtreeDirty(MarkupNode* node);

MarkupNode* MarkupCopyNode(const MarkupNode* node);
// Copies without calling itself down the children (a choice copies each alternative as a tree).
MarkupNode* MarkupCopyTree(const MarkupNode* node);
// The same walk with each node made by copyNode (null when out of memory), going down only into
// the children of nodes walkInto accepts (all, when it is null); what was made is freed when a
// copy fails, and the answer is then null.
MarkupNode* MarkupCopyTreeWith(const MarkupNode* node, MarkupNode* (*copyNode)(const MarkupNode*, void*),
                               bool (*walkInto)(const MarkupNode*), void* context);
// Levels of the tree under node, node itself counting 1, into the alternatives of choices; 0 for
// no tree. Walks by links and a frame per open choice, never calling itself; once the height
// passes `limit` (at most kMarkupMaxDepth) it stops and answers limit + 1.
std::int32_t MarkupTreeHeight(const MarkupNode* node, std::int32_t limit = kMarkupMaxDepth);
MarkupNode* MarkupNewEmptySequence(MarkupNode* parent);

std::int32_t MarkupChildCount(const MarkupNode* node);
MarkupNode* MarkupChildAt(const MarkupNode* node, std::int32_t index);
MarkupNode* MarkupLastChild(const MarkupNode* node);
MarkupNode* MarkupRoot(MarkupNode* node);
// The node's private part, for the kinds' own records.
template <typename Record>
Record* MarkupPrivate(MarkupNode* node) {
  return reinterpret_cast<Record*>(node);
}
template <typename Record>
const Record* MarkupPrivate(const MarkupNode* node) {
  return reinterpret_cast<const Record*>(node);
}
