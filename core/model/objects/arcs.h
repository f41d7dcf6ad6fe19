// Arcs and arc interiors (sectors and arc segments): both classes use the same class-data
// layout and the same routines. An arc runs from its start angle through increasing screen angles
// (clockwise on the screen) to its end angle; its kind's sign says whether its defining order
// runs the same way, so that path parameter 0 always sits at its first defining point. Three
// collinear points, or a circle too large for the screen, make a straight arc: the segment
// between the first and last point, kept in the same fields.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/foundation/result_code.h"
#include "core/foundation/short_geometry.h"
#include "core/geometry/geometry_math.h"
#include "core/geometry/intersections.h"
#include "core/model/objects/path_interface.h"

struct DrawingPort;
struct ObjectRecord;
struct TransferBlock;

inline constexpr std::int32_t kStraightArc = 0;

// The first five doubles and the kind are the stored record; a straight arc keeps its first end
// in the centre and its second end in the radius and the start angle, so that its first four
// doubles read as a segment's two defining points.
struct ArcData {
  RealPoint centre;
  double radius;
  double startAngle;
  double endAngle;
  std::int32_t kind;  // 1 or -1 circular, kStraightArc
  RealPoint startPoint;
  RealPoint endPoint;
  ShortPoint screenCentre;
  std::int16_t screenRadius;
  ShortPoint screenStart;
  ShortPoint screenEnd;
  double startPseudoAngle;  // about the centre, in [0, 8)
  double endPseudoAngle;    // plus 8 when below the start's
  std::uint32_t geometryStamp;  // the lengths below are valid for this change stamp
  double sweep;                 // end angle - start angle in [0, 2pi); 0 straight
  double arcLength;
  double straightLength;  // radius for a sector, half chord for an arc segment, 0 for a bare arc
  double boundaryLength;
  double firstBreak;   // where the boundary's curved part begins, as a parameter
  double secondBreak;  // and where it ends
  std::int32_t shape;  // plain arc, sector or arc segment, by the category, with the lengths
};
static_assert(offsetof(ArcData, kind) == 5 * sizeof(double), "the stored fields lie together");

const ArcData* ArcOf(const ObjectRecord* arc);
// Whether an object holds arc data (an arc or an arc interior).
bool IsArcObject(const ObjectRecord* object);
bool IsStraightArc(const ObjectRecord* arc);
// The kernel's view of a circular arc: its orientation is its kind.
RoundGeometry ArcRoundGeometry(const ObjectRecord* arc);
// A circle, circle interior or circular arc as the kernel sees it; false for anything else.
bool GetRoundGeometry(const ObjectRecord* object, RoundGeometry* round);
// A straight arc's segment: its two ends as a segment's geometry.
StraightGeometry StraightArcGeometry(const ObjectRecord* arc);

// Rounds the arc onto the screen and works out its range and bounds (recomputing the end points
// from the angles when asked); answers the defined state.
bool ArcComputeShape(ObjectRecord* arc, bool recomputeEndPoints);
// Recomputes the lengths and breakpoints when the object's change stamp has moved on.
void ArcUpdateGeometry(ObjectRecord* arc);

// Update handlers.
void UpdateArcOnCircle(ObjectRecord* arc, ObjectRecord** parents);
void UpdateArcThroughThreePoints(ObjectRecord* arc, ObjectRecord** parents);
void UpdateArcInterior(ObjectRecord* interior, ObjectRecord** parents);

// Hit and rectangle tests.
bool HitArc(ShortPoint probe, ObjectRecord* arc);
bool HitArcInterior(ShortPoint probe, ObjectRecord* interior);
bool ArcInteriorEdgeHit(ShortPoint probe, ObjectRecord* interior);
bool ArcTouchesRect(const ShortRect* rect, ObjectRecord* arc);
bool CircularArcTouchesRect(const ShortRect* rect, ObjectRecord* arc);

// The scaled-draw slot: draws the arc with its class's draw routine at the scale and origin of
// the current scaled drawing (printing, pictures), its own geometry put back afterwards.
void ScaledDrawArc(DrawingPort* port, ObjectRecord* arc);
// The same with the draw routine given.
void DrawArcScaled(DrawingPort* port, ObjectRecord* arc, void (*draw)(DrawingPort* port, ObjectRecord* arc));

// The class-data transfer: centre, radius, the two angles and the kind as a 42-byte record.
[[nodiscard]] ResultCode TransferArcData(TransferBlock* block);
// Maps a transformation onto the arc's geometry (the centre as a point, the radius as a length,
// the angles as angles); see the definition for reflections and negative ratios.
void MapArcPoints(const ObjectRecord* source, ObjectRecord* target,
                  void (*mapping)(const RealPoint* from, RealPoint* to, std::int32_t count, const void* context),
                  const void* context);

// Path slots of the arc row.
void ArcPointAtParameter(ObjectRecord* path, double parameter, RealPoint* point, std::int32_t* defined);
void ArcRandomPoint(ObjectRecord* path, bool preferVisible, const ShortRect* rect, void* stored, RealPoint* point);
void ArcNearestParameter(ObjectRecord* path, RealPoint probe, RealPoint* foot, double* parameter, void* stored);
void ArcSamplePoints(ObjectRecord* path, std::int32_t count, const PathInterval* interval,
                     PathSampleCallback callback, void* datum);
std::int32_t ArcEndKind(ObjectRecord* path);
void ArcSpanLength(ObjectRecord* path, const PathInterval* interval, double* length);
std::int32_t ArcSpanBetween(ObjectRecord* path, double first, double second, PathInterval* interval, double* length,
                            std::int32_t* forward);
