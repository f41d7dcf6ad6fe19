/*
 * Keeps the parts of a merged text that show another object's label or value up to date. Each such
 * part is a choice node whose value packs a parent number and an item number;
 * CollectLiveReferences lists these nodes in a flat table of pointer slots, and
 * RefreshLiveReferences walks the table, asks the source's providers for the item's text and puts
 * it in as the node's single alternative. The table has to be sized from CountLiveReferences and
 * filled before a refresh, and collected again when the tree is replaced, since its rows point
 * into the tree.
 */
#include "core/text/objects/live_references.h"

#include <cstdint>

#include "core/foundation/core_state_registry.h"
#include "core/foundation/memory.h"
#include "core/foundation/pointer_list.h"
#include "core/geometry/geometry_math.h"
#include "core/model/graph/graph_walks.h"
#include "core/model/graph/object_text_layout.h"
#include "core/model/objects/construction_tables.h"
#include "core/model/objects/merged_text_slots.h"
#include "core/model/objects/object_classes.h"
#include "core/model/objects/points.h"
#include "core/model/objects/text_objects.h"
#include "core/model/sketch/object_label_block.h"
#include "core/model/sketch/object_record.h"
#include "core/text/markup/choice.h"
#include "core/text/markup/markup_kinds.h"
#include "core/text/markup/markup_normalize.h"
#include "core/text/markup/markup_text.h"
#include "core/text/objects/measurement_providers.h"
#include "core/text/objects/object_label_markup.h"
#include "core/text/markup/stack.h"
#include "core/text/markup/style_span.h"

namespace {

// The item number sits in the upper 16 bits and the parent number in the bits of the mask below,
// which must not reach into the item's.
constexpr std::int32_t kItemShift = 16;
constexpr std::int32_t kParentMask = kLastReferencedParent;

// Classes whose objects offer their label to merged texts: the geometric ones and buttons.
bool OffersLabel(std::int32_t objectClass) {
  // The first test is a range, so it depends on the numeric order of the classes between these
  // two.
  return (objectClass >= kPointClass && objectClass <= kCurveClass) || objectClass == kAxisClass ||
         objectClass == kActionButtonClass || objectClass == kArcClass || objectClass == kArcInteriorClass;
}

bool LabelHasItems(ObjectRecord*) { return false; }
// Both items show the same label: item 0 without its font, to blend with the text around it, and
// item 1 wrapped in the object's own text style.
std::int32_t LabelItemCount(ObjectRecord*) { return 2; }
void LabelItemInfo(ObjectRecord*, std::int32_t, std::int32_t* refreshOnRecompute, std::int32_t* dropOnInvalidate) {
  *refreshOnRecompute = 0;
  *dropOnInvalidate = 1;
}

// The providers of the classes that offer only their label, in the provider table's word order.
constexpr TextProviderTable kLabelProviders{LabelHasItems, LabelItemCount, LabelItemInfo, LabelItemMarkup};

std::int32_t ReferencedParent(const MarkupNode* node) { return node->value & kParentMask; }
// Shifted as unsigned, so an item with its top bit set comes back positive: 0x8000 gives 32768,
// not -32768.
std::int32_t ReferencedItem(const MarkupNode* node) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(node->value) >> kItemShift);
}

// Parents are numbered from 1. A choice whose number is 0 or above the parent count is an ordinary
// choice and is left alone.
bool IsReferenceNode(const MarkupNode* node, std::int32_t parentCount) {
  if (node->kind != kMarkupChoice) return false;
  const std::int32_t parent = ReferencedParent(node);
  return parent >= 1 && parent <= parentCount;
}

