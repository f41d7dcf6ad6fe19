/*
 * Captures, compares, restores and releases the sheet-editable state of one object, and turns a
 * difference into an undo chunk. A capture taken before editing goes to RecordPropertiesUndo,
 * which captures again, compares the two and moves the earlier one into the undo log as raw bytes.
 * From then on the chunk owns the texts, list and caption tree behind those bytes: replay swaps
 * them for a fresh capture and release frees them. Restoring works from copies, so whoever holds a
 * snapshot must still free it exactly once.
 */
#include "core/tools/dialogs/properties_undo.h"

#include <cstring>

#include "core/expr/iteration.h"
#include "core/expr/parameters.h"
#include "core/foundation/memory.h"
#include "core/model/graph/equivalent_objects.h"
#include "core/model/graph/object_labels.h"
#include "core/model/graph/object_membership.h"
#include "core/model/graph/object_visibility.h"
#include "core/model/graph/selection.h"
#include "core/model/graph/sketches.h"
#include "core/model/graph/undo_log.h"
#include "core/model/objects/action_buttons.h"
#include "core/model/objects/curves.h"
#include "core/model/objects/iterations.h"
#include "core/model/objects/measurements.h"
#include "core/model/objects/object_classes.h"
#include "core/model/objects/tables.h"
#include "core/model/sketch/draw_layers.h"
#include "core/model/sketch/object_label_block.h"
#include "core/model/sketch/object_record.h"
#include "core/text/markup/markup_node.h"
#include "core/text/objects/captions.h"
#include "core/text/objects/measurement_text.h"
#include "core/tools/dialogs/properties_pages.h"

namespace {

// The chunk is the struct byte for byte, pointers included, so both callbacks check this length
// before they treat the data as a snapshot.
constexpr std::uint32_t kSnapshotBytes = sizeof(PropertiesSnapshot);

// Compares the stored pointers in order, so the same objects in another order count as a change.
// Two empty lists are equal without their data being looked at.
bool ListsHoldTheSame(PointerList a, PointerList b) {
  const std::uint32_t count = PointerListLength(a);
  if (count != PointerListLength(b)) return false;
  return count == 0 || std::memcmp(PointerListData(a), PointerListData(b), sizeof(void*) * count) == 0;
}

bool SameLabel(const LabelRecord& a, const LabelRecord& b) {
  return LabelTextEquals(&a, LabelText(&b), LabelTextLength(&b)) && a.level == b.level && a.shown == b.shown &&
         a.useInTools == b.useInTools;
}

// No text and an empty text are different here: null equals only null.
bool SameText(const char* a, const char* b) {
  return (a == nullptr && b == nullptr) || (a != nullptr && b != nullptr && std::strcmp(a, b) == 0);
}

// A copy of a text (null for none); false when memory is short.
bool CopyText(const char* text, char** copy) {
  *copy = nullptr;
  if (text == nullptr) return true;
  // The terminator is copied too, so "abc" takes 4 bytes, and an empty text gives a one-byte copy
  // rather than null.
  const std::size_t length = std::strlen(text);
  *copy = static_cast<char*>(AllocCoreMemory(length + 1, 0));
  if (*copy == nullptr) return false;
  std::memcpy(*copy, text, length + 1);
  return true;
}

// Both snapshots are of the same object, so the kind flags of the first decide which groups are
// compared. Fields of a kind the object does not have are skipped.
bool SameState(const PropertiesSnapshot& a, const PropertiesSnapshot& b) {
  if (!SameLabel(a.label, b.label) || !TextStyleEqual(&a.textStyle, &b.textStyle) || a.hidden != b.hidden ||
      a.selectable != b.selectable) {
    return false;
  }
  if (a.hasValue && (a.precision != b.precision || a.captionMode != b.captionMode)) return false;
  if (a.isParameter && (a.parameterValue != b.parameterValue ||
                        std::memcmp(&a.parameterSettings, &b.parameterSettings, sizeof(ParameterSettings)) != 0)) {
    return false;
  }
  if (a.isButton && (a.action != b.action || a.buttonParameter != b.buttonParameter ||
                     a.buttonSecondParameter != b.buttonSecondParameter || a.linkPage != b.linkPage ||
                     !SameText(a.linkAddress, b.linkAddress) || !ListsHoldTheSame(a.data, b.data))) {
    return false;
  }
  if (a.isCurve &&
      (a.curveDomain.start != b.curveDomain.start || a.curveDomain.end != b.curveDomain.end ||
       a.curveDomain.sampleCount != b.curveDomain.sampleCount || a.curveDomain.discrete != b.curveDomain.discrete)) {
    return false;
  }
  // The rule may be a parent of the object, so an edit made through an iterated image counts as a
  // change although the image's own fields are equal.
  if (a.iterationRule != nullptr && (a.depth != b.depth || a.finalOnly != b.finalOnly ||
                                     a.randomLocations != b.randomLocations || a.seed != b.seed)) {
    return false;
  }
  return !a.isTable || a.tracksLastRow == b.tracksLastRow;
}

// The direction is ignored because each replay swaps the two states. If the chunk holds precision
// 2 and the object has 4, undo gives the object 2 and leaves 4 in the chunk, and redo swaps them
// back.
ResultCode ReplayProperties(bool, std::uint32_t length, std::uint8_t* data) {
  if (length != kSnapshotBytes) return kResultSuccess;
  PropertiesSnapshot stored;
  std::memcpy(&stored, data, kSnapshotBytes);
  PropertiesSnapshot present;
  // The present state is captured before anything is altered. If that fails, the object and the
  // chunk are both untouched, and the chunk still owns what it held.
  if (!CapturePropertiesSnapshot(stored.object, &present)) return kResultOutOfMemory;
  RestorePropertiesSnapshot(&stored);
  // Restoring only copied from the stored state, so its allocations are freed here, before their
  // last pointers in the chunk are overwritten.
  FreePropertiesSnapshot(&stored);
  // Ownership of the new capture passes to the chunk with these bytes, so present must not be
  // freed here.
  std::memcpy(data, &present, kSnapshotBytes);
  return kResultSuccess;
}

// Frees what the snapshot in the chunk owns at that moment, which after an undo is the state to
// redo. The chunk bytes themselves are not freed here.
void ReleaseProperties(std::uint32_t length, std::uint8_t* data, bool) {
  if (length != kSnapshotBytes) return;
  PropertiesSnapshot stored;
  std::memcpy(&stored, data, kSnapshotBytes);
  FreePropertiesSnapshot(&stored);
}

}  // namespace

