#include <algorithm>
#include <cstring>
#include <new>

#include "core/files/chunks.h"
#include "core/files/document_file.h"
#include "core/files/file_progress.h"
#include "core/foundation/core_allocator.h"
#include "core/foundation/core_state_registry.h"
#include "core/foundation/platform_text.h"
#include "core/files/safe_save.h"
#include "core/files/sketch_stream.h"
#include "core/files/version_records.h"
#include "core/foundation/little_endian.h"
#include "core/model/documents/document_record.h"
#include "core/model/documents/documents.h"
#include "core/model/documents/tool_list.h"
#include "core/model/sketch/command_groups.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/draw_layers.h"
#include "core/model/sketch/object_record.h"
#include "core/model/sketch/sketch_record.h"
#include "core/model/transfer/class_data_transfer.h"
#include "core/strings/indexed_strings.h"

namespace {

constexpr std::int32_t kMessageGroup = 9;
// Version record texts (string group 9).
constexpr std::int32_t kTextPageTooNew = 122;
constexpr std::int32_t kTextPageNewer = 123;
constexpr std::int32_t kTextToolTooNew = 127;
constexpr std::int32_t kTextToolNewer = 128;
constexpr std::int32_t kTextMenusUnknown = 129;
constexpr std::int32_t kTextMenusTooNew = 130;
constexpr std::int32_t kTextMenusNewer = 131;
constexpr std::uint16_t kWriterPlatform = kPlatformThisEdition;
constexpr std::uint32_t kHeaderWordsEntries = kEntryHeaderWords;

// The menus that list a document's tools.
constexpr int kToolMenuGroup = 4;

ButtonPageLinkAccess PageLinkTarget = nullptr;
CORE_STATE(PageLinkTarget);

std::int32_t ToolCount(DocumentRecord* document) { return ToolListCount(DocumentToolList(document)); }

std::uint32_t KeptBlockCount(const DocumentRecord* document) { return document->entries[kEntryKeptBlocks].count; }

struct SectionTexts {
  char texts[3][256];
};

VersionRecord MakeVersionRecord(std::int32_t kind, std::int32_t version, const std::int32_t notices[3],
                                const std::int32_t items[3], SectionTexts* texts) {
  VersionRecord record{kind, version, version, {notices[0], notices[1], notices[2]}, {nullptr, nullptr, nullptr}};
  for (int i = 0; i < 3; ++i) {
    texts->texts[i][0] = 0;
    if (items[i] != 0) GetIndexedString(kMessageGroup, items[i], texts->texts[i], sizeof texts->texts[i]);
    record.texts[i] = texts->texts[i];
  }
  return record;
}

[[nodiscard]] ResultCode WriteDocumentHeader(StreamHandle stream, DocumentRecord* document, std::uint32_t toolCount,
                                             bool handheld) {
  std::uint8_t magic[4];
  PutLittleU32(magic, kNativeMagic);
  ResultCode result = StreamWrite(stream, magic, sizeof magic);
  if (result != kResultSuccess) return result;
  const std::uint16_t version = handheld ? kHandheldVersion : kNativeVersion;
  const std::uint32_t pages = DocumentPageCount(document);
  // The counts are kept within what the header holds as entries are added; a document past them
  // is refused whole rather than written with a count that wrapped.
  if (pages > kMostDocumentEntries || toolCount > kMostDocumentEntries || KeptBlockCount(document) > kMostDocumentEntries) {
    return kDocumentFull;
  }
  std::uint8_t header[kDocumentHeaderSize] = {};
  PutLittleU16(header, version);
  PutLittleU16(header + 2, static_cast<std::uint16_t>(pages));
  PutLittleU16(header + 4, static_cast<std::uint16_t>(toolCount));
  PutLittleU16(header + 6, static_cast<std::uint16_t>(handheld ? 0 : KeptBlockCount(document)));
  PutLittleU16(header + 8, static_cast<std::uint16_t>(handheld ? 0 : document->entries[kHeaderWordsEntries].count));
  PutLittleU16(header + 12, static_cast<std::uint16_t>(document->settings.showPageTabs));
  PutLittleU16(header + 14, version);
  const std::int32_t active = DocumentActivePageIndex(document);
  PutLittleU16(header + 16, static_cast<std::uint16_t>(pages != 0 && active > 0 ? active : 0));
  if (!handheld) {
    // Written as it will be read: a document that never had a window gets the least one.
    PutLittleU16(header + 18, static_cast<std::uint16_t>(std::max(document->settings.windowWidth, kLeastWindowSize)));
    PutLittleU16(header + 20, static_cast<std::uint16_t>(std::max(document->settings.windowHeight, kLeastWindowSize)));
  }
  PutLittleU16(header + 22, kWriterPlatform);
  return WriteChunk(stream, kDocumentHeaderSize, kTagDocumentHeader, header);
}

[[nodiscard]] ResultCode WritePageSection(StreamHandle stream, SketchRecord* page, bool singlePage, bool handheld,
                                          FileProgress* progress) {
  const std::int32_t essential = singlePage ? kNoticeEssential : kNoticeCopy;
  const std::int32_t notices[3] = {essential, essential, kNoticeCopyWithoutName};
  const std::int32_t items[3] = {0, kTextPageTooNew, kTextPageNewer};
  SectionTexts texts;
  ResultCode result = WriteVersionRecord(
      stream, MakeVersionRecord(kSectionPage, handheld ? kHandheldVersion : kNativeVersion, notices, items, &texts));
  if (IsFatalResult(result)) return result;
  // The page's history is marked saved only once the whole document is written.
  if (RaiseResult(&result, SaveSketchStream(stream, page, handheld, false, progress))) return result;
  RaiseResult(&result, WriteChunk(stream, 0, kTagSectionEnd, nullptr));
  return result;
}

[[nodiscard]] ResultCode WriteToolSection(StreamHandle stream, SketchRecord* tool, FileProgress* progress) {
  const std::int32_t notices[3] = {kNoticeCopy, kNoticeCopy, kNoticeTextOnly};
  const std::int32_t items[3] = {0, kTextToolTooNew, kTextToolNewer};
  SectionTexts texts;
  ResultCode result =
      WriteVersionRecord(stream, MakeVersionRecord(kSectionTool, kNativeVersion, notices, items, &texts));
  if (IsFatalResult(result)) return result;
  if (RaiseResult(&result, SaveToolStream(stream, tool, progress))) return result;
  RaiseResult(&result, WriteChunk(stream, 0, kTagSectionEnd, nullptr));
  return result;
}

[[nodiscard]] ResultCode WriteKeptBlockSection(StreamHandle stream, const void* data, std::uint32_t length) {
  const std::int32_t notices[3] = {kNoticeTextOnly, kNoticeCopy, kNoticeTextOnly};
  const std::int32_t items[3] = {kTextMenusUnknown, kTextMenusTooNew, kTextMenusNewer};
  SectionTexts texts;
  ResultCode result = WriteVersionRecord(stream, MakeVersionRecord(kSectionKeptBlock, 1, notices, items, &texts));
  if (result == kResultSuccess) result = WriteChunk(stream, length, kTagKeptBlock, data);
  if (result == kResultSuccess) result = WriteChunk(stream, 0, kTagKeptBlockEnd, nullptr);
  if (result == kResultSuccess) result = WriteChunk(stream, 0, kTagSectionEnd, nullptr);
  return result;
}

}  // namespace

