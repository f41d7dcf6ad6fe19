// The trace layer: drawing traces into it, clearing it and fading it step by step, through fade
// tables on true-colour displays and the 8x8 dissolve on palette displays.
#include <algorithm>

#include "core/model/sketch/current_sketch.h"
#include "core/model/graph/construction_rules.h"
#include "core/model/sketch/object_record.h"
#include "core/model/sketch/sketch_record.h"
#include "core/model/graph/sketches.h"
#include "core/services/drawing.h"
#include "platform/ports/drawing_ports.h"
#include "platform/ports/trace_fading.h"

namespace {

// Keeps traces in a separate DC per port and fades them there. DrawObjectTrace adds an object to
// the layer, widens traceRect and restarts the fade; FadeTraceLayerStep then works on that
// rectangle step by step until fadeCount runs out, and ClearTraceLayer resets it at once. The fade
// tables and dissolve masks are shared by all ports. Fading and clearing aim at the background of
// CurrentSketch, so the right sketch must be current.
FadeTables Tables;
DissolvePatterns Patterns;
bool PatternsBuilt = false;

winapi::RECT ToRect(const ShortRect& r) { return winapi::RECT{r.left, r.top, r.right, r.bottom}; }

void FillRectWith(winapi::HDC dc, const winapi::RECT& r, std::uint32_t color) {
  winapi::HBRUSH brush = winapi::CreateSolidBrush(color);
  if (!brush) return;
  winapi::FillRect(dc, &r, brush);
  winapi::DeleteObject(brush);
}

// The count of passes depends on the display: true colour and palette fade in different ways.
void RestartFading(DrawingPort* port) {
  port->fadeCount = port->trueColorDepth ? kTrueColorFadePasses : kPaletteFadePasses;
}

// One dissolve step with pattern k over the rectangle: its two clear pixels of every 8x8 cell
// turn black, then take the background.
void DissolveStep(DrawingPort* port, const winapi::RECT& r, std::int32_t k) {
  winapi::HDC dc = port->traceDc;
  // Monochrome rows are padded to 16 bits, so the other mask's bytes fall into the padding: k = 5
  // reads block 2 from byte 1.
  winapi::HBITMAP mono = winapi::CreateBitmap(8, 8, 1, 1, &Patterns.blocks[k / 2][k % 2]);
  winapi::HBRUSH monoBrush = mono ? winapi::CreatePatternBrush(mono) : winapi::HBRUSH();
  winapi::HDC cellDc = winapi::CreateCompatibleDC(dc);
  winapi::HBITMAP cell = winapi::CreateCompatibleBitmap(dc, 8, 8);
  if (monoBrush && cellDc && cell) {
    const int level = winapi::SaveDC(dc);
    // A monochrome brush paints clear bits in the text colour and set bits in the background
    // colour. Clear bits thus become black and set bits white, so the AND blackens two pixels per
    // cell and keeps the rest.
    winapi::SetTextColor(dc, 0x000000);
    winapi::SetBkColor(dc, 0xFFFFFF);
    winapi::SelectObject(dc, monoBrush);
    winapi::PatBlt(dc, r.left, r.top, r.right - r.left, r.bottom - r.top, 0xA000C9);  // destination AND pattern
    winapi::HBITMAP previous = winapi::SelectObject(cellDc, cell);
    winapi::SetTextColor(cellDc, 0x000000);
    winapi::SetBkColor(cellDc, 0xFFFFFF);
    const winapi::RECT whole{0, 0, 8, 8};
    FillRectWith(cellDc, whole, SketchBackgroundColor(CurrentSketch));
    winapi::HBRUSH cellPrevious = winapi::SelectObject(cellDc, monoBrush);
    // The cell keeps the background colour at the clear bits and turns black elsewhere, so the
    // later OR colours just the blackened pixels.
    winapi::PatBlt(cellDc, 0, 0, 8, 8, 0x0A0329);  // destination AND NOT pattern
    winapi::SelectObject(cellDc, cellPrevious);
    // The cell has to leave its DC before a brush is made from it.
    winapi::SelectObject(cellDc, previous);
    if (winapi::HBRUSH colorBrush = winapi::CreatePatternBrush(cell)) {
      winapi::SelectObject(dc, colorBrush);
      winapi::PatBlt(dc, r.left, r.top, r.right - r.left, r.bottom - r.top, 0xFA0089);  // destination OR pattern
      // Restoring the DC deselects both brushes, which must happen before they are deleted.
      winapi::RestoreDC(dc, level);
      winapi::DeleteObject(colorBrush);
    } else {
      winapi::RestoreDC(dc, level);
    }
  }
  if (cellDc) winapi::DeleteDC(cellDc);
  if (cell) winapi::DeleteObject(cell);
  if (monoBrush) winapi::DeleteObject(monoBrush);
  if (mono) winapi::DeleteObject(mono);
}

}  // namespace

