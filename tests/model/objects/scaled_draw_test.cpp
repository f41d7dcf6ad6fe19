// The scaled-draw routines of the plain classes: the platform's routine sees the object at its
// device position, and afterwards every byte of the object is as it was, also when there is no
// memory to keep a polygon's vertices.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/model/documents/document_record.h"
#include "core/model/documents/documents.h"
#include "core/model/objects/circles.h"
#include "core/model/objects/class_draw_routines.h"
#include "core/model/objects/construction_tables.h"
#include "core/model/objects/points.h"
#include "core/model/objects/polygons.h"
#include "core/model/objects/scaled_draw.h"
#include "core/model/objects/straight_objects.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/display_metrics.h"
#include "core/model/sketch/object_record.h"
#include "core/model/sketch/scaled_coordinates.h"
#include "core/model/sketch/sketch_record.h"
#include "tests/support/failing_allocator.h"
#include "tests/support/program_constructions.h"
#include "tests/support/program_objects.h"
#include "tests/support/recording_drawing_port.h"

namespace {

// What the platform's routine saw of the object's geometry.
std::vector<RealPoint> Seen;
// Counts calls apart from Seen, because a call can record nothing: a class without a case below,
// or a polygon with no vertices, leaves Seen empty although the routine ran.
int Draws = 0;
// Installed in place of the platform's routine. It copies the geometry while the scaled-draw
// routine is still running, since the object is put back before that routine returns and a later
// look would show only sketch coordinates.
void RecordGeometry(DrawingPort*, ObjectRecord* object) {
  ++Draws;
  switch (object->objectClass) {
    case kPointClass: Seen.push_back(PointPosition(object)); break;
    case kStraightObjectClass: {
      const StraightGeometry& g = ObjectClassData<StraightData>(object)->geometry;
      Seen.push_back({g.h1, g.v1});
      Seen.push_back({g.h2, g.v2});
      break;
    }
    case kCircleClass:
    case kCircleInteriorClass: {
      const CircleData* c = ObjectClassData<CircleData>(object);
      Seen.push_back(c->centre);
      // The second entry is not a position: it carries the real radius and the whole-number screen
      // radius as a pair, so one comparison covers both fields.
      Seen.push_back({c->radius, static_cast<double>(c->screenRadius)});
      break;
    }
    case kAxisClass: {
      const AxisData* axis = ObjectClassData<AxisData>(object);
      Seen.push_back(axis->origin);
      // Again a pair of lengths in a point's clothing: the unit in h and the tick step in v. The
      // axis test reads them back as Seen[1].
      Seen.push_back({axis->unit, axis->tickStep});
      break;
    }
    case kPolygonInteriorClass: {
      const PolygonData* p = ObjectClassData<PolygonData>(object);
      for (std::uint32_t i = 0; i < p->vertexCount; ++i) Seen.push_back(p->vertices[i]);
      break;
    }
    default: break;
  }
}

// Gives each test a document with one page as the current sketch, a recording routine for every
// object class, and a known device scale. The scale, the routine table and the current sketch are
// global state, so each one is set here and put back afterwards.
class ScaledDraw : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(NewDocumentRecord(&document, nullptr), kResultSuccess);
    ASSERT_EQ(DocumentCreateEntry(document, &page, kEntryPages, nullptr), kResultSuccess);
    SetCurrentSketch(page, nullptr);
    InitDisplayMetrics();  // the screen's tick spacing
    // Every row is filled, so whichever class a scaled-draw routine hands on, the call lands in
    // RecordGeometry. The table installed before is kept for TearDown.
    for (ClassDrawRoutines& row : routines) row = {RecordGeometry, nullptr};
    previous = InstallClassDrawRoutines(routines);
    Seen.clear();
    Draws = 0;
    // Three device units per sketch pixel, the page's corner at sketch (10, 20).
    ScaledDrawing = ScaledDrawState{1, 1, 3.0, {-10, -20}};
  }
  // The installed table is a member of this fixture, so the earlier one must be back before the
  // fixture is destroyed. The current sketch is likewise cleared before the document that owns the
  // page is freed.
  void TearDown() override {
    ScaledDrawing = ScaledDrawState{0, 0, 1.0, {0, 0}};
    InstallClassDrawRoutines(previous);
    SetCurrentSketch(nullptr, nullptr);
    FreeDocumentRecord(document);
  }
  // The object's bytes (header and class data, less the pointers a polygon keeps) and vertices.
  static std::vector<unsigned char> Bytes(ObjectRecord* object, std::size_t size) {
    std::vector<unsigned char> bytes(size);
    std::memcpy(bytes.data(), object, size);
    // The vertices lie behind a pointer in the class data, so copying the object alone would miss
    // a vertex left at its device position. They are appended to the snapshot by value.
    if (object->objectClass == kPolygonInteriorClass) {
      const PolygonData* p = ObjectClassData<PolygonData>(object);
      const auto* v = reinterpret_cast<const unsigned char*>(p->vertices);
      bytes.insert(bytes.end(), v, v + p->vertexCount * sizeof(RealPoint));
    }
    return bytes;
  }

  RecordingDrawingPort views;
  DocumentRecord* document = nullptr;
  SketchRecord* page = nullptr;
  ClassDrawRoutines routines[kObjectClassCount] = {};
  const ClassDrawRoutines* previous = nullptr;
};

