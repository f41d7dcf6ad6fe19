/*
 * Samples a function over a domain and maps the values to sketch pixels, for drawing and for
 * paths, and prepares the plots' domains for undo. InitFunctionPlot sets up the curve record and
 * its sample buffer, which RecomputeFunctionPlot needs before it can fill the samples and set the
 * plot's defined flag and bounds. The variable is passed through literal 0 of the function's own
 * compiled code, so plots of one function share that slot and it must be written before each
 * evaluation. A domain that runs over an angle is in radians, while the function receives the
 * angle in the sketch's unit.
 */
#include "core/expr/function_plots.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/expr/calculation_objects.h"
#include "core/expr/curve_handles.h"
#include "core/expr/expression_evaluator.h"
#include "core/model/drawing/print_scaling.h"
#include "core/model/objects/construction_tables.h"
#include "core/model/objects/coordinate_systems.h"
#include "core/model/objects/object_classes.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/preferences.h"
#include "core/model/sketch/sketch_record.h"
#include "core/model/sketch/units.h"
#include "core/services/views.h"

namespace {

constexpr std::uint32_t kFunctionParent = 0;
constexpr std::uint32_t kSystemParent = 1;
constexpr std::int32_t kPlotColourGroup = 4;
// A sample must fit the 16-bit device space.
constexpr double kLowestPixel = -32768.0;
constexpr double kHighestPixel = 32767.0;
// Grown around a plot's samples on screen; never past the edges of the device space.
constexpr std::int16_t kPlotMargin = 5;
constexpr std::int16_t kMarginLowLimit = -32763;
constexpr std::int16_t kMarginHighLimit = 32762;

ObjectRecord* const* ParentItems(const ObjectRecord* object) {
  if (PointerListLength(object->parents) == 0) return nullptr;
  return reinterpret_cast<ObjectRecord* const*>(PointerListData(object->parents));
}

// The function's code with its variable, literal 0; null when the function has none.
CompiledExpression* FunctionCode(ObjectRecord* function) {
  // Callers write the variable into literals[0] without a further test, so code without literals
  // is refused here.
  if (function == nullptr || !IsCalculationObject(function)) return nullptr;
  CompiledExpression* code = &Calculation(function)->code;
  return code->literalCount > 0 ? code : nullptr;
}

// A calculation that is not in a function form is plotted as kFormYOfX.
std::int32_t FunctionForm(const ObjectRecord* function) {
  const std::int32_t form = Calculation(function)->definition.form;
  return IsFunctionForm(form) ? form : kFormYOfX;
}

// The system's origin and scales, or null when it is undefined or not a system.
bool SystemAxes(const ObjectRecord* system, PlotAxes* axes) {
  // On failure axes is left as it was, so callers must not use it without testing the answer.
  if (system == nullptr || system->defined == 0) return false;
  const CoordinateSystemData* data = CoordinateSystemOf(system);
  if (data == nullptr) return false;
  *axes = PlotAxes{data->origin, data->unitH, data->unitV};
  return true;
}

// Rectangular (x, y) or polar (r, cos theta, sin theta) in units to sketch pixels.
RealPoint ToPixels(const PlotAxes& axes, double x, double y) {
  // Pixels count downwards while y grows upwards, hence the minus: with the origin at v 100 and 40
  // pixels per unit, y = 2 lands at v 20.
  return RealPoint{axes.scaleX * x + axes.origin.h, axes.origin.v - axes.scaleY * y};
}
RealPoint PolarToPixels(const PlotAxes& axes, double r, double cosine, double sine) {
  return ToPixels(axes, r * cosine, r * sine);
}

// The plane point of a value, with the polar angle of form 3 read in the sketch's angle unit.
RealPoint MapPlotValue(const PlotAxes& axes, std::int32_t form, double variable, double value, std::int32_t angleUnit) {
  if (form == kFormThetaOfR) {
    const double theta = AngleToRadians(value, angleUnit);
    return PolarToPixels(axes, variable, std::cos(theta), std::sin(theta));
  }
  // The variable arrives in the sketch's unit because the function was evaluated with it, and goes
  // back to radians for the cosine and sine. In degrees, r = 3 at 90 lands three units straight
  // above the origin.
  if (form == kFormROfTheta) {
    const double theta = AngleToRadians(variable, angleUnit);
    return PolarToPixels(axes, value, std::cos(theta), std::sin(theta));
  }
  const PlotCoordinates split = SplitPlotCoordinates(form, variable, value);
  return ToPixels(axes, split.first, split.second);
}

// Takes in the nearest whole pixel. Right and bottom lie one past the last pixel, so a first point
// at h 10 gives left 10 and right 11. The coordinates must have passed InPixelRange before, as
// they are cut to 16 bits here.
void GrowToPixel(ShortRect* bounds, double px, double py) {
  const auto h = static_cast<std::int16_t>(std::floor(px + 0.5));
  const auto v = static_cast<std::int16_t>(std::floor(py + 0.5));
  // The first pixel replaces the empty rectangle instead of extending it, so the empty one's own
  // coordinates never count.
  if (ShortRectIsEmpty(bounds)) {
    *bounds = ShortRect{h, v, static_cast<std::int16_t>(h + 1), static_cast<std::int16_t>(v + 1)};
    return;
  }
  bounds->left = std::min(bounds->left, h);
  bounds->top = std::min(bounds->top, v);
  if (h >= bounds->right) bounds->right = static_cast<std::int16_t>(h + 1);
  if (v >= bounds->bottom) bounds->bottom = static_cast<std::int16_t>(v + 1);
}

void AddPlotMargin(ShortRect* bounds) {
  // An edge is moved if the margin still fits in 16 bits: -32762 becomes -32767, while an edge at
  // -32763 or beyond stays where it is.
  if (bounds->left > kMarginLowLimit) bounds->left = static_cast<std::int16_t>(bounds->left - kPlotMargin);
  if (bounds->top > kMarginLowLimit) bounds->top = static_cast<std::int16_t>(bounds->top - kPlotMargin);
  if (bounds->right < kMarginHighLimit) bounds->right = static_cast<std::int16_t>(bounds->right + kPlotMargin);
  if (bounds->bottom < kMarginHighLimit) bounds->bottom = static_cast<std::int16_t>(bounds->bottom + kPlotMargin);
}

bool Scaling() { return ScaledDrawing.scaledDrawing != 0; }

// The origin is added before scaling: h 10 with origin 5 and scale 4 gives 60, not 45.
RealPoint ScaledPixel(RealPoint p) {
  return RealPoint{(p.h + ScaledDrawing.origin.h) * ScaledDrawing.scale,
                   (p.v + ScaledDrawing.origin.v) * ScaledDrawing.scale};
}

// NaN fails both comparisons, so a sample without a numeric value is rejected here too.
bool InPixelRange(double v) { return v >= kLowestPixel && v < kHighestPixel; }

}  // namespace

