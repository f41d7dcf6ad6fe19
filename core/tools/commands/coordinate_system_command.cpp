#include "core/tools/commands/coordinate_system_command.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "core/foundation/pointer_list.h"
#include "core/foundation/result_code.h"
#include "core/model/graph/construction_batch.h"
#include "core/model/graph/marks.h"
#include "core/model/graph/object_creation.h"
#include "core/model/graph/object_updates.h"
#include "core/model/graph/object_visibility.h"
#include "core/model/graph/parented_construction.h"
#include "core/model/graph/selection.h"
#include "core/model/graph/undo_log.h"
#include "core/model/objects/construction_tables.h"
#include "core/model/objects/object_categories.h"
#include "core/model/objects/object_classes.h"
#include "core/model/objects/points.h"
#include "core/model/sketch/command_groups.h"
#include "core/model/sketch/core_messages.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/preferences.h"
#include "core/model/sketch/sketch_record.h"
#include "core/model/sketch/units.h"
#include "core/services/views.h"
#include "core/tools/commands/coordinate_system_visibility.h"
#include "core/tools/commands/menu_predicates.h"

namespace {

constexpr ResultCode kAnotherSystem = 127;
constexpr ResultCode kAnotherSystemOrShowHidden = 128;
constexpr std::uint32_t kUnitPointWords = 2;
constexpr std::int32_t kHorizontal = 1;
constexpr std::int32_t kVertical = 0;

enum SystemPiece : std::int32_t { kOrigin, kUnitH, kAxisX, kUnitV, kAxisY, kGrid, kPieceCount };

struct SystemPlan {
  ObjectRecord* origin;  // the selected point that is the origin, or null for a new one
  ObjectRecord* unitPoint;  // the selected point that is the first unit point, or null for a new one
  ObjectRecord* unitObjects[2];  // the selected segments or distance measurements, or null
  ObjectRecord* circle;  // the selected circle both axes lie on, or null
  std::int32_t form;
  double scaleH;  // pixels per unit where no object gives the unit
  double scaleV;  // the vertical one, other than scaleH only on a rectangular grid
  RealPoint centre;
  SystemPiece steps[kPieceCount];  // the pieces the batch makes, in order
  std::int32_t stepCount;
  ObjectRecord* made[kPieceCount];
};

ObjectRecord* Construct(std::int32_t construction, std::initializer_list<ObjectRecord*> parents,
                        std::uint32_t words, void* attributes, CreationStatus* status) {
  const CreatedObject made = ConstructFromParents(construction, attributes, parents, words);
  if (made.object != nullptr) *status = made.status;
  return made.object;
}

ObjectRecord* NewOrigin(RealPoint at) {
  ObjectTemplate origin{};
  origin.objectClass = kPointClass;
  origin.category = kOriginPointCategory;
  origin.style = 1;
  ObjectRecord* point = ConstructObjectFromTemplate(&origin, nullptr, 0, 0, nullptr, false).object;
  if (point != nullptr) SetPointPosition(point, at, 1, nullptr);
  return point;
}

// A unit point kept at a stored distance along its axis: computed once, then put at the distance.
ObjectRecord* UnitPointAt(std::int32_t construction, ObjectRecord* parent, RealPoint origin, double dh, double dv,
                          CreationStatus* status) {
  ObjectRecord* point = Construct(construction, {parent}, kUnitPointWords, nullptr, status);
  if (point != nullptr) {
    UpdateObject(point, nullptr, true);
    SetPointPosition(point, RealPoint{origin.h + dh, origin.v + dv}, 1, nullptr);
  }
  return point;
}

ObjectRecord* MakeAxis(const SystemPlan* plan, std::int32_t horizontal, CreationStatus* status) {
  ObjectRecord* const* made = plan->made;
  ObjectRecord* unitObject = plan->unitObjects[horizontal != 0 ? 0 : 1];
  if (plan->circle != nullptr) return Construct(AxisOfUnitCircleConstruction, {plan->circle}, 0, &horizontal, status);
  if (unitObject != nullptr) {
    return Construct(AxisWithUnitObjectConstruction, {made[kOrigin], unitObject}, 0, &horizontal, status);
  }
  ObjectRecord* unitPoint = made[horizontal != 0 ? kUnitH : kUnitV];
  return Construct(AxisThroughOriginConstruction, {made[kOrigin], unitPoint}, 0, &horizontal, status);
}

// The vertical unit follows the horizontal one (and is not shown), except on a rectangular grid
// of unit points, where it is a point of its own on the vertical axis.
ObjectRecord* MakeVerticalUnit(const SystemPlan* plan, CreationStatus* status) {
  ObjectRecord* const* made = plan->made;
  if (plan->unitObjects[0] != nullptr) {
    ObjectRecord* point = Construct(VerticalUnitPointFromAxesConstruction, {made[kAxisX]}, 0, nullptr, status);
    if (point != nullptr) SetObjectHidden(point, kHiddenReplacedByImage);
    return point;
  }
  if (plan->form == kRectangularGrid) {
    return UnitPointAt(VerticalUnitPointAlongPointsConstruction, made[kUnitH], PointPosition(made[kOrigin]), 0,
                       -plan->scaleV, status);
  }
  ObjectRecord* point =
      Construct(VerticalUnitPointFromPointsConstruction, {made[kUnitH]}, kUnitPointWords, nullptr, status);
  if (point != nullptr) SetObjectHidden(point, kHiddenReplacedByImage);
  return point;
}

ObjectRecord* MakePiece(std::int32_t index, void* context, CreationStatus* status) {
  auto* plan = static_cast<SystemPlan*>(context);
  ObjectRecord** made = plan->made;
  const SystemPiece piece = plan->steps[index];
  ObjectRecord* object = nullptr;
  switch (piece) {
    case kOrigin:
      if (plan->origin != nullptr) {
        *status = kReusedExisting;
        object = plan->origin;
      } else {
        object = NewOrigin(plan->centre);
      }
      break;
    case kUnitH:
      if (plan->unitPoint != nullptr) {
        *status = kReusedExisting;
        object = plan->unitPoint;
        break;
      }
      object = UnitPointAt(HorizontalUnitPointConstruction, made[kOrigin], PointPosition(made[kOrigin]), plan->scaleH,
                           0, status);
      break;
    case kAxisX: object = MakeAxis(plan, kHorizontal, status); break;
    case kUnitV: object = MakeVerticalUnit(plan, status); break;
    case kAxisY: object = MakeAxis(plan, kVertical, status); break;
    case kGrid: {
      std::int32_t form = plan->form;
      object = Construct(CoordinateSystemOfAxesConstruction, {made[kAxisX], made[kAxisY]}, 0, &form, status);
      break;
    }
    default: break;
  }
  made[piece] = object;
  return object;
}

// Pixels per unit: one of the sketch's length unit, taken ten times over until it is ten pixels.
double UnitScale() {
  double scale = SketchLengthUnit() == kUnitPixels ? 1.0 : PixelsPerUnit[SketchLengthUnit()];
  if (scale <= 0) scale = 1.0;
  while (scale < 10) scale *= 10;
  return scale;
}

// Shrinks the plan's scales until x and y, plus ten percent, fit in half the window each way.
// Both axes take the smaller scale (a square grid) unless that leaves one axis showing more than
// ten times the units of the other; then the grid turns rectangular and each axis keeps its own.
void FitScales(SystemPlan* plan, const ShortRect& window, double fitX, double fitY) {
  constexpr double kMargin = 1.1;
  constexpr double kMostUnitsRatio = 10;
  const double halves[2] = {(window.right - window.left) / 2.0, (window.bottom - window.top) / 2.0};
  const double fits[2] = {fitX, fitY};
  if (halves[0] <= 0 || halves[1] <= 0) return;
  double units[2] = {};
  bool tooFew = false;
  for (int axis = 0; axis < 2; ++axis) {
    const double wanted = std::isfinite(fits[axis]) && fits[axis] > 0 ? fits[axis] : 0;
    const double shown = halves[axis] / plan->scaleH;
    tooFew = tooFew || shown < wanted;
    units[axis] = std::max(shown, kMargin * wanted);
  }
  if (!tooFew) return;
  const double scales[2] = {halves[0] / units[0], halves[1] / units[1]};
  if (std::max(units[0], units[1]) > kMostUnitsRatio * std::min(units[0], units[1])) {
    plan->form = kRectangularGrid;
    plan->scaleH = scales[0];
    plan->scaleV = scales[1];
    return;
  }
  plan->scaleH = plan->scaleV = std::min(scales[0], scales[1]);
}

bool IsUnitObject(const ObjectRecord* object) {
  return CategoryIsA(object->category, kSegmentCategory) || CategoryIsA(object->category, kDistanceMeasurementCategory);
}

// Reads what the flags name from the selection, oldest selected first (the command's forms use
// at most three objects); false when something named is not there.
bool PlanFromSelection(std::uint32_t flags, SystemPlan* plan) {
  if (flags == 0) return true;
  constexpr int kRead = 3;
  ObjectRecord* newest[kRead] = {};
  int seen = 0;
  for (ObjectRecord* o = CurrentSketch->selectionHead; o != nullptr; o = o->selectionLink) newest[seen++ % kRead] = o;
  const int kept = seen < kRead ? seen : kRead;
  int unitCount = 0;
  for (int i = 0; i < kept; ++i) {
    ObjectRecord* o = newest[(seen - 1 - i) % kRead];
    if ((flags & kSystemOnUnitCircle) != 0) {
      if (plan->circle == nullptr) plan->circle = o;
    } else if (o->objectClass == kPointClass) {
      if ((flags & kSystemAtSelectedPoint) != 0 && plan->origin == nullptr) {
        plan->origin = o;
      } else if ((flags & kSystemSecondPointUnit) != 0 && plan->unitPoint == nullptr) {
        plan->unitPoint = o;
      }
    } else if ((flags & kSystemFirstUnitObject) != 0 && unitCount < 2 && IsUnitObject(o)) {
      plan->unitObjects[unitCount++] = o;
    }
  }
  if ((flags & kSystemOnUnitCircle) != 0) {
    return plan->circle != nullptr && CategoryIsA(plan->circle->category, kCircleCategory);
  }
  if ((flags & kSystemSecondUnitObject) == 0) plan->unitObjects[1] = nullptr;
  if ((flags & kSystemAtSelectedPoint) != 0 && plan->origin == nullptr) return false;
  if ((flags & kSystemSecondPointUnit) != 0 && plan->unitPoint == nullptr) return false;
  if ((flags & kSystemFirstUnitObject) != 0 && plan->unitObjects[0] == nullptr) return false;
  return (flags & kSystemSecondUnitObject) == 0 || plan->unitObjects[1] != nullptr;
}

void PlanSteps(SystemPlan* plan) {
  const auto add = [plan](SystemPiece piece) { plan->steps[plan->stepCount++] = piece; };
  if (plan->circle != nullptr) {
    for (SystemPiece piece : {kAxisX, kAxisY, kGrid}) add(piece);
    return;
  }
  add(kOrigin);
  if (plan->unitObjects[0] == nullptr) add(kUnitH);
  add(kAxisX);
  if (plan->unitObjects[1] == nullptr) add(kUnitV);
  add(kAxisY);
  add(kGrid);
}

}  // namespace

