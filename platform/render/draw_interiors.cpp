// Circle interiors (disks), and the selection hatch that every interior highlight shares.
#include "core/model/objects/circles.h"
#include "core/model/sketch/object_record.h"
#include "platform/ports/drawing_port.h"
#include "platform/render/draw_routines.h"
#include "platform/render/primitives.h"
#include "platform/render/renderer_state.h"

namespace {

constexpr std::int32_t kDiskTargetOutline = 5;

const CircleData& Disk(const ObjectRecord* interior) { return *ObjectClassData<CircleData>(interior); }

}  // namespace

HBRUSH SelectHatchFixedTo(DrawingPort* port, std::uint32_t fill, std::int32_t originH, std::int32_t originV) {
  HDC dc = port->targetDc;
  HBRUSH brush = nullptr;
  MakeSelectionHatchBrush(dc, fill, &brush);
  SetBrushOrgEx(dc, originH - port->scrollOrigin.h, originV - port->scrollOrigin.v, nullptr);
  if (brush) SelectObject(dc, brush);
  return brush;
}

void DrawDiskShape(DrawingPort* port, ObjectRecord* interior) {
  const CircleData& disk = Disk(interior);
  FillDiskShape(port, disk.centre.h, disk.centre.v, disk.radius);
  if (!(interior->drawFlags & kDrawToolTarget)) return;
  HPEN pen = CreatePen(PS_SOLID, kDiskTargetOutline, port->toolTargetColor);
  if (!pen) return;
  HDC dc = port->targetDc;
  const int level = SaveDC(dc);
  SetROP2(dc, R2_COPYPEN);
  SelectObject(dc, GetStockObject(NULL_BRUSH));
  SelectObject(dc, pen);
  FillDiskShape(port, disk.centre.h, disk.centre.v, disk.radius);
  RestoreDC(dc, level);
  DeleteObject(pen);
}

void FillInteriorInOwnColour(DrawingPort* port, ObjectRecord* interior, void (*shape)(DrawingPort*, ObjectRecord*)) {
  std::uint32_t color = ObjectDrawColor(interior);
  std::int32_t rop2 = port->fillRop2;
  FillColorAndRop(&color, interior->constructionIndex == kParametricColorConstruction, interior->drawFlags, &rop2);
  HBRUSH brush = CreateSolidBrush(color);
  HPEN pen = CreatePen(PS_SOLID, 0, color);
  HDC dc = port->targetDc;
  const int level = SaveDC(dc);
  if (brush) SelectObject(dc, brush);
  if (pen) SelectObject(dc, pen);
  SetROP2(dc, rop2);
  shape(port, interior);
  RestoreDC(dc, level);
  if (pen) DeleteObject(pen);
  if (brush) DeleteObject(brush);
}

void DrawCircleInteriorObject(DrawingPort* port, ObjectRecord* interior) {
  FloatExceptionGuard guard;
  // The base pass paints with its own brush and pen.
  if (port->fillRop2 == R2_COPYPEN) {
    DrawDiskShape(port, interior);
    return;
  }
  FillInteriorInOwnColour(port, interior, DrawDiskShape);
}

void HighlightCircleInteriorObject(DrawingPort* port, ObjectRecord* interior) {
  FloatExceptionGuard guard;
  const CircleData& disk = Disk(interior);
  HDC dc = port->targetDc;
  const int level = SaveDC(dc);
  const std::uint32_t fill = ObjectDrawColor(interior);
  HBRUSH brush = SelectHatchFixedTo(port, fill, RoundToDevice(disk.centre.h), RoundToDevice(disk.centre.v));
  HPEN pen = CreatePen(PS_SOLID, 0, fill);
  if (pen) SelectObject(dc, pen);
  interior->drawFlags |= kDrawHighlighting;
  DrawDiskShape(port, interior);
  interior->drawFlags &= static_cast<std::uint8_t>(~kDrawHighlighting);
  RestoreDC(dc, level);
  if (pen) DeleteObject(pen);
  if (brush) DeleteObject(brush);
}
