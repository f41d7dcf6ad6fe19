// Segments, rays and lines: the line cut to the view, printed arrowheads where rays and lines
// leave the page, and the selection's two offset copies. Axes highlight the same way.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "core/geometry/geometry_math.h"
#include "core/model/drawing/print_scaling.h"
#include "core/model/objects/object_classes.h"
#include "core/model/objects/straight_objects.h"
#include "core/model/sketch/object_record.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/preferences.h"
#include "platform/ports/drawing_port.h"
#include "platform/render/draw_routines.h"
#include "platform/render/primitives.h"
#include "platform/render/renderer_state.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

const StraightData& Straight(const ObjectRecord* object) { return *ObjectClassData<StraightData>(object); }

// The angle from the first defining point toward the second.
double DirectionAngle(const StraightGeometry& g) {
  if (g.dh == 0) return g.dv < 0 ? -kPi / 2 : kPi / 2;
  double angle = std::atan(g.slope);
  if (g.dh < 0) angle += kPi;
  return angle;
}

ShortRect LineClipAsShort(const DrawingPort* port) {
  return ShortRect{ToShortCoordinate(port->lineClip.left), ToShortCoordinate(port->lineClip.top),
                   ToShortCoordinate(port->lineClip.right), ToShortCoordinate(port->lineClip.bottom)};
}

// Where a ray or line leaves the page, in scaled passes only: one arrowhead for a ray, two for
// a line. A dashed object's arrowheads are solid.
void DrawArrowheads(DrawingPort* port, const ObjectRecord* object, StraightKind kind) {
  if (kind != kStraightRay && kind != kStraightLine) return;
  winapi::HDC dc = port->targetDc;
  winapi::HPEN solid = nullptr;
  if (object->style == kLineDashed) {
    solid = CreateObjectPen(port, ObjectDrawColor(object), object->drawFlags, kLineThin, BlendsTraceCopies(object));
    if (solid) winapi::SelectObject(dc, solid);
  }
  const StraightGeometry& g = Straight(object).geometry;
  const RealPoint first{g.h1, g.v1}, second{g.h2, g.v2};
  const ShortRect clip = LineClipAsShort(port);
  const double angle = DirectionAngle(g);
  ShortPoint exit;
  if (RayExitPoint(first, second, g.slope, &clip, &exit)) DrawArrowhead(port, exit, angle);
  if (kind == kStraightLine && RayExitPoint(second, first, g.slope, &clip, &exit)) DrawArrowhead(port, exit, angle + kPi);
  if (solid) {
    winapi::SelectObject(dc, winapi::GetStockObject(winapi::BLACK_PEN));
    winapi::DeleteObject(solid);
  }
}

std::int32_t HighlightOffset(const ObjectRecord* object) { return object->style == kLineThick ? 3 : 2; }

// The ends of the two offset copies HighlightStraightLine draws, in the order it draws them.
void HighlightCopies(std::int32_t d, std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2,
                     std::int16_t copies[2][4]) {
  const bool moreHorizontal = std::abs(y2 - y1) < std::abs(x2 - x1);
  for (int i = 0; i < 2; ++i) {
    const std::int32_t shift = i == 0 ? d : -d;
    const std::int32_t dx = moreHorizontal ? 0 : shift, dy = moreHorizontal ? shift : 0;
    copies[i][0] = ToShortCoordinate(x1 + dx);
    copies[i][1] = ToShortCoordinate(y1 + dy);
    copies[i][2] = ToShortCoordinate(x2 + dx);
    copies[i][3] = ToShortCoordinate(y2 + dy);
  }
}

// Whether the screen's bitmap takes the lines of a straight object with the pen's look handed
// over, as DrawStraightObject and HighlightStraightLine ask.
bool HandsOverLines(const DrawingPort* port) {
  return !ScaledDrawing.scaledDrawing && Renderer.handOverLooks && !SmoothDrawingActive(port);
}

}  // namespace

