// Straight objects (segments, rays, lines, perpendiculars, parallels, bisectors) and the axes
// of coordinate systems. The two classes use the same geometry record and the same update, which
// computes the direction, the ends as clipped to the screen, the bounds and (axes only) where
// the ticks go; the straight rows of the path interface live here too.
#pragma once

#include <cstdint>

#include "core/foundation/result_code.h"
#include "core/foundation/short_geometry.h"
#include "core/geometry/geometry_math.h"
#include "core/model/objects/path_interface.h"

struct ObjectRecord;
struct TransferBlock;

// Class data of straight objects.
struct StraightData {
  StraightGeometry geometry;
  double nearTest;  // 16 * (dh^2 + dv^2)
  ShortPoint endA;  // the drawn ends on the screen
  ShortPoint endB;
};

// Class data of axes: the straight data, then the axis's own fields.
struct AxisData {
  StraightData straight;
  double unit;  // pixels per axis unit, positive while defined
  RealPoint origin;
  std::int32_t horizontal;
  double tickStep;  // pixels between the finest tick positions
  std::int32_t tickMarkPeriod;
  std::int32_t labelPeriod;
};

// The defining points of an axis lie this far either side of its origin.
inline constexpr double kAxisHalfLength = 100.0;

StraightKind StraightKindOf(const ObjectRecord* object);
// Copies the straight geometry of a straight object, an axis, or a degenerate arc's segment.
bool GetStraightGeometry(const ObjectRecord* object, StraightGeometry* geometry, StraightKind* kind, bool* isArc);

void UpdateStraightGeometry(ObjectRecord* object);
void AxisTickSpacing(double* step, std::int32_t* tickMarkPeriod, std::int32_t* labelPeriod, bool horizontal);

// Update handlers.
void StraightThroughTwoPoints(ObjectRecord* object, ObjectRecord** parents);
void PerpendicularThroughPoint(ObjectRecord* object, ObjectRecord** parents);
void ParallelThroughPoint(ObjectRecord* object, ObjectRecord** parents);
void UpdateAngleBisector(ObjectRecord* object, ObjectRecord** parents);
void UpdateAxisThroughOrigin(ObjectRecord* object, ObjectRecord** parents);
void UpdateAxisWithUnitObject(ObjectRecord* object, ObjectRecord** parents);
void UpdateAxisOfUnitCircle(ObjectRecord* object, ObjectRecord** parents);

// Class slots.
bool StraightHit(ShortPoint probe, ObjectRecord* object);
bool StraightInRect(const ShortRect* rect, ObjectRecord* object);
bool HitAxisTickLabel(ObjectRecord* axis, ShortPoint probe, double* value, double* offset);
void MapStraightPoints(const ObjectRecord* source, ObjectRecord* target,
                       void (*mapping)(const RealPoint* from, RealPoint* to, std::int32_t count, const void* context),
                       const void* context);
// Axis init slot: the init record starts with a word saying whether the axis is horizontal.
bool InitAxis(ObjectRecord* axis, void* attributes);
// Class-data transfer: both defining points, packed into 32 bytes.
[[nodiscard]] ResultCode TransferStraightData(TransferBlock* block);
// The axis's stream record: its horizontal flag as a u16.
[[nodiscard]] ResultCode TransferAxisRecord(TransferBlock* block);

// Path slots of the segment, ray and line rows.
void StraightPointAtParameter(ObjectRecord* path, double parameter, RealPoint* point, std::int32_t* defined);
void SegmentRandomPoint(ObjectRecord* path, bool preferVisible, const ShortRect* rect, void* stored, RealPoint* point);
void RayOrLineRandomPoint(ObjectRecord* path, bool preferVisible, const ShortRect* rect, void* stored,
                          RealPoint* point);
void StraightNearestParameter(ObjectRecord* path, RealPoint probe, RealPoint* foot, double* parameter, void* stored);
bool StraightVisibleRange(ObjectRecord* path, const ShortRect* rect, double* t0, double* t1);
void RayParameterRange(ObjectRecord* path, const ShortRect* rect, PathInterval* interval);
void LineParameterRange(ObjectRecord* path, const ShortRect* rect, PathInterval* interval);
void StraightSamplePoints(ObjectRecord* path, std::int32_t count, const PathInterval* interval,
                          PathSampleCallback callback, void* datum);
void StraightSpanLength(ObjectRecord* path, const PathInterval* interval, double* length);
