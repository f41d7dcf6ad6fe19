/*
 * Keeps lines one above another and does their layout, range walks, hit tests, flattening and
 * normalizing. A byte table beside the list of lines records how each line ends, so code that adds
 * or removes a line must move the table's entries too; an entry that is absent reads as a hard
 * break. Each line end takes one position between the positions of its two lines. A positive wrap
 * width makes measuring rewrap the lines, 0 means no wrapping, and -1 asks the next measuring to
 * fit the width to the lines. Steps that need memory mostly come before the tree changes.
 */
#include "core/text/markup/stack.h"

#include <algorithm>
#include <cstring>

#include "core/foundation/core_state_registry.h"
#include "core/foundation/memory.h"
#include "core/text/markup/choice.h"
#include "core/text/markup/markup_kinds.h"
#include "core/text/markup/markup_layout.h"
#include "core/text/markup/markup_normalize.h"
#include "core/text/markup/markup_positions.h"
#include "core/text/markup/style_span.h"
#include "core/text/markup/text_run.h"

namespace {

// Shared by all stacks. While it is off, StackMeasure lays the lines out as they stand and leaves
// the wrap widths alone.
bool gWrapEnabled = true;
CORE_STATE(gWrapEnabled);

StackNode* Stack(MarkupNode* node) { return MarkupPrivate<StackNode>(node); }
const StackNode* Stack(const MarkupNode* node) { return MarkupPrivate<StackNode>(node); }

// Makes the table hold at least the given number of entries and never shrinks it. When memory runs
// out it answers false and the stack keeps its old capacity and count.
bool EnsureBreakCapacity(StackNode* stack, std::int32_t entries) {
  if (entries <= stack->breakCapacity) return true;
  // Growing by at least kBreakTableMinimum spares a reallocation for each added line.
  const std::int32_t capacity = std::max(entries, stack->breakCapacity + kBreakTableMinimum);
  void* block = stack->breaks;
  if (block == nullptr) {
    block = AllocCoreMemory(static_cast<std::size_t>(capacity), kMemoryZeroFill);
    if (block == nullptr) return false;
  } else {
    if (!ReallocCoreMemory(&block, static_cast<std::size_t>(capacity), true)) return false;
    // Entries past the count must be zero, because SetLineBreakValue can raise the count over
    // entries that were not set.
    std::memset(static_cast<std::uint8_t*>(block) + stack->breakCapacity, 0,
                static_cast<std::size_t>(capacity - stack->breakCapacity));
  }
  stack->breaks = static_cast<std::uint8_t*>(block);
  stack->breakCapacity = capacity;
  return true;
}

// Makes room in a stack's break table for a value inserted before line, so that the insertion
// cannot fail once the lines have changed; a stack without a table holds only hard breaks and
// needs none.
bool RoomForBreakAt(MarkupNode* node, std::int32_t line) {
  StackNode* stack = Stack(node);
  return stack->breaks == nullptr || EnsureBreakCapacity(stack, std::max(stack->breakCount, line) + 1);
}

// The counts go to zero with the pointer, so reads afterwards answer a hard break instead of
// touching freed memory.
void FreeBreakTable(StackNode* stack) {
  FreeCoreMemory(stack->breaks);
  stack->breaks = nullptr;
  stack->breakCapacity = 0;
  stack->breakCount = 0;
}


// The stack at the top of a tree, looked for through style spans only.
MarkupNode* TopStack(MarkupNode* root) {
  while (root != nullptr && root->kind == kMarkupSpan) root = root->firstChild;
  return root != nullptr && root->kind == kMarkupStack ? root : nullptr;
}

// Builds a separate sequence and leaves the stack untouched, so a caller can give up on null
// without having lost anything.
MarkupNode* CopyOfLines(MarkupNode* stack, bool putBackCharacters) {
  MarkupNode* sequence = MarkupNodeNew(kMarkupSequence, nullptr, 0);
  if (sequence == nullptr) return nullptr;
  std::int32_t index = 0;
  for (MarkupNode* line = stack->firstChild; line != nullptr; line = line->next, ++index) {
    MarkupNode* copy = MarkupCopyTree(line);
    if (copy == nullptr) {
      MarkupNodeFree(sequence);
      return nullptr;
    }
    MarkupAppendChild(sequence, copy);
    const std::int32_t value = LineBreakValue(stack, index);
    // A value from 2 up is the character the break stands for: 32 puts a space back between two
    // lines. Nothing follows the last line, so its value is ignored.
    if (putBackCharacters && line->next != nullptr && value >= 2) {
      const char character = static_cast<char>(value);
      if (NewTextRun(&character, 1, sequence) == nullptr) {
        MarkupNodeFree(sequence);
        return nullptr;
      }
    }
  }
  return sequence;
}

}  // namespace

