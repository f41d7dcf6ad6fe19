/*
 * Checks when lines are drawn smoothly through GDI+ and which surface they go to. The first tests
 * draw on a bare canvas and count blended pixels; the fixture tests go through a port, where a
 * surface lives only between the begin and the end of an update. GDI+ must be started before a
 * surface can be made. The smoothing level, the preferences, the governor and the scaled-drawing
 * flag are shared state, so tests that change the level or the scaled flag put them back.
 */
#include <gtest/gtest.h>

#include "core/model/drawing/print_scaling.h"
#include "core/model/sketch/preferences.h"
#include "platform/ports/drawing_ports.h"
#include "platform/ports/smoothing_governor.h"
#include "platform/ports/smoothing_surfaces.h"
#include "platform/render/primitives.h"
#include "platform/render/renderer_state.h"
#include "tests/support/platform/drawing_fixture.h"
#include "tests/support/platform/pixel_canvas.h"

namespace {

const SystemVersion kCurrentSystem{10, 0, 2, ""};

// Pixels that are neither the background nor the pen colour: the blended edge of a smooth line.
int BlendedPixels(const PixelCanvas& canvas) {
  int count = 0;
  for (winapi::COLORREF c : canvas.Pixels())
    count += (c != winapi::RGB(255, 255, 255) && c != winapi::RGB(0, 0, 0)) ? 1 : 0;
  return count;
}

TEST(SmoothingSurfaces, DrawAntiAliasedIntoTheDcsOwnPixelsAndNothingWithoutSmoothing) {
  StartGdiplus(kCurrentSystem);
  ASSERT_EQ(GdiplusAvailable, 1);
  PixelCanvas canvas(40, 40);
  GdiplusSurface* surface = GdiplusSurfaceNew(canvas.dc);
  ASSERT_NE(surface, nullptr);
  // The level is set after the surface is made and still takes effect, so it is not fixed at
  // creation.
  SetSmoothingLevel(1.0f);
  GdiplusDrawLine(surface, 2, 3, 37, 30, 1.5f, 0x000000, false);
  // The surface is freed before the pixels are counted, so the count sees the finished line.
  GdiplusSurfaceFree(surface);
  EXPECT_GT(BlendedPixels(canvas), 10);
  EXPECT_EQ(GdiplusSurfaceStatus(nullptr), 0);

  // Below the threshold the same line has hard edges.
  canvas.Fill(winapi::RGB(255, 255, 255));
  surface = GdiplusSurfaceNew(canvas.dc);
  // Setting a level returns the previous one, here the 1.0 set above.
  EXPECT_EQ(SetSmoothingLevel(0.2f), 1.0f);
  EXPECT_EQ(GdiplusSmoothingMode(0.5f), kSmoothingNone);
  GdiplusDrawLine(surface, 2, 3, 37, 30, 1.0f, 0x000000, false);
  GdiplusSurfaceFree(surface);
  EXPECT_EQ(BlendedPixels(canvas), 0);
  SetSmoothingLevel(1.0f);

  StopGdiplus();
  EXPECT_EQ(GdiplusSurfaceNew(canvas.dc), nullptr);
}

TEST(SmoothingSurfaces, AnOldSystemRunsWithoutThem) {
  StartGdiplus(SystemVersion{4, 0, 1, ""});
  EXPECT_EQ(GdiplusAvailable, 0);
}

// The preference is saved before a test can change it. Teardown deletes the port before GDI+
// stops, so no surface the port may still hold outlives the library.
struct SmoothPortFixture : ::testing::Test {
  SmoothPortFixture() : sketch(0xFFFFFF, 0x0000FF) {
    StartGdiplus(kCurrentSystem);
    window = winapi::CreateWindowSurface(60, 40);
    port = NewDrawingPort(window);
    PreparePortBuffers(port);
    port->lineClip = winapi::RECT{0, 0, 60, 40};
    saved = Preferences.antiAliasingMode;
  }
  ~SmoothPortFixture() override {
    Preferences.antiAliasingMode = saved;
    DeleteDrawingPort(port);
    winapi::DestroyWindowSurface(window);
    StopGdiplus();
  }
  CurrentSketchWithColours sketch;
  winapi::HWND window;
  DrawingPort* port;
  std::int32_t saved;
};

TEST_F(SmoothPortFixture, AlwaysSmoothingOpensASurfaceForTheUpdateAndNeverAsksTheGovernor) {
  Preferences.antiAliasingMode = 2;
  // The state must still be 2 at the end, which shows that the update left the governor alone.
  SmoothingGovernor.state = 2;  // would say no
  const ShortRect area{0, 0, 60, 40};
  BeginPortUpdate(port, &area, nullptr);
  ASSERT_NE(port->backBufferSurface, nullptr);
  EXPECT_TRUE(SmoothDrawingActive(port));
  // No pen is created here, so the renderer's smooth pen fields are filled in by hand for the line
  // to use.
  Renderer.smoothPenColor = 0x000000;
  Renderer.smoothPenWidth = 2.0f;
  Renderer.smoothPenDashed = 0;
  DrawSmoothLine(port, 1.0f, 1.0f, 58.0f, 37.0f);
  EndPortUpdate(port, &area);
  EXPECT_EQ(port->backBufferSurface, nullptr);
  EXPECT_EQ(SmoothingGovernor.state, 2);
  // At x = 30 the line is at y = 1 + 29 * 36 / 57, about 19.3, so a pen two wide covers (30, 19).
  EXPECT_NE(winapi::GetPixel(port->backBufferDc, 30, 19),
            winapi::RGB(255, 255, 255));  // the line went into the back buffer
}

TEST_F(SmoothPortFixture, NeverSmoothingMakesNoSurfaceAndScaledPassesNeverSmooth) {
  Preferences.antiAliasingMode = 0;
  const ShortRect area{0, 0, 60, 40};
  BeginPortUpdate(port, &area, nullptr);
  EXPECT_EQ(port->backBufferSurface, nullptr);
  EXPECT_FALSE(SmoothDrawingActive(port));
  EndPortUpdate(port, &area);
  Preferences.antiAliasingMode = 2;
  BeginPortUpdate(port, &area, nullptr);
  // The flag is flipped while the surface stays open: the answer is worked out at each call, not
  // settled when the update begins.
  ScaledDrawing.scaledDrawing = 1;
  EXPECT_FALSE(SmoothDrawingActive(port));
  ScaledDrawing.scaledDrawing = 0;
  EXPECT_TRUE(SmoothDrawingActive(port));
  EndPortUpdate(port, &area);
}

TEST_F(SmoothPortFixture, TheTraceLayerGetsItsOwnSurfaceWhileTracesAreDrawn) {
  Preferences.antiAliasingMode = 2;
  const ShortRect area{0, 0, 60, 40};
  BeginPortUpdate(port, &area, nullptr);
  EXPECT_EQ(GdiplusSurfaceForPort(port), port->backBufferSurface);
  // Pointing the target at the trace layer makes the next request yield a second surface. A
  // repeated request must return that same one, and ending the update frees it.
  port->targetDc = port->traceDc;
  GdiplusSurface* trace = GdiplusSurfaceForPort(port);
  EXPECT_NE(trace, nullptr);
  EXPECT_NE(trace, port->backBufferSurface);
  EXPECT_EQ(GdiplusSurfaceForPort(port), trace);  // kept until the update ends
  port->targetDc = port->backBufferDc;
  EndPortUpdate(port, &area);
  EXPECT_EQ(port->traceSurface, nullptr);
}

}  // namespace
