// Arcs and arc interiors (sectors and arc segments). An arc through three points in a line is
// drawn and highlighted as the segment it has become.
#include "core/model/objects/arcs.h"
#include "core/model/objects/object_categories.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/object_record.h"
#include "platform/ports/drawing_port.h"
#include "platform/render/draw_routines.h"
#include "platform/render/primitives.h"
#include "platform/render/renderer_state.h"

namespace {

// Arcs this short would draw as a dot or not at all.
constexpr double kShortestDrawnArc = 1.6;

// Fills in only the arc's shape; the walking fields stay zero until ArcStepperBegin runs on the
// record. The end angle is start plus sweep, and radiusOffset goes onto both radii, which is how
// the highlight gets its inner and outer arcs.
ArcStepper ArcRecordFromObject(const ObjectRecord* arc, double radiusOffset) {
  const ArcData& d = *ArcOf(arc);
  ArcStepper stepper{};
  stepper.cx = d.centre.h;
  stepper.cy = d.centre.v;
  stepper.rx = stepper.ry = d.radius + radiusOffset;
  stepper.startAngle = d.startAngle;
  stepper.endAngle = d.startAngle + d.sweep;
  return stepper;
}

// The geometry update comes before arcLength is read, and both callers build their stepper only
// after this returns, so the test and the drawing work from the same updated record. A length of
// exactly 1.6 counts as too short.
bool LongEnoughToDraw(ObjectRecord* arc) {
  ArcUpdateGeometry(arc);
  return ArcOf(arc)->arcLength > kShortestDrawnArc;
}

// Fills the array as h1, v1, h2, v2, the order in which the line routines take their arguments.
void StraightPieceEnds(const ObjectRecord* arc, float ends[4]) {
  const StraightGeometry g = StraightArcGeometry(arc);
  ends[0] = static_cast<float>(g.h1);
  ends[1] = static_cast<float>(g.v1);
  ends[2] = static_cast<float>(g.h2);
  ends[3] = static_cast<float>(g.v2);
}

void DrawStraightPiece(DrawingPort* port, ObjectRecord* arc) {
  // The kept pen on the screen, one made and deleted for pictures and pages.
  const ObjectPenForDrawing objectPen(port, ObjectDrawColor(arc), arc->drawFlags, arc->style, BlendsTraceCopies(arc));
  const winapi::HPEN pen = objectPen.pen();
  if (!pen) return;
  float ends[4];
  StraightPieceEnds(arc, ends);
  winapi::HDC dc = port->targetDc;
  // The saved state puts the former pen back before objectPen goes out of scope at the end of the
  // function. A pen must not be deleted while it is still selected into a context.
  const int level = winapi::SaveDC(dc);
  winapi::SelectObject(dc, pen);
  if (SmoothDrawingActive(port)) {
    DrawSmoothLine(port, ends[0], ends[1], ends[2], ends[3]);
  } else {
    // The plain path needs whole device coordinates in 16 bits, while the smooth path above keeps
    // the fractions.
    DrawClippedLine(port, ToShortCoordinate(ends[0]), ToShortCoordinate(ends[1]), ToShortCoordinate(ends[2]),
                    ToShortCoordinate(ends[3]));
  }
  winapi::RestoreDC(dc, level);
}

// The sector or segment with the selected brush and pen, outlined when the target outline is asked.
void FillArcInteriorShape(DrawingPort* port, const ObjectRecord* interior, bool targetOutline) {
  ArcStepper stepper = ArcRecordFromObject(interior, 0);
  const bool sector = interior->category == kArcSectorCategory;
  winapi::RECT box;
  winapi::POINT start, end;
  // When a bounding box and two end points can be had, the device fills the shape from them.
  // Otherwise the outline is built by walking the stepper, so both branches need the same arc
  // record.
  if (ArcBoundsAndEnds(&stepper, &box, &start, &end)) {
    FillSectorOrSegment(port->targetDc, port->toolTargetColor, &box, start, end, sector, targetOutline);
  } else {
    FillArcShape(port->targetDc, port->toolTargetColor, &stepper, sector, targetOutline);
  }
}

// Has the signature FillInteriorInOwnColour expects of its callback, and takes the outline choice
// from the tool target flag. The highlight calls it directly.
void FillArcInteriorWithTarget(DrawingPort* port, ObjectRecord* interior) {
  FillArcInteriorShape(port, interior, (interior->drawFlags & kDrawToolTarget) != 0);
}

}  // namespace

