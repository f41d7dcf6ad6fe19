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

FadeTables Tables;
DissolvePatterns Patterns;
bool PatternsBuilt = false;

RECT ToRect(const ShortRect& r) { return RECT{r.left, r.top, r.right, r.bottom}; }

void FillRectWith(HDC dc, const RECT& r, std::uint32_t color) {
  HBRUSH brush = CreateSolidBrush(color);
  if (!brush) return;
  FillRect(dc, &r, brush);
  DeleteObject(brush);
}

void RestartFading(DrawingPort* port) {
  port->fadeCount = port->trueColorDepth ? kTrueColorFadePasses : kPaletteFadePasses;
}

// One dissolve step with pattern k over the rectangle: its two clear pixels of every 8x8 cell
// turn black, then take the background.
void DissolveStep(DrawingPort* port, const RECT& r, std::int32_t k) {
  HDC dc = port->traceDc;
  HBITMAP mono = CreateBitmap(8, 8, 1, 1, &Patterns.blocks[k / 2][k % 2]);
  HBRUSH monoBrush = mono ? CreatePatternBrush(mono) : HBRUSH();
  HDC cellDc = CreateCompatibleDC(dc);
  HBITMAP cell = CreateCompatibleBitmap(dc, 8, 8);
  if (monoBrush && cellDc && cell) {
    const int level = SaveDC(dc);
    SetTextColor(dc, 0x000000);
    SetBkColor(dc, 0xFFFFFF);
    SelectObject(dc, monoBrush);
    PatBlt(dc, r.left, r.top, r.right - r.left, r.bottom - r.top, 0xA000C9);  // destination AND pattern
    HBITMAP previous = SelectObject(cellDc, cell);
    SetTextColor(cellDc, 0x000000);
    SetBkColor(cellDc, 0xFFFFFF);
    const RECT whole{0, 0, 8, 8};
    FillRectWith(cellDc, whole, SketchBackgroundColor(CurrentSketch));
    HBRUSH cellPrevious = SelectObject(cellDc, monoBrush);
    PatBlt(cellDc, 0, 0, 8, 8, 0x0A0329);  // destination AND NOT pattern
    SelectObject(cellDc, cellPrevious);
    SelectObject(cellDc, previous);
    if (HBRUSH colorBrush = CreatePatternBrush(cell)) {
      SelectObject(dc, colorBrush);
      PatBlt(dc, r.left, r.top, r.right - r.left, r.bottom - r.top, 0xFA0089);  // destination OR pattern
      RestoreDC(dc, level);
      DeleteObject(colorBrush);
    } else {
      RestoreDC(dc, level);
    }
  }
  if (cellDc) DeleteDC(cellDc);
  if (cell) DeleteObject(cell);
  if (monoBrush) DeleteObject(monoBrush);
  if (mono) DeleteObject(mono);
}

}  // namespace

void DrawObjectTrace(DrawingPort* port, ObjectRecord* object) {
  if (!port->traceDc) return;
  ShortRect bounds = object->bounds;
  ShortRect client;
  const HDC savedTarget = port->targetDc;
  port->targetDc = port->traceDc;
  GetPortClientShortRect(port, &client);
  if (!ShortRectIntersect(&client, &bounds)) bounds = kEmptyShortRect;
  const int savedRop = SetROP2(port->traceDc, R2_COPYPEN);
  const std::uint8_t savedFlags = object->drawFlags;
  const std::uint32_t savedColour = object->colour;
  object->drawFlags = kDrawTraceCopy;
  if (const DrawRoutine draw = ActiveRules->objectClass(object->objectClass).draw) draw(port, object);
  object->drawFlags = savedFlags;
  object->colour = savedColour;
  if (savedRop) SetROP2(port->traceDc, savedRop);
  port->targetDc = savedTarget;
  if (!ShortRectIsEmpty(&bounds)) ShortRectUnion(&bounds, &port->traceRect);
  RestartFading(port);
}

