// The coordinate system a measurement in coordinates is taken in: the sketch's current one, shown
// again when it was hidden; a sketch without one gets a new one, made as a step of its own that
// leaves the selection as it is, so that the measurement can still be taken of the selection.
#pragma once

struct ObjectRecord;
struct ShownSystemStep;

// Null only when memory ran out: for a new system, or for the step that shows the hidden one
// (which then stays hidden). A show made receives its step in shown (left as it is otherwise),
// for the caller to take back should what it builds on the system fail.
ObjectRecord* FindOrBuildSketchSystem(ShownSystemStep* shown);
