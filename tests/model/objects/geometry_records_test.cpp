// Stored records of the geometry classes: class data of points, straight objects, circles and
// polygons, the axis record and the stored parameter of points on paths, written to stream
// records byte by byte and read back, with damaged and odd-sized records.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/foundation/memory.h"
#include "core/model/objects/circles.h"
#include "core/model/objects/object_classes.h"
#include "core/model/objects/path_interface.h"
#include "core/model/objects/points.h"
#include "core/model/objects/polygons.h"
#include "core/model/objects/straight_objects.h"
#include "core/model/transfer/class_data_transfer.h"
#include "tests/support/hand_built_objects.h"
#include "tests/support/transfer_sides.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using Routine = ResultCode (*)(TransferBlock*);

// Writes the object's record into a stream record of the size the routine answers.
Bytes Write(Routine routine, ObjectRecord* object) {
  // The first call only asks for the size: the stream side has no buffer, and the routine leaves
  // its answer in destination.length, which then sizes the record.
  TransferBlock query{kTransferSizeQuery, 0, ObjectTransferSide(object), BufferTransferSide(kTransferSideStream, nullptr, -1)};
  EXPECT_EQ(routine(&query), kResultSuccess);
  Bytes record(static_cast<std::size_t>(query.destination.length));
  // The same stream side now gets a real buffer but still passes -1 as its length. What keeps the
  // write inside the record is that the size query and the copy agree, so a routine whose two
  // answers differ would overrun here.
  TransferBlock write{kTransferCopy, 0, ObjectTransferSide(object), BufferTransferSide(kTransferSideStream, record.data(), -1)};
  EXPECT_EQ(routine(&write), kResultSuccess);
  return record;
}

// Takes the record by value, so the routine gets a writable buffer and the caller's bytes can be
// used again. The true size goes along, which lets a routine tell a short record from a long one.
// The result is returned unchecked because many callers expect a refusal.
[[nodiscard]] ResultCode Read(Routine routine, Bytes record, ObjectRecord* object) {
  TransferBlock read{kTransferCopy, 0,
                     BufferTransferSide(kTransferSideStream, record.data(), static_cast<std::int32_t>(record.size())),
                     ObjectTransferSide(object)};
  return routine(&read);
}

Bytes LittleEndian(double value) {
  std::uint64_t bits;
  // Copying the bytes gets at the bit pattern without reading a double through an integer pointer,
  // which the language does not allow.
  std::memcpy(&bits, &value, sizeof bits);
  Bytes out;
  for (int i = 0; i < 8; ++i) out.push_back(static_cast<std::uint8_t>(bits >> (8 * i)));
  return out;
}
// Joins the values in the order given with no padding between them, so n values give exactly 8n
// bytes.
Bytes Doubles(std::initializer_list<double> values) {
  Bytes out;
  for (double v : values) {
    const Bytes one = LittleEndian(v);
    out.insert(out.end(), one.begin(), one.end());
  }
  return out;
}

// Each object is written, read into a blank object of its class and written again. The second
// write must give the same bytes, so nothing may be rounded on the way.
TEST(GeometryRecordsTest, PointsStraightsAndCirclesRoundTripAsDoubles) {
  HandBuiltObjects objects;
  ObjectRecord* a = objects.FreePoint(1.5, -2.25);
  ObjectRecord* b = objects.FreePoint(100, 50);
  ObjectRecord* segment = objects.Make(kStraightObjectClass, 14, 2, {a, b}, StraightThroughTwoPoints);
  ObjectRecord* circle = objects.Make(kCircleClass, 22, 3, {a, b}, UpdateCircleByCentreAndPoint);
  struct Case {
    const char* name;
    Routine routine;
    ObjectRecord* object;
    Bytes expected;
  };
  // The radius is taken from the object instead of being worked out here, so the bytes can be
  // compared exactly. The test therefore checks how the radius is stored, not how it is computed.
  const double radius = ObjectClassData<CircleData>(circle)->radius;
  const Case cases[] = {
      {"point", TransferPointData, a, Doubles({1.5, -2.25})},
      {"segment", TransferStraightData, segment, Doubles({1.5, -2.25, 100, 50})},
      {"circle", TransferCircleData, circle, Doubles({1.5, -2.25, radius})},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Write(c.routine, c.object), c.expected) << c.name;
    // Read into a fresh object of the class: the derived fields come back too.
    ObjectRecord* copy = objects.Make(c.object->objectClass, c.object->category, c.object->constructionIndex, {}, nullptr);
    // The copy has no parents and no update routine, so its geometry can come only from the
    // record. It is marked defined by hand before the read.
    copy->defined = 1;
    EXPECT_EQ(Read(c.routine, c.expected, copy), kResultSuccess) << c.name;
    // The bounds are not among the expected bytes, so the read has to work them out from the
    // coordinates.
    EXPECT_EQ(copy->bounds, c.object->bounds) << c.name;
    EXPECT_EQ(Write(c.routine, copy), c.expected) << c.name;
  }
  // A new straight object starts at zero, so the 1.5 found in the segment's copy must have come
  // from the record.
  EXPECT_EQ(ObjectClassData<StraightData>(objects.Make(kStraightObjectClass, 14, 2, {}, nullptr))->endA.h, 0);
}

