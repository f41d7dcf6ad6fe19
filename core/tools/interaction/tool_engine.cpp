#include "core/tools/interaction/tool_engine.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <initializer_list>
#include <iterator>
#include <vector>

#include "core/foundation/core_state_registry.h"
#include "core/foundation/memory.h"
#include "core/foundation/pointer_list.h"
#include "core/model/graph/distinct_parents.h"
#include "core/model/graph/object_creation.h"
#include "core/model/graph/parented_construction.h"
#include "core/model/graph/object_labels.h"
#include "core/model/graph/object_updates.h"
#include "core/model/graph/object_visibility.h"
#include "core/model/graph/selection.h"
#include "core/model/graph/sketches.h"
#include "core/model/graph/undo_log.h"
#include "core/model/objects/construction_tables.h"
#include "core/model/objects/coordinate_systems.h"
#include "core/model/objects/object_categories.h"
#include "core/model/objects/object_classes.h"
#include "core/model/objects/path_interface.h"
#include "core/model/objects/points.h"
#include "core/model/sketch/active_modes.h"
#include "core/model/sketch/core_messages.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/object_draw_flags.h"
#include "core/model/sketch/object_record.h"
#include "core/model/sketch/sketch_activity_hooks.h"
#include "core/model/sketch/sketch_record.h"
#include "core/tools/interaction/custom_tool_in_use.h"
#include "core/tools/interaction/hit_testing.h"
#include "core/tools/interaction/interaction_state.h"
#include "core/tools/interaction/tool_prompt.h"
#include "core/tools/interaction/toolbox.h"

