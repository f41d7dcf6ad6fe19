/*
 * Maps between character positions, points and nodes of a markup tree, and edits the tree by
 * position. Most operations bring the layout up to date, fill a MarkupWalker with a range and a
 * mode, and let RunWalk start it at the root; the kinds' walkRange operations do the work and the
 * result is read back from the walker's fields. Removing and styling first split the tree at both
 * ends of the range, so that the walk meets whole leaves. Edits that take the root by double
 * pointer may replace it, so a caller must go on with the pointer they leave there. They finish by
 * recounting positions, or by normalizing and then laying out.
 */
#include "core/text/markup/markup_positions.h"

#include <algorithm>

#include "core/text/markup/markup_kinds.h"
#include "core/text/markup/markup_layout.h"
#include "core/text/markup/markup_normalize.h"
#include "core/text/markup/stack.h"
#include "core/text/markup/style_span.h"
#include "core/text/markup/text_run.h"

namespace {

// A clean tree is left alone, so calling this before each operation is cheap. Without a context
// nothing can be measured and only the positions are brought up to date.
void EnsureLaidOut(MarkupNode* root, TextDrawContext* context) {
  if (root == nullptr || root->dirty == kMarkupClean) return;
  if (context != nullptr) {
    MarkupLayout(root, context);
  } else {
    MarkupCountPositions(root);
  }
}

// The walker holds its own copy of the context, so pen and style changes made during a walk do not
// reach the caller.
MarkupWalker NewWalker(const TextDrawContext* context, std::int32_t start, std::int32_t end, std::int32_t mode) {
  MarkupWalker walker{};
  walker.context = *context;
  walker.start = start;
  walker.end = end;
  walker.mode = mode;
  return walker;
}

// Runs a walk over the whole tree inside a text-drawing bracket.
void RunWalk(MarkupNode* root, MarkupWalker* walker) {
  BeginTextDrawing(&walker->context);
  SelectTextStyle(&walker->context);
  const std::int32_t positions = root->metrics.positions;
  // A highlight that covers every position is one box over the whole root, overline marks
  // included, and needs no walk. A tree of 0 positions does not take this way.
  if (walker->mode == kWalkHighlight && positions > 0 && walker->start <= 0 && walker->end >= positions) {
    InvertWalkerBox(walker, walker->context.penH, walker->context.penH + root->metrics.width, root->metrics.ascent,
                    root->metrics.descent);
  } else {
    MarkupClassOf(root)->walkRange(root, walker);
  }
  EndTextDrawing(&walker->context);
}

// The count itself is a valid result and means the end of the text: with 5 positions, 7 gives 5
// and -2 gives 0. The metrics must be up to date.
std::int32_t ClampPosition(const MarkupNode* root, std::int32_t position) {
  return std::clamp(position, 0, root->metrics.positions);
}

// Nodes link forward only, so this scans from the parent's first child. The node must really be in
// its parent's list, or the loop would run off the end. A first child gives null.
MarkupNode* PreviousSibling(MarkupNode* node) {
  if (node->parent == nullptr) return nullptr;
  MarkupNode* previous = nullptr;
  for (MarkupNode* child = node->parent->firstChild; child != node; child = child->next) previous = child;
  return previous;
}

bool IsTextLike(const MarkupNode* node) { return (MarkupClassOf(node)->flags & kMarkupTextLike) != 0; }

// The text run or symbol next to a leaf in a direction, when only text-like nodes lie between.
MarkupNode* NeighbourLeaf(MarkupNode* leaf, bool forward) {
  MarkupNode* node = leaf;
  for (;;) {
    MarkupNode* sibling = forward ? node->next : PreviousSibling(node);
    if (sibling != nullptr) {
      // Goes down the near side of the sibling: first children when moving forward, last children
      // when moving back. A node that is not text-like stops the descent and, unless it is a run
      // or symbol, ends the word.
      while (sibling->firstChild != nullptr && IsTextLike(sibling)) {
        sibling = forward ? sibling->firstChild : MarkupLastChild(sibling);
      }
      return sibling->kind == kMarkupRun || sibling->kind == kMarkupSymbol ? sibling : nullptr;
    }
    // No sibling on this side: climb and look beside the parent, but only while the parents are
    // text-like, so a word never reaches out of, say, a kind that lacks that flag.
    node = node->parent;
    if (node == nullptr || !IsTextLike(node)) return nullptr;
  }
}

// Extends a word across neighbouring runs and symbols in one direction.
void ExtendWord(MarkupNode* leaf, bool forward, std::int32_t* edge) {
  // Edge is counted from the start of the tree. Each neighbour that holds no space moves it to
  // that neighbour's far side and the loop goes on; the first space ends the word.
  for (MarkupNode* next = NeighbourLeaf(leaf, forward); next != nullptr; next = NeighbourLeaf(next, forward)) {
    const std::int32_t start = MarkupNodePosition(next);
    if (next->kind == kMarkupSymbol) {
      *edge = forward ? start + 1 : start;
      // A symbol takes one position and never ends a word.
      continue;
    }
    std::int32_t length = 0;
    const char* text = TextRunGetText(next, &length);
    if (forward) {
      std::int32_t i = 0;
      while (i < length && text[i] != ' ') ++i;
      *edge = start + i;
      // Forward example: a run starting at 10 with the text "cat dog" gives i = 3 and edge 13, and
      // the word ends there because 3 < 7.
      if (i < length) return;
    } else {
      std::int32_t i = length;
      while (i > 0 && text[i - 1] != ' ') --i;
      *edge = start + i;
      // Backward example: a run starting at 3 with the text "big red" gives i = 4 and edge 7. Only
      // i = 0 means that no space was met and the word may go on further left.
      if (i > 0) return;
    }
  }
}

// For callers that need only the boundary and not the leaf; the root may be replaced even so.
bool SplitAtPosition(MarkupNode** root, TextDrawContext* context, std::int32_t position) {
  MarkupNode* leaf = nullptr;
  bool atStart = false;
  return MarkupSplitAt(root, context, position, &leaf, &atStart) >= 0;
}

// Works on a copy of the change because the same caller data serves every leaf in the range. When
// TextStyleDiff reports true the leaf gets no span.
void ApplyStyleToLeaf(MarkupWalker* walker, MarkupNode* leaf) {
  TextStyle reduced = *static_cast<const TextStyle*>(walker->callerData);
  if (TextStyleDiff(&reduced, &walker->context.style)) return;
  const MarkupMetrics metrics = leaf->metrics;
  const std::int16_t h = leaf->offsetH;
  const std::int16_t v = leaf->offsetV;
  MarkupNode* span = WrapInStyleSpan(leaf, &reduced);
  if (span == nullptr) {
    walker->failed = true;
    walker->stop = true;
    return;
  }
  // The span takes over the leaf's place and size, and the leaf moves to its origin, so the
  // geometry holds for the rest of the walk without a new layout. A leaf at (12, -3) becomes a
  // span at (12, -3) with the leaf at (0, 0) inside it.
  span->metrics = metrics;
  span->offsetH = h;
  span->offsetV = v;
  leaf->offsetH = 0;
  leaf->offsetV = 0;
}

// Stays false in `any` until the first leaf, which lets the intersection tell a first style from a
// later one.
struct CommonStyleState {
  TextStyle style;
  bool any;
};

void IntersectLeafStyle(MarkupWalker* walker, MarkupNode*) {
  auto* state = static_cast<CommonStyleState*>(walker->callerData);
  TextStyleIntersect(&state->style, &walker->context.style, !state->any);
  state->any = true;
}

void AlignLeafStack(MarkupWalker* walker, MarkupNode*) {
  // Leaves outside a stack have no line to align and are passed over; inStack records that at
  // least one stack was reached.
  if (walker->stack == nullptr) return;
  MarkupSetAlignmentOrChoice(walker->stack, *static_cast<const std::int32_t*>(walker->callerData));
  walker->inStack = true;
}

}  // namespace

