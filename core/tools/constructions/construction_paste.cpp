#include "core/tools/constructions/construction_paste.h"

#include <span>
#include <vector>

#include "core/files/sketch_stream.h"
#include "core/files/streams.h"
#include "core/foundation/growing_array.h"
#include "core/foundation/memory.h"
#include "core/geometry/geometry_math.h"
#include "core/model/graph/construction_rules.h"
#include "core/model/graph/object_updates.h"
#include "core/model/graph/object_visibility.h"
#include "core/model/graph/selection.h"
#include "core/model/graph/sketches.h"
#include "core/model/graph/undo_log.h"
#include "core/model/objects/construction_tables.h"
#include "core/model/objects/object_classes.h"
#include "core/model/sketch/auto_label_counters.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/label_text_extent.h"
#include "core/model/sketch/object_record.h"
#include "core/model/sketch/sketch_record.h"
#include "core/model/transfer/class_data_transfer.h"
#include "core/tools/constructions/paste_placement.h"

namespace {

void TranslateBy(const RealPoint* from, RealPoint* to, std::int32_t count, const void* context) {
  const auto* offset = static_cast<const ShortPoint*>(context);
  for (std::int32_t i = 0; i < count; ++i) {
    to[i].h = from[i].h + offset->h;
    to[i].v = from[i].v + offset->v;
  }
}

// The pasted objects, oldest first, and their common category, gathered in one walk of the
// sketch's list: each walk of 10^5 new records misses the cache about once a record, and the
// array lets the walks after it find each record without waiting for the one before. False when
// memory runs out.
bool GatherPastedObjects(ObjectRecord* first, GrowingArray<ObjectRecord*>* objects, std::int32_t* category) {
  *category = 0;
  for (ObjectRecord* each = first; each != nullptr; each = each->next) {
    *category = objects->Empty() ? each->category : ActiveRules->commonCategory(*category, each->category);
    if (!objects->Append(each)) return false;
  }
  return true;
}

// The step of a paste, made before the pasted objects are placed or selected: the new objects
// and, for its undo, the selection before the paste, oldest first. Null when memory runs out.
UndoRecord* NewPasteStep(const GrowingArray<ObjectRecord*>& objects, std::int32_t category,
                         std::span<ObjectRecord* const> selected) {
  const std::uint32_t count = objects.Count();
  const UndoNameSpec name{kUndoNamePaste, static_cast<std::int16_t>(2 * (category - 1) + (count > 1 ? 1 : 0)), false,
                          nullptr};
  const std::size_t createdBytes = UndoObjectListSize(kUndoCreated, count);
  const std::size_t reselectBytes = selected.empty() ? 0 : UndoListSize(selected.size(), sizeof(ObjectRecord*));
  std::uint8_t* cursor = nullptr;
  UndoRecord* record = NewUndoRecord(&name, selected.empty() ? 1 : 2, createdBytes + reselectBytes, &cursor);
  if (record == nullptr) return nullptr;
  // The list of created objects, as a chain of them would be put.
  cursor = PutUndoList(cursor, kUndoCreated, &objects[0], count, sizeof(ObjectRecord*));
  if (!selected.empty())
    (void)PutUndoList(cursor, kUndoReselect, selected.data(), selected.size(), sizeof(ObjectRecord*));
  return record;
}

// Takes back the objects that follow the old last object, newest first.
void RemovePastedObjects(SketchRecord* sketch, ObjectRecord* before) {
  while (sketch->lastObject != before && sketch->lastObject != nullptr) {
    DeleteSketchObject(sketch->lastObject, true, true);
  }
}

// Records, places, recomputes and selects the objects that follow the old last object. The step
// is made first: when it cannot be made, 100 comes back with nothing else done, and the caller
// takes the objects back, so that the paste and its step happen together or not at all. Then one
// walk moves, recomputes (parents before children, in sketch order), selects and redraws each.
[[nodiscard]] ResultCode FinishPaste(SketchRecord* sketch, ObjectRecord* before, const ShortRect& extent) {
  ObjectRecord* first = before != nullptr ? before->next : sketch->firstObject;
  if (first == nullptr) return kResultSuccess;
  GrowingArray<ObjectRecord*> objects;
  std::int32_t category = 0;
  if (!GatherPastedObjects(first, &objects, &category)) return kResultOutOfMemory;
  SelectionList selection;
  if (!SelectionOldestFirst(sketch, &selection)) return kResultOutOfMemory;
  UndoRecord* step = NewPasteStep(objects, category, selection);
  if (step == nullptr) return kResultOutOfMemory;
  CommitUndoRecord(step);
  DeselectAll();
  const ShortPoint offset = NextPasteOffset(sketch, extent);
  const LabelMeasureScope measuring;  // many labels show the same letters in the same style
  for (std::uint32_t i = 0; i < objects.Count(); ++i) {
    ObjectRecord* object = objects[i];
    const MapPointsRoutine move = ObjectClassTable[object->objectClass].mapPoints;
    const bool constrained = (ConstructionDescriptorTable[object->constructionIndex].flags & kConstrainedPoint) != 0;
    if (move != nullptr && !constrained) move(object, object, TranslateBy, &offset);
    (void)UpdateObject(object, nullptr, true);  // the answer only tells whether it changed
    if (object->hidden == kShown && object->defined != 0) (void)SelectObject(object);  // count not needed
    InvalidateObject(object);
  }
  return kResultSuccess;
}

}  // namespace

[[nodiscard]] ResultCode PasteConstruction(std::uint8_t* block, std::uint32_t size, const ShortRect& extent) {
  SketchRecord* sketch = CurrentSketch;
  if (sketch == nullptr || block == nullptr || size == 0) {
    FreeCoreMemory(block);
    return kDocumentDamaged;
  }
  // The stream reads the caller's block where it lies, and frees it with the stream.
  StreamHandle stream = 0;
  ResultCode result = StreamOpenMemoryBlock(block, size, &stream);
  if (result != kResultSuccess) {
    FreeCoreMemory(block);
    return result;
  }
  // The stream is read once, straight into the sketch. Objects stored without their label take
  // placeholder numbers from the sketch's counters, which a refused paste puts back with the
  // objects it takes away.
  ObjectRecord* before = sketch->lastObject;
  AutoLabelCounter counters[kAutoLabelCategoryCount];
  CopyAutoLabelCounters(counters, sketch->labelCounters);
  const ResultCode appended = AppendToolStream(stream);
  (void)StreamFree(stream);  // a memory stream only gives up its block
  if (appended == kResultSuccess || appended == kNewerDataIgnored) {
    result = FinishPaste(sketch, before, extent);
  } else {
    // Anything less than the whole stream is refused: what was read of it goes again.
    result = IsFatalResult(appended) ? appended : kDocumentDamaged;
  }
  if (result != kResultSuccess) {
    RemovePastedObjects(sketch, before);
    CopyAutoLabelCounters(sketch->labelCounters, counters);
  }
  return result;
}
