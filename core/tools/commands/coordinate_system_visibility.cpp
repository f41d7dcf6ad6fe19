/*
 * Turns a coordinate system's pieces on or off together. PiecesToChange links those not yet in the
 * wanted state through chainLink, and ChangePieces then walks that chain; the recorded path makes
 * its undo step in between, while the old states can still be read. An object has a single
 * chainLink, so chaining the same pieces again overwrites an earlier chain.
 */
#include "core/tools/commands/coordinate_system_visibility.h"

#include "core/foundation/pointer_list.h"
#include "core/model/graph/object_visibility.h"
#include "core/model/graph/selection.h"
#include "core/model/graph/undo_log.h"
#include "core/model/objects/construction_tables.h"
#include "core/model/objects/object_categories.h"
#include "core/model/objects/object_classes.h"
#include "core/model/sketch/command_groups.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/object_record.h"
#include "core/model/sketch/sketch_record.h"

namespace {

constexpr int kMostPieces = ShownSystemStep::kMostPieces;

// Depends on the unit point constructions being numbered in one unbroken run between these two.
bool IsUnitPoint(const ObjectRecord* object) {
  return object->constructionIndex >= HorizontalUnitPointConstruction &&
         object->constructionIndex <= VerticalUnitPointAlongAxesConstruction;
}

// A unit point that only follows the other axis's unit is never shown on its own.
bool FollowsOtherUnit(const ObjectRecord* point) {
  return point->constructionIndex == VerticalUnitPointFromPointsConstruction ||
         point->constructionIndex == VerticalUnitPointFromAxesConstruction;
}

// Whether a shown object other than the system's own kind of pieces is built on the point.
bool UsedElsewhere(const ObjectRecord* point) {
  for (std::uint32_t i = 0; i < PointerListLength(point->children); ++i) {
    const auto* child = static_cast<const ObjectRecord*>(PointerListAt(point->children, i));
    if (child->hidden != kShown) continue;
    // Tested by kind and not by owner: a point shared by two systems is not kept shown by the
    // other one's axes.
    if (child->objectClass == kAxisClass || child->objectClass == kCoordinateSystemClass || IsUnitPoint(child)) continue;
    return true;
  }
  return false;
}

struct Pieces {
  ObjectRecord* list[kMostPieces];
  int count = 0;
  // Null, a repeated object and one past the limit are dropped, so callers add without testing.
  // Repeats matter: linking A, X, B, X would reset X's link and lose B from the chain.
  void Add(ObjectRecord* object) {
    if (object == nullptr || count == kMostPieces) return;
    for (int i = 0; i < count; ++i) {
      if (list[i] == object) return;
    }
    list[count++] = object;
  }
};

// The grid comes first, then each axis followed by its points. Two axes through one origin, each
// with its own unit point, give grid, axis, origin, unit, axis, unit: six, which fills the list
// exactly.
Pieces PiecesOf(ObjectRecord* system) {
  Pieces pieces;
  pieces.Add(system);
  for (std::uint32_t i = 0; i < 2 && i < PointerListLength(system->parents); ++i) {
    ObjectRecord* axis = ObjectParent(system, i);
    if (axis == nullptr || axis->objectClass != kAxisClass) continue;
    pieces.Add(axis);
    const std::int32_t construction = axis->constructionIndex;
    // The origin is parent 0 of the first axis; the second axis is not asked for one.
    if (i == 0 && (construction == AxisThroughOriginConstruction || construction == AxisWithUnitObjectConstruction)) {
      pieces.Add(ObjectParent(axis, 0));
    }
    if (construction == AxisThroughOriginConstruction) {
      ObjectRecord* unit = ObjectParent(axis, 1);
      if (unit != nullptr && !FollowsOtherUnit(unit)) pieces.Add(unit);
    }
  }
  return pieces;
}

}  // namespace

// Looks only at the grid and its direct parents, so an origin or unit point hidden by itself does
// not count.
bool CoordinateSystemShown(const ObjectRecord* system) {
  if (system == nullptr || system->hidden != kShown) return false;
  for (std::uint32_t i = 0; i < PointerListLength(system->parents); ++i) {
    const ObjectRecord* axis = ObjectParent(system, i);
    if (axis != nullptr && axis->hidden != kShown) return false;
  }
  return true;
}

