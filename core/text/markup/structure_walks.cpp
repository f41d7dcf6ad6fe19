// Walk pieces shared by enclosures, fractions and scripts.
#include "core/text/markup/markup_kinds.h"
#include "core/text/markup/markup_positions.h"
#include "core/text/markup/stack.h"
#include "core/text/markup/structures.h"
#include "core/text/markup/text_run.h"

// Swaps a fresh sequence in for the walker's removed list while the part is walked, so what is
// taken out of this part is gathered apart from the rest. The caller owns the returned sequence,
// which may be empty. Null comes back only after the walk has been marked failed and stopped.
MarkupNode* WalkPartCollecting(MarkupWalker* walker, MarkupNode* part, std::int32_t partStart) {
  MarkupNode* collector = MarkupNodeNew(kMarkupSequence, nullptr, 0);
  if (collector == nullptr) {
    walker->failed = true;
    walker->stop = true;
    return nullptr;
  }
  MarkupNode* outer = walker->removed;
  walker->removed = collector;
  // A part the walk does not enter still yields its collector, so an empty result is not an error.
  if (WalkEntersChild(walker, partStart, part->metrics.positions)) WalkChild(walker, part, partStart);
  walker->removed = outer;
  return collector;
}

namespace {

// Both halves pass into the new stack, which takes the part's place in the node. If the stack
// can't be made, the part stays where it is and the halves are left to the failure path.
void ReplacePartByStack(MarkupNode* node, MarkupWalker* walker, MarkupNode* part, std::int32_t alignment) {
  MarkupNode* stack = NewStackOfTwoLines(walker->firstHalf, walker->secondHalf, alignment);
  if (stack == nullptr) {
    FailWalkWithHalves(walker);
    return;
  }
  // The stack holds the halves now; clearing the pointers keeps later steps of the walk from
  // handling them a second time.
  walker->firstHalf = nullptr;
  walker->secondHalf = nullptr;
  MarkupReplaceChild(node, part, stack);
  MarkupNodeFree(part);
  walker->stop = true;
}

}  // namespace

// The walk through the part leaves its two halves in the walker, and these become the two lines of
// a stack in the part's place. Without permission to place content beside an element, the walk
// fails before anything is changed.
void WalkPartForLineBreak(MarkupNode* node, MarkupWalker* walker, MarkupNode* part, std::int32_t partStart,
                          std::int32_t alignment) {
  if (!walker->allowBeside) {
    walker->failed = true;
    walker->stop = true;
    return;
  }
  WalkChild(walker, part, partStart);
  // A stop raised deeper down means the break was already completed or has failed there, so there
  // are no halves to stack here.
  if (walker->stop) return;
  if (walker->firstHalf == nullptr) {
    walker->failed = true;
    walker->stop = true;
    return;
  }
  ReplacePartByStack(node, walker, part, alignment);
}

namespace {

// Makes a break after the last position of a part: the first line holds the whole content and the
// second is empty. The content is copied because ReplacePartByStack frees the part itself.
void BreakAtPartEnd(MarkupNode* node, MarkupWalker* walker, MarkupNode* part, std::int32_t alignment) {
  if (!walker->allowBeside) {
    walker->failed = true;
    walker->stop = true;
    return;
  }
  walker->firstHalf = MarkupCopyTree(part);
  walker->secondHalf = MarkupNodeNew(kMarkupEmpty, nullptr, 0);
  if (walker->firstHalf == nullptr || walker->secondHalf == nullptr) {
    FailWalkWithHalves(walker);
    return;
  }
  ReplacePartByStack(node, walker, part, alignment);
}

}  // namespace

// Answers true when the mode was dealt with here, even if the action failed, and false when the
// caller has to go on with its own handling.
bool WalkAtPartEnd(MarkupNode* node, MarkupWalker* walker, MarkupNode* part, std::int32_t alignment) {
  switch (walker->mode) {
    case kWalkCaret: {
      // With the pen at 100, a part offset of 4 and a width of 30, the caret stands at 134. The
      // vertical offset moves the caret without changing its height: ascent 10 and descent 3 with
      // an offset of 4 give 6 and 7.
      const std::int32_t h = walker->context.penH + part->offsetH + part->metrics.width;
      SetWalkerCaret(walker, h, part->metrics.ascent - part->offsetV, part->metrics.descent + part->offsetV, false);
      return true;
    }
    case kWalkWord:
    case kWalkSplit:
      WalkAtomicLeaf(node, walker);
      return true;
    case kWalkInsert:
      PlaceBesideElement(part, walker, false);
      return true;
    case kWalkLineBreak:
      BreakAtPartEnd(node, walker, part, alignment);
      return true;
    default:
      return false;
  }
}

void WalkAtStructureStart(MarkupNode* node, MarkupWalker* walker, std::int32_t ascent, std::int32_t descent) {
  if (walker->mode == kWalkCaret) {
    SetWalkerCaret(walker, walker->context.penH, ascent, descent, false);
  } else {
    WalkAtomicLeaf(node, walker);
  }
}

MarkupNode* HoistNormalize(MarkupNode* node, const TextStyle*) { return HoistStyleSpans(node); }

std::int32_t AtomHitPosition(MarkupNode** node, TextDrawContext*, std::int32_t h, std::int32_t, std::int32_t* pastMiddle) {
  // Doubling h avoids rounding the middle: at width 10, h = 5 still answers 0 and h = 6 answers 1.
  const std::int32_t right = 2 * h > (*node)->metrics.width ? 1 : 0;
  *pastMiddle = right;
  return right;
}

std::int32_t MarkupAnswerOneSetting(MarkupNode* node) {
  node->metrics.positions = 1;
  return 1;
}

// Kinds outside the class table and kinds without a creation operation both answer null, and the
// output pointers are then left as they were.
MarkupNode* MarkupCreateDefault(std::int32_t kind, MarkupNode** first, MarkupNode** second, MarkupNode** select) {
  if (kind < 0 || kind >= kMarkupKindCount) return nullptr;
  const CreateDefaultOp create = MarkupClass(kind)->createDefault;
  return create != nullptr ? create(kind, first, second, select) : nullptr;
}

namespace {

// Shared by the structures with one or two placeholder parts.
MarkupNode* CreateWithPlaceholders(std::int32_t kind, std::int32_t parts, MarkupNode** first, MarkupNode** second,
                                   MarkupNode** select) {
  MarkupNode* node = MarkupNodeNew(kind, nullptr, 0);
  if (node == nullptr) return nullptr;
  MarkupNode* one = RunPlaceholder(node);
  // With one part, both outputs name the same placeholder, so the caller gets two usable pointers
  // and the check below serves both cases.
  MarkupNode* two = parts == 2 ? RunPlaceholder(node) : one;
  if (one == nullptr || two == nullptr) {
    MarkupNodeFree(node);
    return nullptr;
  }
  *first = one;
  *second = two;
  *select = one;
  return node;
}

}  // namespace

MarkupNode* EnclosureCreateDefault(std::int32_t kind, MarkupNode** first, MarkupNode** second, MarkupNode** select) {
  return CreateWithPlaceholders(kind, 1, first, second, select);
}
MarkupNode* FractionCreateDefault(std::int32_t kind, MarkupNode** first, MarkupNode** second, MarkupNode** select) {
  return CreateWithPlaceholders(kind, 2, first, second, select);
}
MarkupNode* ScriptCreateDefault(std::int32_t kind, MarkupNode** first, MarkupNode** second, MarkupNode** select) {
  return CreateWithPlaceholders(kind, 2, first, second, select);
}