TEST(GeometryRecordsTest, ShortRecordsAreRefusedAndLongOnesReadInPart) {
  HandBuiltObjects objects;
  ObjectRecord* p = objects.FreePoint(7, 8);
  // One double is 8 bytes, half of the 16 that a point needs.
  Bytes shortRecord = Doubles({1});
  EXPECT_EQ(Read(TransferPointData, shortRecord, p), 35);
  EXPECT_DOUBLE_EQ(PointPosition(p).h, 7);  // nothing read
  // Three doubles are 24 bytes. The first 16 are used, and result 4 reports the rest, so this code
  // does not mean that the object was left alone, as 35 does.
  Bytes longRecord = Doubles({3, 4, 5});
  EXPECT_EQ(Read(TransferPointData, longRecord, p), 4);
  EXPECT_DOUBLE_EQ(PointPosition(p).h, 3);
  EXPECT_DOUBLE_EQ(PointPosition(p).v, 4);
}

TEST(GeometryRecordsTest, ASwapExchangesThePositionWithTheSavedCopy) {
  HandBuiltObjects objects;
  ObjectRecord* p = objects.FreePoint(7, 8);
  Bytes saved = Doubles({-1, -2});
  // In a swap both sides are read and written: the saved bytes are the source, the point is the
  // destination, and each ends up with what the other held.
  TransferBlock swap{kTransferSwap, 1, BufferTransferSide(kTransferSideMemory, saved.data(), -1), ObjectTransferSide(p)};
  EXPECT_EQ(TransferPointData(&swap), kResultSuccess);
  EXPECT_DOUBLE_EQ(PointPosition(p).h, -1);
  // The bounds must follow the swapped position. The point's box starts 3 to the left of it, so h
  // = -1 gives a left edge of -4.
  EXPECT_EQ(p->bounds.left, -1 - 3);
  // The cursor moves on by the two doubles exchanged, 16 bytes, which leaves it ready for whatever
  // follows in the same buffer.
  EXPECT_EQ(swap.source.cursor, saved.data() + 16);
  // The buffer now holds the position the point had before the swap.
  double back[2];
  std::memcpy(back, saved.data(), 16);
  EXPECT_DOUBLE_EQ(back[0], 7);
  EXPECT_DOUBLE_EQ(back[1], 8);
}

// The whole record is one two-byte flag, low byte first, so a single byte is too short and three
// bytes are too long.
TEST(GeometryRecordsTest, AxisRecordIsItsHorizontalFlag) {
  HandBuiltObjects objects;
  ObjectRecord* axis = objects.Make(kAxisClass, 33, 62, {}, nullptr);
  ObjectClassData<AxisData>(axis)->horizontal = 1;
  EXPECT_EQ(Write(TransferAxisRecord, axis), (Bytes{1, 0}));
  // A stored value other than 0 or 1 is brought down to 1 on reading, so code that compares the
  // flag with 1 still works.
  EXPECT_EQ(Read(TransferAxisRecord, Bytes{5, 0}, axis), kResultSuccess);
  EXPECT_EQ(ObjectClassData<AxisData>(axis)->horizontal, 1);
  EXPECT_EQ(Read(TransferAxisRecord, Bytes{0, 0}, axis), kResultSuccess);
  EXPECT_EQ(ObjectClassData<AxisData>(axis)->horizontal, 0);
  EXPECT_EQ(Read(TransferAxisRecord, Bytes{1}, axis), 35);
  EXPECT_EQ(Read(TransferAxisRecord, Bytes{1, 0, 0}, axis), 4);
}

