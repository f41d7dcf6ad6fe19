// Horizontal sequences (H): children in a row sharing one baseline; non-text elements such as
// fractions and stacks are lifted to line up with the math axis of the neighbouring text.
#include <algorithm>

#include "core/text/markup/markup_kinds.h"
#include "core/text/markup/markup_layout.h"
#include "core/text/markup/markup_positions.h"
#include "core/text/markup/stack.h"
#include "core/text/markup/style_span.h"
#include "core/text/markup/text_run.h"

namespace {

bool IsEmptyLeaf(const MarkupNode* node) {
  if (node->kind == kMarkupEmpty || node->kind == kMarkupLineBreak) return true;
  return node->kind == kMarkupRun && MarkupPrivate<TextRunNode>(node)->length == 0;
}

// Takes a child out of the list through the link before it (no search) and frees it.
void DropChild(MarkupNode* node, MarkupNode* previous, MarkupNode* child) {
  MarkupNode** link = previous != nullptr ? &previous->next : &node->firstChild;
  *link = child->next;
  child->parent = nullptr;
  child->next = nullptr;
  MarkupNodeFree(child);
}

// The normalizing changes to the children of a sequence with two or more, made in one sweep
// (each is local, so the result is the fixed point that one change a pass would reach, in
// linear time for long texts); true when any was made.
bool NormalizeChildren(MarkupNode* node) {
  bool changed = false;
  MarkupNode* previous = nullptr;
  for (MarkupNode* child = node->firstChild; child != nullptr;) {
    MarkupNode* following = child->next;
    // An empty piece that is the only child left stays: the sequence then gives way to it, as
    // one change a pass would leave it.
    if (IsEmptyLeaf(child) && (previous != nullptr || following != nullptr)) {
      DropChild(node, previous, child);
      changed = true;
      child = following;
      continue;
    }
    if (child->kind == kMarkupSequence) {
      MarkupNode* inner = child->firstChild;
      MarkupUnwrapNode(child);
      changed = true;
      child = inner != nullptr ? inner : following;  // the unwrapped children are looked at in turn
      continue;
    }
    if (child->kind == kMarkupSpan && child->firstChild != nullptr && child->firstChild->kind == kMarkupStack &&
        child->firstChild->next == nullptr && child->firstChild->firstChild != nullptr) {
      // The span spreads over the lines and the stack takes in its neighbours in one change, so
      // that the stack does not hoist the span back out.
      MarkupNode* stack = child->firstChild;
      if (SpreadSpanOverLines(child)) {
        MergeNeighboursIntoStack(node, stack);
        return true;
      }
    }
    if (previous != nullptr && child->kind == kMarkupSpan && previous->kind == kMarkupSpan &&
        TextStyleEqual(&MarkupPrivate<StyleSpanNode>(child)->style, &MarkupPrivate<StyleSpanNode>(previous)->style)) {
      MarkupNode* joined = MarkupNodeNew(kMarkupSequence, nullptr, 0);
      if (joined != nullptr) {
        MarkupMoveChildren(previous, previous->firstChild, nullptr, joined);
        MarkupMoveChildren(child, child->firstChild, nullptr, joined);
        MarkupAppendChild(previous, joined);
        DropChild(node, previous, child);
        changed = true;
        child = following;
        continue;
      }
    }
    if (previous != nullptr && child->kind == kMarkupRun && previous->kind == kMarkupRun) {
      std::int32_t length = 0;
      const char* text = TextRunGetText(child, &length);
      if (TextRunAppend(previous, text, length) != 0) {
        DropChild(node, previous, child);
        changed = true;
        child = following;
        continue;
      }
    }
    previous = child;
    child = following;
  }
  if (changed) {
    MarkupMarkDirty(node);
    return true;
  }
  for (MarkupNode* child = node->firstChild; child != nullptr; child = child->next) {
    if (child->kind == kMarkupStack && MergeNeighboursIntoStack(node, child)) return true;
  }
  return false;
}

}  // namespace

std::int32_t SequenceEdgeSpacing(MarkupNode* node, std::int32_t side, std::int32_t* offset, std::int32_t* textAscent) {
  MarkupNode* child = side == kMarkupLeftEdge ? node->firstChild : MarkupLastChild(node);
  if (child == nullptr) {
    *textAscent = 0;
    return 1;
  }
  if (side == kMarkupRightEdge) *offset += child->offsetV;
  return MarkupClassOf(child)->edgeSpacing(child, side, offset, textAscent);
}