void SetButtonPageLinkAccess(ButtonPageLinkAccess access) { PageLinkTarget = access; }
bool HasButtonPageLinkAccess() { return PageLinkTarget != nullptr; }

namespace {

// Every target of the page's link-to-page buttons. Only action buttons link to pages, and every
// one of them draws in the buttons' layer: that layer's ring holds them all, so a page of many
// objects and no buttons is not walked at all.
template <typename Map>
void ForEachPageLink(SketchRecord* page, Map map) {
  ObjectRecord* const head = page->layerRings[kButtonLayer];
  if (PageLinkTarget == nullptr || head == nullptr) return;
  ObjectRecord* object = head;
  do {
    if (std::uint16_t* target = PageLinkTarget(object)) map(target);
    object = object->ringNext;
  } while (object != head);
}

// The document's page ids with their page indexes, by id and, for pages that share an id, by
// index: the first page of an id is the one its links go to.
struct PageOfId {
  std::uint16_t id;
  std::uint32_t index;
  bool operator<(const PageOfId& other) const { return id != other.id ? id < other.id : index < other.index; }
};
using PagesById = CoreVector<PageOfId>;

[[nodiscard]] bool ListPagesById(DocumentRecord* document, PagesById* pages) {
  try {
    const std::uint32_t count = DocumentPageCount(document);
    pages->reserve(count);
    for (std::uint32_t i = 0; i < count; ++i) pages->push_back(PageOfId{DocumentPages(document)[i]->pageId, i});
  } catch (const std::bad_alloc&) {
    return false;
  }
  std::sort(pages->begin(), pages->end());
  return true;
}

// The targets from page ids to page indexes, as the file stores them.
void MapPageLinksToIndexes(const PagesById& pages, SketchRecord* page) {
  ForEachPageLink(page, [&pages](std::uint16_t* target) {
    const auto found = std::lower_bound(pages.begin(), pages.end(), PageOfId{*target, 0});
    if (found != pages.end() && found->id == *target) *target = static_cast<std::uint16_t>(found->index);
  });
}

}  // namespace