namespace {

// BuiltInToolTable, one row per construction ToolId (4 to 8): the given's category, how many
// points its recipe takes (the object itself counted), and the construction of a path given.
struct BuiltInTool {
  std::int32_t toolId;
  std::int32_t category;
  std::int32_t pointCount;
  std::int32_t pathConstruction;  // -1: a point given
};
//                       tool          category  points  construction
constexpr BuiltInTool kBuiltInTools[] = {
    /* 4 */ {kToolPoint,   kPointCategory,   1, -1},                                    // point
    /* 5 */ {kToolCompass, kCircleCategory,  3, CircleByCentreAndPointConstruction},    // circle
    /* 6 */ {kToolSegment, kSegmentCategory, 3, SegmentThroughTwoPointsConstruction},   // segment
    /* 7 */ {kToolRay,     kRayCategory,     3, RayThroughTwoPointsConstruction},       // ray
    /* 8 */ {kToolLine,    kLineCategory,    3, LineThroughTwoPointsConstruction},      // line
};
static_assert(std::size(kBuiltInTools) == kToolLine - kToolPoint + 1);

// The points that build a path given, the path's construction from them, by the category's
// ToolMatchKind (segment-like, ray, line, round); other categories are matched whole.
//                                           construction
constexpr std::int32_t kPathConstructions[] = {
    /* 0 */ SegmentThroughTwoPointsConstruction,  // segment, path or straight object
    /* 1 */ RayThroughTwoPointsConstruction,      // ray
    /* 2 */ LineThroughTwoPointsConstruction,     // line
    /* 3 */ CircleByCentreAndPointConstruction,   // circle or curve
};
static_assert(std::size(kPathConstructions) == kToolMatchRound + 1);

constexpr std::int32_t kMaximumPathPoints = 2;
constexpr std::int16_t kForgottenClick = -32768;

// Why the latest Build answered no object.
ResultCode LastCreationResult = kResultSuccess;
CORE_STATE(LastCreationResult);

using Slot = ToolSlot;

// With Snap Points on, the mouse goes to a grid point this close on both axes.
constexpr std::int32_t kGridSnapReach = 14;

struct ToolEngineState {
  bool inUse;
  SketchRecord* sketch;     // where the tool is used
  const BuiltInTool* tool;  // null for a custom tool
  std::int32_t givenCalls;
  std::int32_t category;           // the current given's
  std::int32_t pathConstruction;   // of a path given
  bool firstGiven;                 // the current given is the first one clicked
  std::int32_t phase;
  std::int32_t remaining;  // points of the path still to place
  std::int32_t target;
  ObjectRecord* targetObject;
  ObjectRecord* targetPath2;
  std::int32_t crossingConstruction;
  RealPoint targetPosition;
  ObjectRecord* hover;
  Slot given;
  std::vector<Slot> placed;  // the points of path givens
  std::int32_t placedCount;
  std::int32_t pathStart;    // the current path's first point among them
  ObjectRecord* highlighted[2];  // the targets drawn highlighted
  ShortPoint lastClick;
  ShortPoint anchor;
  bool firstClick;
  bool allowConstraint;
  bool deleting;  // the engine itself is deleting an object
};
ToolEngineState Tool{};
CORE_STATE(Tool);

void DeleteToolObject(ObjectRecord* object) {
  if (object == nullptr) return;
  Tool.deleting = true;
  if (IsSelected(object)) DeselectObject(object);
  InvalidateObject(object);
  DeleteSketchObject(object, IsInSketch(object), true);
  Tool.deleting = false;
}

bool CustomTool() { return Tool.tool == nullptr; }

ObjectRecord* Build(std::int32_t construction, std::initializer_list<ObjectRecord*> parents, std::uint32_t dataWords,
                    CreationStatus* status) {
  const CreatedObject created = ConstructFromParents(construction, nullptr, parents, dataWords);
  *status = created.status;
  LastCreationResult = created.result;
  return created.object;
}

// A new preview point following the mouse: parentless and unhittable.
ObjectRecord* NewHoverPoint(RealPoint at, bool defined) {
  CreationStatus status = kCreatedNew;
  ObjectRecord* point = Build(IndependentObjectConstruction, {}, 0, &status);
  if (point == nullptr) return nullptr;
  point->toolPreview = 1;
  SetPointPosition(point, at, defined ? 1 : 0, nullptr);
  return point;
}

RealPoint RealOf(ShortPoint point) { return RealPoint{static_cast<double>(point.h), static_cast<double>(point.v)}; }

void RecomputePreview() {
  if (Tool.given.object == nullptr || Tool.given.object->toolPreview == 0) return;
  UpdateObjectAndRedraw(Tool.given.object);
  RecomputeCustomSteps();
}

void SetHighlight(ObjectRecord* object, bool on) {
  if (object == nullptr) return;
  const std::uint8_t flags = on ? object->drawFlags | kObjectHighlightBit : object->drawFlags & ~kObjectHighlightBit;
  if (flags == object->drawFlags) return;
  object->drawFlags = flags;
  InvalidateObject(object);
}

// The objects under the mouse that a click would use are drawn highlighted.
void SetToolTarget(ObjectRecord* object, ObjectRecord* second) {
  if (Tool.highlighted[0] != object && Tool.highlighted[0] != second) SetHighlight(Tool.highlighted[0], false);
  if (Tool.highlighted[1] != object && Tool.highlighted[1] != second) SetHighlight(Tool.highlighted[1], false);
  Tool.highlighted[0] = object;
  Tool.highlighted[1] = second;
  SetHighlight(object, true);
  SetHighlight(second, true);
}

// A built-in tool names its given's category, or the category of the object under the mouse
// that the click would use: "...to Point on Circle.".
void ShowPrompt(std::int32_t code) {
  if (CustomTool()) {
    SetCustomToolPrompt(code);
    return;
  }
  const std::int32_t category = Tool.targetObject != nullptr ? Tool.targetObject->category : Tool.category;
  const ToolPrompt prompt{code, category, nullptr, nullptr, 1};
  SetToolPrompt(&prompt);
}

// Matches the current given to the object; a custom tool builds the steps that follow from it.
[[nodiscard]] ResultCode MatchGiven(Slot slot, bool preview) {
  Tool.given = slot;
  if (!CustomTool()) return kResultSuccess;
  if ((slot.flags & kSlotExisting) == 0) LabelLikeCurrentGiven(slot.object);
  return MatchCustomGiven(slot.object, slot.flags, preview);
}

void DiscardToolPreview() {
  DiscardCustomSteps(DeleteToolObject);
  ObjectRecord* object = Tool.given.object;
  if (object != nullptr) {
    if ((Tool.given.flags & kSlotExisting) == 0) {
      // A point given is previewed by the hover point itself.
      if (object == Tool.hover) Tool.hover = nullptr;
      DeleteToolObject(object);
    } else if ((Tool.given.flags & kSlotShownAgain) != 0) {
      SetObjectHidden(object, kHiddenByUser);
    }
  }
  Tool.given = Slot{nullptr, 0};
}

void DeleteHover() {
  ObjectRecord* hover = Tool.hover;
  Tool.hover = nullptr;
  if (Tool.given.object == hover) Tool.given = Slot{nullptr, 0};
  DeleteToolObject(hover);
}

void Confirm(ObjectRecord* object) {
  if (object == nullptr) return;
  object->toolPreview = 0;
  InvalidateObject(object);
}

// The given and what was built from it stay.
void ConfirmGiven() {
  Confirm(Tool.given.object);
  ConfirmCustomSteps();
}

Slot SlotFor(ObjectRecord* object, CreationStatus status) {
  std::uint16_t flags = 0;
  if (status != kCreatedNew) flags |= kSlotExisting;
  if ((status & kReusedShownAgain) != 0) flags |= kSlotShownAgain;
  return Slot{object, flags};
}

// A new point for the current target: on its path, or at its crossing; null when it cannot be made.
ObjectRecord* CreateToolPoint(CreationStatus* status) {
  ObjectRecord* point = nullptr;
  if (Tool.target == kTargetPointOnPath) {
    const PathInterfaceRow* row = PathRowOfObject(Tool.targetObject);
    if (row == nullptr) return nullptr;
    point = Build(PointOnObjectConstruction, {Tool.targetObject}, row->parameterWords, status);
    if (point != nullptr && *status == kCreatedNew) SetPointPosition(point, Tool.targetPosition, 1, nullptr);
  } else {
    point = Build(Tool.crossingConstruction, {Tool.targetObject, Tool.targetPath2}, 0, status);
  }
  if (point != nullptr && *status == kCreatedNew) UpdateObjectAndRedraw(point);
  return point;
}

bool PointGiven() { return CategoryIsA(Tool.category, kPointCategory); }

[[nodiscard]] ResultCode NextToolGiven() {
  SetToolPrompt(nullptr);
  if (!CustomTool()) {
    if (Tool.givenCalls++ != 0) return kResultToolComplete;
    Tool.category = Tool.tool->category;
    Tool.pathConstruction = Tool.tool->pathConstruction;
    Tool.firstGiven = true;
  } else {
    const ResultCode next = NextCustomGiven(&Tool.category);
    if (next != kResultSuccess) return next;
    const std::int32_t kind = IsCategory(Tool.category) ? ObjectCategoryTable[Tool.category].toolMatchKind : kToolMatchOther;
    Tool.pathConstruction = kind >= 0 && kind <= kToolMatchRound ? kPathConstructions[kind] : -1;
    Tool.firstGiven = Tool.givenCalls++ == 0;
  }
  const std::int32_t previousPhase = Tool.phase;
  Tool.allowConstraint = false;
  Tool.given = Slot{nullptr, 0};
  if (PointGiven()) {
    Tool.phase = kPhasePoint;
    Tool.allowConstraint = !Tool.firstGiven && previousPhase != kPhasePoint;
    Tool.hover = NewHoverPoint(RealPoint{0, 0}, false);
    if (Tool.hover == nullptr) return kResultOutOfMemory;
    return MatchGiven(Slot{Tool.hover, 0}, true);
  }
  if (Tool.pathConstruction < 0) {
    Tool.phase = kPhaseWholeObject;
    return kResultSuccess;
  }
  Tool.phase = kPhaseFirstPathPoint;
  Tool.hover = NewHoverPoint(RealPoint{0, 0}, false);
  return Tool.hover != nullptr ? kResultSuccess : kResultOutOfMemory;
}

void SelectToolResults() {
  if (CustomTool()) {
    SelectCustomToolResults();
    return;
  }
  ObjectRecord* result = Tool.given.object;
  if (result != nullptr && result->defined != 0 && result->hidden == kShown) SelectObject(result);
}

[[nodiscard]] ResultCode AdvanceToolGiven() {
  const ResultCode result = NextToolGiven();
  if (result == kResultToolComplete) {
    SelectToolResults();
  } else if (result == kResultSuccess) {
    Tool.target = kTargetAfterClick;
    CursorKind = kCursorToolTarget;
  }
  return result;
}

// What the tool keeps, in order: a custom tool's givens and steps, the points placed for paths.
std::vector<Slot> KeptSlots() {
  std::vector<Slot> slots = CustomTool() ? CustomToolSlots() : std::vector<Slot>{};
  slots.insert(slots.end(), Tool.placed.begin(), Tool.placed.end());
  if (!CustomTool()) slots.push_back(Tool.given);
  return slots;
}

// Keeps what the tool made: one undo record of the created objects, then the shown ones.
void CommitToolResults(bool discard) {
  if (discard) {
    SetToolTarget(nullptr, nullptr);
    DiscardToolPreview();
    if (Tool.phase != kPhaseWholeObject) DeleteHover();
    for (Slot& slot : Tool.placed) {
      if (slot.object != nullptr && (slot.flags & kSlotExisting) == 0 &&
          PointerListLength(slot.object->children) == 0) {
        DeleteToolObject(slot.object);
        slot = Slot{nullptr, 0};
      }
    }
  }
  std::vector<ObjectRecord*> created;
  std::vector<ObjectRecord*> shown;
  for (const Slot& slot : KeptSlots()) {
    if (slot.object == nullptr) continue;
    if ((slot.flags & kSlotShownAgain) != 0) shown.push_back(slot.object);
    if ((slot.flags & kSlotExisting) == 0 &&
        std::find(created.begin(), created.end(), slot.object) == created.end()) {
      created.push_back(slot.object);
    }
  }
  // The points the tool made and kept show their labels when the sketch labels new points.
  for (ObjectRecord* object : created) AutoShowNewPointLabel(object);
  if (created.empty() && shown.empty()) return;
  const auto chain = [](const std::vector<ObjectRecord*>& objects) {
    for (std::size_t i = 0; i < objects.size(); ++i) objects[i]->chainLink = i + 1 < objects.size() ? objects[i + 1] : nullptr;
    return objects.empty() ? nullptr : objects.front();
  };
  const UndoNameSpec name = CustomTool() ? UndoNameSpec{kUndoNameConstruct, kUndoVariantNone, false, CustomToolUndoName()}
                                         : UndoNameSpec{created.empty() ? kUndoNameShow : kUndoNameConstruct,
                                                        static_cast<std::int16_t>(2 * (Tool.tool->category - 1)), false,
                                                        nullptr};
  const int chunks = (created.empty() ? 0 : 1) + (shown.empty() ? 0 : 1);
  const std::size_t payload = UndoObjectListSize(kUndoCreated, static_cast<std::uint32_t>(created.size())) +
                              UndoObjectListSize(kUndoShown, static_cast<std::uint32_t>(shown.size()));
  std::uint8_t* cursor = nullptr;
  UndoRecord* record = NewUndoRecord(&name, chunks, payload, &cursor);
  if (record == nullptr) {
    // Without memory for the record what the tool made would stand where undo cannot reach it:
    // it is taken back, newest first, and the person is told.
    for (auto it = created.rbegin(); it != created.rend(); ++it) DeleteToolObject(*it);
    for (ObjectRecord* object : shown) SetObjectHidden(object, kHiddenByUser);
    (void)AlertByCode(kResultOutOfMemory, false);  // the alert only tells
    return;
  }
  if (!created.empty()) {
    cursor = PutUndoObjectList(cursor, static_cast<std::uint32_t>(created.size()), chain(created), kUndoCreated);
  }
  if (!shown.empty()) PutUndoObjectList(cursor, static_cast<std::uint32_t>(shown.size()), chain(shown), kUndoShown);
  CommitUndoRecord(record);
}

[[nodiscard]] ResultCode StartToolMatching() {
  Tool.target = kTargetNothing;
  Tool.lastClick = ShortPoint{kForgottenClick, 0};
  Tool.firstClick = true;
  Tool.placed.clear();
  Tool.placedCount = 0;
  SetDragState(kDragStateToolInUse);
  const ResultCode result = NextToolGiven();
  // A custom tool whose givens were all found in the sketch is done without a click.
  if (result == kResultToolComplete) SelectToolResults();
  if (result != kResultSuccess) EndToolUse(result != kResultToolComplete, true, true);
  return result;
}

// What lies under the mouse for a point: an existing point of the category, a crossing, a path
// or nothing.
void FindPointTarget(ShortPoint point, ObjectRecord* hit, std::uint8_t part, std::int32_t category) {
  Tool.targetObject = nullptr;
  Tool.targetPath2 = nullptr;
  Tool.targetPosition = RealOf(point);
  if (hit != nullptr && hit->objectClass == kPointClass && CategoryIsA(hit->category, category)) {
    Tool.target = kTargetExisting;
    Tool.targetObject = hit;
    Tool.targetPosition = PointPosition(hit);
    return;
  }
  IntersectionHit crossing{};
  if (hit != nullptr && (part & kHitCrossing) != 0 && GetLastIntersectionHit(&crossing)) {
    Tool.target = kTargetIntersection;
    Tool.targetObject = crossing.path1;
    Tool.targetPath2 = crossing.path2;
    Tool.crossingConstruction = crossing.construction;
    Tool.targetPosition = crossing.point;
    return;
  }
  const PathInterfaceRow* row = hit != nullptr && (part & kHitOutline) != 0 ? PathRowOfObject(hit) : nullptr;
  if (row != nullptr && row->slots.nearestParameter != nullptr) {
    Tool.target = kTargetPointOnPath;
    Tool.targetObject = hit;
    RealPoint foot{};
    double parameter = 0;
    row->slots.nearestParameter(hit, RealOf(point), &foot, &parameter, nullptr);
    Tool.targetPosition = foot;
    return;
  }
  Tool.target = kTargetFreePoint;
  // Something was hit but cannot be used: the next hit test looks past it.
  if (hit != nullptr) MoveHitCursorTo(hit);
}

// The prompt of a point target: the first point of a path, a later one, or a point given; the
// point tool's own words for the point it makes.
std::int32_t PointTargetPrompt() {
  const bool first = Tool.phase == kPhaseFirstPathPoint;
  const bool pointTool = Tool.phase == kPhasePoint && !CustomTool();
  switch (Tool.target) {
    case kTargetExisting:
      return first ? kToolPromptFromPoint : pointTool ? kToolPromptAtPoint : kToolPromptToObject;
    case kTargetIntersection:
      return first ? kToolPromptFromIntersection : pointTool ? kToolPromptOfIntersection : kToolPromptToIntersection;
    case kTargetPointOnPath:
      return first ? kToolPromptFromPointOn : pointTool ? kToolPromptOn : kToolPromptToPointOn;
    default:
      return Tool.phase == kPhaseNextPathPoint ? kToolPromptNone : kToolPromptMatch;
  }
}

// With Snap Points on and the sketch's current coordinate system defined, a point near a grid
// point moves onto it.
ShortPoint SnappedToGrid(ShortPoint point) {
  const SketchRecord* sketch = CurrentSketch;
  if (sketch == nullptr || sketch->snapPoints == 0) return point;
  const MarkSlot& slot = sketch->marks.roles[kCurrentCoordinateSystemMark];
  if (slot.state != kMarkSet || slot.object == nullptr || slot.object->defined == 0) return point;
  RealPoint grid = RealOf(point);
  SnapPointToGrid(&grid, slot.object);
  const ShortPoint snapped = ToShortPoint(grid);
  if (std::abs(snapped.h - point.h) > kGridSnapReach || std::abs(snapped.v - point.v) > kGridSnapReach) return point;
  return snapped;
}

// A custom tool's given matched whole: an object of its category under the mouse is matched as a
// preview, which goes again when the mouse leaves it. False when nothing usable is there.
bool HoverWholeGiven(ObjectRecord* hit) {
  const bool usable = hit != nullptr && hit->objectClass != kPointClass && CategoryIsA(hit->category, Tool.category);
  if (usable && Tool.target == kTargetExisting && Tool.targetObject == hit) return true;
  if (Tool.target == kTargetExisting && Tool.targetObject != nullptr) DiscardToolPreview();
  Tool.targetObject = nullptr;
  Tool.targetPath2 = nullptr;
  if (!usable) return false;
  Tool.target = kTargetExisting;
  Tool.targetObject = hit;
  if (MatchGiven(Slot{hit, kSlotExisting}, true) != kResultSuccess) {
    DiscardToolPreview();
    Tool.target = kTargetNothing;
    Tool.targetObject = nullptr;
  }
  return true;
}

// The path's points so far and, while one remains, the hover point: the preview path.
[[nodiscard]] ResultCode BuildPathGiven(bool last) {
  std::vector<ObjectRecord*> points;
  for (std::int32_t i = Tool.pathStart; i < Tool.placedCount; ++i) points.push_back(Tool.placed[i].object);
  if (!last) points.push_back(Tool.hover);
  if (!CheckDistinctParents(Tool.pathConstruction, points.data(), static_cast<std::int32_t>(points.size()))) {
    return kResultCoincidentPoints;
  }
  CreationStatus status = kCreatedNew;
  ObjectRecord* path = points.size() == 2 ? Build(Tool.pathConstruction, {points[0], points[1]}, 0, &status)
                                          : nullptr;
  if (path == nullptr) return LastCreationResult != kResultSuccess ? LastCreationResult : kResultOutOfMemory;
  if (status == kCreatedNew) {
    path->toolPreview = last ? 0 : 1;
    UpdateObjectAndRedraw(path);
  }
  return MatchGiven(SlotFor(path, status), !last);
}

[[nodiscard]] ResultCode PlacePathPoint() {
  --Tool.remaining;
  const bool last = Tool.remaining == 0;
  if (last) DiscardToolPreview();
  Slot point{nullptr, 0};
  if (Tool.target == kTargetFreePoint) {
    point = Slot{Tool.hover, 0};
    SetPointPosition(Tool.hover, Tool.targetPosition, 1, nullptr);
    Confirm(Tool.hover);
    Tool.hover = nullptr;
  } else {
    DeleteHover();
    if (Tool.target == kTargetExisting) {
      point = Slot{Tool.targetObject, kSlotExisting};
    } else {
      CreationStatus status = kCreatedNew;
      ObjectRecord* created = CreateToolPoint(&status);
      if (created == nullptr) return kResultOutOfMemory;
      point = SlotFor(created, status);
    }
  }
  Tool.placed.push_back(point);
  ++Tool.placedCount;
  Tool.anchor = ToShortPoint(PointPosition(point.object));
  if (!last) {
    Tool.hover = NewHoverPoint(PointPosition(point.object), true);
    if (Tool.hover == nullptr) return kResultOutOfMemory;
  }
  if (last || Tool.remaining == 1) {
    const ResultCode result = BuildPathGiven(last);
    if (result != kResultSuccess) return result;
  }
  Tool.target = kTargetAfterClick;
  if (last) return AdvanceToolGiven();
  return kResultSuccess;
}

[[nodiscard]] ResultCode StartTool(const BuiltInTool* tool) {
  Tool = ToolEngineState{};
  Tool.tool = tool;
  Tool.sketch = CurrentSketch;
  Tool.inUse = true;
  ActiveModes |= kModeToolInUse;
  return StartToolMatching();
}

}  // namespace