// Drops the old values even when the new table cannot be made. The count starts at 0, so lines
// read as hard until a value is set.
bool CreateBreakTable(MarkupNode* node, std::int32_t lines) {
  FreeBreakTable(Stack(node));
  return EnsureBreakCapacity(Stack(node), std::max(kBreakTableMinimum, lines));
}

// The table may be shorter than the list of lines or absent, and callers need not check for
// either.
std::int32_t LineBreakValue(const MarkupNode* node, std::int32_t line) {
  const StackNode* stack = Stack(node);
  if (line < 0 || line >= stack->breakCount || stack->breaks == nullptr) return kHardBreak;
  return stack->breaks[line];
}

bool SetLineBreakValue(MarkupNode* node, std::int32_t line, std::int32_t value) {
  StackNode* stack = Stack(node);
  if (line < 0) return false;
  // Without a table the line already reads as hard, so no memory is spent on saying so.
  if (stack->breaks == nullptr && value == kHardBreak) return true;
  if (!EnsureBreakCapacity(stack, line + 1)) return false;
  stack->breaks[line] = static_cast<std::uint8_t>(value);
  stack->breakCount = std::max(stack->breakCount, line + 1);
  return true;
}

// Changes the capacity only, not the count, so values set later within this room need no memory.
bool ReserveLineBreakValues(MarkupNode* node, std::int32_t entries) {
  return EnsureBreakCapacity(Stack(node), entries);
}

std::int32_t LineBreakValueCount(const MarkupNode* node) { return Stack(node)->breakCount; }

void RemoveLineBreakValue(MarkupNode* node, std::int32_t line) {
  StackNode* stack = Stack(node);
  if (line < 0 || line >= stack->breakCount) return;
  std::memmove(stack->breaks + line, stack->breaks + line + 1, static_cast<std::size_t>(stack->breakCount - line - 1));
  --stack->breakCount;
  stack->breaks[stack->breakCount] = 0;
}

// Shifts the values from line on by one: x put in at 1 turns a, b, c into a, x, b, c. Without a
// table only a hard break can be inserted, since there is nowhere to keep another value.
bool InsertLineBreakValue(MarkupNode* node, std::int32_t line, std::int32_t value) {
  StackNode* stack = Stack(node);
  if (line < 0 || stack->breaks == nullptr) return value == kHardBreak;
  if (line >= stack->breakCount) return SetLineBreakValue(node, line, value);
  if (!EnsureBreakCapacity(stack, stack->breakCount + 1)) return false;
  std::memmove(stack->breaks + line + 1, stack->breaks + line, static_cast<std::size_t>(stack->breakCount - line));
  stack->breaks[line] = static_cast<std::uint8_t>(value);
  ++stack->breakCount;
  return true;
}

// Hands back the earlier setting so that a caller can switch wrapping for a while and then restore
// it.
bool SetMarkupWrapEnabled(bool enabled) {
  const bool previous = gWrapEnabled;
  gWrapEnabled = enabled;
  return previous;
}

// Answers 0 both for a tree without a stack at its top and for a stack that does not wrap. The
// alignment may be left out by passing null.
std::int32_t MarkupWrapWidth(MarkupNode* root, std::int32_t* alignment) {
  MarkupNode* stack = TopStack(root);
  if (alignment != nullptr) *alignment = stack != nullptr ? Stack(stack)->alignment : kAlignLeft;
  return stack != nullptr ? Stack(stack)->wrapWidth : 0;
}

// Puts a stack above the root when the tree has none, so *root may change and the caller must use
// the new one.
void MarkupSetWrapWidth(MarkupNode** root, std::int32_t width, std::int32_t mayGrow) {
  if (*root == nullptr) return;
  MarkupNode* node = TopStack(*root);
  if (node == nullptr) {
    // The stack goes above the root: a tree at the deepest nesting allowed keeps no width.
    if (MarkupTreeHeight(*root) >= kMarkupMaxDepth) return;
    node = MarkupNodeNew(kMarkupStack, nullptr, 0);
    if (node == nullptr) return;
    MarkupWrapNode(*root, node);
    *root = node;
  }
  StackNode* stack = Stack(node);
  // Returning here keeps an unchanged width from forcing a new layout.
  if (stack->wrapWidth == width && stack->mayGrow == mayGrow) return;
  // Turning wrapping on starts an empty table, so the lines present now end in hard breaks.
  // Turning it off drops the table, which makes the current soft breaks hard.
  if (stack->wrapWidth == 0 && width != 0) CreateBreakTable(node, MarkupChildCount(node));
  if (width == 0) FreeBreakTable(stack);
  stack->wrapWidth = width;
  stack->mayGrow = mayGrow;
  for (MarkupNode* line = node->firstChild; line != nullptr; line = line->next) MarkupMarkDirty(line);
  MarkupMarkDirty(node);
}

