// Plot Points: points placed on the sketch's coordinate system at typed coordinates, (x, y) or
// (r, theta), kept as the point's own two numbers so that they follow any change of the system.
// The dialog plots one point after another until it is closed; on a selected plotted point it
// edits that point's coordinates as one undoable step.
#pragma once

#include <cstdint>

#include "core/foundation/result_code.h"

struct ObjectRecord;

inline constexpr std::uint8_t kUndoPlottedPointValues = 17;
inline constexpr std::uint16_t kUndoNameEditCoordinates = 17;

// The record the Plot Points dialog edits.
struct PlotPointsRecord {
  std::int32_t rectangular;  // 1: (x, y); 0: (r, theta)
  double first;              // x or r
  double second;             // y, or theta in the sketch's angle unit
  std::int32_t shownForm;    // the form first and second are in, for converting on a switch
  std::int32_t plotNow;      // set by the dialog's Plot button
  ObjectRecord* edited;      // the plotted point being edited, or null for new points
};

// One point's two numbers: x and y, or r and theta in radians.
struct PlottedPair {
  double first;
  double second;
};

// The command (edit != 0 asks to edit the one selected plotted point).
ResultCode PlotPointsCommand(std::uint32_t edit);
// The dialog's apply routine: converts the values when the form changed (answering 1 so that
// the dialog shows them) and plots when asked.
std::int32_t PlotPointsApply(PlotPointsRecord* record);
// Plots the record's values as a new point, or gives the edited point these coordinates.
[[nodiscard]] ResultCode PlotPointsFromValues(PlotPointsRecord* record);
// One undoable step of new plotted points on the sketch's coordinate system, which is shown when
// hidden. Without one, a system is built within the same step: polar for polar points, else with
// its unit fitted to show the largest values. The points end up selected; the last one, or null
// when nothing was made.
ObjectRecord* PlotPointsOnSystem(const PlottedPair* pairs, std::int32_t count, bool polar);

// The edit step's replay: swaps the stored form and coordinates with the point's.
[[nodiscard]] ResultCode SwapPlottedPointValues(bool undo, std::uint32_t length, std::uint8_t* data);
void RegisterPlotPointsUndo();