[[nodiscard]] ResultCode PrepareBuiltInTool() {
  if (RestoreMemoryCushion()) return kResultOutOfMemory;
  if (ToolId < kToolPoint || ToolId > kToolLine || CurrentSketch == nullptr) return kResultOutOfMemory;
  return StartTool(&kBuiltInTools[ToolId - kToolPoint]);
}

[[nodiscard]] ResultCode BeginCustomTool(SketchRecord* tool) {
  if (RestoreMemoryCushion() || CurrentSketch == nullptr) return kResultOutOfMemory;
  const ResultCode assumed = BeginCustomToolUse(tool);
  if (assumed != kResultSuccess) {
    // What the assumed givens built before the failure stays, as one step.
    Tool = ToolEngineState{};
    Tool.sketch = CurrentSketch;
    Tool.inUse = true;
    EndToolUse(true, true, true);
    return assumed;
  }
  return StartTool(nullptr);
}

bool ToolEngineInUse() { return Tool.inUse; }

ToolEngineView CurrentToolEngineView() {
  return ToolEngineView{Tool.phase, Tool.target, Tool.hover, Tool.given.object, Tool.placedCount};
}

ShortPoint ConstrainDragTo15Degrees(ShortPoint point, ShortPoint anchor) {
  std::int32_t dh = point.h - anchor.h;
  std::int32_t dv = point.v - anchor.v;
  if (dh == 0) dh = 1;
  if (dv == 0) dv = 1;
  const bool horizontalMajor = std::abs(dh) >= std::abs(dv);
  const std::int32_t major = horizontalMajor ? dh : dv;
  std::int32_t& minor = horizontalMajor ? dv : dh;
  const std::int32_t ratio = std::abs(static_cast<std::int32_t>(100 * minor / major));
  // Tangents of 15, 30 and 45 degrees in thousandths.
  std::int32_t tangent = 0;
  if (ratio <= 13) {
    tangent = 0;
  } else if (ratio < 42) {
    tangent = 268;
  } else if (ratio <= 77) {
    tangent = 577;
  } else {
    tangent = 1000;
  }
  const std::int32_t magnitude = (std::abs(major) * tangent + 500) / 1000;
  minor = minor < 0 ? -magnitude : magnitude;
  return ShortPoint{static_cast<std::int16_t>(anchor.h + dh), static_cast<std::int16_t>(anchor.v + dv)};
}

