// Loci and function plots, drawn from their sample records: point samples as a curve or as
// squares (sample_runs.h), and loci of straight objects and circles one sample at a time, each
// highlighted by a subset of its samples, and loci of polygon interiors and of arcs, sectors and
// segments.
#include <cmath>
#include <cstring>
#include <vector>

#include "core/expr/curve_samples.h"
#include "core/foundation/record_fields.h"
#include "core/model/objects/construction_tables.h"
#include "core/model/objects/curves.h"
#include "core/model/objects/object_classes.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/object_record.h"
#include "platform/ports/drawing_port.h"
#include "platform/ports/smoothing_surfaces.h"
#include "platform/render/draw_routines.h"
#include "platform/render/primitives.h"
#include "platform/render/renderer_state.h"
#include "platform/render/sample_runs.h"

namespace {


// Field offsets of the straight and circle sample records.
constexpr std::int32_t kStraightClippedEnds = 16;
// A straight record holds the two ends as four floats at 0 to 15 for smooth drawing, the clipped
// ends as two short points at 16 and 20, and this existence flag at 24.
constexpr std::int32_t kStraightExists = 24;
// A circle record starts with centre and radius as three floats, followed by these bounds as four
// shorts and the existence flag at 20. Smooth outlines use the floats, the rest the bounds.
constexpr std::int32_t kCircleBounds = 12;
constexpr std::int32_t kCircleExists = 20;
// The sample count is divided by this to get the highlight step, so about 16 samples of a long
// locus are marked.
constexpr std::int32_t kHighlightSteps = 16;

// Describes the curve's samples for DrawPointSampleList without copying them: firstSample points
// into the curve's own storage, so the list must not outlive it or be kept across a change of the
// samples. The highlight argument is the only difference between the normal and the selected
// drawing.
PointSampleList CurveSampleList(ObjectRecord* curve, bool highlight) {
  const CurveRecord* data = CurveData(curve);
  PointSampleList list{};
  list.object = curve;
  list.walk = ForEachCurveSample;
  list.datum = curve;
  list.layout = CurvePointLayout(data->sampleSize);
  list.asCurve = data->domain.discrete == 0;
  list.closed = data->domain.endKind == static_cast<std::uint32_t>(kPathClosed);
  list.highlight = highlight;
  list.isLocus = true;
  list.sampleCount = data->domain.sampleCount;
  list.firstSample = data->samples;
  list.stride = data->sampleSize;
  list.startMark = data->startMark;
  list.endMark = data->endMark;
  list.startAngle = data->startAngle;
  list.endAngle = data->endAngle;
  return list;
}

// The frame every sample kind is drawn in: the object's colour and pen, dimming for flashing and
// (for points) ghosts, the sample colours flag; restored on destruction.
class SampleFrame {
 public:
  // Builds the state in the order its parts depend on: the context is saved before anything is
  // selected, and the sample colours flag is set before it is read back for flashing. The null
  // brush keeps closed shapes hollow.
  SampleFrame(DrawingPort* port, ObjectRecord* curve, bool dimGhosts)
      : dc_(port->targetDc), dimLevel_(GetDimLevel()) {
    colour_ = ObjectDrawColor(curve);
    level_ = winapi::SaveDC(dc_);
    InitSampleColorsFlag(curve, CurveData(curve)->perSampleColour != 0);
    // With sample colours on, each sample picks its own colour, so the curve's colour cannot carry
    // the flashing look. Naming the curve as the dimmed object makes SamplePen dim each colour
    // instead.
    if (GetSampleColorsFlag() && (curve->drawFlags & kDrawFlashing)) Renderer.dimmedObject = curve;
    if (dimGhosts && (curve->drawFlags & kDrawGhost)) {
      Renderer.dimmedObject = curve;
      SetDimLevel(kGhostDimLevel);
    }
    pen_ = CreateObjectPen(port, colour_, curve->drawFlags, curve->style, BlendsTraceCopies(curve));
    if (pen_ != nullptr) winapi::SelectObject(dc_, pen_);
    winapi::SelectObject(dc_, winapi::GetStockObject(winapi::NULL_BRUSH));
  }
  // The context is restored first so that the pen is no longer selected when it is deleted. The
  // dim level returns to its earlier value, but the dimmed object becomes null and the sample
  // colours flag false whatever they were before, so these frames must not be nested.
  ~SampleFrame() {
    winapi::RestoreDC(dc_, level_);
    if (pen_ != nullptr) winapi::DeleteObject(pen_);
    Renderer.dimmedObject = nullptr;
    SetDimLevel(dimLevel_);
    SetSampleColorsFlag(false);
  }
  // A copy would restore the context and delete the pen a second time.
  SampleFrame(const SampleFrame&) = delete;
  SampleFrame& operator=(const SampleFrame&) = delete;
  std::uint32_t colour() const { return colour_; }
  winapi::HDC dc() const { return dc_; }

