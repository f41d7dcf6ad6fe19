// SelectionSummaryRecord: the summary of a sketch's selection that the command states read
// (core/tools/commands/selection_summary.h), held in that sketch's record. All zero is a summary
// not yet made; the analysis fills it and keeps it while the selection, the modes, the Shift
// variant and the running drivers stay as they were when it was made.
#pragma once

#include <cstdint>

#include "core/foundation/text_style.h"

struct SketchRecord;

// Categories counted: the plain categories of the category tree.
inline constexpr int kSummaryCategoryCount = 68;

struct SelectionSummary {
  std::uint32_t counts[kSummaryCategoryCount];
  std::uint32_t selected;
  std::int32_t category;  // common category; 0 with nothing selected
  std::uint32_t colour;   // common colour, kNoCommonColour when none
  bool lineStyles[3];     // dashed, thin, thick present among the line-styled objects
  bool someLineStyled;
  bool hasTextStyle;
  TextStyle textStyle;
  std::uint32_t flags;    // bit n: SelectionFlag n
  const SketchRecord* sketch;
  std::uint32_t selectionCounter;
  bool valid;
};

struct SelectionSummaryRecord {
  SelectionSummary summary;
  std::uint16_t analyzedModes;    // the active modes it was made under
  bool analyzedShift;             // the Shift variant it was made under
  std::int32_t analyzedDrivers;   // the running drivers then
};
