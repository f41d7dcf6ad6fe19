// Test support: objects built on the current sketch through the program's own construction
// tables, the way the tools build them, each new one computed at once.
//
//   ObjectRecord* a = ProgramPoint(0, 0);
//   ObjectRecord* ab = ProgramObject(SegmentThroughTwoPointsConstruction, {a, b});
#pragma once

#include <cstdint>
#include <vector>

#include "core/model/sketch/object_record.h"

ObjectRecord* ProgramPoint(double h, double v);
// stored: the construction's own numbers, in its data handle; status: new or reused.
ObjectRecord* ProgramObject(std::int32_t construction, const std::vector<ObjectRecord*>& parents,
                            CreationStatus* status = nullptr, const std::vector<double>& stored = {});
