// Erasing an area before a redraw, the bases of interiors on coloured backgrounds, the bracket
// of every redraw (with the smoothing decision) and scrolling.
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "core/model/sketch/preferences.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/graph/construction_rules.h"
#include "core/model/sketch/object_record.h"
#include "core/model/drawing/print_scaling.h"
#include "core/model/sketch/sketch_record.h"
#include "core/model/graph/sketches.h"
#include "core/model/drawing/traces.h"
#include "core/services/views.h"
#include "platform/ports/drawing_ports.h"
#include "platform/ports/smoothing_governor.h"
#include "platform/ports/smoothing_surfaces.h"

namespace {

// Tracks which port shows which sketch and brackets a redraw: BeginPortUpdate erases the area and
// may attach a smoothing surface, EndPortUpdate frees it. Erasing also chooses the DC that the
// drawing goes to, so it has to come first. On a coloured background, interiors first get a white
// or black base for fillRop2 to combine with. Much of the work reads the global CurrentSketch, so
// the functions that switch it put the caller's value back.
constexpr std::uint32_t kWhite = 0xFFFFFF;
constexpr std::uint32_t kBlack = 0x000000;

void FillWithColor(winapi::HDC dc, int left, int top, int width, int height, std::uint32_t color) {
  winapi::HBRUSH brush = winapi::CreateSolidBrush(color);
  if (!brush) return;
  winapi::HBRUSH previous = winapi::SelectObject(dc, brush);
  winapi::PatBlt(dc, left, top, width, height, winapi::PATCOPY);
  winapi::SelectObject(dc, previous);
  winapi::DeleteObject(brush);
}

void FillShortRect(winapi::HDC dc, const ShortRect& r, std::uint32_t color) {
  FillWithColor(dc, r.left, r.top, r.right - r.left, r.bottom - r.top, color);
}

struct SketchPort {
  SketchRecord* sketch;
  DrawingPort* port;
};
std::vector<SketchPort>& SketchPorts() {
  static std::vector<SketchPort> ports;
  return ports;
}

SketchPortLeavingHook PortLeaving = nullptr;

}  // namespace

void SetSketchPortLeavingHook(SketchPortLeavingHook hook) { PortLeaving = hook; }

// A port belongs to one sketch at a time, though a sketch may have several ports. Repeating a
// known pair changes nothing; a new pairing first drops the port's old entry, which reports the
// old sketch to the leaving hook.
void RegisterSketchPort(SketchRecord* sketch, DrawingPort* port) {
  for (const SketchPort& each : SketchPorts()) {
    if (each.port == port && each.sketch == sketch) return;
  }
  UnregisterSketchPort(port);
  SketchPorts().push_back({sketch, port});
}

// With several ports on one sketch, the earliest registered wins; null means none.
DrawingPort* RegisteredSketchPort(SketchRecord* sketch) {
  for (const SketchPort& each : SketchPorts()) {
    if (each.sketch == sketch) return each.port;
  }
  return nullptr;
}

void UnregisterSketchPort(DrawingPort* port) {
  auto& ports = SketchPorts();
  // The hook runs while the list is being walked and before the entry goes, so it still finds the
  // port registered. It must not register or unregister ports itself, as that would invalidate the
  // loop.
  if (PortLeaving != nullptr) {
    for (const SketchPort& each : ports) {
      if (each.port == port) PortLeaving(each.sketch);
    }
  }
  ports.erase(std::remove_if(ports.begin(), ports.end(), [port](const SketchPort& p) { return p.port == port; }),
              ports.end());
}

void StepCurrentSketchTraceFading() {
  if (CurrentSketch == nullptr) return;
  bool stillFading = false;
  for (const SketchPort& p : SketchPorts()) {
    if (p.sketch != CurrentSketch) continue;
    FadeTraceLayerStep(p.port);
    stillFading = stillFading || p.port->fadeCount > 0;
  }
  // With no passes left on any of the sketch's ports, or no port showing it, the traces themselves
  // are erased.
  if (!stillFading) EraseTraces(CurrentSketch);
}

