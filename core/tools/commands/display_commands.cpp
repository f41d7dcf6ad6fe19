/*
 * Applies the display commands to the current sketch by walking its selection from selectionHead,
 * newest first. Hiding and showing are recorded as undo steps; tracing, labels and line styles
 * change the objects in place and mark the document modified. Colour changes are handed on to
 * ApplyTextColor. Commands that alter objects finish by updating the views, and several also mark
 * the command groups whose state depends on the change.
 */
#include "core/tools/commands/display_commands.h"

#include "core/foundation/result_code.h"
#include "core/foundation/short_geometry.h"
#include "core/model/documents/documents.h"
#include "core/model/graph/construction_rules.h"
#include "core/model/graph/graph_walks.h"
#include "core/model/graph/object_labels.h"
#include "core/model/graph/object_visibility.h"
#include "core/model/graph/selection.h"
#include "core/model/graph/sketches.h"
#include "core/model/graph/undo_log.h"
#include "core/model/objects/object_classes.h"
#include "core/model/sketch/command_groups.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/object_record.h"
#include "core/model/sketch/sketch_record.h"
#include "core/foundation/colours.h"
#include "core/services/shell_commands.h"
#include "core/services/views.h"
#include "core/text/objects/caption_editing.h"
#include "core/tools/commands/command_actions.h"
#include "core/tools/commands/selection_summary.h"

namespace {

void Modified() {
  if (CurrentSketch != nullptr) MarkSketchDocumentModified(CurrentSketch);
}

}  // namespace

ResultCode HideCommand(std::uint32_t) {
  if (CurrentSketch == nullptr || CurrentSketch->selectionHead == nullptr) return kResultSuccess;
  // The step is made before anything changes: without memory for it, nothing does. One walk
  // counts the selection and finds the common category that names the step, and the walk that
  // writes the step hides each object: on 10^5 objects each walk costs a cache miss an object.
  std::uint32_t count = 0;
  std::int32_t category = 0;
  for (ObjectRecord* object = CurrentSketch->selectionHead; object != nullptr; object = object->selectionLink) {
    // The first object starts the category and each later one is merged into the running result:
    // objects a, b, c give common(common(a, b), c). The same pass yields the count that sizes the
    // step.
    category = count == 0 ? object->category : ActiveRules->commonCategory(category, object->category);
    ++count;
  }
  const UndoNameSpec name{kUndoNameHide, CategoryUndoVariant(category, count), false, nullptr};
  std::uint8_t* cursor = nullptr;
  UndoRecord* record = NewUndoRecord(&name, 1, UndoObjectListSize(kUndoHidden, count), &cursor);
  if (record == nullptr) return kResultOutOfMemory;
  // Empties the selection, so it comes after the record is secured; from here the objects are
  // reached through chainLink. The chain must hold exactly the objects counted above, because the
  // step was sized for that number.
  ObjectRecord* chain = ChainAndDeselectAll();
  // Each entry holds the value the object has while hidden.
  UndoListWriter entries(cursor, kUndoHidden, kUndoHiddenEntrySize, count);
  {
    // The inner braces end the batch before the step is committed and the views are updated.
    const HiddenStateBatch batch;
    for (ObjectRecord* object = chain; object != nullptr; object = object->chainLink) {
      (void)PutUndoHiddenEntry(entries.Next(), object, kHiddenByUser);
      SetObjectHidden(object, kHiddenByUser);
    }
  }
  CommitUndoRecord(record);
  UpdateSketchViews(false);
  return kResultSuccess;
}

ResultCode ShowAllHiddenCommand(std::uint32_t) {
  if (CurrentSketch == nullptr) return kResultSuccess;
  ObjectRecord* chain = nullptr;
  ObjectRecord* tail = nullptr;
  for (ObjectRecord* object = CurrentSketch->firstObject; object != nullptr; object = object->next) {
    // Objects hidden for another reason than the person's own Hide stay as they are and get no
    // entry in the step.
    if (object->hidden != kHiddenByUser) continue;
    object->chainLink = nullptr;
    if (tail == nullptr) chain = object; else tail->chainLink = object;
    tail = object;
  }
  if (chain == nullptr) return kResultSuccess;
  const UndoNameSpec name{kUndoNameShow, kUndoVariantDerived, false, nullptr};
  const ResultCode result = RecordObjectsUndo(&name, chain, kUndoShown, true);
  // The old selection is given up only once the step succeeded. What then shows and is defined
  // becomes the new selection, so the person sees what came back.
  if (result == kResultSuccess) {
    DeselectAll();
    for (ObjectRecord* object = chain; object != nullptr; object = object->chainLink) {
      if (object->defined != 0 && object->hidden == kShown) SelectObject(object);
    }
  }
  UpdateSketchViews(false);
  return result;
}

