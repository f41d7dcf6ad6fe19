// The grid that two axes make, and what other objects read from it: plotted points, coordinates,
// equations and function plots all use one. Recomputed from its axes; spacing of the drawn lines;
// hit test and snapping; a point's coordinates; the system an object is measured in.
#pragma once

#include <cstdint>

#include "core/foundation/result_code.h"
#include "core/foundation/short_geometry.h"
#include "core/geometry/geometry_math.h"

struct ObjectRecord;
struct TransferBlock;

// Grid forms.
inline constexpr std::int32_t kPolarGrid = 0;
inline constexpr std::int32_t kSquareGrid = 1;
inline constexpr std::int32_t kRectangularGrid = 2;
inline constexpr std::int32_t kGridFormCount = 3;

struct CoordinateSystemData {
  RealPoint origin;
  double unitH;  // pixels per unit along h
  double unitV;  // pixels per unit along v; the y axis points up the screen
  double gridStepH;
  double gridStepV;
  std::int32_t gridForm;
  std::int32_t formerMark;  // 1 while it is out of the sketch and another system took its mark
  std::int32_t definedLastTime;
};

// The sketch keeps its current coordinate system in this mark slot.
inline constexpr int kCurrentCoordinateSystemMark = 20;

const CoordinateSystemData* CoordinateSystemOf(const ObjectRecord* object);

// The update handler of a system made from two axes.
void CoordinateSystemFromAxes(ObjectRecord* system, ObjectRecord** parents);
void GridSpacing(CoordinateSystemData* system);
// Moves a step into [minimum, maximum] through ..., 1, 2, 5, 10, ... times a power of ten of
// the unit. False, leaving the step alone, when it is not a finite positive number.
bool GridTickStep(double* step, double minimum, double maximum);

bool GridHit(ShortPoint probe, ObjectRecord* system);
void SnapPointToGrid(RealPoint* point, const ObjectRecord* system);
// A free point (not a unit point) moves to the nearest grid point of the current sketch's
// current coordinate system when that lies closer than the tolerance in both directions.
void SnapFreePointToGrid(ObjectRecord* point, double tolerance);
// (x, y) in the system's units, y up the screen.
void ToCoordinates(RealPoint point, double* x, double* y, const CoordinateSystemData* system);
// The system an object is expressed in: itself, or the one system its parents (systems, and
// axes through their own parents) lead to; null when none or two different ones.
ObjectRecord* FindObjectCoordinateSystem(ObjectRecord* object);
// Whether the object is an axis whose unit a unit point of its own sets, so that dragging the
// axis's numbers can rescale it; an axis whose unit another object fixes is not.
bool IsRescalableAxis(const ObjectRecord* object);

// Class slots: the grid form is the init record's first word; the stream record is the form
// as a u16.
bool InitCoordinateSystem(ObjectRecord* system, void* attributes);
[[nodiscard]] ResultCode TransferCoordinateSystemRecord(TransferBlock* block);
