#include "core/tools/interaction/delete_selection.h"

#include <cstdint>

#include "core/foundation/pointer_list.h"
#include "core/model/graph/selection.h"
#include "core/model/graph/undo_log.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/object_record.h"
#include "core/model/sketch/sketch_record.h"
#include "core/services/views.h"
#include "core/tools/custom_tools/script_view.h"

[[nodiscard]] ResultCode DeleteSelection() {
  if (CurrentSketch == nullptr || CurrentSketch->selectionHead == nullptr) return kResultSuccess;
  if (!ConfirmDeleteWhileStepping()) return kResultSuccess;
  // The selection is copied first: deleting an object takes it out of the selection.
  std::uint32_t count = 0;
  PointerList selected = 0;
  if (!SelectionToPointerList(&count, &selected, 0)) {
    PointerListFree(&selected);
    return kResultOutOfMemory;
  }
  // Every selected object leaves: the selection goes in one pass, not a search for each.
  DeselectAll();
  ObjectRecord* first = nullptr;
  ObjectRecord* last = nullptr;
  bool collected = true;
  // One batch for the whole selection: a parent of many selected objects has its children list
  // closed once, not once for each of them.
  ChildListBatch batch;
  for (std::uint32_t i = 0; i < count && collected; ++i) {
    auto* object = static_cast<ObjectRecord*>(PointerListAt(selected, i));
    // A dependent of an object deleted before it has already left.
    if (object != nullptr && IsInSketch(object)) collected = CollectObjectsToDelete(object, &first, &last, &batch);
  }
  batch.Finish();
  ResultCode result = collected ? kResultSuccess : kResultOutOfMemory;
  if (collected && first != nullptr) {
    const UndoNameSpec name{kUndoNameDelete, kUndoVariantDerived, false, nullptr};
    result = RecordObjectsUndo(&name, first, kUndoDeleted, false);
  }
  if (result != kResultSuccess) {
    // Without its step nothing is deleted: the objects come back, and so does the selection.
    RestoreDeletionChain(first);
    for (std::uint32_t i = 0; i < count; ++i) {
      auto* object = static_cast<ObjectRecord*>(PointerListAt(selected, i));
      if (object != nullptr && IsInSketch(object) && !IsSelected(object)) SelectObject(object);
    }
  }
  PointerListFree(&selected);
  UpdateSketchViews(false);
  return result;
}
