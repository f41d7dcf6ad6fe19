#include "core/tools/interaction/mouse_interaction.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "core/expr/curve_handles.h"
#include "core/expr/parameter_dialog.h"
#include "core/expr/parameters.h"
#include "core/foundation/core_state_registry.h"
#include "core/foundation/memory.h"
#include "core/foundation/pointer_list.h"
#include "core/model/drawing/change_listener.h"
#include "core/model/graph/label_drag.h"
#include "core/model/graph/marks.h"
#include "core/model/graph/motion_analysis.h"
#include "core/model/graph/object_creation.h"
#include "core/model/graph/object_labels.h"
#include "core/model/graph/object_updates.h"
#include "core/model/graph/selection.h"
#include "core/model/graph/sketches.h"
#include "core/model/objects/action_buttons.h"
#include "core/model/objects/coordinate_systems.h"
#include "core/model/objects/object_categories.h"
#include "core/model/objects/object_classes.h"
#include "core/model/sketch/active_modes.h"
#include "core/model/sketch/command_groups.h"
#include "core/model/sketch/core_messages.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/label_record.h"
#include "core/model/sketch/object_label_block.h"
#include "core/model/sketch/object_record.h"
#include "core/model/sketch/sketch_record.h"
#include "core/model/sketch/sketch_tick.h"
#include "core/model/sketch/status_prompt.h"
#include "core/services/deadlines.h"
#include "core/services/drawing.h"
#include "core/services/views.h"
#include "core/text/descriptions/fixed_prompts.h"
#include "core/text/objects/table_object.h"
#include "core/tools/buttons/button_actions.h"
#include "core/tools/interaction/double_click_editors.h"
#include "core/tools/interaction/hit_testing.h"
#include "core/tools/interaction/hover_hints.h"
#include "core/tools/interaction/interaction_state.h"
#include "core/tools/interaction/repeat_press.h"
#include "core/tools/interaction/text_tool.h"
#include "core/tools/interaction/tool_engine.h"
#include "core/tools/interaction/toolbox.h"
#include "core/tools/motion/animation_engine.h"
#include "core/tools/pictures/picture_resize.h"

