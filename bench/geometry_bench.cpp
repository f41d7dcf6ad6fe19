// Throughput of the intersection kernel and of point-on-path projections: one call per item,
// over a ring of varied inputs so that nothing folds into a constant. No call allocates. The arc
// figures (lines, circles and arcs against arcs whose ranges filter the points; the nearest
// point of an arc and of a sector's boundary) should reach 15 million calls a second.
#include <benchmark/benchmark.h>

#include <array>
#include <cstddef>
#include <vector>

#include "core/foundation/memory.h"
#include "core/geometry/geometry_math.h"
#include "core/geometry/intersections.h"
#include "core/model/objects/arcs.h"
#include "core/model/objects/circles.h"
#include "core/model/objects/object_categories.h"
#include "core/model/objects/object_classes.h"
#include "core/model/objects/path_interface.h"
#include "core/model/objects/polygons.h"
#include "core/model/objects/straight_objects.h"
#include "core/model/sketch/object_record.h"

namespace {

// Times single calls to the intersection and projection functions, with each loop stepping through
// inputs that TheInputs() makes before timing starts. Intersection benchmarks hand a lambda to
// IntersectOverRing, which supplies the index and the choice. Path benchmarks build an object in a
// raw byte buffer, fill in its class data and pass it to ProjectThroughPathSlots, which calls
// through the object's path interface row. The loops wrap their index with a mask, so kRing must
// stay a power of two.
constexpr std::size_t kRing = 256;

StraightGeometry Straight(double h1, double v1, double h2, double v2) {
  // The slope divides by h2 - h1, so a vertical line would have no finite slope. No caller here
  // passes one: across the ring the difference is 380 - 1.3a, falling from 380 to 48.5.
  return StraightGeometry{h1, v1, h2, v2, h2 - h1, v2 - v1, (v2 - v1) / (h2 - h1)};
}

// An arc of storage of its own, set up from its angles.
struct ArcObject {
  // The vector starts zeroed, so fields the constructor does not set are 0. object points into
  // this buffer, so a copied ArcObject would still refer to the storage of its source.
  std::vector<std::uint8_t> storage;
  ObjectRecord* object;
  ArcObject(std::int32_t objectClass, std::int32_t category, RealPoint centre, double radius, double start, double end)
      : storage(sizeof(ObjectRecord) + sizeof(ArcData)) {
    object = reinterpret_cast<ObjectRecord*>(storage.data());
    object->objectClass = static_cast<std::uint8_t>(objectClass);
    object->category = static_cast<std::uint8_t>(category);
    object->defined = 1;
    object->changeStamp = 1;
    ArcData* a = ObjectClassData<ArcData>(object);
    a->centre = centre;
    a->radius = radius;
    a->startAngle = start;
    a->endAngle = end;
    a->kind = 1;
    // Comes last because the shape is worked out from the centre, radius and angles stored above.
    ArcComputeShape(object, true);
  }
};

struct Inputs {
  std::array<StraightGeometry, kRing> lines;
  std::array<RoundGeometry, kRing> circles;
  std::array<RoundGeometry, kRing> arcs;  // of varied ranges, some reaching past pseudo-angle 8
  std::array<RealPoint, kRing> probes;
  Inputs() {
    for (std::size_t i = 0; i < kRing; ++i) {
      const double a = static_cast<double>(i);
      lines[i] = Straight(-200 + a, -90 + 0.7 * a, 180 - 0.3 * a, 120 - a);
      circles[i] = RoundGeometry{{10 + 0.5 * a, -20 + 0.25 * a}, 80 + 0.1 * a, 1, false, 0, 0};
      // Arc i has the centre and radius of circle i. Its start runs from -3 to 2.1 and its end
      // from 0.5 to 3.05, so the end stays ahead of the start by 3.5 at first and 0.95 at the
      // last.
      const ArcObject arc(kArcClass, kArcCategory, RealPoint{10 + 0.5 * a, -20 + 0.25 * a}, 80 + 0.1 * a,
                          -3 + 0.02 * a, 0.5 + 0.01 * a);
      // The arc's storage is freed at the end of each pass; only the geometry returned here is
      // kept.
      arcs[i] = ArcRoundGeometry(arc.object);
      probes[i] = RealPoint{-150 + 1.3 * a, 75 - 0.9 * a};
    }
  }
};
const Inputs& TheInputs() {
  static const Inputs inputs;
  return inputs;
}

// One intersection an item, the choice alternating: intersect(i, choice, point).
template <typename Intersect>
void IntersectOverRing(benchmark::State& state, Intersect intersect) {
  std::size_t i = 0;
  int choice = 1;
  for (auto _ : state) {
    RealPoint point;
    benchmark::DoNotOptimize(intersect(i, choice, &point));
    benchmark::DoNotOptimize(point);
    i = (i + 1) & (kRing - 1);
    // The ring has an even length, so an even index always meets choice 1 and an odd one -1, on
    // every lap.
    choice = -choice;
  }
  state.SetItemsProcessed(state.iterations());
}

// Picks a partner further round the ring, wrapping at its end: Other(250, 37) is 287 & 255 = 31.
std::size_t Other(std::size_t i, std::size_t offset) { return (i + offset) & (kRing - 1); }

void BM_IntersectStraightCircle(benchmark::State& state) {
  const Inputs& in = TheInputs();
  IntersectOverRing(state, [&in](std::size_t i, int choice, RealPoint* point) {
    return IntersectStraightCircle(&in.lines[i], kStraightLine, &in.circles[i], choice, point);
  });
}
BENCHMARK(BM_IntersectStraightCircle);

// Partners 37 places apart do cross: their centres lie about 20.7 apart and their radii differ by
// 3.7. Where the index wraps, the centres are about 122 apart, still less than the sum of the
// radii, which is at least 181.9.
void BM_IntersectCircles(benchmark::State& state) {
  const Inputs& in = TheInputs();
  IntersectOverRing(state, [&in](std::size_t i, int choice, RealPoint* point) {
    return IntersectCircles(&in.circles[i], &in.circles[Other(i, 37)], choice, point);
  });
}
BENCHMARK(BM_IntersectCircles);

void BM_IntersectStraightArc(benchmark::State& state) {
  const Inputs& in = TheInputs();
  IntersectOverRing(state, [&in](std::size_t i, int choice, RealPoint* point) {
    return IntersectStraightCircle(&in.lines[i], kStraightLine, &in.arcs[i], choice, point);
  });
}
BENCHMARK(BM_IntersectStraightArc);

// The circle is taken 37 places on because circle i lies exactly on the full circle of arc i,
// which would leave no separate crossing points to find.
void BM_IntersectCircleArc(benchmark::State& state) {
  const Inputs& in = TheInputs();
  IntersectOverRing(state, [&in](std::size_t i, int choice, RealPoint* point) {
    return IntersectCircles(&in.circles[Other(i, 37)], &in.arcs[i], choice, point);
  });
}
BENCHMARK(BM_IntersectCircleArc);

void BM_IntersectArcs(benchmark::State& state) {
  const Inputs& in = TheInputs();
  IntersectOverRing(state, [&in](std::size_t i, int choice, RealPoint* point) {
    return IntersectCircles(&in.arcs[Other(i, 91)], &in.arcs[i], choice, point);
  });
}
BENCHMARK(BM_IntersectArcs);

void BM_ProjectPointOnSegment(benchmark::State& state) {
  const Inputs& in = TheInputs();
  std::size_t i = 0;
  for (auto _ : state) {
    const StraightGeometry& g = in.lines[i];
    RealPoint foot;
    benchmark::DoNotOptimize(ProjectPointOnLine(in.probes[i], &foot, {g.h1, g.v1}, g.dh, g.dv, g.slope, true, true));
    benchmark::DoNotOptimize(foot);
    i = (i + 1) & (kRing - 1);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ProjectPointOnSegment);

// A path object of the given class and category with room for its class data; the probes are
// projected onto it through its row of the path interface.
struct PathObject {
  std::vector<std::uint8_t> storage;
  ObjectRecord* object;
  // Class data used with this object must fit in the 256 bytes after the record. changeStamp is
  // not set, so it stays 0 from the zeroed buffer; the triangle benchmark depends on that.
  PathObject(std::int32_t objectClass, std::int32_t category) : storage(sizeof(ObjectRecord) + 256) {
    object = reinterpret_cast<ObjectRecord*>(storage.data());
    object->objectClass = static_cast<std::uint8_t>(objectClass);
    object->category = static_cast<std::uint8_t>(category);
    object->defined = 1;
  }
};

void ProjectThroughPathSlots(benchmark::State& state, ObjectRecord* path) {
  const Inputs& in = TheInputs();
  // Looked up once, outside the loop, so the timing covers the indirect call but not the search
  // for the row. The path's class and category must be set by now.
  const PathInterfaceRow* row = PathRowOfObject(path);
  std::size_t i = 0;
  double stored[2];
  for (auto _ : state) {
    RealPoint foot;
    double parameter;
    row->slots.nearestParameter(path, in.probes[i], &foot, &parameter, stored);
    benchmark::DoNotOptimize(foot);
    benchmark::DoNotOptimize(parameter);
    i = (i + 1) & (kRing - 1);
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_NearestOnSegmentPath(benchmark::State& state) {
  PathObject segment(kStraightObjectClass, kSegmentCategory);
  StraightData* data = ObjectClassData<StraightData>(segment.object);
  data->geometry = Straight(-120, 40, 90, -60);
  ProjectThroughPathSlots(state, segment.object);
}
BENCHMARK(BM_NearestOnSegmentPath);

void BM_NearestOnCirclePath(benchmark::State& state) {
  PathObject circle(kCircleClass, kCircleCategory);
  CircleData* data = ObjectClassData<CircleData>(circle.object);
  // The probes fall on both sides of this circle: probe 0 is about 186 from the centre and probe
  // 123 about 16, against a radius of 85.
  data->centre = RealPoint{10, -20};
  data->radius = 85;
  ProjectThroughPathSlots(state, circle.object);
}
BENCHMARK(BM_NearestOnCirclePath);

void BM_NearestOnTrianglePath(benchmark::State& state) {
  PathObject triangle(kPolygonInteriorClass, kTriangleCategory);
  PolygonData* data = ObjectClassData<PolygonData>(triangle.object);
  RealPoint vertices[3] = {{-100, -80}, {120, -40}, {10, 110}};
  ShortPoint screen[3];
  // The object only points at these local arrays, so they must outlive the projection loop. The
  // edges start unfilled: a cacheStamp of 0 would match the object's change stamp and let them be
  // read before they are computed.
  PolygonEdge edges[3];
  data->vertexCount = 3;
  data->vertices = vertices;
  data->screenVertices = screen;
  data->edges = edges;
  data->cacheStamp = 1;  // differs from the change stamp: computed at the first use, then cached
  ProjectThroughPathSlots(state, triangle.object);
}
BENCHMARK(BM_NearestOnTrianglePath);

void BM_NearestOnArcPath(benchmark::State& state) {
  const ArcObject arc(kArcClass, kArcCategory, {10, -20}, 85, -2.5, 1.0);
  ProjectThroughPathSlots(state, arc.object);
}
BENCHMARK(BM_NearestOnArcPath);

void BM_NearestOnSectorPath(benchmark::State& state) {
  // Same centre, radius and angles as the arc benchmark, so the difference between the two figures
  // comes from the class and category.
  const ArcObject sector(kArcInteriorClass, kArcSectorCategory, {10, -20}, 85, -2.5, 1.0);
  ProjectThroughPathSlots(state, sector.object);
}
BENCHMARK(BM_NearestOnSectorPath);

}  // namespace
