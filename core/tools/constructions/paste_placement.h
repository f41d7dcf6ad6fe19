// Where pasted objects land. Pasting back into the page of the copy offsets each paste by another
// 20 pixels to the right and downward from the originals; in another page the first paste is
// centred in its window and each later one shifted by 20 pixels. Scrolling a window by about
// 100 pixels or more starts the centring again.
#pragma once

#include <cstdint>

#include "core/foundation/short_geometry.h"

struct SketchRecord;

inline constexpr std::int32_t kPasteStep = 20;

// Every page starts counting again, the one copied from on its own side.
void NoteCopyMade(const SketchRecord* source);
// The offset of the next paste of objects of the extent into the sketch; the count moves on.
ShortPoint NextPasteOffset(const SketchRecord* sketch, const ShortRect& extent);
// The 16-bit key of a window's place, in 100-pixel cells offset by 50.
std::uint16_t WindowSignature(const ShortRect& window);