// Shrinks the wrap width to the widest line and answers how far the left edge moves. A width of
// 200 with a widest line of 149 becomes 150, which gives 50 for right, 25 for centred and 0 for
// left alignment.
std::int32_t MarkupFitWrapWidth(MarkupNode* root, TextDrawContext* context) {
  MarkupLayout(root, context);
  MarkupNode* node = TopStack(root);
  if (node == nullptr || Stack(node)->wrapWidth == 0) return 0;
  StackNode* stack = Stack(node);
  const std::int32_t old = stack->wrapWidth;
  // The first layout has already broken the lines at the old width. As -1 is not positive, the
  // second one keeps those lines and only replaces -1 by their width plus 1.
  stack->wrapWidth = -1;
  stack->mayGrow = 1;
  MarkupMarkDirty(node);
  MarkupLayout(root, context);
  const std::int32_t difference = old - stack->wrapWidth;
  if (stack->alignment == kAlignRight) return difference;
  if (stack->alignment == kAlignCentre) return difference / 2;
  return 0;
}

void MarkupSetAlignmentOrChoice(MarkupNode* node, std::int32_t value) {
  if (node->kind == kMarkupStack) {
    // The same alignment again leaves the layout valid, so the node is not marked dirty.
    if (Stack(node)->alignment == value) return;
    Stack(node)->alignment = value;
    MarkupMarkDirty(node);
  } else if (node->kind == kMarkupChoice) {
    auto* choice = MarkupPrivate<ChoiceNode>(node);
    if (choice->selected == value || value < 0 || value > choice->count) return;
    choice->selected = value;
    MarkupMarkDirty(node);
  }
}

// Replaces a stack by its lines in a row. The copy is complete before anything is taken apart, so
// running out of memory leaves *stack as it was.
void MarkupFlattenStack(MarkupNode** stack) {
  MarkupNode* sequence = CopyOfLines(*stack, Stack(*stack)->wrapWidth != 0);
  if (sequence == nullptr) return;
  // Both must be read before the stack is freed, as they are all that marks its place in the tree.
  MarkupNode* parent = (*stack)->parent;
  MarkupNode* following = (*stack)->next;
  if (parent != nullptr) MarkupReplaceChild(parent, *stack, nullptr);
  MarkupNodeFree(*stack);
  // Normalizing may hand back another node than the sequence, so its answer is what goes into the
  // tree.
  MarkupNode* normalized = MarkupNormalize(sequence, nullptr);
  if (parent != nullptr) MarkupInsertChildBefore(parent, normalized, following);
  *stack = normalized;
}

// Takes over both lines on success. On null they still belong to the caller.
MarkupNode* NewStackOfTwoLines(MarkupNode* first, MarkupNode* second, std::int32_t alignment) {
  MarkupNode* stack = MarkupNodeNew(kMarkupStack, nullptr, 0);
  if (stack == nullptr) return nullptr;
  Stack(stack)->alignment = alignment;
  MarkupAppendChild(stack, first);
  MarkupAppendChild(stack, second);
  return stack;
}

// Expects a span whose child is a stack, and moves the style from over the stack to over each
// line.
bool SpreadSpanOverLines(MarkupNode* span) {
  MarkupNode* stack = span->firstChild;
  const TextStyle style = MarkupPrivate<StyleSpanNode>(span)->style;
  for (MarkupNode* line = stack->firstChild; line != nullptr;) {
    // Wrapping moves the line under a new span, after which its own link no longer leads to the
    // next line.
    MarkupNode* following = line->next;
    if (WrapInStyleSpan(line, &style) == nullptr) return false;
    line = following;
  }
  MarkupUnwrapNode(span);
  return true;
}

