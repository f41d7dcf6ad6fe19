#include "core/tools/interaction/tool_engine.h"

#include <cmath>
#include <cstdlib>
#include <initializer_list>
#include <iterator>
#include <new>
#include <span>

#include "core/foundation/assertion.h"
#include "core/foundation/core_allocator.h"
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

using Slot = ToolSlot;

// With Snap Points on, the mouse goes to a grid point this close on both axes.
constexpr std::int32_t kGridSnapReach = 14;

// The sketch where a tool was used last, whose record holds what the engine keeps of the tool
// while it is in use there; null until a tool is used and once that sketch is freed. One tool is
// used at a time, as one mouse drives it. The sketch stays named after its tool ended, so that a
// call still running when a tool ended under it writes to that sketch's emptied record.
SketchRecord* ToolSketch = nullptr;
CORE_STATE(ToolSketch);

ToolEngineRecord& Engine() {
  FIGURETTE_ASSERT(ToolSketch != nullptr);
  return ToolSketch->toolEngine;
}

bool InUse() { return ToolSketch != nullptr && ToolSketch->toolEngine.inUse; }

// Frees the record's placed points and empties it.
void ClearEngineRecord(ToolEngineRecord* record) {
  FreeCoreMemory(record->placed);
  *record = ToolEngineRecord{};
}

// The tool is now used in the sketch, from an empty record; a record left in another sketch goes.
void BeginEngineRecord(SketchRecord* sketch) {
  if (ToolSketch != nullptr) ClearEngineRecord(&ToolSketch->toolEngine);
  ToolSketch = sketch;
  ClearEngineRecord(&sketch->toolEngine);
  sketch->toolEngine.inUse = true;
}

std::span<Slot> PlacedSlots() {
  ToolEngineRecord& tool = Engine();
  return {tool.placed, static_cast<std::size_t>(tool.placedCount)};
}

// Room for one more placed point; false without memory.
bool ReservePlacedSlot() {
  ToolEngineRecord& tool = Engine();
  if (tool.placedCount < tool.placedCapacity) return true;
  const std::int32_t capacity = tool.placedCapacity < 4 ? 4 : 2 * tool.placedCapacity;
  if (!GrowCoreRecords(&tool.placed, static_cast<std::size_t>(capacity))) return false;
  tool.placedCapacity = capacity;
  return true;
}

void DeleteToolObject(ObjectRecord* object) {
  if (object == nullptr) return;
  Engine().deleting = true;
  if (IsSelected(object)) DeselectObject(object);
  InvalidateObject(object);
  DeleteSketchObject(object, IsInSketch(object), true);
  Engine().deleting = false;
}

bool CustomTool() { return Engine().builtInToolId == 0; }

const BuiltInTool& BuiltIn() { return kBuiltInTools[Engine().builtInToolId - kToolPoint]; }

ObjectRecord* Build(std::int32_t construction, std::initializer_list<ObjectRecord*> parents, std::uint32_t dataWords,
                    CreationStatus* status) {
  const CreatedObject created = ConstructFromParents(construction, nullptr, parents, dataWords);
  *status = created.status;
  Engine().lastCreationResult = created.result;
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
  if (Engine().given.object == nullptr || Engine().given.object->toolPreview == 0) return;
  UpdateObjectAndRedraw(Engine().given.object);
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
  if (Engine().highlighted[0] != object && Engine().highlighted[0] != second) SetHighlight(Engine().highlighted[0], false);
  if (Engine().highlighted[1] != object && Engine().highlighted[1] != second) SetHighlight(Engine().highlighted[1], false);
  Engine().highlighted[0] = object;
  Engine().highlighted[1] = second;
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
  const std::int32_t category = Engine().targetObject != nullptr ? Engine().targetObject->category : Engine().category;
  const ToolPrompt prompt{code, category, nullptr, nullptr, 1};
  SetToolPrompt(&prompt);
}

