/*
 * Keeps a cached summary of the selection: counts by category, common colour and text style, and a
 * set of flags. AnalyzeSelection compares the cached record with the present sketch, selection
 * counter, modes, Shift state and driver count, and calls Recompute when one differs. Recompute
 * walks the selection once, then turns what it gathered into flags. CurrentSelectionSummary hands
 * out the record without refreshing it, so callers who need present values run AnalyzeSelection
 * first.
 */
#include "core/tools/commands/selection_summary.h"

#include <cmath>

#include "core/foundation/core_state_registry.h"
#include "core/model/graph/object_labels.h"
#include "core/model/objects/construction_tables.h"
#include "core/model/objects/object_categories.h"
#include "core/model/objects/object_classes.h"
#include "core/model/objects/object_values.h"
#include "core/model/objects/points.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/motion_state.h"
#include "core/model/sketch/object_label_block.h"
#include "core/model/sketch/object_record.h"
#include "core/model/sketch/sketch_record.h"
#include "core/services/shell_commands.h"
#include "core/tools/interaction/hover_hints.h"
#include "core/tools/motion/motion_drivers.h"

namespace {

// Each sketch keeps the summary of its own selection in its record; this one stands for the
// menus while no sketch is current.
SelectionSummaryRecord NoSketchSummary = {};
CORE_STATE(NoSketchSummary);
// The Shift key is held for the whole program, not for one sketch.
bool ShiftVariant = false;
CORE_STATE(ShiftVariant);

// Never answers null, so callers can use the result without a sketch; they then share
// NoSketchSummary.
SelectionSummaryRecord* SummaryRecordOf(SketchRecord* sketch) {
  return sketch != nullptr ? &sketch->selectionSummary : &NoSketchSummary;
}

// Takes a bit number, not a mask: flag 3 sets the value 8. It cannot clear a bit, which works
// because Recompute starts from an empty summary.
void SetFlag(SelectionSummary* summary, int flag, bool on) {
  if (on) summary->flags |= 1u << flag;
}

// Labels are left out because a label is judged by whether it is shown, which the loop in
// Recompute tests separately.
bool IsTextCarrier(const ObjectRecord* object) {
  const std::int32_t kind = ObjectClassTable[object->objectClass].textKind;
  return kind != kTextKindNone && kind != kTextKindLabel;
}

// A point placed on an object counts as free although it has a parent. Otherwise the object must
// be independent, and either a point or a calculation of the parameter category.
bool IsFreeGiven(const ObjectRecord* object) {
  if (object->constructionIndex == PointOnObjectConstruction) return true;
  if (object->constructionIndex != IndependentObjectConstruction) return false;
  if (object->objectClass == kPointClass) return true;
  return object->objectClass == kCalculationClass && CategoryIsA(object->category, kParameterCategory);
}

// Anything that is not a measurement passes, so it cannot spoil the flag for the rest of the
// selection. A measurement needs a value that can be read and is finite.
bool MeasurementDefined(const ObjectRecord* object) {
  if (!CategoryIsA(object->category, kMeasurementCategory)) return true;
  double value = 0;
  return object->defined != 0 && GetObjectValue(object, &value) && std::isfinite(value);
}

// The summary of the sketch's selection (none: of no sketch), made into its record.
void Recompute(const SketchRecord* sketch, SelectionSummaryRecord* record) {
  SelectionSummary summary = {};
  summary.colour = kNoCommonColour;
  summary.sketch = sketch;
  summary.valid = true;
  // These three feed flags but are not part of the selection, so they are stored beside the
  // summary for AnalyzeSelection to compare.
  record->analyzedModes = ActiveModes;
  record->analyzedShift = ShiftVariant;
  record->analyzedDrivers = RunningDriverCount;
  SetFlag(&summary, kFlagShiftVariant, ShiftVariant);
  SetFlag(&summary, kFlagMotionRunning, (ActiveModes & kModeMotionRunning) != 0);
  SetFlag(&summary, kFlagMotionPaused, (ActiveModes & kModeMotionPaused) != 0);
  SetFlag(&summary, kFlagMotionControllerShown, IsMotionControllerVisible());
  // Without a sketch the program-wide flags are still worth keeping. The summary is stored as
  // valid, so it is not made again until one of the stored values changes.
  if (sketch == nullptr) {
    record->summary = summary;
    return;
  }
  summary.selectionCounter = sketch->selectionCounter;
  SetFlag(&summary, kFlagOtherDocumentMotion,
          RunningDriverCount > 0 && (ActiveModes & kModeMotionRunning) == 0);

  // The "all" values start true and one counterexample clears them; the "some" values start false
  // and one example sets them. An empty selection therefore leaves every "all" value true.
  bool allTraced = true, someTraced = false, someTraceable = false, someNotTraceable = false;
  bool allLabels = true, someLabel = false, allMeasured = true;
  bool someParents = false, someChildren = false, allShowText = true;
  bool allTransformable = true, someTransformable = false, someAnimated = false, allAnimated = true;
  bool animatable = false, allFree = true, allStyledSystems = true;
  bool firstColour = true, firstStyle = true;
  std::uint32_t colour = kNoCommonColour;
  // Whether each selected object is animated is a look-up in an index of the running drivers.
  const DriverIndexScope drivers;
  for (ObjectRecord* object = sketch->selectionHead; object != nullptr; object = object->selectionLink) {
    ++summary.selected;
    const std::int32_t category = object->category;
    if (category < kSummaryCategoryCount) ++summary.counts[category];
    // The first object sets the category and each later one narrows it to what it has in common
    // with the result so far.
    summary.category = summary.selected == 1 ? category : CommonCategory(summary.category, category);
    const ObjectClassRow& row = ObjectClassTable[object->objectClass];
    if (row.traceable != 0) {
      someTraceable = true;
      if (object->traceFlag != 0) someTraced = true; else allTraced = false;
    } else {
      someNotTraceable = true;
    }
    // A class may have no label routine, so the pointer is tested before the call.
    const bool labelAllowed = row.labelAllowed != nullptr && row.labelAllowed(object);
    const bool labelShown = labelAllowed && IsLabelShown(object);
    if (labelAllowed) {
      someLabel = true;
      if (!labelShown) allLabels = false;
    }
    if (!MeasurementDefined(object)) allMeasured = false;
    if (PointerListLength(object->parents) != 0) someParents = true;
    if (PointerListLength(object->children) != 0) someChildren = true;
    // An object shows text through a visible label or by being text itself; one with neither
    // clears the flag.
    if (!labelShown && !IsTextCarrier(object)) allShowText = false;
    const bool transformable = CategoryIsA(category, kPointlikeObjectCategory) ||
                               CategoryIsA(category, kGeometricPathCategory);
    if (transformable) someTransformable = true; else allTransformable = false;
    const bool animated = FindDriverOfObject(object) != nullptr;
    if (animated) someAnimated = true; else allAnimated = false;
    if (CategoryIsA(category, kGeometricObjectCategory) ||
        (category >= kParameterCategory && category <= kAngleParameterCategory)) {
      animatable = true;
    }
    if (!IsFreeGiven(object)) allFree = false;
    if (row.usesLineStyle != 0) {
      summary.someLineStyled = true;
      // Only the low seven bits name the style, so 0x81 counts as style 1. Values of 3 and above
      // are not recorded in lineStyles.
      const std::int32_t style = object->style & 0x7F;
      if (style >= 0 && style < 3) summary.lineStyles[style] = true;
      if (object->objectClass != kCoordinateSystemClass) allStyledSystems = false;
    }
    if (firstColour) {
      colour = object->colour;
      firstColour = false;
    } else if (colour != object->colour) {
      // Once two colours differ the result stays at kNoCommonColour: a later object either equals
      // it or sets it again.
      colour = kNoCommonColour;
    }
    if (IsTextCarrier(object)) {
      // The first text object is marked as such, since there is no earlier style to intersect
      // with.
      TextStyleIntersect(&summary.textStyle, &ObjectTextStyle(object)->style, firstStyle);
      firstStyle = false;
      summary.hasTextStyle = true;
    }
  }
  summary.colour = colour;
  // Every object counts in each ancestor of its category.
  for (int category = kSummaryCategoryCount - 1; category > kObjectCategory; --category) {
    const std::int32_t parent = ObjectCategoryTable[category].parent;
    // Going from high numbers to low, with each parent numbered below its child, means a count is
    // complete before it is passed up. If category 9 has parent 4 and 4 has parent 1, two objects
    // in 9 are added to 4 and then reach 1.
    if (parent > kNoCategory && parent < category) summary.counts[parent] += summary.counts[category];
  }
  // Guards the "all" flags, which would otherwise be set for an empty selection.
  const bool any = summary.selected != 0;
  SetFlag(&summary, kFlagAllTraced, any && someTraceable && allTraced);
  SetFlag(&summary, kFlagSomeTraced, someTraced);
  SetFlag(&summary, kFlagAllLabelsShown, any && someLabel && allLabels);
  SetFlag(&summary, kFlagSomeLabelAllowed, someLabel);
  // Every object has at least the object page of the Properties dialog.
  SetFlag(&summary, kFlagPropertiesApply, any);
  // The count includes subcategories of points, so the class of both objects is still checked
  // before their positions are compared.
  if (summary.selected == 2 && summary.counts[kPointCategory] == 2) {
    const ObjectRecord* newest = sketch->selectionHead;
    const ObjectRecord* older = newest->selectionLink;
    SetFlag(&summary, kFlagTwoDistinctPoints,
            newest->objectClass == kPointClass && older->objectClass == kPointClass &&
                !RealPointsEqual(PointPosition(newest), PointPosition(older)));
  }
  // Has no guard for an empty selection, so the flag is set when nothing is selected.
  SetFlag(&summary, kFlagMeasurementsDefined, allMeasured);
  SetFlag(&summary, kFlagSomeHasParents, someParents);
  SetFlag(&summary, kFlagSomeHasChildren, someChildren);
  // The count is tested first, as the selection head is null when nothing is selected.
  SetFlag(&summary, kFlagOneCalculation,
          summary.selected == 1 && sketch->selectionHead->objectClass == kCalculationClass);
  SetFlag(&summary, kFlagAllShowText, any && allShowText);
  SetFlag(&summary, kFlagCommonTextStyle, summary.hasTextStyle);
  SetFlag(&summary, kFlagAllTransformable, any && allTransformable);
  SetFlag(&summary, kFlagSomeTransformable, someTransformable);
  SetFlag(&summary, kFlagSomeAnimated, someAnimated);
  SetFlag(&summary, kFlagAllAnimatedWhole, any && allAnimated);
  SetFlag(&summary, kFlagAnimatable, animatable);
  SetFlag(&summary, kFlagAllFreeGivens, any && allFree);
  SetFlag(&summary, kFlagSomeTraceable, someTraceable);
  SetFlag(&summary, kFlagSomeNotTraceable, someNotTraceable);
  SetFlag(&summary, kFlagAllStyledAreSystems, summary.someLineStyled && allStyledSystems);
  record->summary = summary;
}

}  // namespace

