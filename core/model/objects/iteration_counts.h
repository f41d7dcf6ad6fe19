// The counts an iteration rule keeps in its class data: its pre-images, its maps and its depth,
// which label and description texts name. The iteration class installs the reader when it is
// set up; until then no object answers.
#pragma once

#include <cstdint>

struct ObjectRecord;

struct IterationCounts {
  std::int32_t preImages;
  std::int32_t maps;
  std::int32_t depth;
};

using IterationCountsReader = bool (*)(const ObjectRecord* rule, IterationCounts* counts);
// Installs the reader (null: none); returns the previous one.
IterationCountsReader SetIterationCountsReader(IterationCountsReader reader);
// False (counts untouched) for anything that is not an iteration rule with a reader installed.
bool GetIterationCounts(const ObjectRecord* rule, IterationCounts* counts);