ResultCode TraceCommand(std::uint32_t) {
  if (CurrentSketch == nullptr) return kResultSuccess;
  AnalyzeSelection();
  // Decided once, before the loop alters any trace flag, so the selection goes one way as a whole
  // instead of each object being flipped. AnalyzeSelection has to run first because the flag is
  // read from its summary.
  const bool off = SelectionFlagSet(CurrentSelectionSummary(), kFlagAllTraced);
  for (ObjectRecord* object = CurrentSketch->selectionHead; object != nullptr; object = object->selectionLink) {
    if (ObjectClassTable[object->objectClass].traceable == 0) continue;
    object->traceFlag = off ? 0 : 1;
    if (off) InvalidateObject(object);
  }
  Modified();
  MarkCommandGroupDirty(kGroupSelection);
  UpdateSketchViews(false);
  return kResultSuccess;
}

ResultCode LabelsCommand(std::uint32_t param) {
  if (CurrentSketch == nullptr) return kResultSuccess;
  ResultCode result = kResultSuccess;
  for (ObjectRecord* object = CurrentSketch->selectionHead; object != nullptr; object = object->selectionLink) {
    const LabelAllowedRoutine allowed = ObjectClassTable[object->objectClass].labelAllowed;
    // A class without the routine takes no labels, and a class with one can still refuse a single
    // object.
    if (allowed == nullptr || !allowed(object)) continue;
    const ResultCode shown = SetLabelShown(object, param == 1, true);
    // A failure does not stop the walk: the remaining objects still get their change, and the last
    // failure is what the caller receives.
    if (shown != kResultSuccess) result = shown;
  }
  Modified();
  MarkCommandGroupDirty(kGroupSelection);
  MarkCommandGroupDirty(kGroupTextStyle);
  UpdateSketchViews(false);
  return result;
}

ResultCode LineStyleCommand(std::uint32_t style) {
  // The low seven bits carry the style, so 0x83 gives style 3; kLineStyleNotDefault is tested on
  // the whole parameter further down.
  const std::int32_t value = static_cast<std::int32_t>(style & 0x7F);
  if (CurrentSketch != nullptr) {
    bool changed = false;
    for (ObjectRecord* object = CurrentSketch->selectionHead; object != nullptr; object = object->selectionLink) {
      if (ObjectClassTable[object->objectClass].usesLineStyle == 0) continue;
      // Invalidated on both sides of the change, so that the area covered by the old style is
      // redrawn as well as that of the new one.
      InvalidateObject(object);
      object->style = value;
      InvalidateObject(object);
      changed = true;
    }
    if (changed) Modified();
    UpdateSketchViews(false);
  }
  // Reached without a sketch or a selection too: the choice then only sets the style kept as
  // current.
  if ((style & kLineStyleNotDefault) == 0) CurrentLineStyle = value;
  MarkCommandGroupDirty(kGroupMotionShift);
  return kResultSuccess;
}

ResultCode EraseTracesCommand(std::uint32_t) {
  InvalidateFrontSketchViews(0);
  // An inside-out rectangle stands for no area: 0x8001 as a signed 16-bit value is -32767, so two
  // bounds lie at 32767 and the other two at -32767.
  if (FrontSketch != nullptr) FrontSketch->traceArea = ShortRect{0x7FFF, 0x7FFF, static_cast<std::int16_t>(0x8001), static_cast<std::int16_t>(0x8001)};
  MarkCommandGroupDirty(kGroupTraces);
  return kResultSuccess;
}

PackedColor SelectionColour() {
  PackedColor colour = kNoColor;
  TextStyle style{};
  // When an editor is open but gives no text style, the selected object's colour is used instead.
  if (FrontSketch != nullptr && FrontSketch->editor != nullptr && CurrentTextStyle(&style)) {
    RgbTripletToColor(&style, &colour);
  } else if (CurrentSketch != nullptr && CurrentSketch->selectionHead != nullptr) {
    colour = CurrentSketch->selectionHead->colour;
  }
  return colour;
}

ResultCode ColorCommand(std::uint32_t param) {
  PackedColor colour = SelectionColour();
  // The variable takes the starting colour in and brings the choice back; a cancelled picker
  // changes nothing.
  if (!ChooseColorWithPicker(&colour)) return kResultSuccess;
  ApplyTextColor(colour, param == kAlsoTheDefault);
  return kResultSuccess;
}