// Turns a, stack of x and y, b into a stack of ax and yb: what stands before joins the first line
// and what stands after joins the last.
bool MergeNeighboursIntoStack(MarkupNode* sequence, MarkupNode* stack) {
  if (stack->firstChild == nullptr) return false;  // a stack without lines is left alone
  if (sequence->firstChild == stack && stack->next == nullptr) return false;
  // Both sequences are made before any child moves, so a failure changes nothing; one that stays
  // empty is freed below.
  MarkupNode* first = MarkupNodeNew(kMarkupSequence, nullptr, 0);
  MarkupNode* last = MarkupNodeNew(kMarkupSequence, nullptr, 0);
  if (first == nullptr || last == nullptr) {
    MarkupNodeFree(first);
    MarkupNodeFree(last);
    return false;
  }
  MarkupMoveChildren(sequence, sequence->firstChild, stack, first);
  MarkupMoveChildren(sequence, stack->next, nullptr, last);
  if (first->firstChild != nullptr) {
    MarkupNode* line = stack->firstChild;
    MarkupReplaceChild(stack, line, first);
    MarkupAppendChild(first, line);
  } else {
    MarkupNodeFree(first);
  }
  if (last->firstChild != nullptr) {
    // Looked up only after the first line was replaced: in a stack of one line the last child is
    // now the sequence made above, and the following neighbours go around that.
    MarkupNode* line = MarkupLastChild(stack);
    MarkupReplaceChild(stack, line, last);
    MarkupInsertChildBefore(last, line, last->firstChild);
  } else {
    MarkupNodeFree(last);
  }
  return true;
}

// The 0 tells SequenceMeasure that this edge is not text, which makes it lift the element by half
// the ascent of the text beside it.
std::int32_t OwnEdgeNotText(MarkupNode* node, std::int32_t, std::int32_t*, std::int32_t* textAscent) {
  *textAscent = node->metrics.textAscent;
  return 0;
}

std::int32_t StackInit(MarkupNode* node) {
  Stack(node)->mayGrow = 1;
  return 1;
}

void StackFree(MarkupNode* node) { FreeBreakTable(Stack(node)); }

std::int32_t StackMeasure(MarkupNode* node, TextDrawContext* context) {
  StackNode* stack = Stack(node);
  const MarkupMetrics old = node->metrics;
  // Widths of 0 and -1 fail this test, and their lines are laid out as they are, only the dirty
  // ones again.
  if (gWrapEnabled && stack->wrapWidth > 0) {
    WrapStackLines(node, context);
  } else {
    for (MarkupNode* line = node->firstChild; line != nullptr; line = line->next) {
      if (line->dirty != kMarkupClean) LayoutNode(line, context);
    }
  }
  MarkupMetrics metrics{};
  MarkupNode* first = node->firstChild;
  std::int32_t extent = 0;
  std::int32_t positions = 0;
  for (MarkupNode* line = first; line != nullptr; line = line->next) {
    line->parent = node;
    extent += line->metrics.ascent + line->metrics.descent;
    // Counts a line end for every line; the one too many for the last line is taken off below.
    positions += line->metrics.positions + 1;
    if (line == first || line->metrics.width > metrics.width) {
      metrics.width = line->metrics.width;
      metrics.overhang = line->metrics.overhang;
    }
  }
  if (first != nullptr) {
    metrics.ascent = first->metrics.ascent;
    // The stack's baseline is that of its first line, and all the rest counts as descent. Two
    // lines of ascent 10 and descent 3 give ascent 10 and descent 16.
    metrics.descent = extent - first->metrics.ascent;
    metrics.positions = positions - 1;
  }
  metrics.textAscent = metrics.ascent;
  // Must come after the widest line is known; this is where MarkupFitWrapWidth gets its new width
  // from.
  if (stack->wrapWidth == -1 && gWrapEnabled) stack->wrapWidth = metrics.width + 1;
  std::int32_t baseline = 0;
  for (MarkupNode* line = first; line != nullptr; line = line->next) {
    // The first line stays at 0. With ascent 10 and descent 3 in both lines, the second stands at
    // 3 + 10 = 13.
    if (line != first) baseline += line->metrics.ascent;
    std::int32_t h = 0;
    if (stack->alignment == kAlignCentre) h = (metrics.width - line->metrics.width) / 2;
    if (stack->alignment == kAlignRight) h = metrics.width - line->metrics.width;
    line->offsetH = static_cast<std::int16_t>(h);
    line->offsetV = static_cast<std::int16_t>(baseline);
    baseline += line->metrics.descent;
  }
  node->metrics = metrics;
  node->childCount = MarkupChildCount(node);
  return MetricsDiffer(&old, &metrics) ? 1 : 0;
}