PlotCoordinates SplitPlotCoordinates(std::int32_t form, double variable, double value) {
  // Puts the two numbers in order without converting units: variable 2 with value 3 gives (3, 2)
  // for kFormXOfY and kFormROfTheta, and (2, 3) for the others.
  switch (form) {
    case kFormXOfY:
      return {value, variable};
    case kFormROfTheta:
      return {value, variable};
    case kFormThetaOfR:
      return {variable, value};
    default:
      return {variable, value};
  }
}

void EvaluatePlotSample(ObjectRecord* plot, double parameter, RealPoint* point, bool* defined) {
  *defined = false;
  *point = RealPoint{0, 0};
  ObjectRecord* function = ObjectParent(plot, kFunctionParent);
  CompiledExpression* code = FunctionCode(function);
  PlotAxes axes{};
  if (code == nullptr || !SystemAxes(ObjectParent(plot, kSystemParent), &axes)) return;
  // The form comes from the plot's domain, where RecomputeFunctionPlot stores it, and not from the
  // function itself.
  const std::int32_t form = CurveData(plot)->domain.form;
  const double variable = form == kFormROfTheta ? RadiansToSketchAngle(parameter, true) : parameter;
  code->literals[0] = variable;
  double value = 0;
  // A NaN value passes this test, travels through the mapping and is caught by the test of the
  // point at the end.
  if (!EvaluateExpression(code, ParentItems(function), &value) || std::isinf(value)) return;
  *point = MapPlotValue(axes, form, variable, value, SketchAngleUnit());
  *defined = !std::isnan(point->h) && !std::isnan(point->v);
}

