// The trace area of the current sketch: where moving traced objects have left traces in the
// views' trace layers. It makes Erase Traces available and, while printing, counts as content.
#pragma once

#include "core/foundation/short_geometry.h"

struct DrawingPort;
struct ObjectRecord;
struct SketchRecord;

// Draws the object's trace and adds its bounds, grown for line widths and clipped to the
// visible area, to the trace area.
void AddTraceArea(DrawingPort* port, ObjectRecord* object);
// The trace area cut down to what is on screen; false when nothing is left.
bool GetTraceAreaInWindow(ShortRect* rect);
// Clears the views' trace layers and empties the trace area.
void EraseTraces(SketchRecord* sketch);
