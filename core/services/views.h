// The sketch views of the shell as the core sees them: flushing a sketch's update rectangle to
// its views, the visible area of the active view, repainting the front views, the deferred
// scroll-range update that follows the content extent, and clearing the views' traces.
#pragma once

#include <cstdint>

struct ShellDocument;
struct SketchRecord;

// Flushes the current sketch's update rectangle to its views; nothing while scaled drawing is on.
void UpdateSketchViews(bool force);
// Stores the active view's client area, in sketch coordinates, as the sketch's visible area;
// false when the sketch has no window.
bool RefreshVisibleSketchArea(SketchRecord* sketch);
// Repaints every view of the front sketch's frame, which also erases traces.
void InvalidateFrontSketchViews(std::int32_t flags);
// Arms the delayed scroll-range update unless it is armed.
void ScheduleScrollRangeUpdate();
// Clears the trace layers of the document's views.
void ClearViewTraces(ShellDocument* document);