// A device position is the sketch position plus the offset, times the scale. Point a at (20, 30)
// becomes ((20 - 10) * 3, (30 - 20) * 3) = (30, 30), and b at (50, 70) becomes (120, 150). The
// circle's radius is the distance from a to b, the root of 30 * 30 + 40 * 40 = 50, so the device
// radius is 150.
TEST_F(ScaledDraw, EachClassIsDrawnAtItsDevicePositionAndPutBack) {
  ObjectRecord* a = ProgramPoint(20, 30);
  ObjectRecord* b = ProgramPoint(50, 70);
  ObjectRecord* c = ProgramPoint(20, 70);
  ObjectRecord* segment = ProgramObject(SegmentThroughTwoPointsConstruction, {a, b});
  ObjectRecord* circle = ProgramObject(CircleByCentreAndPointConstruction, {a, b});
  ObjectRecord* disk = ProgramObject(CircleInteriorConstruction, {circle});
  ObjectRecord* triangle = ProgramObject(PolygonInteriorConstruction, {a, b, c});
  ASSERT_NE(segment, nullptr);
  ASSERT_NE(disk, nullptr);
  ASSERT_NE(triangle, nullptr);
  struct Case {
    const char* what;
    ObjectRecord* object;
    void (*scaledDraw)(DrawingPort*, ObjectRecord*);
    // Bytes to compare: the header plus the class data that follows it. It differs by class, so
    // each row must name the data type that belongs to its object.
    std::size_t size;
    std::vector<RealPoint> seen;
  };
  const Case cases[] = {
      {"point", a, ScaledDrawPoint, sizeof(ObjectRecord) + sizeof(PointData), {{30, 30}}},
      {"segment", segment, ScaledDrawStraight, sizeof(ObjectRecord) + sizeof(StraightData), {{30, 30}, {120, 150}}},
      {"circle", circle, ScaledDrawCircle, sizeof(ObjectRecord) + sizeof(CircleData), {{30, 30}, {150, 150}}},
      {"disk", disk, ScaledDrawCircleInterior, sizeof(ObjectRecord) + sizeof(CircleData), {{30, 30}, {150, 150}}},
      {"triangle", triangle, ScaledDrawPolygon, sizeof(ObjectRecord) + sizeof(PolygonData),
       {{30, 30}, {120, 150}, {30, 150}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Seen.clear();
    const std::vector<unsigned char> before = Bytes(c.object, c.size);
    c.scaledDraw(nullptr, c.object);
    // Asserted rather than expected, since the loop below indexes both lists with the same
    // counter.
    ASSERT_EQ(Seen.size(), c.seen.size());
    for (std::size_t i = 0; i < Seen.size(); ++i) {
      EXPECT_DOUBLE_EQ(Seen[i].h, c.seen[i].h) << i;
      EXPECT_DOUBLE_EQ(Seen[i].v, c.seen[i].v) << i;
    }
    EXPECT_EQ(Bytes(c.object, c.size), before);
  }
}

TEST_F(ScaledDraw, AnAxisIsLaidOutForTheDeviceAndPutBack) {
  ObjectRecord* origin = ProgramPoint(20, 30);
  ObjectRecord* unit = ProgramPoint(60, -10);  // 40 pixels to the unit either way
  std::int32_t horizontal = 1;
  ObjectRecord* axis = ProgramConstruct(AxisThroughOriginConstruction, {origin, unit}, 0, &horizontal);
  ASSERT_NE(axis, nullptr);
  ASSERT_TRUE(axis->defined);
  // A copy, not a reference: the expected values must come from the axis as it was before the
  // routine changed it in place.
  const AxisData before = *ObjectClassData<AxisData>(axis);
  const std::vector<unsigned char> bytes = Bytes(axis, sizeof(ObjectRecord) + sizeof(AxisData));
  ScaledDrawAxis(nullptr, axis);
  ASSERT_EQ(Seen.size(), 2u);
  EXPECT_DOUBLE_EQ(Seen[0].h, (before.origin.h - 10) * 3);
  EXPECT_DOUBLE_EQ(Seen[0].v, (before.origin.v - 20) * 3);
  EXPECT_DOUBLE_EQ(Seen[1].h, before.unit * 3);
  EXPECT_NE(Seen[1].v, before.tickStep);  // the ticks were spaced for the device's unit
  EXPECT_EQ(Bytes(axis, sizeof(ObjectRecord) + sizeof(AxisData)), bytes);
}

// The vertices have to be saved before they are scaled, or they could not be put back. When that
// memory is refused the polygon is not drawn at all, rather than drawn and left scaled.
TEST_F(ScaledDraw, APolygonWithoutRoomToKeepItsVerticesIsLeftOutUnchanged) {
  ObjectRecord* a = ProgramPoint(20, 30);
  ObjectRecord* b = ProgramPoint(50, 70);
  ObjectRecord* c = ProgramPoint(20, 70);
  ObjectRecord* triangle = ProgramObject(PolygonInteriorConstruction, {a, b, c});
  ASSERT_NE(triangle, nullptr);
  const std::vector<unsigned char> before = Bytes(triangle, sizeof(ObjectRecord) + sizeof(PolygonData));
  {
    FailingAllocator allocator;
    // Only the next allocation fails, and the allocator ends with this block, before the second
    // snapshot is taken.
    allocator.FailNext(1);
    ScaledDrawPolygon(nullptr, triangle);
  }
  EXPECT_EQ(Draws, 0);
  EXPECT_EQ(Bytes(triangle, sizeof(ObjectRecord) + sizeof(PolygonData)), before);
}

}  // namespace