// Sums, up the parent links, where each node starts inside its parent.
std::int32_t MarkupNodePosition(MarkupNode* node) {
  std::int32_t position = 0;
  for (; node != nullptr && node->parent != nullptr; node = node->parent) {
    // A leaf 2 positions into its span, with the span 5 into the root, gives 2 + 5 = 7. A parent
    // kind without this operation adds nothing.
    const ChildPositionOp offset = MarkupClassOf(node->parent)->childPosition;
    if (offset != nullptr) position += offset(node->parent, node);
  }
  return position;
}

// Goes down only through kinds that place their end caret in the last child. The offset is added
// to, not set, so the caller must start it at a known value; the starting node's own offset is not
// included.
MarkupNode* MarkupLastLeaf(MarkupNode* node, ShortPoint* offset) {
  while (node->firstChild != nullptr && (MarkupClassOf(node)->flags & kMarkupCaretInLastChild) != 0) {
    node = MarkupLastChild(node);
    if (offset != nullptr) {
      offset->h = static_cast<std::int16_t>(offset->h + node->offsetH);
      offset->v = static_cast<std::int16_t>(offset->v + node->offsetV);
    }
  }
  return node;
}

// Unlike MarkupLastLeaf this ignores the class flags and goes down to a node without children.
MarkupNode* MarkupDeepestLastLeaf(MarkupNode* node) {
  while (node->firstChild != nullptr) node = MarkupLastChild(node);
  return node;
}

