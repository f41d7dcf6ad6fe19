// The marquee of a drag selection and the frame of a text box being placed.
#include "core/model/sketch/current_sketch.h"
#include "platform/ports/drawing_ports.h"

namespace {
constexpr int kHandleSize = 5;
}  // namespace

void DrawMarqueeRect(const ShortRect* rect, const ShortRect*, DrawingPort* port) {
  HDC dc = port->targetDc;
  HPEN pen = CreatePen(PS_DASH, 0, port->contrastColor);
  if (!pen) return;
  const int level = SaveDC(dc);
  SelectObject(dc, pen);
  SelectObject(dc, GetStockObject(NULL_BRUSH));
  SetBkColor(dc, SketchBackgroundColor(CurrentSketch));
  SetROP2(dc, (port->contrastColor & 0xFFFFFF) == 0xFFFFFF ? R2_MERGEPEN : R2_MASKPEN);
  Rectangle(dc, rect->left, rect->top, rect->right, rect->bottom);
  RestoreDC(dc, level);
  DeleteObject(pen);
}

void DrawTextBoxFrame(const ShortRect* rect, const ShortRect*, DrawingPort* port, bool withHandle) {
  HDC dc = port->targetDc;
  HPEN pen = CreatePen(PS_DOT, 0, port->contrastColor);
  HBRUSH brush = CreateSolidBrush(SketchBackgroundColor(CurrentSketch));
  if (pen && brush) {
    const int level = SaveDC(dc);
    SelectObject(dc, pen);
    SelectObject(dc, brush);
    SetROP2(dc, R2_COPYPEN);
    Rectangle(dc, rect->left, rect->top, rect->right, rect->bottom);
    RestoreDC(dc, level);
    if (withHandle) {
      if (HBRUSH handle = CreateSolidBrush(port->contrastColor)) {
        const RECT square{rect->right - kHandleSize, rect->bottom - kHandleSize, rect->right, rect->bottom};
        FillRect(dc, &square, handle);
        DeleteObject(handle);
      }
    }
  }
  if (pen) DeleteObject(pen);
  if (brush) DeleteObject(brush);
}
