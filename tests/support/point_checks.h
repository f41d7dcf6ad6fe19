// Test check: a point is defined and stands where it should.
//
//   ExpectAt(midpoint, 10, 0, "after the drag");
#pragma once

#include <string>

struct ObjectRecord;

// Test failures unless the point is defined and stands at (h, v), to within 1e-9.
void ExpectAt(const ObjectRecord* point, double h, double v, const std::string& what = "");