 private:
  winapi::HDC dc_;
  std::int32_t dimLevel_;
  std::uint32_t colour_ = 0;
  int level_ = 0;
  winapi::HPEN pen_ = nullptr;
};

// The frame of filled samples (interiors, polygons): the interior base pass fills with what the
// pass selected; the others fill in the object's colour with the port's operation.
class FilledSampleFrame {
 public:
  // The saved level is taken before the early return below, so the destructor has a matching state
  // to restore on either path. noPen drops the outline in the fill colour, but not the tool target
  // outline.
  FilledSampleFrame(DrawingPort* port, ObjectRecord* curve, bool noPen)
      : dc_(port->targetDc), dimLevel_(GetDimLevel()) {
    level_ = winapi::SaveDC(dc_);
    InitSampleColorsFlag(curve, CurveData(curve)->perSampleColour != 0);
    if (GetSampleColorsFlag() && (curve->drawFlags & kDrawFlashing)) Renderer.dimmedObject = curve;
    if (port->fillRop2 == winapi::R2_COPYPEN) {
      // With the flag off, samples do not select brushes of their own, and the brush chosen for
      // the pass stays in use for all of them. Brush and pen remain null here, so the destructor
      // deletes neither.
      SetSampleColorsFlag(false);
      return;
    }
    std::uint32_t colour = ObjectDrawColor(curve);
    std::int32_t rop2 = port->fillRop2;
    // Takes both the colour and the operation by address and may change them, so the brush and pen
    // are made only afterwards.
    FillColorAndRop(&colour, !BlendsTraceCopies(curve), curve->drawFlags, &rop2);
    winapi::SetROP2(dc_, rop2);
    brush_ = winapi::CreateSolidBrush(colour);
    // The target outline is tested first and so wins over noPen: polygon samples, which otherwise
    // have no outline, still get one while they are the tool's target.
    if (curve->drawFlags & kDrawToolTarget) {
      pen_ = winapi::CreatePen(winapi::PS_SOLID, 2, port->toolTargetColor);
    } else if (!noPen) {
      // A pen of width 0 is one pixel wide under any scaling.
      pen_ = winapi::CreatePen(winapi::PS_SOLID, 0, colour);
    }
    if (brush_ != nullptr) winapi::SelectObject(dc_, brush_);
    // Without a pen of its own the frame selects the null pen, since a pen left over in the
    // context would outline each sample.
    winapi::SelectObject(
        dc_, pen_ != nullptr ? static_cast<winapi::HGDIOBJ>(pen_) : winapi::GetStockObject(winapi::NULL_PEN));
  }
  // Undoes the frame in the same order as SampleFrame, and likewise leaves no dimmed object and no
  // sample colours behind.
  ~FilledSampleFrame() {
    winapi::RestoreDC(dc_, level_);
    if (pen_ != nullptr) winapi::DeleteObject(pen_);
    if (brush_ != nullptr) winapi::DeleteObject(brush_);
    Renderer.dimmedObject = nullptr;
    SetDimLevel(dimLevel_);
    SetSampleColorsFlag(false);
  }
  FilledSampleFrame(const FilledSampleFrame&) = delete;
  FilledSampleFrame& operator=(const FilledSampleFrame&) = delete;

 private:
  winapi::HDC dc_;
  std::int32_t dimLevel_;
  int level_ = 0;
  winapi::HBRUSH brush_ = nullptr;
  winapi::HPEN pen_ = nullptr;
};

// A sample's own fill while samples carry colours.
class SampleBrush {
 public:
  // Lives for one sample. When inactive it touches nothing, and the sample is filled with the
  // frame's brush. withPen adds an outline in the same colour, which replaces the frame's pen for
  // this sample.
  SampleBrush(winapi::HDC dc, const std::uint8_t* record, std::int32_t colourOffset, bool active, bool withPen)
      : dc_(dc) {
    if (!active) return;
    // The low three bytes are the colour; the top byte is cleared before the value goes to
    // DimColor or GDI.
    std::uint32_t colour = ReadField<std::uint32_t>(record, colourOffset) & 0xFFFFFF;
    if (Renderer.dimmedObject != nullptr) DimColor(&colour);
    level_ = winapi::SaveDC(dc);
    brush_ = winapi::CreateSolidBrush(colour);
    if (brush_ != nullptr) winapi::SelectObject(dc, brush_);
    if (withPen) pen_ = winapi::CreatePen(winapi::PS_SOLID, 0, colour);
    if (pen_ != nullptr) winapi::SelectObject(dc, pen_);
  }
  ~SampleBrush() {
    // SaveDC returns a nonzero level on success, so 0 marks an object that was constructed
    // inactive and has nothing to undo.
    if (level_ == 0) return;
    winapi::RestoreDC(dc_, level_);
    if (pen_ != nullptr) winapi::DeleteObject(pen_);
    if (brush_ != nullptr) winapi::DeleteObject(brush_);
  }
  SampleBrush(const SampleBrush&) = delete;
  SampleBrush& operator=(const SampleBrush&) = delete;