void MapButtonPageLinksToIds(DocumentRecord* document, SketchRecord* page) {
  ForEachPageLink(page, [document](std::uint16_t* target) {
    if (*target < DocumentPageCount(document)) *target = DocumentPages(document)[*target]->pageId;
  });
}

namespace {

[[nodiscard]] ResultCode WriteDocumentSections(StreamHandle stream, DocumentRecord* document, bool handheld) {
  const std::int32_t tools = handheld ? 0 : ToolCount(document);
  if (document == FrontDocument) MarkCommandGroupDirty(kToolMenuGroup);
  FileProgress progress = BeginFileProgress(kProgressSaving, 0);
  const std::uint32_t pages = DocumentPageCount(document);
  const bool singlePage = pages == 1 && ToolCount(document) == 0 && KeptBlockCount(document) == 0 &&
                          document->entries[kHeaderWordsEntries].count == 0;
  ResultCode result = handheld ? kHandheldWritten : kResultSuccess;
  RaiseResult(&result, WriteDocumentHeader(stream, document, static_cast<std::uint32_t>(tools), handheld));
  // Buttons' targets are found in one sorted list of the pages, made once for all pages.
  PagesById pagesById;
  if (!IsFatalResult(result) && !ListPagesById(document, &pagesById)) RaiseResult(&result, kResultOutOfMemory);
  for (std::uint32_t i = 0; i < pages && !IsFatalResult(result); ++i) {
    SketchRecord* page = DocumentPages(document)[i];
    MapPageLinksToIndexes(pagesById, page);
    RaiseResult(&result, WritePageSection(stream, page, singlePage, handheld, &progress));
    // Back to ids: the document in memory keeps naming pages by id.
    MapButtonPageLinksToIds(document, page);
  }
  for (std::int32_t i = 0; i < tools && !IsFatalResult(result); ++i) {
    SketchRecord* tool = DocumentToolList(document)->entries[i].tool;
    if (tool == nullptr) continue;
    if (!RaiseResult(&result, WriteToolSection(stream, tool, &progress))) {
      ClearToolListEntryFlags(DocumentToolList(document), i, kToolChanged | kToolChangedAlso);
    }
  }
  if (!handheld) {
    const auto* blocks = static_cast<const KeptBlock*>(document->entries[kEntryKeptBlocks].items);
    for (std::uint32_t i = 0; i < KeptBlockCount(document) && !IsFatalResult(result); ++i) {
      RaiseResult(&result, WriteKeptBlockSection(stream, blocks[i].data, blocks[i].length));
    }
  }
  if (!IsFatalResult(result)) RaiseResult(&result, WriteChunk(stream, 0, kTagDocumentEnd, nullptr));
  EndFileProgress(&progress);
  return result;
}

// What a finished save records: the pages' histories as saved (not for the handheld form, which
// keeps the document modified), and the document unmodified after a save without any notice.
void MarkDocumentWritten(DocumentRecord* document, bool handheld, ResultCode result) {
  if (handheld || IsFatalResult(result)) return;
  for (std::uint32_t i = 0; i < DocumentPageCount(document); ++i) {
    SketchRecord* page = DocumentPages(document)[i];
    page->savedMark = page->undoHead;
  }
  if (result == kResultSuccess) SetDocumentModified(document, 0);
}

}  // namespace

[[nodiscard]] ResultCode WriteDocument(StreamHandle stream, DocumentRecord* document, bool handheld) {
  const ResultCode result = WriteDocumentSections(stream, document, handheld);
  MarkDocumentWritten(document, handheld, result);
  return result;
}

[[nodiscard]] ResultCode SaveDocumentFile(const char* path, DocumentRecord* document, bool handheld) {
  char tempPath[kTempPathSize];
  StreamHandle stream = 0;
  const ResultCode opened = StreamOpenTempWrite(path, tempPath, &stream);
  if (opened != kResultSuccess) return opened;
  // Only a file that replaced the old one counts as saved.
  const ResultCode result = FinishSafeSave(stream, tempPath, path, WriteDocumentSections(stream, document, handheld));
  MarkDocumentWritten(document, handheld, result);
  return result;
}
