/*
 * Changes a coordinate system's grid form in two halves. ChangeGridForm decides whether the form
 * is possible and packs the target values into a GridFormChunk, which it commits as one undo step.
 * ReplayGridFormChange then exchanges the chunk's values with those of the system and its unit
 * point, so the first performance and later undos and redos run the same code. The unit point
 * takes part only when the plan gives it another construction.
 */
#include "core/model/graph/grid_form_change.h"

#include <cstring>
#include <utility>

#include "core/foundation/memory.h"
#include "core/model/graph/graph_walks.h"
#include "core/model/graph/motion_analysis.h"
#include "core/model/graph/object_updates.h"
#include "core/model/graph/object_visibility.h"
#include "core/model/graph/selection.h"
#include "core/model/graph/undo_log.h"
#include "core/model/objects/construction_tables.h"
#include "core/model/objects/coordinate_systems.h"
#include "core/model/objects/points.h"
#include "core/model/sketch/command_groups.h"
#include "core/model/sketch/core_messages.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/object_record.h"
#include "core/model/sketch/sketch_record.h"

namespace {


// What a change does beyond the form: the unit point's new construction and hidden state.
struct UnitPointChange {
  // Null means that only the form and the system's hidden state change; the other fields are then
  // not read.
  ObjectRecord* point = nullptr;
  std::int32_t construction = 0;
  std::int32_t hidden = 0;
  std::int32_t select = 0;
};

void ChangeUnitPoint(UnitPointChange* change, ObjectRecord* axis, std::int32_t construction, std::int32_t hidden,
                     std::int32_t select) {
  // The unit point is the axis's second parent. Where that is null the change stays without a
  // point.
  change->point = ObjectParent(axis, 1);
  change->construction = construction;
  change->hidden = hidden;
  change->select = select;
}

// Whether the form is possible for the system, and what it changes besides the form.
bool PlanGridForm(ObjectRecord* a, ObjectRecord* b, std::int32_t form, UnitPointChange* change) {
  const std::int32_t first = a->constructionIndex;
  const std::int32_t second = b->constructionIndex;
  switch (form) {
    case kPolarGrid: return true;
    case kSquareGrid:
      // These axes allow a square grid with no change to a unit point, but a rectangular one is
      // refused below.
      if (first == AxisOfUnitCircleConstruction) return true;
      if (first == AxisWithUnitObjectConstruction) {
        // An axis with its own unit object beside one through the origin: the second axis's unit
        // point becomes derived from the axes. With any other second axis the form changes alone.
        if (second == AxisThroughOriginConstruction) {
          ChangeUnitPoint(change, b, VerticalUnitPointFromAxesConstruction, kHiddenReplacedByImage, 0);
        }
        return true;
      }
      if (first != AxisThroughOriginConstruction || second != AxisThroughOriginConstruction) return false;
      // A unit point that is already derived from points needs no change, so none is planned.
      if (ObjectParent(b, 1) != nullptr &&
          ObjectParent(b, 1)->constructionIndex != VerticalUnitPointFromPointsConstruction) {
        ChangeUnitPoint(change, b, VerticalUnitPointFromPointsConstruction, kHiddenReplacedByImage, 0);
      }
      return true;
    case kRectangularGrid:
      if (first == AxisThroughOriginConstruction) {
        // Back to a free unit point: it is shown, and the first replay selects it.
        ChangeUnitPoint(change, b, VerticalUnitPointAlongPointsConstruction, kShown, 1);
        return true;
      }
      if (first == AxisWithUnitObjectConstruction) {
        if (second != AxisWithUnitObjectConstruction) {
          ChangeUnitPoint(change, b, VerticalUnitPointAlongAxesConstruction, kShown, 1);
        }
        return true;
      }
      return false;
    default: return false;
  }
}

void SetHiddenWhenDifferent(ObjectRecord* object, std::int32_t hidden) {
  if (object->hidden != hidden) SetObjectHidden(object, hidden);
}

// Tells which branch a replay takes: a derived unit point is computed from its parents, any other
// gets the position kept in the chunk.
bool IsDerivedUnitPoint(std::int32_t construction) {
  return construction == VerticalUnitPointFromPointsConstruction ||
         construction == VerticalUnitPointFromAxesConstruction;
}

}  // namespace

