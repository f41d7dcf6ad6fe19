// The coordinate system a measurement in coordinates is taken in: the sketch's current one, shown
// again when it was hidden; a sketch without one gets a new one, made as a step of its own that
// leaves the selection as it is, so that the measurement can still be taken of the selection.
#pragma once

struct ObjectRecord;

// Null only when a new system could not be made (memory ran out).
ObjectRecord* FindOrBuildSketchSystem();