namespace {

constexpr std::int16_t kForgottenPosition = -32767;

// The values of the press being handled; each state reads only what its own press set.
struct DragRecord {
  ShortPoint press;
  ShortPoint current;
  Deadline pressDeadline;
  bool shiftAtPress;
  ObjectRecord* pressed;
  ObjectRecord* selectedUnder;
  ObjectRecord* rescaled;  // the axis whose numbers were pressed; its unit point is the pressed object
  ShortRect marquee;
  PointerList savedSelection;  // the selection when a marquee started
  ChangeListener marqueeFrame;  // draws the marquee over every redrawn area while it is dragged
  bool marqueeShown;
  std::int32_t stateBeforeScroll;
};
DragRecord Press{};
CORE_STATE(Press);

// The last move that was acted on.
struct LastMouse {
  ShortPoint position;
  std::uint32_t flags;
  std::uint32_t frame;
  std::int32_t tool;
};
constexpr LastMouse kNoMouse{{kForgottenPosition, kForgottenPosition}, 0, 0, 0};
LastMouse Mouse = kNoMouse;
CORE_STATE(Mouse);

// Keeps moves away from a tool that finished during the current press, and restarts a tool
// only once the mouse left the point of its last hover.
struct ToolMoveGate {
  ShortPoint last;
  bool finished;
};
constexpr ToolMoveGate kOpenGate{{kForgottenPosition, kForgottenPosition}, false};
ToolMoveGate Gate = kOpenGate;
CORE_STATE(Gate);

bool DoubleClickDeselect = false;
CORE_STATE(DoubleClickDeselect);
// The press being handled is the second of a double click.
bool DoublePress = false;
CORE_STATE(DoublePress);

// What the last press clicked, so that a double click can tell whether it lands on the same
// object in an unchanged construction.
struct LastClickRecord {
  SketchRecord* sketch;
  std::int32_t tool;
  std::uint32_t changeCount;  // the sketch's structure counter after the press
  ObjectRecord* object;
  ObjectRecord* second;  // the object the press selected over the one it remembers
  bool label;
};
LastClickRecord LastClick{};
CORE_STATE(LastClick);

void RememberClick(ObjectRecord* object, ObjectRecord* second, bool label) {
  LastClick.object = object;
  LastClick.second = second;
  LastClick.label = label;
}

bool Shift(std::uint32_t flags) { return (flags & kMouseShift) != 0; }

RealPoint RealOf(ShortPoint point) { return RealPoint{static_cast<double>(point.h), static_cast<double>(point.v)}; }

bool Reselectable(const ObjectRecord* object) { return object->defined != 0 && object->hidden == kShown; }

void ToolMouseMove(std::uint32_t flags, ShortPoint point) {
  bool down = false;
  if (GetDragState(&down) != kDragStateToolInUse) {
    if (Gate.finished) return;
    if (std::abs(point.h - Gate.last.h) < kToolMoveSlop && std::abs(point.v - Gate.last.v) < kToolMoveSlop) return;
    if (!PrepareCurrentTool() || GetDragState(nullptr) != kDragStateToolInUse) return;
  }
  if ((flags & kMouseAlt) != 0 && !down) {
    RefreshToolHover();
    CursorKind = kCursorOpenHand;
  } else {
    ToolHover(point, Shift(flags));
    Gate.last = point;
  }
  UpdateSketchViews(false);
}

void ToolMouseDown(std::uint32_t flags, ShortPoint point) {
  if (GetDragState(nullptr) != kDragStateToolInUse) {
    Gate.last.h = kForgottenPosition;
    const bool wasFinished = Gate.finished;
    Gate.finished = false;
    ToolMouseMove(flags, point);
    if (wasFinished || GetDragState(nullptr) != kDragStateToolInUse) return;
  }
  ToolClick(point, Shift(flags), (flags & 1) != 0);
  bool down = false;
  if (GetDragState(&down) != kDragStateToolInUse) Gate.finished = down;
}

void DrawMarqueeFrame(ChangeListener*, ShortRect area, DrawingPort* port) {
  if (!ShortRectIsEmpty(&Press.marquee)) DrawMarqueeRect(&Press.marquee, &area, port);
}

void StartMarquee(std::uint32_t flags) {
  const bool low = RestoreMemoryCushion();
  if (!Shift(flags) && CurrentSketch->selectionHead != nullptr) DeselectAll();
  Press.marquee = kEmptyShortRect;
  std::uint32_t count = 0;
  Press.savedSelection = 0;
  if (low || !SelectionToPointerList(&count, &Press.savedSelection, 0)) {
    // No marquee without memory for the selection it starts from: the press is told, not lost.
    (void)AlertByCode(kResultOutOfMemory, false);  // OK is the only answer
    return;
  }
  SetDragState(kDragStateMarquee);
  if (!Press.marqueeShown) AddChangeListener(&Press.marqueeFrame, DrawMarqueeFrame, CurrentSketch);
  Press.marqueeShown = true;
}

// A crossing clicked with an arrow: its intersection point is made, undoably, and pressed.
ObjectRecord* ConstructClickedIntersection() {
  IntersectionHit hit{};
  if (!GetLastIntersectionHit(&hit)) return nullptr;
  PointerList parents = 0;
  if (!PointerListAppend(&parents, hit.path1) || !PointerListAppend(&parents, hit.path2)) {
    PointerListFree(&parents);
    return nullptr;
  }
  CreationOptions options;
  options.record = true;
  ObjectRecord* point = ConstructObject(hit.construction, nullptr, parents, 0, options).object;
  if (point == nullptr) return nullptr;
  UpdateObject(point, nullptr, true);
  AutoShowNewPointLabel(point);
  InvalidateObject(point);
  return point;
}

void ArrowMouseDown(std::uint32_t flags, ShortPoint point) {
  if (GetDragState(nullptr) != kDragStateNone) return;
  ObjectRecord* under = nullptr;
  std::uint8_t part = 0;
  ObjectRecord* hit = HitTestObjects(point, &under, false, &part);
  if (hit == nullptr) {
    StartMarquee(flags);
    return;
  }
  if ((part & kHitDomainHandle) != 0) {
    // An arrow at the end of a curve's domain stretches or shrinks the domain.
    const ResultCode begun = BeginCurveHandleDrag(hit, point);
    if (begun == kResultSuccess) {
      if (!IsSelected(hit) && !Shift(flags)) DeselectAll();
      SelectObject(hit);
      SetDragState(kDragStateDomainHandle);
    }
    if (begun == kResultOutOfMemory) (void)AlertByCode(begun, false);  // it or its step had no memory
    return;
  }
  if ((part & kHitButtonFace) != 0) {
    // The button runs on the release, and only when the mouse is still on its face then.
    Press.pressed = hit;
    SetDragState(kDragStateButton);
    SetButtonPressed(hit, true);
    return;
  }
  if ((part & kHitPictureHandle) != 0) {
    const ResultCode begun = BeginPictureResize(hit, point);
    if (begun == kResultSuccess) SetDragState(kDragStatePictureCorner);
    if (begun == kResultOutOfMemory) (void)AlertByCode(begun, false);  // its step could not be made
    return;
  }
  if ((part & kHitCrossing) != 0) {
    hit = ConstructClickedIntersection();
    if (hit == nullptr) return;
    under = nullptr;
  } else if (part == kHitLabel) {
    // A label is dragged by itself; the selection stays as it is.
    Press.pressed = hit;
    SetDragState(kDragStateLabel);
    BeginLabelDrag(hit, point);
    RememberClick(hit, nullptr, true);
    return;
  } else if (part == kHitAxisLabels) {
    // A press on an axis's numbers selects nothing: dragged, it moves the axis's unit point alone,
    // which rescales the system. An axis whose unit another object fixes says so on the second
    // press in a row.
    if (!IsRescalableAxis(hit)) {
      if (RepeatPressAgain(kRepeatPressFixedAxis)) AlertByCode(kMessageFixedUnitLength, false);
      return;
    }
    SetDragState(kDragStatePressed);
    Press.pressed = ObjectParent(hit, 1);
    Press.rescaled = hit;
    Press.selectedUnder = nullptr;
    Press.shiftAtPress = false;
    DeadlineStart(&Press.pressDeadline, kPressDelay);
    return;
  }
  SetDragState(kDragStatePressed);
  Press.pressed = hit;
  Press.rescaled = nullptr;
  Press.selectedUnder = under;
  Press.shiftAtPress = Shift(flags);
  if (!IsSelected(hit) && under == nullptr) {
    // A plain click selects the object alone; Shift adds it to the selection.
    if (!Press.shiftAtPress) DeselectAll();
    SelectObject(hit);
  }
  if (under != nullptr && under != hit) {
    RememberClick(under, hit, false);
  } else {
    RememberClick(hit, nullptr, false);
  }
  DeadlineStart(&Press.pressDeadline, kPressDelay);
}

// State 1: a press on an object becomes a drag once the mouse moves away or the press lasts.
void DragPressed(ShortPoint point) {
  if (std::abs(point.h - Press.press.h) <= kDragThreshold && std::abs(point.v - Press.press.v) <= kDragThreshold &&
      !DeadlinePassed(Press.pressDeadline)) {
    return;
  }
  ObjectRecord* roots = nullptr;
  if (Press.shiftAtPress || Press.selectedUnder != nullptr) {
    roots = ChainSelection();
  } else {
    // Rescaling an axis keeps the selection.
    if (Press.rescaled == nullptr) DeselectAll();
    Press.pressed->chainLink = nullptr;
    roots = Press.pressed;
  }
  const std::int32_t variant = Press.rescaled != nullptr ? kDragTranslate : ArrowToolVariant();
  MoveRecord* moves = nullptr;
  UpdatePlanEntry* plan = nullptr;
  // Nothing to move cannot be dragged; the analysis itself fails only for want of memory.
  const bool planned = roots != nullptr && AnalyzeMotionDependencies(roots, variant, &moves, &plan) != 0;
  SetDragState(kDragStateNone);
  if (!planned) {
    (void)AlertByCode(roots == nullptr ? ResultCode{kMessageCannotDrag} : kResultOutOfMemory, false);  // OK is the only answer
    return;
  }
  if (CurrentSketch->selectionHead == nullptr && Press.rescaled == nullptr) SelectObject(Press.pressed);
  const auto undoName =
      static_cast<std::uint16_t>(Press.rescaled != nullptr ? kUndoNameRescale : kUndoNameTranslate + variant);
  const ResultCode begun = BeginDragMotion(RealOf(Press.press), moves, plan, undoName, Press.rescaled);
  if (begun != kResultSuccess) {
    // Without its step the drag would be one that undo cannot take back: nothing moves, and a
    // lack of memory is told.
    (void)AlertByCode(begun, false);  // one button, nothing to read back
    return;
  }
  if (Press.rescaled == nullptr) ClearStatusPrompt(0);
  SetDragState(kDragStateDragging);
  UpdateDragTarget(RealOf(point));
}

void RebuildMarqueeSelection() {
  DeselectAll();
  std::uint32_t count = 0;
  void** saved = Press.savedSelection != 0 ? PointerListItems(Press.savedSelection, &count) : nullptr;
  for (std::uint32_t i = 0; i < count; ++i) {
    auto* object = static_cast<ObjectRecord*>(saved[i]);
    if (Reselectable(object)) SelectObject(object);
  }
  for (ObjectRecord* object = CurrentSketch->firstObject; object != nullptr; object = object->next) {
    if (!Reselectable(object) || IsSelected(object) || object->selectable == 0 || object->toolPreview != 0) continue;
    if (!ShortRectsOverlap(&object->bounds, &Press.marquee)) continue;
    const RectangleTestRoutine test =
        object->objectClass < kObjectClassCount ? ObjectClassTable[object->objectClass].rectangleTest : nullptr;
    if (test != nullptr && test(&Press.marquee, object)) SelectObject(object);
  }
}

void DragMarquee(ShortPoint point) {
  ShortRect rect{std::min(Press.press.h, point.h), std::min(Press.press.v, point.v), std::max(Press.press.h, point.h),
                 std::max(Press.press.v, point.v)};
  if (rect.right - rect.left < kMarqueeMinimum && rect.bottom - rect.top < kMarqueeMinimum) rect = kEmptyShortRect;
  if (!(rect == Press.marquee)) {
    InvalidateSketchRect(&Press.marquee);
    InvalidateSketchRect(&rect);
    Press.marquee = rect;
    RebuildMarqueeSelection();
  } else if ((ActiveModes & kModeMotionRunning) != 0) {
    RebuildMarqueeSelection();
  }
}

void EndMarquee() {
  if (Press.marqueeShown) RemoveChangeListener(&Press.marqueeFrame);
  Press.marqueeShown = false;
  InvalidateSketchRect(&Press.marquee);
  PointerListFree(&Press.savedSelection);
  Press.marquee = kEmptyShortRect;
}

void ReleasePressed() {
  ObjectRecord* under = Press.selectedUnder;
  if (under == nullptr) return;
  if (Press.pressed == under || DoubleClickDeselect) {
    DeselectObject(under);
    return;
  }
  SelectObject(Press.pressed);
  if (!Press.shiftAtPress) DeselectObject(under);
}

// An axis runs along the longer side of its bounds.
bool AxisIsVertical(const ObjectRecord* axis) {
  return axis->bounds.bottom - axis->bounds.top > axis->bounds.right - axis->bounds.left;
}

// An arrow over the sketch: the cursor and the status line say what a press there would do.
void ArrowHover(ShortPoint point) {
  ObjectRecord* under = nullptr;
  std::uint8_t part = 0;
  ObjectRecord* hit = HitTestObjects(point, &under, false, &part);
  if (hit == nullptr) {
    CursorKind = kCursorPointer;
    SetSelectionSummaryPrompt(CurrentSketch);
  } else if ((part & kHitDomainHandle) != 0) {
    CursorKind = kCursorStretch;
    ShowHoverHint(kHintDomainHandle);
  } else if ((part & kHitPictureHandle) != 0) {
    CursorKind = kCursorPointer;
    ShowHoverHint(kHintResizePicture);
  } else if ((part & kHitCaptionHandle) != 0) {
    CursorKind = kCursorPointer;
    ShowHoverHint(kHintResizeCaption);
  } else if ((part & kHitButtonFace) != 0) {
    CursorKind = kCursorActionButton;
    ShowHoverHint(IsButtonRunning(hit) ? kHintStopButton : kHintPressButton);
  } else if (part == kHitLabel) {
    CursorKind = kCursorOverLabel;
    ShowHoverHint(kHintDragLabel);
  } else if (part == kHitAxisLabels) {
    if (IsRescalableAxis(hit)) {
      CursorKind = AxisIsVertical(hit) ? kCursorResizeVertical : kCursorResizeHorizontal;
      ShowHoverHint(kHintRescaleAxis);
    } else {
      CursorKind = kCursorPointer;
      SetSelectionSummaryPrompt(CurrentSketch);
    }
  } else {
    CursorKind = kCursorOverObject;
    SetObjectHoverPrompt(CurrentSketch, hit, under, (part & kHitCrossing) != 0);
  }
}

// With the right button held the context menu is about to open over an object or over nothing.
void RightButtonHover(std::uint32_t flags, ShortPoint point) {
  std::uint8_t part = 0;
  const ObjectRecord* hit = HitTestObjects(point, nullptr, true, &part);
  const bool onNothing = hit == nullptr || part == kHitLabel || part == kHitAxisLabels;
  const bool plain = onNothing && (CurrentSketch->selectionHead == nullptr || !Shift(flags));
  CursorKind = plain ? kCursorRightButton : kCursorRightButtonOverObject;
  ShowHoverHint(0);
}

// A button released while it still shows pressed runs; its failure is told.
void ReleaseButton() {
  ObjectRecord* button = Press.pressed;
  if (button == nullptr || !IsButtonPressed(button)) return;
  SetButtonPressed(button, false);
  const ResultCode result = RunActionButton(button);
  if (result != kResultSuccess) AlertByCode(result, false);
}

void DragHandler(std::uint32_t flags, ShortPoint point) {
  Press.current = point;
  switch (GetDragState(nullptr)) {
    case kDragStatePressed: DragPressed(point); break;
    case kDragStateDragging: UpdateDragTarget(RealOf(point)); break;
    case kDragStateMarquee: DragMarquee(point); break;
    case kDragStateLabel: DragLabel(point); break;
    case kDragStateDomainHandle: DragCurveHandle(point); break;
    case kDragStateButton: SetButtonPressed(Press.pressed, ButtonFaceContainsPoint(point, Press.pressed)); break;
    // The low Shift bit keeps the picture's proportions.
    case kDragStatePictureCorner: DragPictureResize(point, (flags & 1) != 0); break;
    case kDragStateToolInUse: ToolMouseMove(flags, point); break;
    case kDragStateTextPressed:
    case kDragStateTextBox:
    case kDragStateCaptionWidth: TextToolDrag(point); break;
    default: break;
  }
}

// The marks a double click gives: a point becomes the centre, a straight object the mirror.
constexpr std::int32_t kCentreMark = 0;
constexpr std::int32_t kMirrorMark = 1;

// The second click of a double click, taken as the text tool's press whatever the tool.
void DoubleTextPress(std::uint32_t flags, ShortPoint point) {
  DoublePress = true;
  SketchMouseDown(flags, point);
  DoublePress = false;
}

bool StillClicked(const LastClickRecord& last, ShortPoint point) {
  if (last.object == nullptr) return false;
  return last.label ? HitObjectLabel(point, last.object) : ObjectHitAt(last.object, point, false);
}

// A double click takes back what its first click did to the selection: the object that click
// selected is deselected now, and the object under it on the release.
void UndoFirstClickSelection(const LastClickRecord& last) {
  if (last.second != nullptr && IsSelected(last.second)) DeselectObject(last.second);
  DoubleClickDeselect = true;
}

void MarkOnDoubleClick(const LastClickRecord& last, std::int32_t role) {
  UndoFirstClickSelection(last);
  (void)SetMarkedRole(role, last.object, true);  // an object the role refuses stays unmarked
  MarkCommandGroupDirty(kGroupSelection);
}

// A calculation opens in the calculator, a parameter in its own dialog, as the newest selection.
void EditCalculationObject(const LastClickRecord& last) {
  UndoFirstClickSelection(last);
  ObjectRecord* object = last.object;
  if (CurrentSketch->selectionHead != object) {
    if (IsSelected(object)) DeselectObject(object);
    SelectObject(object);
  }
  if (IsParameter(object)) {
    // The dialog keeps a new value as its own step; a new name becomes the label.
    char name[kParameterNameSize] = {};
    if (RunParameterDialog(object, nullptr, name, 0) == 1 && std::strcmp(name, ObjectLabelText(object)) != 0) {
      // Out of memory keeps the old name, and the person is told.
      if (const ResultCode named = SetLabelText(object, name, true); named != kResultSuccess) {
        (void)AlertByCode(named, false);  // OK is the only answer
      }
    }
  } else {
    EditCalculationOnDoubleClick(CategoryIsA(object->category, kFunctionCategory));
  }
}

// What a double click does to the object its first click remembered; false when it goes on as
// a press.
bool DoubleClickOn(const LastClickRecord& last, std::uint32_t flags, ShortPoint point) {
  ObjectRecord* object = last.object;
  if (ToolId == kToolPoint) {
    if (object->objectClass == kPointClass) MarkOnDoubleClick(last, kCentreMark);
    return false;
  }
  if (ToolId < kToolTranslateArrow || ToolId > kToolDilateArrow || GetDragState(nullptr) != kDragStateNone) {
    return false;
  }
  if (last.label) {
    DoubleTextPress(flags, point);
    return true;
  }
  switch (object->objectClass) {
    case kTextObjectClass:
      if (object->constructionIndex != 0) return false;
      // The first press opens the caption's editor, the second goes into it.
      DoubleTextPress(flags, point);
      if (CurrentSketch->editor != nullptr) DoubleTextPress(flags, point);
      return true;
    case kPointClass: MarkOnDoubleClick(last, kCentreMark); return false;
    case kStraightObjectClass:
    case kAxisClass: MarkOnDoubleClick(last, kMirrorMark); return false;
    case kCalculationClass: EditCalculationObject(last); return true;
    case kTableClass:
      UndoFirstClickSelection(last);
      if (const ResultCode refused = StepTableEntries(object, !Shift(flags)); refused != kResultSuccess) {
        (void)AlertByCode(refused, false);  // OK is the only answer
      }
      return false;
    default: return false;
  }
}

}  // namespace