 private:
  winapi::HDC dc_;
  int level_ = 0;
  winapi::HBRUSH brush_ = nullptr;
  winapi::HPEN pen_ = nullptr;
};

// A sample's own pen while samples carry colours; restored by the returned guard's destructor.
class SamplePen {
 public:
  // Must stay in scope until the sample has been drawn, because its destructor deselects and
  // deletes the pen. Inactive, it leaves the frame's pen in place.
  SamplePen(winapi::HDC dc, const std::uint8_t* record, std::int32_t colourOffset, bool active) : dc_(dc) {
    if (!active) return;
    std::uint32_t colour = ReadField<std::uint32_t>(record, colourOffset) & 0xFFFFFF;
    if (Renderer.dimmedObject != nullptr) DimColor(&colour);
    colour_ = colour;
    // Smooth drawing does not use the pen selected in the context; it takes its colour from the
    // renderer state, so the sample's colour has to be put there as well.
    Renderer.smoothPenColor = colour;
    level_ = winapi::SaveDC(dc);
    // Style and width come from shared settings, not from the curve, which is why the render
    // functions call SetSamplePenStyle before they start the walk.
    pen_ = winapi::CreatePen(GetSamplePenStyle(), GetPenWidthForGdiplus(), colour);
    if (pen_ != nullptr) winapi::SelectObject(dc, pen_);
  }
  ~SamplePen() {
    if (level_ == 0) return;
    winapi::RestoreDC(dc_, level_);
    if (pen_ != nullptr) winapi::DeleteObject(pen_);
  }
  SamplePen(const SamplePen&) = delete;
  SamplePen& operator=(const SamplePen&) = delete;

