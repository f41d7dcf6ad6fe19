/*
 * Turns an object's colour, draw flags and line style into the colours, pens, raster operations
 * and selection hatches that drawing uses. The functions meet in two shared states: Renderer,
 * which holds the dimming level and the look of the smoothed pen, and ScaledDrawing, which tells a
 * picture or page from the screen. Choosing a pen also writes its colour, width and dashing into
 * Renderer, so the fields there describe the last pen asked for.
 */
#include "platform/render/renderer_state.h"

#include <algorithm>
#include <cfenv>
#include <cstdlib>

#include "core/model/sketch/preferences.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/display_metrics.h"
#include "core/model/sketch/object_record.h"
#include "core/model/drawing/print_scaling.h"
#include "platform/render/primitives.h"
#include "core/model/sketch/object_draw_flags.h"
#include "core/model/sketch/sketch_record.h"
#include "platform/ports/drawing_port.h"
#include "platform/ports/smoothing_surfaces.h"

// The renderers draw the core's highlighted objects as tool targets.
static_assert(kDrawToolTarget == kObjectHighlightBit);

RendererState Renderer;

bool SmoothDrawingActive(const DrawingPort* port) {
  return port != nullptr && port->backBufferSurface != nullptr && SmoothingPreference() >= 1 &&
         ScaledDrawing.scaledDrawing == 0;
}

void MaskFloatExceptions() {
  // Clears the raised flags and installs non-stop mode: every exception masked.
  std::fenv_t environment;
  // The environment saved here is dropped at the return, so the exceptions stay masked for the
  // caller too.
  feholdexcept(&environment);
}

FloatExceptionGuard::FloatExceptionGuard() {
  if (ScaledDrawing.scaledDrawing) MaskFloatExceptions();
}

// Masks again instead of restoring, so that code run under the guard cannot leave exceptions
// unmasked for the rest of the pass.
FloatExceptionGuard::~FloatExceptionGuard() {
  if (ScaledDrawing.scaledDrawing) MaskFloatExceptions();
}

namespace {

// Red goes into the low byte. Each part must already be 0 to 255, as a larger or negative one
// would spill into its neighbours.
std::uint32_t Pack(int red, int green, int blue) {
  return static_cast<std::uint32_t>(red) | (static_cast<std::uint32_t>(green) << 8) |
         (static_cast<std::uint32_t>(blue) << 16);
}
int Red(std::uint32_t c) { return static_cast<int>(c & 0xFF); }
int Green(std::uint32_t c) { return static_cast<int>((c >> 8) & 0xFF); }
int Blue(std::uint32_t c) { return static_cast<int>((c >> 16) & 0xFF); }

// DimColor takes its level from Renderer, so the level is swapped for one call and put back. This
// works only because drawing stays on one thread.
void DimColorAtLevel(std::uint32_t* color, std::int32_t level) {
  const std::int32_t saved = Renderer.dimLevel;
  Renderer.dimLevel = level;
  DimColor(color);
  Renderer.dimLevel = saved;
}

}  // namespace

void DimColor(std::uint32_t* color) {
  const int level = Renderer.dimLevel;
  if (level <= 0) return;
  const std::uint32_t background = SketchBackgroundColor(CurrentSketch);
  // Level 20 gives the background itself. At level 5, a background byte of 255 and a colour byte
  // of 55 give (5 * 255 + 15 * 55) / 20 = 105.
  auto mix = [level](int b, int c) { return (level * b + (kMostDimLevel - level) * c) / kMostDimLevel; };
  *color = Pack(mix(Red(background), Red(*color)), mix(Green(background), Green(*color)),
                mix(Blue(background), Blue(*color)));
}

bool BlendsTraceCopies(const ObjectRecord* object) {
  return object->constructionIndex != kParametricColorConstruction;
}

std::uint32_t ObjectDrawColor(const ObjectRecord* object) {
  std::uint32_t color = object->colour & 0xFFFFFF;
  if ((object->drawFlags & kDrawFlashing) || object == Renderer.dimmedObject) DimColor(&color);
  return color;
}

void BlendWithBackground(std::uint8_t* red, std::uint8_t* green, std::uint8_t* blue, std::int32_t weight, bool contrast) {
  std::uint32_t toward = SketchBackgroundColor(CurrentSketch);
  if (contrast) toward = IsDarkBackground(toward) ? 0x000000 : 0xFFFFFF;
  // A weight of 256 keeps the colour and 0 replaces it. With weight 128, c = 100 and b = 255 the
  // result is (12800 + 32640) >> 8 = 177.
  auto blend = [weight](int c, int b) {
    return static_cast<std::uint8_t>((weight * c - b * (weight - 256)) >> 8);
  };
  *red = blend(*red, Red(toward));
  *green = blend(*green, Green(toward));
  *blue = blend(*blue, Blue(toward));
}

