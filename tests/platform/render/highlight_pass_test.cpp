/*
 * Checks that the setup of a highlight pass is undone completely when the pass ends. For each
 * layer in a table, a pass is begun on a small canvas, the selected pen and brush and the shared
 * Renderer's smooth pen fields are compared with the expected values, and the pass is ended with
 * the same layer. The device context must then hold its earlier pen and brush again, with no GDI
 * object left over.
 */
#include <gtest/gtest.h>

#include "core/services/drawing.h"
#include "platform/ports/drawing_port.h"
#include "platform/render/renderer_state.h"
#include "tests/support/platform/drawing_fixture.h"
#include "tests/support/platform/pixel_canvas.h"

namespace {

struct LayerCase {
  int layer;
  int penWidth;  // 0: the pen is left as it was
  int brush;     // -1: the brush is left as it was
  float smoothWidth;
};

TEST(SetupHighlightPass, SelectsEachLayersPenAndBrushAndTakesThemBackAtTheEnd) {
  CurrentSketchWithColours sketch(0xFFFFFF, 0x00FF00);
  const LayerCase cases[] = {
      {2, 1, -1, 1.5f},
      {3, 3, winapi::NULL_BRUSH, 3.0f},
      {5, 7, winapi::NULL_BRUSH, 7.0f},
      {6, 7, winapi::NULL_BRUSH, 7.0f},
      {9, 3, winapi::NULL_BRUSH, 3.0f},
      {10, 7, winapi::WHITE_BRUSH, 1.5f},
      {11, 7, winapi::WHITE_BRUSH, 1.5f},
      {8, 0, -1, 1.5f},
  };
  // Layer 8 selects no new pen or brush, yet the smooth pen's colour and dash flag must still be
  // set.
  for (const LayerCase& c : cases) {
    PixelCanvas canvas(8, 8);
    DrawingPort port{};
    port.targetDc = canvas.dc;
    // A brush that is not a stock object shows whether the caller's own brush is kept and given
    // back.
    winapi::HBRUSH mine = winapi::CreateSolidBrush(winapi::RGB(1, 2, 3));
    winapi::SelectObject(canvas.dc, mine);
    const winapi::HGDIOBJ penBefore = winapi::GetCurrentObject(canvas.dc, winapi::GdiObjectKind::kPen);
    // Counted after the test's brush is created, so only objects made by the pass can change the
    // number.
    const std::size_t objectsBefore = winapi::LiveGdiObjectCount();
    Renderer.smoothPenWidth = 1.5f;
    Renderer.smoothPenDashed = 1;
    SetupHighlightPass(&port, c.layer, true);
    EXPECT_EQ(Renderer.smoothPenColor, 0x00FF00u) << c.layer;
    EXPECT_EQ(Renderer.smoothPenDashed, 0) << c.layer;
    EXPECT_EQ(Renderer.smoothPenWidth, c.smoothWidth) << c.layer;
    winapi::LOGPEN pen{};
    winapi::GetObject(
        winapi::GetCurrentObject(canvas.dc, winapi::GdiObjectKind::kPen).As<winapi::GdiObjectKind::kPen>(), sizeof pen,
        &pen);
    if (c.penWidth > 0) {
      EXPECT_EQ(pen.lopnWidth.x, c.penWidth) << c.layer;
      EXPECT_EQ(pen.lopnColor, winapi::RGB(0, 255, 0)) << c.layer;
    } else {
      EXPECT_EQ(winapi::GetCurrentObject(canvas.dc, winapi::GdiObjectKind::kPen), penBefore) << c.layer;
    }
    const winapi::HGDIOBJ brush = winapi::GetCurrentObject(canvas.dc, winapi::GdiObjectKind::kBrush);
    EXPECT_EQ(brush, c.brush < 0 ? winapi::HGDIOBJ(mine) : winapi::GetStockObject(c.brush)) << c.layer;
    SetupHighlightPass(&port, c.layer, false);
    EXPECT_EQ(winapi::GetCurrentObject(canvas.dc, winapi::GdiObjectKind::kPen), penBefore) << c.layer;
    EXPECT_EQ(winapi::GetCurrentObject(canvas.dc, winapi::GdiObjectKind::kBrush), winapi::HGDIOBJ(mine)) << c.layer;
    EXPECT_EQ(winapi::LiveGdiObjectCount(), objectsBefore) << c.layer;  // the highlight pen is deleted
    EXPECT_FALSE(Renderer.highlightPen);
    // The brush is taken out of the device context first, since GDI does not delete a brush that
    // is still selected.
    winapi::SelectObject(canvas.dc, winapi::GetStockObject(winapi::WHITE_BRUSH));
    winapi::DeleteObject(mine);
  }
}

}  // namespace