// Matches the current given to the object; a custom tool builds the steps that follow from it.
[[nodiscard]] ResultCode MatchGiven(Slot slot, bool preview) {
  Engine().given = slot;
  if (!CustomTool()) return kResultSuccess;
  if ((slot.flags & kSlotExisting) == 0) LabelLikeCurrentGiven(slot.object);
  return MatchCustomGiven(slot.object, slot.flags, preview);
}

void DiscardToolPreview() {
  DiscardCustomSteps(DeleteToolObject);
  ObjectRecord* object = Engine().given.object;
  if (object != nullptr) {
    if ((Engine().given.flags & kSlotExisting) == 0) {
      // A point given is previewed by the hover point itself.
      if (object == Engine().hover) Engine().hover = nullptr;
      DeleteToolObject(object);
    } else if ((Engine().given.flags & kSlotShownAgain) != 0) {
      SetObjectHidden(object, kHiddenByUser);
    }
  }
  Engine().given = Slot{nullptr, 0};
}

void DeleteHover() {
  ObjectRecord* hover = Engine().hover;
  Engine().hover = nullptr;
  if (Engine().given.object == hover) Engine().given = Slot{nullptr, 0};
  DeleteToolObject(hover);
}

void Confirm(ObjectRecord* object) {
  if (object == nullptr) return;
  object->toolPreview = 0;
  InvalidateObject(object);
}

// The given and what was built from it stay.
void ConfirmGiven() {
  Confirm(Engine().given.object);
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
  if (Engine().target == kTargetPointOnPath) {
    const PathInterfaceRow* row = PathRowOfObject(Engine().targetObject);
    if (row == nullptr) return nullptr;
    point = Build(PointOnObjectConstruction, {Engine().targetObject}, row->parameterWords, status);
    if (point != nullptr && *status == kCreatedNew) SetPointPosition(point, Engine().targetPosition, 1, nullptr);
  } else {
    point = Build(Engine().crossingConstruction, {Engine().targetObject, Engine().targetPath2}, 0, status);
  }
  if (point != nullptr && *status == kCreatedNew) UpdateObjectAndRedraw(point);
  return point;
}

bool PointGiven() { return CategoryIsA(Engine().category, kPointCategory); }

[[nodiscard]] ResultCode NextToolGiven() {
  SetToolPrompt(nullptr);
  if (!CustomTool()) {
    if (Engine().givenCalls++ != 0) return kResultToolComplete;
    Engine().category = BuiltIn().category;
    Engine().pathConstruction = BuiltIn().pathConstruction;
    Engine().firstGiven = true;
  } else {
    const ResultCode next = NextCustomGiven(&Engine().category);
    if (next != kResultSuccess) return next;
    const std::int32_t kind = IsCategory(Engine().category) ? ObjectCategoryTable[Engine().category].toolMatchKind : kToolMatchOther;
    Engine().pathConstruction = kind >= 0 && kind <= kToolMatchRound ? kPathConstructions[kind] : -1;
    Engine().firstGiven = Engine().givenCalls++ == 0;
  }
  const std::int32_t previousPhase = Engine().phase;
  Engine().allowConstraint = false;
  Engine().given = Slot{nullptr, 0};
  if (PointGiven()) {
    Engine().phase = kPhasePoint;
    Engine().allowConstraint = !Engine().firstGiven && previousPhase != kPhasePoint;
    Engine().hover = NewHoverPoint(RealPoint{0, 0}, false);
    if (Engine().hover == nullptr) return kResultOutOfMemory;
    return MatchGiven(Slot{Engine().hover, 0}, true);
  }
  if (Engine().pathConstruction < 0) {
    Engine().phase = kPhaseWholeObject;
    return kResultSuccess;
  }
  Engine().phase = kPhaseFirstPathPoint;
  Engine().hover = NewHoverPoint(RealPoint{0, 0}, false);
  return Engine().hover != nullptr ? kResultSuccess : kResultOutOfMemory;
}