void ToolHover(ShortPoint point, bool shift) {
  if (!Tool.inUse) return;
  CursorKind = kCursorToolTarget;
  if (Tool.target == kTargetAfterClick && std::abs(point.h - Tool.lastClick.h) < kToolMoveSlop &&
      std::abs(point.v - Tool.lastClick.v) < kToolMoveSlop) {
    return;
  }
  if (shift && Tool.allowConstraint) point = ConstrainDragTo15Degrees(point, Tool.anchor);
  if (point.h == kForgottenClick) {
    if (Tool.hover != nullptr) Tool.hover->defined = 0;
    return;
  }
  if (Tool.phase != kPhaseWholeObject) point = SnappedToGrid(point);
  std::uint8_t part = 0;
  ObjectRecord* hit = HitTestObjects(point, nullptr, true, &part);
  if (part == kHitLabel || part == kHitAxisLabels) hit = nullptr;
  if (CustomTool() && (Tool.phase == kPhaseWholeObject || Tool.phase == kPhaseFirstPathPoint)) {
    const bool usable = HoverWholeGiven(hit);
    if (usable || Tool.phase == kPhaseWholeObject) {
      if (!usable) Tool.target = kTargetNothing;
      SetToolTarget(Tool.targetObject, nullptr);
      if (Tool.hover != nullptr && Tool.hover->defined != 0) {
        InvalidateObject(Tool.hover);
        Tool.hover->defined = 0;
      }
      ShowPrompt(!usable ? kToolPromptMatch : Tool.target == kTargetExisting ? kToolPromptToObject : kToolPromptNone);
      return;
    }
  }
  FindPointTarget(point, hit, part, Tool.phase == kPhasePoint ? Tool.category : kPointCategory);
  SetToolTarget(Tool.targetObject, Tool.targetPath2);
  ShowPrompt(PointTargetPrompt());
  if (Tool.hover == nullptr) return;
  InvalidateObject(Tool.hover);
  // Before a path's first point, only a point that would be made on a path or a crossing shows.
  const bool shown = Tool.phase != kPhaseFirstPathPoint || Tool.target == kTargetPointOnPath ||
                     Tool.target == kTargetIntersection;
  SetPointPosition(Tool.hover, Tool.targetPosition, shown ? 1 : 0, nullptr);
  InvalidateObject(Tool.hover);
  if (Tool.phase == kPhasePoint || Tool.remaining == 1) RecomputePreview();
}

