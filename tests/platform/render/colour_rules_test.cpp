/*
 * Pins down the colour rules for drawing objects: selection hatches, dimming, pens, fills and
 * blends. Most expectations are worked out byte by byte from the background and selection colours
 * of a current sketch, which must exist before the functions that read it are called. Results come
 * back as return values, through pointers, on the device context or in the shared renderer state,
 * depending on the function. The dim level is also shared, so it is set back to 0 after use.
 */
#include <gtest/gtest.h>

#include "core/model/sketch/object_record.h"
#include "core/model/sketch/sketch_record.h"
#include "platform/ports/drawing_port.h"
#include "platform/render/renderer_state.h"
#include "tests/support/platform/drawing_fixture.h"
#include "tests/support/platform/pixel_canvas.h"

namespace {

constexpr std::uint32_t kRed = 0x0000FF;    // PackedColor: red in the low byte
constexpr std::uint32_t kCyan = 0xFFFF00;
constexpr std::uint32_t kWhite = 0xFFFFFF;

struct HatchCase {
  const char* name;
  std::uint32_t fill;
  std::uint32_t selection;
  std::uint32_t color;
  int rop2;
};

// The colour only makes sense with its raster operation. Black with NOT-XOR inverts cyan 0xFFFF00
// to red 0x0000FF; red masked onto white stays red; merging the inverse of 0xFF0000 onto black
// gives yellow 0x00FFFF. With black, merging the inverse gives white lines and masking gives black
// ones.
TEST(SelectionHatch, EachRuleDecidesInTurn) {
  const HatchCase cases[] = {
      {"red over cyan: contrast by NOT-XOR", kCyan, kRed, 0x000000, winapi::R2_NOTXORPEN},
      {"red over white: mask in the selection colour", kWhite, kRed, kRed, winapi::R2_MASKPEN},
      {"yellow over black: merge the inverse", 0x000000, 0x00FFFF, 0xFF0000, winapi::R2_MERGENOTPEN},
      {"grey over grey, dark enough: white lines", 0x808080, 0x808080, 0x000000, winapi::R2_MERGENOTPEN},
      {"light grey over light grey: black lines", 0xC0C0C0, 0xC0C0C0, 0x000000, winapi::R2_MASKPEN},
  };
  for (const HatchCase& c : cases) {
    const SelectionHatch hatch = ChooseSelectionHatch(c.fill, c.selection);
    EXPECT_EQ(hatch.color, c.color) << c.name;
    EXPECT_EQ(hatch.rop2, c.rop2) << c.name;
  }
}

TEST(SelectionHatch, TheBrushIsADiagonalCrossAndTheOperationIsSetOnTheContext) {
  CurrentSketchWithColours sketch(kWhite, kRed);
  PixelCanvas canvas(16, 16);
  winapi::HBRUSH brush;
  // The fill is cyan and the sketch's selection is red, the first case above, so NOT-XOR is
  // expected. The operation stays set on the context for the caller's drawing, and the caller
  // deletes the brush.
  MakeSelectionHatchBrush(canvas.dc, kCyan, &brush);
  EXPECT_EQ(winapi::GetROP2(canvas.dc), winapi::R2_NOTXORPEN);
  winapi::LOGBRUSH logical{};
  ASSERT_TRUE(winapi::GetObject(brush, sizeof logical, &logical));
  EXPECT_EQ(logical.lbStyle, static_cast<unsigned>(winapi::BS_HATCHED));
  EXPECT_EQ(logical.lbHatch, static_cast<std::uintptr_t>(winapi::HS_DIAGCROSS));
  winapi::DeleteObject(brush);
}

// The level is the background's share in twentieths. At level 15, red is (15 * 0x20 + 5 * 0xA0) /
// 20 = 64, or 0x40; green comes to 88 and blue to 112.
TEST(DimColor, TheLevelWeighsTheBackgroundAgainstTheColour) {
  CurrentSketchWithColours sketch(0x204060, kRed);
  struct Case {
    int level;
    std::uint32_t color;
    std::uint32_t dimmed;
  } cases[] = {
      {0, 0xFFFFFF, 0xFFFFFF},   // unchanged
      {20, 0xFFFFFF, 0x204060},  // the background
      {10, 0x000000, 0x102030},  // halfway, truncated
      {15, 0xA0A0A0, 0x405870},  // the ghost level
  };
  for (const Case& c : cases) {
    SetDimLevel(c.level);
    std::uint32_t color = c.color;
    DimColor(&color);
    EXPECT_EQ(color, c.dimmed) << "level " << c.level;
  }
  SetDimLevel(0);
}

TEST(ObjectPenColor, AppliesFlashGhostTargetAndTraceRulesInOrder) {
  CurrentSketchWithColours sketch(kWhite, kRed);
  DrawingPort port{};
  port.toolTargetColor = 0x00FF00;
  // 255 * 15 / 20 = 191.25, truncated to 0xBF. With both flags set, the tool target's colour wins
  // and is not dimmed.
  EXPECT_EQ(ObjectPenColor(&port, 0x000000, kDrawGhost, false), 0xBFBFBF);  // 15/20 toward white
  EXPECT_EQ(ObjectPenColor(&port, 0x000000, kDrawToolTarget | kDrawGhost, false), 0x00FF00);
  // A trace copy on traces that do not fade is blended halfway toward white.
  EXPECT_EQ(ObjectPenColor(&port, 0x000000, kDrawTraceCopy, true), 0x7F7F7F);
  EXPECT_EQ(ObjectPenColor(&port, 0x000000, kDrawTraceCopy, false), 0x000000);
  // A nonzero fading setting turns the trace dimming off, so the same call now returns the colour
  // untouched.
  sketch->preferences.traceFading = 5;
  EXPECT_EQ(ObjectPenColor(&port, 0x000000, kDrawTraceCopy, true), 0x000000);
}

// A trace copy replaces the operation and moves black halfway to white, 127.5 truncated to 0x7F.
// The second argument keeps the colour as it is. Without the trace flag, the caller's operation
// must pass through.
TEST(FillColorAndRop, TraceCopiesCopyAndDimUnlessParametricOrFading) {
  CurrentSketchWithColours sketch(kWhite, kRed);
  std::uint32_t color = 0x000000;
  std::int32_t rop2 = winapi::R2_MASKPEN;
  FillColorAndRop(&color, false, kDrawTraceCopy, &rop2);
  EXPECT_EQ(rop2, winapi::R2_COPYPEN);
  EXPECT_EQ(color, 0x7F7F7F);
  color = 0x000000;
  FillColorAndRop(&color, true, kDrawTraceCopy, &rop2);
  EXPECT_EQ(color, 0x000000);
  rop2 = winapi::R2_MERGEPEN;
  FillColorAndRop(&color, false, 0, &rop2);
  EXPECT_EQ(rop2, winapi::R2_MERGEPEN);
}

// A plain GDI pen wider than one pixel cannot be dashed, so the two-wide target pen is solid and
// the dash survives only in the renderer's smooth pen state. Creating a pen therefore also updates
// that state, as the thick pen's width of 3 shows.
TEST(CreateObjectPen, ADashedToolTargetIsSolidAndTwoWideWhileItsSmoothLineStaysDashed) {
  CurrentSketchWithColours sketch(kWhite, kRed);
  DrawingPort port{};
  winapi::HPEN pen = CreateObjectPen(&port, kRed, kDrawToolTarget, kLineDashed, false);
  winapi::LOGPEN logical{};
  ASSERT_TRUE(winapi::GetObject(pen, sizeof logical, &logical));
  EXPECT_EQ(logical.lopnStyle, static_cast<unsigned>(winapi::PS_SOLID));
  EXPECT_EQ(logical.lopnWidth.x, 2);
  EXPECT_EQ(Renderer.smoothPenDashed, 1);
  winapi::DeleteObject(pen);
  pen = CreateObjectPen(&port, kRed, 0, kLineDashed, false);
  winapi::GetObject(pen, sizeof logical, &logical);
  EXPECT_EQ(logical.lopnStyle, static_cast<unsigned>(winapi::PS_DOT));
  EXPECT_EQ(logical.lopnWidth.x, 0);
  winapi::DeleteObject(pen);
  pen = CreateObjectPen(&port, kRed, 0, kLineThick, false);
  winapi::GetObject(pen, sizeof logical, &logical);
  EXPECT_EQ(logical.lopnWidth.x, 3);
  EXPECT_EQ(Renderer.smoothPenWidth, 3.0f);
  winapi::DeleteObject(pen);
}

TEST(HalfwayColor, AveragesBackgroundAndSelection) {
  CurrentSketchWithColours sketch(0xFFFFFF, 0x0000FF);
  // Blue and green average 255 and 0 to 127, or 0x7F; red is 255 in both colours and stays 0xFF.
  EXPECT_EQ(HalfwayColor(), 0x7F7FFF);
}

TEST(BlendWithBackground, MovesEachByteTowardTheBackgroundOrTheContrast) {
  CurrentSketchWithColours sketch(0x000000, kRed);
  std::uint8_t r = 200, g = 100, b = 0;
  // The weight is the colour's share out of 256: 200 * 128 / 256 = 100 over a black background,
  // and 100 becomes 50.
  BlendWithBackground(&r, &g, &b, 128, false);
  EXPECT_EQ(r, 100);
  EXPECT_EQ(g, 50);
  EXPECT_EQ(b, 0);
  r = 0;
  BlendWithBackground(&r, &g, &b, 256, true);  // full weight keeps the colour
  EXPECT_EQ(r, 0);
}

}  // namespace