void SelectToolResults() {
  if (CustomTool()) {
    SelectCustomToolResults();
    return;
  }
  ObjectRecord* result = Engine().given.object;
  if (result != nullptr && result->defined != 0 && result->hidden == kShown) SelectObject(result);
}

[[nodiscard]] ResultCode AdvanceToolGiven() {
  const ResultCode result = NextToolGiven();
  if (result == kResultToolComplete) {
    SelectToolResults();
  } else if (result == kResultSuccess) {
    Engine().target = kTargetAfterClick;
    CursorKind = kCursorToolTarget;
  }
  return result;
}

// Visits what the tool keeps, in order: a custom tool's givens and steps, the points placed for
// paths, a built-in tool's result.
template <typename Visit>
void ForEachKeptSlot(Visit visit) {
  const std::size_t custom = CustomTool() ? CustomToolSlotCount() : 0;
  for (std::size_t i = 0; i < custom; ++i) visit(CustomToolSlotAt(i));
  for (const Slot& slot : PlacedSlots()) visit(slot);
  if (!CustomTool()) visit(Engine().given);
}

// Objects chained through chainLink in the order they are added, with their count.
struct SlotChain {
  ObjectRecord* head = nullptr;
  ObjectRecord* tail = nullptr;
  std::uint32_t count = 0;
  void Add(ObjectRecord* object) {
    object->chainLink = nullptr;
    (tail != nullptr ? tail->chainLink : head) = object;
    tail = object;
    ++count;
  }
  bool empty() const { return head == nullptr; }
};

// Keeps what the tool made: one undo record of the created objects, then the shown ones.
void CommitToolResults(bool discard) {
  if (discard) {
    SetToolTarget(nullptr, nullptr);
    DiscardToolPreview();
    if (Engine().phase != kPhaseWholeObject) DeleteHover();
    for (Slot& slot : PlacedSlots()) {
      if (slot.object != nullptr && (slot.flags & kSlotExisting) == 0 &&
          PointerListLength(slot.object->children) == 0) {
        DeleteToolObject(slot.object);
        slot = Slot{nullptr, 0};
      }
    }
  }
  // The created objects and those shown again are chained, not listed, so that however large a
  // custom tool is, keeping what it made asks for no memory but its undo record. An object
  // several slots hold is chained once: the first time it is met it is stamped (an object shown
  // again existed, so none is in both chains).
  SlotChain created;
  SlotChain shown;
  const std::uint32_t listed = ++CurrentSketch->visitGeneration;
  // Only the objects of those two kinds are looked at: an existing object a slot still names may
  // have gone meanwhile.
  ForEachKeptSlot([&](const Slot& slot) {
    const bool again = (slot.flags & kSlotShownAgain) != 0;
    if (slot.object == nullptr || (!again && (slot.flags & kSlotExisting) != 0)) return;
    if (slot.object->visitStamp == listed) return;
    slot.object->visitStamp = listed;
    (again ? shown : created).Add(slot.object);
  });
  if (created.empty() && shown.empty()) return;
  const UndoNameSpec name = CustomTool() ? UndoNameSpec{kUndoNameConstruct, kUndoVariantNone, false, CustomToolUndoName()}
                                         : UndoNameSpec{created.empty() ? kUndoNameShow : kUndoNameConstruct,
                                                        static_cast<std::int16_t>(2 * (BuiltIn().category - 1)), false,
                                                        nullptr};
  const int chunks = (created.empty() ? 0 : 1) + (shown.empty() ? 0 : 1);
  const std::size_t payload = UndoObjectListSize(kUndoCreated, created.count) + UndoObjectListSize(kUndoShown, shown.count);
  std::uint8_t* cursor = nullptr;
  UndoRecord* record = NewUndoRecord(&name, chunks, payload, &cursor);
  if (record == nullptr) {
    // Without memory for the record what the tool made would stand where undo cannot reach it:
    // it is taken back, newest first (the chain is turned round for that), and the person is told.
    ObjectRecord* newestFirst = nullptr;
    for (ObjectRecord* each = created.head; each != nullptr;) {
      ObjectRecord* next = each->chainLink;
      each->chainLink = newestFirst;
      newestFirst = each;
      each = next;
    }
    for (ObjectRecord* each = newestFirst; each != nullptr;) {
      ObjectRecord* next = each->chainLink;
      DeleteToolObject(each);
      each = next;
    }
    for (ObjectRecord* each = shown.head; each != nullptr;) {
      ObjectRecord* next = each->chainLink;
      SetObjectHidden(each, kHiddenByUser);
      each = next;
    }
    (void)AlertByCode(kResultOutOfMemory, false);  // the alert only tells
    return;
  }
  if (!created.empty()) cursor = PutUndoObjectList(cursor, created.count, created.head, kUndoCreated);
  if (!shown.empty()) PutUndoObjectList(cursor, shown.count, shown.head, kUndoShown);
  CommitUndoRecord(record);
  // The points the tool made and kept show their labels when the sketch labels new points; only
  // once they are kept, so that a label refused for memory is never told of a point taken back.
  for (ObjectRecord* each = created.head; each != nullptr;) {
    ObjectRecord* next = each->chainLink;
    AutoShowNewPointLabel(each);
    each = next;
  }
}

