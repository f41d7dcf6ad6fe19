// The coordinate system a custom tool's coordinate system given takes: the current sketch's own
// (the marked one, else a shown one), shown and marked for the tool; or, when the sketch has none,
// a new one made the way Define Coordinate System makes it, as a step of its own.
#pragma once

struct ObjectRecord;

// Null when a new system cannot be made (memory ran out). shownAgain tells that the system was
// hidden and is shown for the tool.
ObjectRecord* SketchSystemForTool(bool* shownAgain);