// The point is relative to the child, with its baseline at v = 0 and v growing downwards. With
// width 30, text ascent 9 and descent 3, the point (40, -15) becomes (30, -9).
std::int32_t HitChildClamped(MarkupNode** node, TextDrawContext* context, std::int32_t h, std::int32_t v,
                             std::int32_t* pastMiddle) {
  MarkupNode* child = *node;
  h = std::clamp(h, 0, std::max(0, child->metrics.width));
  // The inner max keeps the upper bound from falling below the lower one, which std::clamp
  // requires.
  v = std::clamp(v, -child->metrics.textAscent, std::max(-child->metrics.textAscent, child->metrics.descent));
  return MarkupClassOf(child)->hitPosition(node, context, h, v, pastMiddle);
}

void PositionAtPoint(MarkupNode* root, TextDrawContext* context, ShortPoint point, std::int32_t* position,
                     std::int32_t* pastMiddle, MarkupNode** leaf) {
  *position = 0;
  *pastMiddle = 0;
  if (leaf != nullptr) *leaf = nullptr;
  if (root == nullptr) return;
  EnsureLaidOut(root, context);
  TextDrawContext own = *context;
  BeginTextDrawing(&own);
  SelectTextStyle(&own);
  // Clamped to the last unit inside the box, because the child test below leaves out the right and
  // bottom edges: a width of 50 allows 0 to 49. A point outside the tree thus lands on its nearest
  // edge.
  std::int32_t h = std::clamp(point.h - own.penH, 0, std::max(0, root->metrics.width - 1));
  std::int32_t v = std::clamp(point.v - own.baselineV, -root->metrics.ascent,
                              std::max(-root->metrics.ascent, root->metrics.descent - 1));
  MarkupNode* node = root;
  for (bool descended = true; descended;) {
    descended = false;
    for (MarkupNode* child = node->firstChild; child != nullptr; child = child->next) {
      const std::int32_t left = child->offsetH;
      const std::int32_t baseline = child->offsetV;
      // The right and bottom edges are excluded, so a child at 10 with width 20 takes 10 to 29 and
      // 30 falls to its neighbour. Where boxes overlap, the first child in the list wins.
      if (h < left || h >= left + child->metrics.width || v < baseline - child->metrics.ascent ||
          v >= baseline + child->metrics.descent) {
        continue;
      }
      // The style is carried down level by level in the local context, so that hitPosition at the
      // end runs with the style in force at the node reached.
      MarkupChildContextStyle(node, child, &own.style, &own.style);
      SelectTextStyle(&own);
      // From here the point is relative to the child: h = 25 in a child at 10 becomes 15.
      h -= left;
      v -= baseline;
      node = child;
      descended = true;
      break;
    }
  }
  // The operation gets the address of node and may move it to another one, and it answers relative
  // to that node. Its start in the tree is therefore added only afterwards.
  const std::int32_t inside = MarkupClassOf(node)->hitPosition(&node, &own, h, v, pastMiddle);
  *position = inside + MarkupNodePosition(node);
  if (leaf != nullptr) *leaf = node;
  EndTextDrawing(&own);
}