// The walk of Count and Collect, in the tree's order: references are visited, other choices
// passed by, and the children of every other node entered; by sibling and parent links, so that
// it needs no stack.
template <typename Visit>
void WalkReferences(MarkupNode* root, std::int32_t parentCount, Visit& visit) {
  for (MarkupNode* node = root; node != nullptr;) {
    const bool reference = IsReferenceNode(node, parentCount);
    // The visitor may empty the node's alternatives, because the walk does not enter a choice
    // afterwards.
    if (reference) visit(node);
    if (!reference && node->kind != kMarkupChoice && node->firstChild != nullptr) {
      node = node->firstChild;
      continue;
    }
    while (node != root && node->next == nullptr) node = node->parent;
    // Stopping at root keeps the walk inside the given tree even when root has siblings.
    node = node != root ? node->next : nullptr;
  }
}

// The count is in slots, not rows; null means that there is no table.
void** TableSlots(const ObjectRecord* object, std::uint32_t* count) {
  return PointerListItems(TextData(object)->references, count);
}

// The order of the slots must match LiveReferenceAt, and SetEntryStamp relies on the stamp being
// slot 3. The two numbers are stored as pointer values and are not to be dereferenced.
void WriteEntry(void** slots, std::int32_t index, const LiveReferenceEntry& entry) {
  void** row = slots + index * kLiveReferenceSlots;
  row[0] = entry.source;
  row[1] = reinterpret_cast<void*>(static_cast<std::intptr_t>(entry.item));
  row[2] = entry.node;
  row[3] = reinterpret_cast<void*>(static_cast<std::uintptr_t>(entry.stamp));
}

void SetEntryStamp(ObjectRecord* object, std::int32_t index, std::uint32_t stamp) {
  std::uint32_t count = 0;
  void** slots = TableSlots(object, &count);
  slots[index * kLiveReferenceSlots + 3] = reinterpret_cast<void*>(static_cast<std::uintptr_t>(stamp));
}

void RemoveAlternatives(MarkupNode* node) {
  while (ChoiceCount(node) > 0) ChoiceRemoveAlternative(node, 1);
}

// The rendered text of the entry's item, ready to go into its node; null on failure.
MarkupNode* RenderItem(const TextProviderTable* providers, const LiveReferenceEntry& entry) {
  std::int32_t dropFont = 0;
  std::int32_t oneLine = 0;
  std::int32_t wrap = 0;
  std::int32_t fresh = 0;
  TextStyle style{};
  MarkupNode* tree = providers->itemMarkup(entry.source, entry.item, &dropFont, &oneLine, &wrap, &style, &fresh);
  if (tree == nullptr) return nullptr;
  // A tree that is not fresh still belongs to the provider, so it must be copied before it can go
  // into another tree. A fresh one is ours and is freed once the copy has replaced it.
  if (dropFont != 0 || oneLine != 0 || fresh == 0) {
    MarkupNode* copy = CopyMarkupWithoutFontStyle(tree, dropFont != 0, oneLine != 0);
    if (fresh != 0) MarkupNodeFree(tree);
    tree = copy;
    if (tree == nullptr) return nullptr;
  }
  if (wrap != 0) {
    MarkupNode* span = WrapInStyleSpan(tree, &style);
    if (span == nullptr) {
      MarkupNodeFree(tree);
      return nullptr;
    }
    tree = span;
  }
  return tree;
}

// The span being written by the font-dropping callback, which must not take it again.
const MarkupNode* SpanBeingWritten = nullptr;
CORE_STATE(SpanBeingWritten);