namespace {

// kWalkRemove over a range that crosses line ends: the lines' own walks take out their parts, each
// into a line of a removed stack of the same alignment, and every line end in the range joins
// its two lines. False when the range crosses no line end (the lines are walked as usual).
bool RemoveAcrossLines(MarkupNode* node, MarkupWalker* walker) {
  std::int32_t position = walker->position;
  bool crosses = false;
  for (MarkupNode* line = node->firstChild; line != nullptr && line->next != nullptr; line = line->next) {
    const std::int32_t lineEnd = position + line->metrics.positions;
    // An end belongs to the range only if the range goes past it. With a first line of 3
    // positions, 0 to 3 takes the whole line but not its end, while 0 to 4 joins it to the next
    // line.
    if (walker->start <= lineEnd && lineEnd < walker->end) crosses = true;
    position = lineEnd + 1;
  }
  if (!crosses) return false;
  MarkupNode* removedLines = MarkupNodeNew(kMarkupStack, nullptr, 0);
  if (removedLines == nullptr) {
    walker->failed = true;
    walker->stop = true;
    // Answers true although nothing was done, so that the caller does not walk the lines after the
    // failure.
    return true;
  }
  Stack(removedLines)->alignment = Stack(node)->alignment;
  MarkupNode* outer = walker->removed;
  MarkupNode* previous = nullptr;  // what stands in the tree for the line before
  bool joinPending = false;
  position = walker->position;
  std::int32_t index = 0;
  for (MarkupNode* line = node->firstChild; line != nullptr && !walker->failed; ++index) {
    MarkupNode* following = line->next;
    const std::int32_t lineEnd = position + line->metrics.positions;
    MarkupNode* collector = nullptr;
    // A line after a removed line end gets a collector even if nothing is taken from it, so the
    // removed stack still shows that end.
    if (WalkEntersChild(walker, position, line->metrics.positions) || joinPending) {
      collector = MarkupNodeNew(kMarkupSequence, removedLines, 0);
      if (collector == nullptr) {
        walker->failed = true;
        break;
      }
      walker->removed = collector;
      if (WalkEntersChild(walker, position, line->metrics.positions)) WalkChild(walker, line, position);
      walker->removed = outer;
    }
    // The walk may have put another node in the line's place, so the node is read again through
    // the line before.
    MarkupNode* occupant = previous != nullptr ? previous->next : node->firstChild;
    if (joinPending) {
      MarkupNode* joined = MarkupNodeNew(kMarkupSequence, nullptr, 0);
      if (joined == nullptr) {
        walker->failed = true;
        break;
      }
      // Both lines leave the stack before they go into the joined sequence, so neither hangs in
      // two lists at once.
      MarkupReplaceChild(node, previous, joined);
      MarkupReplaceChild(node, occupant, nullptr);
      MarkupAppendChild(joined, previous);
      MarkupAppendChild(joined, occupant);
      RemoveLineBreakValue(node, --index);
      occupant = joined;
      joinPending = false;
    }
    if (following != nullptr && walker->start <= lineEnd && lineEnd < walker->end) {
      const std::int32_t value = LineBreakValue(node, index);
      // The character a soft break stands for is part of the removed text and goes to the end of
      // the removed line.
      if (Stack(node)->wrapWidth != 0 && value >= 2 && collector != nullptr) {
        const char character = static_cast<char>(value);
        if (NewTextRun(&character, 1, collector) == nullptr) walker->failed = true;
      }
      joinPending = true;
    }
    previous = occupant;
    position = lineEnd + 1;
    line = following;
  }
  // Done after a failure as well, so that what was collected has an owner.
  MarkupAppendChild(outer, removedLines);
  if (walker->failed) walker->stop = true;
  return true;
}

}  // namespace