ObjectRecord* BuildCoordinateSystem(std::uint32_t flags, const CoordinateSystemBuild& how) {
  if (CurrentSketch == nullptr) return nullptr;
  const ShortRect& window = CurrentSketch->visibleArea;
  SystemPlan plan{};
  if (!PlanFromSelection(flags, &plan)) return nullptr;
  // Two units of their own make a rectangular grid.
  plan.form = plan.unitObjects[1] != nullptr ? kRectangularGrid : how.gridForm;
  plan.scaleH = plan.scaleV = UnitScale();
  if (flags == 0 && plan.form != kPolarGrid) FitScales(&plan, window, how.fitX, how.fitY);
  plan.centre = RealPoint{(window.left + window.right) / 2.0, (window.top + window.bottom) / 2.0};
  PlanSteps(&plan);
  const UndoRecord* before = CurrentSketch->undoHead;
  ObjectRecord* grid = ConstructObjectBatch(how.select, false, plan.stepCount, MakePiece, UndoBatchItem, &plan,
                                            how.undoable ? kBatchNameFromSelection : kBatchNoUndoStep);
  if (grid == nullptr) return nullptr;
  // The step is named after what it made: the coordinate system.
  if (how.undoable && CurrentSketch->undoHead != before && CurrentSketch->undoHead != nullptr) {
    SetUndoRecordVariant(CurrentSketch->undoHead, static_cast<std::int16_t>(2 * (kCoordinateSystemCategory - 1)));
  }
  (void)SetMarkedRole(kCurrentCoordinateSystemMark, grid, false);  // a grid always takes the role
  return grid;
}

