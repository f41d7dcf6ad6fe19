#include "core/tools/commands/coordinate_system_command.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "core/foundation/result_code.h"
#include "core/model/graph/construction_batch.h"
#include "core/model/graph/marks.h"
#include "core/model/graph/object_creation.h"
#include "core/model/graph/parented_construction.h"
#include "core/foundation/pointer_list.h"
#include "core/model/graph/object_updates.h"
#include "core/model/graph/object_visibility.h"
#include "core/model/graph/selection.h"
#include "core/model/objects/construction_tables.h"
#include "core/model/objects/coordinate_systems.h"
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
#include "core/tools/commands/menu_predicates.h"

namespace {

constexpr ResultCode kAnotherSystem = 127;
constexpr ResultCode kAnotherSystemOrShowHidden = 128;
constexpr std::uint32_t kUnitPointWords = 2;

enum SystemPiece : std::int32_t { kOrigin, kUnitH, kAxisX, kUnitV, kAxisY, kGrid, kPieceCount };

struct SystemPlan {
  ObjectRecord* given;  // the selected point that is the origin, or null
  double scale;         // pixels per unit
  std::int32_t form;    // of the grid
  RealPoint centre;
  ObjectRecord* made[kPieceCount];
};

ObjectRecord* Construct(std::int32_t construction, std::initializer_list<ObjectRecord*> parents,
                        std::uint32_t words, void* attributes, CreationStatus* status) {
  const CreatedObject made = ConstructFromParents(construction, attributes, parents, words);
  if (made.object != nullptr) *status = made.status;
  return made.object;
}

ObjectRecord* MakePiece(std::int32_t index, void* context, CreationStatus* status) {
  auto* plan = static_cast<SystemPlan*>(context);
  ObjectRecord** made = plan->made;
  std::int32_t horizontal = index == kAxisX ? 1 : 0;
  std::int32_t form = plan->form;
  ObjectRecord* object = nullptr;
  switch (index) {
    case kOrigin:
      if (plan->given != nullptr) {
        *status = kReusedExisting;
        object = plan->given;
        break;
      }
      {
        ObjectTemplate origin{};
        origin.objectClass = kPointClass;
        origin.category = kOriginPointCategory;
        origin.style = 1;
        const CreatedObject created = ConstructObjectFromTemplate(&origin, nullptr, 0, 0, nullptr, false);
        object = created.object;
        if (object != nullptr) SetPointPosition(object, plan->centre, 1, nullptr);
      }
      break;
    case kUnitH:
      object = Construct(HorizontalUnitPointConstruction, {made[kOrigin]}, kUnitPointWords, nullptr, status);
      if (object != nullptr) {
        UpdateObject(object, nullptr, true);
        const RealPoint at = PointPosition(made[kOrigin]);
        SetPointPosition(object, RealPoint{at.h + plan->scale, at.v}, 1, nullptr);
      }
      break;
    case kAxisX: object = Construct(AxisThroughOriginConstruction, {made[kOrigin], made[kUnitH]}, 0, &horizontal, status); break;
    case kUnitV:
      object = Construct(VerticalUnitPointFromPointsConstruction, {made[kUnitH]}, kUnitPointWords, nullptr, status);
      // A square grid's vertical unit follows the horizontal one and is not shown.
      if (object != nullptr) SetObjectHidden(object, kHiddenReplacedByImage, false);
      break;
    case kAxisY: object = Construct(AxisThroughOriginConstruction, {made[kOrigin], made[kUnitV]}, 0, &horizontal, status); break;
    case kGrid: object = Construct(CoordinateSystemOfAxesConstruction, {made[kAxisX], made[kAxisY]}, 0, &form, status); break;
    default: break;
  }
  made[index] = object;
  return object;
}

// Pixels per unit: one of the sketch's length unit, taken ten times over until it is ten pixels.
double UnitScale() {
  double scale = SketchLengthUnit() == kUnitPixels ? 1.0 : PixelsPerUnit[SketchLengthUnit()];
  if (scale <= 0) scale = 1.0;
  while (scale < 10) scale *= 10;
  return scale;
}

// The scale at which x and y, with a tenth to spare, show inside the window's half extents; the
// axes share the smaller one, so the grid stays square.
double FittedScale(double scale, const ShortRect& window, double fitX, double fitY) {
  constexpr double kMargin = 1.1;
  double fitted = scale;
  const double halves[2] = {(window.right - window.left) / 2.0, (window.bottom - window.top) / 2.0};
  const double wanted[2] = {fitX, fitY};
  for (int axis = 0; axis < 2; ++axis) {
    if (halves[axis] <= 0 || wanted[axis] <= 0 || !std::isfinite(wanted[axis])) continue;
    const double shown = halves[axis] / scale;
    if (shown >= wanted[axis]) continue;
    fitted = std::min(fitted, halves[axis] / std::max(shown, kMargin * wanted[axis]));
  }
  return fitted;
}

ObjectRecord* FirstSelectedPoint() {
  ObjectRecord* oldest = nullptr;
  for (ObjectRecord* o = CurrentSketch->selectionHead; o != nullptr; o = o->selectionLink) {
    if (o->objectClass == kPointClass) oldest = o;
  }
  return oldest;
}

void ShowSystem(ObjectRecord* system) {
  if (system->hidden != kShown) SetObjectHidden(system, kShown, true);
  for (std::uint32_t i = 0; i < PointerListLength(system->parents); ++i) {
    ObjectRecord* axis = ObjectParent(system, i);
    if (axis->hidden != kShown) SetObjectHidden(axis, kShown, true);
  }
}

}  // namespace

ObjectRecord* BuildCoordinateSystem(std::uint32_t flags, double fitX, double fitY, std::int32_t gridForm) {
  const ShortRect& window = CurrentSketch->visibleArea;
  SystemPlan plan{};
  plan.given = (flags & kSystemAtSelectedPoint) != 0 ? FirstSelectedPoint() : nullptr;
  plan.scale = gridForm == kPolarGrid ? UnitScale() : FittedScale(UnitScale(), window, fitX, fitY);
  plan.form = gridForm;
  plan.centre = RealPoint{(window.left + window.right) / 2.0, (window.top + window.bottom) / 2.0};
  ObjectRecord* grid = ConstructObjectBatch(true, false, kPieceCount, MakePiece, UndoBatchItem, &plan,
                                            kBatchNameFromSelection);
  if (grid == nullptr) return nullptr;
  (void)SetMarkedRole(kCurrentCoordinateSystemMark, grid, false);  // a grid always takes the role
  return grid;
}

int DefineCoordinateSystemCommand(std::uint32_t flags) {
  // Better nothing than a system that ignores the unit the person chose.
  if (CurrentSketch == nullptr || (flags & kSystemFromUnitObjects) != 0) return kResultAbandoned;
  if (ObjectRecord* existing = CurrentCoordinateSystem()) {
    const bool hidden = existing->hidden != kShown;
    if (AskByCode(hidden ? kAnotherSystemOrShowHidden : kAnotherSystem, false, false) != 1) {
      if (hidden) ShowSystem(existing);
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
