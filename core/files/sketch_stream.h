// The sketch stream: one page or one custom tool as chunks. Page and tool sections of documents
// hold one, and so does every sketch copied through a memory stream. Each object is a few chunks,
// written in the order of construction, and names its parents by their
// 1-based numbers in the stream, so an object only names objects written before it. The reader
// checks every length, count and number against what the stream and the objects read so far hold.
#pragma once

#include <cstdint>

#include "core/files/file_progress.h"
#include "core/files/sketch_stream_tags.h"
#include "core/files/streams.h"

struct DocumentRecord;
struct ShellDocument;
struct SketchRecord;


// The build stamp every page stream carries, and the one the other edition writes.
inline constexpr char kStreamBuildStamp[] = "FGT4_W_0534/Jun 30 2003";

// Writes a page; with recordSaved, a successful write marks the page's undo history as saved.
// In the handheld form objects it cannot hold are left out with what depends on them (10).
[[nodiscard]] ResultCode SaveSketchStream(StreamHandle stream, SketchRecord* page, bool handheld, bool recordSaved,
                                          FileProgress* progress);
// Writes a tool sketch (never in the handheld form).
[[nodiscard]] ResultCode SaveToolStream(StreamHandle stream, SketchRecord* tool, FileProgress* progress);

// Reads a page (section kind 1) or a tool (2) into a new sketch of the document. On a fatal
// result nothing is left: the sketch is freed and *sketch is null. *writerPlatform, when 0, may be
// set from the build stamp.
[[nodiscard]] ResultCode LoadSketchStream(StreamHandle stream, SketchRecord** sketch, DocumentRecord* document,
                                          ShellDocument* shellDocument, const StreamContext& context,
                                          FileProgress* progress, std::int32_t* writerPlatform);

// A NUL-terminated text as stored: the text, its NUL and a zero byte when those two make an odd
// length.
std::uint32_t StoredStringSize(std::uint32_t length);
[[nodiscard]] ResultCode WriteStringChunk(StreamHandle stream, std::uint32_t tag, const char* text);