ObjectRecord* BuildStoredCoordinateSystem(std::uint32_t flags, bool polar) {
  return BuildCoordinateSystem(
      flags, CoordinateSystemBuild{.select = false, .undoable = false, .gridForm = polar ? kPolarGrid : kSquareGrid});
}

ResultCode DefineCoordinateSystemCommand(std::uint32_t flags) {
  SystemPlan named{};
  // A selection that no longer holds what the menu offered builds nothing.
  if (CurrentSketch == nullptr || !PlanFromSelection(flags, &named)) return kResultAbandoned;
  if (ObjectRecord* existing = CurrentCoordinateSystem()) {
    const bool hidden = !CoordinateSystemShown(existing);
    if (AskByCode(hidden ? kAnotherSystemOrShowHidden : kAnotherSystem, false, false) != 1) {
      // Showing it is an undo step of its own; without memory for it the system stays hidden.
      if (hidden) {
        const ResultCode shown = SetCoordinateSystemVisible(existing, true);
        if (shown != kResultSuccess) {
          (void)AlertByCode(shown, false);  // a notice: nothing changed
          return shown;
        }
      }
      (void)SetMarkedRole(kCurrentCoordinateSystemMark, existing, false);  // a grid always takes the role
      UpdateSketchViews(false);
      return kResultSuccess;
    }
  }
  ObjectRecord* grid = BuildCoordinateSystem(flags);
  if (grid == nullptr) {
    (void)AlertByCode(kResultOutOfMemory, false);  // a notice: nothing was made
    return kResultOutOfMemory;
  }
  if (flags == 0) {
    DeselectAll();
  } else if (IsSelected(grid)) {
    DeselectObject(grid);
  }
  for (int group : {kGroupGrid, kGroupSnapping}) MarkCommandGroupDirty(group);
  UpdateSketchViews(false);
  return kResultSuccess;
}
