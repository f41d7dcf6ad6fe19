// Circles (outlines) and circle interiors (disks): one class-data layout, shared transfer,
// rectangle test and point mapping; they differ in their hit tests. Circles are paths whose
// parameter is an angle turning counter-clockwise on the screen, stored as (cos, sin).
#pragma once

#include <cstdint>

#include "core/foundation/result_code.h"
#include "core/foundation/short_geometry.h"
#include "core/geometry/geometry_math.h"
#include "core/geometry/intersections.h"
#include "core/model/objects/path_interface.h"

struct ObjectRecord;
struct TransferBlock;

struct CircleData {
  RealPoint centre;
  double radius;  // pixels, never negative
  std::int16_t screenH;
  std::int16_t screenV;
  std::int16_t screenRadius;
};


// The stored parameter of a point on a circle.
struct CircleStoredParameter {
  double cosine;
  double sine;
};

// The kernel's view of a circle or circle interior.
RoundGeometry CircleRoundGeometry(const ObjectRecord* circle);
// Whether an object holds circle data (a circle or a circle interior).
bool IsCircleOrInterior(const ObjectRecord* object);

void CircleScreenGeometry(ObjectRecord* circle);

// Update handlers.
void UpdateCircleByCentreAndPoint(ObjectRecord* circle, ObjectRecord** parents);
void UpdateCircleByCentreAndRadius(ObjectRecord* circle, ObjectRecord** parents);
void UpdateCircleInterior(ObjectRecord* interior, ObjectRecord** parents);

// Hit and rectangle tests.
bool NearCircleOutline(ShortPoint probe, ShortPoint centre, std::int16_t radius);
bool CircleOutlineHit(ShortPoint probe, ObjectRecord* circle);
bool DiskHit(ShortPoint probe, ObjectRecord* interior);
bool CircleRectTest(const ShortRect* rect, std::int16_t radius, std::int16_t centreH, std::int16_t centreV,
                    bool outline);
bool CircleInRect(const ShortRect* rect, ObjectRecord* circle);
// Maps the centre as a point and the radius as a length (count 0, in the first coordinate).
void MapCirclePoints(const ObjectRecord* source, ObjectRecord* target,
                     void (*mapping)(const RealPoint* from, RealPoint* to, std::int32_t count, const void* context),
                     const void* context);
// The class-data transfer of circles and interiors: centre and radius as a 24-byte record.
[[nodiscard]] ResultCode TransferCircleData(TransferBlock* block);

// Path slots of the circle row.
void CirclePointAtParameter(ObjectRecord* path, double parameter, RealPoint* point, std::int32_t* defined);
void CirclePointAtStoredParameter(ObjectRecord* path, ObjectRecord* point);
void CircleRandomPoint(ObjectRecord* path, bool preferVisible, const ShortRect* rect, void* stored, RealPoint* point);
void CircleNearestParameter(ObjectRecord* path, RealPoint probe, RealPoint* foot, double* parameter, void* stored);
void CircleSamplePoints(ObjectRecord* path, std::int32_t count, const PathInterval* interval,
                        PathSampleCallback callback, void* datum);
void CircleSpanLength(ObjectRecord* path, const PathInterval* interval, double* length);
void CircleStoreParameter(ObjectRecord* path, double parameter, void* stored);
std::int32_t CircleSpanBetween(ObjectRecord* path, double first, double second, PathInterval* interval,
                               double* length, std::int32_t* forward);
