/*
 * Swaps an object's sketch geometry for scaled geometry just long enough for one draw call. Most
 * routines here keep a copy on the stack, scale the defining values in place, have the class's
 * update function rebuild what is derived from them, draw, and let the copy's destructor restore
 * the object. Polygons and pictures do part or all of this by hand, since a polygon's vertices lie
 * in a block outside its class data and a picture has only its bounds replaced. The object itself
 * is altered meanwhile, so nothing else should read it during the call.
 */
#include "core/model/objects/scaled_draw.h"

#include "core/foundation/memory.h"
#include "core/model/objects/circles.h"
#include "core/model/objects/class_draw_routines.h"
#include "core/model/objects/coordinate_systems.h"
#include "core/model/objects/points.h"
#include "core/model/objects/polygons.h"
#include "core/model/objects/straight_objects.h"
#include "core/model/sketch/object_record.h"
#include "core/model/sketch/scaled_coordinates.h"

namespace {

// Keeps an object's bounds, drawn extent and defined flag, and puts them back.
class KeptPlace {
 public:
  explicit KeptPlace(ObjectRecord* object)
      : object_(object), bounds_(object->bounds), drawnExtent_(object->drawnExtent), defined_(object->defined) {}
  ~KeptPlace() {
    object_->bounds = bounds_;
    object_->drawnExtent = drawnExtent_;
    object_->defined = defined_;
  }
  KeptPlace(const KeptPlace&) = delete;
  KeptPlace& operator=(const KeptPlace&) = delete;

 private:
  ObjectRecord* object_;
  ShortRect bounds_;
  ShortRect drawnExtent_;
  std::uint8_t defined_;
};

// Keeps also the object's class data of type T (its data are put back before its place).
template <typename T>
class KeptGeometry : public KeptPlace {
 public:
  explicit KeptGeometry(ObjectRecord* object) : KeptPlace(object), object_(object), data_(*ObjectClassData<T>(object)) {}
  ~KeptGeometry() { *ObjectClassData<T>(object_) = data_; }
  KeptGeometry(const KeptGeometry&) = delete;
  KeptGeometry& operator=(const KeptGeometry&) = delete;

 private:
  ObjectRecord* object_;
  T data_;
};

// Only the two points change here; the differences, slope and drawn ends stay stale until
// UpdateStraightGeometry runs.
void ScaleDefiningPoints(StraightGeometry* g) {
  const RealPoint first = ScaleRealPoint(RealPoint{g->h1, g->v1});
  const RealPoint second = ScaleRealPoint(RealPoint{g->h2, g->v2});
  g->h1 = first.h;
  g->v1 = first.v;
  g->h2 = second.h;
  g->v2 = second.v;
}

void ScaledDrawRound(DrawingPort* port, ObjectRecord* round) {
  KeptGeometry<CircleData> kept(round);
  CircleData* circle = ObjectClassData<CircleData>(round);
  circle->centre = ScaleRealPoint(circle->centre);
  circle->radius *= ScaledDrawing.scale;
  // Has to follow the scaling, so that the screen geometry comes from the device centre and
  // radius.
  CircleScreenGeometry(round);
  DrawWithInstalledRoutine(port, round);
}

}  // namespace

void DrawWithInstalledRoutine(DrawingPort* port, ObjectRecord* object) {
  const DrawRoutine draw = InstalledClassDrawRoutines(object->objectClass).draw;
  if (draw != nullptr) draw(port, object);
}

void ScaledDrawPoint(DrawingPort* port, ObjectRecord* point) {
  KeptGeometry<PointData> kept(point);
  PointData* data = ObjectClassData<PointData>(point);
  data->position = ScaleRealPoint(data->position);
  PointScreenPosition(point);
  DrawWithInstalledRoutine(port, point);
}

void ScaledDrawStraight(DrawingPort* port, ObjectRecord* object) {
  KeptGeometry<StraightData> kept(object);
  ScaleDefiningPoints(&ObjectClassData<StraightData>(object)->geometry);
  UpdateStraightGeometry(object);
  // If the points coincide after scaling, the update clears the flag and nothing is drawn; the
  // kept copy then brings the flag back.
  if (object->defined) DrawWithInstalledRoutine(port, object);
}

void ScaledDrawAxis(DrawingPort* port, ObjectRecord* axis) {
  KeptGeometry<AxisData> kept(axis);
  AxisData* data = ObjectClassData<AxisData>(axis);
  ScaleDefiningPoints(&data->straight.geometry);
  data->origin = ScaleRealPoint(data->origin);
  // The update below starts its tick spacing from this unit, so the unit must be scaled first: 50
  // at scale 4 gives ticks laid out for 200.
  data->unit *= ScaledDrawing.scale;
  UpdateStraightGeometry(axis);
  if (axis->defined) DrawWithInstalledRoutine(port, axis);
}

void ScaledDrawGrid(DrawingPort* port, ObjectRecord* system) {
  KeptGeometry<CoordinateSystemData> kept(system);
  CoordinateSystemData* data = ObjectClassData<CoordinateSystemData>(system);
  data->origin = ScaleRealPoint(data->origin);
  data->unitH *= ScaledDrawing.scale;
  data->unitV *= ScaledDrawing.scale;
  GridSpacing(data);
  DrawWithInstalledRoutine(port, system);
}

void ScaledDrawCircle(DrawingPort* port, ObjectRecord* circle) { ScaledDrawRound(port, circle); }
void ScaledDrawCircleInterior(DrawingPort* port, ObjectRecord* interior) { ScaledDrawRound(port, interior); }

void ScaledDrawPolygon(DrawingPort* port, ObjectRecord* polygon) {
  // Keeping a copy of this struct would save only the pointer to the vertices, so the vertices are
  // copied one by one below.
  PolygonData* data = ObjectClassData<PolygonData>(polygon);
  const std::uint32_t n = data->vertexCount;
  if (n == 0 || data->vertices == nullptr) return;
  // Without room for the sketch's vertices the polygon is left out of the page rather than
  // drawn and not put back.
  RealPoint* kept = AllocCoreRecords<RealPoint>(n, 0);
  if (kept == nullptr) return;
  const KeptPlace place(polygon);
  for (std::uint32_t i = 0; i < n; ++i) {
    kept[i] = data->vertices[i];
    data->vertices[i] = ScaleRealPoint(data->vertices[i]);
  }
  PolygonScreenGeometry(polygon);
  if (polygon->defined) DrawWithInstalledRoutine(port, polygon);
  for (std::uint32_t i = 0; i < n; ++i) data->vertices[i] = kept[i];
  FreeCoreMemory(kept);
  // Derives the screen geometry again from the restored vertices. The kept place is put back after
  // this, when the function ends, so bounds, extent and flag end as they began whatever this call
  // does to them.
  PolygonScreenGeometry(polygon);
}

void ScaledDrawPicture(DrawingPort* port, ObjectRecord* picture) {
  const ShortRect bounds = picture->bounds;
  // The installed routine is given only the port and the object, so the device rectangle has to
  // stand in the object's own bounds.
  picture->bounds = ScaleRect(bounds);
  DrawWithInstalledRoutine(port, picture);
  picture->bounds = bounds;
}
