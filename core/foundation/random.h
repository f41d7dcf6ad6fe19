// The core's pseudo-random generator: seed × 1103515245 + 12345, 15-bit results. Objects whose
// random results must repeat keep the seed aside and put it back around their work.
#pragma once

#include <cstdint>

std::int32_t CoreRandom();
// The seed the generator starts from.
inline constexpr std::uint32_t kFirstRandomSeed = 1;
void SetRandomSeed(std::uint32_t seed);
std::uint32_t GetRandomSeed();
