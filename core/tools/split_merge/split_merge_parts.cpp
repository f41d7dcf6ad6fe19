// The words of split and merge changes, the tests of the objects the commands take, and playing
// a new step forwards as it is committed.
#include "core/tools/split_merge/split_merge_parts.h"

#include "core/foundation/pointer_list.h"
#include "core/model/graph/construction_rules.h"
#include "core/model/graph/dependency_order.h"
#include "core/model/graph/distinct_parents.h"
#include "core/model/graph/equivalent_objects.h"
#include "core/model/graph/marks.h"
#include "core/model/graph/object_creation.h"
#include "core/model/graph/object_labels.h"
#include "core/model/graph/object_membership.h"
#include "core/model/graph/object_updates.h"
#include "core/model/graph/object_visibility.h"
#include "core/model/graph/selection.h"
#include "core/model/graph/sketches.h"
#include "core/model/graph/undo_log.h"
#include "core/model/objects/object_categories.h"
#include "core/model/objects/path_interface.h"
#include "core/model/objects/points.h"
#include "core/model/objects/polygons.h"
#include "core/model/sketch/core_messages.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/sketch_record.h"

namespace split_merge_parts {

RealPoint GetPosition(const std::uint8_t* at) {
  RealPoint point{};
  std::memcpy(&point.h, at, sizeof(double));
  std::memcpy(&point.v, at + sizeof(double), sizeof(double));
  return point;
}
void SetPosition(std::uint8_t* at, RealPoint point) {
  std::memcpy(at, &point.h, sizeof(double));
  std::memcpy(at + sizeof(double), &point.v, sizeof(double));
}

std::uint32_t Flags(const ObjectRecord* object) { return ActiveRules->construction(object->constructionIndex).flags; }
bool IsPoint(const ObjectRecord* object) { return object != nullptr && object->objectClass == kPointClass; }
bool IsFreePoint(const ObjectRecord* object) {
  return IsPoint(object) && object->constructionIndex == IndependentObjectConstruction;
}
bool IsDetachablePoint(const ObjectRecord* object) {
  return IsPoint(object) && (Flags(object) & kDetachablePoint) != 0;
}
bool IsPath(const ObjectRecord* object) {
  return object != nullptr && ActiveRules->categoryIsA(object->category, kPathObjectCategory);
}

// The selection newest first; at most the given number of its objects.
Objects SelectedObjects(std::size_t most) {
  Objects selected;
  for (ObjectRecord* each = CurrentSketch->selectionHead; each != nullptr && selected.size() < most;
       each = each->selectionLink) {
    selected.push_back(each);
  }
  return selected;
}

// The object's children, each once, in the order of their first listing. A child listed for
// several of its parent slots is told apart by the visit stamp, so the cost is one pass.
Objects UniqueChildren(const ObjectRecord* object) {
  std::uint32_t count = 0;
  auto** items = reinterpret_cast<ObjectRecord**>(PointerListItems(object->children, &count));
  Objects children;
  children.reserve(count);
  const std::uint32_t stamp = ++CurrentSketch->visitGeneration;
  for (std::uint32_t i = 0; i < count; ++i) {
    if (items[i]->visitStamp == stamp) continue;
    items[i]->visitStamp = stamp;
    children.push_back(items[i]);
  }
  return children;
}

bool HasParent(const ObjectRecord* object, const ObjectRecord* parent) {
  return PointerListIndexOf(object->parents, parent) >= 0;
}

void SetParentAt(ObjectRecord* object, std::uint32_t slot, ObjectRecord* parent) {
  PointerListData(object->parents)[slot] = parent;
  ++CurrentSketch->structureCounter;
}

void PutBackInLayer(ObjectRecord* object) {
  RemoveFromDrawLayer(object);
  InsertInDrawLayer(object);
}

void SelectShown(ObjectRecord* object) {
  if (IsInSketch(object) && object->hidden == kShown && object->defined != 0 && !IsSelected(object)) {
    SelectObject(object);
  }
}

void RefreshCategoriesAndLabels(ObjectRecord* object) {
  RefreshPolygonCategories(object);
  RefreshDependentLabels(object);
}

// Plays a new record forwards and makes it the newest step; a record that could not be played
// (memory ran out, every change already taken back) is freed instead.
ResultCode PlayAndCommit(UndoRecord* record) {
  const ResultCode result = PlayUndoRecordChunks(record, false);
  if (result != kResultSuccess) {
    // Nothing of the step stays done; the record is released as an undone one.
    FreeUndoRecord(record, true, nullptr);
    return result;
  }
  CommitUndoRecord(record);
  return kResultSuccess;
}

std::int16_t CategoryVariant(std::int32_t category, bool plural) {
  return static_cast<std::int16_t>(2 * (category - 1) + (plural ? 1 : 0));
}

}  // namespace split_merge_parts
