// The reader of the previous format: one page in a fixed-layout binary form, written on this
// platform (little-endian, after the magic "FGTk") or on the other one (big-endian, beginning
// with the object count). Old classes, kinds, constructions, parent orders, colours, units,
// text styles and calculations are turned into the current construction model.
#pragma once

#include <cstdint>

#include "core/files/streams.h"

struct DocumentRecord;
struct FileProgress;
struct ObjectRecord;
struct SketchRecord;

// The stream stands after the magic (this platform) or at its start (the other platform,
// writerPlatform 2). On a fatal result nothing is left and *page is null; 9 when objects were
// left out, with the page still read.
[[nodiscard]] ResultCode ReadPreviousFormat(StreamHandle stream, DocumentRecord* document, SketchRecord** page,
                                            std::int32_t writerPlatform, FileProgress* progress);

// A coordinate system the way Define Coordinate System builds one from the selected objects
// (its flags), with no undo step and no selection, on a square grid or a polar one. The tools
// install it at start-up; without it a file's coordinate system and what is built on it are
// left out.
using PreviousSystemBuilder = ObjectRecord* (*)(std::uint32_t flags, bool polar);
void SetPreviousSystemBuilder(PreviousSystemBuilder builder);

// The old format's 29-colour palette, as packed colours (red in the low byte, blue in the third).
inline constexpr std::int32_t kPreviousPaletteSize = 29;
extern const std::uint32_t PreviousFormatPalette[kPreviousPaletteSize];