std::int32_t SequenceMeasure(MarkupNode* node, TextDrawContext*) {
  const MarkupMetrics old = node->metrics;
  MarkupMetrics metrics{};
  std::int32_t shift = 0;  // positive raises
  bool previousIsText = true;
  std::int32_t previousHalfAscent = 0;
  for (MarkupNode* child = node->firstChild; child != nullptr; child = child->next) {
    const EdgeSpacingOp edge = MarkupClassOf(child)->edgeSpacing;
    std::int32_t ignored = 0;
    std::int32_t leftAscent = 0;
    const bool leftIsText = edge(child, kMarkupLeftEdge, &ignored, &leftAscent) != 0;
    if (previousIsText && !leftIsText) shift += previousHalfAscent;
    if (!previousIsText && leftIsText) shift -= leftAscent / 2;
    std::int32_t offset = 0;
    std::int32_t rightAscent = 0;
    previousIsText = edge(child, kMarkupRightEdge, &offset, &rightAscent) != 0;
    if (previousIsText) previousHalfAscent = rightAscent / 2;
    child->offsetH = static_cast<std::int16_t>(metrics.width);
    child->offsetV = static_cast<std::int16_t>(-shift);
    metrics.width += child->metrics.width;
    metrics.ascent = std::max(metrics.ascent, shift + child->metrics.ascent);
    metrics.descent = std::max(metrics.descent, child->metrics.descent - shift);
    metrics.positions += child->metrics.positions;
    metrics.overhang = child->metrics.overhang;
    shift -= offset;
  }
  metrics.textAscent = metrics.ascent;
  node->metrics = metrics;
  return MetricsDiffer(&old, &metrics) ? 1 : 0;
}

void SequenceFollowChildWidth(MarkupNode* node, MarkupNode* child, std::int32_t width, std::int32_t positions) {
  // Edges and baselines depend on the children's heights alone, so only the offsets move.
  for (MarkupNode* after = child->next; after != nullptr; after = after->next) {
    after->offsetH = static_cast<std::int16_t>(after->offsetH + width);
  }
  node->metrics.width += width;
  node->metrics.positions += positions;
}

void SequenceDraw(MarkupNode* node, TextDrawContext* context) {
  for (MarkupNode* child = node->firstChild; child != nullptr; child = child->next) DrawChildAtOffset(child, context);
}

void SequenceWalkRange(MarkupNode* node, MarkupWalker* walker) {
  MarkupNode* holder = WalkChildrenInSequence(node, walker, walker->position);
  if (walker->mode == kWalkLineBreak && !walker->stop) SequenceGatherHalves(node, walker, holder);
}

void SequenceGatherHalves(MarkupNode* node, MarkupWalker* walker, MarkupNode* holder) {
  if (walker->firstHalf == nullptr || holder == nullptr) {
    FreeWalkerHalves(walker);
    walker->firstHalf = MarkupCopyTree(node);
    walker->secondHalf = MarkupNodeNew(kMarkupEmpty, nullptr, 0);
    if (walker->firstHalf == nullptr || walker->secondHalf == nullptr) FailWalkWithHalves(walker);
    return;
  }
  MarkupNode* first = SequenceOfCopies(node->firstChild, holder, walker->firstHalf, true);
  if (first == nullptr) {
    FailWalkWithHalves(walker);
    return;
  }
  walker->firstHalf = first;
  MarkupNode* second = SequenceOfCopies(holder->next, nullptr, walker->secondHalf, false);
  if (second == nullptr) {
    FailWalkWithHalves(walker);
    return;
  }
  walker->secondHalf = second;
}

MarkupNode* SequenceOfCopies(MarkupNode* first, MarkupNode* last, MarkupNode* middle, bool atEnd) {
  MarkupNode* sequence = MarkupNodeNew(kMarkupSequence, nullptr, 0);
  if (sequence == nullptr) return nullptr;
  for (MarkupNode* child = first; child != last && child != nullptr; child = child->next) {
    MarkupNode* copy = MarkupCopyTree(child);
    if (copy == nullptr) {
      MarkupNodeFree(sequence);
      return nullptr;
    }
    MarkupAppendChild(sequence, copy);
  }
  MarkupInsertChildBefore(sequence, middle, atEnd ? nullptr : sequence->firstChild);
  return sequence;
}

