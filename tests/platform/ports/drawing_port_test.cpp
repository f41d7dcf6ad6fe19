/*
 * Runs a drawing port against a small window surface and reads pixels back to check its two
 * off-screen layers, the back buffer and the trace layer. Tests put pixels into the trace layer,
 * set the port's fade count by hand, then step the fading, erase, scroll or resize. Buffers must
 * be prepared before either layer is touched, and again after a release or a resize. The port, the
 * current sketch and the views double share state, so the fixture rebuilds the first two and
 * resets the third around each test.
 */
#include <gtest/gtest.h>

#include <random>

#include "core/model/drawing/change_listener.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/object_record.h"
#include "core/model/sketch/sketch_record.h"
#include "core/services/drawing.h"
#include "core/services/feedback.h"
#include "platform/ports/drawing_ports.h"
#include "platform/render/renderer_state.h"
#include "tests/support/platform/drawing_fixture.h"
#include "tests/support/platform/views_double.h"
#include "tests/support/settable_clock.h"

namespace {

// Red sits in the low byte, so this is red 0x99, green 0x66 and blue 0x33. No two bytes are equal,
// so a swap of channels would show in the pixel checks.
constexpr std::uint32_t kBackground = 0x336699;          // PackedColor
constexpr winapi::COLORREF kBackgroundPixel = 0x336699;  // the same bytes as a COLORREF

// The sketch is declared first, so its colours are in place before the port is made and its
// buffers erased, and it outlives the port that the destructor deletes.
struct PortFixture : ::testing::Test {
  PortFixture() : sketch(kBackground, 0x0000FF) {
    ViewsDouble().Reset();
    window = winapi::CreateWindowSurface(64, 48);
    port = NewDrawingPort(window);
    PreparePortBuffers(port);
  }
  ~PortFixture() override {
    DeleteDrawingPort(port);
    winapi::DestroyWindowSurface(window);
    // The hooks are set through free functions, not on the port, so deleting the port does not
    // remove what a test installed.
    SetBufferReclaimHook(nullptr);
    SetLowMemoryHook(nullptr);
    // A test's update hook holds its own locals: none may outlive it into the next test.
    ViewsDouble().Reset();
  }

  // Fills the half-open rectangle with seeded noise, so each run sees the same pixels. Writing
  // pixels directly bypasses the port's own bookkeeping, so the trace rectangle is set here in
  // both port and sketch. The fade count is left to the caller.
  void FillTraces(const winapi::RECT& r, std::uint32_t seed) {
    std::mt19937 random(seed);
    for (int y = r.top; y < r.bottom; ++y) {
      for (int x = r.left; x < r.right; ++x) winapi::SetPixel(port->traceDc, x, y, random() & 0xFFFFFF);
    }
    port->traceRect = ShortRect{static_cast<std::int16_t>(r.left), static_cast<std::int16_t>(r.top),
                                static_cast<std::int16_t>(r.right), static_cast<std::int16_t>(r.bottom)};
    sketch->traceArea = port->traceRect;
  }

  // Counts what is left of the traces: zero means the area is fully erased. It reads the trace
  // layer, not the back buffer.
  int PixelsNotBackground(const winapi::RECT& r) {
    int count = 0;
    for (int y = r.top; y < r.bottom; ++y) {
      for (int x = r.left; x < r.right; ++x) count += winapi::GetPixel(port->traceDc, x, y) != kBackgroundPixel ? 1 : 0;
    }
    return count;
  }