void DrawObjectTrace(DrawingPort* port, ObjectRecord* object) {
  if (!port->traceDc) return;
  ShortRect bounds = object->bounds;
  ShortRect client;
  const winapi::HDC savedTarget = port->targetDc;
  // The object's ordinary draw routine paints the trace; redirecting targetDc is what sends it to
  // the layer.
  port->targetDc = port->traceDc;
  GetPortClientShortRect(port, &client);
  // An object outside the client gets empty bounds and so does not widen the trace rectangle.
  if (!ShortRectIntersect(&client, &bounds)) bounds = kEmptyShortRect;
  const int savedRop = winapi::SetROP2(port->traceDc, winapi::R2_COPYPEN);
  const std::uint8_t savedFlags = object->drawFlags;
  const std::uint32_t savedColour = object->colour;
  object->drawFlags = kDrawTraceCopy;
  if (const DrawRoutine draw = ActiveRules->objectClass(object->objectClass).draw) draw(port, object);
  // Flags and colour are put back after the draw routine, so leaving a trace does not alter the
  // object.
  object->drawFlags = savedFlags;
  object->colour = savedColour;
  if (savedRop) winapi::SetROP2(port->traceDc, savedRop);
  port->targetDc = savedTarget;
  if (!ShortRectIsEmpty(&bounds)) ShortRectUnion(&bounds, &port->traceRect);
  // One fade count serves the whole port, so a new trace also prolongs the older ones.
  RestartFading(port);
}

void ClearTraceLayer(DrawingPort* port) {
  if (!port->traceDc) return;
  winapi::RECT client{};
  winapi::GetClientRect(port->window, &client);
  winapi::POINT corners[] = {{client.left, client.top}, {client.right, client.bottom}};
  // The fill takes logical coordinates, so the client's device corners are converted through the
  // trace DC's mapping.
  winapi::DPtoLP(port->traceDc, corners, 2);
  FillRectWith(port->traceDc, winapi::RECT{corners[0].x, corners[0].y, corners[1].x, corners[1].y},
               SketchBackgroundColor(CurrentSketch));
  port->fadeCount = 0;
  port->fadeStepIndex = 0;
  ShortRect area;
  GetPortClientShortRect(port, &area);
  if (CurrentSketch) InvalidateSketchRect(&area);
  // With an empty rectangle, later fade steps return at once until a new trace is drawn.
  port->traceRect = kEmptyShortRect;
}

