// The set-up of one printed page: its rectangle becomes the port's clip, the background and the
// interior bases are painted, and the traces are stretched onto the page.
#include <algorithm>
#include <cmath>

#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/print_layout.h"
#include "core/model/drawing/print_scaling.h"
#include "core/model/sketch/sketch_record.h"
#include "core/services/drawing.h"
#include "platform/ports/drawing_ports.h"

namespace {
// Kept between the set-up and the end of a page, for measuring text on it.
winapi::HDC PrintingPageDc;
}  // namespace

// Prepares a page in layers, each covering the one before: clip, background, interior bases, then
// the traces. The bases go through PaintInteriorBases with the layout passed along, which selects
// the scaled drawing routines. The port's targetDc must already be the printer's DC; it is
// remembered until EndPrintedPage clears it.
void SetUpPrintedPage(DrawingPort* port, PrintLayout* layout) {
  PrintingPageDc = port->targetDc;
  winapi::HDC dc = port->targetDc;
  const double scale = ScaledDrawing.scale;
  const winapi::RECT page{0, 0, layout->pageWidth, layout->pageHeight};
  port->lineClip = page;
  port->bufferRect = page;
  winapi::IntersectClipRect(dc, page.left, page.top, page.right, page.bottom);
  const std::uint32_t background = SketchBackgroundColor(CurrentSketch);
  // White needs no fill, as the paper supplies it.
  if (background != 0xFFFFFF) {
    if (winapi::HBRUSH brush = winapi::CreateSolidBrush(background)) {
      winapi::FillRect(dc, &page, brush);
      winapi::DeleteObject(brush);
    }
  }
  // The page sizes must fit 16 bits, at most 32767, to survive this conversion.
  const ShortRect area{static_cast<std::int16_t>(page.left), static_cast<std::int16_t>(page.top),
                       static_cast<std::int16_t>(page.right), static_cast<std::int16_t>(page.bottom)};
  if (background != 0xFFFFFF && background != 0) PaintInteriorBases(port, &area, ChannelSum(background) < 257, layout);
  // The same threshold of 257 picks the base above and the operation here, and the two must agree:
  // ORing onto a white base or ANDing onto a black one would lose the fill colour.
  port->fillRop2 = ChannelSum(background) < 257 ? winapi::R2_MERGEPEN : winapi::R2_MASKPEN;
  if (CurrentSketch && !ShortRectIsEmpty(&CurrentSketch->traceArea) && port->traceBitmap) {
    winapi::RECT client{};
    winapi::GetClientRect(port->window, &client);
    winapi::POINT corners[] = {{client.left, client.top}, {client.right, client.bottom}};
    // StretchBlt takes its source in logical units, so the client corners are converted from
    // device pixels first.
    winapi::DPtoLP(port->traceDc, corners, 2);
    // The origin is added before scaling: 100 with an origin of 20 and a scale of 2 lands at 240.
    auto toPage = [&](std::int32_t v, std::int16_t origin) { return RoundToDevice((v + origin) * scale); };
    const int left = toPage(corners[0].x, ScaledDrawing.origin.h), top = toPage(corners[0].y, ScaledDrawing.origin.v);
    const int right = toPage(corners[1].x, ScaledDrawing.origin.h), bottom = toPage(corners[1].y, ScaledDrawing.origin.v);
    winapi::StretchBlt(dc, left, top, right - left, bottom - top, port->traceDc, corners[0].x, corners[0].y,
                       corners[1].x - corners[0].x, corners[1].y - corners[0].y, winapi::SRCCOPY);
  }
}

void EndPrintedPage(std::int32_t) { PrintingPageDc = nullptr; }
