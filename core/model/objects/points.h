// Points: free points that the user moves by hand, and every constructed point (midpoints,
// intersections, points on paths, unit points of coordinate systems, plotted points). A point
// bound to a path or axis stores its place there in its data handle and snaps back to it
// whenever it moves.
#pragma once

#include <cstdint>

#include "core/foundation/result_code.h"
#include "core/geometry/geometry_math.h"
#include "core/model/objects/object_classes.h"
#include "core/model/sketch/object_record.h"

struct TransferBlock;

struct PointData {
  RealPoint position;
};

// A unit point keeps at least this distance from its origin along its axis.
inline constexpr double kMinimumUnitDistance = 0.1;

// Inline, like the two checks below: every update handler with point parents reads them.
inline RealPoint PointPosition(const ObjectRecord* point) { return ObjectClassData<PointData>(point)->position; }
// Whether an object holds point data; update handlers check a parent before they read it, since
// a stored object's category need not match its class.
inline bool IsPointObject(const ObjectRecord* object) {
  return object != nullptr && object->objectClass == kPointClass;
}
inline bool ParentsArePoints(ObjectRecord* const* parents, std::uint32_t count) {
  for (std::uint32_t i = 0; i < count; ++i) {
    if (!IsPointObject(parents[i])) return false;
  }
  return true;
}
// The radius of a drawn point, which its bounds and the hit tests of its samples use.
std::int32_t CurrentPointRadius();

void PointScreenPosition(ObjectRecord* point);
void ConstrainPoint(ObjectRecord* point);
// parameter: a path parameter value given from outside, or null.
void SetPointPosition(ObjectRecord* point, RealPoint position, std::int32_t defined, const double* parameter);
void CopyPointValues(const ObjectRecord* from, ObjectRecord* to);
// Applies a transformation's point mapping from a pre-image to its image.
void MapPointPositions(const ObjectRecord* source, ObjectRecord* target,
                       void (*mapping)(const RealPoint* from, RealPoint* to, std::int32_t count, const void* context),
                       const void* context);
// For a defined point that no path or axis holds, does what putting its position back to the
// one saved (the 16 bytes its class-data transfer saves) and then mapping it does, in one step,
// and answers true; false, with nothing changed, for any other object or saved size.
bool MapPointFromSaved(ObjectRecord* point, const std::uint8_t* saved, std::size_t size,
                       void (*mapping)(const RealPoint* from, RealPoint* to, std::int32_t count, const void* context),
                       const void* context);
// The class-data transfer: the position as a 16-byte record.
[[nodiscard]] ResultCode TransferPointData(TransferBlock* block);

// Update handlers.
void MidpointOfSegment(ObjectRecord* point, ObjectRecord** parents);
void IntersectionOfStraights(ObjectRecord* point, ObjectRecord** parents);
void IntersectionOfStraightAndCurve(ObjectRecord* point, ObjectRecord** parents);
void IntersectionOfCurves(ObjectRecord* point, ObjectRecord** parents);
void PointOnPath(ObjectRecord* point, ObjectRecord** parents);
void UnitPointOnAxis(ObjectRecord* point, ObjectRecord** parents);
void UnitPointOnOtherAxis(ObjectRecord* point, ObjectRecord** parents);
void PlotPoint(ObjectRecord* point, ObjectRecord** parents);