void SketchMouseDown(std::uint32_t flags, ShortPoint point) {
  bool down = false;
  GetDragState(&down);
  if (down) SketchMouseUp(flags, point);
  if (CurrentSketch == nullptr) return;
  SetButtonDown(true);
  LastClick = LastClickRecord{};
  BeginRepeatPress();
  if (WarnIfMemoryLow()) return;
  Press.press = point;
  Press.current = point;
  if ((flags & kMouseAlt) != 0) {
    Press.stateBeforeScroll = GetDragState(nullptr);
    SetDragState(kDragStateScrolling);
    CursorKind = kCursorScrollingHand;
    ShowHoverHint(kHintScrolling);
  } else if ((flags & kMouseSecondary) != 0) {
    // The context menu is the shell's: the press only settles the selection it acts on.
    EndModesExcept(kModeTextEditing);
    std::uint8_t part = 0;
    ObjectRecord* hit = HitTestObjects(point, nullptr, true, &part);
    if (hit != nullptr && !Shift(flags)) DeselectAll();
    if (hit != nullptr && part != kHitLabel && part != kHitAxisLabels && !IsSelected(hit)) SelectObject(hit);
    SetButtonDown(false);
  } else if (EditorSketchMouseDown(flags, point)) {
    // The open editor took the press, or the press ended the editing.
  } else if (DoublePress) {
    TextToolMouseDown(flags, point, true);
  } else if ((ToolId >= kToolPoint && ToolId <= kToolLine) || IsCustomToolId(ToolId)) {
    // The tool's own preview point is no object the click found: the click makes it.
    ObjectRecord* hit = HitTestObjects(point, nullptr, false, nullptr);
    RememberClick(hit != nullptr && hit->toolPreview == 0 ? hit : nullptr, nullptr, false);
    ToolMouseDown(flags, point);
  } else if (ToolId == kToolText) {
    TextToolMouseDown(flags, point, false);
  } else if (ToolId >= kToolTranslateArrow && ToolId <= kToolDilateArrow) {
    ArrowMouseDown(flags, point);
  }
  // Stamped after the press, so that what the press itself made or put in use counts as before.
  if (CurrentSketch != nullptr) {
    LastClick.sketch = CurrentSketch;
    LastClick.tool = ToolId;
    LastClick.changeCount = CurrentSketch->structureCounter;
  }
  UpdateSketchViews(false);
}

