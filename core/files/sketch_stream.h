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
struct ObjectRecord;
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

// One object of a tool written straight from the sketch that holds it, with the hidden value its
// copy takes.
struct ToolStreamEntry {
  ObjectRecord* object;
  std::int16_t hidden;
};
// Writes objects of a sketch as a tool: the first givenCount entries are the givens, each written
// as a free object of its class where it now is; the others follow in the order given, each after
// its parents (one that names an object not written before it is left out, 10). The objects are
// as before afterwards.
[[nodiscard]] ResultCode SaveObjectsAsToolStream(StreamHandle stream, SketchRecord* sketch, const ToolStreamEntry* entries,
                                   std::uint32_t entryCount, std::uint32_t givenCount);

// Reads a page (section kind 1) or a tool (2) into a new sketch of the document. On a fatal
// result nothing is left: the sketch is freed and *sketch is null. *writerPlatform, when 0, may be
// set from the build stamp.
[[nodiscard]] ResultCode LoadSketchStream(StreamHandle stream, SketchRecord** sketch, DocumentRecord* document,
                                          ShellDocument* shellDocument, const StreamContext& context,
                                          FileProgress* progress, std::int32_t* writerPlatform);

// Reads a tool section's objects into the current sketch, after its last object, as a paste
// builds them; the tool's own settings (window, title, counters, givens) are read and dropped. On
// a fatal result the objects it added are removed again.
[[nodiscard]] ResultCode AppendToolStream(StreamHandle stream);

// A NUL-terminated text as stored: the text, its NUL and a zero byte when those two make an odd
// length.
std::uint32_t StoredStringSize(std::uint32_t length);
[[nodiscard]] ResultCode WriteStringChunk(StreamHandle stream, std::uint32_t tag, const char* text);
