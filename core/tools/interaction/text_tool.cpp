#include "core/tools/interaction/text_tool.h"

#include <algorithm>
#include <cstdlib>

#include "core/foundation/core_state_registry.h"
#include "core/model/drawing/change_listener.h"
#include "core/model/graph/label_drag.h"
#include "core/model/graph/object_labels.h"
#include "core/model/graph/selection.h"
#include "core/model/graph/sketches.h"
#include "core/model/objects/object_categories.h"
#include "core/model/objects/object_classes.h"
#include "core/model/sketch/active_modes.h"
#include "core/model/sketch/command_groups.h"
#include "core/model/sketch/core_messages.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/display_metrics.h"
#include "core/model/sketch/object_record.h"
#include "core/model/sketch/sketch_record.h"
#include "core/services/deadlines.h"
#include "core/services/drawing.h"
#include "core/text/objects/caption_editing.h"
#include "core/text/objects/captions.h"
#include "core/text/objects/merged_texts.h"
#include "core/text/editor/text_editor.h"
#include "core/tools/interaction/double_click_editors.h"
#include "core/tools/interaction/hit_testing.h"
#include "core/tools/interaction/hover_hints.h"
#include "core/tools/interaction/interaction_state.h"
#include "core/tools/interaction/mouse_interaction.h"
#include "core/tools/interaction/repeat_press.h"

namespace {

// The message a press on a text that the measured object decides shows.
constexpr ResultCode kMessageTextNotEditable = 129;
// What a dragged text box gives up to its frame and handle.
constexpr std::int32_t kBoxWidthLoss = 11;
constexpr std::int32_t kBoxHeightLoss = 6;
constexpr std::int32_t kBoxLeftShift = 3;
constexpr std::int32_t kBoxTopShift = 1;

// The press of the text tool's own states.
struct TextPress {
  ShortPoint press;
  Deadline deadline;
  ShortRect box;
  ChangeListener frameListener;
  bool listening;
  ObjectRecord* label;
  // The object whose label the last single press could not show, told then: the double click
  // that press began is not told again. Only compared, never followed.
  const ObjectRecord* refusedLabel;
};
TextPress Press{};
CORE_STATE(Press);

// Whether the open editor follows a press of its own.
bool EditorFollowsPress() {
  const TextEditorRecord* editor = CurrentSketch != nullptr ? CurrentSketch->editor : nullptr;
  return editor != nullptr && editor->tracking != kEditorNotTracking;
}

void DrawBoxFrame(ChangeListener*, ShortRect area, DrawingPort* port) {
  if (!ShortRectIsEmpty(&Press.box)) DrawTextBoxFrame(&Press.box, &area, port, false);
}

void StopBoxFrame() {
  if (Press.listening) RemoveChangeListener(&Press.frameListener);
  Press.listening = false;
  InvalidateSketchRect(&Press.box);
}

std::int32_t TextKindOf(const ObjectRecord* object) {
  return IsObjectClass(object->objectClass) ? ObjectClassTable[object->objectClass].textKind : kTextKindNone;
}

bool LabelsAllowed(ObjectRecord* object) {
  if (!IsObjectClass(object->objectClass)) return false;
  const LabelAllowedRoutine allowed = ObjectClassTable[object->objectClass].labelAllowed;
  return allowed != nullptr && allowed(object);
}

// The first shown object whose label lies under the point.
ObjectRecord* LabelUnder(ShortPoint point) {
  for (ObjectRecord* object = CurrentSketch->firstObject; object != nullptr; object = object->next) {
    if (object->hidden == kShown && object->defined != 0 && IsLabelShown(object) && HitObjectLabel(point, object)) {
      return object;
    }
  }
  return nullptr;
}

void StartTextPress(ShortPoint point) {
  Press.press = point;
  Press.box = kEmptyShortRect;
  DeadlineStart(&Press.deadline, kPressDelay);
  SetDragState(kDragStateTextPressed);
}

// A press on a text object: edit it, resize it by its handle, or refuse.
void PressTextObject(ObjectRecord* object, ShortPoint point, std::uint8_t part, bool extend) {
  // A text the program keeps up to date answers only a second press in a row.
  if (CategoryIsA(object->category, kAnalyticMeasureCategory)) {
    if (RepeatPressAgain(kRepeatPressCoordinateText)) AlertByCode(kMessageTextNotEditable, false);
    return;
  }
  if (CategoryIsA(object->category, kMergedTextCategory)) {
    if (RepeatPressAgain(kRepeatPressMergedText)) ConfirmSplitMergedText(object);
    return;
  }
  if ((part & kHitCaptionHandle) != 0) {
    const ResultCode begun = BeginCaptionResize(object, point);
    if (begun == kResultSuccess) SetDragState(kDragStateCaptionWidth);
    if (begun == kResultOutOfMemory) (void)AlertByCode(begun, false);  // its step could not be made
    return;
  }
  const ResultCode result = BeginCaptionEdit(object, false, 0);
  if (result != kResultSuccess) {
    AlertByCode(result, false);
    return;
  }
  EditorSketchMouseDown(extend ? kMouseShift : 0, point);
}

// The Properties sheet is modal: the press it came from is over once it closes.
void OpenProperties(ObjectRecord* object, bool labelPage) {
  OpenPropertiesOnDoubleClick(object, labelPage);
  SetButtonDown(false);
}

// A double click on an object that is no caption: its label, value or button in the Properties
// sheet; a value the measured object decides is refused.
void DoublePressObject(ObjectRecord* object, std::int32_t kind) {
  if (kind == kTextKindLabel) {
    if (!LabelsAllowed(object)) return;
    // Without memory for its block the label stays as it was, and the sheet is not opened on it.
    if (const ResultCode shown = SetLabelShown(object, true, true); shown != kResultSuccess) {
      if (Press.refusedLabel != object) (void)AlertByCode(shown, false);  // OK is the only answer
      return;
    }
    MarkCommandGroupDirty(kGroupSelection);
    OpenProperties(object, true);
  } else if (kind == kTextKindValueBox) {
    if (CategoryIsA(object->category, kMeasurementCategory) || CategoryIsA(object->category, kFunctionCategory)) {
      OpenProperties(object, false);
    } else {
      AlertByCode(kMessageTextNotEditable, false);
    }
  } else if (kind == kTextKindButtonFace) {
    OpenProperties(object, false);
  }
}

}  // namespace

