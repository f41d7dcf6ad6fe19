/*
 * Each draw advances one shared seed, so restoring a saved seed replays the results that followed
 * it.
 */
#include "core/foundation/random.h"

#include "core/foundation/core_state_registry.h"

namespace {
std::uint32_t gSeed = kFirstRandomSeed;
CORE_STATE(gSeed);
}

std::int32_t CoreRandom() {
  gSeed = gSeed * 1103515245u + 12345u;
  // From seed 1 the first result is 16838.
  return static_cast<std::int32_t>((gSeed >> 16) & 0x7FFF);
}

void SetRandomSeed(std::uint32_t seed) { gSeed = seed; }
std::uint32_t GetRandomSeed() { return gSeed; }
