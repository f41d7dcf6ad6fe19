// Point sample records drawn from a walk over them: each as its own square, or joined into one
// curve sent to the device in runs of at most 400 points, cut where a piece ends or where the
// curve leaves the redrawn area, with optional per-sample colours, a selection band, and the end
// marks of loci. Loci and function plots use it through their class draw routines; any owner of
// point samples (iterated images) can walk its own buffer through the same code by describing
// where its records keep their state and colour.
#pragma once

#include <cstdint>

#include "core/foundation/short_geometry.h"
#include "core/model/drawing/sample_records.h"
#include "platform/ports/drawing_port.h"
#include "platform/ports/smoothing_surfaces.h"
#include "platform/winapi/gdi.h"

struct ObjectRecord;

inline constexpr std::int32_t kCurveRunPoints = 400;

// Where a point record keeps its fields. Locus records hold a state (0 nothing, 1 a piece
// starts, 2 and up joined); image records an existence flag, every existing sample a point.
struct PointSampleLayout {
  std::int32_t stateOffset;   // i32 state or existence flag
  std::int32_t colourOffset;  // u32 PackedColor, read only while samples carry colours
  bool existenceFlag;         // image records: the field is an existence flag, not a state
};
// Locus and plot records (PointSample, then the colour in the record's last four bytes).
PointSampleLayout CurvePointLayout(std::int32_t sampleSize);

// The whole of one point-sample pass.
struct PointSampleList {
  ObjectRecord* object;
  SampleWalk walk;
  void* datum;
  PointSampleLayout layout;
  bool asCurve;       // a connected curve, else separate squares
  bool closed;        // the last sample leads back to the first (highlight band)
  bool highlight;     // the selection band instead of the curve
  bool isLocus;       // end marks apply
  std::int32_t sampleCount;
  const std::uint8_t* firstSample;
  std::int32_t stride;
  std::uint32_t startMark;
  std::uint32_t endMark;
  double startAngle;
  double endAngle;
};

// The sample colours flag of the renderer: set from an object's switch, but off for the tool
// target, which is drawn in the tool-target colour.
void InitSampleColorsFlag(const ObjectRecord* object, bool sampleColours);
bool GetSampleColorsFlag();
void SetSampleColorsFlag(bool on);

// Draws the samples in the port: the caller has chosen the object pen and the smooth pen colour.
void DrawPointSampleList(DrawingPort* port, const PointSampleList& list);

// One run of a curve pass; exposed for the pieces that build runs of their own.
struct CurveRun {
  DrawingPort* port;
  bool smooth;
  winapi::POINT* points;        // kCurveRunPoints, GDI
  GdiplusPointF* smoothPoints;  // kCurveRunPoints, smoothed drawing
  std::int32_t count;
  std::uint32_t colour;        // smoothed drawing's pen colour
  float width;
  bool dashed;
  bool closed;
  bool highlight;
  std::int32_t offset;         // highlight band half-width: 3 thick, else 2
  bool sampleColours;
  std::int32_t colourOffset;
  std::int32_t previousOutcode;
  ShortRect area;              // the redrawn area grown by 5 pixels
  bool firstRun;
  winapi::HPEN selectedPen;            // thin selection pen of a GDI highlight
};
bool BeginCurveRun(CurveRun* run, DrawingPort* port);
void EndCurveRun(CurveRun* run);
void AppendCurvePoint(CurveRun* run, float x, float y, const std::uint8_t* record);
void FlushSampleRun(CurveRun* run);
// A polyline, or one line when all points share an x or a y (its far end one pixel longer).
void PolylineOrSpan(winapi::HDC dc, const winapi::POINT* points, std::int32_t count);
// The GDI selection band: two copies of the run shifted to either side of it.
void HighlightSampleRun(CurveRun* run);
// End marks of a locus at its first and last samples.
void DrawLocusEndMarks(DrawingPort* port, const PointSampleList& list, std::uint32_t colour, bool thick);