 private:
  winapi::HDC dc_;
  std::uint32_t colour_ = 0;
  int level_ = 0;
  winapi::HPEN pen_ = nullptr;
};

// The highlight counter: about one sample in step is highlighted, every one with step 0.
struct HighlightCounter {
  double step;
  double counter;
  // The extra 0.5 makes the first call succeed. With step 4 the counter starts at 4.5, and calls
  // 1, 4, 8 and 12 return true. A step below 1, as a short locus gives, lets every call through.
  explicit HighlightCounter(double s) : step(s), counter(s + 0.5) {}
  bool Next() {
    counter += 1;
    if (counter <= step) return false;
    counter -= step;
    return true;
  }
};

// A closed path counts one sample fewer, so that highlight steps are worked out from the open
// count.
std::int32_t OpenSampleCount(const ObjectRecord* curve) {
  const CurveRecord* data = CurveData(curve);
  const bool closed = data->domain.endKind == static_cast<std::uint32_t>(kPathClosed);
  return data->domain.sampleCount - (closed ? 1 : 0);
}

// Points drawn as points highlight about 10 samples, fewer on small loci.
double PointHighlightStep(const ObjectRecord* curve) {
  const std::int32_t width = curve->bounds.right - curve->bounds.left;
  const std::int32_t height = curve->bounds.bottom - curve->bounds.top;
  std::int32_t f = 10;
  // Both sides must be small for the count to drop, so a long thin locus keeps 10. A box of 30 by
  // 30 is under 40 and gets 5, then fails the second test against 20; one of 15 by 15 passes both
  // and gets 2. With 200 samples on an open path, 5 marks mean a step of 40.
  if (width < 4 * f && height < 4 * f) f = 5;
  if (width < 4 * f && height < 4 * f) f = 2;
  return static_cast<double>(OpenSampleCount(curve)) / f;
}

// Reaches the visitors through the walk's untyped pointer, so each visitor must be started with
// exactly this type. The counter changes as the walk goes on, so every walk needs a fresh context.
// The default counter has step 0 and lets every sample through.
struct SampleWalkContext {
  DrawingPort* port;
  ObjectRecord* curve;
  std::int32_t colourOffset;
  bool sampleColours;
  bool smooth;
  bool interior;
  HighlightCounter counter{0};
};

// Point samples.
void RenderPointSamples(DrawingPort* port, ObjectRecord* curve) {
  // Declared before the drawing call so that the pen, dimming and flags hold until the list is
  // drawn.
  SampleFrame frame(port, curve, true);
  DrawPointSampleList(port, CurveSampleList(curve, false));
}

bool HighlightPointSample(const std::uint8_t* record, void* raw) {
  auto* context = static_cast<SampleWalkContext*>(raw);
  // The word at 16 is the existence flag. It is tested first, so samples that do not exist do not
  // advance the counter and marks are spaced over the visible ones. A skipped sample returns false
  // just as a drawn one does.
  if (ReadField<std::int32_t>(record, 16) == 0 || !context->counter.Next()) return false;
  const float x = ReadField<float>(record, 0);
  const float y = ReadField<float>(record, 4);
  if (context->smooth) {
    // A 9 by 9 square centred on the sample: x = 100 covers 95.5 to 104.5.
    GdiplusFillRectangle(GdiplusSurfaceForPort(context->port), x - 4.5f, y - 4.5f, 9, 9, Renderer.smoothPenColor);
  } else {
    const std::int32_t h = RoundToDevice(x);
    const std::int32_t v = RoundToDevice(y);
    // Rectangle leaves out its right and bottom edges, so this covers 3 by 3 pixels, h - 1 to h +
    // 1.
    winapi::Rectangle(context->port->targetDc, h - 1, v - 1, h + 2, v + 2);
  }
  return false;
}

// A continuous curve is redrawn as a list in a selection pen, with the highlight flag telling the
// list drawing to treat it as such. A discrete one is walked here, and only about every step-th
// point gets a square.
void HighlightPointSamples(DrawingPort* port, ObjectRecord* curve) {
  const CurveRecord* data = CurveData(curve);
  if (data->domain.discrete == 0) {
    winapi::HDC dc = port->targetDc;
    const int level = winapi::SaveDC(dc);
    // Turned off so that the samples' own colours do not replace the selection pen.
    SetSampleColorsFlag(false);
    winapi::HPEN pen = CreateObjectPen(port, SketchSelectionColor(CurrentSketch), 0, kLineThin, false);
    if (pen != nullptr) winapi::SelectObject(dc, pen);
    DrawPointSampleList(port, CurveSampleList(curve, true));
    winapi::RestoreDC(dc, level);
    if (pen != nullptr) winapi::DeleteObject(pen);
    return;
  }
  // Colour offset 0 goes with sample colours off: HighlightPointSample reads neither.
  SampleWalkContext context{port, curve, 0, false, SmoothDrawingActive(port), false, HighlightCounter(PointHighlightStep(curve))};
  ForEachCurveSample(curve, HighlightPointSample, &context);
}

// Straight samples.
bool DrawStraightSample(const std::uint8_t* record, void* raw) {
  auto* context = static_cast<SampleWalkContext*>(raw);
  // A sample with its flag at 0 has no line to draw, so the record's ends are not read.
  if (ReadField<std::int32_t>(record, kStraightExists) == 0) return false;
  // Made before the branch because it serves both: it selects a pen for the plain line and sets
  // the smooth pen colour for the other.
  SamplePen pen(context->port->targetDc, record, context->colourOffset, context->sampleColours);
  if (context->smooth) {
    DrawSmoothLine(context->port, ReadField<float>(record, 0), ReadField<float>(record, 4), ReadField<float>(record, 8),
                   ReadField<float>(record, 12));
  } else {
    // These ends are stored already clipped as shorts, so the plain path needs no rounding, unlike
    // the float ends used above.
    const ShortPoint a = ReadField<ShortPoint>(record, kStraightClippedEnds);
    const ShortPoint b = ReadField<ShortPoint>(record, kStraightClippedEnds + 4);
    DrawClippedLine(context->port, a.h, a.v, b.h, b.v);
  }
  return false;
}

bool HighlightStraightSample(const std::uint8_t* record, void* raw) {
  auto* context = static_cast<SampleWalkContext*>(raw);
  // The order matters: a missing sample must not use up a turn of the counter.
  if (ReadField<std::int32_t>(record, kStraightExists) == 0 || !context->counter.Next()) return false;
  // Gap between the line and its highlight, wider for a thick line.
  const std::int32_t d = context->curve->style == kLineThick ? 3 : 2;
  if (context->smooth) {
    HighlightStraightLineSmooth(context->port, static_cast<float>(d), ReadField<float>(record, 0), ReadField<float>(record, 4),
                                ReadField<float>(record, 8), ReadField<float>(record, 12));
  } else {
    const ShortPoint a = ReadField<ShortPoint>(record, kStraightClippedEnds);
    const ShortPoint b = ReadField<ShortPoint>(record, kStraightClippedEnds + 4);
    HighlightStraightLine(context->port, d, a.h, a.v, b.h, b.v);
  }
  return false;
}

// Circle samples; the header's first word tells interiors from circles.
bool SampledInteriors(const ObjectRecord* curve) {
  std::int32_t interior = 0;
  // Copied byte by byte because the sampler state is raw storage whose first word means different
  // things for different sample kinds. This reading is right only for circle loci.
  std::memcpy(&interior, CurveData(curve)->samplerState, sizeof interior);
  return interior != 0;
}

// Takes one of three paths: a smooth outline from centre and radius, a filled interior, or a plain
// outline, the last two from the stored bounds. Interiors use the plain device path even when
// smooth drawing is on.
bool DrawCircleSample(const std::uint8_t* record, void* raw) {
  auto* context = static_cast<SampleWalkContext*>(raw);
  if (ReadField<std::int32_t>(record, kCircleExists) == 0) return false;
  const bool ownColour = context->sampleColours;
  winapi::HDC dc = context->port->targetDc;
  if (!context->interior && context->smooth) {
    SamplePen pen(dc, record, context->colourOffset, ownColour);
    const float r = ReadField<float>(record, 8);
    // The ellipse is given by its corner and size: centre 50 and radius 20 make a corner at 30 and
    // a size of 40.
    GdiplusDrawEllipse(GdiplusSurfaceForPort(context->port), ReadField<float>(record, 0) - r, ReadField<float>(record, 4) - r,
                       2 * r, 2 * r, Renderer.smoothPenWidth, Renderer.smoothPenColor, Renderer.smoothPenDashed != 0);
    return false;
  }
  const ShortRect bounds = ReadField<ShortRect>(record, kCircleBounds);
  if (context->interior) {
    // Asks for a pen too, so a sample with its own colour is outlined in that colour and not in
    // the frame's.
    SampleBrush brush(dc, record, context->colourOffset, ownColour, true);
    DrawEllipseOrBigCircle(dc, &bounds, true);
    return false;
  }
  SamplePen pen(dc, record, context->colourOffset, ownColour);
  DrawEllipseOrBigCircle(dc, &bounds, false);
  return false;
}

// Selects no pen or brush itself. Interiors are filled with the hatch from
// WalkUnderSelectionHatch, and outlines use what the context or the smooth pen state already
// holds. The smooth outline is drawn solid even for a dashed locus.
bool HighlightCircleSample(const std::uint8_t* record, void* raw) {
  auto* context = static_cast<SampleWalkContext*>(raw);
  if (ReadField<std::int32_t>(record, kCircleExists) == 0 || !context->counter.Next()) return false;
  const ShortRect bounds = ReadField<ShortRect>(record, kCircleBounds);
  if (!context->interior && context->smooth) {
    const float r = ReadField<float>(record, 8);
    GdiplusDrawEllipse(GdiplusSurfaceForPort(context->port), ReadField<float>(record, 0) - r, ReadField<float>(record, 4) - r,
                       2 * r, 2 * r, Renderer.smoothPenWidth, Renderer.smoothPenColor, false);
    return false;
  }
  DrawEllipseOrBigCircle(context->port->targetDc, &bounds, context->interior);
  return false;
}

// Copies the sample colours flag as it is now, so any frame or SetSampleColorsFlag call has to
// come first. The colour is taken from the last four bytes of a record: at a sample size of 32 it
// is read at offset 28.
SampleWalkContext WalkContext(DrawingPort* port, ObjectRecord* curve, double highlightStep) {
  const CurveRecord* data = CurveData(curve);
  return SampleWalkContext{port,
                           curve,
                           static_cast<std::int32_t>(data->sampleSize) - 4,
                           GetSampleColorsFlag(),
                           SmoothDrawingActive(port),
                           SampledInteriors(curve),
                           HighlightCounter(highlightStep)};
}

// Filled samples highlighted: every sample under the selection hatch (origin 0, 0), no outline.
void WalkUnderSelectionHatch(DrawingPort* port, ObjectRecord* curve, SampleVisitor visit) {
  winapi::HDC dc = port->targetDc;
  const int level = winapi::SaveDC(dc);
  // Cleared before the context copies it, since sample brushes would otherwise replace the hatch.
  SetSampleColorsFlag(false);
  winapi::HBRUSH hatch = SelectHatchFixedTo(port, ObjectDrawColor(curve), 0, 0);
  winapi::SelectObject(dc, winapi::GetStockObject(winapi::NULL_PEN));
  // Step 0 lets every sample through the counter, so the same visitors that thin out outlines mark
  // all the filled samples here.
  SampleWalkContext context = WalkContext(port, curve, 0);
  ForEachCurveSample(curve, visit, &context);
  // Takes the hatch out of the context so that it can be deleted on the next line.
  winapi::RestoreDC(dc, level);
  if (hatch != nullptr) winapi::DeleteObject(hatch);
}

void RenderStraightSamples(DrawingPort* port, ObjectRecord* curve) {
  // Must be in place before WalkContext, which copies the sample colours flag the frame sets.
  // Passing false means a ghosted locus is not dimmed here.
  SampleFrame frame(port, curve, false);
  // Set before the walk because SamplePen reads the style for each coloured sample. Dashed curves
  // use the dotted pen.
  SetSamplePenStyle(curve->style == kLineDashed ? winapi::PS_DOT : winapi::PS_SOLID);
  SampleWalkContext context = WalkContext(port, curve, 0);
  ForEachCurveSample(curve, DrawStraightSample, &context);
}

void HighlightStraightSamples(DrawingPort* port, ObjectRecord* curve) {
  // An open locus of 160 samples gives step 10 and so about 16 highlighted lines; with fewer than
  // 16 samples the step is below 1 and all are marked.
  SampleWalkContext context = WalkContext(port, curve, OpenSampleCount(curve) / static_cast<double>(kHighlightSteps));
  ForEachCurveSample(curve, HighlightStraightSample, &context);
}

// Outlines and interiors share one visitor but need different frames: a pen with a null brush for
// the first, a brush with a pen in the fill colour for the second. Both frames are built before
// their context, which copies the flag they set.
void RenderCircleSamples(DrawingPort* port, ObjectRecord* curve) {
  if (!SampledInteriors(curve)) {
    SampleFrame frame(port, curve, false);
    SetSamplePenStyle(curve->style == kLineDashed ? winapi::PS_DOT : winapi::PS_SOLID);
    SampleWalkContext context = WalkContext(port, curve, 0);
    ForEachCurveSample(curve, DrawCircleSample, &context);
    return;
  }
  FilledSampleFrame frame(port, curve, false);
  SampleWalkContext context = WalkContext(port, curve, 0);
  ForEachCurveSample(curve, DrawCircleSample, &context);
}

// Outlines are thinned to about 16. Interiors are all hatched, since the hatch walk passes step 0.
void HighlightCircleSamples(DrawingPort* port, ObjectRecord* curve) {
  if (!SampledInteriors(curve)) {
    SampleWalkContext context = WalkContext(port, curve, OpenSampleCount(curve) / static_cast<double>(kHighlightSteps));
    ForEachCurveSample(curve, HighlightCircleSample, &context);
    return;
  }
  WalkUnderSelectionHatch(port, curve, HighlightCircleSample);
}

// Polygon samples: the existence flag, then the vertices; the header holds their count.
std::uint32_t SampledVertexCount(const ObjectRecord* curve) {
  std::uint32_t count = 0;
  // The same header word that holds the interior flag for circle loci is the vertex count here, so
  // call this only for polygon loci.
  std::memcpy(&count, CurveData(curve)->samplerState, sizeof count);
  return count;
}

// Serves both drawing and highlighting: the brush in the context, the frame's or the hatch,
// decides which it is. Both walks use step 0, so the counter lets every existing polygon through.
bool DrawPolygonSample(const std::uint8_t* record, void* raw) {
  auto* context = static_cast<SampleWalkContext*>(raw);
  if (ReadField<std::int32_t>(record, 0) == 0 || !context->counter.Next()) return false;
  const std::uint32_t count = SampledVertexCount(context->curve);
  // The vertices are copied out of the byte record into properly typed storage. A count of 0 skips
  // the copy and passes an empty polygon on.
  std::vector<ShortPoint> vertices(count);
  if (count > 0) std::memcpy(vertices.data(), record + 4, sizeof(ShortPoint) * count);
  // No pen is asked for, so the outline, if there is one, stays the frame's tool target pen.
  SampleBrush brush(context->port->targetDc, record, context->colourOffset, context->sampleColours, false);
  FillPolygonPoints(context->port, static_cast<std::int32_t>(count), vertices.data(), false);
  return false;
}

void RenderPolygonSamples(DrawingPort* port, ObjectRecord* curve) {
  // Passing true leaves polygons without an outline unless they are the tool's target.
  FilledSampleFrame frame(port, curve, true);
  SampleWalkContext context = WalkContext(port, curve, 0);
  ForEachCurveSample(curve, DrawPolygonSample, &context);
}

void HighlightPolygonSamples(DrawingPort* port, ObjectRecord* curve) {
  WalkUnderSelectionHatch(port, curve, DrawPolygonSample);
}

// Arc samples (arc_samples.h): a straight piece's two ends, or a circular arc's centre, radius
// and angles; the header holds the traced category.
constexpr std::int32_t kArcDrawable = 8;
// This one is read as a single byte, unlike the 32-bit flag at 8: 0 means a straight piece,
// anything else a circular arc. It decides which of the two offsets below holds the shape.
constexpr std::int32_t kArcKind = 12;
constexpr std::int32_t kArcStraightEnds = 16;
constexpr std::int32_t kArcCircle = 56;
constexpr std::int32_t kPlainArcCategory = 24;
constexpr std::int32_t kSectorCategory = 26;
constexpr double kFullTurn = 6.283185307179586;

std::int32_t SampledCategory(const ObjectRecord* curve) {
  std::int32_t category = 0;
  std::memcpy(&category, CurveData(curve)->samplerState, sizeof category);
  return category;
}

// Expects a record whose kind is circular, which both callers check first. The returned stepper
// holds only the shape; the walk has not been started.
ArcStepper SampleArc(const std::uint8_t* record) {
  ArcStepper arc{};
  arc.cx = ReadField<float>(record, kArcCircle);
  arc.cy = ReadField<float>(record, kArcCircle + 4);
  arc.rx = arc.ry = ReadField<float>(record, kArcCircle + 8);
  arc.startAngle = ReadField<float>(record, kArcCircle + 12);
  arc.endAngle = ReadField<float>(record, kArcCircle + 16);
  // Angles that pass the zero direction are stored with the end below the start. From 5 to 1 the
  // end becomes 7.283, a sweep of 2.283.
  if (arc.endAngle < arc.startAngle) arc.endAngle += kFullTurn;
  return arc;
}

// The arc or straight piece of a sample in the selected pen (or the smooth pen).
void StrokeArcSample(DrawingPort* port, const std::uint8_t* record, bool smooth) {
  // The three points have fallen in line, so the piece is drawn from its stored ends and the
  // circle fields are left unread.
  if (record[kArcKind] == 0) {
    const float x1 = ReadField<float>(record, kArcStraightEnds), y1 = ReadField<float>(record, kArcStraightEnds + 4);
    const float x2 = ReadField<float>(record, kArcStraightEnds + 8), y2 = ReadField<float>(record, kArcStraightEnds + 12);
    if (smooth) {
      DrawSmoothLine(port, x1, y1, x2, y2);
    } else {
      DrawClippedLine(port, static_cast<std::int16_t>(RoundToDevice(x1)), static_cast<std::int16_t>(RoundToDevice(y1)),
                      static_cast<std::int16_t>(RoundToDevice(x2)), static_cast<std::int16_t>(RoundToDevice(y2)));
    }
    return;
  }
  ArcStepper arc = SampleArc(record);
  // Works from the float geometry and the renderer's smooth pen, which SamplePen has recoloured if
  // the samples carry colours.
  if (smooth) {
    float corner[2], size[2], start, sweep;
    ArcToGdiplusGeometry(&arc, corner, size, &start, &sweep);
    GdiplusDrawArc(GdiplusSurfaceForPort(port), corner[0], corner[1], size[0], size[1], start, sweep,
                   Renderer.smoothPenWidth, Renderer.smoothPenColor, Renderer.smoothPenDashed != 0);
    return;
  }
  winapi::RECT box;
  winapi::POINT from, to;
  // The box's last column and row are inside the arc, while Arc leaves out its right and bottom
  // edges, hence the added 1 in the call.
  if (ArcBoundsAndEnds(&arc, &box, &from, &to)) {
    // The device draws counter-clockwise on the screen: from the end point back to the start.
    winapi::Arc(port->targetDc, box.left, box.top, box.right + 1, box.bottom + 1, to.x, to.y, from.x, from.y);
    return;
  }
  // Reached when no device box and end points can be had; the arc is then drawn as short lines
  // along the stepper.
  PolylineAlongArc(port->targetDc, &arc, false);
}

void FillArcSample(DrawingPort* port, const std::uint8_t* record, bool sector) {
  if (record[kArcKind] == 0) return;  // a piece with no area
  ArcStepper arc = SampleArc(record);
  winapi::RECT box;
  winapi::POINT start, end;
  if (ArcBoundsAndEnds(&arc, &box, &start, &end)) {
    // Target colour 0 goes with false for the outline: any tool target pen for samples has already
    // been selected by the frame.
    FillSectorOrSegment(port->targetDc, 0, &box, start, end, sector, false);
  } else {
    FillArcShape(port->targetDc, 0, &arc, sector, false);
  }
}

// Used for drawing and for highlighting. The traced category, which is the same for the whole
// locus, chooses between stroking and filling, so the caller must have selected a pen or a brush
// to match.
bool DrawArcSample(const std::uint8_t* record, void* raw) {
  auto* context = static_cast<SampleWalkContext*>(raw);
  if (ReadField<std::int32_t>(record, kArcDrawable) == 0 || !context->counter.Next()) return false;
  const std::int32_t category = SampledCategory(context->curve);
  if (category == kPlainArcCategory) {
    SamplePen pen(context->port->targetDc, record, context->colourOffset, context->sampleColours);
    StrokeArcSample(context->port, record, context->smooth);
  } else {
    SampleBrush brush(context->port->targetDc, record, context->colourOffset, context->sampleColours, true);
    FillArcSample(context->port, record, category == kSectorCategory);
  }
  return false;
}

// The category picks the frame by the same test DrawArcSample makes for each record, so pen and
// brush agree with what the visitor does. Only the stroked kind needs the sample pen style.
void RenderArcSamples(DrawingPort* port, ObjectRecord* curve) {
  if (SampledCategory(curve) == kPlainArcCategory) {
    SampleFrame frame(port, curve, true);
    SetSamplePenStyle(curve->style == kLineDashed ? winapi::PS_DOT : winapi::PS_SOLID);
    SampleWalkContext context = WalkContext(port, curve, 0);
    ForEachCurveSample(curve, DrawArcSample, &context);
    return;
  }
  FilledSampleFrame frame(port, curve, false);
  SampleWalkContext context = WalkContext(port, curve, 0);
  ForEachCurveSample(curve, DrawArcSample, &context);
}

void HighlightArcSamples(DrawingPort* port, ObjectRecord* curve) {
  if (SampledCategory(curve) == kPlainArcCategory) {
    SampleWalkContext context = WalkContext(port, curve, OpenSampleCount(curve) / static_cast<double>(kHighlightSteps));
    // No frame has set the flag on this path, so the copy in the context is cleared to keep
    // SamplePen from replacing the selection look.
    context.sampleColours = false;
    ForEachCurveSample(curve, DrawArcSample, &context);
    return;
  }
  WalkUnderSelectionHatch(port, curve, DrawArcSample);
}

std::int32_t CurveSampleKind(const ObjectRecord* curve) {
  const std::int32_t sampleClass = CurveData(curve)->sampleClass;
  // The class is checked before it is used as an index. An unknown one gives kNoSampleRow, for
  // which the switches below draw nothing.
  return IsObjectClass(sampleClass) ? ObjectClassTable[sampleClass].sampleKind : kNoSampleRow;
}

bool Drawable(const ObjectRecord* curve) {
  const CurveRecord* data = CurveData(curve);
  return data->samples != nullptr && data->domain.sampleCount > 0;
}

}  // namespace