// The order of the steps counts. Flashing and ghost dimming add up, the tool target's colour then
// replaces whatever they gave, and the trace blend comes last, so it fades a tool target as well.
// Without a port a tool target keeps the colour it has.
std::uint32_t ObjectPenColor(const DrawingPort* port, std::uint32_t color, std::uint8_t drawFlags, bool blendTraceCopies) {
  if (drawFlags & kDrawFlashing) DimColor(&color);
  if (drawFlags & kDrawGhost) DimColorAtLevel(&color, kGhostDimLevel);
  if ((drawFlags & kDrawToolTarget) && port != nullptr) color = port->toolTargetColor;
  if ((drawFlags & kDrawTraceCopy) && blendTraceCopies && CurrentSketch != nullptr &&
      CurrentSketch->preferences.traceFading == 0) {
    // Halfway toward white on light backgrounds, toward black on dark ones.
    std::uint8_t r = static_cast<std::uint8_t>(Red(color)), g = static_cast<std::uint8_t>(Green(color)),
                 b = static_cast<std::uint8_t>(Blue(color));
    BlendWithBackground(&r, &g, &b, 128, true);
    color = Pack(r, g, b);
  }
  return color;
}

// Unlike in ObjectPenColor, flashing excludes ghost dimming here. The raster operation is written
// for trace copies only, so the caller must set it beforehand for everything else.
void FillColorAndRop(std::uint32_t* color, bool isParametricColor, std::uint8_t drawFlags, std::int32_t* rop2) {
  if (drawFlags & kDrawFlashing) DimColor(color);
  else if (drawFlags & kDrawGhost) DimColorAtLevel(color, kGhostDimLevel);
  if (drawFlags & kDrawTraceCopy) {
    *rop2 = winapi::R2_COPYPEN;
    const bool fading = CurrentSketch != nullptr && CurrentSketch->preferences.traceFading != 0;
    if (!isParametricColor && !fading) DimColorAtLevel(color, kTraceCopyDimLevel);
  }
}

std::uint32_t HalfwayColor() {
  const std::uint32_t a = SketchBackgroundColor(CurrentSketch);
  const std::uint32_t b = SketchSelectionColor(CurrentSketch);
  std::uint32_t result = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    // Averaging byte by byte keeps a carry from reaching the next channel; 0xFF and 0x00 give
    // 0x7F.
    result |= ((((a >> shift) & 0xFF) + ((b >> shift) & 0xFF)) >> 1) << shift;
  }
  return result;
}

// Measures both colours per channel, then takes the first case that fits. For the fill, d tells
// how far it lies from mid-grey; e is small when the selection is nearly its complement; a is the
// largest part the selection lacks; b and c are the sum and maximum of what the selection would
// add.
SelectionHatch ChooseSelectionHatch(std::uint32_t f, std::uint32_t s) {
  int a = 0, b = 0, c = 0, d = 0, e = 0, sum = 0;
  for (int shift = 0; shift < 24; shift += 8) {
    const int fc = static_cast<int>((f >> shift) & 0xFF);
    const int sc = static_cast<int>((s >> shift) & 0xFF);
    a = std::max(a, fc & ~sc & 0xFF);
    b += sc & ~fc & 0xFF;
    c = std::max(c, sc & ~fc & 0xFF);
    d += std::abs(255 - 2 * fc);
    e += std::abs(255 - sc - fc);
    sum += fc;
  }
  // A black pen with this operation inverts the fill, which here comes close to the selection
  // colour: a black fill turns white under a white selection.
  if (d > 128 && e < 128) return {0x000000, winapi::R2_NOTXORPEN};
  // The lines become fill AND selection. White under 0x0000FF has a = 255 and e = 255, so it lands
  // here and shows 0x0000FF.
  if (a > 112) return {s & 0xFFFFFF, winapi::R2_MASKPEN};
  // The operation inverts the pen before the OR, so the inverted selection colour is passed to get
  // fill OR selection.
  if (c > 128 && b >= 192) return {(s ^ 0xFFFFFF) & 0xFFFFFF, winapi::R2_MERGENOTPEN};
  // With a black pen, the first operation paints white lines on a dark fill and the second black
  // lines on a light one.
  return {0x000000, sum <= 384 ? winapi::R2_MERGENOTPEN : winapi::R2_MASKPEN};
}

