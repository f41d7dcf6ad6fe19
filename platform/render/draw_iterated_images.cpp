// Iterated images: the records the rule kept of one object, drawn the way that object's class
// draws (point squares, lines, circles and disks, polygons, arcs) through the rule's walk over the
// records (every level, or only the last one), each record in its own colour when the source is
// a parametric colour; and highlighted record by record in the selection pass's pen and brush.
// Arcs too large for the device are stepped as polylines.
#include <cstring>

#include "core/geometry/geometry_math.h"
#include "core/foundation/record_fields.h"
#include "core/model/drawing/sample_records.h"
#include "core/model/objects/iterations.h"
#include "core/model/objects/object_classes.h"
#include "core/model/sketch/object_record.h"
#include "platform/ports/drawing_port.h"
#include "platform/ports/smoothing_surfaces.h"
#include "platform/render/draw_routines.h"
#include "platform/render/arc_stepper.h"
#include "platform/render/primitives.h"
#include "platform/render/renderer_state.h"
#include "platform/render/sample_runs.h"

namespace {


constexpr std::int32_t kArcOutline = 0;
constexpr std::int32_t kArcSector = 1;
constexpr std::int32_t kArcSegment = 2;
// The sampled arc's category in the header.
constexpr std::int32_t kArcCategory = 24;
constexpr std::int32_t kSectorCategory = 26;

// One pass over an image's records.
struct ImagePass {
  DrawingPort* port;
  winapi::HDC dc;
  ObjectRecord* image;
  const IteratedImageRecord* data;
  GdiplusSurface* smooth;  // null: GDI
  bool colours;            // each record carries its colour
  bool highlight;
  bool filled;             // circle interiors, arc sectors and segments
  std::int32_t offset;     // straight highlights
  std::int32_t arcShape;   // arc records: outline, sector or segment
  std::uint32_t colour;    // smooth drawing without record colours
};

std::int32_t SampleRowOfImage(const ObjectRecord* image) {
  const ObjectRecord* source = ObjectParent(image, 0);
  if (source == nullptr || !IsObjectClass(source->objectClass)) return kNoSampleRow;
  return ObjectClassTable[source->objectClass].sampleKind;
}

std::uint32_t RecordColour(const ImagePass& pass, const std::uint8_t* record) {
  std::uint32_t colour = ReadField<std::uint32_t>(record, pass.data->recordSize - 4u);
  if (Renderer.dimmedObject != nullptr) DimColor(&colour);
  return colour;
}

// Runs draw with a brush or pen of the record's colour selected, when records carry colours.
template <typename Draw>
void InRecordColour(const ImagePass& pass, const std::uint8_t* record, bool brush, Draw draw) {
  if (!pass.colours || pass.highlight) {
    draw(pass.colour);
    return;
  }
  const std::uint32_t colour = RecordColour(pass, record);
  winapi::HGDIOBJ own = brush
                            ? winapi::HGDIOBJ(winapi::CreateSolidBrush(colour))
                            : winapi::HGDIOBJ(winapi::CreatePen(GetSamplePenStyle(), GetPenWidthForGdiplus(), colour));
  const int saved = winapi::SaveDC(pass.dc);
  if (own) winapi::SelectObject(pass.dc, own);
  draw(colour);
  winapi::RestoreDC(pass.dc, saved);
  if (own) winapi::DeleteObject(own);
}

// Point records are drawn as squares by the shared point-sample code; here they are only marked
// for the selection, each in the pass's pen and brush (or a 9 × 9 smooth square).
bool VisitPoint(void* user, const std::uint8_t* record, std::uint32_t) {
  const auto& pass = *static_cast<const ImagePass*>(user);
  if (ReadField<std::int32_t>(record, 8) == 0) return true;
  const float fx = ReadField<float>(record, 0);
  const float fy = ReadField<float>(record, 4);
  if (pass.smooth != nullptr) {
    GdiplusFillRectangle(pass.smooth, fx - 4.5f, fy - 4.5f, 9, 9, Renderer.smoothPenColor);
  } else {
    const std::int32_t x = RoundToDevice(fx);
    const std::int32_t y = RoundToDevice(fy);
    winapi::Rectangle(pass.dc, x - 1, y - 1, x + 2, y + 2);
  }
  return true;
}

bool VisitStraight(void* user, const std::uint8_t* record, std::uint32_t) {
  const auto& pass = *static_cast<const ImagePass*>(user);
  if (ReadField<std::int32_t>(record, 24) == 0) return true;
  const float x1 = ReadField<float>(record, 0), y1 = ReadField<float>(record, 4);
  const float x2 = ReadField<float>(record, 8), y2 = ReadField<float>(record, 12);
  const ShortPoint a = ReadField<ShortPoint>(record, 16);
  const ShortPoint b = ReadField<ShortPoint>(record, 20);
  if (pass.highlight) {
    if (pass.smooth != nullptr) {
      HighlightStraightLineSmooth(pass.port, static_cast<float>(pass.offset), x1, y1, x2, y2);
    } else {
      HighlightStraightLine(pass.port, pass.offset, a.h, a.v, b.h, b.v);
    }
    return true;
  }
  InRecordColour(pass, record, false, [&](std::uint32_t colour) {
    if (pass.smooth != nullptr) {
      const std::uint32_t saved = Renderer.smoothPenColor;
      Renderer.smoothPenColor = colour;
      DrawSmoothLine(pass.port, x1, y1, x2, y2);
      Renderer.smoothPenColor = saved;
    } else {
      DrawClippedLine(pass.port, a.h, a.v, b.h, b.v);
    }
  });
  return true;
}

bool VisitCircle(void* user, const std::uint8_t* record, std::uint32_t) {
  const auto& pass = *static_cast<const ImagePass*>(user);
  if (ReadField<std::int32_t>(record, 20) == 0) return true;
  const ShortRect bounds = ReadField<ShortRect>(record, 12);
  InRecordColour(pass, record, pass.filled, [&](std::uint32_t colour) {
    if (pass.smooth != nullptr && !pass.filled) {
      const float cx = ReadField<float>(record, 0), cy = ReadField<float>(record, 4), r = ReadField<float>(record, 8);
      GdiplusDrawEllipse(pass.smooth, cx - r, cy - r, 2 * r, 2 * r, Renderer.smoothPenWidth,
                         pass.highlight ? Renderer.smoothPenColor : colour, Renderer.smoothPenDashed != 0);
    } else {
      DrawEllipseOrBigCircle(pass.dc, &bounds, pass.filled);
    }
  });
  return true;
}

bool VisitPolygon(void* user, const std::uint8_t* record, std::uint32_t) {
  const auto& pass = *static_cast<const ImagePass*>(user);
  if (ReadField<std::int32_t>(record, 0) == 0) return true;
  const std::uint32_t count = ReadField<std::uint32_t>(pass.data->samplerState, 0);
  // Records keep their vertices two-byte aligned after the flag, as the polygon keeps its own.
  const auto* vertices = reinterpret_cast<const ShortPoint*>(record + 4);
  InRecordColour(pass, record, true, [&](std::uint32_t) { FillPolygonPoints(pass.port, static_cast<std::int32_t>(count), vertices, false); });
  return true;
}

// Arc records: the drawable flag at 8, the kind at 12 (0 a straight piece, its ends as floats at
// 16), for a circular arc its end points at 40 and centre, radius and angles at 56.
bool VisitArc(void* user, const std::uint8_t* record, std::uint32_t) {
  const auto& pass = *static_cast<const ImagePass*>(user);
  if (ReadField<std::int32_t>(record, 8) == 0) return true;
  const bool interior = pass.arcShape != kArcOutline;
  if (record[12] == 0) {
    if (interior) return true;  // a straight piece encloses nothing
    const float x1 = ReadField<float>(record, 16), y1 = ReadField<float>(record, 20);
    const float x2 = ReadField<float>(record, 24), y2 = ReadField<float>(record, 28);
    InRecordColour(pass, record, false, [&](std::uint32_t colour) {
      if (pass.smooth != nullptr) {
        const std::uint32_t saved = Renderer.smoothPenColor;
        if (!pass.highlight) Renderer.smoothPenColor = colour;
        DrawSmoothLine(pass.port, x1, y1, x2, y2);
        Renderer.smoothPenColor = saved;
      } else {
        DrawClippedLine(pass.port, ToShortCoordinate(x1), ToShortCoordinate(y1), ToShortCoordinate(x2),
                        ToShortCoordinate(y2));
      }
    });
    return true;
  }
  ArcStepper arc{};
  arc.cx = ReadField<float>(record, 56);
  arc.cy = ReadField<float>(record, 60);
  arc.rx = arc.ry = ReadField<float>(record, 64);
  arc.startAngle = ReadField<float>(record, 68);
  arc.endAngle = ReadField<float>(record, 72);
  if (arc.endAngle < arc.startAngle) arc.endAngle += kArcFullTurn;
  winapi::RECT rect{};
  winapi::POINT start{};
  winapi::POINT end{};
  const bool device = ArcBoundsAndEnds(&arc, &rect, &start, &end) != 0;
  InRecordColour(pass, record, interior, [&](std::uint32_t colour) {
    if (interior) {
      if (device) {
        FillSectorOrSegment(pass.dc, colour, &rect, start, end, pass.arcShape == kArcSector, false);
      } else {
        FillArcShape(pass.dc, colour, &arc, pass.arcShape == kArcSector, false);
      }
    } else if (pass.smooth != nullptr) {
      float corner[2];
      float size[2];
      float from = 0;
      float sweep = 0;
      ArcToGdiplusGeometry(&arc, corner, size, &from, &sweep);
      GdiplusDrawArc(pass.smooth, corner[0], corner[1], size[0], size[1], from, sweep, Renderer.smoothPenWidth,
                     pass.highlight ? Renderer.smoothPenColor : colour, Renderer.smoothPenDashed != 0);
    } else if (device) {
      winapi::Arc(pass.dc, rect.left, rect.top, rect.right + 1, rect.bottom + 1, end.x, end.y, start.x, start.y);
    } else {
      PolylineAlongArc(pass.dc, &arc, false);
    }
  });
  return true;
}

IterationRecordVisit VisitOfRow(std::int32_t row) {
  switch (row) {
    case kSamplePoint: return VisitPoint;
    case kSampleStraight: return VisitStraight;
    case kSampleCircle: return VisitCircle;
    case kSamplePolygon: return VisitPolygon;
    case kSampleArc: return VisitArc;
    default: return nullptr;
  }
}

ImagePass NewPass(DrawingPort* port, ObjectRecord* image, bool highlight) {
  ImagePass pass{};
  pass.port = port;
  pass.dc = port->targetDc;
  pass.image = image;
  pass.data = IteratedImageData(image);
  pass.smooth = SmoothDrawingActive(port) ? GdiplusSurfaceForPort(port) : nullptr;
  pass.highlight = highlight;
  const std::int32_t row = SampleRowOfImage(image);
  pass.filled = row == kSampleCircle && ReadField<std::int32_t>(pass.data->samplerState, 0) != 0;
  if (row == kSampleArc) {
    const std::int32_t category = ReadField<std::int32_t>(pass.data->samplerState, 0);
    pass.arcShape = category == kArcCategory ? kArcOutline : category == kSectorCategory ? kArcSector : kArcSegment;
    pass.filled = pass.arcShape != kArcOutline;
  }
  pass.offset = image->style == kLineThick ? 3 : 2;
  // Tool targets always take the tool-target colour, whatever colours the records hold.
  pass.colours = pass.data->perSampleColour != 0 && (image->drawFlags & kDrawToolTarget) == 0;
  return pass;
}

bool IsParametricImage(const ObjectRecord* image) {
  const ObjectRecord* source = ObjectParent(image, 0);
  return source != nullptr && source->constructionIndex == kParametricColorConstruction;
}

ImagePass* CurrentFill = nullptr;

void FillRecords(DrawingPort*, ObjectRecord* image) {
  ForEachIterationRecord(image, VisitOfRow(SampleRowOfImage(image)), CurrentFill);
}

}  // namespace