[[nodiscard]] ResultCode StartToolMatching() {
  Engine().target = kTargetNothing;
  Engine().lastClick = ShortPoint{kForgottenClick, 0};
  Engine().firstClick = true;
  Engine().placedCount = 0;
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
  Engine().targetObject = nullptr;
  Engine().targetPath2 = nullptr;
  Engine().targetPosition = RealOf(point);
  if (hit != nullptr && hit->objectClass == kPointClass && CategoryIsA(hit->category, category)) {
    Engine().target = kTargetExisting;
    Engine().targetObject = hit;
    Engine().targetPosition = PointPosition(hit);
    return;
  }
  IntersectionHit crossing{};
  if (hit != nullptr && (part & kHitCrossing) != 0 && GetLastIntersectionHit(&crossing)) {
    Engine().target = kTargetIntersection;
    Engine().targetObject = crossing.path1;
    Engine().targetPath2 = crossing.path2;
    Engine().crossingConstruction = crossing.construction;
    Engine().targetPosition = crossing.point;
    return;
  }
  const PathInterfaceRow* row = hit != nullptr && (part & kHitOutline) != 0 ? PathRowOfObject(hit) : nullptr;
  if (row != nullptr && row->slots.nearestParameter != nullptr) {
    Engine().target = kTargetPointOnPath;
    Engine().targetObject = hit;
    RealPoint foot{};
    double parameter = 0;
    row->slots.nearestParameter(hit, RealOf(point), &foot, &parameter, nullptr);
    Engine().targetPosition = foot;
    return;
  }
  Engine().target = kTargetFreePoint;
  // Something was hit but cannot be used: the next hit test looks past it.
  if (hit != nullptr) MoveHitCursorTo(hit);
}

