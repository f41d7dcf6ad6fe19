// The flash of a just-completed mark group: a few frames drawn over the sketch in XOR, each one
// drawn by a change listener during the redraw that shows it and taken away by the next.
#include <algorithm>
#include <cmath>
#include <vector>

#include "core/model/drawing/change_listener.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/object_record.h"
#include "core/model/objects/points.h"
#include "core/model/sketch/sketch_record.h"
#include "core/model/sketch/sketch_tick.h"
#include "core/model/graph/sketches.h"
#include "core/services/deadlines.h"
#include "core/services/feedback.h"
#include "core/services/views.h"
#include "platform/ports/drawing_ports.h"

namespace {

constexpr std::uint32_t kFrameMilliseconds = 50;
constexpr int kOutlineStep = 4;
constexpr int kStrokeWidth = 4;
constexpr int kTickLength = 8;

struct FlashPoint {
  double h, v;
};

// What the frame being shown draws.
struct FlashFrame {
  ChangeListener listener;  // first, so that the node leads to the frame
  std::int32_t role = 0;
  std::int32_t frame = 0;
  MarkFlashFrames frames{};
  std::vector<const ObjectRecord*> objects;
  bool drawable = false;
};

// Points give their exact position; other objects give the middle of their bounds.
FlashPoint CentreOf(const ObjectRecord* object) {
  if (IsPointObject(object)) {
    const RealPoint p = PointPosition(object);
    return {p.h, p.v};
  }
  return {(object->bounds.left + object->bounds.right) / 2.0, (object->bounds.top + object->bounds.bottom) / 2.0};
}

// The range of j of the strokes and ticks of frame i: growing, then withdrawing.
void StrokeRange(const FlashFrame& f, int* first, int* last) {
  // With 10 frames and half 5, frame 1 gives 1 to 1, frame 3 gives 1 to 5 and frame 5 gives 1 to
  // 9. From there the lower end moves up: frame 6 gives 1 to 10, frame 8 gives 5 to 10 and frame
  // 10 gives 9 to 10.
  const int i = f.frame, n = f.frames.frames, h = f.frames.half;
  if (i <= h) {
    *first = 1;
    *last = 2 * i - 1;
  } else {
    *first = 2 * i - 2 * h - 1;
    *last = n;
  }
}

void Stroke(winapi::HDC dc, FlashPoint a, FlashPoint b) {
  winapi::MoveToEx(dc, static_cast<int>(a.h), static_cast<int>(a.v), nullptr);
  winapi::LineTo(dc, static_cast<int>(b.h), static_cast<int>(b.v));
}

FlashPoint Toward(FlashPoint from, FlashPoint to, double t) {
  return {from.h + (to.h - from.h) * t, from.v + (to.v - from.v) * t};
}

// Each stroke joins a point on the way from a1 to b1 with the point equally far from a2 to b2.
// Dividing by the frame count plus one keeps the strokes off both ends: with 10 frames t runs from
// 1/11 to 10/11.
void DrawStrokes(winapi::HDC dc, const FlashFrame& f, FlashPoint a1, FlashPoint a2, FlashPoint b1, FlashPoint b2) {
  int first, last;
  StrokeRange(f, &first, &last);
  for (int j = first; j <= last; ++j) {
    const double t = static_cast<double>(j) / (f.frames.frames + 1);
    Stroke(dc, Toward(a1, b1, t), Toward(a2, b2, t));
  }
}

void DrawFrame(DrawingPort* port, const FlashFrame& f) {
  if (!f.drawable) return;
  winapi::HDC dc = port->targetDc;
  const int level = winapi::SaveDC(dc);
  // R2_NOT inverts the pixels below whatever the pen's colour, so the flash shows on light and
  // dark backgrounds alike.
  winapi::SetROP2(dc, winapi::R2_NOT);
  winapi::SelectObject(dc, winapi::GetStockObject(winapi::NULL_BRUSH));
  winapi::HPEN wide = winapi::CreatePen(winapi::PS_SOLID, kStrokeWidth, 0);
  const int pulses = MarkFlashPulseCount(f.frame, f.frames);
  switch (f.role) {
    case 4: {  // a vector: a stroke one step long travels from its head to its tail
      const FlashPoint p = CentreOf(f.objects[0]), q = CentreOf(f.objects.back());
      const int steps = 2 * f.frames.frames - 1;
      // With p at 0, q at 190 and 10 frames there are 19 steps, so e is 10. Stroke 1 then runs
      // from about 172 to 182 and stroke 10 from about 8 to 18: each is 10 long, with a gap before
      // the next.
      const FlashPoint e{std::trunc((q.h - p.h) / steps), std::trunc((q.v - p.v) / steps)};
      winapi::SelectObject(dc, wide);
      DrawStrokes(dc, f, q, {q.h + e.h, q.v + e.v}, {p.h - e.h, p.v - e.v}, p);
      break;
    }
    case 13: {  // two straight objects: from the first to the second
      const ShortRect& a = f.objects[0]->bounds;
      const ShortRect& b = f.objects.back()->bounds;
      winapi::SelectObject(dc, wide);
      DrawStrokes(dc, f, {static_cast<double>(a.left), static_cast<double>(a.top)},
                  {static_cast<double>(a.right), static_cast<double>(a.bottom)},
                  {static_cast<double>(b.left), static_cast<double>(b.top)},
                  {static_cast<double>(b.right), static_cast<double>(b.bottom)});
      break;
    }
    case 17: {  // three points: the stroke turns about the third
      // The break still reaches the RestoreDC and the pen's deletion below; only the drawing is
      // skipped.
      if (f.objects.size() < 3) break;
      const FlashPoint p1 = CentreOf(f.objects[0]), p2 = CentreOf(f.objects[1]), p3 = CentreOf(f.objects[2]);
      winapi::SelectObject(dc, wide);
      // Both b ends are p3, so that end stays put while the other slides along the line from p2 to
      // p1.
      DrawStrokes(dc, f, p2, p3, p1, p3);
      break;
    }
    case 8: {  // an angle: radial ticks about the vertex from one arm to the other
      if (f.objects.size() < 3) break;
      const FlashPoint a = CentreOf(f.objects[0]), vertex = CentreOf(f.objects[1]), c = CentreOf(f.objects[2]);
      auto squared = [&](FlashPoint p) { return (p.h - vertex.h) * (p.h - vertex.h) + (p.v - vertex.v) * (p.v - vertex.v); };
      double r2 = squared(c);
      // The limits are the squares of 25 and 225 pixels. The third point's distance is the radius
      // when it lies between them, otherwise the first point's distance, held to the same limits.
      if (r2 < 625 || r2 > 50625) r2 = std::clamp(squared(a), 625.0, 50625.0);
      const double r = std::sqrt(r2);
      const double from = std::atan2(a.v - vertex.v, a.h - vertex.h);
      double sweep = std::atan2(c.v - vertex.v, c.h - vertex.h) - from;
      // Takes the shorter way round: from 170 to -170 degrees the difference is -340, which
      // becomes 20.
      if (sweep > M_PI) sweep -= 2 * M_PI;
      if (sweep < -M_PI) sweep += 2 * M_PI;
      winapi::SelectObject(dc, wide);
      int first, last;
      StrokeRange(f, &first, &last);
      for (int j = first; j <= last; ++j) {
        const double angle = from + sweep * j / (f.frames.frames + 1);
        const double cs = std::cos(angle), sn = std::sin(angle);
        // The tick is centred on the radius, reaching 4 pixels to either side.
        Stroke(dc, {vertex.h + (r - kTickLength / 2.0) * cs, vertex.v + (r - kTickLength / 2.0) * sn},
               {vertex.h + (r + kTickLength / 2.0) * cs, vertex.v + (r + kTickLength / 2.0) * sn});
      }
      break;
    }
    default: {  // k-th outline around each object's box sits 4k pixels further out
      winapi::SelectObject(dc, winapi::GetStockObject(winapi::BLACK_PEN));
      for (const ObjectRecord* object : f.objects) {
        for (int k = 1; k <= pulses; ++k) {
          const ShortRect& b = object->bounds;
          const int g = kOutlineStep * k;
          // GDI leaves out the right and bottom edge of the box, so the extra 1 makes the outline
          // equally far out on all sides.
          if (f.role == 0) winapi::Ellipse(dc, b.left - g, b.top - g, b.right + g + 1, b.bottom + g + 1);
          else winapi::Rectangle(dc, b.left - g, b.top - g, b.right + g + 1, b.bottom + g + 1);
        }
      }
    }
  }
  winapi::RestoreDC(dc, level);
  if (wide) winapi::DeleteObject(wide);
}

// The cast from node to frame holds only while the listener is the first member of FlashFrame.
void DrawMarkFrame(ChangeListener* node, ShortRect, DrawingPort* port) {
  DrawFrame(port, *reinterpret_cast<FlashFrame*>(node));
}

ShortRect FrameArea(const FlashFrame& f) {
  ShortRect area = kEmptyShortRect;
  // At most half outlines are drawn, the outermost 4 * half pixels out. For half 5 that is 20, and
  // the area grows by 4 * 6 + 8 = 32, which leaves room to spare.
  const int grow = kOutlineStep * (f.frames.half + 1) + kTickLength;
  for (const ObjectRecord* object : f.objects) {
    ShortRect b = object->bounds;
    // A negative inset grows the rectangle.
    ShortRectInset(&b, static_cast<std::int16_t>(-grow), static_cast<std::int16_t>(-grow));
    ShortRectUnion(&b, &area);
  }
  return area;
}

}  // namespace