void CaretPointsAt(MarkupNode* root, TextDrawContext* context, std::int32_t position, ShortPoint* top,
                   ShortPoint* bottom) {
  *top = {context->penH, context->baselineV};
  *bottom = *top;
  if (root == nullptr) return;
  EnsureLaidOut(root, context);
  position = ClampPosition(root, position);
  // The end of the text is taken straight from the last leaf: pen 100, offset 20 and width 8 put
  // the caret at 128.
  if (position == root->metrics.positions) {
    ShortPoint offset{0, 0};
    const MarkupNode* leaf = MarkupLastLeaf(root, &offset);
    const std::int32_t h = context->penH + offset.h + leaf->metrics.width;
    const std::int32_t v = context->baselineV + offset.v;
    *top = {static_cast<std::int16_t>(h), static_cast<std::int16_t>(v - leaf->metrics.textAscent)};
    *bottom = {static_cast<std::int16_t>(h), static_cast<std::int16_t>(v + leaf->metrics.descent)};
    return;
  }
  MarkupWalker walker = NewWalker(context, position, position, kWalkCaret);
  RunWalk(root, &walker);
  // If no node claimed the position, both points stay at the pen on the baseline, as set above.
  if (!walker.stop) return;
  *top = walker.caretTop;
  *bottom = walker.caretBottom;
}

void FindWordAt(MarkupNode* root, TextDrawContext* context, std::int32_t position, std::int32_t* start,
                std::int32_t* end, bool lookBefore) {
  *start = position;
  *end = position;
  if (root == nullptr) return;
  EnsureLaidOut(root, context);
  std::int32_t at = ClampPosition(root, position);
  // Looks at the character before the caret: in "cat dog", position 3 then means the "t" and finds
  // "cat" instead of the space.
  if (lookBefore && at > 0) --at;
  if (at >= root->metrics.positions) return;
  MarkupWalker walker = NewWalker(context, at, at, kWalkWord);
  walker.lookBefore = lookBefore && position > 0;
  RunWalk(root, &walker);
  if (walker.leaf == nullptr) return;
  *start = walker.wordStart;
  *end = walker.wordEnd;
  const MarkupNode* leaf = walker.leaf;
  // Only these kinds can pass a word on to their neighbours.
  if (leaf->kind != kMarkupRun && leaf->kind != kMarkupSymbol && leaf->kind != kMarkupChoice) return;
  const std::int32_t leafStart = MarkupNodePosition(walker.leaf);
  // The word is extended only on a side where it touches the leaf's edge; otherwise it already
  // ended inside the leaf.
  if (*start == leafStart) ExtendWord(walker.leaf, false, start);
  if (*end == leafStart + leaf->metrics.positions) ExtendWord(walker.leaf, true, end);
}

void DrawSelectionHighlight(MarkupNode* root, TextDrawContext* context, std::int32_t start, std::int32_t end) {
  if (root == nullptr) return;
  EnsureLaidOut(root, context);
  // The ends may come in either order, as when a selection is dragged backwards.
  if (start > end) std::swap(start, end);
  if (start == end) return;
  MarkupWalker walker = NewWalker(context, start, end, kWalkHighlight);
  RunWalk(root, &walker);
}

std::int32_t MarkupSplitAt(MarkupNode** root, TextDrawContext* context, std::int32_t position, MarkupNode** leaf,
                           bool* atStart) {
  *leaf = nullptr;
  *atStart = false;
  if (*root == nullptr) return -1;
  EnsureLaidOut(*root, context);
  // At or past the end there is nothing to cut: the answer is the position count, with the deepest
  // last leaf and atStart false.
  if (position >= (*root)->metrics.positions) {
    *leaf = MarkupDeepestLastLeaf(*root);
    return (*root)->metrics.positions;
  }
  if (position < 0) position = 0;
  MarkupWalker walker = NewWalker(context, position, position, kWalkSplit);
  RunWalk(*root, &walker);
  *root = MarkupRoot(*root);
  // The root is refreshed before this test, since the walk may have put a node above the old one
  // even when it failed.
  if (walker.failed) return -1;
  *leaf = walker.leaf;
  *atStart = walker.atStart;
  // Laid out again so that the next split or walk by position reads current metrics.
  EnsureLaidOut(*root, context);
  return position;
}