// Passes the range to the lines it enters and deals itself with a range standing at the end of a
// line that has another after it. For alignment the stack is noted in the walker while its lines
// are walked, and the outer one is put back at the end.
void StackWalkRange(MarkupNode* node, MarkupWalker* walker) {
  MarkupNode* savedStack = walker->stack;
  if (walker->mode == kWalkAlignment) walker->stack = node;
  std::int32_t position = walker->position;
  std::int32_t index = 0;
  // Returning here skips putting walker->stack back, which is right because removal never changed
  // it.
  if (walker->mode == kWalkRemove && RemoveAcrossLines(node, walker)) return;
  for (MarkupNode* line = node->firstChild; line != nullptr && !walker->stop; ++index) {
    MarkupNode* following = line->next;
    const std::int32_t positions = line->metrics.positions;
    if (WalkEntersChild(walker, position, positions)) {
      WalkChild(walker, line, position);
      // The line's walk left two halves, which take its place. Room in the table is made before
      // the tree changes, so lines and break values cannot get out of step.
      if (walker->mode == kWalkLineBreak && !walker->stop && walker->firstHalf != nullptr) {
        if (!RoomForBreakAt(node, index)) {
          FailWalkWithHalves(walker);  // the line stays whole
          break;
        }
        MarkupReplaceChild(node, line, walker->firstHalf);
        MarkupInsertChildBefore(node, walker->secondHalf, walker->firstHalf->next);
        MarkupNodeFree(line);
        (void)InsertLineBreakValue(node, index, kHardBreak);  // within the room made
        // The tree owns the halves now; clearing the pointers keeps the walker from using or
        // freeing them again.
        walker->firstHalf = nullptr;
        walker->secondHalf = nullptr;
        walker->stop = true;
      }
      if (walker->stop) break;
    }
    const std::int32_t lineEnd = position + positions;
    const bool hasNext = following != nullptr;
    if (hasNext && walker->start == lineEnd && walker->end == lineEnd) {
      switch (walker->mode) {
        case kWalkWord:
          // The end of a line is no part of a word in a leaf, so the whole stack is taken as the
          // word.
          walker->leaf = node;
          walker->wordStart = walker->position;
          walker->wordEnd = walker->position + node->metrics.positions;
          walker->stop = true;
          break;
        case kWalkSplit:
          // Moves the split to the start of the next line, which the next round of the loop then
          // enters.
          walker->start = lineEnd + 1;
          walker->end = lineEnd + 1;
          break;
        case kWalkCaret: {
          const std::int32_t h = walker->context.penH + line->offsetH + line->metrics.width;
          const std::int32_t v = line->offsetV;
          // Heights are given from the stack's baseline: a second line at 13 with ascent 10 and
          // descent 3 has its caret from -3 to 16.
          SetWalkerCaret(walker, h, line->metrics.ascent - v, line->metrics.descent + v, false);
          break;
        }
        case kWalkInsert:
          PlaceBesideElement(line, walker, false);
          break;
        case kWalkLineBreak: {
          walker->stop = true;
          // A break at the end of a line adds an empty line after it. The room is asked for first,
          // so that without memory no node is made and the walk fails with the lines unchanged.
          MarkupNode* empty = RoomForBreakAt(node, index + 1) ? MarkupNodeNew(kMarkupEmpty, nullptr, 0) : nullptr;
          if (empty == nullptr) {
            walker->failed = true;
            break;
          }
          MarkupInsertChildBefore(node, empty, following);
          (void)InsertLineBreakValue(node, index + 1, kHardBreak);  // within the room made
          break;
        }
        default:
          break;
      }
    }
    position = lineEnd + 1;
    line = following;
  }
  walker->stack = savedStack;
}

// Picks the first line whose bottom is not above the point and passes the hit on to it; the answer
// then counts from that line's start. A point below all lines gives the end of the stack.
std::int32_t StackHitPosition(MarkupNode** node, TextDrawContext* context, std::int32_t h, std::int32_t v,
                              std::int32_t* pastMiddle) {
  MarkupNode* stack = *node;
  for (MarkupNode* line = stack->firstChild; line != nullptr; line = line->next) {
    if (line->offsetV + line->metrics.descent < v) continue;
    // Brings the point inside the line, so one beside the line or above the first line still hits
    // it. The inner max keeps the bounds in order, which std::clamp requires.
    const std::int32_t lineH = std::clamp(h - line->offsetH, 0, std::max(0, line->metrics.width));
    const std::int32_t lineV = std::clamp(v - line->offsetV, -line->metrics.ascent,
                                          std::max(-line->metrics.ascent, line->metrics.descent));
    *node = line;
    return MarkupClassOf(line)->hitPosition(node, context, lineH, lineV, pastMiddle);
  }
  *pastMiddle = 0;
  return stack->metrics.positions;
}

// Lines of 3 and 2 positions put the third line at 3 + 1 + 2 + 1 = 7.
std::int32_t StackChildPosition(MarkupNode* node, MarkupNode* child) {
  std::int32_t position = 0;
  for (MarkupNode* line = node->firstChild; line != nullptr && line != child; line = line->next) {
    position += line->metrics.positions + 1;
  }
  return position;
}