// The sample class, not the curve itself, decides which renderer runs. A curve without samples
// returns before any drawing state is touched, so the renderers can rely on at least one record.
void DrawCurve(DrawingPort* port, ObjectRecord* curve) {
  if (!Drawable(curve)) return;
  FloatExceptionGuard guard;
  switch (CurveSampleKind(curve)) {
    case kSamplePoint: RenderPointSamples(port, curve); break;
    case kSampleStraight: RenderStraightSamples(port, curve); break;
    case kSampleCircle: RenderCircleSamples(port, curve); break;
    case kSamplePolygon: RenderPolygonSamples(port, curve); break;
    case kSampleArc: RenderArcSamples(port, curve); break;
    default: break;
  }
}

// Mirrors DrawCurve case by case; a new sample kind needs an entry in both switches, or it is
// drawn without a highlight.
void HighlightCurve(DrawingPort* port, ObjectRecord* curve) {
  if (!Drawable(curve)) return;
  FloatExceptionGuard guard;
  switch (CurveSampleKind(curve)) {
    case kSamplePoint: HighlightPointSamples(port, curve); break;
    case kSampleStraight: HighlightStraightSamples(port, curve); break;
    case kSampleCircle: HighlightCircleSamples(port, curve); break;
    case kSamplePolygon: HighlightPolygonSamples(port, curve); break;
    case kSampleArc: HighlightArcSamples(port, curve); break;
    default: break;
  }
}