void RecomputeFunctionPlot(ObjectRecord* plot, ObjectRecord** parents) {
  CurveRecord* data = CurveData(plot);
  ObjectRecord* function = parents[kFunctionParent];
  CompiledExpression* code = FunctionCode(function);
  PlotAxes axes{};
  // Fewer than two samples would make the step below divide by zero.
  if (data->samples == nullptr || code == nullptr || data->domain.sampleCount < 2 ||
      !SystemAxes(parents[kSystemParent], &axes)) {
    plot->defined = 0;
    return;
  }
  CurveDomain& domain = data->domain;
  domain.form = FunctionForm(function);
  if (domain.start > domain.end) std::swap(domain.start, domain.end);
  const std::int32_t count = domain.sampleCount;
  // Both ends are sampled: five samples from 0 to 8 are 2 apart, and the last falls on 8.
  const double step = (domain.end - domain.start) / (count - 1);
  const bool scaling = Scaling();
  const std::int32_t angleUnit = SketchAngleUnit();
  ObjectRecord* const* functionParents = ParentItems(function);

  // r = f(theta) walks its angle in the sketch's unit and carries cos and sin by rotation.
  const bool polarAngle = domain.form == kFormROfTheta;
  // The angle is walked twice, in the sketch's unit as the function's argument and in radians as
  // the parameter stored with the sample.
  double variable = polarAngle ? RadiansToSketchAngle(domain.start, true) : domain.start;
  const double variableStep = polarAngle ? RadiansToSketchAngle(step, true) : step;
  double radians = domain.start;
  double cosine = std::cos(domain.start);
  double sine = std::sin(domain.start);
  const double stepCosine = std::cos(step);
  const double stepSine = std::sin(step);

  ShortRect bounds;
  ShortRectSetEmpty(&bounds);
  for (std::int32_t i = 0; i < count; ++i) {
    // The sample starts as undefined, so a failed evaluation or a pixel out of range leaves a gap
    // without further work.
    PointSample* sample = CurvePointSample(plot, i);
    *sample = PointSample{0, 0, polarAngle ? radians : variable, kSampleUndefined, 0};
    code->literals[0] = variable;
    double value = 0;
    if (EvaluateExpression(code, functionParents, &value) && !std::isinf(value)) {
      RealPoint pixel = polarAngle ? PolarToPixels(axes, value, cosine, sine)
                                   : MapPlotValue(axes, domain.form, variable, value, angleUnit);
      // Scaling comes before the range test because the scaled position is the one stored.
      if (scaling) pixel = ScaledPixel(pixel);
      if (InPixelRange(pixel.h) && InPixelRange(pixel.v)) {
        sample->x = static_cast<float>(pixel.h);
        sample->y = static_cast<float>(pixel.v);
        sample->state = kSamplePieceStart;
        GrowToPixel(&bounds, pixel.h, pixel.v);
      }
    }
    variable += variableStep;
    if (polarAngle) {
      radians += step;
      // The angle sum formulas save a cosine and sine call per sample. nextSine is needed because
      // the cosine line still reads the old sine: a quarter turn from (1, 0) gives cosine 0 and
      // sine 1, but with the sine overwritten first the cosine would be -1.
      const double nextSine = sine * stepCosine + cosine * stepSine;
      cosine = cosine * stepCosine - sine * stepSine;
      sine = nextSine;
    }
  }
  // One sample in range is enough to make the plot defined.
  plot->defined = ShortRectIsEmpty(&bounds) ? 0 : 1;
  if (plot->defined != 0) BuildCurvePolyline(plot, 0, count - 1, &bounds);
  // The refinement evaluates beyond the samples; the variable is left at the domain's end.
  code->literals[0] = polarAngle ? RadiansToSketchAngle(domain.end, true) : domain.end;
  if (plot->defined == 0) return;
  // While scaling, the rectangle is in scaled pixels, so the plot keeps the bounds it had in
  // sketch pixels.
  if (!scaling) {
    AddPlotMargin(&bounds);
    plot->bounds = bounds;
    plot->drawnExtent = bounds;
  }
}

void SetDefaultPlotDomain(ObjectRecord* plot, std::int32_t form) {
  PlotAxes axes{};
  const bool haveAxes = SystemAxes(ObjectParent(plot, kSystemParent), &axes);
  SketchRecord* sketch = CurrentSketch;
  // The visible area is refreshed if there are axes and a sketch. Whichever of the two is lacking
  // is passed on as null.
  const bool visible = haveAxes && sketch != nullptr && RefreshVisibleSketchArea(sketch);
  DefaultPlotDomain(form, haveAxes ? &axes : nullptr, visible ? &sketch->visibleArea : nullptr,
                    &CurveData(plot)->domain);
}

