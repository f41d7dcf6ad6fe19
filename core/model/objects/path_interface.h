// The path interface: each object that can carry a point (straight objects and axes, circles and
// arcs, polygon edges, loci and plots) is reached through one row of slots per path kind, so that
// points on paths, random placement, dragging and animation along paths and locus sampling never
// switch on the object class. A row is found from the path's category; the geometry classes supply
// the kind-specific slots.
#pragma once

#include <cstdint>

#include "core/foundation/result_code.h"
#include "core/foundation/short_geometry.h"
#include "core/geometry/geometry_math.h"

struct ObjectRecord;
struct TransferBlock;

// Rows of the PathInterfaceTable (the path-row column of the category table).
enum PathKind : std::int32_t {
  kPathSegment = 0,
  kPathRay = 1,
  kPathLine = 2,
  kPathPolygon = 3,
  kPathCircle = 4,
  kPathLocus = 5,
  kPathArc = 6,
  kPathKindCount = 7,
};

// End kinds (slot 7).
inline constexpr std::int32_t kPathClosed = 0;
inline constexpr std::int32_t kPathTwoEnds = 1;
inline constexpr std::int32_t kPathOneEnd = 2;
inline constexpr std::int32_t kPathNoEnds = 3;

// A parameter interval: low then high (or first then last for sampling).
struct PathInterval {
  double low;
  double high;
};

// The stored parameter of a point on a path lives in the point's data handle; its layout is
// the path kind's (one f64 for most, {cos, sin} for circles, {fraction, edge} for polygons).
using PathSampleCallback = void (*)(void* datum, double parameter, RealPoint point, std::int32_t defined);

struct PathSlots {
  void (*pointAtParameter)(ObjectRecord* path, double parameter, RealPoint* point, std::int32_t* defined);
  void (*pointAtStoredParameter)(ObjectRecord* path, ObjectRecord* point);
  void (*randomPoint)(ObjectRecord* path, bool preferVisible, const ShortRect* rect, void* stored, RealPoint* point);
  void (*nearestParameter)(ObjectRecord* path, RealPoint probe, RealPoint* foot, double* parameter, void* stored);
  void (*parameterRange)(ObjectRecord* path, const ShortRect* rect, PathInterval* interval);
  void (*samplePoints)(ObjectRecord* path, std::int32_t count, const PathInterval* interval,
                       PathSampleCallback callback, void* datum);
  ResultCode (*transferParameter)(TransferBlock* block);
  std::int32_t (*endKind)(ObjectRecord* path);
  void (*spanLength)(ObjectRecord* path, const PathInterval* interval, double* length);
  void (*storeParameter)(ObjectRecord* path, double parameter, void* stored);
  std::int32_t (*spanBetween)(ObjectRecord* path, double first, double second, PathInterval* interval, double* length,
                              std::int32_t* forward);
};

struct PathInterfaceRow {
  std::uint32_t parameterWords;  // size of the stored parameter in 32-bit words
  PathSlots slots;
};

// The row of a path kind, or null for kNotAPath and anything out of range.
const PathInterfaceRow* PathRowOfKind(std::int32_t kind);
// The row of a path object through its category, or null when the object is not a path.
const PathInterfaceRow* PathRowOfObject(const ObjectRecord* path);

// The construction record of a point on a path: its stored parameter, moved by the transfer slot
// of its path's row; 10 when there is no path or its category is not one we know.
[[nodiscard]] ResultCode TransferPointOnPathRecord(TransferBlock* block);

// The stored value of a point (its data handle): a path parameter, a unit point's distance or a
// plotted point's coordinates; null when it has none.
void* PathStoredParameter(ObjectRecord* point);

// Shared slots.
void PathPointAtStoredParameter(ObjectRecord* path, ObjectRecord* point);
void PathUnitRange(ObjectRecord* path, const ShortRect* rect, PathInterval* interval);
void PathFullTurnRange(ObjectRecord* path, const ShortRect* rect, PathInterval* interval);
void CopyPathParameter(ObjectRecord* path, double parameter, void* stored);
std::int32_t PathSpanBetween(ObjectRecord* path, double first, double second, PathInterval* interval, double* length,
                             std::int32_t* forward);
std::int32_t ClosedPathEnds(ObjectRecord* path);
std::int32_t SegmentPathEnds(ObjectRecord* path);
std::int32_t RayPathEnds(ObjectRecord* path);
std::int32_t LinePathEnds(ObjectRecord* path);
