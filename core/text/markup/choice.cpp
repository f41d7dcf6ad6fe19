/*
 * Holds a set of alternative trees in one node and presents the selected one to the surrounding
 * text as a single position. Parsing and copying both fill the node through the same append step,
 * which starts on the array inside the node and moves to the heap when that is full. Measuring
 * lays out the selected tree alone and marks the others stale; drawing lays out a stale tree when
 * the selection has switched since. The selected index and the entry count are shared by all of
 * this, and lookups answer null for an index outside 1 to the count.
 */
#include "core/text/markup/choice.h"

#include "core/foundation/memory.h"
#include "core/text/markup/markup_kinds.h"
#include "core/text/markup/markup_layout.h"
#include "core/text/markup/markup_positions.h"

namespace {

ChoiceNode* Choice(MarkupNode* node) { return MarkupPrivate<ChoiceNode>(node); }
const ChoiceNode* Choice(const MarkupNode* node) { return MarkupPrivate<ChoiceNode>(node); }

}  // namespace

// On success the choice owns the tree, and the answer is also the new alternative's 1-based index.
// With two inline entries and a step of 5, the third append makes room for 7 and the eighth for
// 12.
std::int32_t ChoiceAppendAlternative(MarkupNode* node, MarkupNode* tree) {
  ChoiceNode* choice = Choice(node);
  if (choice->count == choice->capacity) {
    const auto grown = static_cast<std::size_t>(choice->capacity + kChoiceCapacityStep);
    // The inline array is part of the node and cannot be reallocated, so its entries are copied to
    // a heap array first.
    if (choice->alternatives == choice->inlineAlternatives) {
      auto* moved = AllocCoreRecords<ChoiceAlternative>(grown, kMemoryZeroFill);
      if (moved == nullptr) return 0;
      for (std::int32_t i = 0; i < choice->count; ++i) moved[i] = choice->inlineAlternatives[i];
      choice->alternatives = moved;
    } else if (!ReallocCoreRecords(&choice->alternatives, grown, true)) {
      return 0;
    }
    choice->capacity += kChoiceCapacityStep;
  }
  choice->alternatives[choice->count] = {tree, 1};
  ++choice->count;
  return choice->count;
}

std::int32_t ChoiceCount(const MarkupNode* choice) { return Choice(choice)->count; }

MarkupNode* ChoiceSelected(const MarkupNode* node, std::int32_t* index) {
  const ChoiceNode* choice = Choice(node);
  MarkupNode* tree = ChoiceAlternativeAt(node, choice->selected);
  if (index != nullptr) *index = tree != nullptr ? choice->selected : 0;
  return tree;
}

MarkupNode* ChoiceAlternativeAt(const MarkupNode* node, std::int32_t index) {
  const ChoiceNode* choice = Choice(node);
  if (index < 1 || index > choice->count) return nullptr;
  return choice->alternatives[index - 1].tree;
}

// Later entries move down one: removing 2 of 3 puts the third in the second place. As indices may
// now name other trees, the selection is cleared whichever entry went, and the caller has to
// select again.
void ChoiceRemoveAlternative(MarkupNode* node, std::int32_t index) {
  ChoiceNode* choice = Choice(node);
  if (index < 1 || index > choice->count) return;
  MarkupNodeFree(choice->alternatives[index - 1].tree);
  for (std::int32_t i = index; i < choice->count; ++i) choice->alternatives[i - 1] = choice->alternatives[i];
  --choice->count;
  choice->selected = 0;
  MarkupMarkDirty(node);
}

// Alternatives have no parent link to carry a change upward, so this passes it on. A change in a
// tree that is not showing leaves the choice's extent alone.
void ChoiceTouchAlternative(MarkupNode* node, std::int32_t index) {
  MarkupNode* tree = ChoiceAlternativeAt(node, index);
  if (tree != nullptr && index == Choice(node)->selected && tree->dirty != kMarkupClean) MarkupMarkDirty(node);
}

// Must run before the first append. The count and the selection are not set here, so they have to
// be 0 already.
std::int32_t ChoiceInit(MarkupNode* node) {
  ChoiceNode* choice = Choice(node);
  choice->alternatives = choice->inlineAlternatives;
  choice->capacity = kChoiceInlineAlternatives;
  return 1;
}

void ChoiceFree(MarkupNode* node) {
  ChoiceNode* choice = Choice(node);
  for (std::int32_t i = 0; i < choice->count; ++i) MarkupNodeFree(choice->alternatives[i].tree);
  if (choice->alternatives != choice->inlineAlternatives) FreeCoreMemory(choice->alternatives);
  choice->alternatives = nullptr;
  choice->capacity = 0;
  choice->count = 0;
}

std::int32_t ChoiceEdgeSpacing(MarkupNode* node, std::int32_t side, std::int32_t* offset, std::int32_t* textAscent) {
  MarkupNode* tree = ChoiceSelected(node, nullptr);
  if (tree == nullptr) {
    *textAscent = 0;
    return 1;
  }
  return MarkupClassOf(tree)->edgeSpacing(tree, side, offset, textAscent);
}