std::int32_t WriteSpanWithoutFont(const MarkupNode* node, MarkupWriter* writer, const MarkupWriteOptions* options) {
  // Returning 0 leaves the node to the normal writer. Without the second test the MarkupSerialize
  // call below would come back here for the same span without end.
  if (node->kind != kMarkupSpan || node == SpanBeingWritten) return 0;
  // The span's own record is changed only while it is written, and put back at once.
  auto* span = const_cast<StyleSpanNode*>(MarkupPrivate<StyleSpanNode>(node));
  const TextStyle saved = span->style;
  span->style.fields[kStyleFont] = 0;
  span->style.fields[kStyleSize] = 0;
  // Spans can nest: an inner one takes over the marker while it is written and then gives it back
  // to the outer one.
  const MarkupNode* outer = SpanBeingWritten;
  SpanBeingWritten = node;
  const std::int32_t written = MarkupSerialize(node, writer->out, options);
  SpanBeingWritten = outer;
  span->style = saved;
  // The refusal is passed on through the writer, and 1 still reports the node as dealt with so
  // that it is not written again.
  if (written < 0) {
    writer->refused = true;
    return 1;
  }
  // In the measuring pass there is no buffer, and only the count advances.
  if (writer->out != nullptr) writer->out += written;
  writer->count += written;
  return 1;
}

bool MergedHiddenAndUnreferenced(ObjectRecord* object) { return IsHiddenUnreferenced(object); }

void UpdateMergedSlot(ObjectRecord* object, ObjectRecord**) { UpdateMergedText(object); }

constexpr MergedTextRoutines kMergedTextRoutines{UpdateMergedSlot, UpdateTextMergedToPoint, CountLiveReferences,
                                                 CollectLiveReferences};

}  // namespace

// Parent 2 and item 3 give (3 << 16) | 2 = 196610. An item that needs more than 16 bits loses its
// upper ones.
std::int32_t LiveReferenceValue(std::int32_t parent, std::int32_t item) {
  return static_cast<std::int32_t>((static_cast<std::uint32_t>(item) << kItemShift) |
                                   (static_cast<std::uint32_t>(parent) & kParentMask));
}

// A class's own table wins over the measurement, calculation and label-only ones. Null means that
// the object cannot be the source of a live reference.
const TextProviderTable* ObjectTextProviders(const ObjectRecord* object) {
  if (object == nullptr || !IsObjectClass(object->objectClass)) return nullptr;
  const TextProviderTable* own = ObjectClassTable[object->objectClass].valueTextProviders;
  if (own != nullptr) return own;
  if (object->objectClass == kMeasurementClass) return MeasurementTextProviders();
  if (object->objectClass == kCalculationClass) return CalculationTextProviders();
  return OffersLabel(object->objectClass) ? &kLabelProviders : nullptr;
}

MarkupNode* LabelItemMarkup(ObjectRecord* object, std::int32_t item, std::int32_t* dropFont, std::int32_t* oneLine,
                            std::int32_t* wrap, TextStyle* style, std::int32_t* fresh) {
  *fresh = 1;
  *oneLine = 0;
  *dropFont = item == 0 ? 1 : 0;
  *wrap = item == 0 ? 0 : 1;
  *style = ObjectTextStyle(object)->style;
  return ObjectLabelMarkup(object, nullptr, kLabelAlone, false);
}

// The node starts without alternatives, which is what makes the next refresh render it. The parent
// number counts from 1 and must be the place of source among the text's parents.
MarkupNode* NewLiveReferenceNode(const ObjectRecord* source, std::int32_t parent, std::int32_t item) {
  if (ObjectTextProviders(source) == nullptr) return nullptr;
  return MarkupNodeNew(kMarkupChoice, nullptr, LiveReferenceValue(parent, item));
}

std::int32_t CountLiveReferences(ObjectRecord* object) {
  const TextObjectPart* data = TextData(object);
  std::int32_t found = 0;
  auto count = [&found](MarkupNode*) { ++found; };
  WalkReferences(data->markup, PointerListLength(object->parents), count);
  // The result is a number of table slots: three references need 3 * kLiveReferenceSlots.
  return found * kLiveReferenceSlots;
}

