/*
 * Replaces the drawing and view services with functions that append a DrawCall to one shared log
 * instead of drawing. Nearly all of them go through Record, which adds the current sketch and
 * scaling state to the arguments. RecordingDrawingPort's static queries then filter or count that
 * log. The log, the visible area and the window flag are global, so constructing a port resets
 * them for every port.
 */
#include "tests/support/recording_drawing_port.h"

#include <iterator>

#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/scaled_coordinates.h"
#include "core/model/sketch/sketch_record.h"
#include "core/services/drawing.h"
#include "core/services/views.h"
#include "tests/support/double_resets.h"

namespace {

ShortRect VisibleArea{0, 0, 640, 480};
bool HasWindow = true;

// Reads the globals at the moment of the call, so a test can tell which sketch and scale were in
// force even if they change later in the same pass.
void Record(DrawCallKind kind, ObjectRecord* object = nullptr, std::int32_t value = 0,
            ShortRect rect = kEmptyShortRect) {
  DrawingLog().push_back({kind, object, value, rect, CurrentSketch, ScaledDrawing.scale,
                          ScaledDrawing.scaledDrawing != 0});
}

}  // namespace

void PrintTo(DrawCallKind kind, std::ostream* out) {
  // In the order of DrawCallKind.
  static constexpr const char* kNames[] = {
      "draw",          "highlight",           "scaled draw",     "highlight pass begin", "highlight pass end",
      "begin comment", "end comment",         "page set-up",     "page end",             "trace",
      "fading step",   "views updated",       "front views invalidated", "scroll range scheduled",
      "view traces cleared", "scrolled to",     "text box frame",  "marquee frame",
  };
  // kMarqueeFrame has the value 17, so 18 names are needed. Only the count is compared: a kind
  // added after kMarqueeFrame must be named here too, and the order of the names must be kept by
  // hand.
  static_assert(std::size(kNames) == static_cast<std::size_t>(DrawCallKind::kMarqueeFrame) + 1);
  *out << kNames[static_cast<std::size_t>(kind)];
}

std::vector<DrawCall>& DrawingLog() {
  // Built on first use, so the log exists whichever source file's static initialisation touches it
  // first.
  static std::vector<DrawCall> log;
  return log;
}

namespace {

void ResetRecording() {
  DrawingLog().clear();
  VisibleArea = ShortRect{0, 0, 640, 480};
  HasWindow = true;
}
const bool kResetRegistered = RegisterDoubleReset(ResetRecording);

}  // namespace

RecordingDrawingPort::RecordingDrawingPort() { ResetRecording(); }

// Keeps repeats, and gives a null entry for each call of a kind that is recorded without an
// object, such as a page end.
std::vector<ObjectRecord*> RecordingDrawingPort::ObjectsOf(DrawCallKind kind) {
  std::vector<ObjectRecord*> objects;
  for (const DrawCall& call : DrawingLog()) {
    if (call.kind == kind) objects.push_back(call.object);
  }
  return objects;
}

std::vector<DrawCallKind> RecordingDrawingPort::Kinds() {
  std::vector<DrawCallKind> kinds;
  for (const DrawCall& call : DrawingLog()) kinds.push_back(call.kind);
  return kinds;
}

int RecordingDrawingPort::Count(DrawCallKind kind) {
  int count = 0;
  for (const DrawCall& call : DrawingLog()) count += call.kind == kind ? 1 : 0;
  return count;
}

void RecordingDrawingPort::SetVisibleArea(ShortRect area, bool hasWindow) {
  VisibleArea = area;
  HasWindow = hasWindow;
}

void RecordDrawRoutine(DrawingPort*, ObjectRecord* object) { Record(DrawCallKind::kDraw, object); }
void RecordHighlightRoutine(DrawingPort*, ObjectRecord* object) { Record(DrawCallKind::kHighlight, object); }
void RecordScaledDrawRoutine(DrawingPort*, ObjectRecord* object) {
  Record(DrawCallKind::kScaledDraw, object);
}

void SetupHighlightPass(DrawingPort*, std::int32_t layer, bool begin) {
  Record(begin ? DrawCallKind::kHighlightPassBegin : DrawCallKind::kHighlightPassEnd, nullptr, layer);
}
// The rectangle is dereferenced and copied, so it must not be null, and later changes to it do not
// alter the log.
void WriteObjectBeginComment(DrawingPort*, ObjectRecord* object, const ShortRect* rect) {
  Record(DrawCallKind::kBeginComment, object, 0, *rect);
}
void WriteObjectEndComment(DrawingPort*, ObjectRecord* object) { Record(DrawCallKind::kEndComment, object); }
void SetUpPrintedPage(DrawingPort*, PrintLayout* layout) {
  Record(DrawCallKind::kPageSetUp, nullptr, layout->pageNumber);
}
void EndPrintedPage(std::int32_t pageNumber) { Record(DrawCallKind::kPageEnd, nullptr, pageNumber); }
void DrawObjectTrace(DrawingPort*, ObjectRecord* object) { Record(DrawCallKind::kTrace, object); }
void StepCurrentSketchTraceFading() { Record(DrawCallKind::kTraceFadingStep); }

void DrawTextBoxFrame(const ShortRect* frame, const ShortRect*, DrawingPort*, bool withHandle) {
  Record(DrawCallKind::kTextBoxFrame, nullptr, withHandle ? 1 : 0, *frame);
}

void DrawMarqueeRect(const ShortRect* rect, const ShortRect*, DrawingPort*) {
  Record(DrawCallKind::kMarqueeFrame, nullptr, 0, *rect);
}

void UpdateSketchViews(bool force) { Record(DrawCallKind::kViewsUpdated, nullptr, force ? 1 : 0); }
// Not logged. Without a window it answers false and leaves the sketch's visibleArea as it was.
bool RefreshVisibleSketchArea(SketchRecord* sketch) {
  if (!HasWindow) return false;
  sketch->visibleArea = VisibleArea;
  return true;
}
void InvalidateFrontSketchViews(std::int32_t flags) {
  Record(DrawCallKind::kFrontViewsInvalidated, nullptr, flags);
}
void RedrawAllSketchesAfterSmoothingChange() {}
// The point is stored as an empty rectangle: (30, 50) gives left and right 30, top and bottom 50.
void ScrollCurrentSketchTo(ShortPoint point) {
  Record(DrawCallKind::kScrolledTo, nullptr, 0, ShortRect{point.h, point.v, point.h, point.v});
}
void ScheduleScrollRangeUpdate() { Record(DrawCallKind::kScrollRangeScheduled); }
void ClearViewTraces(ShellDocument*) { Record(DrawCallKind::kViewTracesCleared); }