bool EditorSketchMouseDown(std::uint32_t flags, ShortPoint point) {
  TextEditorRecord* editor = CurrentSketch != nullptr ? CurrentSketch->editor : nullptr;
  if (editor == nullptr) return false;
  bool onHandle = false;
  if (!HitTextEditorFrame(point, &onHandle)) {
    EndMode(kModeTextEditing);
  } else if (onHandle) {
    EditorDragWrapWidth(editor, point);
  } else {
    EditorMouseDown(editor, point, (flags & kMouseShift) != 0);
  }
  return true;
}

bool EditorSketchMouseMove(ShortPoint point) {
  if (!EditorFollowsPress()) return false;
  EditorMouseMove(CurrentSketch->editor, point);
  return true;
}

bool EditorSketchMouseUp(ShortPoint point) {
  if (!EditorFollowsPress()) return false;
  EditorMouseUp(CurrentSketch->editor, point);
  return true;
}

void TextToolMouseDown(std::uint32_t flags, ShortPoint point, bool isDouble) {
  const bool extend = (flags & kMouseShift) != 0;
  if (!isDouble) Press.refusedLabel = nullptr;
  if (EditorSketchMouseDown(flags, point)) return;
  if (ObjectRecord* labelled = LabelUnder(point); labelled != nullptr) {
    // A double click edits the label in the Properties sheet; a single press drags it.
    if (isDouble) {
      OpenProperties(labelled, true);
      return;
    }
    Press.label = labelled;
    SetDragState(kDragStateLabel);
    BeginLabelDrag(labelled, point);
    return;
  }
  std::uint8_t part = 0;
  ObjectRecord* hit = HitTestObjects(point, nullptr, true, &part);
  const std::int32_t kind = hit != nullptr ? TextKindOf(hit) : kTextKindNone;
  if (hit == nullptr || kind == kTextKindTable || kind == kTextKindNone) {
    if (!isDouble) {
      StartTextPress(point);
      return;
    }
    const ResultCode result = BeginNewCaption(point.h, point.v, 0, 0);
    if (result != kResultSuccess) {
      AlertByCode(result, false);
      return;
    }
    EditorSketchMouseDown(flags, point);
    return;
  }
  if (part == kHitLabel || part == kHitAxisLabels) {
    StartTextPress(point);
    return;
  }
  if (kind == kTextKindTextObject) {
    PressTextObject(hit, point, part, extend);
    return;
  }
  if (LabelsAllowed(hit) && !isDouble) {
    // A click shows a hidden label and hides a shown one; without memory for its block the label
    // stays as it was, and the person is told.
    if (const ResultCode shown = SetLabelShown(hit, !IsLabelShown(hit), true); shown != kResultSuccess) {
      Press.refusedLabel = hit;
      (void)AlertByCode(shown, false);  // OK is the only answer
      return;
    }
    if (IsSelected(hit)) {
      MarkCommandGroupDirty(kGroupSelection);
      MarkCommandGroupDirty(kGroupTextStyle);
    }
  }
  if (isDouble) DoublePressObject(hit, kind);
}

