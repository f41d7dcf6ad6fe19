// Curves: loci and function plots. A curve keeps its parameter domain and a buffer of point
// samples that its recompute fills; the joining of samples into polyline pieces, the sample
// count rules and the stored domain record live here, while the sampling itself (which moves
// drivers and updates chains, or evaluates functions) sits above these tables and is installed
// at start-up like the calculation class.
#pragma once

#include <cstdint>

#include "core/foundation/result_code.h"
#include "core/foundation/short_geometry.h"
#include "core/geometry/geometry_math.h"
#include "core/model/objects/path_interface.h"

struct DrawingPort;
struct ObjectRecord;
struct TransferBlock;

// What is stored, copied and undone of a curve.
struct CurveDomain {
  double start;
  double end;
  std::int32_t form;         // a plot's function form 0..3 (y of x, x of y, polar two ways); kLocusForm
  std::int32_t sampleCount;
  std::uint32_t endKind;     // kPathClosed .. kPathNoEnds
  std::uint32_t discrete;
};

inline constexpr std::int32_t kLocusForm = 4;

// End marks.
inline constexpr std::uint32_t kCurveMarkSquare = 0;
inline constexpr std::uint32_t kCurveMarkNone = 1;
inline constexpr std::uint32_t kCurveMarkArrow = 2;

struct CurveRecord {
  CurveDomain domain;
  std::uint8_t* samples;       // sampleCount records of sampleSize bytes, owned; null when none
  std::uint32_t startMark;
  std::uint32_t endMark;
  double startAngle;           // arrow directions, radians, screen orientation
  double endAngle;
  std::uint32_t drawLayer;
  std::uint32_t sampleSize;
  std::int32_t sampleClass;
  std::uint32_t perSampleColour;
  std::uint8_t samplerState[8];
};

// A point sample; state 0 undefined, 1 defined and starting a piece, 2 joined to the previous.
struct PointSample {
  float x;
  float y;
  double parameter;
  std::int32_t state;
  std::int32_t reserved;
};
static_assert(sizeof(PointSample) == 24);

inline constexpr std::int32_t kSampleUndefined = 0;
inline constexpr std::int32_t kSamplePieceStart = 1;
inline constexpr std::int32_t kSampleJoined = 2;

inline constexpr std::int32_t kMinimumCurveSamples = 10;

CurveRecord* CurveData(ObjectRecord* curve);
const CurveRecord* CurveData(const ObjectRecord* curve);
PointSample* CurvePointSample(ObjectRecord* curve, std::int32_t index);

// Hypothetical evaluations in progress (locus sampling, refinement, points on curves); from 1
// up, hidden objects nothing refers to keep stale texts; from 2 up, every object does.
extern std::uint16_t NestedEvaluationDepth;
class NestedEvaluation {
 public:
  NestedEvaluation() { ++NestedEvaluationDepth; }
  ~NestedEvaluation() { --NestedEvaluationDepth; }
  NestedEvaluation(const NestedEvaluation&) = delete;
  NestedEvaluation& operator=(const NestedEvaluation&) = delete;
};

// Whether a new step (c, d) turns sharply away from a reference step (a, b).
bool CurveStepIsSharp(double a, double b, double c, double d);

// Sample counts: a request brought into 10 .. maximum (10 when the maximum is lower), and the
// '+' and '-' keys' scaling.
std::int32_t ClampCurveSampleCount(std::int32_t requested, std::int32_t maximum);
std::int32_t ScaledCurveSampleCount(std::int32_t count, bool up);
bool SetCurveSampleCount(ObjectRecord* curve, std::int32_t count);
bool ScaleCurveSampleCount(ObjectRecord* curve, bool up);
// Reallocates the buffer; on failure nothing changes.
bool ResizeCurveSamples(ObjectRecord* curve, std::int32_t count);

// The 32-byte stored domain: writing keeps the low 16 bits of form, end kind and discrete.
inline constexpr std::uint32_t kCurveStreamRecordSize = 32;
void EncodeCurveDomain(const CurveDomain& domain, std::uint8_t* record);
// size: the stored record's length. 35 when shorter (nothing read), 4 when longer, 9 when the
// form or end kind is newer than this program knows (form becomes 4 for an older source).
[[nodiscard]] ResultCode DecodeCurveDomain(const std::uint8_t* record, std::uint32_t size, bool olderSource,
                                           CurveDomain* domain);