MarkFlashFrames MarkFlashFramesOf(std::int32_t index) {
  MarkFlashFrames f{10, 5, index};
  if (index == 9 || index == 10 || index == 18 || index == 19) f = MarkFlashFrames{6, 3, index};
  switch (index) {
    case 4: f.firstSlot = 3; break;
    case 8: f.firstSlot = 6; break;
    case 13: f.firstSlot = 12; break;
    case 17: f.firstSlot = 15; break;
    default: break;
  }
  return f;
}

// Rises to half and falls again: with 10 frames the counts are 1, 2, 3, 4, 5, 5, 4, 3, 2, 1.
std::int32_t MarkFlashPulseCount(std::int32_t frame, const MarkFlashFrames& frames) {
  return frame <= frames.half ? frame : frames.frames - frame + 1;
}

// Runs the whole flash before it returns, so the listener can live on the stack, and so it must be
// removed before the end.
void FlashMarkAnimation(ObjectRecord* const* objects, std::int32_t count, std::int32_t role) {
  if (CurrentSketch == nullptr || objects == nullptr) return;
  FlashFrame frame;
  frame.role = role;
  frame.frames = MarkFlashFramesOf(role);
  for (std::int32_t i = 0; i < count; ++i) {
    if (objects[i] != nullptr) frame.objects.push_back(objects[i]);
  }
  // DrawFrame takes the first and last object without looking, so an empty list must not get past
  // here.
  if (frame.objects.empty()) return;
  AddChangeListener(&frame.listener, DrawMarkFrame, CurrentSketch);
  for (frame.frame = 1; frame.frame <= frame.frames.frames; ++frame.frame) {
    Deadline deadline = 0;
    // The deadline starts before the redraw, so drawing time counts toward the 50 milliseconds.
    DeadlineStart(&deadline, kFrameMilliseconds);
    // Tested again for each frame: if one object is undefined, that frame draws nothing but still
    // takes its time.
    frame.drawable = std::all_of(frame.objects.begin(), frame.objects.end(),
                                 [](const ObjectRecord* o) { return o->defined != 0; });
    const ShortRect area = FrameArea(frame);
    RunIdlePass();
    InvalidateSketchRect(&area);
    UpdateSketchViews(true);
    // Marks the area again after it was shown, so that the next update redraws it and takes this
    // frame away.
    InvalidateSketchRect(&area);
    while (!DeadlinePassed(deadline)) SleepTowardDeadline(deadline, kFrameMilliseconds);
  }
  // The last frame is still on screen. With drawing turned off, this update repaints its area
  // without a new one, and only then is the listener removed.
  frame.drawable = false;
  UpdateSketchViews(true);
  RemoveChangeListener(&frame.listener);
}