// Gives each test a computed triangle and a second polygon of the same size to read into. The
// second has no update routine, so its vertices change only through the reads under test.
class PolygonRecordsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    a_ = objects_.FreePoint(0, 0);
    b_ = objects_.FreePoint(10, 0);
    c_ = objects_.FreePoint(10, 10);
    triangle_ = objects_.Make(kPolygonInteriorClass, 15, 8, {a_, b_, c_}, PolygonFromPoints, 0, InitPolygon, DestroyPolygon);
    copy_ = objects_.Make(kPolygonInteriorClass, 15, 8, {a_, b_, c_}, nullptr, 0, InitPolygon, DestroyPolygon);
  }
  // Builds a polygon's stream record: a four-byte count, low byte first, then the coordinates. The
  // count is passed apart from the values so that a test can make the two disagree.
  static Bytes Record(std::uint32_t count, std::initializer_list<double> values) {
    Bytes out;
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(count >> (8 * i)));
    const Bytes doubles = Doubles(values);
    out.insert(out.end(), doubles.begin(), doubles.end());
    return out;
  }
  HandBuiltObjects objects_;
  ObjectRecord *a_, *b_, *c_, *triangle_, *copy_;
};

TEST_F(PolygonRecordsTest, VerticesAfterTheirCountAndBack) {
  // Three vertices of two doubles each make 48 bytes, so the stream record is 4 + 48 = 52 bytes
  // long.
  const Bytes expected = Record(3, {0, 0, 10, 0, 10, 10});
  EXPECT_EQ(Write(TransferPolygonData, triangle_), expected);
  TransferBlock query{kTransferSizeQuery, 0, ObjectTransferSide(triangle_), BufferTransferSide(kTransferSideMemory, nullptr, -1)};
  EXPECT_EQ(TransferPolygonData(&query), kResultSuccess);
  // The memory form has 8 bytes ahead of the vertices where the stream form has 4, so the two
  // records are not interchangeable.
  EXPECT_EQ(query.destination.length, 8 + 48);
  EXPECT_EQ(Read(TransferPolygonData, expected, copy_), kResultSuccess);
  EXPECT_TRUE(copy_->defined);
  EXPECT_EQ(copy_->bounds, triangle_->bounds);
  // Through memory and back.
  Bytes memory(56);
  TransferBlock out{kTransferCopy, 1, ObjectTransferSide(triangle_), BufferTransferSide(kTransferSideMemory, memory.data(), -1)};
  EXPECT_EQ(TransferPolygonData(&out), kResultSuccess);
  // The cursor has to stop right after the last vertex, at 8 + 48 = 56 bytes.
  EXPECT_EQ(out.destination.cursor, memory.data() + 56);
  EXPECT_EQ(memory[0], 3);
  EXPECT_EQ(memory[1], 0);
}

