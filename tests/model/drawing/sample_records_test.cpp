/*
 * Checks how drawn objects are stored as runs of fixed-size sample records and how those records
 * are hit-tested later. A row of the sample table supplies the record size and a maker; Start sets
 * both up in a Buffer, Add lets the maker write one record from the object's present state, and
 * the hit functions read the records back through Buffer::Walk. Start must therefore come before
 * Add, and Add before a probe. Moving an object between two Adds gives records of different
 * shapes, which is how the tests tell stored samples from the live object.
 */
#include "core/model/objects/object_classes.h"
#include "core/model/drawing/sample_records.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/model/drawing/arc_samples.h"
#include "core/model/objects/arcs.h"
#include "core/model/objects/circles.h"
#include "core/model/objects/construction_tables.h"
#include "core/model/objects/object_categories.h"
#include "core/model/objects/points.h"
#include "core/model/objects/polygons.h"
#include "core/model/objects/straight_objects.h"
#include "core/model/sketch/scaled_coordinates.h"
#include "tests/support/hand_built_objects.h"
#include "tests/support/short_values.h"

namespace {

// A buffer of sample records with its header, walked in order.
struct Buffer {
  std::vector<std::uint8_t> header;
  std::vector<std::uint8_t> bytes;
  std::int32_t recordSize = 0;
  SampleMaker maker = nullptr;
  // Stops at the first record whose visit returns true and passes that true on, so a hit ends the
  // walk early. Running off the end, or an empty buffer, gives false.
  static bool Walk(void* datum, SampleVisitor visit, void* state) {
    auto* buffer = static_cast<Buffer*>(datum);
    // The step is recordSize, so Start must have set it: a step of 0 would never advance. With
    // 24-byte records and 48 bytes stored, it visits offsets 0 and 24 and stops at 48.
    for (std::size_t at = 0; at + buffer->recordSize <= buffer->bytes.size(); at += buffer->recordSize) {
      if (visit(buffer->bytes.data() + at, state)) return true;
    }
    return false;
  }
  // The sizes are asked for first because makerFactory is handed the header and needs its room to
  // exist already.
  void Start(const SampleRecordRow* row, ObjectRecord* object, bool compact, std::int32_t variant) {
    std::int32_t headerSize = 0;
    row->recordSize(object, compact, &headerSize, &recordSize);
    // The 4 spare bytes keep data() pointing at real storage even for a row whose header size is
    // 0, as it is for points.
    header.assign(static_cast<std::size_t>(headerSize) + 4, 0);
    maker = row->makerFactory(object, variant, header.data());
  }
  // Appends one record. The resize may move the storage, so the place is kept as an offset, and a
  // pointer taken into bytes before an Add must not be used after it.
  void Add(ObjectRecord* object, double parameter) {
    const std::size_t at = bytes.size();
    bytes.resize(at + recordSize);
    std::uint8_t* end = maker(object, bytes.data() + at, parameter);
    // The maker returns the end of what it wrote, which must match the size that Walk steps by, or
    // later records would be read askew.
    EXPECT_EQ(end, bytes.data() + at + recordSize);
  }
};

TEST(SampleRecordTableTest, SizesFactorsAndHeavyCategories) {
  struct Case {
    std::int32_t row;
    std::uint16_t factor;
    std::int32_t heavy;
  };
  const Case cases[] = {{kSamplePoint, 16, 59}, {kSampleStraight, 8, 59}, {kSampleCircle, 8, 16},
                        {kSamplePolygon, 4, 59}, {kSampleArc, 8, 25}};
  for (const Case& c : cases) {
    EXPECT_EQ(SampleRowOf(c.row)->locusFactor, c.factor);
    EXPECT_EQ(SampleRowOf(c.row)->heavyCategory, c.heavy);
  }
  EXPECT_EQ(SampleRowOf(kNoSampleRow), nullptr);
  EXPECT_EQ(SampleRowOf(-1), nullptr);
  std::int32_t header = -1, record = -1;
  // The point sizes do not depend on the object, so null will do: 12 bytes for a compact record
  // and 24 for a full one.
  PointSampleRecordSize(nullptr, true, &header, &record);
  EXPECT_EQ(header, 0);
  EXPECT_EQ(record, 12);
  PointSampleRecordSize(nullptr, false, &header, &record);
  EXPECT_EQ(record, 24);
  // Variants 0 and 1 are the ones the tests below make records with; for variant 2 there is no
  // point maker.
  EXPECT_EQ(PointSampleMaker(nullptr, 2, nullptr), nullptr);
}

TEST(PointSamplesTest, TracesHitAroundEachDefinedSample) {
  HandBuiltObjects objects;
  ObjectRecord* p = objects.FreePoint(10, 10);
  Buffer buffer;
  buffer.Start(SampleRowOf(kSamplePoint), p, true, 1);
  buffer.Add(p, 0);
  p->defined = 0;
  // The move comes after defined is cleared, so the probe at (50, 50) lands right on the stored
  // place and can miss only because the sample is undefined.
  ObjectClassData<PointData>(p)->position = RealPoint{50, 50};
  buffer.Add(p, 0);  // undefined: never hit
  // The first flag is false with the compact records made here and true wherever these tests make
  // full ones; the two must agree for the records to be read at the right size.
  const SampleOwner trace{false, false, buffer.header.data()};
  // The reach is not a circle: (13, 14) is 5 away from (10, 10) and hits, while (6, 10) is only 4
  // away, to the left, and misses.
  EXPECT_TRUE(HitPointSamples(ShortPointOf(13, 14), &trace, Buffer::Walk, &buffer));
  EXPECT_FALSE(HitPointSamples(ShortPointOf(6, 10), &trace, Buffer::Walk, &buffer));
  EXPECT_FALSE(HitPointSamples(ShortPointOf(50, 50), &trace, Buffer::Walk, &buffer));
  // The sample at (10, 10) sits exactly on this rectangle's corner and still counts as inside.
  const ShortRect around = ShortRectOf(0, 0, 10, 10);
  const ShortRect away = ShortRectOf(40, 40, 60, 60);
  EXPECT_TRUE(PointSamplesInRect(&around, &trace, Buffer::Walk, &buffer));
  EXPECT_FALSE(PointSamplesInRect(&away, &trace, Buffer::Walk, &buffer));
}

TEST(PointSamplesTest, LocusRunsJoinSamplesAndFarSamplesBreakThem) {
  HandBuiltObjects objects;
  ObjectRecord* p = objects.FreePoint(0, 0);
  Buffer buffer;
  buffer.Start(SampleRowOf(kSamplePoint), p, false, 0);
  // The third position lies too far out to be a sample, so it splits the five into the runs (0, 0)
  // to (100, 0) and (200, 100) to (300, 100).
  const RealPoint positions[] = {{0, 0}, {100, 0}, {30000, 0}, {200, 100}, {300, 100}};
  for (int i = 0; i < 5; ++i) {
    ObjectClassData<PointData>(p)->position = positions[i];
    buffer.Add(p, 0.25 * i);
  }
  // The maker writes 0 or 1; the curve sampler joins runs with 2.
  const auto state = [&](int i) { return buffer.bytes.data() + i * 24 + 16; };
  std::int32_t joined = 2;
  // A state of 2 joins a record to the one before it, so marking records 1 and 4 gives the
  // segments 0-1 and 3-4. Record 3 keeps the maker's value and starts a new run.
  std::memcpy(state(1), &joined, 4);
  std::memcpy(state(4), &joined, 4);
  std::int32_t stored = -1;
  std::memcpy(&stored, state(2), 4);
  EXPECT_EQ(stored, 0);  // a coordinate of 30000 is no sample
  double parameter = 0;
  std::memcpy(&parameter, buffer.bytes.data() + 3 * 24 + 8, 8);
  EXPECT_DOUBLE_EQ(parameter, 0.75);
  const SampleOwner curve{true, false, buffer.header.data()};
  EXPECT_TRUE(HitPointSamples(ShortPointOf(50, 2), &curve, Buffer::Walk, &buffer));    // on the first run
  EXPECT_TRUE(HitPointSamples(ShortPointOf(250, 102), &curve, Buffer::Walk, &buffer)); // on the second
  // The probe is the midpoint between records 1 and 3, so it would hit if the walk joined samples
  // over the undefined record 2.
  EXPECT_FALSE(HitPointSamples(ShortPointOf(150, 50), &curve, Buffer::Walk, &buffer)); // across the break
  // With the second flag set the samples stand alone: (50, 2) is about 50 away from both (0, 0)
  // and (100, 0), so the same records now miss.
  const SampleOwner separate{true, true, buffer.header.data()};
  EXPECT_FALSE(HitPointSamples(ShortPointOf(50, 2), &separate, Buffer::Walk, &buffer));
  // Neither end of the first run is in this rectangle; only the joining segment crosses it.
  const ShortRect between = ShortRectOf(40, -5, 60, 5);
  EXPECT_TRUE(PointSamplesInRect(&between, &curve, Buffer::Walk, &buffer));
  EXPECT_FALSE(PointSamplesInRect(&between, &separate, Buffer::Walk, &buffer));
}

TEST(PointSamplesTest, ScaledDrawingScalesTraceSamples) {
  HandBuiltObjects objects;
  ObjectRecord* p = objects.FreePoint(10, 20);
  const ScaledDrawState saved = ScaledDrawing;
  // The offset is added before scaling: (10 + 5) * 2 = 30 and (20 - 5) * 2 = 30. The other order
  // would give 25 and 35.
  ScaledDrawing = ScaledDrawState{1, 0, 2.0, {5, -5}};
  Buffer buffer;
  buffer.Start(SampleRowOf(kSamplePoint), p, true, 1);
  buffer.Add(p, 0);
  // The scaling is a global that other tests read too, so it is put back as soon as the record is
  // made.
  ScaledDrawing = saved;
  float h = 0, v = 0;
  std::memcpy(&h, buffer.bytes.data(), 4);
  std::memcpy(&v, buffer.bytes.data() + 4, 4);
  EXPECT_FLOAT_EQ(h, 30);
  EXPECT_FLOAT_EQ(v, 30);
  EXPECT_DOUBLE_EQ(PointPosition(p).h, 10);  // the trace maker leaves the point alone
}

TEST(StraightSamplesTest, RecordsCarryTheDrawnEnds) {
  HandBuiltObjects objects;
  ObjectRecord* a = objects.FreePoint(0, 0);
  ObjectRecord* b = objects.FreePoint(100, 0);
  ObjectRecord* segment = objects.Make(kStraightObjectClass, 14, 2, {a, b}, StraightThroughTwoPoints);
  Buffer buffer;
  buffer.Start(SampleRowOf(kSampleStraight), segment, false, 0);
  std::int32_t category = 0;
  // The header of a straight row begins with the object's category, here the 14 that the segment
  // was made with.
  std::memcpy(&category, buffer.header.data(), 4);
  EXPECT_EQ(category, 14);
  buffer.Add(segment, 0);
  // The first record keeps the ends (0, 0) and (100, 0); the second is made with (0, 0) and (0,
  // 100). Both probes must hit, so moving b must not alter what was stored.
  objects.MovePoint(b, 0, 100);
  buffer.Add(segment, 1);
  const SampleOwner owner{true, false, buffer.header.data()};
  EXPECT_TRUE(HitStraightSampleSegments(ShortPointOf(50, 2), &owner, Buffer::Walk, &buffer));
  EXPECT_TRUE(HitStraightSampleSegments(ShortPointOf(-2, 50), &owner, Buffer::Walk, &buffer));
  EXPECT_FALSE(HitStraightSampleSegments(ShortPointOf(50, 50), &owner, Buffer::Walk, &buffer));
  // The square lies on the line from (100, 0) to (0, 100), which links the moving ends. It must
  // miss, since neighbouring straight samples are not joined.
  const ShortRect middle = ShortRectOf(40, 40, 60, 60);
  const ShortRect overFirst = ShortRectOf(40, -5, 60, 5);
  EXPECT_FALSE(HitStraightSamples(&middle, &owner, Buffer::Walk, &buffer));
  EXPECT_TRUE(HitStraightSamples(&overFirst, &owner, Buffer::Walk, &buffer));
}

TEST(CircleSamplesTest, OutlinesHitNearTheirRingAndInteriorsInside) {
  HandBuiltObjects objects;
  ObjectRecord* centre = objects.FreePoint(100, 100);
  ObjectRecord* on = objects.FreePoint(120, 100);
  ObjectRecord* circle = objects.Make(kCircleClass, 22, 3, {centre, on}, UpdateCircleByCentreAndPoint);
  ObjectRecord* disk = objects.Make(kCircleInteriorClass, 16, 10, {circle}, UpdateCircleInterior);
  // One row serves both classes. The radius is 20, so (120, 100) is on the ring of both, the
  // centre hits only the disk, and (126, 100), 6 outside, misses both.
  for (ObjectRecord* object : {circle, disk}) {
    Buffer buffer;
    buffer.Start(SampleRowOf(kSampleCircle), object, false, 0);
    buffer.Add(object, 0);
    const SampleOwner owner{true, false, buffer.header.data()};
    const bool outline = object == circle;
    EXPECT_TRUE(HitCircleSamples(ShortPointOf(120, 100), &owner, Buffer::Walk, &buffer));
    EXPECT_EQ(HitCircleSamples(ShortPointOf(100, 100), &owner, Buffer::Walk, &buffer), !outline);
    EXPECT_FALSE(HitCircleSamples(ShortPointOf(126, 100), &owner, Buffer::Walk, &buffer));
  }
}

TEST(PolygonSamplesTest, InteriorOfEachDefinedSample) {
  HandBuiltObjects objects;
  ObjectRecord* a = objects.FreePoint(0, 0);
  ObjectRecord* b = objects.FreePoint(10, 0);
  ObjectRecord* c = objects.FreePoint(10, 10);
  ObjectRecord* polygon = objects.Make(kPolygonInteriorClass, 15, 8, {a, b, c}, PolygonFromPoints, 0, InitPolygon, DestroyPolygon);
  Buffer buffer;
  buffer.Start(SampleRowOf(kSamplePolygon), polygon, false, 0);
  EXPECT_EQ(buffer.recordSize, 16);
  buffer.Add(polygon, 0);
  // The triangle flips from below the h axis to above it. (8, 3) is inside the first record only
  // and (8, -3) inside the second only, while (2, 6) is in neither, as its v exceeds its h.
  objects.MovePoint(c, 10, -10);
  buffer.Add(polygon, 1);
  const SampleOwner owner{true, false, buffer.header.data()};
  EXPECT_TRUE(HitPolygonSamples(ShortPointOf(8, 3), &owner, Buffer::Walk, &buffer));
  EXPECT_TRUE(HitPolygonSamples(ShortPointOf(8, -3), &owner, Buffer::Walk, &buffer));
  EXPECT_FALSE(HitPolygonSamples(ShortPointOf(2, 6), &owner, Buffer::Walk, &buffer));
}

TEST(ArcSamplesTest, RecordsAndHitsOfArcsAndInteriors) {
  HandBuiltObjects objects;
  const auto threePoints = [&objects](double h1, double v1, double h2, double v2, double h3, double v3) {
    return objects.Make(kArcClass, kArcCategory, ArcThroughThreePointsConstruction,
                        {objects.FreePoint(h1, v1), objects.FreePoint(h2, v2), objects.FreePoint(h3, v3)},
                        UpdateArcThroughThreePoints);
  };
  // The lower half of the circle of radius 100 about (200, 200).
  ObjectRecord* lower = threePoints(300, 200, 200, 300, 100, 200);
  ObjectRecord* sector = objects.Make(kArcInteriorClass, kArcSectorCategory, ArcSectorConstruction, {lower},
                                      UpdateArcInterior);
  ObjectRecord* segment = objects.Make(kArcInteriorClass, kArcSegmentCategory, ArcSegmentConstruction, {lower},
                                       UpdateArcInterior);
  // Three points in one line have no circle through them, so this arc is drawn and hit as the
  // segment from (0, 0) to (100, 0).
  ObjectRecord* straight = threePoints(0, 0, 50, 0, 100, 0);
  const SampleRecordRow* row = SampleRowOf(kSampleArc);
  std::int32_t header = -1, record = -1;
  row->recordSize(lower, false, &header, &record);
  EXPECT_EQ(header, 4);
  EXPECT_EQ(record, 80);

  Buffer buffer;
  buffer.Start(row, lower, false, 0);
  buffer.Add(lower, 0);
  const std::uint8_t* r = buffer.bytes.data();
  ShortRect bounds;
  std::memcpy(&bounds, r, sizeof bounds);
  EXPECT_EQ(bounds, lower->bounds);
  std::int32_t drawable = 0;
  std::memcpy(&drawable, r + 8, 4);
  EXPECT_EQ(drawable, 1);
  EXPECT_EQ(r[12], 1);
  std::int16_t circle[3];
  std::memcpy(circle, r + 16, sizeof circle);
  EXPECT_EQ(circle[0], 200);
  EXPECT_EQ(circle[2], 100);
  double pseudo[2];
  // The half circle is stored as the range 0 to 4, so these values are neither radians nor
  // degrees.
  std::memcpy(pseudo, r + 24, sizeof pseudo);
  EXPECT_DOUBLE_EQ(pseudo[0], 0);
  EXPECT_DOUBLE_EQ(pseudo[1], 4);
  float shape[5];
  std::memcpy(shape, r + 56, sizeof shape);
  EXPECT_EQ(shape[2], 100.0f);

  struct Case {
    const char* name;
    ObjectRecord* object;
    ShortPoint probe;
    bool hits;
  };
  // The arc's centre is (200, 200) and its radius 100. (200, 302) is 2 off the ring and hits;
  // (200, 100) is on the full circle but in the half not drawn. The segment's chord runs along v =
  // 200, so (150, 198) is just 2 beyond it and still misses.
  const Case cases[] = {
      {"arc on its ring", lower, ShortPointOf(200, 302), true},
      {"arc, ring out of range", lower, ShortPointOf(200, 100), false},
      {"arc, inside its ring", lower, ShortPointOf(200, 250), false},
      {"sector inside", sector, ShortPointOf(200, 250), true},
      {"sector at its centre", sector, ShortPointOf(200, 200), true},
      {"sector, the other half", sector, ShortPointOf(200, 195), false},
      {"segment inside", segment, ShortPointOf(200, 250), true},
      {"segment, the chord's other side", segment, ShortPointOf(150, 198), false},
      {"straight arc near its segment", straight, ShortPointOf(50, 2), true},
      {"straight arc beyond its end", straight, ShortPointOf(110, 0), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case needs its own buffer, because the header and maker are set up for one object.
    Buffer samples;
    samples.Start(row, c.object, false, 0);
    samples.Add(c.object, 0);
    const SampleOwner owner{true, false, samples.header.data()};
    EXPECT_EQ(HitArcSamples(c.probe, &owner, Buffer::Walk, &samples), c.hits);
  }
  // An undefined sample is never hit.
  Buffer undefined;
  undefined.Start(row, sector, false, 0);
  // Cleared before Add, because the record takes the flag when it is made. The probe is the one
  // that hits the defined sector above.
  sector->defined = 0;
  undefined.Add(sector, 0);
  const SampleOwner owner{true, false, undefined.header.data()};
  EXPECT_FALSE(HitArcSamples(ShortPointOf(200, 250), &owner, Buffer::Walk, &undefined));
}

}  // namespace