std::int32_t SequenceHitPosition(MarkupNode** node, TextDrawContext* context, std::int32_t h, std::int32_t v,
                                 std::int32_t* pastMiddle) {
  MarkupNode* sequence = *node;
  for (MarkupNode* child = sequence->firstChild; child != nullptr; child = child->next) {
    if (child->offsetH + child->metrics.width < h) continue;
    *node = child;
    return HitChildClamped(node, context, h - child->offsetH, v - child->offsetV, pastMiddle);
  }
  *pastMiddle = 0;
  return sequence->metrics.positions;
}

std::int32_t SequenceChildPosition(MarkupNode* node, MarkupNode* child) {
  std::int32_t position = 0;
  for (MarkupNode* earlier = node->firstChild; earlier != nullptr && earlier != child; earlier = earlier->next) {
    position += earlier->metrics.positions;
  }
  return position;
}

namespace {

// A span without content keeps its place as an empty element, so that a structure whose part it
// was still has the part.
void UnwrapSpanKeepingPart(MarkupNode* node, MarkupNode* span) {
  if (span->firstChild != nullptr) {
    MarkupUnwrapNode(span);
    return;
  }
  MarkupNode* empty = MarkupNodeNew(kMarkupEmpty, nullptr, 0);
  if (empty == nullptr) return;
  MarkupReplaceChild(node, span, empty);
  MarkupNodeFree(span);
}

}  // namespace

MarkupNode* HoistStyleSpans(MarkupNode* node) {
  const StyleSpanNode* model = nullptr;
  for (MarkupNode* child = node->firstChild; child != nullptr; child = child->next) {
    if (child->kind == kMarkupEmpty) continue;
    if (child->kind != kMarkupSpan) return node;
    const StyleSpanNode* span = MarkupPrivate<StyleSpanNode>(child);
    if (model != nullptr && !TextStyleEqual(&model->style, &span->style)) return node;
    model = span;
  }
  if (model == nullptr) return node;
  MarkupNode* wrapper = MarkupNodeNew(kMarkupSpan, nullptr, 0);
  if (wrapper == nullptr) return node;
  MarkupPrivate<StyleSpanNode>(wrapper)->style = model->style;
  MarkupWrapNode(node, wrapper);
  for (MarkupNode* child = node->firstChild; child != nullptr;) {
    MarkupNode* following = child->next;
    if (child->kind == kMarkupSpan) UnwrapSpanKeepingPart(node, child);
    child = following;
  }
  wrapper->needsNormalize = 1;
  return wrapper;
}

MarkupNode* SequenceNormalize(MarkupNode* node, const TextStyle*) {
  MarkupNode* hoisted = HoistStyleSpans(node);
  if (hoisted != node) return hoisted;
  if (node->firstChild == nullptr) return node;
  if (node->firstChild->next == nullptr) {
    MarkupNode* only = node->firstChild;
    MarkupUnwrapNode(node);
    return only;
  }
  if (NormalizeChildren(node)) node->needsNormalize = 1;
  return node;
}

namespace {

// Parts of the structures whose children are fixed slots; 0 for any number.
std::int32_t SlotCount(std::int32_t kind) {
  switch (kind) {
    case kMarkupParentheses:
    case kMarkupBrackets:
    case kMarkupBraces:
    case kMarkupBars:
    case kMarkupRadical:
      return 1;
    case kMarkupFraction:
    case kMarkupSuperscript:
    case kMarkupSubscript:
      return 2;
    default:
      return 0;
  }
}

// The parts a structure cannot do without: a subscript may stand without its script.
std::int32_t RequiredParts(std::int32_t kind) { return kind == kMarkupSubscript ? 1 : SlotCount(kind); }

// Gives a structure read with the wrong number of parts its slots: missing required parts become
// empty elements, surplus parts join the last slot in a sequence. Answers whether it changed
// anything (a warning), or 2 when memory ran short.
[[nodiscard]] ResultCode FitSlots(MarkupNode* node, std::int32_t slots, std::int32_t required) {
  std::int32_t count = MarkupChildCount(node);
  if (count >= required && count <= slots) return kMarkupParseOk;
  for (; count < required; ++count) {
    if (MarkupNodeNew(kMarkupEmpty, node, 0) == nullptr) return kMarkupParseOutOfMemory;
  }
  if (count > slots) {
    MarkupNode* last = MarkupChildAt(node, slots - 1);
    MarkupNode* gathered = MarkupNodeNew(kMarkupSequence, nullptr, 0);
    if (gathered == nullptr) return kMarkupParseOutOfMemory;
    MarkupMoveChildren(node, last, nullptr, gathered);
    MarkupAppendChild(node, gathered);
  }
  return kMarkupParseWarning;
}

}  // namespace