void CollectLiveReferences(ObjectRecord* object) {
  TextObjectPart* data = TextData(object);
  std::uint32_t slotCount = 0;
  void** slots = TableSlots(object, &slotCount);
  const std::int32_t rows = slots != nullptr ? slotCount / kLiveReferenceSlots : 0;
  std::int32_t filled = 0;
  auto collect = [&](MarkupNode* node) {
    // Done even for a node that no longer fits in the table. An emptied choice is rendered at the
    // next refresh, whatever its stamp.
    RemoveAlternatives(node);
    if (filled >= rows) return;
    // Parent numbers count from 1 and ObjectParent from 0, so reference 1 reads parent 0.
    const LiveReferenceEntry entry{ObjectParent(object, static_cast<std::uint32_t>(ReferencedParent(node) - 1)),
                                   ReferencedItem(node), node, 0};
    WriteEntry(slots, filled++, entry);
  };
  WalkReferences(data->markup, PointerListLength(object->parents), collect);
  // Rows left over are blanked, so none keeps a pointer to a node of an earlier tree; a refresh
  // passes over blank rows.
  for (std::int32_t i = filled; i < rows; ++i) WriteEntry(slots, i, LiveReferenceEntry{nullptr, 0, nullptr, 0});
}

std::int32_t LiveReferenceCount(const ObjectRecord* object) {
  std::uint32_t count = 0;
  if (TableSlots(object, &count) == nullptr) return 0;
  return count / kLiveReferenceSlots;
}

// The index must be below LiveReferenceCount, which also counts blank rows.
LiveReferenceEntry LiveReferenceAt(const ObjectRecord* object, std::int32_t index) {
  std::uint32_t count = 0;
  void** row = TableSlots(object, &count) + index * kLiveReferenceSlots;
  return LiveReferenceEntry{static_cast<ObjectRecord*>(row[0]),
                            static_cast<std::int32_t>(reinterpret_cast<std::intptr_t>(row[1])),
                            static_cast<MarkupNode*>(row[2]),
                            static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(row[3]))};
}

namespace {

// The providers of a live reference's source and what they say of its item (refresh when the
// source changes, drop when texts are invalidated); null for an empty entry or a source
// without providers.
const TextProviderTable* EntryItemInfo(const LiveReferenceEntry& entry, std::int32_t* refresh, std::int32_t* drop) {
  if (entry.source == nullptr || entry.node == nullptr) return nullptr;
  const TextProviderTable* providers = ObjectTextProviders(entry.source);
  if (providers == nullptr) return nullptr;
  *refresh = 0;
  *drop = 0;
  providers->itemInfo(entry.source, entry.item, refresh, drop);
  return providers;
}

}  // namespace

// Returns false when an item's text could not be made or put in; the remaining references are
// still handled. Blank rows and sources without providers do not count as failures.
bool RefreshLiveReferences(ObjectRecord* object, bool check) {
  bool rendered = false;
  bool whole = true;
  const std::int32_t count = LiveReferenceCount(object);
  for (std::int32_t i = 0; i < count; ++i) {
    const LiveReferenceEntry entry = LiveReferenceAt(object, i);
    std::int32_t refresh = 0;
    std::int32_t drop = 0;
    const TextProviderTable* providers = EntryItemInfo(entry, &refresh, &drop);
    if (providers == nullptr) continue;
    // Only items that ask for refreshing follow the source's stamp. The label items do not, so
    // they are rendered only when their choice is empty.
    const bool stale = check && refresh != 0 && entry.source->changeStamp != entry.stamp;
    if (ChoiceCount(entry.node) != 0 && !stale) {
      SetEntryStamp(object, i, entry.stamp - 1);
      continue;
    }
    SetEntryStamp(object, i, entry.source->changeStamp);
    MarkupNode* tree = RenderItem(providers, entry);
    if (tree == nullptr) {
      whole = false;
      continue;
    }
    // The item's text goes one level below the reference: it keeps to the levels left there.
    std::int32_t levels = 1;
    // Counts the reference and its ancestors: a reference directly below the root gives 2, leaving
    // kMarkupMaxDepth - 2 levels for the text.
    for (const MarkupNode* up = entry.node->parent; up != nullptr; up = up->parent) ++levels;
    // With no level left the text is dropped without reporting a failure, since another attempt
    // would meet the same depth.
    if (levels >= kMarkupMaxDepth) {
      MarkupNodeFree(tree);
      continue;
    }
    tree = MarkupFlattenBeyondDepth(tree, kMarkupMaxDepth - levels);
    if (tree == nullptr) {
      whole = false;
      continue;
    }
    // The new text is added before the old one is removed, so a failure here leaves the old text
    // showing.
    if (ChoiceAppendAlternative(entry.node, tree) == 0) {
      MarkupNodeFree(tree);
      whole = false;
      continue;
    }
    // Two alternatives mean that the old text is still number 1; once it is gone the new one takes
    // that number, which is then selected.
    if (ChoiceCount(entry.node) == 2) ChoiceRemoveAlternative(entry.node, 1);
    MarkupSetAlignmentOrChoice(entry.node, 1);
    MarkupMarkDirty(entry.node);
    rendered = true;
  }
  // One layout serves all the references rendered in this pass.
  if (rendered) RelayoutObjectText(object, false);
  return whole;
}

