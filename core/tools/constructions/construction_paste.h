// Pasting a copied construction: its tool stream is read and checked whole before anything is
// made, then its objects are built into the current sketch, moved to where pastes land, selected,
// and recorded as one undoable step.
#pragma once

#include <cstdint>

#include "core/foundation/result_code.h"
#include "core/foundation/short_geometry.h"

inline constexpr std::uint16_t kUndoNamePaste = 27;

// 0 when pasted. A stream that cannot be read whole (cut short, wrong lengths, objects of unknown
// classes, numbers that name nothing) answers its code, 35 for what a page would only skip, and
// the sketch is left as it was. 100 when memory runs out while the objects are made: those made
// stay, recorded.
[[nodiscard]] ResultCode PasteConstruction(const std::uint8_t* bytes, std::uint32_t size, const ShortRect& extent);
