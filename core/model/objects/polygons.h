// Polygon interiors: the filled area inside vertices taken in order. A point on the boundary is
// named by how far round the perimeter it lies, as a fraction counted from vertex 0; the edges'
// lengths, running fractions and projection constants are kept until the object's change stamp moves.
#pragma once

#include <cstdint>

#include "core/foundation/result_code.h"
#include "core/foundation/short_geometry.h"
#include "core/geometry/geometry_math.h"
#include "core/model/objects/path_interface.h"

struct ObjectRecord;
struct TransferBlock;

struct PolygonEdge {
  double length;
  double cumulative;  // (length of edges 0..i) / perimeter; 1 for the closing edge
  bool degenerate;    // its two vertices coincide: never the nearest edge
  LineProjection projection;
};

// The three blocks are allocated with the object, all for the same vertex count.
struct PolygonData {
  std::uint32_t vertexCount;
  RealPoint* vertices;
  ShortPoint* screenVertices;
  std::uint32_t cacheStamp;  // change stamp at which the edge table was computed
  PolygonEdge* edges;
  double perimeter;
};

// The stored parameter of a point on a polygon boundary (16 bytes).
struct PolygonStoredParameter {
  double fraction;          // on an edge: 0 at its start vertex, 1 at its end
  std::uint32_t edgeIndex;  // the whole word, or its low 16 bits when the word names no edge
  std::uint32_t unused;
};


bool InitPolygon(ObjectRecord* polygon, void* attributes);
void DestroyPolygon(ObjectRecord* polygon);

void PolygonFromPoints(ObjectRecord* polygon, ObjectRecord** parents);
void PolygonScreenGeometry(ObjectRecord* polygon);
const PolygonEdge* PolygonEdgeLengths(ObjectRecord* polygon);
void UpdatePolygonCategory(ObjectRecord* polygon);
// After the parents of polygons changed (a merge): every polygon below the object takes the
// category of its distinct vertex count again; images take the count of what they were made from.
void RefreshPolygonCategories(ObjectRecord* object);

// Maps the vertices; an image never receives more vertices than its blocks hold.
void MapPolygonPoints(const ObjectRecord* source, ObjectRecord* target,
                      void (*mapping)(const RealPoint* from, RealPoint* to, std::int32_t count, const void* context),
                      const void* context);
// The class-data transfer: the vertices, after their count (u16 and 6 bytes in memory, u32 in a
// stored record). Into an existing polygon the count must be the polygon's own.
[[nodiscard]] ResultCode TransferPolygonData(TransferBlock* block);
// The stored parameter of a point on the boundary: {fraction, edge index} of its 16 bytes.
[[nodiscard]] ResultCode PolygonTransferParameter(TransferBlock* block);

bool PointInPolygon(ShortPoint probe, const ShortPoint* vertices, std::int32_t count);
bool PolygonInteriorHit(ShortPoint probe, ObjectRecord* polygon);
bool PolygonInRect(const ShortRect* rect, ObjectRecord* polygon);
bool PolygonEdgeHit(ShortPoint probe, ObjectRecord* polygon);

// Path slots of the polygon row.
void PolygonPointAtParameter(ObjectRecord* path, double parameter, RealPoint* point, std::int32_t* defined);
void PolygonPointAtStoredParameter(ObjectRecord* path, ObjectRecord* point);
void PolygonRandomPoint(ObjectRecord* path, bool preferVisible, const ShortRect* rect, void* stored, RealPoint* point);
void PolygonNearestParameter(ObjectRecord* path, RealPoint probe, RealPoint* foot, double* parameter, void* stored);
void PolygonSamplePoints(ObjectRecord* path, std::int32_t count, const PathInterval* interval,
                         PathSampleCallback callback, void* datum);
void PolygonSpanLength(ObjectRecord* path, const PathInterval* interval, double* length);
void PolygonStoreParameter(ObjectRecord* path, double parameter, void* stored);