std::int32_t RedrawAllSketchesForSmoothing(bool onlyWhenAvailable) {
  if (onlyWhenAvailable && !GdiplusAvailable) return 0;
  ResetSmoothingGovernor();
  SketchRecord* saved = CurrentSketch;
  for (const SketchPort& p : SketchPorts()) {
    // InvalidateSketchRect takes no sketch and works on the current one, so each registered sketch
    // takes its turn as current.
    CurrentSketch = p.sketch;
    InvalidateSketchRect(nullptr);
  }
  CurrentSketch = saved;
  InvalidateFrontSketchViews(0);
  return 1;
}

void PaintInteriorBases(DrawingPort* port, const ShortRect* area, bool dark, PrintLayout* printContext) {
  SketchRecord* sketch = CurrentSketch;
  // Bases are painted into a back buffer or onto a printed page; a port drawn straight to its
  // window gets none.
  if (sketch == nullptr || (port->backBufferDc == nullptr && printContext == nullptr)) return;
  ObjectRecord* head = sketch->layerRings[kInteriorLayer];
  if (head == nullptr || head == kNotLinked) return;
  winapi::HDC dc = port->targetDc;
  const std::uint32_t base = dark ? kBlack : kWhite;
  winapi::HBRUSH brush = winapi::CreateSolidBrush(base);
  winapi::HPEN pen = winapi::CreatePen(winapi::PS_SOLID, 0, base);
  if (!brush || !pen) {
    if (brush) winapi::DeleteObject(brush);
    if (pen) winapi::DeleteObject(pen);
    return;
  }
  // The saved state brings back the DC's former brush and pen at RestoreDC, which has to run
  // before the deletions because GDI objects must not be deleted while selected.
  const int level = winapi::SaveDC(dc);
  winapi::SelectObject(dc, brush);
  winapi::SelectObject(dc, pen);
  // The base has to overwrite what lies beneath it; callers set the combining operation again
  // afterwards.
  port->fillRop2 = winapi::R2_COPYPEN;
  const bool pictureOnly = ScaledDrawing.scaledDrawing && !ScaledDrawing.printer;
  ShortRect covered = kEmptyShortRect;
  ObjectRecord* object = head;
  do {
    // Stepping before drawing means the head comes last, and a ring of one object is still drawn
    // once.
    object = object->ringNext;
    const bool selected = object->selectionLink != kNotLinked;
    // When a scaled drawing does not go to a printer, only selected objects get a base.
    if (object->defined && object->hidden == 0 && ShortRectsOverlap(&object->bounds, area) &&
        (selected || !pictureOnly)) {
      const ClassRow row = ActiveRules->objectClass(object->objectClass);
      const DrawRoutine draw = printContext ? row.scaledDraw : row.draw;
      if (draw) draw(port, object);
      ShortRectUnion(&object->bounds, &covered);
    }
  } while (object != head && object != nullptr && object != kNotLinked);
  winapi::RestoreDC(dc, level);
  winapi::DeleteObject(brush);
  winapi::DeleteObject(pen);
}

void ErasePortArea(DrawingPort* port, const ShortRect* area, winapi::HRGN clip) {
  const std::uint32_t background = SketchBackgroundColor(CurrentSketch);
  if (port->backBufferDc) {
    port->targetDc = port->backBufferDc;
    if (clip) winapi::SelectClipRgn(port->targetDc, clip);
    // The trace layer holds the background with the traces on it, so while traces are fading a
    // copy of it takes the place of the plain fill.
    const bool traces = CurrentSketch != nullptr && !ShortRectIsEmpty(&CurrentSketch->traceArea) && port->fadeCount > 0;
    if (traces && port->traceDc) {
      winapi::BitBlt(port->targetDc, area->left, area->top, area->right - area->left, area->bottom - area->top,
                     port->traceDc, area->left, area->top, winapi::SRCCOPY);
    } else {
      FillShortRect(port->targetDc, *area, background);
    }
    const bool dark = IsDarkBackground(background);
    // Pure white and pure black already serve as the base, so the extra painting is left out for
    // them.
    if (background != kWhite && background != kBlack) PaintInteriorBases(port, area, dark, nullptr);
    // MERGEPEN ORs a fill onto black and MASKPEN ANDs it onto white, so 0x0000FF comes out as
    // 0x0000FF on either base, while overlapping interiors mix.
    port->fillRop2 = dark ? winapi::R2_MERGEPEN : winapi::R2_MASKPEN;
  } else {
    port->targetDc = port->windowDc;
    if (clip) winapi::SelectClipRgn(port->targetDc, clip);
    FillShortRect(port->targetDc, *area, background);
  }
  // The clip region is consumed here: the DC is unclipped and the region deleted, so the caller
  // must not use it again.
  if (clip) {
    winapi::SelectClipRgn(port->targetDc, nullptr);
    winapi::DeleteObject(clip);
  }
}

