// The construction graph on the program's own tables and object classes, driven as the tools
// drive it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "core/geometry/geometry_math.h"
#include "core/model/documents/document_record.h"
#include "core/model/documents/documents.h"
#include "core/model/graph/marks.h"
#include "core/model/graph/object_creation.h"
#include "core/model/graph/object_updates.h"
#include "core/model/graph/object_visibility.h"
#include "core/model/objects/arcs.h"
#include "core/model/objects/construction_tables.h"
#include "core/model/objects/object_categories.h"
#include "core/model/objects/points.h"
#include "core/model/objects/straight_objects.h"
#include "core/model/objects/object_classes.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/sketch_record.h"
#include "tests/support/page_test.h"
#include "tests/support/program_objects.h"
#include "tests/support/recording_drawing_port.h"

namespace {

using Objects = std::vector<ObjectRecord*>;

// Builds objects through short helpers on the page that the base fixture supplies, then moves
// points and checks what follows.
class ProgramConstructions : public PageTest {
 protected:
  ObjectRecord* Point(double h, double v) { return ProgramPoint(h, v); }
  // The stored numbers are the construction's own parameters, such as 0.5 for a point halfway
  // along an arc; constructions defined by their parents alone leave them empty.
  ObjectRecord* Build(std::int32_t construction, Objects parents, CreationStatus* status = nullptr,
                      const std::vector<double>& stored = {}) {
    return ProgramObject(construction, parents, status, stored);
  }
  // Updates everything that depends on the moved object and returns the objects in update order.
  // The chain starts as the moved object alone, so its old link must be cleared before
  // CollectDescendants extends it. The order is copied before the update runs, so the result
  // doesn't depend on what the update does to the links.
  Objects Recompute(ObjectRecord* moved) {
    ObjectRecord* chain = moved;
    moved->chainLink = nullptr;
    CollectDescendants(&chain, true);
    Objects order;
    for (ObjectRecord* each = chain; each != nullptr; each = each->chainLink) order.push_back(each);
    UpdateAndRedrawEach(chain, true, nullptr);
    return order;
  }