void DrawArcObject(DrawingPort* port, ObjectRecord* arc) {
  FloatExceptionGuard guard;
  // The straight case is settled first because it bypasses the length test and the centre and
  // radius, and draws from its two ends alone.
  if (IsStraightArc(arc)) {
    DrawStraightPiece(port, arc);
    return;
  }
  if (!LongEnoughToDraw(arc)) return;
  const ArcStepper stepper = ArcRecordFromObject(arc, 0);
  DrawCircleOrArc(port, &stepper, ObjectDrawColor(arc), arc->drawFlags, arc->style,
                  BlendsTraceCopies(arc));
}

void HighlightArcObject(DrawingPort* port, ObjectRecord* arc) {
  FloatExceptionGuard guard;
  // Distance of the highlight from the arc on either side, one more for a thick line so that the
  // marks stay clear of it. With radius 50 the two arcs have radii 52 and 48, or 53 and 47 when
  // thick.
  const std::int32_t d = arc->style == kLineThick ? 3 : 2;
  if (IsStraightArc(arc)) {
    float ends[4];
    StraightPieceEnds(arc, ends);
    if (SmoothDrawingActive(port)) {
      HighlightStraightLineSmooth(port, static_cast<float>(d), ends[0], ends[1], ends[2], ends[3]);
    } else {
      HighlightStraightLine(port, d, ToShortCoordinate(ends[0]), ToShortCoordinate(ends[1]), ToShortCoordinate(ends[2]),
                            ToShortCoordinate(ends[3]));
    }
    return;
  }
  if (!LongEnoughToDraw(arc)) return;
  const std::uint32_t selection = SketchSelectionColor(CurrentSketch);
  for (const double offset : {static_cast<double>(d), static_cast<double>(-d)}) {
    const ArcStepper stepper = ArcRecordFromObject(arc, offset);
    // Flags of 0, a thin line and no blending keep the arc's own style and state out of its
    // selection marks.
    DrawCircleOrArc(port, &stepper, selection, 0, kLineThin, false);
  }
}

void DrawArcInteriorObject(DrawingPort* port, ObjectRecord* interior) {
  FloatExceptionGuard guard;
  // In a copy-pen pass the shape is filled with the brush and pen already selected in the context,
  // and no target outline is added. Any other fill operation goes through the interior's own
  // colour.
  if (port->fillRop2 == winapi::R2_COPYPEN) {
    FillArcInteriorShape(port, interior, false);
    return;
  }
  FillInteriorInOwnColour(port, interior, FillArcInteriorWithTarget);
}

void HighlightArcInteriorObject(DrawingPort* port, ObjectRecord* interior) {
  FloatExceptionGuard guard;
  const ArcData& d = *ArcOf(interior);
  winapi::HDC dc = port->targetDc;
  const int level = winapi::SaveDC(dc);
  winapi::HBRUSH brush =
      SelectHatchFixedTo(port, ObjectDrawColor(interior), RoundToDevice(d.centre.h), RoundToDevice(d.centre.v));
  // The null pen keeps the device from outlining the hatched area.
  winapi::SelectObject(dc, winapi::GetStockObject(winapi::NULL_PEN));
  // The flag is raised only around the fill and cleared straight after, so that a later ordinary
  // draw does not see it.
  interior->drawFlags |= kDrawHighlighting;
  FillArcInteriorWithTarget(port, interior);
  interior->drawFlags &= static_cast<std::uint8_t>(~kDrawHighlighting);
  // Restoring deselects the hatch brush, which has to happen before it is deleted.
  winapi::RestoreDC(dc, level);
  if (brush) winapi::DeleteObject(brush);
}