namespace {

// The stack a line stands for when the line is itself a stack with lines, or a style span over
// one alone (*span is then that span); null for any other line.
MarkupNode* NestedStack(MarkupNode* line, MarkupNode** span) {
  *span = nullptr;
  if (line->kind == kMarkupSpan && line->firstChild != nullptr && line->firstChild->kind == kMarkupStack &&
      line->firstChild->next == nullptr) {
    *span = line;
    line = line->firstChild;
  }
  return line->kind == kMarkupStack && line->firstChild != nullptr ? line : nullptr;
}

// The break after a line of a nested stack: its own value when it wraps, else hard.
std::int32_t NestedBreak(const MarkupNode* inner, std::int32_t line) {
  return Stack(inner)->wrapWidth != 0 ? LineBreakValue(inner, line) : kHardBreak;
}

// What taking in the lines of nested stacks needs, made before any line moves.
struct FlattenRoom {
  MarkupNode* spans = nullptr;  // one for each line that comes from under a span, linked by next
  std::uint8_t* breaks = nullptr;
  std::int32_t capacity = 0;

  FlattenRoom() = default;
  FlattenRoom(const FlattenRoom&) = delete;
  FlattenRoom& operator=(const FlattenRoom&) = delete;
  ~FlattenRoom() {
    while (spans != nullptr) {
      MarkupNode* following = spans->next;
      // Cuts the span from the list so that it is freed on its own.
      spans->next = nullptr;
      MarkupNodeFree(spans);
      spans = following;
    }
    FreeCoreMemory(breaks);
  }
  // The list must not be empty; MakeFlattenRoom made one span for each line that will ask for one.
  MarkupNode* TakeSpan() {
    MarkupNode* span = spans;
    spans = span->next;
    span->next = nullptr;
    return span;
  }
};

// Makes the room for the nested stacks among the lines of node: false, with nothing changed,
// when memory runs out. Sets *nested when there is any.
bool MakeFlattenRoom(MarkupNode* node, FlattenRoom* room, bool* nested) {
  const StackNode* stack = Stack(node);
  std::int32_t lines = 0;
  std::int32_t spans = 0;
  bool softInside = false;
  *nested = false;
  for (MarkupNode* line = node->firstChild; line != nullptr; line = line->next) {
    MarkupNode* span = nullptr;
    MarkupNode* inner = NestedStack(line, &span);
    if (inner == nullptr) {
      ++lines;
      continue;
    }
    *nested = true;
    std::int32_t index = 0;
    for (MarkupNode* innerLine = inner->firstChild; innerLine != nullptr; innerLine = innerLine->next, ++index) {
      // The last inner line is left out because the break after it is the one the outer stack
      // already holds.
      if (innerLine->next != nullptr && NestedBreak(inner, index) != kHardBreak) softInside = true;
      ++lines;
      if (span != nullptr) ++spans;
    }
  }
  if (!*nested) return true;
  for (std::int32_t i = 0; i < spans; ++i) {
    MarkupNode* span = MarkupNodeNew(kMarkupSpan, nullptr, 0);
    if (span == nullptr) return false;
    span->next = room->spans;
    room->spans = span;
  }
  // A stack that wraps keeps the break after each line; without a table and without a soft
  // break coming in, every break is hard and no table is needed.
  if (stack->wrapWidth != 0 && (stack->breaks != nullptr || softInside)) {
    room->capacity = std::max(lines, kBreakTableMinimum);
    room->breaks = static_cast<std::uint8_t*>(AllocCoreMemory(static_cast<std::size_t>(room->capacity), kMemoryZeroFill));
    if (room->breaks == nullptr) return false;
  }
  return true;
}

// Puts the lines of every nested stack in place of the line that held it, each under a span of
// the style of the span over that stack (when there was one), and the break values in the
// order of the lines: the breaks between a nested stack's lines, then the break after the line
// it replaces. One pass over the lines, with the room already made.
void TakeInNestedLines(MarkupNode* node, FlattenRoom* room) {
  std::uint8_t* breaks = room->breaks;
  std::int32_t out = 0;
  std::int32_t index = 0;
  // Points at the link where the next line goes, so lines are put in without searching the list.
  MarkupNode** link = &node->firstChild;
  for (MarkupNode* line = node->firstChild; line != nullptr; ++index) {
    MarkupNode* following = line->next;
    // Read from the old table, which stays in place until the end; index counts the old lines and
    // out the new ones.
    const auto after = static_cast<std::uint8_t>(LineBreakValue(node, index));
    MarkupNode* span = nullptr;
    MarkupNode* inner = NestedStack(line, &span);
    if (inner == nullptr) {
      if (breaks != nullptr) breaks[out] = after;
      ++out;
      link = &line->next;
      line = following;
      continue;
    }
    std::int32_t innerIndex = 0;
    for (MarkupNode* innerLine = inner->firstChild; innerLine != nullptr; ++innerIndex) {
      MarkupNode* nextInner = innerLine->next;
      innerLine->next = nullptr;
      MarkupNode* placed = innerLine;
      if (span != nullptr) {
        placed = room->TakeSpan();
        MarkupPrivate<StyleSpanNode>(placed)->style = MarkupPrivate<StyleSpanNode>(span)->style;
        placed->firstChild = innerLine;
        innerLine->parent = placed;
      }
      placed->parent = node;
      *link = placed;
      link = &placed->next;
      if (breaks != nullptr) {
        // For A, a nested stack of B and C, and D, with outer breaks a and n and inner break b,
        // the new table starts a, b, n.
        breaks[out] = nextInner != nullptr ? static_cast<std::uint8_t>(NestedBreak(inner, innerIndex)) : after;
      }
      ++out;
      innerLine = nextInner;
    }
    // The inner lines belong to node by now. Without this, freeing the emptied stack would free
    // them too.
    inner->firstChild = nullptr;
    *link = following;
    line->next = nullptr;
    line->parent = nullptr;
    MarkupNodeFree(line);  // the emptied stack, or the span over it
    line = following;
  }
  if (breaks != nullptr) {
    StackNode* stack = Stack(node);
    FreeCoreMemory(stack->breaks);
    stack->breaks = breaks;
    stack->breakCapacity = room->capacity;
    stack->breakCount = out;
    // The table belongs to the stack from here on; clearing the pointer keeps the destructor of
    // the room from freeing it.
    room->breaks = nullptr;
  }
}

}  // namespace

