// Define Coordinate System: an origin (the selected point, or a new one in the middle of the
// window), the units (ten pixels or more of the sketch's length unit, a selected segment or
// distance measurement for each axis, or the radius of a selected circle), the two axes and their
// grid, made as one undoable step and marked as the sketch's coordinate system. With a system
// already there the person is asked first; declining shows the existing one again when hidden.
#pragma once

#include <cstdint>

#include "core/foundation/result_code.h"
#include "core/model/objects/coordinate_systems.h"

struct ObjectRecord;

// Flags of the command, read from the selection (oldest selected first).
inline constexpr std::uint32_t kSystemAtSelectedPoint = 0x1;  // the first selected point is the origin
inline constexpr std::uint32_t kSystemFirstUnitObject = 0x2;  // the first other object is the unit
inline constexpr std::uint32_t kSystemSecondUnitObject = 0x4; // the second one the vertical unit
inline constexpr std::uint32_t kSystemOnUnitCircle = 0x8;     // both axes on the selected circle
inline constexpr std::uint32_t kSystemSecondPointUnit = 0x10; // the second selected point is the unit point

struct CoordinateSystemBuild {
  bool select = true;    // the new shown objects become the selection
  bool undoable = true;  // one undo step, or none
  std::int32_t gridForm = kSquareGrid;
  // The largest x and y to show (above 0): the unit of a grid other than a polar one shrinks so
  // that they fit in the window; a square grid turns rectangular when its axes would show very
  // different ranges.
  double fitX = 0;
  double fitY = 0;
};

ResultCode DefineCoordinateSystemCommand(std::uint32_t flags);
// The new system's grid, or null when the selection lacks what the flags name or memory ran out.
ObjectRecord* BuildCoordinateSystem(std::uint32_t flags, const CoordinateSystemBuild& how = {});
// A system on the selected objects with no undo step and no new selection, as a document of the
// previous format holds one: on a square grid, or on a polar one.
ObjectRecord* BuildStoredCoordinateSystem(std::uint32_t flags, bool polar);
