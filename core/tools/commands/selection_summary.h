// What the current selection holds, summed for the command states: counts by category (each
// object counted in its own category and every ancestor), the common category, colour and text
// style, the line styles present and the flags the menu conditions test.
#pragma once

#include <cstdint>

#include "core/model/sketch/selection_summary_record.h"

// Flags, by number as the menu conditions test them.
enum SelectionFlag : std::uint8_t {
  kFlagShiftVariant = 0,
  kFlagAllTraced = 1,
  kFlagSomeTraced = 2,
  kFlagAllLabelsShown = 3,
  kFlagSomeLabelAllowed = 4,
  kFlagPropertiesApply = 5,
  kFlagTwoDistinctPoints = 6,
  kFlagMotionRunning = 7,
  kFlagMotionPaused = 8,
  kFlagMeasurementsDefined = 9,
  kFlagSomeHasParents = 10,
  kFlagSomeHasChildren = 11,
  kFlagOneCalculation = 12,
  kFlagAllShowText = 13,
  kFlagCommonTextStyle = 14,
  kFlagAllTransformable = 15,
  kFlagSomeTransformable = 16,
  kFlagSomeAnimated = 17,
  kFlagAllAnimatedWhole = 18,
  kFlagAnimatable = 19,
  kFlagOtherDocumentMotion = 20,
  kFlagMotionControllerShown = 21,
  kFlagAllFreeGivens = 22,
  kFlagSomeTraceable = 23,
  kFlagSomeNotTraceable = 24,
  kFlagAllStyledAreSystems = 25,
  kSelectionFlagCount = 26,
};

inline constexpr std::uint32_t kNoCommonColour = 0x10000;

// Recomputes the summary of the current sketch's selection, unless it is still current (the
// same sketch, the same selection counter, no motion or Shift change since).
void AnalyzeSelection();
// Forgets the summary, so that the next analysis recomputes it.
void InvalidateSelectionSummary();
const SelectionSummary& CurrentSelectionSummary();
inline bool SelectionFlagSet(const SelectionSummary& summary, int flag) {
  return flag >= 0 && flag < kSelectionFlagCount && (summary.flags >> flag & 1u) != 0;
}
inline std::uint32_t SummaryCount(const SelectionSummary& summary, int category) {
  return category >= 0 && category < kSummaryCategoryCount ? summary.counts[category] : 0;
}

// The category common to the whole selection and the number of selected objects; false without
// a sketch.
bool GetSelectionSummary(int* category, int* count);
// The Shift variant of the menus, kept with the summary (flag 0); the bindings set it.
void SetSummaryShiftVariant(bool on);
bool SummaryShiftVariant();