// Copies the pointers, not the objects they point to. The result is set to 0 first, which is also
// the answer for an empty source.
bool CopyPointerList(PointerList source, PointerList* copy) {
  *copy = 0;
  const std::uint32_t count = PointerListLength(source);
  if (count == 0) return true;
  if (!PointerListNew(count, count, copy)) return false;
  std::memcpy(PointerListData(*copy), PointerListData(source), sizeof(void*) * count);
  return true;
}

// Clearing the whole snapshot first gives every pointer a null value, so an exit halfway can free
// it without knowing how far the capture got.
bool CapturePropertiesSnapshot(ObjectRecord* object, PropertiesSnapshot* snapshot) {
  *snapshot = PropertiesSnapshot{};
  snapshot->object = object;
  // The object takes its block now, so that giving the state back never needs memory for one.
  if (MutableObjectLabel(object) == nullptr) return false;
  if (CopyLabelRecord(&snapshot->label, ObjectLabel(object)) != kResultSuccess) return false;
  snapshot->textStyle = ObjectTextStyle(object)->style;
  snapshot->hidden = object->hidden;
  snapshot->selectable = object->selectable;
  snapshot->hasValue = object->objectClass == kMeasurementClass || object->objectClass == kCalculationClass;
  if (snapshot->hasValue) {
    const MeasurementData* value = Measurement(object);
    snapshot->precision = value->precision;
    snapshot->captionMode = value->captionMode;
    if (value->captionMode == kCaptionCustom && value->customCaption != nullptr) {
      // The tree is copied because the sheet may replace the object's own caption while the
      // snapshot is held.
      snapshot->customCaption = MarkupCopyTree(value->customCaption);
      if (snapshot->customCaption == nullptr) {
        // Only the label has been allocated by now, so clearing it is enough to leave nothing to
        // free.
        ClearLabelRecord(&snapshot->label);
        return false;
      }
    }
  }
  snapshot->isParameter = IsParameter(object);
  if (snapshot->isParameter) {
    snapshot->parameterValue = GetParameterValue(object);
    snapshot->parameterSettings = Calculation(object)->parameter;
  }
  snapshot->isButton = object->objectClass == kActionButtonClass;
  if (snapshot->isButton) {
    const ActionButtonData* button = ButtonData(object);
    snapshot->action = button->action;
    snapshot->buttonParameter = button->parameter;
    snapshot->buttonSecondParameter = button->secondParameter;
    snapshot->linkPage = button->linkPage;
    // The address may have been copied when the list copy fails, so this exit uses the full
    // release.
    if (!CopyText(button->linkAddress, &snapshot->linkAddress) || !CopyPointerList(object->data, &snapshot->data)) {
      FreePropertiesSnapshot(snapshot);
      return false;
    }
  }
  // Nothing from here on is copied into new memory by this function, so there are no more failure
  // exits.
  snapshot->isTable = object->objectClass == kTableClass;
  if (snapshot->isTable) snapshot->tracksLastRow = TableData(object)->tracksLastRow;
  snapshot->isCurve = object->objectClass == kCurveClass;
  if (snapshot->isCurve) snapshot->curveDomain = CurveData(object)->domain;
  // The rule is kept by pointer and not owned. It stays null when the page does not apply, and
  // that null is what later skips the iteration fields.
  if (PropertiesPageApplies(object, kIterationPage)) snapshot->iterationRule = IterationRuleOf(object);
  if (snapshot->iterationRule != nullptr) {
    const IterationRecord* iteration = IterationData(snapshot->iterationRule);
    snapshot->depth = iteration->depth;
    snapshot->finalOnly = iteration->finalOnly;
    snapshot->randomLocations = iteration->randomLocations;
    snapshot->seed = iteration->seed;
  }
  return true;
}