void StraightObjectEndpoints(const ObjectRecord* object, float ends[4]) {
  const StraightData& data = Straight(object);
  const StraightGeometry& g = data.geometry;
  const float clipped[4] = {static_cast<float>(data.endA.h), static_cast<float>(data.endA.v), static_cast<float>(data.endB.h),
                           static_cast<float>(data.endB.v)};
  const float exact[4] = {static_cast<float>(g.h1), static_cast<float>(g.v1), static_cast<float>(g.h2),
                          static_cast<float>(g.v2)};
  const StraightKind kind = object->objectClass == kAxisClass ? kStraightAxis : StraightKindOf(object);
  for (int i = 0; i < 4; ++i) {
    switch (kind) {
      case kStraightSegment: ends[i] = exact[i]; break;
      case kStraightRay: ends[i] = i < 2 ? exact[i] : clipped[i]; break;
      default: ends[i] = clipped[i]; break;
    }
  }
}

void DrawStraightObject(DrawingPort* port, ObjectRecord* object) {
  FloatExceptionGuard guard;
  const ObjectPenForDrawing objectPen(port, ObjectDrawColor(object), object->drawFlags, object->style,
                                      BlendsTraceCopies(object));
  // On the screen's bitmap a thin solid line takes its pen's look without the pen selected (or
  // made).
  if (!ScaledDrawing.scaledDrawing && Renderer.handOverLooks && !SmoothDrawingActive(port)) {
    const StraightData& data = Straight(object);
    if (DrawClippedSolidLine(port, objectPen.kind(), data.endA.h, data.endA.v, data.endB.h, data.endB.v)) return;
  }
  const winapi::HPEN pen = objectPen.pen();
  if (!pen) return;
  {
    const DrawingSelection selection(port->targetDc, pen);
    if (SmoothDrawingActive(port)) {
      float ends[4];
      StraightObjectEndpoints(object, ends);
      DrawSmoothLine(port, ends[0], ends[1], ends[2], ends[3]);
    } else {
      const StraightData& data = Straight(object);
      DrawClippedLine(port, data.endA.h, data.endA.v, data.endB.h, data.endB.v);
    }
    if (ScaledDrawing.scaledDrawing && Preferences.printArrowheads && object->objectClass == kStraightObjectClass) {
      DrawArrowheads(port, object, StraightKindOf(object));
    }
  }
}

void HighlightStraightLine(DrawingPort* port, std::int32_t d, std::int16_t x1, std::int16_t y1, std::int16_t x2,
                           std::int16_t y2) {
  const ObjectPenForDrawing objectPen(port, SketchSelectionColor(CurrentSketch), 0, kLineThin, false);
  // The two copies, shifted across the line's main direction.
  std::int16_t copies[2][4];
  HighlightCopies(d, x1, y1, x2, y2, copies);
  // Both in one go on the screen's bitmap, which refuses them from the pen and the DC alone,
  // before drawing anything.
  if (!ScaledDrawing.scaledDrawing && Renderer.handOverLooks && DrawClippedSolidLines(port, objectPen.kind(), copies, 2)) {
    return;
  }
  const winapi::HPEN pen = objectPen.pen();
  if (!pen) return;
  const DrawingSelection selection(port->targetDc, pen);
  for (const auto& copy : copies) DrawClippedLine(port, copy[0], copy[1], copy[2], copy[3]);
}

namespace {

// Lines gathered from a run of straight objects that share a pen, drawn together; a group the
// bitmap refuses is drawn an object at a time by draw, which finds the same refusal.
class StraightLineGroup {
 public:
  StraightLineGroup(DrawingPort* port, DrawRoutine draw) : port_(port), draw_(draw) {}
  StraightLineGroup(const StraightLineGroup&) = delete;
  StraightLineGroup& operator=(const StraightLineGroup&) = delete;

  // Room for the object's lines with this pen, the group drawn first where it has another pen
  // or is full.
  void Begin(const PenKind& pen, int lines) {
    if (objects_ != 0 && (pen.style != pen_.style || pen.width != pen_.width || pen.color != pen_.color ||
                          lines_ + lines > kMostLines || objects_ == kMostObjects)) {
      Flush();
    }
    pen_ = pen;
  }
  void Add(ObjectRecord* object, const std::int16_t (*ends)[4], int lines) {
    for (int i = 0; i < lines; ++i) std::copy(ends[i], ends[i] + 4, ends_[lines_ + i]);
    lines_ += lines;
    grouped_[objects_++] = object;
  }
  void Flush() {
    if (objects_ != 0 && !DrawClippedSolidLines(port_, pen_, ends_, lines_)) {
      for (int i = 0; i < objects_; ++i) draw_(port_, grouped_[i]);
    }
    objects_ = 0;
    lines_ = 0;
  }