void DrawIteratedImage(DrawingPort* port, ObjectRecord* image) {
  FloatExceptionGuard guard;
  IteratedImageData(image)->stale = 0;
  const std::int32_t row = SampleRowOfImage(image);
  const IterationRecordVisit visit = VisitOfRow(row);
  if (visit == nullptr) return;
  ImagePass pass = NewPass(port, image, false);
  pass.colour = ObjectDrawColor(image);
  const std::int32_t level = GetDimLevel();
  if (pass.colours && (image->drawFlags & kDrawFlashing)) Renderer.dimmedObject = image;
  if (row == kSamplePoint && (image->drawFlags & kDrawGhost)) {
    Renderer.dimmedObject = image;
    SetDimLevel(kGhostDimLevel);
  }
  const bool blend = !IsParametricImage(image);
  const int saved = winapi::SaveDC(pass.dc);
  winapi::HGDIOBJ made[2] = {};
  if (row == kSamplePoint) {
    // Separate squares, drawn by the point-sample code that loci share, over this image's walk.
    made[0] = CreateObjectPen(port, pass.colour, image->drawFlags, image->style, blend);
    InitSampleColorsFlag(image, pass.data->perSampleColour != 0);
    PointSampleList list{};
    list.object = image;
    list.walk = WalkIteratedImageRecords;
    list.datum = image;
    list.layout = PointSampleLayout{8, static_cast<std::int32_t>(pass.data->recordSize) - 4, true};
    DrawPointSampleList(port, list);
    SetSampleColorsFlag(false);
  } else if (row == kSamplePolygon || pass.filled) {
    if (port->fillRop2 == winapi::R2_COPYPEN) {
      // The interior base pass paints with its own brush and pen, in no record's colour.
      pass.colours = false;
      ForEachIterationRecord(image, visit, &pass);
    } else {
      CurrentFill = &pass;
      FillInteriorInOwnColour(port, image, FillRecords);
      CurrentFill = nullptr;
    }
  } else {
    made[0] = CreateObjectPen(port, pass.colour, image->drawFlags, image->style, blend);
    if (made[0]) {
      winapi::SelectObject(pass.dc, made[0]);
      winapi::SelectObject(pass.dc, winapi::GetStockObject(winapi::NULL_BRUSH));
      ForEachIterationRecord(image, visit, &pass);
    }
  }
  winapi::RestoreDC(pass.dc, saved);
  for (winapi::HGDIOBJ object : made) {
    if (object) winapi::DeleteObject(object);
  }
  Renderer.dimmedObject = nullptr;
  SetDimLevel(level);
}

void HighlightIteratedImage(DrawingPort* port, ObjectRecord* image) {
  FloatExceptionGuard guard;
  IteratedImageData(image)->stale = 0;
  const std::int32_t row = SampleRowOfImage(image);
  const IterationRecordVisit visit = VisitOfRow(row);
  if (visit == nullptr) return;
  ImagePass pass = NewPass(port, image, true);
  pass.colours = false;
  const int saved = winapi::SaveDC(pass.dc);
  winapi::HBRUSH hatch = nullptr;
  if (row == kSamplePolygon || pass.filled) {
    hatch = SelectHatchFixedTo(port, ObjectDrawColor(image), port->scrollOrigin.h, port->scrollOrigin.v);
    winapi::SelectObject(pass.dc, winapi::GetStockObject(winapi::NULL_PEN));
    pass.smooth = nullptr;
  }
  // Points, lines and circles use the pen and brush the highlight pass selected.
  ForEachIterationRecord(image, visit, &pass);
  winapi::RestoreDC(pass.dc, saved);
  if (hatch) winapi::DeleteObject(hatch);
}