bool ToolClick(ShortPoint point, bool shift, bool allowConstraint) {
  if (!Tool.inUse) return false;
  if (Tool.firstClick) {
    if (!shift) DeselectAll();
    Tool.firstClick = false;
  }
  if (Tool.target == kTargetAfterClick || Tool.target == kTargetNothing) return true;
  if (shift && allowConstraint && Tool.allowConstraint) point = ConstrainDragTo15Degrees(point, Tool.anchor);
  Tool.lastClick = point;
  Tool.anchor = point;
  ResultCode result = kResultSuccess;
  const bool wholeMatched = Tool.target == kTargetExisting && Tool.given.object != nullptr &&
                            Tool.given.object == Tool.targetObject && Tool.phase != kPhasePoint;
  SetToolTarget(nullptr, nullptr);
  switch (Tool.phase) {
    case kPhasePoint: {
      if (Tool.target == kTargetFreePoint) {
        ConfirmGiven();
        Tool.anchor = ToShortPoint(PointPosition(Tool.hover));
        Tool.hover = nullptr;
      } else {
        DiscardToolPreview();
        DeleteHover();
        Slot slot{Tool.targetObject, kSlotExisting};
        if (Tool.target != kTargetExisting) {
          CreationStatus status = kCreatedNew;
          ObjectRecord* created = CreateToolPoint(&status);
          if (created == nullptr) {
            result = kResultOutOfMemory;
            break;
          }
          slot = SlotFor(created, status);
        }
        result = MatchGiven(slot, false);
        if (result != kResultSuccess) {
          // A point made for a match that failed goes again.
          DiscardToolPreview();
          break;
        }
        Tool.anchor = ToShortPoint(PointPosition(slot.object));
      }
      result = AdvanceToolGiven();
      break;
    }
    case kPhaseFirstPathPoint:
      if (wholeMatched) {
        DeleteHover();
        ConfirmGiven();
        result = AdvanceToolGiven();
        break;
      }
      Tool.phase = kPhaseNextPathPoint;
      Tool.allowConstraint = true;
      Tool.remaining = kMaximumPathPoints;
      Tool.pathStart = Tool.placedCount;
      result = PlacePathPoint();
      break;
    case kPhaseNextPathPoint:
      result = PlacePathPoint();
      break;
    default:
      if (wholeMatched) {
        ConfirmGiven();
        result = AdvanceToolGiven();
      }
      break;
  }
  if (result != kResultSuccess) {
    EndToolUse(result != kResultToolComplete, true, false);
    return false;
  }
  return true;
}