std::int32_t MarkupRemoveRange(MarkupNode** root, std::int32_t* start, std::int32_t* end, TextDrawContext* context,
                               MarkupNode* replacement, MarkupNode** removed) {
  if (removed != nullptr) *removed = nullptr;
  if (*root == nullptr) {
    MarkupNodeFree(replacement);
    return 0;
  }
  EnsureLaidOut(*root, context);
  std::int32_t from = ClampPosition(*root, std::min(*start, *end));
  std::int32_t to = ClampPosition(*root, std::max(*start, *end));
  if (from == to) {
    *start = from;
    *end = from;
    return 1;
  }
  MarkupNode* collector = MarkupNodeNew(kMarkupSequence, nullptr, 0);
  // Both ends become node boundaries, so the walk can move whole nodes into the collector. The
  // later end goes first, which keeps that cut behind `from`.
  if (collector == nullptr || !SplitAtPosition(root, context, to) || !SplitAtPosition(root, context, from)) {
    MarkupNodeFree(collector);
    MarkupNodeFree(replacement);
    return 0;
  }
  MarkupWalker walker = NewWalker(context, from, to, kWalkRemove);
  walker.removed = collector;
  // The walk runs under a holder so that the root itself can be taken or dissolved.
  MarkupNode* holder = MarkupNodeNew(kMarkupSequence, nullptr, 0);
  if (holder == nullptr) {
    walker.failed = true;
  } else {
    MarkupWrapNode(*root, holder);
    // The holder has never been laid out, so it borrows the measure of its only child for the
    // walk.
    holder->metrics = holder->firstChild->metrics;
    RunWalk(holder, &walker);
    *root = holder;
    if (holder->firstChild != nullptr && holder->firstChild->next == nullptr) {
      *root = holder->firstChild;
      // Detached before the holder is freed, because freeing a node takes its children along. With
      // no child or several left, the holder stays as the new root.
      holder->firstChild = nullptr;
      (*root)->parent = nullptr;
      MarkupNodeFree(holder);
    }
  }
  // Recounted before the failure test, so that the tree handed back has current counts either way.
  MarkupCountPositions(*root);
  if (walker.failed) {
    MarkupNodeFree(collector);
    MarkupNodeFree(replacement);
    return 0;
  }
  // A tree with no positions left is replaced by a single empty node; if that cannot be made, the
  // old tree stays.
  if ((*root)->metrics.positions == 0 && (*root)->kind != kMarkupEmpty) {
    MarkupNode* empty = MarkupNodeNew(kMarkupEmpty, nullptr, 0);
    if (empty != nullptr) {
      MarkupNodeFree(*root);
      *root = empty;
    }
  }
  // Boundaries dissolved by the walk pull the insertion point back: from 6 with 1 removed boundary
  // gives 5, and never less than 0.
  const std::int32_t at = std::max(0, from - walker.removedBoundaries);
  if (replacement != nullptr && MarkupInsertSubtree(root, at, context, replacement, false) == 0) {
    // The replacement is not freed here, because MarkupInsertSubtree has already freed it on
    // failure.
    MarkupNodeFree(collector);
    return 0;
  }
  MarkupCountPositions(*root);
  *start = ClampPosition(*root, at);
  *end = *start;
  if (removed != nullptr) {
    *removed = collector;
  } else {
    // The removed content belongs to the caller only if it was asked for.
    MarkupNodeFree(collector);
  }
  return 1;
}

// Takes ownership of the subtree: it ends up linked into the tree, or it is freed and the answer
// is 0.
std::int32_t MarkupInsertSubtree(MarkupNode** root, std::int32_t position, TextDrawContext* context,
                                 MarkupNode* subtree, bool layOut) {
  if (subtree == nullptr) return 0;
  if (*root == nullptr) {
    MarkupNodeFree(subtree);
    return 0;
  }
  EnsureLaidOut(*root, context);
  MarkupWalker walker = NewWalker(context, position, position, kWalkInsert);
  walker.subtree = subtree;
  if (position >= (*root)->metrics.positions) {
    PlaceBesideElement(MarkupLastLeaf(*root, nullptr), &walker, false);
  } else {
    RunWalk(*root, &walker);
  }
  // The parent link is the test of success: a subtree without one found no place in the walk.
  if (subtree->parent == nullptr) {
    MarkupNodeFree(subtree);
    return 0;
  }
  *root = MarkupRoot(subtree);
  if (layOut && context != nullptr) {
    *root = MarkupNormalize(*root, &context->style);
    MarkupLayout(*root, context);
  } else {
    // Enough for a caller with more edits to make, such as MarkupRemoveRange, which passes false
    // for layOut.
    MarkupCountPositions(*root);
  }
  return 1;
}

std::int32_t MarkupInsertSubtreeLaidOut(MarkupNode** root, std::int32_t position, TextDrawContext* context,
                                        MarkupNode* subtree) {
  return MarkupInsertSubtree(root, position, context, subtree, true);
}