void BeginPortUpdate(DrawingPort* port, const ShortRect* area, winapi::HRGN clip) {
  ErasePortArea(port, area, clip);
  const std::int32_t preference = SmoothingPreference();
  if (!port->backBufferDc || !GdiplusAvailable || preference == 0) return;
  bool smooth = preference == 2;
  // Preference 1 leaves the choice to the governor, whose deadline starts here and is checked in
  // EndPortUpdate; preference 2 smooths without timing.
  if (preference == 1) SmoothingGovernorBegin(&smooth);
  if (smooth && port->backBufferSurface == nullptr) {
    port->backBufferSurface = GdiplusSurfaceNew(port->backBufferDc);
    if (port->backBufferSurface) SetSmoothingLevel(1.0f);
  }
}

void EndPortUpdate(DrawingPort* port, const ShortRect* area) {
  if (!port->backBufferDc || !GdiplusAvailable) return;
  // The time is taken before the surfaces are freed, so the cleanup does not count against the
  // redraw.
  if (SmoothingPreference() == 1) SmoothingGovernorEnd(area);
  GdiplusSurfaceFree(port->backBufferSurface);
  GdiplusSurfaceFree(port->traceSurface);
  port->backBufferSurface = nullptr;
  port->traceSurface = nullptr;
}

// Answers 0 without a back buffer or a movement, otherwise 1 once the uncovered strips are filled
// and invalidated. In a client 400 wide, a dx of -30 uncovers columns 370 to 400 and a dx of 30
// uncovers 0 to 30.
std::int32_t ScrollPortContents(SketchRecord* sketch, DrawingPort* port, std::int32_t dx, std::int32_t dy) {
  if (!port->backBufferDc || (dx == 0 && dy == 0)) return 0;
  // The strips are added to this sketch's update rectangle; the caller's current sketch comes back.
  SketchRecord* const saved = CurrentSketch;
  CurrentSketch = sketch;
  ShortRect client;
  GetPortClientShortRect(port, &client);
  const std::int32_t width = client.right - client.left;
  const std::int32_t height = client.bottom - client.top;
  // In a 400 by 300 client, (-30, 20) counts as small, but (-250, 20) does not because 250 reaches
  // half the width.
  const bool smallDiagonal = dx != 0 && dy != 0 && std::abs(dx) < width / 2 && std::abs(dy) < height / 2;
  const bool traces = !ShortRectIsEmpty(&sketch->traceArea);
  const std::uint32_t background = SketchBackgroundColor(sketch);
  auto uncover = [&](ShortRect strip) {
    FillShortRect(port->backBufferDc, strip, background);
    if (traces && port->traceDc) FillShortRect(port->traceDc, strip, background);
    InvalidateSketchRect(&strip);
    // Updating after each strip of a small diagonal keeps the two apart; together their enclosing
    // rectangle would take in nearly the whole client. Other scrolls update once at the end.
    if (smallDiagonal) UpdateSketchViews(true);
  };
  ShortRect columns = client;
  if (dx != 0) {
    ShortRect strip = client;
    if (dx < 0) strip.left = static_cast<std::int16_t>(client.right + dx);
    else strip.right = static_cast<std::int16_t>(client.left + dx);
    uncover(strip);
    // The rows strip of a small diagonal scroll leaves out the columns just handled.
    if (dx < 0) columns.right = strip.left;
    else columns.left = strip.right;
  }
  if (dy != 0) {
    ShortRect strip = smallDiagonal ? columns : client;
    if (dy < 0) strip.top = static_cast<std::int16_t>(client.bottom + dy);
    else strip.bottom = static_cast<std::int16_t>(client.top + dy);
    uncover(strip);
  }
  if (!smallDiagonal) UpdateSketchViews(true);
  // Palette ports get their full count of dissolve passes again, so the traces fade anew after the
  // scroll.
  if (traces && port->trueColorDepth == 0) port->fadeCount = kPaletteFadePasses;
  CurrentSketch = saved;
  return 1;
}
