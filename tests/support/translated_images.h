// Test helper: many dependents of one point, each a use of its own. The images of the point
// translated across by from, from + step, from + 2 step and so on (none a duplicate of another),
// made and computed in the current sketch; false when one could not be made.
//
//   ASSERT_TRUE(AddTranslatedImages(point, 540000, 0.001, 0.001));
#pragma once

#include <cstdint>

struct ObjectRecord;

bool AddTranslatedImages(ObjectRecord* point, std::uint32_t count, double from, double step);
