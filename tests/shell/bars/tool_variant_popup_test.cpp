// The variant strip over the real toolbox: opened inside the work area, following the pointer,
// and closed by a key press with the hovered cell as the choice.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScreen>

#include "core/tools/interaction/toolbox.h"
#include "shell/bars/tool_glyphs.h"
#include "shell/bars/tool_variant_popup.h"
#include "tests/shell/shell_fixture.h"
#include "tests/support/platform/shown_window_work.h"

namespace {

// The first top-level entry that has variants.
int GroupWithVariants() {
  // Entries are numbered from 1 and group 0 is the top level, so 0 is free to mean that no entry
  // has variants. Callers assert a result above 0 before using it.
  for (int entry = 1; entry <= ToolboxGroupEntryCount(0); ++entry) {
    std::int32_t toolId = 0;
    bool current = false;
    bool choices = false;
    std::int32_t custom = 0;
    if (GetToolboxEntry(0, entry, &toolId, &current, &choices, &custom) && choices) return entry;
  }
  return 0;
}

void MoveTo(QWidget* widget, QPoint at) {
  // The event is delivered straight to the widget and handled before sendEvent returns, so a key
  // press sent next already sees the new hover. It also lets a test send a position outside the
  // widget, which a real pointer would not normally deliver there.
  QMouseEvent move(QEvent::MouseMove, QPointF(at), widget->mapToGlobal(QPointF(at)), Qt::NoButton, Qt::NoButton,
                   Qt::NoModifier);
  QApplication::sendEvent(widget, &move);
}

TEST(ToolVariantPopup, AKeyPressClosesItWithTheHoveredCellAsTheChoice) {
  RunningProgram program;
  ASSERT_EQ(program.Start(), CFGTApp::StartResult::kStarted);
  // The toolbox is read only after the program has started.
  const int group = GroupWithVariants();
  ASSERT_GT(group, 0);
  const QRect work = QGuiApplication::primaryScreen()->availableGeometry();

  struct Case {
    VariantOrientation orientation;
    QPoint hover;
    int expected;
  };
  const Case cases[] = {
      {VariantOrientation::kRight, {33, 10}, 1},
      {VariantOrientation::kLeft, {5, 10}, -2},  // the last variant: filled in below
      {VariantOrientation::kDown, {10, 33}, 1},
      {VariantOrientation::kRight, {10, 80}, -1},  // off the strip: no choice
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.orientation));
    // The anchor is 10 pixels above the bottom of the work area, so a downward strip has no room
    // below it and has to move up.
    ToolVariantPopup popup(group, QPoint(work.left() + 100, work.bottom() - 10), c.orientation, nullptr);
    // The number of variants depends on the group that was found, so -2 stands in the table for
    // the last cell. A leftward strip has that cell at its left end, where x = 5 falls.
    const int expected = c.expected == -2 ? popup.Count() : c.expected;
    // This has to be set up before Run(), because the key press that ends Run() is sent from this
    // callback once the strip is visible.
    ShownWindowWork hover("the variant strip", OnceVisible(&popup), [&](ToolVariantPopup* shown) {
      MoveTo(shown, c.hover);
      QKeyEvent press(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier);
      QApplication::sendEvent(shown, &press);
    });
    EXPECT_EQ(popup.Run(), expected);
    EXPECT_FALSE(popup.isVisible());
    // Opened near the bottom, the downward strip moves up into the work area.
    if (c.orientation == VariantOrientation::kDown) {
      // QRect::bottom() is the last row inside the rectangle on both sides, so equality still
      // means the strip fits.
      EXPECT_LE(popup.geometry().bottom(), work.bottom());
    }
  }
}

TEST(ToolVariantPopup, ItsCellsShowTheGroupsGlyphsWithTheHoveredCellPressed) {
  RunningProgram program;
  ASSERT_EQ(program.Start(), CFGTApp::StartResult::kStarted);
  const int group = GroupWithVariants();
  ASSERT_GT(group, 0);
  ToolVariantPopup popup(group, QPoint(100, 100), VariantOrientation::kRight, nullptr);
  // The strip is never run here, so it gets its size by hand: one cell width for each variant plus
  // 35 pixels for the remaining cell.
  popup.resize(kVariantCellWidth * popup.Count() + 35, 40);
  const QImage shown = popup.grab().toImage().convertToFormat(QImage::Format_RGB32);
  const QRgb face = popup.palette().color(QPalette::Button).rgb();
  for (int cell = 0; cell <= popup.Count(); ++cell) {
    std::int32_t toolId = 0;
    bool current = false;
    bool choices = false;
    std::int32_t custom = 0;
    // Cell 0 shows the group's own top-level entry; cell n from 1 on shows entry n inside the
    // group.
    ASSERT_TRUE(cell == 0 ? GetToolboxEntry(0, group, &toolId, &current, &choices, &custom)
                          : GetToolboxEntry(group, cell, &toolId, &current, &choices, &custom));
    const QImage glyph = ToolGlyphImage(toolId);
    // The strip starts with its own cell hovered, which is drawn pressed.
    const int offset = cell == popup.HoveredCell() ? kToolCellPressedOffset : kToolCellRaisedOffset;
    const QPoint at = VariantCellPosition(VariantOrientation::kRight, popup.Count(), cell);
    for (int y = 0; y < glyph.height(); ++y) {
      for (int x = 0; x < glyph.width(); ++x) {
        const QRgb own = glyph.pixel(x, y);
        // The grabbed image is opaque, so a fully transparent glyph pixel must show the button
        // face. Any other alpha is taken as solid colour, with no blending.
        const QRgb expected = qAlpha(own) == 0 ? face : (own | 0xFF000000u);
        ASSERT_EQ(shown.pixel(at.x() + kToolCellGlyphLeft + offset + x, at.y() + kToolCellGlyphTop + offset + y),
                  expected)
            << "cell " << cell << " at " << x << ", " << y;
      }
    }
  }
}

}  // namespace
