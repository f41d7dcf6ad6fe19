/*
 * Shows a point travelling in a straight line by placing it at growing fractions of the way,
 * holding the caller until the last placement. Every placement inside the sketch, slide or
 * put-back, goes through one helper that updates dependents and views.
 */
#include "core/tools/split_merge/point_slide.h"

#include <algorithm>
#include <cstdint>

#include "core/model/graph/sketches.h"
#include "core/model/objects/points.h"
#include "core/model/sketch/object_record.h"
#include "core/services/deadlines.h"
#include "core/services/feedback.h"
#include "core/services/views.h"
#include "core/text/objects/captions.h"

namespace {

constexpr int kSlideSteps = 25;
constexpr std::uint32_t kSlideStepMilliseconds = 20;

// The first invalidation comes before the position changes, so it still sees the point at its old
// place.
void PlacePoint(ObjectRecord* point, RealPoint position) {
  InvalidateObject(point);
  SetPointPosition(point, position, point->defined, nullptr);
  RefreshObjectAndDependents(point);
  UpdateSketchViews(true);
}

}  // namespace

void SlidePointTo(ObjectRecord* point, RealPoint target) {
  const RealPoint start = PointPosition(point);
  const std::uint32_t began = CurrentTickCount();
  int step = 1;
  for (;;) {
    const double t = static_cast<double>(step) / kSlideSteps;
    PlacePoint(point, RealPoint{start.h + (target.h - start.h) * t, start.v + (target.v - start.v) * t});
    if (step == kSlideSteps) return;
    // Counted from the start of the slide, not from the previous step, so drawing delays don't add
    // up: step 3 ends at 60 ms.
    const Deadline next = DeadlineAfter(began, static_cast<std::uint32_t>(step) * kSlideStepMilliseconds);
    bool aborted = false;
    while (!aborted && !DeadlinePassed(next)) aborted = PollAbortEvent(kAbortOnKey | kAbortOnClick) != 0;
    // When drawing took longer than a step, the steps already due are skipped.
    const int due = static_cast<int>((CurrentTickCount() - began) / kSlideStepMilliseconds);
    // With step 2 shown and 130 ms gone, due is 6 and steps 3 to 5 are dropped; with 45 ms gone,
    // due is 2 and the lower bound moves on to 3. The return above keeps step + 1 within the upper
    // bound, as clamp requires.
    step = aborted ? kSlideSteps : std::clamp(due, step + 1, kSlideSteps);
  }
}

void PutPointBack(ObjectRecord* point, RealPoint position) {
  if (!IsInSketch(point)) {
    SetPointPosition(point, position, point->defined, nullptr);
    return;
  }
  PlacePoint(point, position);
}