// A polygon with more vertices than 16 bits count (more 8-byte records than the record copier
// takes at a time): every vertex reaches the stream record and the memory record and comes back.
TEST_F(PolygonRecordsTest, EveryVertexOfAPolygonBeyondSixteenBitsSurvivesStreamAndMemory) {
  // This is 65536 + 4464, so a count cut to 16 bits would come out as 4464 and lose most of the
  // polygon.
  constexpr std::uint32_t kVertices = 70000;
  // Replaces the polygon's three blocks with larger ones. The old blocks must go first, because
  // their pointers are overwritten below. The lambda returns nothing, as ASSERT_TRUE requires, and
  // a failed assertion leaves only the lambda, not the test.
  const auto widen = [](ObjectRecord* polygon) {
    DestroyPolygon(polygon);
    PolygonData* data = ObjectClassData<PolygonData>(polygon);
    data->vertices = AllocCoreRecords<RealPoint>(kVertices, kMemoryZeroFill);
    data->screenVertices = AllocCoreRecords<ShortPoint>(kVertices, kMemoryZeroFill);
    data->edges = AllocCoreRecords<PolygonEdge>(kVertices, kMemoryZeroFill);
    ASSERT_TRUE(data->vertices != nullptr && data->screenVertices != nullptr && data->edges != nullptr);
    // The count is raised only once all three blocks are known to exist, so it never promises more
    // vertices than there is room for.
    data->vertexCount = kVertices;
  };
  widen(triangle_);
  // The copy needs the same count, since a record whose count differs from the polygon's is
  // refused.
  widen(copy_);
  RealPoint* vertices = ObjectClassData<PolygonData>(triangle_)->vertices;
  // Every vertex gets its own values, so a skipped, repeated or shifted run of records would show.
  // Vertex 40000, for instance, is (40000, -20000).
  for (std::uint32_t i = 0; i < kVertices; ++i) vertices[i] = RealPoint{double(i), -double(i) / 2};

  const Bytes record = Write(TransferPolygonData, triangle_);
  ASSERT_EQ(record.size(), 4 + 16u * kVertices);
  // The last 16 bytes must be vertex 69999, which is (69999, -34999.5).
  EXPECT_EQ(Bytes(record.end() - 16, record.end()), Doubles({kVertices - 1.0, -(kVertices - 1.0) / 2}));
  EXPECT_EQ(Read(TransferPolygonData, record, copy_), kResultSuccess);
  const RealPoint* read = ObjectClassData<PolygonData>(copy_)->vertices;
  EXPECT_DOUBLE_EQ(read[kVertices - 1].h, kVertices - 1);
  // A vertex from the middle is checked too. Its index is past 32767, the largest that a signed
  // 16-bit number holds.
  EXPECT_DOUBLE_EQ(read[40000].v, -20000);

  Bytes memory(8 + 16u * kVertices);
  TransferBlock out{kTransferCopy, 1, ObjectTransferSide(triangle_), BufferTransferSide(kTransferSideMemory, memory.data(), -1)};
  ASSERT_EQ(TransferPolygonData(&out), kResultSuccess);
  // Spoils the last vertex, so that the check at the end can pass only if the read from memory
  // really restores it.
  vertices[kVertices - 1] = RealPoint{0, 0};
  TransferBlock back{kTransferCopy, 1, BufferTransferSide(kTransferSideMemory, memory.data(), -1), ObjectTransferSide(triangle_)};
  EXPECT_EQ(TransferPolygonData(&back), kResultSuccess) << "the memory record keeps the whole count";
  EXPECT_DOUBLE_EQ(vertices[kVertices - 1].h, kVertices - 1);
}

// A read must match the polygon's own vertex count exactly. Both a larger and a smaller count are
// refused, even when the record holds all the vertices it announces.
TEST_F(PolygonRecordsTest, DamagedCountsNeverReachPastTheVertexBlock) {
  struct Case {
    const char* name;
    Bytes record;
    ResultCode result;
  };
  // For the count 0xFFFFFFFF, multiplying by 16 in 32 bits would wrap to 0xFFFFFFF0, or -16 when
  // signed, which could slip past a plain length check.
  const Case cases[] = {
      {"more vertices than the polygon holds", Record(4, {1, 1, 2, 2, 3, 3, 4, 4}), 35},
      {"fewer vertices", Record(2, {1, 1, 2, 2}), 35},
      {"a count the record cannot hold", Record(0xFFFFFFFFu, {1, 1, 2, 2, 3, 3}), 35},
      {"a record cut short", Record(3, {1, 1, 2, 2}), 35},
      {"no count at all", Bytes{3, 0}, 35},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Read(TransferPolygonData, c.record, copy_), c.result) << c.name;
    // The refused records that hold vertices start with 1, so a 0 here shows that nothing was
    // copied before the refusal. The cases share one polygon, so a partial write would also show
    // in later ones.
    EXPECT_DOUBLE_EQ(ObjectClassData<PolygonData>(copy_)->vertices[0].h, 0) << c.name;  // untouched
  }
  // Seven doubles hold three vertices and 8 bytes more. The count matches, so the vertices are
  // read and only the surplus is reported.
  Bytes longer = Record(3, {1, 1, 2, 2, 3, 3, 9});
  EXPECT_EQ(Read(TransferPolygonData, longer, copy_), 4);
  EXPECT_DOUBLE_EQ(ObjectClassData<PolygonData>(copy_)->vertices[2].v, 3);
}