void MakeSelectionHatchBrush(winapi::HDC dc, std::uint32_t fill, winapi::HBRUSH* brush) {
  const SelectionHatch hatch = ChooseSelectionHatch(fill, SketchSelectionColor(CurrentSketch));
  *brush = winapi::CreateHatchBrush(winapi::HS_DIAGCROSS, hatch.color);
  // The operation stays set on the context after the return, and the brush passes to the caller.
  winapi::SetROP2(dc, hatch.rop2);
}

namespace {

PenKind ObjectPenKind(const DrawingPort* port, std::uint32_t color, std::uint8_t drawFlags, std::int32_t lineStyle,
                      bool blendTraceCopies) {
  color = ObjectPenColor(port, color, drawFlags, blendTraceCopies);
  std::int32_t width = 0;
  // A scale of 10 gives width 4. Printers skip this and keep 0 unless the line is thick.
  if (ScaledDrawing.scaledDrawing && !ScaledDrawing.printer) width = static_cast<std::int32_t>(ScaledDrawing.scale / 3 + 1);
  if (lineStyle == kLineThick) width = ScaledDrawing.scaledDrawing ? DisplayMetrics.thickLineWidth : 3;
  int style = winapi::PS_SOLID;
  // Tested before dashing, so a dashed tool target gets a solid pen of width 2 or more.
  if (drawFlags & kDrawToolTarget) {
    width += 2;
  } else if (lineStyle == kLineDashed) {
    // CreatePen honours a dotted style only for pens at most one unit wide.
    style = winapi::PS_DOT;
    width = 0;  // dashed objects are hairlines, also in scaled passes
  }
  Renderer.smoothPenColor = color;
  SetPenWidthForGdiplus(width);
  Renderer.smoothPenDashed = lineStyle == kLineDashed ? 1 : 0;
  return PenKind{style, width, color};
}

}  // namespace

winapi::HPEN CreateObjectPen(const DrawingPort* port, std::uint32_t color, std::uint8_t drawFlags,
                             std::int32_t lineStyle, bool blendTraceCopies) {
  const PenKind kind = ObjectPenKind(port, color, drawFlags, lineStyle, blendTraceCopies);
  return winapi::CreatePen(kind.style, kind.width, kind.color);
}

ObjectPenForDrawing::ObjectPenForDrawing(const DrawingPort* port, std::uint32_t color, std::uint8_t drawFlags,
                                         std::int32_t lineStyle, bool blendTraceCopies) {
  kind_ = ObjectPenKind(port, color, drawFlags, lineStyle, blendTraceCopies);
  // Settled once, so pen() and the destructor agree on who owns the pen even if the scaled pass
  // ends in between.
  owned_ = ScaledDrawing.scaledDrawing != 0;
}

winapi::HPEN ObjectPenForDrawing::pen() const {
  // A flag of its own marks the attempt, so a failed creation returns null again instead of being
  // retried.
  if (!made_) {
    pen_ = owned_ ? winapi::CreatePen(kind_.style, kind_.width, kind_.color) : KeptPen(kind_.style, kind_.width, kind_.color);
    made_ = true;
  }
  return pen_;
}

ObjectPenForDrawing::~ObjectPenForDrawing() {
  if (owned_ && pen_) winapi::DeleteObject(pen_);
}


void SetPenWidthForGdiplus(std::int32_t width) {
  Renderer.penWidth = width;
  // A GDI pen of width 0 still draws one pixel, so the smoothed pen gets 1.0 to match.
  Renderer.smoothPenWidth = width == 0 ? 1.0f : static_cast<float>(width);
}
std::int32_t GetPenWidthForGdiplus() { return Renderer.penWidth; }
void SetSamplePenStyle(std::int32_t style) {
  Renderer.samplePenStyle = style;
  // Replaces the dashing that the last object pen left in Renderer; the later call wins.
  Renderer.smoothPenDashed = style != 0 ? 1 : 0;
}
std::int32_t GetSamplePenStyle() { return Renderer.samplePenStyle; }
// The range keeps both weights in DimColor from going negative.
void SetDimLevel(std::int32_t level) { Renderer.dimLevel = std::clamp(level, 0, kMostDimLevel); }
std::int32_t GetDimLevel() { return Renderer.dimLevel; }