void ClearTraceLayer(DrawingPort* port) {
  if (!port->traceDc) return;
  RECT client{};
  GetClientRect(port->window, &client);
  POINT corners[] = {{client.left, client.top}, {client.right, client.bottom}};
  DPtoLP(port->traceDc, corners, 2);
  FillRectWith(port->traceDc, RECT{corners[0].x, corners[0].y, corners[1].x, corners[1].y},
               SketchBackgroundColor(CurrentSketch));
  port->fadeCount = 0;
  port->fadeStepIndex = 0;
  ShortRect area;
  GetPortClientShortRect(port, &area);
  if (CurrentSketch) InvalidateSketchRect(&area);
  port->traceRect = kEmptyShortRect;
}

std::int32_t FadeRectThroughDib(DrawingPort* port, const RECT* r) {
  const int width = r->right - r->left;
  const int height = r->bottom - r->top;
  if (width <= 0 || height <= 0) return 1;
  const int bits = GetDeviceCaps(port->traceDc, BITSPIXEL);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = static_cast<std::uint16_t>(bits);
  info.bmiHeader.biCompression = BI_RGB;
  void* pixels = nullptr;
  HBITMAP section = CreateDIBSection(port->traceDc, &info, DIB_RGB_COLORS, &pixels, nullptr, 0);
  if (!section) return 0;
  HDC dc = CreateCompatibleDC(port->traceDc);
  if (!dc) {
    DeleteObject(section);
    return 0;
  }
  CopyDcMapping(dc, port->traceDc, false);
  HBITMAP previous = SelectObject(dc, section);
  std::int32_t result = 0;
  if (BitBlt(dc, 0, 0, width, height, port->traceDc, r->left, r->top, SRCCOPY)) {
    GdiFlush();
    ApplyFadeTables(Tables, static_cast<std::uint8_t*>(pixels), width, height, bits);
    result = BitBlt(port->traceDc, r->left, r->top, width, height, dc, 0, 0, SRCCOPY) ? 1 : 0;
  }
  SelectObject(dc, previous);
  DeleteDC(dc);
  DeleteObject(section);
  return result;
}

std::int32_t FadeTraceLayerStep(DrawingPort* port) {
  if (!port->traceDc || ShortRectIsEmpty(&port->traceRect)) return 1;
  InvalidateSketchRect(&port->traceRect);
  ShortRect grown = port->traceRect;
  ShortRectInset(&grown, -1, -1);
  if (port->trueColorDepth > 15) {
    BuildFadeTables(SketchBackgroundColor(CurrentSketch), kFadeStrength, &Tables);
    if (port->fadeStepIndex >= kFadeBands) port->fadeStepIndex = 0;
    if (port->fadeStepIndex == 0) {
      port->passRect = grown;
      --port->fadeCount;
    }
    const ShortRect& pass = port->passRect;
    const int bandHeight = (pass.bottom - pass.top) / kFadeBands;
    if (bandHeight != 0) {
      RECT band = ToRect(pass);
      band.top = pass.top + port->fadeStepIndex * bandHeight;
      band.bottom = port->fadeStepIndex == kFadeBands - 1 ? pass.bottom : band.top + bandHeight;
      FadeRectThroughDib(port, &band);
    } else if (port->fadeStepIndex == 0) {
      const RECT whole = ToRect(pass);
      FadeRectThroughDib(port, &whole);
    }
    port->fadeStepIndex = (port->fadeStepIndex + 1) % kFadeBands;
  } else {
    --port->fadeCount;
    if (!PatternsBuilt) {
      BuildDissolvePatterns(&Patterns);
      PatternsBuilt = true;
    }
    DissolveStep(port, ToRect(port->traceRect), port->fadeStepIndex);
    port->fadeStepIndex = (port->fadeStepIndex + 1) % kDissolvePatternCount;
  }
  if (port->fadeCount <= 0) {
    port->fadeCount = 0;
    port->traceRect = kEmptyShortRect;
  }
  return 1;
}
