// Test double of the shell's sketch views for the platform's tests, which run the real drawing
// services: it counts the calls the core and the platform make on the views and lets a test
// put a routine behind UpdateSketchViews (a view that redraws its update rectangle).
//
//   ViewsDouble().Reset();
//   ViewsDouble().onUpdate = [&](bool) { RedrawView(); };
#pragma once

#include <functional>
#include <vector>

#include "core/foundation/short_geometry.h"

struct ViewsDoubleState {
  int updates = 0;               // UpdateSketchViews
  int frontInvalidations = 0;    // InvalidateFrontSketchViews
  int scrollRangeSchedules = 0;  // ScheduleScrollRangeUpdate
  int traceClears = 0;           // ClearViewTraces
  std::vector<ShortPoint> scrolledTo;  // ScrollCurrentSketchTo
  ShortRect visibleArea{0, 0, 640, 480};
  bool hasWindow = true;
  std::function<void(bool force)> onUpdate;

  void Reset() { *this = ViewsDoubleState{}; }
};

ViewsDoubleState& ViewsDouble();
