/*
 * Checks a polygon's edge table, its hit tests and the ways of naming a place on its boundary. One
 * form is a parameter u, the share of the perimeter walked from the first vertex; the other is a
 * stored pair of an edge index and a fraction along that edge. Points on a polygon keep the stored
 * pair, so they stay with their edge when vertices move, while u shifts as the lengths change.
 * Most tests start from the same square of side 10, whose edges each cover a quarter of u. The
 * rest deal with edges without length, coincident vertices, failed allocations and polygons of
 * more than 65536 edges.
 */
#include "core/model/objects/object_classes.h"
#include "core/model/objects/polygons.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/model/objects/points.h"
#include "tests/support/failing_allocator.h"
#include "tests/support/hand_built_objects.h"
#include "tests/support/short_values.h"

namespace {

class SquareTest : public ::testing::Test {
 protected:
  void SetUp() override {
    a_ = objects_.FreePoint(0, 0);
    b_ = objects_.FreePoint(10, 0);
    c_ = objects_.FreePoint(10, 10);
    d_ = objects_.FreePoint(0, 10);
    // Edge i runs from vertex i to the next, and the last one closes the ring: edge 0 is a to b,
    // edge 3 is d back to a.
    square_ = MakePolygon({a_, b_, c_, d_});
  }
  // Returns null when one of the polygon's blocks cannot be allocated, so a caller that sets up
  // such a failure must not use the result unchecked.
  ObjectRecord* MakePolygon(std::initializer_list<ObjectRecord*> vertices) {
    return objects_.Make(kPolygonInteriorClass, 15, 8, vertices, PolygonFromPoints, 0, InitPolygon, DestroyPolygon);
  }
  HandBuiltObjects objects_;
  ObjectRecord *a_ = nullptr, *b_ = nullptr, *c_ = nullptr, *d_ = nullptr, *square_ = nullptr;
};

TEST_F(SquareTest, EdgeTablePerimeterBoundsAndCategory) {
  ASSERT_TRUE(square_->defined);
  // The polygon was made with category 15; the 48 is set from its four distinct vertices.
  EXPECT_EQ(square_->category, 48);
  EXPECT_EQ(square_->bounds, ShortRectOf(-2, -2, 12, 12));
  const PolygonEdge* edges = PolygonEdgeLengths(square_);
  // Each entry holds the share of the perimeter reached at the end of its edge, so the last one is
  // 1.
  const double cumulative[] = {0.25, 0.5, 0.75, 1.0};
  for (int i = 0; i < 4; ++i) {
    EXPECT_DOUBLE_EQ(edges[i].length, 10);
    EXPECT_DOUBLE_EQ(edges[i].cumulative, cumulative[i]);
  }
  EXPECT_DOUBLE_EQ(ObjectClassData<PolygonData>(square_)->perimeter, 40);
  // Moving a vertex recomputes the table at its next use.
  objects_.MovePoint(c_, 10, 20);
  // Ask for the table again after a move instead of keeping the old pointer: it is only brought up
  // to date by this call. Edge 2 now runs from (10, 20) to (0, 10).
  edges = PolygonEdgeLengths(square_);
  EXPECT_DOUBLE_EQ(edges[2].length, std::hypot(10.0, 10.0));
}

TEST_F(SquareTest, HitTestsUseTheHalfOpenRule) {
  struct Case {
    ShortPoint probe;
    bool inside;
  };
  // The left and top sides belong to the interior and the right and bottom sides do not, so two
  // polygons sharing a side never both claim a point on it.
  const Case cases[] = {{ShortPointOf(5, 5), true},  {ShortPointOf(10, 5), false}, {ShortPointOf(0, 5), true}, {ShortPointOf(5, 0), true},
                        {ShortPointOf(5, 10), false}, {ShortPointOf(11, 5), false}, {ShortPointOf(-1, 5), false}};
  for (const Case& c : cases) EXPECT_EQ(PolygonInteriorHit(c.probe, square_), c.inside) << c.probe.h << "," << c.probe.v;
  EXPECT_TRUE(PolygonEdgeHit(ShortPointOf(10, 5), square_));
  EXPECT_TRUE(PolygonEdgeHit(ShortPointOf(0, 8), square_));  // the closing edge
  EXPECT_FALSE(PolygonEdgeHit(ShortPointOf(5, 5), square_));
  const ShortRect overLeftEdge = ShortRectOf(-3, 3, 2, 6);
  const ShortRect inside = ShortRectOf(3, 3, 6, 6);
  EXPECT_TRUE(PolygonInRect(&overLeftEdge, square_));
  // The rectangle lies wholly inside the square and touches no edge: this test looks at the
  // outline, not at the area.
  EXPECT_FALSE(PolygonInRect(&inside, square_));
}

TEST_F(SquareTest, BoundaryParametersAndTheirInverse) {
  struct Case {
    double u;
    RealPoint point;
    std::uint32_t edge;
    double fraction;
  };
  // The place is u times the perimeter: 0.6 * 40 = 24, which is 4 into edge 2 and gives fraction
  // 0.4. A parameter exactly on a vertex stays at the end of the edge before it, so 0.25 is edge 0
  // at 1.0 and not edge 1 at 0.
  const Case cases[] = {{0.0, {0, 0}, 0, 0.0},   {0.125, {5, 0}, 0, 0.5}, {0.25, {10, 0}, 0, 1.0},
                        {0.6, {6, 10}, 2, 0.4},  {0.9, {0, 4}, 3, 0.6},   {1.0, {0, 0}, 3, 1.0}};
  for (const Case& c : cases) {
    RealPoint point{};
    std::int32_t defined = 0;
    PolygonPointAtParameter(square_, c.u, &point, &defined);
    EXPECT_NEAR(point.h, c.point.h, 1e-12) << c.u;
    EXPECT_NEAR(point.v, c.point.v, 1e-12) << c.u;
    PolygonStoredParameter stored{};
    PolygonStoreParameter(square_, c.u, &stored);
    EXPECT_EQ(stored.edgeIndex, c.edge) << c.u;
    EXPECT_NEAR(stored.fraction, c.fraction, 1e-12) << c.u;
  }
  struct Nearest {
    RealPoint probe;
    double u;
    RealPoint foot;
    std::uint32_t edge;
  };
  // The foot is the nearest point of the outline, and u is its distance along the perimeter: (10,
  // 5) is 15 of 40, which is 0.375.
  const Nearest nearest[] = {{{5, -3}, 0.125, {5, 0}, 0},
                             {{12, 5}, 0.375, {10, 5}, 1},
                             {{-20, -20}, 0.0, {0, 0}, 0},  // a tie at vertex 0: the first edge keeps it
                             {{4, 11}, 0.65, {4, 10}, 2}};
  for (const Nearest& n : nearest) {
    RealPoint foot{};
    double u = -1;
    PolygonStoredParameter stored{};
    PolygonNearestParameter(square_, n.probe, &foot, &u, &stored);
    EXPECT_NEAR(u, n.u, 1e-12);
    EXPECT_NEAR(foot.h, n.foot.h, 1e-12);
    EXPECT_NEAR(foot.v, n.foot.v, 1e-12);
    EXPECT_EQ(stored.edgeIndex, n.edge);
  }
}

TEST_F(SquareTest, PointOnTheBoundaryFollowsTheSquareAndSurvivesADamagedEdgeIndex) {
  ObjectRecord* point = objects_.Make(kPointClass, 10, 15, {square_}, PointOnPath, 4);
  auto* stored = static_cast<PolygonStoredParameter*>(objects_.Data(point));
  PolygonStoreParameter(square_, 0.6, stored);
  objects_.RecomputeAll();
  EXPECT_NEAR(PointPosition(point).h, 6, 1e-12);
  EXPECT_NEAR(PointPosition(point).v, 10, 1e-12);
  objects_.MovePoint(d_, 0, 20);  // edge 2 now runs from (10, 10) to (0, 20)
  // The fraction 0.4 on edge 2 is kept, not the parameter 0.6: from (10, 10) to (0, 20) it gives
  // (6, 14).
  EXPECT_NEAR(PointPosition(point).h, 6, 1e-12);
  EXPECT_NEAR(PointPosition(point).v, 14, 1e-12);
  stored->edgeIndex = 9;
  objects_.RecomputeAll();
  // Index 9 names no edge of a square, not even by its low 16 bits, so the point becomes undefined
  // instead of being placed from a vertex that does not exist.
  EXPECT_FALSE(point->defined);
}

TEST_F(SquareTest, NearestBoundaryPointFollowsAMovedVertex) {
  RealPoint foot{};
  double u = -1;
  PolygonStoredParameter stored{};
  PolygonNearestParameter(square_, {10, 20}, &foot, &u, &stored);
  // Edges 1 and 2 both offer the corner (10, 10) at the same distance, and the earlier edge keeps
  // the tie.
  EXPECT_EQ(stored.edgeIndex, 1u);
  EXPECT_DOUBLE_EQ(foot.v, 10);
  objects_.MovePoint(d_, 0, 20);  // edge 2 now runs from (10, 10) to (0, 20)
  PolygonNearestParameter(square_, {10, 20}, &foot, &u, &stored);
  EXPECT_EQ(stored.edgeIndex, 2u);
  // The probe is now nearest to the middle of the slanted edge, about 7.07 away, against 10 from
  // each of its neighbours' nearest points.
  EXPECT_DOUBLE_EQ(stored.fraction, 0.5);
  EXPECT_DOUBLE_EQ(foot.h, 5);
  EXPECT_DOUBLE_EQ(foot.v, 15);
  const double diagonal = std::hypot(10.0, 10.0);
  // The sides are now 10, 10, the diagonal and 20, and the foot lies past the first two and half
  // of the third.
  const double perimeter = 40 + diagonal;
  EXPECT_NEAR(u, (20 + diagonal / 2) / perimeter, 1e-12);
}

TEST_F(SquareTest, NearestBoundaryPointSkipsAZeroLengthEdge) {
  // Edge 0 joins vertex a to itself; the probe beyond a lands on a from edge 1, its first
  // real edge, and the closing edge's tie at a does not take it away.
  ObjectRecord* doubled = MakePolygon({a_, a_, b_, c_, d_});
  ASSERT_TRUE(doubled->defined);
  struct Case {
    RealPoint probe;
    std::uint32_t edge;
    double fraction;
    RealPoint foot;
  };
  const Case cases[] = {{{-20, -20}, 1, 0, {0, 0}},   // beyond the doubled vertex
                        {{0, 0}, 1, 0, {0, 0}},       // on it
                        {{-5, 4}, 4, 0.6, {0, 4}},    // beside the closing edge
                        {{15, 0}, 1, 1, {10, 0}}};    // on edge 1's extension past b
  for (const Case& c : cases) {
    RealPoint foot{};
    double u = -1;
    PolygonStoredParameter stored{};
    PolygonNearestParameter(doubled, c.probe, &foot, &u, &stored);
    EXPECT_EQ(stored.edgeIndex, c.edge) << c.probe.h << "," << c.probe.v;
    EXPECT_DOUBLE_EQ(stored.fraction, c.fraction);
    EXPECT_DOUBLE_EQ(foot.h, c.foot.h);
    EXPECT_DOUBLE_EQ(foot.v, c.foot.v);
    RealPoint footAlone{};
    PolygonStoredParameter storedAlone{};
    // The parameter is optional: with null in its place, the foot and the stored edge must come
    // out the same.
    PolygonNearestParameter(doubled, c.probe, &footAlone, nullptr, &storedAlone);
    EXPECT_EQ(footAlone.h, foot.h);
    EXPECT_EQ(footAlone.v, foot.v);
    EXPECT_EQ(storedAlone.edgeIndex, stored.edgeIndex);
  }
}

// A square with one vertex doubled, so that its first, a middle or its closing edge has no
// length: points at any parameter, 0 and just past 1 included, land on the boundary, on an edge
// with length, and their stored form gives the same point.
TEST_F(SquareTest, BoundaryParametersStepOverEdgesWithoutLength) {
  ObjectRecord* polygons[] = {MakePolygon({a_, a_, b_, c_, d_}), MakePolygon({a_, b_, b_, c_, d_}),
                              MakePolygon({a_, b_, c_, d_, a_})};
  struct Case {
    double u;
    RealPoint point;
  };
  // Parameters outside 0 to 1 are not wrapped but carry on along the end edges. At -0.1 the point
  // lies 0.1 * 40 = 4 before a on the line of the first edge with length, and at 1.0000001 it lies
  // 4e-6 past a on the line of the last one.
  const Case cases[] = {{0.0, {0, 0}},   {1e-12, {4e-11, 0}}, {0.25, {10, 0}},         {0.5, {10, 10}},
                        {1.0, {0, 0}},   {1.0000001, {0, -4e-6}}, {-0.1, {-4, 0}}};
  for (ObjectRecord* polygon : polygons) {
    ASSERT_TRUE(polygon->defined);
    const PolygonEdge* edges = PolygonEdgeLengths(polygon);
    for (const Case& c : cases) {
      RealPoint point{};
      std::int32_t defined = 0;
      PolygonPointAtParameter(polygon, c.u, &point, &defined);
      EXPECT_NEAR(point.h, c.point.h, 1e-9) << c.u;
      EXPECT_NEAR(point.v, c.point.v, 1e-9) << c.u;
      PolygonStoredParameter stored{};
      PolygonStoreParameter(polygon, c.u, &stored);
      ASSERT_LT(stored.edgeIndex, 5u) << c.u;
      // A fraction on an edge without length could not carry the offset, so the stored form has to
      // name an edge that has one.
      EXPECT_GT(edges[stored.edgeIndex].length, 0) << c.u;
      ObjectRecord* on = objects_.Make(kPointClass, 10, 15, {polygon}, PointOnPath, 4);
      *static_cast<PolygonStoredParameter*>(objects_.Data(on)) = stored;
      objects_.RecomputeAll();
      EXPECT_NEAR(PointPosition(on).h, c.point.h, 1e-9) << c.u;
      EXPECT_NEAR(PointPosition(on).v, c.point.v, 1e-9) << c.u;
    }
  }
}

TEST_F(SquareTest, SamplesVisitEveryVertex) {
  struct Sample {
    double u;
    RealPoint point;
  };
  std::vector<Sample> samples;
  // The lambda captures nothing; the vector it fills reaches it through the datum argument.
  const auto collect = [](void* datum, double u, RealPoint point, std::int32_t) {
    static_cast<std::vector<Sample>*>(datum)->push_back(Sample{u, point});
  };
  PolygonSamplePoints(square_, 4, nullptr, collect, &samples);
  ASSERT_EQ(samples.size(), 4u);
  const RealPoint vertices[] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_DOUBLE_EQ(samples[i].point.h, vertices[i].h);
    EXPECT_DOUBLE_EQ(samples[i].point.v, vertices[i].v);
    EXPECT_DOUBLE_EQ(samples[i].u, 0.25 * i);
  }
  samples.clear();
  PolygonSamplePoints(square_, 6, nullptr, collect, &samples);
  ASSERT_EQ(samples.size(), 6u);
  // Sample 1 lies a sixth of the way round, 40 / 6 = 6.67 along edge 0.
  EXPECT_NEAR(samples[1].point.h, 10.0 * 4 / 6, 1e-12);
  EXPECT_DOUBLE_EQ(samples[2].point.h, 10);
  EXPECT_DOUBLE_EQ(samples[4].point.v, 10);
  // Even steps would put sample 5 at 5/6 of the way, near (0, 6.67). It has to be vertex d
  // instead, because corners take precedence over even spacing; otherwise a curve drawn through
  // the samples would cut them off.
  EXPECT_DOUBLE_EQ(samples[5].point.h, 0);
  EXPECT_DOUBLE_EQ(samples[5].point.v, 10);
}