[[nodiscard]] ResultCode ContainerParse(std::int32_t kind, MarkupNode** node, MarkupParser* parser, MarkupNode* parent) {
  const ResultCode created = MarkupParseCreate(kind, node, parent);
  if (created != kMarkupParseOk) return created;
  ResultCode result = MarkupParseChildren(parser, *node);
  if (result <= kMarkupParseWarning && SlotCount(kind) != 0) {
    result = std::max(result, FitSlots(*node, SlotCount(kind), RequiredParts(kind)));
  }
  if (result > kMarkupParseWarning) {
    MarkupNodeFree(*node);
    *node = nullptr;
  }
  return result;
}

std::int32_t AnyChildNeedsGrouping(MarkupNode* node) {
  for (MarkupNode* child = node->firstChild; child != nullptr; child = child->next) {
    const NeedsGroupingOp grouping = MarkupClassOf(child)->needsGrouping;
    if (grouping != nullptr && grouping(child) != 0) return 1;
  }
  return 0;
}

std::int32_t SumOfChildPositions(MarkupNode* node) {
  std::int32_t positions = 0;
  for (MarkupNode* child = node->firstChild; child != nullptr; child = child->next) positions += child->metrics.positions;
  node->metrics.positions = positions;
  return positions;
}

namespace {

// Asks one child for a break; on success the halves gain copies of the child's siblings.
bool BreakInChild(MarkupNode* node, MarkupNode* child, MarkupBreakFinder* finder, std::int32_t width) {
  const FindBreakOp find = MarkupClassOf(child)->findBreak;
  if (find == nullptr) return false;
  const std::int32_t saved = finder->width;
  finder->width = width;
  const std::int32_t found = find(child, finder);
  finder->width = saved;
  if (found == 0) return false;
  MarkupNode* first = SequenceOfCopies(node->firstChild, child, finder->firstHalf, true);
  if (first == nullptr) {
    FailBreakFinder(finder);
    return false;
  }
  finder->firstHalf = first;
  MarkupNode* second = SequenceOfCopies(child->next, nullptr, finder->secondHalf, false);
  if (second == nullptr) {
    FailBreakFinder(finder);
    return false;
  }
  finder->secondHalf = second;
  return true;
}

}  // namespace

std::int32_t SequenceFindBreak(MarkupNode* node, MarkupBreakFinder* finder) {
  // The child that holds the wanted width, and the width left for it.
  MarkupNode* holder = nullptr;
  std::int32_t remaining = finder->width;
  for (MarkupNode* child = node->firstChild; child != nullptr; child = child->next) {
    if (child->metrics.width >= remaining) {
      holder = child;
      break;
    }
    remaining -= child->metrics.width;
  }
  if (holder != nullptr && BreakInChild(node, holder, finder, remaining)) return 1;
  if (finder->failed) return 0;
  if (finder->mode == 1) {
    // Earlier children, nearest first, each with the width left after the ones before it.
    for (MarkupNode* child = holder; child != node->firstChild;) {
      MarkupNode* earlier = node->firstChild;
      std::int32_t before = 0;
      while (earlier->next != child) {
        before += earlier->metrics.width;
        earlier = earlier->next;
      }
      child = earlier;
      if (BreakInChild(node, child, finder, finder->width - before)) return 1;
      if (finder->failed) return 0;
    }
    return 0;
  }
  for (MarkupNode* child = holder != nullptr ? holder->next : nullptr; child != nullptr; child = child->next) {
    if (BreakInChild(node, child, finder, -1)) return 1;
    if (finder->failed) return 0;
  }
  return 0;
}