// The prompt of a point target: the first point of a path, a later one, or a point given; the
// point tool's own words for the point it makes.
std::int32_t PointTargetPrompt() {
  const bool first = Engine().phase == kPhaseFirstPathPoint;
  const bool pointTool = Engine().phase == kPhasePoint && !CustomTool();
  switch (Engine().target) {
    case kTargetExisting:
      return first ? kToolPromptFromPoint : pointTool ? kToolPromptAtPoint : kToolPromptToObject;
    case kTargetIntersection:
      return first ? kToolPromptFromIntersection : pointTool ? kToolPromptOfIntersection : kToolPromptToIntersection;
    case kTargetPointOnPath:
      return first ? kToolPromptFromPointOn : pointTool ? kToolPromptOn : kToolPromptToPointOn;
    default:
      return Engine().phase == kPhaseNextPathPoint ? kToolPromptNone : kToolPromptMatch;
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
  const bool usable = hit != nullptr && hit->objectClass != kPointClass && CategoryIsA(hit->category, Engine().category);
  if (usable && Engine().target == kTargetExisting && Engine().targetObject == hit) return true;
  if (Engine().target == kTargetExisting && Engine().targetObject != nullptr) DiscardToolPreview();
  Engine().targetObject = nullptr;
  Engine().targetPath2 = nullptr;
  if (!usable) return false;
  Engine().target = kTargetExisting;
  Engine().targetObject = hit;
  if (MatchGiven(Slot{hit, kSlotExisting}, true) != kResultSuccess) {
    DiscardToolPreview();
    Engine().target = kTargetNothing;
    Engine().targetObject = nullptr;
  }
  return true;
}

// The path's points so far and, while one remains, the hover point: the preview path.
[[nodiscard]] ResultCode BuildPathGiven(bool last) {
  CoreVector<ObjectRecord*> points;
  try {
    points.reserve(static_cast<std::size_t>(Engine().placedCount - Engine().pathStart + 1));
  } catch (const std::bad_alloc&) {
    return kResultOutOfMemory;
  }
  for (std::int32_t i = Engine().pathStart; i < Engine().placedCount; ++i) points.push_back(Engine().placed[i].object);
  if (!last) points.push_back(Engine().hover);
  if (!CheckDistinctParents(Engine().pathConstruction, points.data(), static_cast<std::int32_t>(points.size()))) {
    return kResultCoincidentPoints;
  }
  CreationStatus status = kCreatedNew;
  ObjectRecord* path = points.size() == 2 ? Build(Engine().pathConstruction, {points[0], points[1]}, 0, &status)
                                          : nullptr;
  if (path == nullptr) {
    const ResultCode why = Engine().lastCreationResult;
    return why != kResultSuccess ? why : kResultOutOfMemory;
  }
  if (status == kCreatedNew) {
    path->toolPreview = last ? 0 : 1;
    UpdateObjectAndRedraw(path);
  }
  return MatchGiven(SlotFor(path, status), !last);
}

[[nodiscard]] ResultCode PlacePathPoint() {
  if (!ReservePlacedSlot()) return kResultOutOfMemory;
  --Engine().remaining;
  const bool last = Engine().remaining == 0;
  if (last) DiscardToolPreview();
  Slot point{nullptr, 0};
  if (Engine().target == kTargetFreePoint) {
    point = Slot{Engine().hover, 0};
    SetPointPosition(Engine().hover, Engine().targetPosition, 1, nullptr);
    Confirm(Engine().hover);
    Engine().hover = nullptr;
  } else {
    DeleteHover();
    if (Engine().target == kTargetExisting) {
      point = Slot{Engine().targetObject, kSlotExisting};
    } else {
      CreationStatus status = kCreatedNew;
      ObjectRecord* created = CreateToolPoint(&status);
      if (created == nullptr) return kResultOutOfMemory;
      point = SlotFor(created, status);
    }
  }
  Engine().placed[Engine().placedCount++] = point;
  Engine().anchor = ToShortPoint(PointPosition(point.object));
  if (!last) {
    Engine().hover = NewHoverPoint(PointPosition(point.object), true);
    if (Engine().hover == nullptr) return kResultOutOfMemory;
  }
  if (last || Engine().remaining == 1) {
    const ResultCode result = BuildPathGiven(last);
    if (result != kResultSuccess) return result;
  }
  Engine().target = kTargetAfterClick;
  if (last) return AdvanceToolGiven();
  return kResultSuccess;
}

// A click on a point given: the free hover point stays where it is, or the given takes the
// existing point under the mouse, or one made on the path or at the crossing there.
[[nodiscard]] ResultCode ClickPointGiven() {
  ToolEngineRecord& tool = Engine();
  if (tool.target == kTargetFreePoint) {
    ConfirmGiven();
    tool.anchor = ToShortPoint(PointPosition(tool.hover));
    tool.hover = nullptr;
    return AdvanceToolGiven();
  }
  DiscardToolPreview();
  DeleteHover();
  Slot slot{tool.targetObject, kSlotExisting};
  if (tool.target != kTargetExisting) {
    CreationStatus status = kCreatedNew;
    ObjectRecord* created = CreateToolPoint(&status);
    if (created == nullptr) return kResultOutOfMemory;
    slot = SlotFor(created, status);
  }
  const ResultCode matched = MatchGiven(slot, false);
  if (matched != kResultSuccess) {
    // A point made for a match that failed goes again.
    DiscardToolPreview();
    return matched;
  }
  tool.anchor = ToShortPoint(PointPosition(slot.object));
  return AdvanceToolGiven();
}

[[nodiscard]] ResultCode StartTool(const BuiltInTool* tool) {
  BeginEngineRecord(CurrentSketch);
  Engine().builtInToolId = tool != nullptr ? tool->toolId : 0;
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
    BeginEngineRecord(CurrentSketch);
    EndToolUse(true, true, true);
    return assumed;
  }
  return StartTool(nullptr);
}

