/*
 * Builds a document in memory from a stream. LoadDocumentRecord makes an empty record and passes
 * it to ReadDocumentStructure, which reads the header, then one section after another, and adds
 * what they hold to the record. One running result collects the notices on the way: a fatal one
 * makes LoadDocumentRecord free the whole record, any other opens the document as a copy. Links
 * between pages are converted last, since they need the complete page list. OpenDocumentFile wraps
 * this for a path and closes the stream on every outcome.
 */
#include <cstring>

#include "core/files/chunks.h"
#include "core/files/document_file.h"
#include "core/files/file_progress.h"
#include "core/files/sketch_stream.h"
#include "core/files/version_records.h"
#include "core/foundation/core_state_registry.h"
#include "core/foundation/little_endian.h"
#include "core/foundation/memory.h"
#include "core/foundation/platform_text.h"
#include "core/model/documents/document_record.h"
#include "core/model/documents/documents.h"
#include "core/model/documents/tool_list.h"
#include "core/model/graph/sketches.h"
#include "core/model/sketch/sketch_record.h"
#include "core/model/transfer/class_data_transfer.h"
#include "core/services/safe_saving.h"

namespace {

// The third byte of the other platform's form has to be below this for the file to be taken as
// one.
constexpr std::uint32_t kOtherPlatformCountLimit = 0x40;
constexpr std::int32_t kFirstReadableOtherVersion = 10;
constexpr std::int32_t kLastReadableOtherVersion = 12;
// A header that names a platform above this is read as if it named platform 1.
constexpr std::int32_t kLastWriterPlatform = 3;
// The least a section takes: a version record with three empty texts and the section end.
constexpr std::uint32_t kSmallestSection = 2 * kChunkHeaderSize + 16 + 3 * 4;
// Stream bytes per progress step: a stream of 1600 bytes gives a bar of 100 steps.
constexpr std::uint32_t kProgressUnit = 16;

// Null until a reader is installed; while it is null, ReadPageSection answers kUnreadableVersion
// for a page of the previous format.
PreviousFormatReader ReadPreviousFormat = nullptr;
CORE_STATE(ReadPreviousFormat);

// kNative has to stay first: ReadDocumentHeader zeroes the header and sets the form only for the
// previous formats, so a native file keeps the zero value.
enum class FileForm { kNative, kPreviousPage, kPreviousTool };

struct DocumentHeader {
  FileForm form;
  std::uint32_t counts[kEntryTypeCount];  // by entry type
  std::int32_t formatVersion;
  // An index into the pages, already checked against the stored page count; 0 stands in for one
  // out of range.
  std::int32_t activePage;
  std::int32_t writerPlatform;
};

// Reads the magic and the header chunk; fills the header and answers the result that decides
// whether sections are read.
[[nodiscard]] ResultCode ReadDocumentHeader(StreamHandle stream, DocumentRecord* document, DocumentHeader* header) {
  *header = DocumentHeader{};
  std::uint8_t magic[4];
  ResultCode result = StreamRead(stream, magic, sizeof magic);
  if (result != kResultSuccess) return result;
  const std::uint32_t value = GetLittleU32(magic);
  if (value == kPreviousMagic || value == kPreviousToolMagic) {
    const bool tool = value == kPreviousToolMagic;
    header->form = tool ? FileForm::kPreviousTool : FileForm::kPreviousPage;
    // The previous formats have no header chunk, so the count is set here and the section loop
    // runs exactly once.
    header->counts[tool ? kEntryTools : kEntryPages] = 1;
    header->writerPlatform = kPlatformThisEdition;
    return tool ? kPreviousFormatTool : kPreviousFormatDocument;
  }
  // The magic was read little-endian, so the low half of the value is the first two bytes: both
  // must be zero, and the third below 64.
  if ((value & 0xFFFF) == 0 && magic[2] < kOtherPlatformCountLimit) {
    std::uint8_t version[2];
    result = StreamRead(stream, version, sizeof version);
    if (result != kResultSuccess) return result;
    // This version is stored high byte first, unlike the native fields: bytes 0 and 10 give 10,
    // the lowest version accepted.
    const std::int32_t formatVersion = version[0] << 8 | version[1];
    if (formatVersion < kFirstReadableOtherVersion) return kVersionOneOrTwo;
    if (formatVersion > kLastReadableOtherVersion) return kUnreadableVersion;
    header->form = FileForm::kPreviousPage;
    header->counts[kEntryPages] = 1;
    header->writerPlatform = kPlatformOtherEdition;
    // Six bytes are consumed by now, and the previous format's reader expects the stream at its
    // start.
    return StreamSeekTo(stream, 0) == kResultSuccess ? kPreviousFormatDocument : kDocumentDamaged;
  }
  if (value != kNativeMagic) return kNotADocument;
  std::uint8_t stored[kDocumentHeaderSize] = {};
  std::uint32_t tag = 0;
  std::uint32_t length = 0;
  result = ReadChunkIntoBuffer(stream, &tag, &length, stored, kDocumentHeaderSize);
  if (IsFatalResult(result)) return result;
  if (tag != kTagDocumentHeader) return kUnreadableVersion;
  // A header shorter than 28 bytes is accepted: the buffer was zeroed before the read, so the
  // fields it lacks count as 0.
  if (result == 3) result = kResultSuccess;
  header->formatVersion = GetLittleU16(stored);
  // Two versions decide here. The word at 14 refuses the file when it is above this edition's; the
  // word at 0 only raises a notice, so a newer file whose word at 14 is low enough still opens.
  if (GetLittleU16(stored + 14) > kNativeVersion) return kUnreadableVersion;
  if (header->formatVersion > kNativeVersion) RaiseResult(&result, kNewerDataIgnored);
  if (header->formatVersion < kNativeVersion) RaiseResult(&result, kOlderFormatVersion);
  header->counts[kEntryPages] = GetLittleU16(stored + 2);
  header->counts[kEntryTools] = GetLittleU16(stored + 4);
  header->counts[kEntryKeptBlocks] = GetLittleU16(stored + 6);
  header->counts[kEntryHeaderWords] = GetLittleU16(stored + 8);
  document->settings.showPageTabs = GetLittleU16(stored + 12);
  // Room is reserved only for as many sections as the rest of the file can hold.
  const std::uint32_t room = StreamRemaining(FindStreamSlot(stream)) / kSmallestSection;
  for (int type = kEntryPages; type <= kEntryKeptBlocks; ++type) {
    // The smallest section is 44 bytes, so a header that claims 65535 pages with 4400 bytes left
    // reserves room for 100. The count itself stays as stored, and the section loop still runs by
    // it.
    const std::uint32_t wanted = header->counts[type] < room ? header->counts[type] : room;
    if (wanted != 0 && type != kEntryTools && DocumentReserveEntries(document, type, wanted) != kResultSuccess) {
      return kResultOutOfMemory;
    }
  }
  const std::int32_t active = GetLittleU16(stored + 16);
  // The comparison is with the stored count; fewer pages may really be added, so
  // ReadDocumentStructure checks the index again.
  header->activePage = static_cast<std::uint32_t>(active) < header->counts[kEntryPages] ? active : 0;
  // Version 1, which the handheld form uses, carries no window size, so the record keeps the one
  // it was made with.
  if (header->formatVersion > 1) {
    // Read as signed, so a stored 0xFFFF is -1 and is raised to the least size of 50, not taken as
    // 65535.
    const auto width = static_cast<std::int16_t>(GetLittleU16(stored + 18));
    const auto height = static_cast<std::int16_t>(GetLittleU16(stored + 20));
    document->settings.windowWidth = width < kLeastWindowSize ? kLeastWindowSize : width;
    document->settings.windowHeight = height < kLeastWindowSize ? kLeastWindowSize : height;
  }
  const std::int32_t platform = GetLittleU16(stored + 22);
  header->writerPlatform = platform > kLastWriterPlatform ? 1 : platform;
  return result;
}

[[nodiscard]] ResultCode ReadKeptBlockSection(StreamHandle stream, DocumentRecord* document) {
  std::uint32_t length = 0;
  std::uint8_t* data = nullptr;
  ResultCode result = ReadExpectedChunk(stream, PeekChunkTag(stream), kTagKeptBlock, &length, &data);
  if (result != kResultSuccess) return result;
  // The data may lie in the stream's scratch buffer, so the block has to be added before the end
  // chunk is read.
  result = AddKeptBlock(document, data, length);
  if (result != kResultSuccess) return result;
  std::uint8_t* none = nullptr;
  return ReadExpectedChunk(stream, PeekChunkTag(stream), kTagKeptBlockEnd, &length, &none);
}

// Loads one page with the reader its format needs and adds it to the document. The page belongs to
// this function until DocumentAddPage succeeds, so a refused page is freed here. A notice from
// loading is still returned once the page is added.
[[nodiscard]] ResultCode ReadPageSection(StreamHandle stream, DocumentRecord* document, ShellDocument* shellDocument,
                                         const StreamContext& context, std::int32_t notice, FileProgress* progress,
                                         std::int32_t* writerPlatform, bool previousFormat, PageIdSet* pageIds) {
  SketchRecord* page = nullptr;
  ResultCode result = kResultSuccess;
  if (previousFormat) {
    if (ReadPreviousFormat == nullptr) return kUnreadableVersion;
    result = ReadPreviousFormat(stream, document, &page, *writerPlatform, progress);
  } else {
    result = LoadSketchStream(stream, &page, document, shellDocument, context, progress, writerPlatform);
  }
  if (IsFatalResult(result) || page == nullptr) return result;
  const ResultCode added = DocumentAddPage(document, page, shellDocument, pageIds);
  if (added != kResultSuccess) {
    FreeSketch(page);
    return added;
  }
  // Clearing a name allocates nothing and cannot fail.
  if (notice == kNoticeCopyWithoutName) (void)SetSketchName(page, nullptr);
  return result;
}

[[nodiscard]] ResultCode ReadToolSection(StreamHandle stream, DocumentRecord* document, const StreamContext& context,
                                         FileProgress* progress, std::int32_t* writerPlatform) {
  // A tool section older than the native version is passed over whole and reported as skipped,
  // which is a notice and not a failure.
  if (context.sectionVersion < kNativeVersion) {
    const ResultCode skipped = SkipSection(stream);
    return IsFatalResult(skipped) ? skipped : kSectionsSkipped;
  }
  SketchRecord* tool = nullptr;
  // A tool is loaded without a document or shell document; it joins the document only through
  // DocumentAddEntry below, and is freed here if that fails.
  const ResultCode result = LoadSketchStream(stream, &tool, nullptr, nullptr, context, progress, writerPlatform);
  if (IsFatalResult(result) || tool == nullptr) return result;
  ToolListEntry entry{tool, 0, 0, 0};
  const ResultCode appended = DocumentAddEntry(document, &entry, kEntryTools, nullptr);
  if (appended != kResultSuccess) {
    FreeSketch(tool);
    return appended;
  }
  return result;
}

// Holds the one version record text that may be shown, together with the result it was offered
// with. It has no destructor, so LoadDocumentRecord must free the text or hand it on.
struct NoticeText {
  char* text = nullptr;
  ResultCode result = 0;
  // Takes ownership of the offered text, which is either kept or freed. Only a higher result
  // replaces a held text, so on a tie the first one stays: with 5 held, another 5 is freed and a 7
  // takes over.
  void Offer(char* offered, ResultCode with) {
    if (offered == nullptr) return;
    if (text == nullptr || with > result) {
      if (text != nullptr) FreeCoreMemory(text);
      text = offered;
      result = with;
    } else {
      FreeCoreMemory(offered);
    }
  }
};

[[nodiscard]] ResultCode ReadDocumentStructure(StreamHandle stream, DocumentRecord* document,
                                               ShellDocument* shellDocument, bool toolsOnly, bool* openAsCopy,
                                               NoticeText* notice) {
  DocumentHeader header;
  ResultCode result = ReadDocumentHeader(stream, document, &header);
  // Tools are not taken from the previous formats, so the caller gets the notice at once and an
  // empty document.
  if (toolsOnly && (result == kPreviousFormatDocument || result == kPreviousFormatTool)) return result;
  if (result != kResultSuccess && result != kPreviousFormatDocument && result != kPreviousFormatTool &&
      result != kOlderFormatVersion && result != kNewerDataIgnored) {
    return result;
  }
  // The ids of the pages read so far, each read page's checked against them at once.
  PageIdSet pageIds;
  if (!toolsOnly && BeginPageIdSet(&pageIds, document) != kResultSuccess) return kResultOutOfMemory;
  std::uint32_t size = 0;
  // The size only scales the progress bar; a stream that cannot answer it fails the first read.
  (void)StreamSize(stream, &size);
  FileProgress progress =
      BeginFileProgress(toolsOnly ? kProgressPreparingTools : kProgressOpening, size / kProgressUnit);
  const bool native = header.form == FileForm::kNative;
  // Each native count comes from 16 bits, so the sum is at most 262140 and cannot overflow.
  const std::uint32_t sections = header.counts[kEntryPages] + header.counts[kEntryTools] +
                                 header.counts[kEntryKeptBlocks] + header.counts[kEntryHeaderWords];
  // Shared by all sections through a pointer, so a value stored by one section's loader is what
  // the next one gets.
  std::int32_t writerPlatform = header.writerPlatform;
  for (std::uint32_t section = 0; section < sections && !IsFatalResult(result); ++section) {
    ReportStreamProgress(stream, &progress);
    StreamContext context{0, kNativeVersion, header.formatVersion};
    // A native section learns its kind from its version record; the previous formats have no such
    // record, so the form found by the magic decides.
    std::int32_t kind = native ? 0 : (header.form == FileForm::kPreviousTool ? kSectionTool : kSectionPage);
    std::int32_t noticeCode = native ? 0 : kNoticeCopy;
    if (native) {
      char* text = nullptr;
      const ResultCode version = ReadVersionRecord(stream, &kind, &noticeCode, &context, &text);
      // A text whose record brought no notice of its own is filed under the result so far, because
      // LoadDocumentRecord later matches texts against the final result.
      notice->Offer(text, version == kResultSuccess ? result : version);
      if (noticeCode == kNoticeCopy || noticeCode == kNoticeCopyWithoutName) *openAsCopy = true;
      if (version != kResultSuccess) {
        RaiseResult(&result, version);
        // Neither the section's data nor its end chunk is looked for after a version record that
        // gave a notice.
        continue;
      }
    }
    ResultCode read = kResultSuccess;
    if (kind == kSectionPage) {
      if (toolsOnly) {
        read = SkipSection(stream);
      } else {
        read = ReadPageSection(stream, document, shellDocument, context, noticeCode, &progress, &writerPlatform,
                               !native, &pageIds);
      }
    } else if (kind == kSectionTool) {
      read = native ? ReadToolSection(stream, document, context, &progress, &writerPlatform) : kSectionsSkipped;
    } else if (kind == kSectionKeptBlock && !toolsOnly) {
      read = ReadKeptBlockSection(stream, document);
    } else if (kind == kSectionKeptBlock) {
      read = SkipSection(stream);
    }
    if (RaiseResult(&result, read)) break;
    if (!native) continue;
    // Peeking leaves an unexpected chunk unread. At the end of the data it also makes the stream's
    // error stick, which the other branch relies on.
    if (PeekChunkTag(stream) == kTagSectionEnd) {
      std::uint32_t tag = 0;
      std::uint32_t length = 0;
      std::uint8_t* none = nullptr;
      RaiseResult(&result, ReadChunk(stream, &tag, &length, &none));
    } else {
      const ResultCode sticky = FindStreamSlot(stream)->stickyError;
      // A stream that ended inside a section already counted as skipped is accepted.
      if (!(sticky == kStreamEndOfData && (result == kSectionsSkipped || result == kObjectsNotRecognised))) {
        RaiseResult(&result, sticky != kResultSuccess ? sticky : kDocumentDamaged);
      }
    }
  }
  EndFileProgress(&progress);
  if (IsFatalResult(result)) return result;
  if (!toolsOnly) {
    // This waits until all pages are read because a button may link to a later page: with page ids
    // 7 and 9, a stored target of 1 becomes 9.
    for (std::uint32_t i = 0; i < DocumentPageCount(document); ++i)
      MapButtonPageLinksToIds(document, DocumentPages(document)[i]);
    if (header.activePage != 0 && static_cast<std::uint32_t>(header.activePage) < DocumentPageCount(document)) {
      document->activePage = DocumentPages(document)[header.activePage];
    }
  }
  // Without pages the answer is kNoPages, except when there are no tools or kept blocks either, a
  // notice was raised and no text explains it: then the version counts as unreadable. A tools-only
  // load skips this, as it never adds pages.
  if (!toolsOnly && DocumentPageCount(document) == 0) {
    const bool empty = ToolListCount(DocumentToolList(document)) == 0 && document->entries[kEntryKeptBlocks].count == 0;
    return empty && result != kResultSuccess && notice->text == nullptr ? kUnreadableVersion : kNoPages;
  }
  // Whatever notice is left, including those for the previous formats, opens the document as a
  // copy.
  if (result != kResultSuccess) *openAsCopy = true;
  return result;
}

}  // namespace

