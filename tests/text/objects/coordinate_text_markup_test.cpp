// Coordinate and equation texts built through the construction graph on a square grid of 10
// pixels: the numbers and the form follow the measured object when it is dragged, and the text
// is built again when the angle unit of polar coordinates changes.
#include "core/text/objects/coordinate_text_markup.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>

#include "core/model/objects/construction_tables.h"
#include "core/model/graph/object_labels.h"
#include "core/model/objects/text_objects.h"
#include "core/model/sketch/sketch_record.h"
#include "core/model/sketch/units.h"
#include "core/text/markup/markup_text.h"
#include "tests/support/markup_fixtures.h"
#include "tests/support/measurement_page.h"
#include "tests/support/program_constructions.h"

namespace {

// Builds measurement texts through the construction graph, drags the points they depend on and
// compares the shown strings. SetUp installs UpdateCoordinateText as the update hook before any
// text is constructed, and TearDown removes it again. At and MoveTo share one mapping from grid
// coordinates to pixels, with the origin at pixel (100, 100), 10 pixels to a unit and y growing
// upwards, so the expected numbers can be worked out by hand.
class CoordinateTextMarkup : public MeasurementPageTest {
 protected:
  void SetUp() override {
    MeasurementPageTest::SetUp();
    SetCoordinateTextUpdate(UpdateCoordinateText);
    grid_ = ProgramSquareGrid(100, 100, 10);
    // The expected equations name the axes x and y, so the labels are set before a test builds its
    // text.
    ASSERT_EQ(SetLabelText(grid_.axisX, "x", false), kResultSuccess);
    ASSERT_EQ(SetLabelText(grid_.axisY, "y", false), kResultSuccess);
  }
  void TearDown() override {
    // The hook is global, so it is cleared before the page goes away.
    SetCoordinateTextUpdate(nullptr);
    MeasurementPageTest::TearDown();
  }
  static std::string Shown(const ObjectRecord* text) { return PlainText(TextData(text)->markup, kMarkupWriteChosenOnly); }
  // A labelled free point at coordinates (x, y).
  static ObjectRecord* At(double x, double y, const char* label) { return Labelled(100 + 10 * x, 100 - 10 * y, label); }
  // Must use the same mapping as At: (-1.5, 4) becomes pixel (85, 60).
  static void MoveTo(ObjectRecord* point, double x, double y) { DragPoint(point, 100 + 10 * x, 100 - 10 * y); }

  // The text after the point moves to each (x, y) in turn.
  struct MoveCase {
    double x, y;
    const char* shown;
  };
  template <std::size_t N>
  static void ExpectShownAfterMoves(const ObjectRecord* text, ObjectRecord* point, const MoveCase (&cases)[N]) {
    // The moves build on one another, as the point is not put back between cases. The order
    // therefore decides which form changes into which.
    for (const MoveCase& c : cases) {
      SCOPED_TRACE(c.shown);
      MoveTo(point, c.x, c.y);
      EXPECT_EQ(Shown(text), c.shown);
    }
  }

  ProgramGrid grid_{};
};

TEST_F(CoordinateTextMarkup, APointsCoordinatesFollowItsDrag) {
  ObjectRecord* a = At(3, -2, "A");
  ObjectRecord* text = ProgramConstruct(MeasureCoordinatesConstruction, {a, grid_.system});
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(Shown(text), "A: (3.00, -2.00)");
  MoveTo(a, -1.5, 4);
  EXPECT_EQ(Shown(text), "A: (-1.50, 4.00)");
  EXPECT_GT(text->bounds.right - text->bounds.left, 0) << "laid out in its box";
}

TEST_F(CoordinateTextMarkup, ALinesEquationFollowsItsLineThroughEveryForm) {
  ObjectRecord* p = At(1, 1, "P");
  ObjectRecord* q = At(3, 5, "Q");
  ObjectRecord* line = ProgramConstruct(LineThroughTwoPointsConstruction, {p, q});
  ObjectRecord* text = ProgramConstruct(LinearEquationConstruction, {line, grid_.system});
  ASSERT_NE(text, nullptr);
  const std::string first = Shown(text);
  // From P (1, 1) to Q (3, 5) the slope is 4 / 2 = 2 and the intercept is 1 - 2 * 1 = -1.
  EXPECT_EQ(first, "PQ: y = 2.00x-1.00");
  // P stays at (1, 1) while Q moves. With Q at (3, 2) the slope is 1 / 2 and the intercept 0.50;
  // at (-1, 3) the slope is 2 / -2 = -1 and the intercept 2. The vertical line has no slope, so it
  // needs the x form.
  const MoveCase cases[] = {
      {1, 7, "PQ: x = 1.00"},          // vertical
      {4, 1, "PQ: y = 1.00"},          // horizontal
      {3, 2, "PQ: y = 0.50x+0.50"},    // a slope again
      {-1, 3, "PQ: y = -x+2.00"},      // a slope of -1 shows no number
  };
  ExpectShownAfterMoves(text, q, cases);
  MoveTo(q, 3, 5);
  EXPECT_EQ(Shown(text), first) << "back where it began, the same text";
}

TEST_F(CoordinateTextMarkup, ACirclesEquationTakesTheFormOfItsCentre) {
  ObjectRecord* centre = At(0, 0, "C");
  ObjectRecord* rim = At(2, 0, "R");
  ObjectRecord* circle = ProgramConstruct(CircleByCentreAndPointConstruction, {centre, rim});
  ObjectRecord* text = ProgramConstruct(QuadraticEquationConstruction, {circle, grid_.system});
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(Shown(text), "Circle CR: (x^2)+(y^2) = (2.00^2)");
  // The rim stays at (2, 0) while the centre moves, so the radius changes too: from (0, -1) it is
  // the root of 4 + 1, shown as 2.24. A centre coordinate of 0 leaves its term bare, and a
  // negative one shows as a plus.
  const MoveCase cases[] = {
      {1, 0, "Circle CR: ((x-1.00)^2)+(y^2) = (1.00^2)"},   // on the x axis, R at (2, 0)
      {0, -1, "Circle CR: (x^2)+((y+1.00)^2) = (2.24^2)"},  // on the y axis
      {2, 1, "Circle CR: ((x-2.00)^2)+((y-1.00)^2) = (1.00^2)"},
  };
  ExpectShownAfterMoves(text, centre, cases);
}

TEST_F(CoordinateTextMarkup, PolarCoordinatesAreBuiltAgainForANewAngleUnit) {
  sketch_->preferences.angleUnit = kAngleDegrees;
  ObjectRecord* a = At(0, 2, "A");
  ObjectRecord* text = ProgramConstruct(MeasurePolarCoordinatesConstruction, {a, grid_.system});
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(Shown(text), "A: (2.00, 90.00deg)");
  sketch_->preferences.angleUnit = kAngleRadians;
  // The point is moved to where it already is, so the update runs with the angle unit as the one
  // difference: 90 degrees become 0.50 pi.
  MoveTo(a, 0, 2);
  EXPECT_EQ(Shown(text), "A: (2.00, 0.50pi radians)") << "a half of pi";
  ObjectRecord* origin = At(0, 0, "O");
  ObjectRecord* atOrigin = ProgramConstruct(MeasurePolarCoordinatesConstruction, {origin, grid_.system});
  // A point at the origin has no direction of its own, so the check covers the zero distance and
  // the start of a zero angle and leaves the rest of the text open.
  EXPECT_NE(Shown(atOrigin).find("(0.00, 0.0"), std::string::npos) << Shown(atOrigin);
}

}  // namespace
