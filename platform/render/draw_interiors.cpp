// Circle interiors (disks), and the selection hatch that every interior highlight shares.
#include "core/model/objects/circles.h"
#include "core/model/sketch/object_record.h"
#include "platform/ports/drawing_port.h"
#include "platform/render/draw_routines.h"
#include "platform/render/primitives.h"
#include "platform/render/renderer_state.h"

namespace {

// Draws a disk in one of two ways, both ending in the same shape routine, which paints with
// whatever brush and pen the device context holds. Normal drawing selects the object's own colour
// first, except in a copy-pen pass, where the caller's tools stay in place. Highlighting selects a
// hatch brush instead. Each path saves the context before selecting its tools and restores it
// before deleting them, because GDI won't delete a pen or brush that is still selected.
constexpr std::int32_t kDiskTargetOutline = 5;

const CircleData& Disk(const ObjectRecord* interior) { return *ObjectClassData<CircleData>(interior); }

}  // namespace

// The caller owns the returned brush, which may be null, and must restore the context before
// deleting it. Subtracting the scroll origin ties the pattern to the drawing: an origin of 120
// with a scroll of 100 gives 20.
winapi::HBRUSH SelectHatchFixedTo(DrawingPort* port, std::uint32_t fill, std::int32_t originH, std::int32_t originV) {
  winapi::HDC dc = port->targetDc;
  winapi::HBRUSH brush = nullptr;
  MakeSelectionHatchBrush(dc, fill, &brush);
  // GDI applies a new origin only to brushes selected afterwards, so this precedes SelectObject.
  winapi::SetBrushOrgEx(dc, originH - port->scrollOrigin.h, originV - port->scrollOrigin.v, nullptr);
  if (brush) winapi::SelectObject(dc, brush);
  return brush;
}

void DrawDiskShape(DrawingPort* port, ObjectRecord* interior) {
  const CircleData& disk = Disk(interior);
  FillDiskShape(port, disk.centre.h, disk.centre.v, disk.radius);
  if (!(interior->drawFlags & kDrawToolTarget)) return;
  winapi::HPEN pen = winapi::CreatePen(winapi::PS_SOLID, kDiskTargetOutline, port->toolTargetColor);
  if (!pen) return;
  winapi::HDC dc = port->targetDc;
  const int level = winapi::SaveDC(dc);
  winapi::SetROP2(dc, winapi::R2_COPYPEN);
  // With the null brush, the second drawing adds only the outline and leaves the fill intact.
  winapi::SelectObject(dc, winapi::GetStockObject(winapi::NULL_BRUSH));
  winapi::SelectObject(dc, pen);
  FillDiskShape(port, disk.centre.h, disk.centre.v, disk.radius);
  winapi::RestoreDC(dc, level);
  winapi::DeleteObject(pen);
}

void FillInteriorInOwnColour(DrawingPort* port, ObjectRecord* interior, void (*shape)(DrawingPort*, ObjectRecord*)) {
  std::uint32_t color = ObjectDrawColor(interior);
  std::int32_t rop2 = port->fillRop2;
  // Both values go in by address and may change, so the brush and pen are created afterwards.
  FillColorAndRop(&color, interior->constructionIndex == kParametricColorConstruction, interior->drawFlags, &rop2);
  winapi::HBRUSH brush = winapi::CreateSolidBrush(color);
  winapi::HPEN pen = winapi::CreatePen(winapi::PS_SOLID, 0, color);
  winapi::HDC dc = port->targetDc;
  const int level = winapi::SaveDC(dc);
  if (brush) winapi::SelectObject(dc, brush);
  if (pen) winapi::SelectObject(dc, pen);
  winapi::SetROP2(dc, rop2);
  shape(port, interior);
  winapi::RestoreDC(dc, level);
  if (pen) winapi::DeleteObject(pen);
  if (brush) winapi::DeleteObject(brush);
}

void DrawCircleInteriorObject(DrawingPort* port, ObjectRecord* interior) {
  FloatExceptionGuard guard;
  // The base pass paints with its own brush and pen.
  if (port->fillRop2 == winapi::R2_COPYPEN) {
    DrawDiskShape(port, interior);
    return;
  }
  FillInteriorInOwnColour(port, interior, DrawDiskShape);
}

void HighlightCircleInteriorObject(DrawingPort* port, ObjectRecord* interior) {
  FloatExceptionGuard guard;
  const CircleData& disk = Disk(interior);
  winapi::HDC dc = port->targetDc;
  const int level = winapi::SaveDC(dc);
  const std::uint32_t fill = ObjectDrawColor(interior);
  winapi::HBRUSH brush = SelectHatchFixedTo(port, fill, RoundToDevice(disk.centre.h), RoundToDevice(disk.centre.v));
  winapi::HPEN pen = winapi::CreatePen(winapi::PS_SOLID, 0, fill);
  if (pen) winapi::SelectObject(dc, pen);
  interior->drawFlags |= kDrawHighlighting;
  DrawDiskShape(port, interior);
  // Clears the flag even if it was set on entry.
  interior->drawFlags &= static_cast<std::uint8_t>(~kDrawHighlighting);
  winapi::RestoreDC(dc, level);
  if (pen) winapi::DeleteObject(pen);
  if (brush) winapi::DeleteObject(brush);
}