namespace {

// The pieces whose visibility changes, chained through their chain links.
ObjectRecord* PiecesToChange(ObjectRecord* system, bool show) {
  const Pieces pieces = PiecesOf(system);
  ObjectRecord* chain = nullptr;
  ObjectRecord* tail = nullptr;
  for (int i = 0; i < pieces.count; ++i) {
    ObjectRecord* object = pieces.list[i];
    // Leaves out what is already as wanted: a shown piece when showing, a hidden one when hiding.
    if ((object->hidden == kShown) == show) continue;
    if (!show && object->objectClass == kPointClass && UsedElsewhere(object)) continue;
    object->chainLink = nullptr;
    if (tail == nullptr) chain = object; else tail->chainLink = object;
    tail = object;
  }
  return chain;
}

void ChangePieces(ObjectRecord* chain, bool show) {
  for (ObjectRecord* object = chain; object != nullptr; object = object->chainLink) {
    if (IsSelected(object)) DeselectObject(object);
    SetObjectHidden(object, show ? kShown : kHiddenByUser);
  }
  if (chain != nullptr) MarkCommandGroupDirty(kGroupGrid);
}

}  // namespace

ObjectRecord* ChangeCoordinateSystemVisibility(ObjectRecord* system, bool show) {
  ObjectRecord* chain = PiecesToChange(system, show);
  ChangePieces(chain, show);
  return chain;
}

ResultCode SetCoordinateSystemVisible(ObjectRecord* system, bool show, ShownSystemStep* made) {
  // Cleared before any return, so that a call with nothing to change or no memory leaves a null
  // record, which TakeBackShownSystem ignores.
  if (made != nullptr) *made = ShownSystemStep{};
  ObjectRecord* chain = PiecesToChange(system, show);
  if (chain == nullptr) return kResultSuccess;
  // The step is made first: without memory for it nothing changes. Its entries hold the value
  // each piece has while hidden, which is the same before the change and after it.
  std::uint32_t count = 0;
  for (ObjectRecord* object = chain; object != nullptr; object = object->chainLink) ++count;
  const std::uint8_t type = show ? kUndoShown : kUndoHidden;
  const UndoNameSpec name{show ? kUndoNameShow : kUndoNameHide,
                          static_cast<std::int16_t>(2 * (kCoordinateSystemCategory - 1)), false, nullptr};
  std::uint8_t* cursor = nullptr;
  UndoRecord* record = NewUndoRecord(&name, 1, UndoObjectListSize(type, count), &cursor);
  if (record == nullptr) return kResultOutOfMemory;
  (void)PutUndoObjectList(cursor, count, chain, type);  // the only chunk
  if (made != nullptr) {
    made->record = record;
    // Has to run before ChangePieces: when showing, each piece's own hidden value is read here and
    // would be overwritten by the change.
    for (ObjectRecord* object = chain; object != nullptr && made->count < ShownSystemStep::kMostPieces;
         object = object->chainLink) {
      made->pieces[made->count] = object;
      made->hidden[made->count++] = show ? object->hidden : kShown;
    }
  }
  ChangePieces(chain, show);
  CommitUndoRecord(record);
  return kResultSuccess;
}

void TakeBackShownSystem(ShownSystemStep* step) {
  // A step that is no longer the head has later steps built on it, so it is left alone. After a
  // take-back the cleared step makes a second call do nothing.
  if (step->record == nullptr || CurrentSketch->undoHead != step->record) return;
  UnlinkUndoRecord(step->record);
  FreeUndoRecord(step->record, false, nullptr);
  for (int i = 0; i < step->count; ++i) SetObjectHidden(step->pieces[i], step->hidden[i]);
  MarkCommandGroupDirty(kGroupGrid);
  if (CurrentSketch == FrontSketch) MarkCommandGroupDirty(kGroupUndo);
  *step = ShownSystemStep{};
}