void TextToolDrag(ShortPoint point) {
  switch (GetDragState(nullptr)) {
    case kDragStateTextPressed:
      if (std::abs(point.h - Press.press.h) <= kDragThreshold && std::abs(point.v - Press.press.v) <= kDragThreshold &&
          !DeadlinePassed(Press.deadline)) {
        return;
      }
      SetDragState(kDragStateTextBox);
      Press.box = kEmptyShortRect;
      AddChangeListener(&Press.frameListener, DrawBoxFrame, CurrentSketch);
      Press.listening = true;
      [[fallthrough]];
    case kDragStateTextBox: {
      const ShortRect box{std::min(Press.press.h, point.h), std::min(Press.press.v, point.v),
                          std::max(Press.press.h, point.h), std::max(Press.press.v, point.v)};
      if (box == Press.box) return;
      InvalidateSketchRect(&Press.box);
      InvalidateSketchRect(&box);
      Press.box = box;
      return;
    }
    case kDragStateCaptionWidth: DragCaptionResize(point); return;
    default: return;
  }
}

void TextToolMouseUp(std::int32_t state, ShortPoint point) {
  switch (state) {
    case kDragStateTextPressed: {
      // A click without a drag: a caption at the point, as wide as the visible area allows.
      const ResultCode result = BeginNewCaption(point.h, point.v, 0, 0);
      if (result != kResultSuccess) AlertByCode(result, false);
      return;
    }
    case kDragStateTextBox: {
      StopBoxFrame();
      const ShortRect box = Press.box;
      Press.box = kEmptyShortRect;
      if (ShortRectIsEmpty(&box)) return;
      const std::int32_t width = box.right - box.left - kBoxWidthLoss;
      const ResultCode result =
          BeginNewCaption(box.left + DisplayMetrics.captionMargins[0] - kBoxLeftShift,
                          box.top + DisplayMetrics.captionMargins[1] - kBoxTopShift,
                          width >= kNarrowestCaption ? width : 0, box.bottom - box.top - kBoxHeightLoss);
      if (result != kResultSuccess) AlertByCode(result, false);
      return;
    }
    case kDragStateCaptionWidth:
      DragCaptionResize(point);
      EndCaptionResize();
      return;
    default: return;
  }
}

bool TextToolHover(ShortPoint point) {
  if (CurrentSketch == nullptr) return false;
  if (CurrentSketch->editor != nullptr) {
    bool onHandle = false;
    if (!HitTextEditorFrame(point, &onHandle)) {
      CursorKind = kCursorPointer;
      ShowHoverHint(kHintStopEditing);
    } else if (onHandle) {
      CursorKind = kCursorPointer;
      ShowHoverHint(kHintResizeCaption);
    } else {
      CursorKind = kCursorEditText;
      ShowHoverHint(0);
    }
    return true;
  }
  if (ToolId != kToolText) return false;
  if (LabelUnder(point) != nullptr) {
    CursorKind = kCursorOverLabel;
    ShowHoverHint(kHintDragLabel);
    return true;
  }
  std::uint8_t part = 0;
  ObjectRecord* hit = HitTestObjects(point, nullptr, true, &part);
  const std::int32_t kind = hit != nullptr ? TextKindOf(hit) : kTextKindNone;
  // Texts that follow what they measure cannot be typed into.
  const auto fixedText = [hit] {
    return CategoryIsA(hit->category, kAnalyticMeasureCategory) || CategoryIsA(hit->category, kMergedTextCategory);
  };
  const auto editableValue = [hit] {
    return CategoryIsA(hit->category, kMeasurementCategory) || CategoryIsA(hit->category, kFunctionCategory);
  };
  if (hit == nullptr || kind == kTextKindTable || kind == kTextKindNone) {
    CursorKind = kCursorTextBox;
    ShowHoverHint(kHintNewCaption);
  } else if (kind == kTextKindLabel) {
    CursorKind = kCursorToggleLabel;
    ShowHoverHint(kHintToggleLabel);
  } else if (kind == kTextKindTextObject && (part & kHitCaptionHandle) != 0) {
    CursorKind = kCursorPointer;
    ShowHoverHint(kHintResizeCaption);
  } else if (kind == kTextKindTextObject && fixedText()) {
    CursorKind = kCursorTextBox;
    ShowHoverHint(kHintTextNotEditable);
  } else if (kind == kTextKindValueBox && !editableValue()) {
    CursorKind = kCursorEditText;
    ShowHoverHint(kHintTextNotEditable);
  } else {
    CursorKind = kCursorEditText;
    ShowHoverHint(kHintEditText);
  }
  return true;
}
