// A curve's sample records as the sample rows and the platform's drawing take them: the walk
// over the buffer in order, the owner record the rows' tests read, and the class slots built on
// them (hit and rectangle tests, the scaled draw of printing and pictures).
#pragma once

#include <cstdint>

#include "core/foundation/short_geometry.h"
#include "core/model/drawing/sample_records.h"

struct DrawingPort;
struct ObjectRecord;

// Calls visit with each record in order until it answers true (the walk then answers true); a
// closed curve's first record is visited once more after the last. datum is the curve.
bool ForEachCurveSample(void* curve, SampleVisitor visit, void* state);
SampleOwner CurveSampleOwner(const ObjectRecord* curve);
// The sample row of the curve's sample class; null when it has none or no buffer.
const SampleRecordRow* CurveSampleRow(const ObjectRecord* curve);

bool HitTestCurveSamples(ShortPoint probe, ObjectRecord* curve);
// Uses the row's own rectangle test; rows lacking one check that the curve's bounds fall
// within the rectangle.
bool CurveSamplesInRect(const ShortRect* rect, ObjectRecord* curve);
void ScaledDrawCurveSamples(DrawingPort* port, ObjectRecord* curve);
