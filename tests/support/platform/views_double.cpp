/*
 * Gives the core and the platform the view routines they call, all backed by one shared state:
 * calls are counted, scroll points are kept, and the visible area is answered from what the test
 * set. A registered reset puts the defaults back.
 */
#include "tests/support/platform/views_double.h"

#include "core/model/sketch/sketch_record.h"
#include "core/services/views.h"
#include "tests/support/double_resets.h"

ViewsDoubleState& ViewsDouble() {
  // Built at first use, so static initialisers elsewhere may call this in whatever order they run.
  static ViewsDoubleState state;
  return state;
}

namespace {
const bool kResetRegistered = RegisterDoubleReset([] { ViewsDouble().Reset(); });
}  // namespace

void UpdateSketchViews(bool force) {
  ++ViewsDouble().updates;
  // The count is already raised here, so the routine sees its own call included.
  if (ViewsDouble().onUpdate) ViewsDouble().onUpdate(force);
}

bool RefreshVisibleSketchArea(SketchRecord* sketch) {
  if (!ViewsDouble().hasWindow) return false;
  sketch->visibleArea = ViewsDouble().visibleArea;
  return true;
}

void InvalidateFrontSketchViews(std::int32_t) { ++ViewsDouble().frontInvalidations; }
void RedrawAllSketchesAfterSmoothingChange() {}
void ScrollCurrentSketchTo(ShortPoint point) { ViewsDouble().scrolledTo.push_back(point); }
void ScheduleScrollRangeUpdate() { ++ViewsDouble().scrollRangeSchedules; }
void ClearViewTraces(ShellDocument*) { ++ViewsDouble().traceClears; }