  CurrentSketchWithColours sketch;
  winapi::HWND window;
  DrawingPort* port;
};

// Pixel (63, 47) is the last one inside a 64 by 48 buffer, so an erase that stops one short would
// fail here.
TEST_F(PortFixture, BuffersAreMadeAtTheClientSizeAndErasedToTheBackground) {
  ASSERT_TRUE(port->backBufferDc);
  ASSERT_TRUE(port->traceDc);
  EXPECT_EQ(port->targetDc, port->backBufferDc);
  EXPECT_EQ(port->bufferRect.right, 64);
  EXPECT_EQ(port->bufferRect.bottom, 48);
  EXPECT_EQ(winapi::GetPixel(port->backBufferDc, 63, 47), kBackgroundPixel);
  EXPECT_EQ(winapi::GetPixel(port->traceDc, 0, 0), kBackgroundPixel);
  EXPECT_EQ(TrueColorDepth(port, false), 32);
  // A coloured, light background: interiors fill with the mask operation.
  EXPECT_EQ(port->fillRop2, winapi::R2_MASKPEN);
}

TEST_F(PortFixture, AfterThirtyTwoDissolveStepsEveryTracedPixelIsBackground) {
  port->trueColorDepth = 0;  // a palette display
  const winapi::RECT traced{5, 3, 45, 37};
  FillTraces(traced, 3);
  port->fadeCount = kPaletteFadePasses;
  const int before = PixelsNotBackground(traced);
  // The area holds 40 * 34 = 1360 pixels, and noise rarely hits the background colour, so the
  // dissolve has plenty to remove.
  ASSERT_GT(before, 1000);
  // After 31 steps some pixels must remain and the rectangle must still be set. Only the 32nd step
  // empties both and brings the fade count to zero.
  for (int step = 0; step < 31; ++step) EXPECT_EQ(FadeTraceLayerStep(port), 1);
  EXPECT_GT(PixelsNotBackground(traced), 0);
  EXPECT_FALSE(ShortRectIsEmpty(&port->traceRect));
  FadeTraceLayerStep(port);
  EXPECT_EQ(PixelsNotBackground(traced), 0);
  EXPECT_TRUE(ShortRectIsEmpty(&port->traceRect));
  EXPECT_EQ(port->fadeCount, 0);
  EXPECT_EQ(PixelsNotBackground(winapi::RECT{0, 0, 64, 48}), 0);
}

// The count drops once per four steps, from 40 to 39 after the first four, with the step index
// back at 0. Clearing everything therefore takes 4 * 40 = 160 steps in all.
TEST_F(PortFixture, TrueColourTracesReachTheBackgroundAfterFortyPassesOfFourBands) {
  const winapi::RECT traced{10, 10, 40, 30};
  FillTraces(traced, 9);
  port->fadeCount = kTrueColorFadePasses;
  for (int step = 0; step < 4; ++step) FadeTraceLayerStep(port);
  EXPECT_EQ(port->fadeCount, 39);  // one pass is four steps
  EXPECT_EQ(port->fadeStepIndex, 0);
  for (int step = 4; step < 4 * kTrueColorFadePasses; ++step) FadeTraceLayerStep(port);
  EXPECT_EQ(PixelsNotBackground(winapi::RECT{0, 0, 64, 48}), 0);
  EXPECT_TRUE(ShortRectIsEmpty(&port->traceRect));
}

TEST_F(PortFixture, AThinTraceFadesWholeAtBandZeroOnly) {
  const winapi::RECT traced{10, 10, 40, 11};  // grown by one: 3 rows, under 4
  FillTraces(traced, 4);
  port->fadeCount = kTrueColorFadePasses;
  const int before = PixelsNotBackground(traced);
  FadeTraceLayerStep(port);
  const int afterBand0 = PixelsNotBackground(traced);
  EXPECT_LE(afterBand0, before);
  // The row is recorded after the first step and compared after three more: those must leave the
  // pixels alone, yet still complete the pass and lower the count by one.
  std::vector<winapi::COLORREF> row;
  for (int x = 10; x < 40; ++x) row.push_back(winapi::GetPixel(port->traceDc, x, 10));
  FadeTraceLayerStep(port);
  FadeTraceLayerStep(port);
  FadeTraceLayerStep(port);
  for (int x = 10; x < 40; ++x)
    EXPECT_EQ(winapi::GetPixel(port->traceDc, x, 10), row[static_cast<std::size_t>(x - 10)]);
  EXPECT_EQ(port->fadeCount, kTrueColorFadePasses - 1);
}

// The window grows in width but shrinks in height, and the pixel at (20, 20) lies inside both
// sizes. The fade count goes from 7 back to the full number of passes.
TEST_F(PortFixture, ResizingWhileTracesFadeKeepsThemAndRestartsTheFading) {
  winapi::SetPixel(port->traceDc, 20, 20, winapi::RGB(1, 2, 3));
  port->traceRect = ShortRect{20, 20, 21, 21};
  port->fadeCount = 7;
  winapi::ResizeWindowSurface(window, 80, 40);
  PreparePortBuffers(port);
  EXPECT_EQ(port->bufferRect.right, 80);
  EXPECT_EQ(winapi::GetPixel(port->traceDc, 20, 20), winapi::RGB(1, 2, 3));
  EXPECT_EQ(port->fadeCount, kTrueColorFadePasses);
  EXPECT_EQ(port->traceRect, (ShortRect{20, 20, 21, 21}));
}

TEST_F(PortFixture, AFreedTraceLayerComesBackAtTheBackBuffersSize) {
  // With true, only the trace layer is freed and the back buffer stays, so the next preparation
  // has one bitmap to make and must match the existing 64 by 48.
  EXPECT_TRUE(ReleasePortBuffers(port, true));
  EXPECT_FALSE(port->traceDc);
  ASSERT_TRUE(port->backBufferDc);
  PreparePortBuffers(port);
  ASSERT_TRUE(port->traceBitmap);
  winapi::BITMAP info{};
  winapi::GetObject(port->traceBitmap, sizeof info, &info);
  EXPECT_EQ(info.bmWidth, 64);
  EXPECT_EQ(info.bmHeight, 48);
}

// These live outside the test so that the captureless hooks can reach them. They keep their values
// between runs, so the test zeroes them first.
int Reclaims = 0;
int Warnings = 0;

TEST_F(PortFixture, BuffersAreRetriedAfterReclaimingAndWithoutMemoryDrawingGoesToTheWindow) {
  Reclaims = 0;
  Warnings = 0;
  // Reports success only for the first request at level 1. Other levels are not counted, because
  // the && stops before the increment.
  SetBufferReclaimHook([](DrawingPort*, std::int32_t level) { return level == 1 && ++Reclaims == 1; });
  SetLowMemoryHook([] { ++Warnings; });
  ReleasePortBuffers(port, false);
  // One failed creation is followed by one successful reclaim and a retry that works, so no
  // warning is due.
  winapi::FailBitmapCreations(1);
  PreparePortBuffers(port);
  EXPECT_EQ(Reclaims, 1);
  EXPECT_TRUE(port->backBufferBitmap);
  EXPECT_EQ(Warnings, 0);

  ReleasePortBuffers(port, false);
  // Now creations keep failing and the hook, its count already at 1, no longer reports success.
  // The failures are switched off again before the checks so that they do not reach later code.
  winapi::FailBitmapCreations(100);
  PreparePortBuffers(port);
  winapi::FailBitmapCreations(0);
  EXPECT_FALSE(port->backBufferDc);
  EXPECT_EQ(port->targetDc, port->windowDc);
  EXPECT_GE(Warnings, 1);
  // Erasing without a back buffer paints the window.
  const ShortRect all{0, 0, 64, 48};
  ErasePortArea(port, &all, nullptr);
  EXPECT_EQ(winapi::GetPixel(port->windowDc, 5, 5), kBackgroundPixel);
}

// Pixel (3, 3) is inside the traces and (15, 15) is outside them but inside the erased area. The
// fade count alone decides whether traces are copied: at 0 the same noise is still in the layer,
// but the background is drawn.
TEST_F(PortFixture, ErasingShowsFadingTracesUnderTheObjects) {
  const winapi::RECT traced{0, 0, 10, 10};
  FillTraces(traced, 2);
  port->fadeCount = 5;
  const winapi::COLORREF trace = winapi::GetPixel(port->traceDc, 3, 3);
  const ShortRect area{0, 0, 20, 20};
  ErasePortArea(port, &area, nullptr);
  EXPECT_EQ(winapi::GetPixel(port->backBufferDc, 3, 3), trace);
  EXPECT_EQ(winapi::GetPixel(port->backBufferDc, 15, 15), kBackgroundPixel);
  port->fadeCount = 0;
  ErasePortArea(port, &area, nullptr);
  EXPECT_EQ(winapi::GetPixel(port->backBufferDc, 3, 3), kBackgroundPixel);
}

TEST_F(PortFixture, ClearingTheTraceLayerStopsFading) {
  FillTraces(winapi::RECT{0, 0, 30, 30}, 1);
  port->fadeCount = 9;
  ClearTraceLayer(port);
  EXPECT_EQ(port->fadeCount, 0);
  EXPECT_TRUE(ShortRectIsEmpty(&port->traceRect));
  EXPECT_EQ(PixelsNotBackground(winapi::RECT{0, 0, 64, 48}), 0);
}

// The object's flags and colour and the port's target must come back unchanged after the trace is
// drawn. Its bounds reach 90 by 70, so the recorded trace rectangle is cut at 64 by 48.
TEST_F(PortFixture, DrawingATraceRestoresTheObjectAndRestartsFading) {
  ObjectRecord object{};
  object.objectClass = 0;
  object.drawFlags = kDrawToolTarget;
  object.colour = 0x123456;
  object.bounds = ShortRect{50, 40, 90, 70};  // cut to the client area
  DrawObjectTrace(port, &object);
  EXPECT_EQ(object.drawFlags, kDrawToolTarget);
  EXPECT_EQ(object.colour, 0x123456u);
  EXPECT_EQ(port->targetDc, port->backBufferDc);
  EXPECT_EQ(port->fadeCount, kTrueColorFadePasses);
  EXPECT_EQ(port->traceRect, (ShortRect{50, 40, 64, 48}));
}

TEST_F(PortFixture, ScrollingFillsTheUncoveredStripsAndAsksForThem) {
  // Starting from an empty rectangle makes the later check exact: scrolling by -4 uncovers columns
  // 60 to 63 and nothing else may be added.
  sketch->updateRect = kEmptyShortRect;
  EXPECT_EQ(ScrollPortContents(sketch.get(), port, 0, 0), 0);
  winapi::SetPixel(port->backBufferDc, 62, 10, winapi::RGB(1, 1, 1));
  EXPECT_EQ(ScrollPortContents(sketch.get(), port, -4, 0), 1);
  EXPECT_EQ(winapi::GetPixel(port->backBufferDc, 62, 10), kBackgroundPixel);
  EXPECT_EQ(sketch->updateRect, (ShortRect{60, 0, 64, 48}));
  EXPECT_EQ(ViewsDouble().updates, 1);
  // A small diagonal scroll flushes each strip at once.
  EXPECT_EQ(ScrollPortContents(sketch.get(), port, 3, 2), 1);
  // The diagonal scroll uncovers a vertical and a horizontal strip, each with its own update: 1 +
  // 2 = 3.
  EXPECT_EQ(ViewsDouble().updates, 3);
}

TEST_F(PortFixture, TheMarqueeIsDashedAndTheTextBoxFrameDottedWithAHandle) {
  port->contrastColor = 0x000000;
  const ShortRect rect{4, 4, 40, 30};
  DrawMarqueeRect(&rect, nullptr, port);
  int dark = 0;
  // The top edge spans 36 columns, so a count strictly between 10 and 36 shows a line with gaps
  // without fixing the dash pattern.
  for (int x = 4; x < 40; ++x) dark += winapi::GetPixel(port->backBufferDc, x, 4) == winapi::RGB(0, 0, 0) ? 1 : 0;
  EXPECT_GT(dark, 10);
  EXPECT_LT(dark, 36);                                                 // dashed
  EXPECT_EQ(winapi::GetROP2(port->backBufferDc), winapi::R2_COPYPEN);  // modes restored
  const ShortRect box{10, 10, 50, 40};
  DrawTextBoxFrame(&box, nullptr, port, true);
  EXPECT_EQ(winapi::GetPixel(port->backBufferDc, 47, 37), winapi::RGB(0, 0, 0));  // the handle
  EXPECT_EQ(winapi::GetPixel(port->backBufferDc, 30, 25), kBackgroundPixel);
}

// Frames are numbered from 1, and the pulse count climbs to the middle, then mirrors back: 6
// frames peak at 3, 10 frames peak at 5.
TEST(MarkFlash, FramesAndPulseCountsByMarkIndex) {
  const MarkFlashFrames angle = MarkFlashFramesOf(9);
  std::vector<int> pulses;
  for (int i = 1; i <= angle.frames; ++i) pulses.push_back(MarkFlashPulseCount(i, angle));
  EXPECT_EQ(pulses, (std::vector<int>{1, 2, 3, 3, 2, 1}));
  const MarkFlashFrames point = MarkFlashFramesOf(0);
  pulses.clear();
  for (int i = 1; i <= point.frames; ++i) pulses.push_back(MarkFlashPulseCount(i, point));
  EXPECT_EQ(pulses, (std::vector<int>{1, 2, 3, 4, 5, 5, 4, 3, 2, 1}));
  EXPECT_EQ(MarkFlashFramesOf(4).firstSlot, 3);
  EXPECT_EQ(MarkFlashFramesOf(8).firstSlot, 6);
  EXPECT_EQ(MarkFlashFramesOf(13).firstSlot, 12);
  EXPECT_EQ(MarkFlashFramesOf(17).firstSlot, 15);
  EXPECT_EQ(MarkFlashFramesOf(19).frames, 6);
}

TEST_F(PortFixture, AFlashDrawsEachFrameInARedrawAndLeavesNothingBehind) {
  SettableClock clock(1000);
  ObjectRecord object{};
  object.defined = 1;
  object.objectClass = 7;
  object.bounds = ShortRect{20, 20, 30, 28};
  int drawn = 0;
  ViewsDouble().onUpdate = [&](bool) {
    drawn += NotifyChangeListeners(ShortRect{0, 0, 64, 48}, port);
    clock.Advance(60);  // each frame waits out its 50 ms
  };
  // The list holds a null entry, and the counts below must come out the same as for the one real
  // object.
  ObjectRecord* objects[] = {&object, nullptr};
  FlashMarkAnimation(objects, 2, 9);
  // Mark index 9 has six frames, and one more update follows them. The listener still answers in
  // that last redraw, hence seven draws, and is removed before the call returns.
  EXPECT_EQ(ViewsDouble().updates, 6 + 1);
  EXPECT_EQ(drawn, 7);
  EXPECT_EQ(NotifyChangeListeners(ShortRect{0, 0, 64, 48}, port), 0);  // the listener is gone
  // The routine holds this test's locals: later tests' redraws must not reach it.
  ViewsDouble().onUpdate = nullptr;
}

}  // namespace