// Copies the rectangle into a bitmap whose bytes can be reached, fades them there and copies them
// back. Answers 1 on success or for an empty rectangle, 0 when a resource or a copy fails.
std::int32_t FadeRectThroughDib(DrawingPort* port, const winapi::RECT* r) {
  const int width = r->right - r->left;
  const int height = r->bottom - r->top;
  if (width <= 0 || height <= 0) return 1;
  const int bits = winapi::GetDeviceCaps(port->traceDc, winapi::BITSPIXEL);
  winapi::BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(winapi::BITMAPINFOHEADER);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = static_cast<std::uint16_t>(bits);
  // Uncompressed 16-bit pixels are 5-5-5, the layout ApplyFadeTables expects.
  info.bmiHeader.biCompression = winapi::BI_RGB;
  void* pixels = nullptr;
  winapi::HBITMAP section = winapi::CreateDIBSection(port->traceDc, &info, winapi::DIB_RGB_COLORS, &pixels, nullptr, 0);
  if (!section) return 0;
  winapi::HDC dc = winapi::CreateCompatibleDC(port->traceDc);
  if (!dc) {
    winapi::DeleteObject(section);
    return 0;
  }
  CopyDcMapping(dc, port->traceDc, false);
  winapi::HBITMAP previous = winapi::SelectObject(dc, section);
  std::int32_t result = 0;
  if (winapi::BitBlt(dc, 0, 0, width, height, port->traceDc, r->left, r->top, winapi::SRCCOPY)) {
    // GDI may batch its calls; the copy must be finished before the pixels are touched directly.
    winapi::GdiFlush();
    ApplyFadeTables(Tables, static_cast<std::uint8_t*>(pixels), width, height, bits);
    result = winapi::BitBlt(port->traceDc, r->left, r->top, width, height, dc, 0, 0, winapi::SRCCOPY) ? 1 : 0;
  }
  winapi::SelectObject(dc, previous);
  winapi::DeleteDC(dc);
  winapi::DeleteObject(section);
  return result;
}

std::int32_t FadeTraceLayerStep(DrawingPort* port) {
  if (!port->traceDc || ShortRectIsEmpty(&port->traceRect)) return 1;
  // Invalidated first, because the last step empties this rectangle below.
  InvalidateSketchRect(&port->traceRect);
  ShortRect grown = port->traceRect;
  ShortRectInset(&grown, -1, -1);
  if (port->trueColorDepth > 15) {
    // Rebuilt at each step, so a changed background or another sketch takes effect immediately.
    BuildFadeTables(SketchBackgroundColor(CurrentSketch), kFadeStrength, &Tables);
    if (port->fadeStepIndex >= kFadeBands) port->fadeStepIndex = 0;
    if (port->fadeStepIndex == 0) {
      // The rectangle is fixed for a whole pass, so traces added between steps do not shift the
      // bands. Here fadeCount falls once per pass of four steps; on palette displays it falls at
      // each step.
      port->passRect = grown;
      --port->fadeCount;
    }
    const ShortRect& pass = port->passRect;
    const int bandHeight = (pass.bottom - pass.top) / kFadeBands;
    if (bandHeight != 0) {
      winapi::RECT band = ToRect(pass);
      band.top = pass.top + port->fadeStepIndex * bandHeight;
      // The last band takes the remainder: a height of 42 gives bands of 10, 10, 10 and 12.
      band.bottom = port->fadeStepIndex == kFadeBands - 1 ? pass.bottom : band.top + bandHeight;
      FadeRectThroughDib(port, &band);
    } else if (port->fadeStepIndex == 0) {
      const winapi::RECT whole = ToRect(pass);
      FadeRectThroughDib(port, &whole);
    }
    port->fadeStepIndex = (port->fadeStepIndex + 1) % kFadeBands;
  } else {
    --port->fadeCount;
    // The masks are built at the first palette step and kept, since building them advances the
    // shared random generator.
    if (!PatternsBuilt) {
      BuildDissolvePatterns(&Patterns);
      PatternsBuilt = true;
    }
    DissolveStep(port, ToRect(port->traceRect), port->fadeStepIndex);
    port->fadeStepIndex = (port->fadeStepIndex + 1) % kDissolvePatternCount;
  }
  // The emptied rectangle stops further steps, and the zero count tells
  // StepCurrentSketchTraceFading that this port is done.
  if (port->fadeCount <= 0) {
    port->fadeCount = 0;
    port->traceRect = kEmptyShortRect;
  }
  return 1;
}
