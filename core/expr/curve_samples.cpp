/*
 * Walks a curve's sample buffer and builds the curve's hit test, rectangle test and scaled drawing
 * on it. The tests look up a row by the curve's sample class and hand it the walk as a callback,
 * so the row's code needs no knowledge of how the curve stores its samples. Scaled drawing may
 * swap in a finer buffer for the length of one draw.
 */
#include "core/expr/curve_samples.h"

#include <limits>

#include "core/model/graph/object_updates.h"
#include "core/model/drawing/print_scaling.h"
#include "core/model/objects/class_draw_routines.h"
#include "core/model/objects/curves.h"
#include "core/model/objects/object_classes.h"
#include "core/model/sketch/object_record.h"
#include "core/model/sketch/preferences.h"

bool ForEachCurveSample(void* datum, SampleVisitor visit, void* state) {
  auto* curve = static_cast<ObjectRecord*>(datum);
  const CurveRecord* data = CurveData(curve);
  if (data->samples == nullptr || data->domain.sampleCount <= 0) return false;
  // Steps by the curve's own record size in bytes, as the size depends on what was sampled.
  const std::uint8_t* record = data->samples;
  for (std::int32_t i = 0; i < data->domain.sampleCount; ++i, record += data->sampleSize) {
    if (visit(record, state)) return true;
  }
  // With four samples a closed curve is visited as 0, 1, 2, 3, 0, so a visitor that joins
  // neighbours also gets the closing piece.
  if (data->domain.endKind == static_cast<std::uint32_t>(kPathClosed)) return visit(data->samples, state);
  return false;
}

SampleOwner CurveSampleOwner(const ObjectRecord* curve) {
  const CurveRecord* data = CurveData(curve);
  return SampleOwner{true, data->domain.discrete != 0, data->samplerState};
}

const SampleRecordRow* CurveSampleRow(const ObjectRecord* curve) {
  const CurveRecord* data = CurveData(curve);
  // The class is checked before it indexes the table.
  if (data->samples == nullptr || !IsObjectClass(data->sampleClass)) return nullptr;
  return SampleRowOf(ObjectClassTable[data->sampleClass].sampleKind);
}

bool HitTestCurveSamples(ShortPoint probe, ObjectRecord* curve) {
  const SampleRecordRow* row = CurveSampleRow(curve);
  if (row == nullptr || row->hitTest == nullptr) return false;
  const SampleOwner owner = CurveSampleOwner(curve);
  return row->hitTest(probe, &owner, ForEachCurveSample, curve);
}

bool CurveSamplesInRect(const ShortRect* rect, ObjectRecord* curve) {
  const SampleRecordRow* row = CurveSampleRow(curve);
  if (row == nullptr) return false;
  if (row->rectTest == nullptr) {
    // The whole bounds must lie inside; touching edges count as inside.
    return curve->bounds.left >= rect->left && curve->bounds.top >= rect->top && curve->bounds.right <= rect->right &&
           curve->bounds.bottom <= rect->bottom;
  }
  const SampleOwner owner = CurveSampleOwner(curve);
  return row->rectTest(rect, &owner, ForEachCurveSample, curve);
}

void ScaledDrawCurveSamples(DrawingPort* port, ObjectRecord* curve) {
  const DrawRoutine draw = InstalledClassDrawRoutines(kCurveClass).draw;
  CurveRecord* data = CurveData(curve);
  const std::int32_t quality = Preferences.exportQuality;
  const std::int32_t count = data->domain.sampleCount;
  // Quality is known to be positive before the division, which keeps count * quality from
  // overflowing: at quality 4, count may be at most 536870911.
  const bool resample = data->sampleClass == kPointClass && ScaledDrawing.scaledDrawing != 0 && quality != 1 &&
                        quality > 0 && count <= std::numeric_limits<std::int32_t>::max() / quality;
  // The finer buffer is sampled in device coordinates by the update; the old count comes back
  // afterwards, and with it the screen samples.
  if (resample && ResizeCurveSamples(curve, count * quality)) {
    // The resized buffer must be filled before it is drawn. With 200 samples and quality 4, 800
    // are computed and drawn, then the count returns to 200.
    UpdateObject(curve, nullptr, false);
    if (draw != nullptr) draw(port, curve);
    if (ResizeCurveSamples(curve, count)) UpdateObject(curve, nullptr, false);
    return;
  }
  // Also reached when the finer buffer could not be had; the curve is then drawn with its usual
  // count.
  UpdateObject(curve, nullptr, false);
  if (draw != nullptr) draw(port, curve);
}