void SetPreviousFormatReader(PreviousFormatReader reader) { ReadPreviousFormat = reader; }
bool HasPreviousFormatReader() { return ReadPreviousFormat != nullptr; }

[[nodiscard]] ResultCode LoadDocumentRecord(StreamHandle stream, DocumentRecord** document, bool* openAsCopy,
                              ShellDocument* shellDocument, char** noticeText, bool toolsOnly) {
  *document = nullptr;
  *openAsCopy = false;
  if (noticeText != nullptr) *noticeText = nullptr;
  DocumentRecord* loaded = nullptr;
  ResultCode result = NewDocumentRecord(&loaded, shellDocument);
  if (result != kResultSuccess) return result;
  NoticeText notice;
  result = ReadDocumentStructure(stream, loaded, shellDocument, toolsOnly, openAsCopy, &notice);
  if (IsFatalResult(result)) {
    FreeDocumentRecord(loaded);
    if (notice.text != nullptr) FreeCoreMemory(notice.text);
    *openAsCopy = false;
    return result;
  }
  // A document that opens with a notice or as a copy starts out modified, although nothing has
  // been edited yet.
  SetDocumentModified(loaded, result != kResultSuccess || *openAsCopy ? 1 : 0);
  // The text goes to the caller only if it belongs to the result being returned. One filed under 5
  // is freed when a later section raised the result to 9, since it would explain the wrong notice.
  if (noticeText != nullptr && notice.text != nullptr && notice.result == result) {
    *noticeText = notice.text;
  } else if (notice.text != nullptr) {
    FreeCoreMemory(notice.text);
  }
  *document = loaded;
  return result;
}

[[nodiscard]] ResultCode OpenDocumentFile(const char* path, DocumentRecord** document, bool* openAsCopy, ShellDocument* shellDocument,
                            char** noticeText) {
  *document = nullptr;
  *openAsCopy = false;
  StreamHandle stream = 0;
  // Runs before the open, so leftover temporary files are cleared even when the document itself
  // cannot be opened.
  RemoveStaleTempFilesBeside(path);
  ResultCode result = StreamOpenRead(path, &stream);
  if (result != kResultSuccess) {
    // The failure to open is the one to report.
    if (stream != 0) (void)StreamClose(stream, nullptr);
    return result;
  }
  result = LoadDocumentRecord(stream, document, openAsCopy, shellDocument, noticeText, false);
  // The load's result already says how the reading went; closing a file that was only read loses nothing.
  (void)StreamClose(stream, nullptr);
  return result;
}