ToolEngineView CurrentToolEngineView() {
  if (!InUse()) return ToolEngineView{};
  return ToolEngineView{Engine().phase, Engine().target, Engine().hover, Engine().given.object, Engine().placedCount};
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
  if (!InUse()) return;
  CursorKind = kCursorToolTarget;
  if (Engine().target == kTargetAfterClick && std::abs(point.h - Engine().lastClick.h) < kToolMoveSlop &&
      std::abs(point.v - Engine().lastClick.v) < kToolMoveSlop) {
    return;
  }
  if (shift && Engine().allowConstraint) point = ConstrainDragTo15Degrees(point, Engine().anchor);
  if (point.h == kForgottenClick) {
    if (Engine().hover != nullptr) Engine().hover->defined = 0;
    return;
  }
  if (Engine().phase != kPhaseWholeObject) point = SnappedToGrid(point);
  std::uint8_t part = 0;
  ObjectRecord* hit = HitTestObjects(point, nullptr, true, &part);
  if (part == kHitLabel || part == kHitAxisLabels) hit = nullptr;
  if (CustomTool() && (Engine().phase == kPhaseWholeObject || Engine().phase == kPhaseFirstPathPoint)) {
    const bool usable = HoverWholeGiven(hit);
    if (usable || Engine().phase == kPhaseWholeObject) {
      if (!usable) Engine().target = kTargetNothing;
      SetToolTarget(Engine().targetObject, nullptr);
      if (Engine().hover != nullptr && Engine().hover->defined != 0) {
        InvalidateObject(Engine().hover);
        Engine().hover->defined = 0;
      }
      ShowPrompt(!usable ? kToolPromptMatch : Engine().target == kTargetExisting ? kToolPromptToObject : kToolPromptNone);
      return;
    }
  }
  FindPointTarget(point, hit, part, Engine().phase == kPhasePoint ? Engine().category : kPointCategory);
  SetToolTarget(Engine().targetObject, Engine().targetPath2);
  ShowPrompt(PointTargetPrompt());
  if (Engine().hover == nullptr) return;
  InvalidateObject(Engine().hover);
  // Before a path's first point, only a point that would be made on a path or a crossing shows.
  const bool shown = Engine().phase != kPhaseFirstPathPoint || Engine().target == kTargetPointOnPath ||
                     Engine().target == kTargetIntersection;
  SetPointPosition(Engine().hover, Engine().targetPosition, shown ? 1 : 0, nullptr);
  InvalidateObject(Engine().hover);
  if (Engine().phase == kPhasePoint || Engine().remaining == 1) RecomputePreview();
}