void SketchMouseMove(std::uint32_t flags, ShortPoint point) {
  if (CurrentSketch == nullptr) return;
  const std::uint32_t frame = CurrentSketch->tick.motion.frameCounter;
  if (point == Mouse.position && flags == Mouse.flags && frame == Mouse.frame && ToolId == Mouse.tool) return;
  Mouse = LastMouse{point, flags, frame, ToolId};
  if (EditorSketchMouseMove(point)) return;
  if (GetDragState(nullptr) == kDragStateNone) {
    SketchMouseHover(flags);
  } else {
    DragHandler(flags, point);
  }
}

void SketchMouseUp(std::uint32_t flags, ShortPoint point) {
  bool down = false;
  const std::int32_t state = GetDragState(&down);
  if (!down || CurrentSketch == nullptr) return;
  SetButtonDown(false);
  switch (state) {
    case kDragStateNone:
      EditorSketchMouseUp(point);
      Gate.finished = false;
      break;
    case kDragStatePressed: ReleasePressed(); break;
    case kDragStateDragging:
      DragHandler(flags, point);
      // The last target is applied by one more tick before the drag ends where the mouse was let go.
      RunSketchTickNow(true);
      EndDragMotion();
      break;
    case kDragStateMarquee: EndMarquee(); break;
    case kDragStateButton: ReleaseButton(); break;
    case kDragStatePictureCorner:
      DragPictureResize(point, (flags & 1) != 0);
      EndPictureResize();
      break;
    case kDragStateLabel: EndLabelDrag(point); break;
    case kDragStateDomainHandle:
      DragCurveHandle(point);
      EndCurveHandleDrag();
      break;
    case kDragStateScrolling:
      SetDragState(Press.stateBeforeScroll);
      ClearStatusPrompt(0);
      ForgetMousePosition();
      SketchMouseHover(flags);
      UpdateSketchViews(false);
      return;
    case kDragStateToolInUse:
      ToolMouseDown(flags, point);
      Gate.finished = false;
      UpdateSketchViews(false);
      SketchMouseHover(flags);
      return;
    case kDragStateTextPressed:
    case kDragStateTextBox:
    case kDragStateCaptionWidth:
      // A caption opened here is edited from its first character on: nothing stays pressed.
      SetDragState(kDragStateNone);
      TextToolMouseUp(state, point);
      break;
    default: break;
  }
  // After a drag the next click starts afresh; a click, a label press or a tool's click may
  // still be the first of a double click.
  if (state != kDragStateNone && state != kDragStatePressed && state != kDragStateLabel &&
      state != kDragStateTextPressed) {
    LastClick = LastClickRecord{};
  }
  Press.pressed = nullptr;
  Press.selectedUnder = nullptr;
  SetDragState(kDragStateNone);
  DoubleClickDeselect = false;
  UpdateSketchViews(false);
  SketchMouseHover(flags);
}

