/*
 * Defines the shared pointer, which is null until a sketch is made current.
 */
#include "core/model/current_sketch.h"

SketchRecord* CurrentSketch = nullptr;
