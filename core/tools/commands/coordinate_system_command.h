// Define Coordinate System: an origin (the selected point, or a new one in the middle of the
// window), a unit point along the horizontal axis, the two axes and their square grid, made as
// one undoable step and marked as the sketch's coordinate system. With a system already there
// the person is asked first; declining shows the existing one again when it was hidden.
#pragma once

#include <cstdint>

#include "core/model/objects/coordinate_systems.h"

struct ObjectRecord;

// Flags of the command: bit 0 takes the first selected point as the origin. Units given by
// selected objects (bits 1 and 2) and axes on a unit circle (bit 3) are not built.
inline constexpr std::uint32_t kSystemAtSelectedPoint = 0x1;
inline constexpr std::uint32_t kSystemFromUnitObjects = 0x2 | 0x4 | 0x8;

int DefineCoordinateSystemCommand(std::uint32_t flags);
// The new system's grid, or null when it could not be made (memory ran out). Given the largest
// x and y to show (above 0), the unit of a grid other than a polar one shrinks so that they fit
// in the window.
ObjectRecord* BuildCoordinateSystem(std::uint32_t flags, double fitX = 0, double fitY = 0,
                                    std::int32_t gridForm = kSquareGrid);
