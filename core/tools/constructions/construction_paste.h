// Pasting a copied construction: its tool stream is read once, its objects built into the current
// sketch as they are read; a stream that reads whole has its objects moved to where pastes land,
// selected and recorded as one undoable step, and any other takes back what it built.
#pragma once

#include <cstdint>

#include "core/foundation/result_code.h"
#include "core/foundation/short_geometry.h"

inline constexpr std::uint16_t kUndoNamePaste = 27;

// 0 when pasted. A stream that cannot be read whole (cut short, wrong lengths, objects of unknown
// classes, numbers that name nothing) answers its code, 35 for what a page would only skip, and
// the sketch is left as it was. 100 when memory runs out, and the sketch is left as it was too.
// The block (from AllocCoreMemory) is the paste's: it is read where it lies, not copied, and freed
// whatever the answer.
[[nodiscard]] ResultCode PasteConstruction(std::uint8_t* block, std::uint32_t size, const ShortRect& extent);