std::int32_t MarkupInsertLineBreak(MarkupNode** root, std::int32_t position, TextDrawContext* context,
                                   bool allowBeside) {
  if (*root == nullptr) return 0;
  EnsureLaidOut(*root, context);
  position = ClampPosition(*root, position);
  MarkupWalker walker = NewWalker(context, position, position, kWalkLineBreak);
  walker.allowBeside = allowBeside;
  RunWalk(*root, &walker);
  if (walker.failed) {
    FreeWalkerHalves(&walker);
    return 0;
  }
  // A stopped walk has already put the break into an enclosing stack.
  if (!walker.stop) {
    // No stack on the way up: the root becomes a left-aligned stack of the two halves.
    if (walker.firstHalf == nullptr) {
      // The walk left no halves, so the whole text becomes the first line with an empty one below.
      // A copy is used so that the old root stays intact until the stack exists.
      walker.firstHalf = MarkupCopyTree(*root);
      walker.secondHalf = MarkupNodeNew(kMarkupEmpty, nullptr, 0);
    }
    MarkupNode* stack = walker.firstHalf != nullptr && walker.secondHalf != nullptr
                            ? NewStackOfTwoLines(walker.firstHalf, walker.secondHalf, kAlignLeft)
                            : nullptr;
    if (stack == nullptr) {
      // Without a stack the halves still belong to the walker and must be freed here.
      FreeWalkerHalves(&walker);
      return 0;
    }
    MarkupNodeFree(*root);
    *root = stack;
  }
  *root = MarkupNormalize(MarkupRoot(*root), &context->style);
  MarkupLayout(*root, context);
  return 1;
}

void MarkupApplyStyleToRange(MarkupNode** root, TextDrawContext* context, std::int32_t start, std::int32_t end,
                             const TextStyle* change) {
  if (start > end) std::swap(start, end);
  if (start == end || *root == nullptr) return;
  // After both splits each leaf lies wholly inside or wholly outside the range, so wrapping whole
  // leaves styles exactly the range. Normalizing afterwards joins neighbouring runs again.
  if (!SplitAtPosition(root, context, end) || !SplitAtPosition(root, context, start)) return;
  MarkupWalker walker = NewWalker(context, start, end, kWalkLeaves);
  walker.callback = ApplyStyleToLeaf;
  // The cast only fits the field's type; ApplyStyleToLeaf reads the change and never writes it.
  walker.callerData = const_cast<TextStyle*>(change);
  RunWalk(*root, &walker);
  *root = MarkupNormalize(MarkupRoot(*root), &context->style);
  MarkupLayout(*root, context);
}

void MarkupCommonStyle(MarkupNode* root, TextDrawContext* context, std::int32_t start, std::int32_t end,
                       TextStyle* style) {
  *style = context->style;
  if (root == nullptr) return;
  EnsureLaidOut(root, context);
  if (start > end) std::swap(start, end);
  // Starts from the context's style, which is also the answer when the range holds no leaf.
  CommonStyleState state{context->style, false};
  MarkupWalker walker = NewWalker(context, start, end, kWalkLeaves);
  walker.callback = IntersectLeafStyle;
  walker.callerData = &state;
  RunWalk(root, &walker);
  *style = state.style;
  // The three colour fields stand or fall together: red 200, green 0, blue 30 becomes 0, 0, 0.
  if (style->fields[kStyleRed] == 0 || style->fields[kStyleGreen] == 0 || style->fields[kStyleBlue] == 0) {
    style->fields[kStyleRed] = 0;
    style->fields[kStyleGreen] = 0;
    style->fields[kStyleBlue] = 0;
  }
}

// An empty range is not turned away, so a bare caret can be passed. The tree is not laid out again
// here; 1 means that at least one stack was reached.
std::int32_t MarkupSetLineAlignment(MarkupNode* root, TextDrawContext* context, std::int32_t start,
                                    std::int32_t end, std::int32_t alignment) {
  if (root == nullptr) return 0;
  EnsureLaidOut(root, context);
  if (start > end) std::swap(start, end);
  MarkupWalker walker = NewWalker(context, start, end, kWalkAlignment);
  walker.callback = AlignLeafStack;
  walker.callerData = &alignment;
  RunWalk(root, &walker);
  return walker.inStack ? 1 : 0;
}

// No node, or a kind without the operation, needs no grouping.
std::int32_t MarkupNeedsGrouping(MarkupNode* node) {
  if (node == nullptr) return 0;
  const NeedsGroupingOp grouping = MarkupClassOf(node)->needsGrouping;
  return grouping != nullptr ? grouping(node) : 0;
}
