// Whole documents on disk. A file starts with its magic and a header chunk (900) that counts
// what follows; each page, custom tool and block kept for later versions is a section framed by a
// version record (902), which tells readers of other versions what to do with a section they
// cannot read fully, and a closing 903; chunk 901 ends the file. Pages and tools are sketch
// streams. The handheld form (".fg4") comes from the same writer: format version 1, pages only,
// and always notice 8, since the edition may lose content. Files of the previous format are
// recognised by their magic and handed to its reader when one is installed.
#pragma once

#include <cstdint>

#include "core/files/streams.h"

struct DocumentRecord;
struct ObjectRecord;
struct ShellDocument;
struct SketchRecord;

inline constexpr std::uint32_t kNativeMagic = 0x34544746;        // "FGT4"
inline constexpr std::uint32_t kPreviousMagic = 0x6B544746;      // "FGTk"
inline constexpr std::uint32_t kPreviousToolMagic = 0x63544746;  // "FGTc"

inline constexpr std::uint32_t kDocumentHeaderSize = 28;
inline constexpr std::int16_t kLeastWindowSize = 50;

// The stored page target of an action button that links to a page, null for any other object.
// The action buttons install it; without it no button links a page.
using ButtonPageLinkAccess = std::uint16_t* (*)(ObjectRecord* object);
void SetButtonPageLinkAccess(ButtonPageLinkAccess access);
bool HasButtonPageLinkAccess();

// The reader of the previous format: one page ("FGTk", or the other platform's form with its
// writer platform 2) read from the stream at its start into a new sketch of the document,
// reporting how far it has read to the progress (which may be null).
struct FileProgress;
using PreviousFormatReader = ResultCode (*)(StreamHandle stream, DocumentRecord* document, SketchRecord** page,
                                            std::int32_t writerPlatform, FileProgress* progress);
void SetPreviousFormatReader(PreviousFormatReader reader);
bool HasPreviousFormatReader();

// Puts the complete document into an open stream (the handheld form answers 8 once all of it
// is out). Any native write that succeeds marks every page's history as saved, but only a result
// of 0 clears the document's modified flag.
[[nodiscard]] ResultCode WriteDocument(StreamHandle stream, DocumentRecord* document, bool handheld);
// Writes the document to a file through the safe save: the old file is replaced only when the
// whole document was written, and the document counts as saved only once it was replaced.
[[nodiscard]] ResultCode SaveDocumentFile(const char* path, DocumentRecord* document, bool handheld);

// Reads a document from a stream. On a fatal result nothing is left (the document is null); a
// notice (1 to 16) opens it as a copy. noticeText, when not null, may receive a text from a
// version record that the shell shows for the notice (the caller frees it with FreeCoreMemory).
[[nodiscard]] ResultCode LoadDocumentRecord(StreamHandle stream, DocumentRecord** document, bool* openAsCopy,
                                            ShellDocument* shellDocument, char** noticeText, bool toolsOnly);
[[nodiscard]] ResultCode OpenDocumentFile(const char* path, DocumentRecord** document, bool* openAsCopy,
                                          ShellDocument* shellDocument, char** noticeText);

// Converts the targets of a page's link-to-page buttons from the page indexes a file stores to
// page ids, as the document in memory names pages (writing turns them into indexes and back).
// A target that names no page is left as it is.
void MapButtonPageLinksToIds(DocumentRecord* document, SketchRecord* page);
