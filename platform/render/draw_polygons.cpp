// Polygon interiors: the filled vertices on the screen, combined with the interior base, and the
// selection hatch anchored at the first vertex.
#include "core/model/objects/polygons.h"
#include "core/model/sketch/object_record.h"
#include "platform/ports/drawing_port.h"
#include "platform/render/draw_routines.h"
#include "platform/render/primitives.h"
#include "platform/render/renderer_state.h"

namespace {

// The record must carry polygon data, since the pointer is dereferenced without a test.
const PolygonData& PolygonOf(const ObjectRecord* polygon) { return *ObjectClassData<PolygonData>(polygon); }

void FillVertices(DrawingPort* port, const ObjectRecord* polygon, bool targetOutline) {
  const PolygonData& data = PolygonOf(polygon);
  FillPolygonPoints(port, data.vertexCount, data.screenVertices, targetOutline);
}

}  // namespace

// In copy mode the vertices are filled with what the DC already has selected, and without a tool
// target's outline. In other modes FillInteriorInOwnColour is given the shape as a callback.
void DrawPolygonInteriorObject(DrawingPort* port, ObjectRecord* polygon) {
  FloatExceptionGuard guard;
  if (port->fillRop2 == winapi::R2_COPYPEN) {
    FillVertices(port, polygon, false);
    return;
  }
  // The lambda captures nothing, because it is passed as a plain function pointer; what it needs
  // must come through its parameters.
  FillInteriorInOwnColour(port, polygon, [](DrawingPort* target, ObjectRecord* object) {
    FillVertices(target, object, (object->drawFlags & kDrawToolTarget) != 0);
  });
}

void HighlightPolygonInteriorObject(DrawingPort* port, ObjectRecord* polygon) {
  FloatExceptionGuard guard;
  const PolygonData& data = PolygonOf(polygon);
  // The first vertex anchors the hatch below, so a polygon without vertices has to leave here.
  if (data.vertexCount == 0 || data.screenVertices == nullptr) return;
  winapi::HDC dc = port->targetDc;
  // Saved before the hatch is selected, so that the restore also undoes that selection and frees
  // the brush for deletion.
  const int level = winapi::SaveDC(dc);
  winapi::HBRUSH brush =
      SelectHatchFixedTo(port, ObjectDrawColor(polygon), data.screenVertices[0].h, data.screenVertices[0].v);
  winapi::SelectObject(dc, winapi::GetStockObject(winapi::NULL_PEN));
  polygon->drawFlags |= kDrawHighlighting;
  FillVertices(port, polygon, (polygon->drawFlags & kDrawToolTarget) != 0);
  // The bit is cleared even if it was set on entry, so the record leaves without it.
  polygon->drawFlags &= static_cast<std::uint8_t>(~kDrawHighlighting);
  winapi::RestoreDC(dc, level);
  if (brush) winapi::DeleteObject(brush);
}
