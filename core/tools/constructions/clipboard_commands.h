// The Edit menu's Cut, Copy, Paste and Clear on the front sketch: with an in-place text editor
// open they work on its text, otherwise on the selected objects and the construction block on the
// clipboard; Paste takes, in this order, a construction, a picture, or plain text as a new
// caption. Copy offers the selected objects' picture beside their construction. Each answers 1
// when it did something, 0 when there was nothing to do or it failed.
#pragma once

#include <cstdint>

#include "core/foundation/result_code.h"
#include "core/foundation/short_geometry.h"

struct SketchRecord;

// The construction block's header: the copied objects' area as four 16-bit little-endian words.
inline constexpr std::uint32_t kConstructionHeaderLength = 8;

ResultCode CutCommand(std::uint32_t param);
ResultCode CopyCommand(std::uint32_t param);
ResultCode PasteCommand(std::uint32_t param);
ResultCode ClearCommand(std::uint32_t param);
// Whether Paste has something to paste into the front sketch, and whether outside the text
// editor it would paste a picture; both from the clipboard's formats as last handed over.
bool CanPaste();
bool PasteTakesPicture();

// The area a picture of the current sketch's selection shows: the selection's extent grown by a
// margin, inside what the view shows, joined with the traces when asked; empty when there is
// nothing to picture.
ShortRect SelectionPictureArea(SketchRecord* sketch, bool withTraces);

void PutConstructionHeader(const ShortRect& extent, std::uint8_t header[kConstructionHeaderLength]);
ShortRect GetConstructionHeader(const std::uint8_t header[kConstructionHeaderLength]);