bool InitFunctionPlot(ObjectRecord* plot, void* storedDomain) {
  CurveRecord* data = CurveData(plot);
  // Clears the record without freeing anything, so it must not own a sample buffer at this point.
  std::memset(data, 0, sizeof *data);
  ObjectRecord* function = ObjectParent(plot, kFunctionParent);
  if (function == nullptr || !IsCalculationObject(function)) return false;
  SketchRecord* sketch = CurrentSketch;
  const std::int32_t creationMode = sketch != nullptr ? sketch->creationMode : kCreationOrdinary;
  if (sketch != nullptr) plot->colour = sketch->preferences.colours[kPlotColourGroup];
  const std::int32_t form = FunctionForm(function);
  if (storedDomain != nullptr) data->domain = *static_cast<const CurveDomain*>(storedDomain);
  // Playing a tool replaces a stored domain by the default one, except for r = f(theta), which
  // keeps its stored angles.
  if (storedDomain == nullptr || (creationMode == kCreationPlayingTool && form != kFormROfTheta)) {
    SetDefaultPlotDomain(plot, form);
    data->domain.endKind = static_cast<std::uint32_t>(kPathNoEnds);
  }
  if (storedDomain == nullptr) data->domain.discrete = 0;
  data->sampleClass = kPointClass;
  data->perSampleColour = 0;
  // A plot made by playing a tool takes its sample count from the preferences, even when its
  // stored angles were kept.
  const bool keepStoredCount = storedDomain != nullptr && creationMode != kCreationPlayingTool;
  const std::int32_t count = ClampCurveSampleCount(
      keepStoredCount ? data->domain.sampleCount : Preferences.functionPlotSamples, Preferences.maximumSamples);
  data->sampleSize = sizeof(PointSample);
  data->drawLayer = CurveDrawLayer(kPointLayer, data->domain.discrete != 0);
  data->domain.sampleCount = count;
  // A tool being read keeps no buffer until it is played.
  if (storedDomain != nullptr && creationMode == kCreationReadingTool) return true;
  // No samples exist yet, so the count returns to 0 before ResizeCurveSamples is asked for the
  // wanted number.
  data->domain.sampleCount = 0;
  return ResizeCurveSamples(plot, count);
}

void SamplePlotAsPath(ObjectRecord* plot, std::int32_t count, PathSampleCallback callback, void* datum) {
  const CurveDomain& domain = CurveData(plot)->domain;
  const bool closed = domain.endKind == static_cast<std::uint32_t>(kPathClosed);
  // On a closed path the last point must not repeat the first: four points lie at 0, 0.25, 0.5 and
  // 0.75, on an open path at 0, 1/3, 2/3 and 1. A single point on an open path gets step 0 instead
  // of a division by zero.
  const double unitStep = closed ? 1.0 / count : (count > 1 ? 1.0 / (count - 1) : 0.0);
  for (std::int32_t i = 0; i < count; ++i) {
    const double unit = i * unitStep;
    RealPoint point{0, 0};
    bool defined = false;
    EvaluatePlotSample(plot, domain.start + (domain.end - domain.start) * unit, &point, &defined);
    // Undefined points are reported too, with flag 0, so the callback is called count times.
    callback(datum, unit, point, defined ? 1 : 0);
  }
}

std::int32_t PrepareFunctionPlotDomains(ObjectRecord* function, std::uint8_t** cursor, std::int32_t newForm,
                                        std::uint32_t* byteCounter) {
  std::int32_t plots = 0;
  const std::uint32_t count = PointerListLength(function->children);
  for (std::uint32_t i = 0; i < count; ++i) {
    auto* child = static_cast<ObjectRecord*>(PointerListAt(function->children, i));
    if (child->constructionIndex != FunctionPlotConstruction) continue;
    ++plots;
    // Counting comes before the cursor test, so a first call without a cursor can measure the
    // space and leaves the plots unchanged.
    if (byteCounter != nullptr) *byteCounter += CurveDomainChunkSize();
    if (cursor == nullptr) continue;
    CurveDomain& domain = CurveData(child)->domain;
    // The default domain is put into the plot for a moment because PushCurveDomainUndo is given
    // the plot, not a domain. Start, end and form are put back once the chunk is made.
    const CurveDomain saved = domain;
    SetDefaultPlotDomain(child, newForm);
    *cursor = PushCurveDomainUndo(child, *cursor);
    domain.start = saved.start;
    domain.end = saved.end;
    domain.form = saved.form;
  }
  return plots;
}