void RestorePropertiesSnapshot(const PropertiesSnapshot* snapshot) {
  ObjectRecord* object = snapshot->object;
  // Invalidated here and again at the end, so that both the old and the new appearance are
  // redrawn.
  InvalidateObject(object);
  InvalidateLabel(object);
  if (object->hidden != snapshot->hidden) SetObjectHidden(object, snapshot->hidden);
  // An object that ends up hidden must not stay in the selection.
  if (object->hidden != kShown && IsSelected(object)) DeselectObject(object);
  object->selectable = snapshot->selectable;
  // The block was made when the snapshot was taken, and stays with its object.
  if (ObjectLabelBlock* block = ObjectOwnLabelBlock(object)) {
    LabelRecord label;
    // The copy is made before the old label is cleared, so a shortage of memory leaves the present
    // label whole. The assignment then hands the copy's text to the block, which is why the local
    // is not cleared.
    if (CopyLabelRecord(&label, &snapshot->label) == kResultSuccess) {
      ClearLabelRecord(&block->label);
      block->label = label;
    }
    block->textStyle.style = snapshot->textStyle;
    block->textStyle.labelBoxWidth = -1;  // measured again
  }
  if (snapshot->hasValue) {
    MeasurementData* value = Measurement(object);
    if (value->precision != snapshot->precision) {
      value->precision = snapshot->precision;
      // The shown state was worked out with the old precision, so it is marked unknown.
      value->shownState = kShownUnknown;
    }
    if (value->captionMode != snapshot->captionMode) {
      MarkupNode* caption = snapshot->customCaption != nullptr ? MarkupCopyTree(snapshot->customCaption) : nullptr;
      // Without a copy of the custom caption the caption keeps its present form.
      if (snapshot->captionMode != kCaptionCustom || caption != nullptr) {
        SetValueCaptionMode(object, snapshot->captionMode, caption);
      }
    }
  }
  if (snapshot->isParameter) {
    Calculation(object)->parameter = snapshot->parameterSettings;
    if (GetParameterValue(object) != snapshot->parameterValue) {
      (void)SetParameterValue(object, snapshot->parameterValue, false);  // unchanged when it cannot be written
    }
  }
  if (snapshot->isButton) {
    ActionButtonData* button = ButtonData(object);
    button->action = snapshot->action;
    button->parameter = snapshot->buttonParameter;
    button->secondParameter = snapshot->buttonSecondParameter;
    button->linkPage = snapshot->linkPage;
    char* address = nullptr;
    // The old address is freed only once its replacement exists. A snapshot without an address
    // copies successfully as null, which removes the present one.
    if (!SameText(button->linkAddress, snapshot->linkAddress) && CopyText(snapshot->linkAddress, &address)) {
      FreeCoreMemory(button->linkAddress);
      button->linkAddress = address;
    }
    PointerList data = 0;
    // Works like the address: replace only on a difference and only with a finished copy, since
    // the snapshot keeps its own list for later use.
    if (!ListsHoldTheSame(object->data, snapshot->data) && CopyPointerList(snapshot->data, &data)) {
      PointerListFree(&object->data);
      object->data = data;
      NoteObjectsChanged();
    }
  }
  if (snapshot->isTable) TableData(object)->tracksLastRow = snapshot->tracksLastRow;
  if (snapshot->isCurve) {
    // The display is set on its own because SetCurveSamplesAndDomain takes only the count, start
    // and end from the domain.
    ShowCurveDiscretely(object, snapshot->curveDomain.discrete != 0);
    SetCurveSamplesAndDomain(object, snapshot->curveDomain);
  }
  if (ObjectRecord* rule = snapshot->iterationRule) {
    // The batch lets the rule take all its values as one change instead of reacting to each.
    SetIterationProperty(rule, kIterationBeginBatch, 0);
    SetIterationProperty(rule, kIterationFinalOnlyProperty, static_cast<std::int32_t>(snapshot->finalOnly));
    SetIterationProperty(rule, kIterationDepthProperty, snapshot->depth);
    SetIterationProperty(rule, kIterationRandomProperty, static_cast<std::int32_t>(snapshot->randomLocations));
    // A seed of 0 is not passed on, so the rule then keeps the seed it has.
    if (snapshot->seed != 0)
      SetIterationProperty(rule, kIterationSeedProperty, static_cast<std::int32_t>(snapshot->seed));
    SetIterationProperty(rule, kIterationEndBatch, 0);
  }
  RefreshDependentLabels(object);
  RefreshObjectAndDependents(object);
  InvalidateObject(object);
  InvalidateLabel(object);
}