void SketchDoubleClick(std::uint32_t flags, ShortPoint point) {
  const LastClickRecord last = LastClick;
  LastClick = LastClickRecord{};
  ClearRepeatPress();
  if (CurrentSketch == nullptr) return;
  const bool sameClick = last.sketch == CurrentSketch && last.tool == ToolId;
  if (sameClick && ToolId == kToolText) {
    DoubleTextPress(flags, point);
  } else if (!sameClick || last.changeCount != CurrentSketch->structureCounter || !StillClicked(last, point) ||
             !DoubleClickOn(last, flags, point)) {
    SketchMouseDown(flags, point);
  }
  LastClick = LastClickRecord{};
}

void SketchMouseHover(std::uint32_t flags) {
  if (CurrentSketch == nullptr || GetDragState(nullptr) != kDragStateNone) {
    if (GetDragState(nullptr) == kDragStateToolInUse) ToolMouseMove(flags, Mouse.position);
    return;
  }
  const ShortPoint point = Mouse.position;
  if ((flags & kMouseSecondary) != 0) {
    RightButtonHover(flags, point);
  } else if ((flags & kMouseAlt) != 0) {
    CursorKind = kCursorOpenHand;
    ShowHoverHint(kHintBeginScrolling);
  } else if (TextToolHover(point)) {
    // The open editor or the text tool set the cursor and the hint.
  } else if (ToolId >= kToolTranslateArrow && ToolId <= kToolDilateArrow) {
    ArrowHover(point);
  } else if ((ToolId >= kToolPoint && ToolId <= kToolLine) || IsCustomToolId(ToolId)) {
    CursorKind = kCursorToolTarget;
    ToolMouseMove(flags, point);
  }
}

void ForgetMousePosition() { Mouse.position = ShortPoint{kForgottenPosition, kForgottenPosition}; }

PressView CurrentPress() { return PressView{Press.pressed, Press.selectedUnder, Press.marquee}; }

void MouseObjectLeaving(ObjectRecord* object) {
  if (Press.pressed == object || Press.selectedUnder == object) {
    // A press whose object is going away is over: the release finds no state to end.
    const std::int32_t state = GetDragState(nullptr);
    if (state == kDragStatePressed || state == kDragStateButton) SetDragState(kDragStateNone);
    Press.pressed = nullptr;
    Press.selectedUnder = nullptr;
  }
  if (LastClick.object == object || LastClick.second == object) LastClick = LastClickRecord{};
  if (Press.savedSelection != 0) PointerListRemove(Press.savedSelection, object, true);
  if (GetDragState(nullptr) == kDragStatePictureCorner && PictureBeingResized() == object) {
    EndPictureResize();
    SetDragState(kDragStateNone);
  }
}