// Every entry is marked stale because the context may have changed; only the selected one is laid
// out now and cleared. The others wait until they are selected and drawn or measured.
std::int32_t ChoiceMeasure(MarkupNode* node, TextDrawContext* context) {
  const MarkupMetrics old = node->metrics;
  ChoiceNode* choice = Choice(node);
  for (std::int32_t i = 0; i < choice->count; ++i) choice->alternatives[i].dirty = 1;
  MarkupNode* tree = ChoiceSelected(node, nullptr);
  if (tree == nullptr) {
    node->metrics = MarkupMetrics{};
  } else {
    MarkupMarkSubtreeDirty(tree);
    MarkupLayout(tree, context);
    choice->alternatives[choice->selected - 1].dirty = 0;
    ChoiceTakeAlternativeExtent(node, tree);
  }
  return MetricsDiffer(&old, &node->metrics) ? 1 : 0;
}

// A match with a non-null tree proves that the selected index is in range, so the entry may be
// read after it.
bool ChoiceShowsLaidOut(const MarkupNode* node, const MarkupNode* tree) {
  const ChoiceNode* choice = Choice(node);
  return tree != nullptr && ChoiceSelected(node, nullptr) == tree && choice->alternatives[choice->selected - 1].dirty == 0;
}

void ChoiceTakeAlternativeExtent(MarkupNode* node, const MarkupNode* tree) {
  node->metrics = tree->metrics;
  node->metrics.positions = 1;
}

void ChoiceDraw(MarkupNode* node, TextDrawContext* context) {
  ChoiceNode* choice = Choice(node);
  MarkupNode* tree = ChoiceSelected(node, nullptr);
  if (tree == nullptr) return;
  ChoiceAlternative& entry = choice->alternatives[choice->selected - 1];
  // The index was switched after the last measure. The node keeps the extent measured then; only
  // the tree is laid out.
  if (entry.dirty != 0) {
    MarkupMarkSubtreeDirty(tree);
    MarkupLayout(tree, context);
    entry.dirty = 0;
  }
  MarkupDraw(tree, context);
}

// Reads the selected index in hex, an optional "x" with the node's value, then the alternatives:
// "2x10" selects the second and sets the value to 16.
[[nodiscard]] ResultCode ChoiceParse(std::int32_t kind, MarkupNode** node, MarkupParser* parser, MarkupNode* parent) {
  const std::uint32_t selected = MarkupReadHex(&parser->cursor);
  std::uint32_t value = 0;
  if (*parser->cursor == 'x') {
    ++parser->cursor;
    value = MarkupReadHex(&parser->cursor);
  }
  const ResultCode created = MarkupParseCreate(kind, node, parent);
  if (created != kMarkupParseOk) return created;
  (*node)->value = static_cast<std::int32_t>(value);
  ResultCode worst = kMarkupParseOk;
  while (*parser->cursor == '<') {
    MarkupNode* tree = nullptr;
    ResultCode result = MarkupParseElement(&tree, parser, nullptr);
    if (result <= kMarkupParseWarning && ChoiceAppendAlternative(*node, tree) == 0) {
      MarkupNodeFree(tree);
      result = kMarkupParseOutOfMemory;
    }
    if (result > kMarkupParseWarning) {
      MarkupNodeFree(*node);
      *node = nullptr;
      return result;
    }
    if (result > worst) worst = result;
  }
  // Checked once the alternatives are counted, and unsigned, so that a huge number is refused
  // instead of turning negative in the cast. 0 passes and selects nothing.
  if (selected > static_cast<std::uint32_t>(Choice(*node)->count)) {
    MarkupNodeFree(*node);
    *node = nullptr;
    return kMarkupParseSyntaxError;
  }
  Choice(*node)->selected = static_cast<std::int32_t>(selected);
  return worst;
}

void ChoiceWriteAttributes(const MarkupNode* node, MarkupWriter* writer, std::int32_t phase, std::int32_t) {
  if (phase != kMarkupWriteOpen) return;
  MarkupWriterPutHex(writer, static_cast<std::uint32_t>(Choice(node)->selected));
  if (node->value != 0) {
    MarkupWriterPutChar(writer, 'x');
    MarkupWriterPutHex(writer, static_cast<std::uint32_t>(node->value));
  }
}

// A copy keeps every alternative and the one selected, so that a text holding live values can be
// duplicated for editing and split at a line break.
std::int32_t ChoiceCopy(MarkupNode* copy, const MarkupNode* source) {
  const ChoiceNode* from = Choice(source);
  for (std::int32_t i = 0; i < from->count; ++i) {
    const MarkupNode* original = from->alternatives[i].tree;
    MarkupNode* tree = original != nullptr ? MarkupCopyTree(original) : nullptr;
    // A null alternative is copied as a null entry, so that the indices in the copy still match
    // the source.
    if (original != nullptr && tree == nullptr) return 0;
    if (ChoiceAppendAlternative(copy, tree) == 0) {
      MarkupNodeFree(tree);
      return 0;
    }
  }
  Choice(copy)->selected = from->selected;
  return 1;
}

std::int32_t ChoiceNeedsGrouping(MarkupNode* node) { return MarkupNeedsGrouping(ChoiceSelected(node, nullptr)); }
