/*
 * Holds a curve as an array of samples taken along its domain and answers drawing, path, measuring
 * and storage questions from it. BuildCurvePolyline decides which neighbouring samples join,
 * tightens the edges of defined stretches and sets the end marks; nearest-point and length queries
 * then walk the joined segments. Evaluation, hit testing and recomputation go to the installed
 * routine table, and without one they report undefined, answer false or do nothing. Path callers
 * use a unit parameter over the domain, while samples carry the domain parameter itself. Transfers
 * carry the domain alone, in a fixed little-endian record.
 */
#include "core/model/objects/curves.h"

#include <cmath>
#include <algorithm>
#include <cstddef>
#include <cstring>

#include "core/foundation/core_state_registry.h"
#include "core/foundation/little_endian.h"
#include "core/foundation/memory.h"
#include "core/foundation/random.h"
#include "core/model/objects/path_interface.h"
#include "core/model/sketch/display_metrics.h"
#include "core/model/sketch/draw_layers.h"
#include "core/model/sketch/object_record.h"
#include "core/model/sketch/preferences.h"
#include "core/model/transfer/versioned_record_transfer.h"

std::uint16_t NestedEvaluationDepth = 0;
CORE_STATE(NestedEvaluationDepth);

namespace {

const CurveSamplerRoutines* Installed = nullptr;
CORE_STATE(Installed);

// Refined points beyond this are treated as undefined: they could not be drawn in 16 bits.
constexpr double kRefineLimit = 30000.0;
constexpr int kBoundaryHalvings = 40;
constexpr double kBoundarySettled = 0.0001;
constexpr double kBoundaryJump = 10000.0;
constexpr int kNeighbourTries = 10;
constexpr double kNeighbourReach = 10.0;
constexpr double kSmallStep = 25.0;
constexpr double kGrowingStep = 8.0;

// Halves go up on both sides of zero: 2.5 gives 3 and -2.5 gives -2, where std::round would give
// -3. Equal spacing therefore survives crossing the origin.
double RoundPixel(double v) { return std::floor(v + 0.5); }

struct Step {
  double dx;
  double dy;
};

Step StepBetween(const PointSample& from, const PointSample& to) {
  return {RoundPixel(to.x) - RoundPixel(from.x), RoundPixel(to.y) - RoundPixel(from.y)};
}

bool Defined(const PointSample& sample) { return sample.state != kSampleUndefined; }

// Right and bottom lie one past the pixel, so even a margin of 0 adds a rectangle that is not
// empty: h = 10 covers 10 to 11.
void GrowBounds(ShortRect* bounds, double x, double y, std::int16_t margin) {
  const auto h = static_cast<std::int32_t>(RoundPixel(x));
  const auto v = static_cast<std::int32_t>(RoundPixel(y));
  ShortRect point{static_cast<std::int16_t>(h - margin), static_cast<std::int16_t>(v - margin),
                  static_cast<std::int16_t>(h + margin + 1), static_cast<std::int16_t>(v + margin + 1)};
  ShortRectUnion(&point, bounds);
}

// Up to 25 pixels a step passes whatever came before. A longer one must keep the previous sign and
// stay within eight times its size: after 10, a step of 60 passes and 90 fails. After 0, nothing
// above 25 passes.
bool CoordinateConsistent(double step, double previous) {
  if (std::fabs(step) <= kSmallStep) return true;
  const bool sameSign = (step > 0 && previous > 0) || (step < 0 && previous < 0);
  return sameSign && std::fabs(step) <= kGrowingStep * std::fabs(previous);
}

// The second test judges the two steps as whole vectors and can rescue a step that one coordinate
// failed. After (100, 3), a step of (90, 30) fails in dy, since 30 is above both 25 and 24, yet
// the turn is mild and it joins.
bool StepJoins(Step step, Step previous) {
  if (CoordinateConsistent(step.dx, previous.dx) && CoordinateConsistent(step.dy, previous.dy)) return true;
  return !CurveStepIsSharp(previous.dx, previous.dy, step.dx, step.dy);
}

void EvaluateForRefinement(ObjectRecord* curve, double parameter, RealPoint* point, bool* defined) {
  EvaluateCurveSample(curve, parameter, point, defined);
  if (*defined && (std::fabs(point->h) > kRefineLimit || std::fabs(point->v) > kRefineLimit)) *defined = false;
}

// Moves the defined one of two samples toward the parameter where the curve stops being
// defined, by bisection.
void RefineCurveBoundary(ObjectRecord* curve, PointSample* a, PointSample* b, ShortRect* bounds) {
  // Exactly one of the two samples must be defined; both calls in BuildCurvePolyline check this
  // first.
  PointSample* defined = Defined(*a) ? a : b;
  const PointSample* undefined = defined == a ? b : a;
  double good = defined->parameter;
  double bad = undefined->parameter;
  RealPoint goodPosition{defined->x, defined->y};
  NestedEvaluation nested;
  for (int i = 0; i < kBoundaryHalvings; ++i) {
    // good stays a defined parameter and bad an undefined one. From 2 and 3, an undefined 2.5
    // becomes bad, then a defined 2.25 becomes good, so the edge stays bracketed.
    const double mid = (good + bad) / 2;
    // The midpoint equals an end once no double lies between them, and further halving could
    // change nothing.
    if (mid == good || mid == bad) break;
    RealPoint point;
    bool isDefined = false;
    EvaluateForRefinement(curve, mid, &point, &isDefined);
    if (!isDefined) {
      bad = mid;
      continue;
    }
    const double dh = point.h - goodPosition.h;
    const double dv = point.v - goodPosition.v;
    const double move = dh * dh + dv * dv;
    good = mid;
    goodPosition = point;
    // Stops when the point has settled or has leapt 100 pixels or more, as it can near a pole. The
    // point just reached is kept in both cases.
    if (move <= kBoundarySettled || move >= kBoundaryJump) break;
  }
  defined->x = static_cast<float>(goodPosition.h);
  defined->y = static_cast<float>(goodPosition.v);
  // The sample moves in parameter as well as position, so samples next to a gap are no longer
  // evenly spaced. Code that interpolates must read the stored parameter rather than derive it
  // from the index.
  defined->parameter = good;
  GrowBounds(bounds, goodPosition.h, goodPosition.v, 0);
}

// The end mark at one end: an arrow along the curve's direction when both neighbours of the
// end sample can be found, else none.
void MarkCurveEnd(ObjectRecord* curve, bool atStart, double step, ShortRect* bounds) {
  CurveRecord* data = CurveData(curve);
  const std::int32_t index = atStart ? 0 : data->domain.sampleCount - 1;
  const PointSample* sample = CurvePointSample(curve, index);
  std::uint32_t* mark = atStart ? &data->startMark : &data->endMark;
  *mark = kCurveMarkNone;
  RealPoint after;
  RealPoint before;
  // The neighbours are sought on both sides of the end sample, one of them past the end of the
  // domain. A curve that is undefined just beyond its end therefore gets no arrow.
  if (!Defined(*sample) || !RefineCurveSample(curve, sample, step, &after, &before)) return;
  const RealPoint inner = atStart ? after : before;
  const RealPoint outer = atStart ? before : after;
  double angle = 0;
  // The reference line is horizontal, from the inner neighbour to a point 10 pixels to its right,
  // so the angle expresses where the outer neighbour lies. If no angle can be had, the mark stays
  // none.
  if (!LinePointRelation(RealPoint{inner.h + 10, inner.v}, inner, outer, &angle, nullptr, nullptr, nullptr, nullptr)) {
    return;
  }
  *mark = kCurveMarkArrow;
  (atStart ? data->startAngle : data->endAngle) = angle;
  GrowBounds(bounds, sample->x, sample->y, static_cast<std::int16_t>(DisplayMetrics.arrowSize));
}

// The low word goes first and the bytes are placed one word at a time, so the stored form does not
// depend on the machine's byte order. Copying the bits with memcpy avoids reading a double through
// an integer pointer.
void WriteLEDouble(std::uint8_t* at, double value) {
  std::uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  PutLittleU32(at, static_cast<std::uint32_t>(bits));
  PutLittleU32(at + 4, static_cast<std::uint32_t>(bits >> 32));
}

double ReadLEDouble(const std::uint8_t* at) {
  const std::uint64_t bits = GetLittleU32(at) | (static_cast<std::uint64_t>(GetLittleU32(at + 4)) << 32);
  double value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

}  // namespace

CurveRecord* CurveData(ObjectRecord* curve) { return ObjectClassData<CurveRecord>(curve); }
const CurveRecord* CurveData(const ObjectRecord* curve) { return ObjectClassData<CurveRecord>(curve); }

// The stride is the record's sampleSize, not sizeof(PointSample), so samples may be larger as long
// as these fields come first. A pointer from here must not be kept across ResizeCurveSamples,
// which can move the block.
PointSample* CurvePointSample(ObjectRecord* curve, std::int32_t index) {
  CurveRecord* data = CurveData(curve);
  return reinterpret_cast<PointSample*>(data->samples + static_cast<std::size_t>(index) * data->sampleSize);
}

// (a, b) is the earlier step and (c, d) the later one. A coordinate growing more than tenfold is
// sharp, and so is anything after a zero step.
bool CurveStepIsSharp(double a, double b, double c, double d) {
  if (a != 0 && std::fabs(c) > 10 * std::fabs(a)) return true;
  if (b != 0 && std::fabs(d) > 10 * std::fabs(b)) return true;
  if (a == 0 && b == 0) return true;
  const double dot = a * c + b * d;
  if (dot < 0) return true;
  // Cross over dot is the tangent of the turn, so the limit is 5/3, about 59 degrees. After (10,
  // 0), a step of (10, 16) compares 480 with 500 and is not sharp; (10, 17) compares 510 and is.
  // The negative dot was taken out above, since this comparison assumes a turn of at most 90
  // degrees.
  return 3 * std::fabs(a * d - b * c) > 5 * dot;
}

// The minimum wins even over a maximum set below it, so the result is never less than
// kMinimumCurveSamples.
std::int32_t ClampCurveSampleCount(std::int32_t requested, std::int32_t maximum) {
  if (std::min(requested, maximum) <= kMinimumCurveSamples) return kMinimumCurveSamples;
  return requested >= maximum ? maximum : requested;
}

// The fraction is cut off and the two factors are not exact inverses: 150 goes up to 199, and 199
// comes back down to 149.
std::int32_t ScaledCurveSampleCount(std::int32_t count, bool up) {
  return static_cast<std::int32_t>(count * (up ? 1.33 : 0.75));
}

// On failure the record keeps its old pointer and count, which still belong together. Added
// samples are not filled in here, so the caller has to compute them before they are read.
bool ResizeCurveSamples(ObjectRecord* curve, std::int32_t count) {
  CurveRecord* data = CurveData(curve);
  // An equal count is not enough: after FreeCurveSamples the count remains but the block is gone
  // and must be allocated again.
  if (count == data->domain.sampleCount && data->samples != nullptr) return true;
  void* block = data->samples;
  const std::size_t size = static_cast<std::size_t>(count) * data->sampleSize;
  if (block == nullptr) {
    block = AllocCoreMemory(size, 0);
    if (block == nullptr) return false;
  } else if (!ReallocCoreMemory(&block, size, true)) {
    return false;
  }
  data->samples = static_cast<std::uint8_t*>(block);
  data->domain.sampleCount = count;
  return true;
}

bool SetCurveSampleCount(ObjectRecord* curve, std::int32_t count) {
  return ResizeCurveSamples(curve, ClampCurveSampleCount(count, Preferences.maximumSamples));
}

bool ScaleCurveSampleCount(ObjectRecord* curve, bool up) {
  return SetCurveSampleCount(curve, ScaledCurveSampleCount(CurveData(curve)->domain.sampleCount, up));
}

void EncodeCurveDomain(const CurveDomain& domain, std::uint8_t* record) {
  // The fields take 26 bytes; clearing first gives the rest of the record a defined value instead
  // of leftover memory.
  std::memset(record, 0, kCurveStreamRecordSize);
  WriteLEDouble(record, domain.start);
  WriteLEDouble(record + 8, domain.end);
  PutLittleU32(record + 16, static_cast<std::uint32_t>(domain.sampleCount));
  PutLittleU16(record + 20, static_cast<std::uint16_t>(domain.form));
  PutLittleU16(record + 22, static_cast<std::uint16_t>(domain.endKind));
  PutLittleU16(record + 24, static_cast<std::uint16_t>(domain.discrete));
}

// A record that is too short leaves *domain untouched. Otherwise *domain is filled even when the
// result is kObjectsNotRecognised, so the result has to be checked before the domain is used.
[[nodiscard]] ResultCode DecodeCurveDomain(const std::uint8_t* record, std::uint32_t size, bool olderSource, CurveDomain* domain) {
  if (size < kCurveStreamRecordSize) return kStoredRecordDamaged;
  CurveDomain read{};
  read.start = ReadLEDouble(record);
  read.end = ReadLEDouble(record + 8);
  read.sampleCount = static_cast<std::int32_t>(GetLittleU32(record + 16));
  read.form = GetLittleU16(record + 20);
  read.endKind = GetLittleU16(record + 22);
  read.discrete = GetLittleU16(record + 24) != 0 ? 1 : 0;
  // A longer record is still read from its known beginning. An unrecognised form or end kind below
  // replaces this milder result.
  ResultCode result = size > kCurveStreamRecordSize ? kStoredRecordLonger : kResultSuccess;
  if (read.form > kLocusForm) {
    // An older source's unknown forms are taken as a locus instead of being refused.
    if (olderSource) {
      read.form = kLocusForm;
    } else {
      result = kObjectsNotRecognised;
    }
  }
  if (read.endKind > static_cast<std::uint32_t>(kPathNoEnds)) result = kObjectsNotRecognised;
  *domain = read;
  return result;
}

namespace {

bool HandheldSide(const TransferSide& side) {
  return side.kind == kTransferSideStream && side.sectionVersion == kHandheldTransferFormat;
}

// The in-memory domain and its 32-byte stored form; memory and stream sides hold the stored form.
[[nodiscard]] ResultCode ConvertCurveRecord(void* destination, const void* source, std::int32_t intoObject,
                                            std::int32_t fromObject, TransferBlock* block) {
  // Between two objects the in-memory struct is copied; between two stored sides the bytes pass
  // through unread. Encoding or decoding happens when exactly one side is an object.
  if (intoObject != 0 && fromObject != 0) {
    std::memcpy(destination, source, sizeof(CurveDomain));
    return kResultSuccess;
  }
  if (intoObject == 0 && fromObject == 0) {
    std::memcpy(destination, source, kCurveStreamRecordSize);
    return kResultSuccess;
  }
  if (fromObject != 0) {
    CurveDomain domain;
    std::memcpy(&domain, source, sizeof domain);
    EncodeCurveDomain(domain, static_cast<std::uint8_t*>(destination));
    // The record is already written at this point. The result alone tells a handheld stream that
    // the curve has to be left out; other destinations receive the values as they are.
    const bool unknown = domain.form > 5 || domain.endKind > static_cast<std::uint32_t>(kPathNoEnds);
    return HandheldSide(block->destination) && unknown ? kObjectsLeftOut : kResultSuccess;
  }
  // The size passed is the exact record size, so neither the damaged nor the longer result can
  // arise here.
  CurveDomain domain{};
  const ResultCode result = DecodeCurveDomain(static_cast<const std::uint8_t*>(source), kCurveStreamRecordSize,
                                              HandheldSide(block->source), &domain);
  std::memcpy(destination, &domain, sizeof domain);
  return result;
}

}  // namespace

[[nodiscard]] ResultCode TransferCurveRecord(TransferBlock* block) {
  ResultCode result = kResultSuccess;
  if (CheckTransferSize(block, &result, kCurveStreamRecordSize, kCurveStreamRecordSize)) return result;
  // The offset reaches past the object header to the domain inside the class data. Samples, marks
  // and angles do not travel with it.
  RaiseResult(&result, TransferVersionedRecord(block, sizeof(ObjectRecord) + offsetof(CurveRecord, domain),
                                               kCurveStreamRecordSize, sizeof(CurveDomain), ConvertCurveRecord));
  return result;
}

// The table is kept by pointer, not copied, so it must outlive its installation. The previous one
// is returned so that a caller can put it back.
const CurveSamplerRoutines* SetCurveSamplerRoutines(const CurveSamplerRoutines* routines) {
  const CurveSamplerRoutines* previous = Installed;
  Installed = routines;
  return previous;
}

void EvaluateCurveSample(ObjectRecord* curve, double parameter, RealPoint* point, bool* defined) {
  *defined = false;
  if (Installed != nullptr) Installed->evaluate(curve, parameter, point, defined);
}

// Looks for a defined point on each side of the sample, close enough together to show the local
// direction. The step halves on each of the ten tries, down to 1/512 of the first, until both
// coordinates differ by less than 10 pixels. On false, after and before may hold values from a
// failed try and must not be used.
bool RefineCurveSample(ObjectRecord* curve, const PointSample* sample, double step, RealPoint* after,
                       RealPoint* before, bool restoring) {
  NestedEvaluation nested;
  auto evaluate = [curve, restoring](double parameter, RealPoint* point, bool* defined) {
    *defined = false;
    if (!restoring) {
      EvaluateCurveSample(curve, parameter, point, defined);
    } else if (Installed != nullptr) {
      Installed->evaluateRestoring(curve, parameter, point, defined);
    }
  };
  for (int i = 0; i < kNeighbourTries; ++i, step /= 2) {
    bool beforeDefined = false;
    bool afterDefined = false;
    evaluate(sample->parameter - step, before, &beforeDefined);
    if (!beforeDefined) continue;
    evaluate(sample->parameter + step, after, &afterDefined);
    if (afterDefined && std::fabs(after->h - before->h) < kNeighbourReach &&
        std::fabs(after->v - before->v) < kNeighbourReach) {
      return true;
    }
  }
  return false;
}

// States are raised to joined here but not lowered, so samples must come in as undefined or piece
// start; a join left from an earlier run would stay.
void BuildCurvePolyline(ObjectRecord* curve, std::int32_t first, std::int32_t last, ShortRect* bounds) {
  CurveRecord* data = CurveData(curve);
  const bool closed = data->domain.endKind == static_cast<std::uint32_t>(kPathClosed);
  PointSample* firstSample = CurvePointSample(curve, first);
  PointSample* lastSample = CurvePointSample(curve, last);
  Step previous{0, 0};
  // On a closed curve the closing step serves as the step before the first one, so the first
  // segment is judged like the others.
  if (closed && Defined(*firstSample) && Defined(*lastSample)) previous = StepBetween(*lastSample, *firstSample);
  for (std::int32_t i = first; i <= last; ++i) {
    PointSample* sample = CurvePointSample(curve, i);
    PointSample* before = i > first ? CurvePointSample(curve, i - 1) : nullptr;
    // Refining comes before the step is measured, because it may move either sample.
    if (before != nullptr && Defined(*before) != Defined(*sample)) RefineCurveBoundary(curve, before, sample, bounds);
    if (!Defined(*sample)) {
      // No step reaches across a gap. With the previous step cleared, the next one joins directly
      // only if it is within 25 pixels each way.
      previous = {0, 0};
      continue;
    }
    if (before == nullptr || !Defined(*before)) continue;
    const Step step = StepBetween(*before, *sample);
    if (StepJoins(step, previous)) {
      sample->state = kSampleJoined;
      const bool twoBackDefined = i - 2 >= first && Defined(*CurvePointSample(curve, i - 2));
      // Gives the preceding segment a second chance, judged from the step after it. After a gap a
      // step of (40, 0) has nothing to compare with and is not joined; when another (40, 0)
      // follows and joins, the first is joined too.
      if (before->state == kSamplePieceStart && twoBackDefined &&
          !CurveStepIsSharp(step.dx, step.dy, previous.dx, previous.dy)) {
        before->state = kSampleJoined;
      }
    }
    previous = step;
  }
  const double span = data->domain.end - data->domain.start;
  if (closed && last > first) {
    if (Defined(*lastSample) != Defined(*firstSample) && firstSample->state != kSampleJoined) {
      // Shifting by the span places the first sample just after the last, so the bisection crosses
      // the seam the short way. On a domain of 0 to 1 with samples at 0.99 and 0, it searches 0.99
      // to 1. Taking the span off again may leave the first parameter slightly below the domain
      // start, such as -0.005.
      firstSample->parameter += span;
      RefineCurveBoundary(curve, lastSample, firstSample, bounds);
      firstSample->parameter -= span;
    }
    if (Defined(*firstSample) && Defined(*lastSample) && StepJoins(StepBetween(*lastSample, *firstSample), previous)) {
      firstSample->state = kSampleJoined;
    }
  }
  switch (data->domain.endKind) {
    case kPathClosed:
      data->startMark = data->endMark = kCurveMarkNone;
      break;
    case kPathTwoEnds:
      data->startMark = Defined(*firstSample) ? kCurveMarkSquare : kCurveMarkNone;
      data->endMark = Defined(*lastSample) ? kCurveMarkSquare : kCurveMarkNone;
      break;
    default: {
      // Half the average sample spacing: a span of 10 with 100 samples starts the neighbour search
      // at 0.05.
      const double step = span / (2.0 * data->domain.sampleCount);
      // For the remaining end kinds a domain starting at exactly 0 has a real end there and gets a
      // square; any other start is treated as running on and may get an arrow.
      if (data->domain.endKind == static_cast<std::uint32_t>(kPathNoEnds) || data->domain.start != 0) {
        MarkCurveEnd(curve, true, step, bounds);
      } else {
        data->startMark = Defined(*firstSample) ? kCurveMarkSquare : kCurveMarkNone;
      }
      MarkCurveEnd(curve, false, step, bounds);
      break;
    }
  }
}

bool InitCurve(ObjectRecord* curve, void* storedDomain) {
  // Without an object the caller only hands back a stored domain, which owns nothing.
  if (curve == nullptr) return true;
  return Installed != nullptr && Installed->init(curve, storedDomain);
}

void FreeCurveSamples(ObjectRecord* curve) {
  CurveRecord* data = CurveData(curve);
  if (data->samples != nullptr) FreeCoreMemory(data->samples);
  // Clearing the pointer makes a second call harmless. The sample count is left as it was, so code
  // reading samples must test the pointer too.
  data->samples = nullptr;
}

void UpdateLocusCurve(ObjectRecord* curve, ObjectRecord** parents) {
  if (Installed != nullptr) Installed->recomputeLocus(curve, parents);
}

bool HitTestCurve(ShortPoint probe, ObjectRecord* curve) {
  return Installed != nullptr && curve->defined != 0 && Installed->hitTest(probe, curve);
}

bool CurveInRect(const ShortRect* rect, ObjectRecord* curve) {
  return Installed != nullptr && curve->defined != 0 && Installed->inRect(rect, curve);
}

bool CurveSamplesArePoints(ObjectRecord* curve) { return CurveData(curve)->sampleClass == 1; }

void ScaledDrawCurve(DrawingPort* port, ObjectRecord* curve) {
  if (Installed != nullptr) Installed->scaledDraw(port, curve);
}

void UpdatePlotCurve(ObjectRecord* curve, ObjectRecord** parents) {
  if (Installed != nullptr) Installed->recomputePlot(curve, parents);
}

// Point samples joined into a line are drawn with the outlines; discrete ones go to the layer for
// point images.
std::uint32_t CurveDrawLayer(std::int32_t sampleLayer, bool discrete) {
  if (sampleLayer == kPointLayer) return discrete ? kPointImageLayer : kOutlineLayer;
  if (sampleLayer == kOutlineLayer) return kOutlineImageLayer;
  return static_cast<std::uint32_t>(sampleLayer);
}

namespace {

constexpr double kProbeClamp = 30000.0;
constexpr int kRandomTries = 31;

double ClampRounded(double v) { return std::clamp(RoundPixel(v), -kProbeClamp, kProbeClamp); }

// Maps the unit parameter onto the domain: 0.25 on -10 to 10 is -5. UnitParameter is the inverse
// and answers 0 for an empty domain.
double DomainParameter(const CurveRecord* data, double unit) {
  return data->domain.start + (data->domain.end - data->domain.start) * unit;
}

double UnitParameter(const CurveRecord* data, double parameter) {
  const double span = data->domain.end - data->domain.start;
  return span != 0 ? (parameter - data->domain.start) / span : 0;
}

// The fraction along a segment of the foot of a probe, clamped to the segment.
double ProjectOnCurveSegment(RealPoint probe, RealPoint from, RealPoint to, RealPoint* foot) {
  const double dh = to.h - from.h;
  const double dv = to.v - from.v;
  const double length2 = dh * dh + dv * dv;
  // For (0, 0) to (10, 0) a probe at (4, 3) gives t = 0.4 and the foot (4, 0). A segment without
  // length gives t = 0, which puts the foot on its start.
  double t = length2 > 0 ? ((probe.h - from.h) * dh + (probe.v - from.v) * dv) / length2 : 0;
  t = std::clamp(t, 0.0, 1.0);
  *foot = RealPoint{from.h + t * dh, from.v + t * dv};
  return t;
}

double RoundedDistance2(RealPoint a, RealPoint b) {
  const double dh = RoundPixel(a.h) - RoundPixel(b.h);
  const double dv = RoundPixel(a.v) - RoundPixel(b.v);
  return dh * dh + dv * dv;
}

RealPoint SamplePosition(const PointSample* sample) { return RealPoint{sample->x, sample->y}; }

// The sample class is checked because the callers read the block as PointSample, and at least two
// samples are needed to form a segment.
bool HasPointSamples(const ObjectRecord* curve) {
  const CurveRecord* data = CurveData(curve);
  return data->samples != nullptr && data->sampleClass == 1 && data->domain.sampleCount > 1;
}

}  // namespace

void CurvePointAtParameter(ObjectRecord* curve, double unit, RealPoint* point, std::int32_t* defined) {
  bool isDefined = false;
  *point = RealPoint{0, 0};
  if (Installed != nullptr) {
    NestedEvaluation nested;
    Installed->evaluateRestoring(curve, DomainParameter(CurveData(curve), unit), point, &isDefined);
  }
  *defined = isDefined ? 1 : 0;
}

// Tries up to 31 parameters for a point inside the rectangle when the curve's bounds overlap it,
// otherwise just one. If none lands inside, the last try stands. On an undefined curve a parameter
// is still stored, but the point is not written.
void RandomPointOnCurve(ObjectRecord* curve, bool preferVisible, const ShortRect* rect, void* stored, RealPoint* point) {
  double unit = CoreRandom() / 32767.0;
  if (curve->defined != 0) {
    const bool inside = preferVisible && rect != nullptr && ShortRectsOverlap(&curve->bounds, rect);
    for (int i = 0; i < (inside ? kRandomTries : 1); ++i) {
      if (i > 0) unit = CoreRandom() / 32767.0;
      std::int32_t defined = 0;
      CurvePointAtParameter(curve, unit, point, &defined);
      if (defined == 0 || !inside) continue;
      const double h = ClampRounded(point->h);
      const double v = ClampRounded(point->v);
      if (h >= rect->left && h <= rect->right && v >= rect->top && v <= rect->bottom) break;
    }
  }
  if (stored != nullptr) std::memcpy(stored, &unit, sizeof unit);
}

// Works in two stages: the nearest defined sample is found first, then the joined segments on
// either side of it are tried for a closer foot. With no defined sample the foot is the clamped
// probe and the parameter 0.
void NearestCurveSample(ObjectRecord* curve, RealPoint probe, RealPoint* foot, double* parameter, void* stored) {
  CurveRecord* data = CurveData(curve);
  probe = RealPoint{ClampRounded(probe.h), ClampRounded(probe.v)};
  std::int32_t best = -1;
  double bestDistance = 0;
  const std::int32_t count = HasPointSamples(curve) ? data->domain.sampleCount : 0;
  for (std::int32_t i = 0; i < count; ++i) {
    const PointSample* sample = CurvePointSample(curve, i);
    if (!Defined(*sample)) continue;
    const double distance = RoundedDistance2(SamplePosition(sample), probe);
    if (best < 0 || distance < bestDistance) {
      best = i;
      bestDistance = distance;
    }
  }
  double unit = 0;
  *foot = probe;
  if (best >= 0) {
    const PointSample* chosen = CurvePointSample(curve, best);
    const double span = data->domain.end - data->domain.start;
    double estimate = chosen->parameter;
    // The segment into the chosen sample and the one out of it, where they are joined.
    auto tryProjection = [&](const PointSample* from, double fromParameter, const PointSample* to, double toParameter) {
      RealPoint projected;
      const double t = ProjectOnCurveSegment(probe, SamplePosition(from), SamplePosition(to), &projected);
      const double distance = RoundedDistance2(projected, probe);
      if (distance < bestDistance) {
        bestDistance = distance;
        estimate = fromParameter + t * (toParameter - fromParameter);
      }
    };
    if (chosen->state == kSampleJoined) {
      const PointSample* before = CurvePointSample(curve, best > 0 ? best - 1 : count - 1);
      // Ahead of sample 0 comes the last sample, moved back by one span so that parameters rise
      // along the segment. With 0.9 and 0 on a domain of 0 to 1 it runs from -0.1 to 0; without
      // the shift, interpolation would sweep back over the whole curve.
      tryProjection(before, best > 0 ? before->parameter : before->parameter - span, chosen, chosen->parameter);
    }
    const PointSample* after = CurvePointSample(curve, best + 1 < count ? best + 1 : 0);
    if (after->state == kSampleJoined) {
      tryProjection(chosen, chosen->parameter, after, best + 1 < count ? after->parameter : after->parameter + span);
    }
    unit = UnitParameter(data, estimate);
    std::int32_t defined = 0;
    // The estimate lies on a chord, so the foot is evaluated again to land on the curve itself. If
    // that is undefined, the sample's own parameter is tried, and finally its stored position is
    // used.
    CurvePointAtParameter(curve, unit, foot, &defined);
    if (defined == 0) {
      unit = UnitParameter(data, chosen->parameter);
      CurvePointAtParameter(curve, unit, foot, &defined);
      if (defined == 0) *foot = SamplePosition(chosen);
    }
  }
  if (parameter != nullptr) *parameter = unit;
  if (stored != nullptr) std::memcpy(stored, &unit, sizeof unit);
}

// The interval is not passed on; the installed routine receives just the count.
void SampleCurveAsPath(ObjectRecord* curve, std::int32_t count, const PathInterval*, PathSampleCallback callback,
                       void* datum) {
  if (Installed != nullptr && count > 0) Installed->sampleAsPath(curve, count, callback, datum);
}

// Path callers see just closed or two ends, so a curve without ends is reported as having two.
std::int32_t CurveEndKind(ObjectRecord* curve) {
  return CurveData(curve)->domain.endKind == static_cast<std::uint32_t>(kPathClosed) ? kPathClosed : kPathTwoEnds;
}

// Adds up joined segments between two unit parameters, and the rest as outside when asked. A
// segment counts whole according to where its later sample falls: with samples 0.1 apart, 0.05 to
// 0.25 takes the segments ending at 0.1 and 0.2. Gaps add to neither sum.
void CurveLengthBetween(ObjectRecord* curve, double first, double second, double* inside, double* outside) {
  CurveRecord* data = CurveData(curve);
  *inside = 0;
  if (outside != nullptr) *outside = 0;
  if (!HasPointSamples(curve)) return;
  const double low = DomainParameter(data, std::min(first, second));
  const double high = DomainParameter(data, std::max(first, second));
  const std::int32_t count = data->domain.sampleCount;
  const double span = data->domain.end - data->domain.start;
  for (std::int32_t i = 0; i < count; ++i) {
    const PointSample* sample = CurvePointSample(curve, i);
    if (sample->state != kSampleJoined) continue;
    const PointSample* before = CurvePointSample(curve, i > 0 ? i - 1 : count - 1);
    const double beforeParameter = i > 0 ? before->parameter : before->parameter - span;
    double length = std::hypot(sample->x - before->x, sample->y - before->y);
    // Both limits fall within one segment, so its chord is shared out in proportion: length 8 over
    // 0.1 to 0.2, asked from 0.12 to 0.17, gives 4.
    if (beforeParameter <= low && sample->parameter >= high) {
      const double segmentSpan = sample->parameter - beforeParameter;
      // Stored positions are floats and may coincide; evaluating both ends in double can still
      // find a small distance.
      if (length == 0) {
        RealPoint a = SamplePosition(before);
        RealPoint b = SamplePosition(sample);
        std::int32_t aDefined = 0;
        std::int32_t bDefined = 0;
        CurvePointAtParameter(curve, UnitParameter(data, beforeParameter), &a, &aDefined);
        CurvePointAtParameter(curve, UnitParameter(data, sample->parameter), &b, &bDefined);
        if (aDefined == 0) a = SamplePosition(before);
        if (bDefined == 0) b = SamplePosition(sample);
        length = std::hypot(b.h - a.h, b.v - a.v);
      }
      if (segmentSpan > 0) *inside += length * (high - low) / segmentSpan;
    } else if (sample->parameter >= low && sample->parameter <= high) {
      *inside += length;
    } else if (outside != nullptr) {
      *outside += length;
    }
  }
  // With first above second, inside becomes the way from first up over the seam to second, and
  // outside the direct stretch. CurveSpanBetween relies on this to tell direction.
  if (first > second && outside != nullptr) std::swap(*inside, *outside);
}

void CurveSpanLength(ObjectRecord* curve, const PathInterval* interval, double* length) {
  CurveLengthBetween(curve, interval->low, interval->high, length, nullptr);
}

std::int32_t CurveSpanBetween(ObjectRecord* curve, double first, double second, PathInterval* interval,
                              double* length, std::int32_t* forward) {
  if (CurveEndKind(curve) != kPathClosed) {
    *forward = first <= second ? 1 : 0;
    CurveLengthBetween(curve, std::min(first, second), std::max(first, second), length, nullptr);
  } else {
    // On a closed curve the shorter way round wins. inside is the way of rising parameter from
    // first, so forward is 1 when that is shorter and 0 on a tie.
    double inside = 0;
    double outside = 0;
    CurveLengthBetween(curve, first, second, &inside, &outside);
    *forward = outside > inside ? 1 : 0;
    *length = std::min(inside, outside);
  }
  *interval = PathInterval{0, 1};
  return 1;
}

// Sets form, start and end; the sample count, end kind and discrete flag stay as the caller left
// them.
void DefaultPlotDomain(std::int32_t form, const PlotAxes* axes, const ShortRect* visible, CurveDomain* domain) {
  domain->form = form;
  // This form needs no axes, so it is settled before they are checked.
  if (form == 2) {
    domain->start = 0;
    domain->end = 6.2831853071796;  // a full turn, as the plots of older documents store it
    return;
  }
  if (axes == nullptr || visible == nullptr || axes->scaleX == 0 || axes->scaleY == 0) {
    domain->start = 10;
    domain->end = -10;
    return;
  }
  const double ox = axes->origin.h;
  const double oy = axes->origin.v;
  switch (form) {
    case 1:
      // The sign is flipped because screen positions grow downward. With the origin at 200, top 0,
      // bottom 400 and 50 pixels per unit, the domain runs from 4 down to -4.
      domain->start = -(visible->top - oy) / axes->scaleY;
      domain->end = -(visible->bottom - oy) / axes->scaleY;
      break;
    case 3:
      domain->start = 0;
      domain->end = (visible->right - ox) / axes->scaleX;
      // An origin to the right of the view would give a negative end; half the visible width is
      // used instead, so 400 pixels at 50 per unit give 4.
      if (domain->end < 0) domain->end = ((visible->right - visible->left) >> 1) / axes->scaleX;
      break;
    default:
      domain->start = (visible->left - ox) / axes->scaleX;
      domain->end = (visible->right - ox) / axes->scaleX;
      break;
  }
}
