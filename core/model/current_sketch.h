// The current sketch: the one page every core routine works on. Entries from the shell make
// their sketch current, call the core and restore the previous one.
#pragma once

struct SketchRecord;

extern SketchRecord* CurrentSketch;