void AnalyzeSelection() {
  SketchRecord* sketch = CurrentSketch;
  SelectionSummaryRecord* record = SummaryRecordOf(sketch);
  const SelectionSummary& summary = record->summary;
  // One difference is enough to make the summary again. The counter is compared only with a
  // sketch, since there is none to read it from otherwise.
  const bool current = summary.valid && summary.sketch == sketch && record->analyzedModes == ActiveModes &&
                       record->analyzedShift == ShiftVariant && record->analyzedDrivers == RunningDriverCount &&
                       (sketch == nullptr || summary.selectionCounter == sketch->selectionCounter);
  if (!current) {
    Recompute(sketch, record);
    // Runs after the new summary is stored, and not at all when the cached one still holds.
    FollowSelectionInSummaryPrompt(sketch);
  }
}

// For changes that leave the selection counter as it was: the next AnalyzeSelection recomputes,
// while the old contents stay readable until then.
void InvalidateSelectionSummary() { SummaryRecordOf(CurrentSketch)->summary.valid = false; }

const SelectionSummary& CurrentSelectionSummary() { return SummaryRecordOf(CurrentSketch)->summary; }

// Stores the state without recomputing; the next AnalyzeSelection sees that it differs from
// analyzedShift.
void SetSummaryShiftVariant(bool on) { ShiftVariant = on; }
bool SummaryShiftVariant() { return ShiftVariant; }

// Refreshes the summary before answering. Either pointer may be null when that value is not
// wanted, and without a sketch the answer is false with both left unwritten.
bool GetSelectionSummary(int* category, int* count) {
  SketchRecord* sketch = CurrentSketch;
  if (sketch == nullptr) return false;
  AnalyzeSelection();
  const SelectionSummary& summary = sketch->selectionSummary.summary;
  if (category != nullptr) *category = summary.category;
  if (count != nullptr) *count = static_cast<int>(summary.selected);
  return true;
}