TEST_F(SquareTest, SpanBetweenTakesTheShorterWayRound) {
  PathInterval interval{};
  double length = 0;
  std::int32_t forward = -1;
  EXPECT_EQ(PathSpanBetween(square_, 0.9, 0.1, &interval, &length, &forward), 1);
  // From 0.9 to 0.1 the short way crosses vertex a: 0.2 of the perimeter, 8 units, against 32 the
  // other way. That stretch is not one interval of u, so the interval spans the whole range from 0
  // to 1.
  EXPECT_NEAR(length, 8, 1e-12);
  EXPECT_EQ(forward, 1);
  EXPECT_DOUBLE_EQ(interval.low, 0);
  EXPECT_DOUBLE_EQ(interval.high, 1);
  PathSpanBetween(square_, 0.2, 0.4, &interval, &length, &forward);
  EXPECT_NEAR(length, 8, 1e-12);
  EXPECT_EQ(forward, 1);
}

TEST_F(SquareTest, CategoriesFollowTheDistinctVertexCount) {
  ObjectRecord* triangle = MakePolygon({a_, b_, c_, a_});
  // Four entries but three distinct vertices, so this counts as a triangle.
  EXPECT_EQ(triangle->category, 47);
  ObjectRecord* e = objects_.FreePoint(5, 15);
  ObjectRecord* f = objects_.FreePoint(-5, 15);
  ObjectRecord* g = objects_.FreePoint(-5, 5);
  EXPECT_EQ(MakePolygon({a_, b_, c_, d_, e})->category, 49);
  EXPECT_EQ(MakePolygon({a_, b_, c_, d_, e, f})->category, 50);
  // Seven distinct vertices have no category of their own, and the polygon keeps the general 15 it
  // was made with.
  EXPECT_EQ(MakePolygon({a_, b_, c_, d_, e, f, g})->category, 15);
}

