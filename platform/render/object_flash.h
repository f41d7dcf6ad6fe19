// Flashing a set of objects of the current sketch: they fade towards the background and back,
// or the other way round, by the renderers' dim level, in steps that grow when drawing is slow
// so that a flash takes about the same time on any machine.
#pragma once

#include <cstdint>

struct ObjectRecord;

// Modes: 0 fades out (objects about to hide), 1 fades out from half way, 2 fades in from half
// way, 3 fades in (objects just shown).
inline constexpr std::int32_t kFlashFadeOut = 0;
inline constexpr std::int32_t kFlashFadeIn = 3;

// The objects are the chain linked through chainLink, which is kept; fast steps at 12 ms instead
// of 25. Their draw flags and the dim level are as before afterwards.
void FlashObjects(ObjectRecord* chain, std::int32_t mode, bool fast);
// The button flash: FlashObjects at the usual pace.
void FlashObjectChain(ObjectRecord* chain, std::int32_t mode);

// The step after a cycle: one more in its direction when the cycle overran its time, else one
// closer to plus or minus 1.
std::int32_t NextFlashStep(std::int32_t step, bool overran);