  RecordingDrawingPort views;
};

TEST_F(ProgramConstructions, MovingAFreePointRecomputesItsSegmentMidpointAndPerpendicular) {
  ObjectRecord* a = Point(0, 0);
  ObjectRecord* b = Point(200, 0);
  ObjectRecord* c = Point(50, 50);
  ObjectRecord* ab = Build(SegmentThroughTwoPointsConstruction, {a, b});
  ObjectRecord* m = Build(MidpointConstruction, {ab});
  ObjectRecord* perpendicular = Build(PerpendicularLineConstruction, {m, ab});
  ASSERT_NE(perpendicular, nullptr);
  EXPECT_EQ(m->category, kMidpointCategory);
  EXPECT_DOUBLE_EQ(PointPosition(m).h, 100);

  SetPointPosition(a, RealPoint{-100, 40}, 1, nullptr);
  // Emptying the update area means that whatever it holds afterwards was added by the recompute.
  // The midpoint's old bounds are copied now because the recompute replaces them.
  sketch->updateRect = kEmptyShortRect;
  const ShortRect oldMidpoint = m->bounds;
  EXPECT_EQ(Recompute(a), (Objects{a, ab, m, perpendicular}));
  // The ends are now (-100, 40) and (200, 0), so the midpoint is ((-100 + 200) / 2, (40 + 0) / 2)
  // = (50, 20).
  EXPECT_DOUBLE_EQ(PointPosition(m).h, 50);
  EXPECT_DOUBLE_EQ(PointPosition(m).v, 20);
  // Both places need redrawing: the old one to erase the point, the new one to show it.
  EXPECT_TRUE(ShortRectInside(&oldMidpoint, &sketch->updateRect));
  EXPECT_TRUE(ShortRectInside(&m->bounds, &sketch->updateRect));
  StraightGeometry line{};
  StraightKind kind{};
  bool isArc = false;
  ASSERT_TRUE(GetStraightGeometry(perpendicular, &line, &kind, &isArc));
  const RealPoint mp = PointPosition(m);
  // Through the midpoint, at right angles to the segment.
  EXPECT_NEAR((mp.h - line.h1) * line.dv - (mp.v - line.v1) * line.dh, 0, 1e-6);
  // The segment runs from (-100, 40) to (200, 0), a direction of (300, -40); a zero dot product
  // with the line's direction means a right angle.
  EXPECT_NEAR(line.dh * 300 + line.dv * -40, 0, 1e-6);
  // Nothing is built on c, so its chain holds only itself.
  EXPECT_EQ(Recompute(c), (Objects{c}));

  CreationStatus status = 0;
  // The same two points in the other order give back the existing segment, and the status carries
  // both the reuse flag and the reversed flag.
  EXPECT_EQ(Build(SegmentThroughTwoPointsConstruction, {b, a}, &status), ab);
  EXPECT_EQ(status, kReusedExisting | kReusedReversedParents);
}

TEST_F(ProgramConstructions, AMissingCenterIsThePointNearestTheMiddleOfTheWindow) {
  RecordingDrawingPort::SetVisibleArea(ShortRect{0, 0, 200, 200});
  ObjectRecord* far = Point(10, 10);
  ObjectRecord* near = Point(110, 90);
  ObjectRecord* outside = Point(100, 100);
  SetObjectHidden(outside, kHiddenByUser);
  // The middle of the window is (100, 100). The point at (110, 90) is about 14 away and the one at
  // (10, 10) about 127. The point exactly in the middle is passed over because it is hidden.
  EXPECT_EQ(EnsureMarkedCenter(0), near);
  EXPECT_EQ(sketch->marks.roles[0].object, near);
  // With the centre marked, a second call returns the same object.
  EXPECT_EQ(EnsureMarkedCenter(0), near);
  (void)far;

  // This is the one straight object on the page, so it is the one that gets marked as mirror, in
  // role 1 beside the centre's role 0.
  ObjectRecord* ab = Build(SegmentThroughTwoPointsConstruction, {far, near});
  ObjectRecord* mirror = nullptr;
  EXPECT_EQ(EnsureMarkedMirror(&mirror), kResultSuccess);
  EXPECT_EQ(mirror, ab);
  EXPECT_EQ(sketch->marks.roles[1].object, ab);
}

TEST_F(ProgramConstructions, WithoutAnyPointTheCenterIsANewPointInTheMiddle) {
  RecordingDrawingPort::SetVisibleArea(ShortRect{0, 0, 0, 0}, false);
  ObjectRecord* centre = EnsureMarkedCenter(1);
  ASSERT_NE(centre, nullptr);
  EXPECT_DOUBLE_EQ(PointPosition(centre).h, 100);
  EXPECT_DOUBLE_EQ(PointPosition(centre).v, 100);
  // Starting from a non-null value shows that the call itself writes null. Having no object to use
  // as a mirror still counts as success.
  ObjectRecord* mirror = centre;
  EXPECT_EQ(EnsureMarkedMirror(&mirror), kResultSuccess);
  EXPECT_EQ(mirror, nullptr);
}

TEST_F(ProgramConstructions, ArcsTheirInteriorsPointsAndImagesFollowTheirPoints) {
  ObjectRecord* a = Point(100, 0);
  ObjectRecord* b = Point(0, 100);
  ObjectRecord* d = Point(-100, 0);
  ObjectRecord* centre = Point(0, 0);
  ObjectRecord* arc = Build(ArcThroughThreePointsConstruction, {a, b, d});
  ASSERT_NE(arc, nullptr);
  EXPECT_EQ(arc->objectClass, kArcClass);
  EXPECT_EQ(arc->category, kArcCategory);
  ObjectRecord* sector = Build(ArcSectorConstruction, {arc});
  ASSERT_NE(sector, nullptr);
  EXPECT_EQ(sector->objectClass, kArcInteriorClass);
  EXPECT_EQ(sector->category, kArcSectorCategory);
  ObjectRecord* onArc = Build(PointOnObjectConstruction, {arc}, nullptr, {0.5});
  ASSERT_NE(onArc, nullptr);
  // The three points lie on a circle of radius 100 about the origin. With v growing downwards the
  // arc runs from the right through the bottom to the left, so its halfway point is (0, 100).
  EXPECT_NEAR(PointPosition(onArc).h, 0, 1e-9);
  EXPECT_NEAR(PointPosition(onArc).v, 100, 1e-9);
  // A quarter turn clockwise on the screen by a fixed angle, and a half turn of the sector by a
  // dilation of ratio -1: images of the pre-image's class and category.
  ObjectRecord* turned = Build(RotateByFixedAngleConstruction, {arc, centre}, nullptr, {1, 0, -90, 0});
  ObjectRecord* flipped = Build(DilateByFixedFactorConstruction, {sector, centre}, nullptr, {-1});
  ASSERT_NE(turned, nullptr);
  ASSERT_NE(flipped, nullptr);
  EXPECT_EQ(turned->objectClass, kArcClass);
  EXPECT_EQ(flipped->category, kArcSectorCategory);
  // Gives the arc's point at t, from 0 at its start to 1 at its end. The defined flag is dropped,
  // so the first uses below check the object's own flag beforehand.
  const auto at = [](ObjectRecord* path, double t) {
    RealPoint point;
    std::int32_t defined;
    ArcPointAtParameter(path, t, &point, &defined);
    return point;
  };
  ASSERT_TRUE(turned->defined);
  // This quarter turn takes (h, v) to (-v, h), so the halfway point (0, 100) lands on (-100, 0).
  // The dilation by -1 negates both coordinates and gives (0, -100).
  EXPECT_NEAR(at(turned, 0.5).h, -100, 1e-9);
  EXPECT_NEAR(at(turned, 0.5).v, 0, 1e-9);
  ASSERT_TRUE(flipped->defined);
  EXPECT_NEAR(at(flipped, 0.5).v, -100, 1e-9);

  // The first point moves to the top: the arc now runs clockwise from the top round the right
  // to the bottom and on to the left, and everything built on it follows.
  SetPointPosition(a, RealPoint{0, -100}, 1, nullptr);
  // The centre is missing because it doesn't depend on a. Each object comes after its parents, so
  // flipped is updated from a sector that is already current.
  EXPECT_EQ(Recompute(a), (Objects{a, arc, sector, onArc, turned, flipped}));
  const RealPoint middle = at(arc, 0.5);
  // The arc now covers 270 degrees, so halfway is 135 degrees clockwise from the top, between
  // right and bottom, at about (70.7, 70.7).
  EXPECT_NEAR(middle.h, 100 * std::cos(kGeometryPi / 4), 1e-9);
  EXPECT_NEAR(PointPosition(onArc).h, middle.h, 1e-9);
  EXPECT_NEAR(at(turned, 0.5).h, -middle.v, 1e-9);
  EXPECT_NEAR(at(turned, 0.5).v, middle.h, 1e-9);
  EXPECT_NEAR(at(flipped, 0.5).h, -at(sector, 0.5).h, 1e-9);
  // Collinear points make the arc a segment; its interior and images of the interior are undefined.
  SetPointPosition(a, RealPoint{0, 50}, 1, nullptr);
  // All three points now have h = 0, with v at 50, 100 and 150. Both moves are made before the
  // first recompute, so no arc through only one moved point is ever computed.
  SetPointPosition(d, RealPoint{0, 150}, 1, nullptr);
  Recompute(a);
  Recompute(d);
  EXPECT_TRUE(arc->defined);
  EXPECT_TRUE(IsStraightArc(arc));
  EXPECT_FALSE(sector->defined);
  EXPECT_FALSE(flipped->defined);
  // The turned image is built on the arc itself, which stays defined, while the flipped one
  // depends on the sector. The start (0, 50) turns to (-50, 0).
  EXPECT_TRUE(turned->defined);
  EXPECT_NEAR(at(turned, 0).h, -50, 1e-9);
}

}  // namespace