TEST_F(SquareTest, CoincidentVerticesAreUndefinedUntilTheyPart) {
  ObjectRecord* p = objects_.FreePoint(3, 3);
  ObjectRecord* q = objects_.FreePoint(3, 3);
  ObjectRecord* degenerate = MakePolygon({p, q, p});
  EXPECT_FALSE(degenerate->defined);
  PolygonStoredParameter stored{};
  // There is no length to measure along here, yet the call still fills in a fixed edge and
  // fraction. The record started out zeroed, so both values come from the call.
  PolygonStoreParameter(degenerate, 0.5, &stored);
  EXPECT_DOUBLE_EQ(stored.fraction, 0.79);
  EXPECT_EQ(stored.edgeIndex, 1u);
  objects_.MovePoint(q, 8, 3);
  // Moving q alone gives the outline a length again, and the polygon recovers without being
  // rebuilt.
  EXPECT_TRUE(degenerate->defined);
}

TEST_F(SquareTest, OutOfMemoryWhileMakingTheBlocksFailsCleanly) {
  // Three requests follow the one for the record, and each is made to fail in its own round. A
  // null result is expected whichever one it is.
  for (int failing = 1; failing <= 3; ++failing) {
    FailingAllocator allocator;
    allocator.FailOnlyRequest(failing + 1);  // the record itself is the first request
    EXPECT_EQ(MakePolygon({a_, b_, c_}), nullptr) << failing;
  }
}