// Releases only what the snapshot owns; the object, the iteration rule and the snapshot struct
// itself are left alone.
void FreePropertiesSnapshot(PropertiesSnapshot* snapshot) {
  ClearLabelRecord(&snapshot->label);
  PointerListFree(&snapshot->data);
  FreeCoreMemory(snapshot->linkAddress);
  snapshot->linkAddress = nullptr;
  if (snapshot->customCaption != nullptr) MarkupNodeFree(snapshot->customCaption);
  snapshot->customCaption = nullptr;
}

namespace {

// The object goes back to the state before the change, which cannot be kept without its step.
ResultCode TakeBackUnrecorded(PropertiesSnapshot* before) {
  RestorePropertiesSnapshot(before);
  FreePropertiesSnapshot(before);
  return kResultOutOfMemory;
}

}  // namespace

// Before is used up on every path: freed when nothing changed, restored and freed on failure, or
// handed to the undo record.
ResultCode RecordPropertiesUndo(PropertiesSnapshot* before) {
  PropertiesSnapshot after;
  if (!CapturePropertiesSnapshot(before->object, &after)) return TakeBackUnrecorded(before);
  const bool same = SameState(*before, after);
  // The later state serves only for the comparison. The record needs just the earlier one, because
  // replay captures the other side when it runs.
  FreePropertiesSnapshot(&after);
  if (same) {
    FreePropertiesSnapshot(before);
    return kResultSuccess;
  }
  // The reset of the core forgets the chunk types the player does not play itself.
  (void)RegisterUndoChunkType(kUndoProperties, ReplayProperties,
                              ReleaseProperties);  // registering again changes nothing
  const UndoNameSpec name{0, kUndoVariantNone, false, "Properties"};
  std::uint8_t* cursor = nullptr;
  UndoRecord* record = NewUndoRecord(&name, 1, kSnapshotBytes, &cursor);
  if (record == nullptr) return TakeBackUnrecorded(before);
  std::uint8_t* data = PutUndoChunkHeader(cursor, kUndoProperties, kSnapshotBytes);
  // The record now owns the label text, list, address and caption, so before must be neither freed
  // nor restored after this.
  std::memcpy(data, before, kSnapshotBytes);
  CommitUndoRecord(record);
  return kResultSuccess;
}

void ShowCurveDiscretely(ObjectRecord* curve, bool discrete) {
  CurveRecord* data = CurveData(curve);
  if ((data->domain.discrete != 0) == discrete) return;
  InvalidateObject(curve);
  const bool inLayer = curve->ringNext != kNotLinked;
  // The curve leaves its layer while drawLayer still has the old value, and goes back in after the
  // change. A curve that was not in a layer is not put into one.
  if (inLayer) RemoveFromDrawLayer(curve);
  data->domain.discrete = discrete ? 1 : 0;
  // Only curves whose samples are points change layer with the display; others keep theirs.
  if (data->sampleClass == kPointClass) data->drawLayer = CurveDrawLayer(kPointLayer, discrete);
  if (inLayer) (void)InsertInDrawLayer(curve);  // the layer it went to is not needed
  InvalidateObject(curve);
}

// The count is changed only when it differs, and the ends are set before the single refresh, so
// dependents see the finished domain. The discrete flag in the argument is not applied.
void SetCurveSamplesAndDomain(ObjectRecord* curve, const CurveDomain& domain) {
  CurveRecord* data = CurveData(curve);
  if (domain.sampleCount != data->domain.sampleCount)
    (void)SetCurveSampleCount(curve, domain.sampleCount);  // the old count stays when memory is short
  data->domain.start = domain.start;
  data->domain.end = domain.end;
  RefreshObjectAndDependents(curve);
}