// The layout of the stored parameter depends on the path: a bare double for a segment, a fraction
// with an edge index for a polygon. The record therefore carries the path's category ahead of the
// parameter.
TEST(PointOnPathRecordsTest, StoredParametersTravelWithTheirPathsCategory) {
  HandBuiltObjects objects;
  ObjectRecord* a = objects.FreePoint(0, 0);
  ObjectRecord* b = objects.FreePoint(10, 0);
  ObjectRecord* c = objects.FreePoint(10, 10);
  ObjectRecord* segment = objects.Make(kStraightObjectClass, 14, 2, {a, b}, StraightThroughTwoPoints);
  ObjectRecord* triangle =
      objects.Make(kPolygonInteriorClass, 15, 8, {a, b, c}, PolygonFromPoints, 0, InitPolygon, DestroyPolygon);
  ObjectRecord* onSegment = objects.Make(kPointClass, 10, 15, {segment}, PointOnPath, 2);
  ObjectRecord* onTriangle = objects.Make(kPointClass, 10, 15, {triangle}, PointOnPath, 4);
  *static_cast<double*>(objects.Data(onSegment)) = 0.25;
  *static_cast<PolygonStoredParameter*>(objects.Data(onTriangle)) = PolygonStoredParameter{0.5, 2, 0x77};

  Bytes segmentRecord = Write(TransferPointOnPathRecord, onSegment);
  Bytes expected = {15, 0, 14, 0};  // stored construction code, stored category code of the path
  const Bytes t = LittleEndian(0.25);
  expected.insert(expected.end(), t.begin(), t.end());
  EXPECT_EQ(segmentRecord, expected);

  // The segment's category is 14 both in the object and in the record, but the triangle's is 15 in
  // the object and 52 in the record, so the code must be translated.
  Bytes triangleRecord = Write(TransferPointOnPathRecord, onTriangle);
  Bytes expectedTriangle = {15, 0, 52, 0};  // a triangle, stored as 52
  const Bytes fraction = LittleEndian(0.5);
  expectedTriangle.insert(expectedTriangle.end(), fraction.begin(), fraction.end());
  // The object holds 0x77 in its last member. Zeros here show that the member is cleared on
  // writing instead of being copied.
  const Bytes edge = {2, 0, 0, 0, 0, 0, 0, 0};  // the last four bytes are not stored
  expectedTriangle.insert(expectedTriangle.end(), edge.begin(), edge.end());
  EXPECT_EQ(triangleRecord, expectedTriangle);

  // Read back into an object side: a new data block carries the parameter.
  ObjectRecord* readBack = objects.Make(kPointClass, 10, 15, {triangle}, nullptr);
  // The block is built here instead of through Read because the result arrives in the block
  // itself, in destination.dataHandle, which Read would drop.
  TransferBlock read{kTransferCopy, 0,
                     BufferTransferSide(kTransferSideStream, triangleRecord.data(), static_cast<std::int32_t>(triangleRecord.size())),
                     ObjectTransferSide(readBack)};
  EXPECT_EQ(TransferPointOnPathRecord(&read), kResultSuccess);
  ASSERT_NE(read.destination.dataHandle, 0u);
  const auto* stored = reinterpret_cast<const PolygonStoredParameter*>(PointerListData(read.destination.dataHandle));
  EXPECT_DOUBLE_EQ(stored->fraction, 0.5);
  EXPECT_EQ(stored->edgeIndex, 2u);
  // The handle made by the read belongs to the caller, so the test has to free it.
  PointerList handle = read.destination.dataHandle;
  PointerListFree(&handle);
}

TEST(PointOnPathRecordsTest, UnknownOrNonPathCategoriesAreRefused) {
  ScopedPointerListPool pool;
  struct Case {
    const char* name;
    Bytes record;
    std::int32_t kind;
    ResultCode result;
  };
  const Bytes t = LittleEndian(0.5);
  // Adds a complete parameter to the four-byte prefix, so that a refusal with 10 is due to the
  // category and not to a missing parameter.
  auto with = [&](Bytes prefix) {
    prefix.insert(prefix.end(), t.begin(), t.end());
    return prefix;
  };
  const Case cases[] = {
      {"unknown stored category", with({15, 0, 20, 0}), kTransferSideStream, 10},
      {"a point is no path", with({15, 0, 4, 0}), kTransferSideStream, 10},
      {"the unknown category in memory", with({15, 0, 76, 0}), kTransferSideMemory, 10},
      {"no prefix", Bytes{15, 0}, kTransferSideStream, 35},
  };
  for (const Case& c : cases) {
    // The cases are const while a transfer side takes a writable pointer, so each run works on its
    // own copy.
    Bytes record = c.record;
    Bytes out(32);
    TransferBlock block{kTransferCopy, 0, BufferTransferSide(c.kind, record.data(), static_cast<std::int32_t>(record.size())),
                        BufferTransferSide(kTransferSideMemory, out.data(), -1)};
    EXPECT_EQ(TransferPointOnPathRecord(&block), c.result) << c.name;
  }
}

}  // namespace