bool ChangeGridForm(ObjectRecord* system, std::int32_t form, bool test) {
  const CoordinateSystemData* data = CoordinateSystemOf(system);
  ObjectRecord* a = data != nullptr ? ObjectParent(system, 0) : nullptr;
  ObjectRecord* b = data != nullptr ? ObjectParent(system, 1) : nullptr;
  if (a == nullptr || b == nullptr) return false;
  UnitPointChange change;
  if (form == data->gridForm) {
    // Choosing the form the grid has only shows a hidden grid again.
    if (test || system->hidden == kShown) return true;
  } else if (!PlanGridForm(a, b, form, &change)) {
    return false;
  }
  // The position is read and set as a point's, so any other object is refused here, before a step
  // exists.
  if (change.point != nullptr && !IsPointObject(change.point)) return false;
  if (test) return true;

  const UndoNameSpec name{static_cast<std::uint16_t>(kGridFormChunkBase + form), kUndoVariantNone, false, nullptr};
  std::uint8_t* cursor = nullptr;
  UndoRecord* record = NewUndoRecord(&name, 1, sizeof(GridFormChunk), &cursor);
  if (record == nullptr) {
    (void)AlertByCode(kResultOutOfMemory, false);  // OK is the only answer
    return false;
  }
  GridFormChunk chunk{};
  chunk.system = system;
  chunk.form = form;
  // A form change also shows a hidden grid; the exchange in the replay keeps the former state, so
  // undo hides it again.
  chunk.systemHidden = kShown;
  chunk.unitPoint = change.point;
  if (change.point != nullptr) {
    // The present position goes in, so a point that becomes free on the first replay stays where
    // it stands.
    chunk.position = PointPosition(change.point);
    chunk.unitHidden = change.hidden;
    chunk.construction = change.construction;
    chunk.selectUnitPoint = change.select;
  }
  cursor = PutUndoChunkHeader(cursor, static_cast<std::uint8_t>(kGridFormChunkBase + form), sizeof chunk);
  std::memcpy(cursor, &chunk, sizeof chunk);
  const ResultCode performed = CommitAndPerformUndoRecord(record);
  if (performed == kResultSuccess) return true;
  (void)AlertByCode(performed, false);  // OK is the only answer
  return false;
}

[[nodiscard]] ResultCode ReplayGridFormChange(bool, std::uint32_t length, std::uint8_t* data) {
  // Checked before the copy, which would otherwise read past a shorter chunk.
  if (length != sizeof(GridFormChunk)) return kResultDamagedUndoRecord;
  GridFormChunk chunk;
  std::memcpy(&chunk, data, sizeof chunk);
  ObjectRecord* system = chunk.system;
  auto* grid = ObjectClassData<CoordinateSystemData>(system);
  const bool formChanged = grid->gridForm != chunk.form;
  std::swap(grid->gridForm, chunk.form);
  ShortRect* area = &CurrentSketch->updateRect;
  // Hidden objects add nothing to the area, so the bounds are joined before and after the
  // exchange; whichever side is shown gets redrawn.
  UnionObjectBounds(area, system);
  const std::int32_t systemHidden = system->hidden;
  SetHiddenWhenDifferent(system, chunk.systemHidden);
  chunk.systemHidden = systemHidden;
  UnionObjectBounds(area, system);

  if (ObjectRecord* point = chunk.unitPoint) {
    // Read before the construction changes, since recomputing the point moves it; undo needs the
    // old place.
    const RealPoint position = PointPosition(point);
    const std::int32_t hidden = point->hidden;
    SetHiddenWhenDifferent(point, chunk.unitHidden);
    chunk.unitHidden = hidden;
    std::swap(point->constructionIndex, chunk.construction);
    // The swap has been made, so this asks about the construction the point has now.
    if (IsDerivedUnitPoint(point->constructionIndex)) {
      UpdateObject(point, area, true);
    } else {
      SetPointPosition(point, chunk.position, 1, nullptr);
      // Cleared once used and written back with the chunk, so a later redo leaves the selection
      // alone.
      if (chunk.selectUnitPoint == 1) {
        DeselectAll();
        SelectObject(point);
        chunk.selectUnitPoint = 0;
      }
    }
    chunk.position = position;
    point->chainLink = nullptr;
    UpdatePlanEntry* plan = nullptr;
    // What depends on the point follows its new position; the plan is freed here once applied.
    if (PlanDependentUpdate(point, &plan)) {
      ApplyUpdatePlan(plan, area, false);
      FreeCoreMemory(plan);
    }
  }
  // A replay that only shows or hides the grid skips this.
  if (formChanged) {
    MarkCommandGroupDirty(kGroupSnapping);
    MarkCommandGroupDirty(kGroupSelection);
    GridSpacing(grid);
  }
  // The chunk now holds the former values. Without this write the next replay would apply the same
  // values again instead of reversing them.
  std::memcpy(data, &chunk, sizeof chunk);
  return kResultSuccess;
}
