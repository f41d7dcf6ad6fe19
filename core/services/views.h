// The sketch views of the shell as the core sees them: flushing a sketch's update rectangle to
// its views, the visible area of the active view, repainting the front views, the deferred
// scroll-range update that follows the content extent, and clearing the views' traces.
#pragma once

#include <cstdint>

#include "core/foundation/short_geometry.h"

struct ShellDocument;
struct SketchRecord;

// Sends the pending update rectangle of the current sketch to its views; skipped during scaled drawing.
void UpdateSketchViews(bool force);
// Sets the sketch's visible area to what its active view shows (in sketch coordinates); false
// when no window shows the sketch.
bool RefreshVisibleSketchArea(SketchRecord* sketch);
// Redraws all views in the frame of the front sketch; the redraw clears their traces too.
void InvalidateFrontSketchViews(std::int32_t flags);
// Redraws every view of every open sketch with the anti-aliasing preference as it now stands.
void RedrawAllSketchesAfterSmoothingChange();
// Scrolls the current sketch's active view so that the point is its top-left corner, and stores
// the new visible area.
void ScrollCurrentSketchTo(ShortPoint point);
// Arms the delayed scroll-range update unless it is armed.
void ScheduleScrollRangeUpdate();
// Wipes the traces from every view of the document.
void ClearViewTraces(ShellDocument* document);
