// Building several objects as one undoable step (the images of a transformation, a tool's
// results): all of them are made, or none.
#include "core/foundation/memory.h"
#include "core/model/graph/construction_batch.h"
#include "core/model/graph/construction_rules.h"
#include "core/model/graph/graph_walks.h"
#include "core/model/graph/object_updates.h"
#include "core/model/graph/object_visibility.h"
#include "core/model/graph/selection.h"
#include "core/model/graph/sketches.h"
#include "core/model/graph/undo_log.h"
#include "core/model/objects/caption_placement.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/sketch_record.h"

namespace {

struct BatchItem {
  ObjectRecord* object;
  CreationStatus status;
  bool selectIt;  // shown and highlightable when made: selected once the step is recorded
};

// Runs from the last item to the first, so an object goes before an earlier one it may be built
// on. With made = 3 the indexes are 2, 1, 0.
void UndoItems(const BatchItem* items, std::int32_t made, BatchUndoItem undoItem, void* context) {
  for (std::int32_t j = made; j-- > 0;) undoItem(j, context, items[j].object, items[j].status);
}

// The lists run through the objects' own chainLink, so an object can stand in only one of them at
// a time. Clearing the link first ends the list at the new tail.
void Append(ObjectRecord* object, ObjectRecord** head, ObjectRecord** tail, std::uint32_t* count) {
  object->chainLink = nullptr;
  if (*head == nullptr) {
    *head = object;
  } else {
    (*tail)->chainLink = object;
  }
  *tail = object;
  ++*count;
}

// The items shown and highlightable when made become the selection.
void SelectItems(const BatchItem* items, std::int32_t count, bool select) {
  if (!select) return;
  DeselectAll();
  for (std::int32_t i = 0; i < count; ++i) {
    if (items[i].selectIt && !IsSelected(items[i].object)) SelectObject(items[i].object);
  }
}

}  // namespace

// Takes back one item according to its status: a new object is deselected and its area invalidated
// while it still exists, then deleted; an existing one that was shown again is hidden again. With
// another status the object is left alone.
void UndoBatchItem(std::int32_t, void*, ObjectRecord* object, CreationStatus status) {
  if (status == kCreatedNew) {
    if (IsSelected(object)) DeselectObject(object);
    InvalidateObject(object);
    DeleteSketchObject(object, IsInSketch(object), true);
  } else if ((status & kReusedShownAgain) != 0) {
    SetObjectHidden(object, kHiddenByUser);
  }
}

// Works in three stages: make the items, sort them into chained lists while hiding parents, then
// record the step and select. A failure after the first item is made goes through undoItem, and
// the items array is freed on each way out once allocated. The result is the last item, or null
// when the batch was not built.
ObjectRecord* ConstructObjectBatch(bool select, bool hideParent, std::int32_t count, BatchMakeItem makeItem,
                                   BatchUndoItem undoItem, void* context, std::int32_t stepName,
                                   std::int16_t stepVariant) {
  if (count <= 0) return nullptr;
  auto* items = AllocCoreRecords<BatchItem>(static_cast<std::size_t>(count), kMemoryZeroFill);
  if (items == nullptr) return nullptr;
  std::int32_t made = 0;
  {
    // The value texts, captions and buttons the items make are placed by one index of the
    // obstacles, kept while they are made.
    const CaptionPlacementScope placing;
    for (; made < count; ++made) {
      // Preset so that a maker need only write the status when it did not create a new object.
      CreationStatus status = kCreatedNew;
      ObjectRecord* object = makeItem(made, context, &status);
      if (object == nullptr) break;
      items[made] = {object, status, false};
      // New objects are computed here, since the sorting below reads their defined flag and
      // bounds.
      if (status == kCreatedNew) UpdateObject(object, nullptr, true);
    }
  }
  // If the third of five makers fails, made is 2 and items 1 and 0 are taken back.
  if (made < count) {
    UndoItems(items, made, undoItem, context);
    FreeCoreMemory(items);
    return nullptr;
  }

  SketchRecord* sketch = CurrentSketch;
  ObjectRecord* created = nullptr;
  ObjectRecord* createdTail = nullptr;
  ObjectRecord* shown = nullptr;
  ObjectRecord* shownTail = nullptr;
  ObjectRecord* hiddenParents = nullptr;
  ObjectRecord* hiddenTail = nullptr;
  std::uint32_t createdCount = 0;
  std::uint32_t shownCount = 0;
  std::uint32_t hiddenCount = 0;
  for (std::int32_t i = 0; i < count; ++i) {
    ObjectRecord* object = items[i].object;
    if (object->defined != 0 && object->hidden == kShown) {
      items[i].selectIt = select && ActiveRules->objectClass(object->objectClass).hasHighlight != 0;
      UnionObjectBounds(&sketch->updateRect, object);
    }
    if ((items[i].status & kReusedShownAgain) != 0) {
      Append(object, &shown, &shownTail, &shownCount);
    } else if (items[i].status == kCreatedNew) {
      Append(object, &created, &createdTail, &createdCount);
    }
    ObjectRecord* parent0 = ObjectParent(object, 0);
    // A parent shared by several items is chained once, because hiding it makes this test fail for
    // the next item.
    if (hideParent && parent0 != nullptr && parent0->hidden == kShown) {
      Append(parent0, &hiddenParents, &hiddenTail, &hiddenCount);
      SetObjectHidden(parent0, kHiddenReplacedByImage);
    }
  }

  if (stepName != kBatchNoUndoStep && createdCount + shownCount != 0) {
    // A negative stepName, such as kBatchNameFromSelection, falls back to kUndoNameConstruct;
    // kBatchNoUndoStep, negative as well, was ruled out above.
    UndoNameSpec name{static_cast<std::uint16_t>(stepName >= 0 ? stepName : kUndoNameConstruct), stepVariant, false,
                      nullptr};
    // A non-empty list is one chunk: three objects created, none shown and one hidden make 2.
    const int chunks = (createdCount != 0) + (shownCount != 0) + (hiddenCount != 0);
    const std::size_t payload = UndoObjectListSize(kUndoCreated, createdCount) +
                                UndoObjectListSize(kUndoShown, shownCount) + UndoObjectListSize(kUndoHidden, hiddenCount);
    std::uint8_t* cursor = nullptr;
    UndoRecord* record = NewUndoRecord(&name, chunks, payload, &cursor);
    if (record == nullptr) {
      // Nothing of the step may stay: the hidden parents come back, the items go, and the
      // selection, not yet touched, stays as it was.
      for (ObjectRecord* parent = hiddenParents; parent != nullptr; parent = parent->chainLink) {
        SetObjectHidden(parent, kShown);
      }
      UndoItems(items, count, undoItem, context);
      FreeCoreMemory(items);
      return nullptr;
    }
    // The returned cursor is the place for the next list, within the payload sized above from the
    // same counts.
    if (createdCount != 0) cursor = PutUndoObjectList(cursor, createdCount, created, kUndoCreated);
    if (shownCount != 0) cursor = PutUndoObjectList(cursor, shownCount, shown, kUndoShown);
    if (hiddenCount != 0) cursor = PutUndoObjectList(cursor, hiddenCount, hiddenParents, kUndoHidden);
    SelectItems(items, count, select);
    // A step named from the selection is named from the one the batch leaves.
    if (stepVariant == kUndoVariantDerived) SetUndoRecordVariant(record, SelectionUndoVariant());
    CommitUndoRecord(record);
  } else {
    SelectItems(items, count, select);
  }
  ObjectRecord* last = items[count - 1].object;
  FreeCoreMemory(items);
  return last;
}