void RefreshToolHover() { ToolHover(Tool.lastClick, false); }

void EndToolUse(bool discard, bool resetState, bool selectDefault) {
  if (!Tool.inUse) return;
  {
    // The tool may end while another sketch has become current.
    CurrentSketchScope scope(Tool.sketch);
    CommitToolResults(discard);
    SetToolTarget(nullptr, nullptr);
  }
  if (resetState) SetDragState(kDragStateNone);
  SetToolPrompt(nullptr);
  ActiveModes = static_cast<std::uint16_t>(ActiveModes & ~kModeToolInUse);
  Tool = ToolEngineState{};
  EndCustomToolUse();
  if (selectDefault) SelectDefaultTool();
}

void ToolObjectLeaving(ObjectRecord* object) {
  if (!Tool.inUse || Tool.deleting) return;
  if (Tool.highlighted[0] == object) Tool.highlighted[0] = nullptr;
  if (Tool.highlighted[1] == object) Tool.highlighted[1] = nullptr;
  if (Tool.targetObject == object || Tool.targetPath2 == object) {
    Tool.target = kTargetNothing;
    Tool.targetObject = nullptr;
    Tool.targetPath2 = nullptr;
  }
  bool held = Tool.hover == object || Tool.given.object == object || CustomToolHolds(object);
  for (const Slot& slot : Tool.placed) held = held || slot.object == object;
  if (!held) return;
  // A given that vanished ends the tool: what is left of it is discarded without a record of the
  // vanished object, and the next move or press starts the tool again.
  if (Tool.hover == object) Tool.hover = nullptr;
  if (Tool.given.object == object) Tool.given = Slot{nullptr, 0};
  for (Slot& slot : Tool.placed) {
    if (slot.object == object) slot = Slot{nullptr, 0};
  }
  ForgetCustomToolObject(object);
  EndToolUse(true, true, false);
}

namespace {

void EndToolMode() { EndToolUse(true, true, false); }

// A tool used in a sketch that is being freed ends first, its unfinished objects discarded.
void ToolSketchLeaving(SketchRecord* sketch) {
  if (Tool.inUse && Tool.sketch == sketch) EndToolUse(true, true, false);
}

}  // namespace

void InstallToolEngine() {
  SetModeEnder(kModeToolInUse, EndToolMode);
  ActivityHooks.sketchLeaving = ToolSketchLeaving;
}