// Copies by writing the tree as text and parsing it again, which lets the writer's options and the
// span callback drop fonts and line breaks on the way.
MarkupNode* CopyMarkupWithoutFontStyle(const MarkupNode* tree, bool dropFont, bool oneLine) {
  if (tree == nullptr) return nullptr;
  const MarkupWriteOptions options{nullptr, dropFont ? WriteSpanWithoutFont : nullptr,
                                   static_cast<std::uint16_t>(kMarkupWriteChosenOnly |
                                                              (oneLine ? kMarkupWriteOneLine : 0))};
  // The first pass only measures. The second must use the same options, or the text would not fit
  // the length allocated for it.
  const std::int32_t length = MarkupSerialize(tree, nullptr, &options);
  if (length < 0) return nullptr;
  auto* text = static_cast<char*>(AllocCoreMemory(static_cast<std::size_t>(length) + 1, 0));
  if (text == nullptr) return nullptr;
  MarkupSerialize(tree, text, &options);
  text[length] = '\0';
  MarkupExpandContext context{nullptr, nullptr, kMarkupIgnoreLineBreaks};
  MarkupNode* copy = nullptr;
  // Results 0 and 1 are both accepted; a higher one counts as failure.
  if (MarkupParse(&copy, text, &context) > 1) copy = nullptr;
  FreeCoreMemory(text);
  // The copy has no wrap width, so a caption's single line is no longer a stack: beside other
  // text it sits on their baseline, where a stack would put what follows it half a line lower.
  return copy != nullptr ? MarkupNormalize(copy, nullptr) : nullptr;
}

void UpdateMergedText(ObjectRecord* object) {
  if (!MergedHiddenAndUnreferenced(object)) (void)RefreshLiveReferences(object, true);
}

void UpdateTextMergedToPoint(ObjectRecord* object, ObjectRecord** parents) {
  const ShortPoint at = ToShortPoint(PointPosition(parents[0]));
  if (MergedHiddenAndUnreferenced(object)) return;
  (void)RefreshLiveReferences(object, true);
  // Read after the refresh, because a new layout can change the size of the text.
  const std::int32_t width = object->bounds.right - object->bounds.left;
  const std::int32_t height = object->bounds.bottom - object->bounds.top;
  object->bounds.left = static_cast<std::int16_t>(at.h - width / 2);
  object->bounds.top = static_cast<std::int16_t>(at.v - height / 2);
  // Right and bottom are derived from the new left and top, so odd sizes survive the halving:
  // width 41 at 100 gives 80 to 121.
  object->bounds.right = static_cast<std::int16_t>(object->bounds.left + width);
  object->bounds.bottom = static_cast<std::int16_t>(object->bounds.top + height);
}

void InstallLiveReferences() { SetMergedTextRoutines(&kMergedTextRoutines); }
