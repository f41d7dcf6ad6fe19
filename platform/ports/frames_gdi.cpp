// The marquee of a drag selection and the frame of a text box being placed.
#include "core/model/sketch/current_sketch.h"
#include "platform/ports/drawing_ports.h"

namespace {
constexpr int kHandleSize = 5;
}  // namespace

void DrawMarqueeRect(const ShortRect* rect, const ShortRect*, DrawingPort* port) {
  winapi::HDC dc = port->targetDc;
  winapi::HPEN pen = winapi::CreatePen(winapi::PS_DASH, 0, port->contrastColor);
  if (!pen) return;
  const int level = winapi::SaveDC(dc);
  winapi::SelectObject(dc, pen);
  winapi::SelectObject(dc, winapi::GetStockObject(winapi::NULL_BRUSH));
  // In opaque background mode GDI fills the gaps between the dashes with this colour.
  winapi::SetBkColor(dc, SketchBackgroundColor(CurrentSketch));
  // A white pen is ORed with what is there, a darker one ANDed. The other way round, white AND a
  // pixel would leave the pixel as it was and the marquee would not show.
  winapi::SetROP2(dc, (port->contrastColor & 0xFFFFFF) == 0xFFFFFF ? winapi::R2_MERGEPEN : winapi::R2_MASKPEN);
  winapi::Rectangle(dc, rect->left, rect->top, rect->right, rect->bottom);
  // Restoring the DC deselects the pen, which GDI requires before the pen is deleted.
  winapi::RestoreDC(dc, level);
  winapi::DeleteObject(pen);
}

void DrawTextBoxFrame(const ShortRect* rect, const ShortRect*, DrawingPort* port, bool withHandle) {
  winapi::HDC dc = port->targetDc;
  winapi::HPEN pen = winapi::CreatePen(winapi::PS_DOT, 0, port->contrastColor);
  winapi::HBRUSH brush = winapi::CreateSolidBrush(SketchBackgroundColor(CurrentSketch));
  if (pen && brush) {
    const int level = winapi::SaveDC(dc);
    winapi::SelectObject(dc, pen);
    // Unlike the marquee, the frame is filled, so it covers the sketch below it with the
    // background colour.
    winapi::SelectObject(dc, brush);
    winapi::SetROP2(dc, winapi::R2_COPYPEN);
    winapi::Rectangle(dc, rect->left, rect->top, rect->right, rect->bottom);
    winapi::RestoreDC(dc, level);
    if (withHandle) {
      if (winapi::HBRUSH handle = winapi::CreateSolidBrush(port->contrastColor)) {
        // FillRect leaves out the right and bottom edges, so the handle is the 5 by 5 pixels just
        // inside the corner.
        const winapi::RECT square{rect->right - kHandleSize, rect->bottom - kHandleSize, rect->right, rect->bottom};
        winapi::FillRect(dc, &square, handle);
        winapi::DeleteObject(handle);
      }
    }
  }
  // Either object may have been made without the other, so each is deleted on its own.
  if (pen) winapi::DeleteObject(pen);
  if (brush) winapi::DeleteObject(brush);
}
