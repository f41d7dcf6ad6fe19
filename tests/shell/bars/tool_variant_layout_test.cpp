// The variant strip's geometry in its three orientations and the cell under the pointer.
#include <gtest/gtest.h>

#include <string>

#include "shell/bars/tool_variant_layout.h"

namespace {

// The expected sizes cover count + 1 cells, because cell 0 precedes the variants. Going down, one
// more variant adds 29 pixels: 94 high for 2, 123 for 3. The leftward strip grows away from its
// anchor, so its left edge is at 219 while its right edge, 219 + 119 = 338, stays just past the
// anchor at 300.
TEST(ToolVariantLayout, GeometryOfTheThreeOrientations) {
  const QRect workArea(0, 0, 1024, 740);
  const QSize frame(3, 3);
  struct Case {
    const char* what;
    VariantOrientation orientation;
    QPoint anchor;
    int count;
    QRect expected;
  };
  const Case cases[] = {
      {"right", VariantOrientation::kRight, {100, 200}, 3, QRect(103, 200, 119, 36)},
      {"left", VariantOrientation::kLeft, {300, 200}, 3, QRect(219, 200, 119, 36)},
      {"down", VariantOrientation::kDown, {100, 200}, 3, QRect(103, 201, 35, 123)},
      // Near the bottom the downward strip moves up to end at the work area's bottom.
      {"down, clamped", VariantOrientation::kDown, {100, 700}, 3, QRect(103, 617, 35, 123)},
      {"down, work area below the origin", VariantOrientation::kDown, {10, 700}, 2, QRect(13, 630, 35, 94)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The word "origin" in the label selects the work area that starts at y = 24, so rewording
    // that label changes what the case tests. The strip must then end at 24 + 700 = 724, which
    // puts its top at 724 - 94 = 630; using the height alone would give 606.
    const QRect work = std::string(c.what).find("origin") != std::string::npos ? QRect(0, 24, 800, 700) : workArea;
    const QRect got = VariantPopupGeometry(c.orientation, c.anchor, c.count, frame, work);
    EXPECT_EQ(got, c.expected);
    if (c.orientation == VariantOrientation::kDown) {
      EXPECT_LE(got.y() + got.height(), work.y() + work.height());
    }
  }
}

TEST(ToolVariantLayout, CellUnderThePointer) {
  struct Case {
    VariantOrientation orientation;
    QPoint at;
    int cell;
  };
  const Case cases[] = {
      {VariantOrientation::kRight, {5, 10}, 0},     {VariantOrientation::kRight, {30, 10}, 1},
      {VariantOrientation::kRight, {90, 10}, 3},    {VariantOrientation::kRight, {115, 10}, -1},  // past count
      {VariantOrientation::kRight, {30, 31}, -1},   {VariantOrientation::kRight, {-3, 10}, -1},
      {VariantOrientation::kLeft, {5, 10}, 3},      {VariantOrientation::kLeft, {90, 10}, 0},
      {VariantOrientation::kLeft, {30, -1}, -1},    {VariantOrientation::kDown, {10, 5}, 0},
      {VariantOrientation::kDown, {10, 60}, 2},     {VariantOrientation::kDown, {32, 60}, -1},
      {VariantOrientation::kDown, {10, 130}, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << static_cast<int>(c.orientation) << " " << c.at.x() << "," << c.at.y());
    // With a count of 3 the valid cells are 0 to 3. Leftward cells are numbered from the right, so
    // x = 5 hits cell 3 and x = 90 hits cell 0.
    EXPECT_EQ(VariantCellAt(c.orientation, 3, c.at), c.cell);
  }
  // Cells are drawn where they are hit.
  for (auto orientation : {VariantOrientation::kRight, VariantOrientation::kLeft, VariantOrientation::kDown}) {
    for (int cell = 0; cell <= 3; ++cell) {
      const QPoint at = VariantCellPosition(orientation, 3, cell) + QPoint(5, 5);
      EXPECT_EQ(VariantCellAt(orientation, 3, at), cell);
    }
  }
}

}  // namespace
