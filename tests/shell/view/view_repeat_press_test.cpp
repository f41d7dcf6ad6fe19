// Presses in the running program that explain themselves only when they come twice in a row:
// the text tool on a coordinates text, and the arrow on the numbers of an axis whose unit a
// segment fixes. One stray click says nothing, a click elsewhere in between starts the count
// again, and the numbers of an axis with a unit point of its own never complain.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/model/graph/marks.h"
#include "core/model/graph/object_labels.h"
#include "core/model/objects/construction_tables.h"
#include "core/model/objects/coordinate_systems.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/object_record.h"
#include "core/model/sketch/sketch_record.h"
#include "core/tools/interaction/hit_testing.h"
#include "core/tools/interaction/interaction_state.h"
#include "tests/shell/view_under_test.h"
#include "tests/support/program_constructions.h"

namespace {

constexpr ResultCode kTextNotEditable = 129;
constexpr ResultCode kFixedUnitLength = 142;
const QPoint kEmpty(40, 40);
const QPoint kPointA(380, 220);

// A grid about (300, 300) whose horizontal unit is either a unit point of its own or the length
// of a segment, the point A at (380, 220) and A's coordinates text.
struct AxisPage {
  ViewUnderTest t;
  ObjectRecord* axisX = nullptr;
  ObjectRecord* coordinates = nullptr;

  explicit AxisPage(bool fixedUnit) {
    CurrentSketchScope scope(t.sketch);
    t.sketch->preferences.autoLabelPoints = 0;
    ObjectRecord* system = nullptr;
    if (fixedUnit) {
      ObjectRecord* origin = ProgramFreePoint(300, 300);
      ObjectRecord* unit = ProgramConstruct(SegmentThroughTwoPointsConstruction,
                                            {ProgramFreePoint(60, 560), ProgramFreePoint(100, 560)});
      std::int32_t horizontal = 1;
      axisX = ProgramConstruct(AxisWithUnitObjectConstruction, {origin, unit}, 0, &horizontal);
      ObjectRecord* unitV = ProgramConstruct(VerticalUnitPointFromAxesConstruction, {axisX});
      horizontal = 0;
      ObjectRecord* axisY = ProgramConstruct(AxisThroughOriginConstruction, {origin, unitV}, 0, &horizontal);
      std::int32_t form = kSquareGrid;
      system = ProgramConstruct(CoordinateSystemOfAxesConstruction, {axisX, axisY}, 0, &form);
    } else {
      const ProgramGrid grid = ProgramSquareGrid(300, 300, 40);
      axisX = grid.axisX;
      system = grid.system;
    }
    (void)SetMarkedRole(kCurrentCoordinateSystemMark, system, false);  // a grid always takes the role
    ObjectRecord* point = ProgramFreePoint(kPointA.x(), kPointA.y());
    EXPECT_EQ(SetLabelText(point, "A", false), kResultSuccess);
    coordinates = ProgramConstruct(MeasureCoordinatesConstruction, {point, system});
    PumpEvents(20);
  }

  // A place on the numbers of the horizontal axis, found as the program's own hit test finds it.
  std::optional<QPoint> AxisNumbers() {
    CurrentSketchScope scope(t.sketch);
    for (std::int16_t h = 310; h < 500; h += 2) {
      for (std::int16_t v = 290; v < 330; ++v) {
        std::uint8_t part = 0;
        if (HitTestObjects(ShortPoint{h, v}, nullptr, true, &part) == axisX && part == kHitAxisLabels) {
          return QPoint(h, v);
        }
      }
    }
    return std::nullopt;
  }
  QPoint OnCoordinates() const {
    const ShortRect& box = coordinates->bounds;
    return QPoint((box.left + box.right) / 2, (box.top + box.bottom) / 2);
  }
  std::vector<ResultCode> Shown() const {
    std::vector<ResultCode> codes;
    for (const RecordedAlert& alert : t.program.alerts.Alerts()) codes.push_back(alert.code);
    return codes;
  }
};

TEST(RepeatPress, AMessageAnswersOnlyTheSecondPressInARow) {
  struct Case {
    const char* what;
    bool fixedUnit;
    std::int32_t tool;
    bool onAxis;                  // the numbers of the horizontal axis, else A's coordinates
    std::vector<QPoint> between;  // clicks between the first and the second press
    std::vector<ResultCode> afterFirst;
    std::vector<ResultCode> afterSecond;
  };
  const Case cases[] = {
      {"the text tool on a coordinates text", false, kToolText, false, {}, {}, {kTextNotEditable}},
      {"a click on A in between, which shows its label", false, kToolText, false, {kPointA}, {}, {}},
      {"the arrow on the numbers of an axis a segment fixes", true, kToolTranslateArrow, true, {}, {},
       {kFixedUnitLength}},
      {"a click on empty space between two on a fixed axis", true, kToolTranslateArrow, true, {kEmpty}, {}, {}},
      {"the arrow on the numbers of an axis with a unit point", false, kToolTranslateArrow, true, {}, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    AxisPage page(c.fixedUnit);
    QPoint at = page.OnCoordinates();
    if (c.onAxis) {
      const std::optional<QPoint> numbers = page.AxisNumbers();
      ASSERT_TRUE(numbers.has_value());
      at = *numbers;
    }
    page.t.Click(kEmpty);  // whatever the case before pressed last counts no more
    page.t.ChooseTool(c.tool);
    page.t.program.alerts.Clear();
    page.t.Click(at);
    PumpEvents(5);
    EXPECT_EQ(page.Shown(), c.afterFirst);
    for (QPoint other : c.between) page.t.Click(other);
    page.t.Click(at);
    PumpEvents(5);
    EXPECT_EQ(page.Shown(), c.afterSecond);
    EXPECT_EQ(page.t.sketch->selectionHead, nullptr) << "neither press selects anything";
  }
}

}  // namespace
