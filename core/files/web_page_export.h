// The web page export: a page whose applet tag carries the sketch's settings as parameters and
// its construction as text, one entry per object in construction order, which the web applet
// replays. Whatever the applet has no form for is skipped, with everything built on it, and is
// selected afterwards so that the person sees what is missing.
#pragma once

#include <cstdint>

#include "core/files/streams.h"

struct DocumentRecord;

// All objects went out / some were skipped (and are left selected).
inline constexpr ResultCode kResultWebPageWritten = 13;
inline constexpr ResultCode kResultWebPageIncomplete = 14;
// The same two when the applet's archive is not beside the page.
inline constexpr ResultCode kResultWebPageWrittenNoApplet = 15;
inline constexpr ResultCode kResultWebPageIncompleteNoApplet = 16;

// Writes the document's active page as a web page to the stream. fileName is the target's name
// without its folder (it titles an unnamed page). 13 or 14, else the stream's error.
[[nodiscard]] ResultCode ExportAppletHtml(StreamHandle stream, DocumentRecord* document, const char* fileName);

// The export through the safe save: the old file is replaced only when the page was written
// whole. Answers 13 or 14, or the error of opening, writing or replacing.
[[nodiscard]] ResultCode SaveWebPageFile(const char* path, DocumentRecord* document);
