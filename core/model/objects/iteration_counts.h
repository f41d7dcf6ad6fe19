// The counts an iteration rule keeps in its class data that label and description texts name:
// its pre-images, its maps and its depth.
#pragma once

#include <cstdint>

struct ObjectRecord;

struct IterationCounts {
  std::int32_t preImages;
  std::int32_t maps;
  std::int32_t depth;
};

// False (counts untouched) for anything that is not an iteration rule.
bool GetIterationCounts(const ObjectRecord* rule, IterationCounts* counts);
