// Hiding, showing and deleting objects.
#include "core/foundation/memory.h"
#include "core/foundation/core_state_registry.h"
#include "core/model/graph/construction_rules.h"
#include "core/model/graph/marks.h"
#include "core/model/graph/object_labels.h"
#include "core/model/graph/object_creation.h"
#include "core/model/graph/object_membership.h"
#include "core/model/graph/object_updates.h"
#include "core/model/graph/object_visibility.h"
#include "core/model/graph/selection.h"
#include "core/model/graph/sketches.h"
#include "core/model/graph/undo_log.h"
#include "core/model/objects/caption_placement.h"
#include "core/model/sketch/command_groups.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/sketch_record.h"

namespace {

ObjectActivityStopper ActivityStopper = nullptr;
CORE_STATE(ActivityStopper);
HiddenStateWatcher Watcher = nullptr;
CORE_STATE(Watcher);
HiddenStateSettler Settler = nullptr;
CORE_STATE(Settler);
int HiddenBatchDepth = 0;
CORE_STATE(HiddenBatchDepth);

}  // namespace

void SetObjectActivityStopper(ObjectActivityStopper stopper) { ActivityStopper = stopper; }

void StopObjectActivity(ObjectRecord* object) {
  if (ActivityStopper != nullptr) ActivityStopper(object);
}

void SetHiddenStateWatcher(HiddenStateWatcher watcher, HiddenStateSettler settler) {
  Watcher = watcher;
  Settler = settler;
}
bool HasHiddenStateWatcher() { return Watcher != nullptr; }

HiddenStateBatch::HiddenStateBatch() { ++HiddenBatchDepth; }

HiddenStateBatch::~HiddenStateBatch() {
  // Batches nest, so only the end of the outermost one brings the depth back to 0 and runs the
  // settler, once for the whole group.
  if (--HiddenBatchDepth == 0 && Settler != nullptr) Settler();
}

namespace {

// The step of one object hidden or shown, holding the value it has while hidden; null when out
// of memory.
UndoRecord* NewHidingStep(ObjectRecord* object, std::int32_t hidden, std::int32_t before) {
  UndoNameSpec name{static_cast<std::uint16_t>(hidden != kShown ? kUndoNameHide : kUndoNameShow),
                    static_cast<std::int16_t>(2 * object->category - 2), false, nullptr};
  std::uint8_t* cursor = nullptr;
  UndoRecord* undo = NewUndoRecord(&name, 1, kUndoHiddenEntrySize, &cursor);
  if (undo == nullptr) return nullptr;
  cursor = PutUndoChunkHeader(cursor, hidden != kShown ? kUndoHidden : kUndoShown, kUndoHiddenEntrySize);
  // The entry needs the hidden value whichever way the step goes: hiding stores the new value,
  // while showing stores the one from before, since the new one is only kShown.
  PutUndoHiddenEntry(cursor, object, hidden != kShown ? hidden : before);
  return undo;
}

}  // namespace

[[nodiscard]] ResultCode SetObjectHiddenAsStep(ObjectRecord* object, std::int32_t hidden) {
  // The record is made before anything changes, so running out of memory leaves the object as it
  // was; it is committed only once the change is done.
  UndoRecord* undo = NewHidingStep(object, hidden, object->hidden);
  if (undo == nullptr) return kResultOutOfMemory;
  SetObjectHidden(object, hidden);
  CommitUndoRecord(undo);
  return kResultSuccess;
}

void SetObjectHidden(ObjectRecord* object, std::int32_t hidden) {
  // An object outside the sketch only gets the field: hiddenCount takes it in when
  // InsertObjectInSketch links it.
  if (!IsInSketch(object)) {
    object->hidden = static_cast<std::int16_t>(hidden);
    return;
  }
  SketchRecord* sketch = CurrentSketch;
  if (sketch == FrontSketch) MarkCommandGroupDirty(kGroupGrid);
  InvalidateObject(object);
  const std::int16_t before = object->hidden;
  object->hidden = static_cast<std::int16_t>(hidden);
  NoteCaptionObjectShownOrHidden(object);
  // The count moves only on entering or leaving kHiddenByUser, so hiding an object twice counts it
  // once.
  if (hidden == kHiddenByUser && before != kHiddenByUser) ++sketch->hiddenCount;
  if (hidden != kHiddenByUser && before == kHiddenByUser && sketch->hiddenCount > 0) --sketch->hiddenCount;
  // The recompute is unstamped, so changeStamp stays the same and a label already laid out is not
  // placed again.
  if (hidden == kShown && object->evaluationOverride == kNoEvaluationOverride) UpdateObject(object, nullptr, false);
  InvalidateObject(object);
  // A change from one hidden value to another is not reported; the second argument tells the
  // watcher that a batch is open and the settler will follow.
  if (Watcher != nullptr && (before == kShown) != (hidden == kShown)) Watcher(object, HiddenBatchDepth > 0);
}

namespace {

void UnlinkForDeleting(ObjectRecord* object) {
  ReleaseObjectLabel(object);
  // A deleted object must not stay behind in the selection list.
  if (IsSelected(object) && CurrentSketch != nullptr) DeselectObject(object);
  UnlinkFromParents(object);
}

void FreeUnlinkedObject(ObjectRecord* object, bool freeLists) {
  UpdateMarksForObject(object, kMarkEventDeleted);
  const ClassRow row = ActiveRules->objectClass(object->objectClass);
  if (row.destroy != nullptr) row.destroy(object);
  if (freeLists) {
    PointerListFree(&object->parents);
    PointerListFree(&object->children);
    PointerListFree(&object->data);
  }
  FreeObjectRecord(object);
}

}  // namespace

// The order matters: unlinking also deselects, and RemoveObjectFromSketch asserts that the object
// is not selected. That call stops the object's activity itself, so the other branch has to do it
// here. The record is freed last, after the steps that still read it.
void DeleteSketchObject(ObjectRecord* object, bool inSketch, bool freeLists) {
  UnlinkForDeleting(object);
  if (inSketch) {
    RemoveObjectFromSketch(object);
  } else {
    StopObjectActivity(object);
  }
  FreeUnlinkedObject(object, freeLists);
}

// The object must already be out of the object list and its layer ring, because nothing here
// unlinks it from them.
void FreeObjectKeptForUndo(ObjectRecord* object) {
  UnlinkForDeleting(object);
  FreeUnlinkedObject(object, true);
}