bool ToolClick(ShortPoint point, bool shift, bool allowConstraint) {
  if (!InUse()) return false;
  if (Engine().firstClick) {
    if (!shift) DeselectAll();
    Engine().firstClick = false;
  }
  if (Engine().target == kTargetAfterClick || Engine().target == kTargetNothing) return true;
  if (shift && allowConstraint && Engine().allowConstraint) point = ConstrainDragTo15Degrees(point, Engine().anchor);
  Engine().lastClick = point;
  Engine().anchor = point;
  ResultCode result = kResultSuccess;
  const bool wholeMatched = Engine().target == kTargetExisting && Engine().given.object != nullptr &&
                            Engine().given.object == Engine().targetObject && Engine().phase != kPhasePoint;
  SetToolTarget(nullptr, nullptr);
  switch (Engine().phase) {
    case kPhasePoint:
      result = ClickPointGiven();
      break;
    case kPhaseFirstPathPoint:
      if (wholeMatched) {
        DeleteHover();
        ConfirmGiven();
        result = AdvanceToolGiven();
        break;
      }
      Engine().phase = kPhaseNextPathPoint;
      Engine().allowConstraint = true;
      Engine().remaining = kMaximumPathPoints;
      Engine().pathStart = Engine().placedCount;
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

void RefreshToolHover() {
  if (InUse()) ToolHover(Engine().lastClick, false);
}

void EndToolUse(bool discard, bool resetState, bool selectDefault) {
  if (!InUse()) return;
  {
    // The tool may end while another sketch has become current.
    CurrentSketchScope scope(ToolSketch);
    CommitToolResults(discard);
    SetToolTarget(nullptr, nullptr);
  }
  if (resetState) SetDragState(kDragStateNone);
  SetToolPrompt(nullptr);
  ActiveModes = static_cast<std::uint16_t>(ActiveModes & ~kModeToolInUse);
  ClearEngineRecord(&ToolSketch->toolEngine);
  EndCustomToolUse();
  if (selectDefault) SelectDefaultTool();
}

void ToolObjectLeaving(ObjectRecord* object) {
  if (!InUse() || Engine().deleting) return;
  if (Engine().highlighted[0] == object) Engine().highlighted[0] = nullptr;
  if (Engine().highlighted[1] == object) Engine().highlighted[1] = nullptr;
  if (Engine().targetObject == object || Engine().targetPath2 == object) {
    Engine().target = kTargetNothing;
    Engine().targetObject = nullptr;
    Engine().targetPath2 = nullptr;
  }
  bool held = Engine().hover == object || Engine().given.object == object || CustomToolHolds(object);
  for (const Slot& slot : PlacedSlots()) held = held || slot.object == object;
  if (!held) return;
  // A given that vanished ends the tool: what is left of it is discarded without a record of the
  // vanished object, and the next move or press starts the tool again.
  if (Engine().hover == object) Engine().hover = nullptr;
  if (Engine().given.object == object) Engine().given = Slot{nullptr, 0};
  for (Slot& slot : PlacedSlots()) {
    if (slot.object == object) slot = Slot{nullptr, 0};
  }
  ForgetCustomToolObject(object);
  EndToolUse(true, true, false);
}

namespace {

void EndToolMode() { EndToolUse(true, true, false); }

// A tool used in a sketch that is being freed ends first, its unfinished objects discarded.
void ToolSketchLeaving(SketchRecord* sketch) {
  if (ToolSketch != sketch) return;
  EndToolUse(true, true, false);
  ToolSketch = nullptr;
}

}  // namespace

void InstallToolEngine() {
  SetModeEnder(kModeToolInUse, EndToolMode);
  ActivityHooks.sketchLeaving = ToolSketchLeaving;
}