 private:
  static constexpr int kMostObjects = 64;
  static constexpr int kMostLines = 2 * kMostObjects;
  DrawingPort* port_;
  DrawRoutine draw_;
  PenKind pen_{};
  std::int16_t ends_[kMostLines][4];
  ObjectRecord* grouped_[kMostObjects];
  int objects_ = 0;
  int lines_ = 0;
};

}  // namespace

void DrawStraightRun(DrawingPort* port, ObjectRecord* const* objects, std::size_t count) {
  if (!HandsOverLines(port)) {
    for (std::size_t n = 0; n < count; ++n) DrawStraightObject(port, objects[n]);
    return;
  }
  FloatExceptionGuard guard;
  StraightLineGroup group(port, DrawStraightObject);
  for (std::size_t n = 0; n < count; ++n) {
    ObjectRecord* object = objects[n];
    const PenKind pen =
        ObjectPenForDrawing(port, ObjectDrawColor(object), object->drawFlags, object->style, BlendsTraceCopies(object))
            .kind();
    if (pen.style != winapi::PS_SOLID) {
      group.Flush();
      DrawStraightObject(port, object);
      continue;
    }
    const StraightData& data = Straight(object);
    const std::int16_t ends[1][4] = {{data.endA.h, data.endA.v, data.endB.h, data.endB.v}};
    group.Begin(pen, 1);
    group.Add(object, ends, 1);
  }
  group.Flush();
}

void HighlightStraightRun(DrawingPort* port, ObjectRecord* const* objects, std::size_t count) {
  if (!HandsOverLines(port)) {
    for (std::size_t n = 0; n < count; ++n) HighlightStraightObject(port, objects[n]);
    return;
  }
  FloatExceptionGuard guard;
  StraightLineGroup group(port, HighlightStraightObject);
  const PenKind pen = ObjectPenForDrawing(port, SketchSelectionColor(CurrentSketch), 0, kLineThin, false).kind();
  if (pen.style != winapi::PS_SOLID) {
    for (std::size_t n = 0; n < count; ++n) HighlightStraightObject(port, objects[n]);
    return;
  }
  for (std::size_t n = 0; n < count; ++n) {
    ObjectRecord* object = objects[n];
    const StraightData& data = Straight(object);
    std::int16_t copies[2][4];
    HighlightCopies(HighlightOffset(object), data.endA.h, data.endA.v, data.endB.h, data.endB.v, copies);
    group.Begin(pen, 2);
    group.Add(object, copies, 2);
  }
  group.Flush();
}

void HighlightStraightLineSmooth(DrawingPort* port, float d, float x1, float y1, float x2, float y2) {
  winapi::HPEN pen = CreateObjectPen(port, SketchSelectionColor(CurrentSketch), 0, kLineThin, false);
  if (!pen) return;
  const float dx = x2 - x1, dy = y2 - y1;
  const float length = std::sqrt(dx * dx + dy * dy);
  if (length > 0) {
    const float nx = dy / length * d, ny = -dx / length * d;
    DrawSmoothLine(port, x1 + nx, y1 + ny, x2 + nx, y2 + ny);
    DrawSmoothLine(port, x1 - nx, y1 - ny, x2 - nx, y2 - ny);
  }
  winapi::DeleteObject(pen);
}

void HighlightStraightObject(DrawingPort* port, ObjectRecord* object) {
  FloatExceptionGuard guard;
  const std::int32_t d = HighlightOffset(object);
  if (SmoothDrawingActive(port)) {
    float ends[4];
    StraightObjectEndpoints(object, ends);
    HighlightStraightLineSmooth(port, static_cast<float>(d), ends[0], ends[1], ends[2], ends[3]);
    return;
  }
  const StraightData& data = Straight(object);
  HighlightStraightLine(port, d, data.endA.h, data.endA.v, data.endB.h, data.endB.v);
}

void HighlightAxisObject(DrawingPort* port, ObjectRecord* axis) { HighlightStraightObject(port, axis); }