// The stored edge is read whole: a point on a polygon with more edges than 16 bits count stays on
// its own edge. A word with anything above an edge of the polygon in its low half, as documents
// written before may hold, reads by that half, as it always did.
TEST(PolygonStoredEdge, APointPastTheSixteenBitEdgesStaysOnItsEdgeAndOldWordsReadAsBefore) {
  HandBuiltObjects objects;
  // Four more than 16 bits can count. Edge 65538 cut to 16 bits would read as edge 2, and its
  // middle at (2.5, 5) is far from the expected (65538.5, 5).
  constexpr std::uint32_t kVertices = 65536 + 4;
  std::vector<ObjectRecord*> vertices;
  vertices.reserve(kVertices);
  // A zigzag: vertex i at (i, 0) or (i, 10).
  for (std::uint32_t i = 0; i < kVertices; ++i) vertices.push_back(objects.FreePoint(i, (i % 2) * 10.0));
  ObjectRecord* polygon =
      objects.Make(kPolygonInteriorClass, 15, 8, vertices, PolygonFromPoints, 0, InitPolygon, DestroyPolygon);
  ASSERT_NE(polygon, nullptr);
  ObjectRecord* point = objects.Make(kPointClass, 10, 15, {polygon}, PointOnPath, 4);
  auto* stored = static_cast<PolygonStoredParameter*>(objects.Data(point));
  // Halfway along the edge from (65538, 0) to (65539, 10).
  *stored = PolygonStoredParameter{0.5, 65536 + 2, 0};
  objects.RecomputeAll();
  ASSERT_TRUE(point->defined);
  EXPECT_NEAR(PointPosition(point).h, 65538.5, 1e-9);
  EXPECT_NEAR(PointPosition(point).v, 5, 1e-9);
  // Put back on the polygon where it is, the point is stored on that edge again.
  RealPoint foot{};
  double parameter = 0;
  *stored = PolygonStoredParameter{};
  // The result goes straight into the point's own data, which was just cleared, so the
  // recomputation below depends entirely on the edge found here.
  PolygonNearestParameter(polygon, PointPosition(point), &foot, &parameter, stored);
  EXPECT_EQ(stored->edgeIndex, 65536u + 2);
  objects.RecomputeAll();
  EXPECT_NEAR(PointPosition(point).h, 65538.5, 1e-9);

  // On a square, a word with bits above its edge in the low half reads as that edge.
  ObjectRecord* a = objects.FreePoint(0, 0);
  ObjectRecord* square = objects.Make(kPolygonInteriorClass, 15, 8,
                                      {a, objects.FreePoint(10, 0), objects.FreePoint(10, 10), objects.FreePoint(0, 10)},
                                      PolygonFromPoints, 0, InitPolygon, DestroyPolygon);
  ObjectRecord* onSquare = objects.Make(kPointClass, 10, 15, {square}, PointOnPath, 4);
  *static_cast<PolygonStoredParameter*>(objects.Data(onSquare)) = PolygonStoredParameter{0.5, 0x00030002, 0};
  // The whole word is no edge of a square, so its low half, 2, is used: halfway along edge 2 from
  // (10, 10) to (0, 10) is (5, 10).
  objects.RecomputeAll();
  ASSERT_TRUE(onSquare->defined);
  EXPECT_NEAR(PointPosition(onSquare).h, 5, 1e-12);
  EXPECT_NEAR(PointPosition(onSquare).v, 10, 1e-12);
}

}  // namespace