// One sample of a curve at a domain parameter, through the installed sampler.
struct CurveSamplerRoutines {
  bool (*init)(ObjectRecord* curve, void* storedDomain);
  void (*evaluate)(ObjectRecord* curve, double parameter, RealPoint* point, bool* defined);
  void (*recomputeLocus)(ObjectRecord* curve, ObjectRecord** parents);
  // A sample at a domain parameter with everything the sampling moved put back afterwards.
  void (*evaluateRestoring)(ObjectRecord* curve, double parameter, RealPoint* point, bool* defined);
  // count points over the whole curve for a path sampler's callback.
  void (*sampleAsPath)(ObjectRecord* curve, std::int32_t count, PathSampleCallback callback, void* datum);
  void (*recomputePlot)(ObjectRecord* curve, ObjectRecord** parents);
  bool (*hitTest)(ShortPoint probe, ObjectRecord* curve);
  bool (*inRect)(const ShortRect* rect, ObjectRecord* curve);
  void (*scaledDraw)(DrawingPort* port, ObjectRecord* curve);
};
const CurveSamplerRoutines* SetCurveSamplerRoutines(const CurveSamplerRoutines* routines);
void EvaluateCurveSample(ObjectRecord* curve, double parameter, RealPoint* point, bool* defined);

// The joining pass over the point samples [first, last] (indices); bounds grow by refined points
// and arrowheads.
void BuildCurvePolyline(ObjectRecord* curve, std::int32_t first, std::int32_t last, ShortRect* bounds);
// Neighbours of a sample at parameter +- step, halving the step until they lie within 10 px;
// restoring: each neighbour puts back what its evaluation moved, for callers outside a recompute.
bool RefineCurveSample(ObjectRecord* curve, const PointSample* sample, double step, RealPoint* after, RealPoint* before,
                       bool restoring = false);

// The curve row of the path interface. A curve as a path takes unit parameters u in [0, 1],
// start + (end - start) u in its domain.
void CurvePointAtParameter(ObjectRecord* curve, double unit, RealPoint* point, std::int32_t* defined);
void RandomPointOnCurve(ObjectRecord* curve, bool preferVisible, const ShortRect* rect, void* stored, RealPoint* point);
void NearestCurveSample(ObjectRecord* curve, RealPoint probe, RealPoint* foot, double* parameter, void* stored);
void SampleCurveAsPath(ObjectRecord* curve, std::int32_t count, const PathInterval* interval,
                       PathSampleCallback callback, void* datum);
std::int32_t CurveEndKind(ObjectRecord* curve);
// The joined length between two unit parameters, inside them and (when asked) outside.
void CurveLengthBetween(ObjectRecord* curve, double first, double second, double* inside, double* outside);
void CurveSpanLength(ObjectRecord* curve, const PathInterval* interval, double* length);
std::int32_t CurveSpanBetween(ObjectRecord* curve, double first, double second, PathInterval* interval,
                              double* length, std::int32_t* forward);

// The domain a new function plot of a form gets from its coordinate system (origin in pixels,
// scales in pixels per unit) and the visible area; without a defined system or a visible area,
// 10 .. -10 (swapped when it is sampled).
struct PlotAxes {
  RealPoint origin;
  double scaleX;
  double scaleY;
};
void DefaultPlotDomain(std::int32_t form, const PlotAxes* axes, const ShortRect* visible, CurveDomain* domain);

// Class and construction slots.
bool InitCurve(ObjectRecord* curve, void* storedDomain);
void FreeCurveSamples(ObjectRecord* curve);
void UpdateLocusCurve(ObjectRecord* curve, ObjectRecord** parents);
void UpdatePlotCurve(ObjectRecord* curve, ObjectRecord** parents);
// The layer a curve is drawn in from its sample class's layer: point layer 11 becomes 10 when
// drawn as separate points, else 6; layer 6 becomes 3.
std::uint32_t CurveDrawLayer(std::int32_t sampleLayer, bool discrete);
// Class slots that reach the samples through the installed routines.
bool HitTestCurve(ShortPoint probe, ObjectRecord* curve);
bool CurveInRect(const ShortRect* rect, ObjectRecord* curve);
bool CurveSamplesArePoints(ObjectRecord* curve);
// Printing and pictures: a point-sampled curve is drawn from sampleCount x the export quality
// samples taken in device coordinates, then put back; otherwise it is updated once and drawn.
void ScaledDrawCurve(DrawingPort* port, ObjectRecord* curve);
// The stream record of the class: the 32-byte stored domain.
[[nodiscard]] ResultCode TransferCurveRecord(TransferBlock* block);