MarkupNode* StackNormalize(MarkupNode* node, const TextStyle*) {
  const StackNode* stack = Stack(node);
  if (node->firstChild == nullptr) return node;
  // A stack of one line gives way to that line unless it wraps, since the wrap width would be lost
  // with it.
  if (node->firstChild->next == nullptr && stack->wrapWidth == 0) {
    MarkupNode* only = node->firstChild;
    MarkupUnwrapNode(node);
    return only;
  }
  MarkupNode* hoisted = HoistStyleSpans(node);
  if (hoisted != node) return hoisted;
  // A break value that could not be kept would turn a soft break into a hard one (or the
  // reverse) for the lines after it, and a line without its span would lose its style: all the
  // room is made first, and without it the stack stays as it was.
  FlattenRoom room;
  bool nested = false;
  if (!MakeFlattenRoom(node, &room, &nested)) return nullptr;
  if (!nested) return node;
  TakeInNestedLines(node, &room);
  MarkupMarkDirty(node);
  // One pass takes in one level of nesting. An inner line that is itself a stack is now a line
  // here and is taken in by the next pass.
  node->needsNormalize = 1;
  return node;
}

// Answers 0 when the table cannot be copied. Without wrapping or without a table there is nothing
// to copy, because every break of the copy then reads as hard.
std::int32_t StackCopy(MarkupNode* copy, const MarkupNode* source) {
  const StackNode* from = Stack(source);
  StackNode* to = Stack(copy);
  to->alignment = from->alignment;
  to->wrapWidth = from->wrapWidth;
  to->mayGrow = from->mayGrow;
  if (from->wrapWidth == 0 || from->breaks == nullptr) return 1;
  if (!EnsureBreakCapacity(to, from->breakCapacity)) return 0;
  std::memcpy(to->breaks, from->breaks, static_cast<std::size_t>(from->breakCount));
  to->breakCount = from->breakCount;
  return 1;
}

std::int32_t StackCountPositions(MarkupNode* node) {
  std::int32_t positions = 0;
  for (MarkupNode* line = node->firstChild; line != nullptr; line = line->next) positions += line->metrics.positions + 1;
  // A stack without lines would come to -1, so it is held at 0, in agreement with StackMeasure.
  node->metrics.positions = std::max(0, positions - 1);
  return node->metrics.positions;
}

// For kinds that cannot be broken: the 0 makes a search such as SequenceFindBreak go on to another
// child.
std::int32_t NoBreak(MarkupNode*, MarkupBreakFinder*) { return 0; }
