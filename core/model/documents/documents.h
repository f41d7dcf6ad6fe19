// Documents and their pages: creating and freeing them, adding and removing pages, unique page
// ids, switching the active page, the modified state, names of new documents and copies, and
// the custom tools of documents.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/foundation/core_allocator.h"
#include "core/foundation/result_code.h"

struct DocumentRecord;
struct SketchRecord;
struct ShellDocument;
struct ToolList;
struct ToolListEntry;

[[nodiscard]] ResultCode NewDocumentRecord(DocumentRecord** document, ShellDocument* shellDocument);
void FreeDocumentRecord(DocumentRecord* document);
void FreeDocumentCollection(DocumentRecord* document, int type);
// The document file counts its pages, tools and kept blocks with 16 bits each.
inline constexpr std::uint32_t kMostDocumentEntries = 0xFFFF;
// Room for count more entries of the type; kDocumentFull past kMostDocumentEntries.
[[nodiscard]] ResultCode DocumentReserveEntries(DocumentRecord* document, int type, std::uint32_t count);
[[nodiscard]] ResultCode DocumentCreateEntry(DocumentRecord* document, SketchRecord** sketch, int type,
                                             ShellDocument* shellDocument);
[[nodiscard]] ResultCode DocumentAddEntry(DocumentRecord* document, void* entry, int type,
                                          ShellDocument* shellDocument);
[[nodiscard]] ResultCode AddKeptBlock(DocumentRecord* document, const void* data, std::uint32_t length);
bool DocumentRemoveEntry(DocumentRecord* document, std::int32_t index, int type, bool free);
SketchRecord* DocumentPageAt(DocumentRecord* document, std::int32_t index);
// The page ids a document's pages hold, one bit an id, so that a read of many pages checks each
// page's id at once instead of against every page read before it.
struct PageIdSet {
  CoreVector<std::uint64_t> words;
  bool Has(std::uint16_t id) const { return (words[id / 64] >> (id % 64) & 1) != 0; }
  void Add(std::uint16_t id) { words[id / 64] |= std::uint64_t{1} << (id % 64); }
};
// Sizes the set for every id and fills it with those of the document's pages; kResultOutOfMemory
// when the room cannot be had.
[[nodiscard]] ResultCode BeginPageIdSet(PageIdSet* set, DocumentRecord* document);
// Adds a page as DocumentAddEntry does: a page whose id is 0 or taken gets a new one. With ids
// (begun on this document) its ids are looked up there, and the page's own is added to it.
[[nodiscard]] ResultCode DocumentAddPage(DocumentRecord* document, SketchRecord* page, ShellDocument* shellDocument,
                                         PageIdSet* ids);
// An id no page of the document has, nonzero; 0 only when every id is taken or memory ran out.
// ids, when given, holds the ids of the document's pages and answers in their place.
std::uint16_t NewUniquePageId(DocumentRecord* document, const PageIdSet* ids = nullptr);
bool IsPageIdTaken(const SketchRecord* page, DocumentRecord* document);
SketchRecord* FindDocumentPageById(DocumentRecord* document, std::uint16_t id, std::int32_t* index);
std::int32_t DocumentActivePageIndex(DocumentRecord* document);
[[nodiscard]] ResultCode SwitchDocumentPage(DocumentRecord* document, std::int32_t index);
// Sets the modified flag; the menus of the current document follow it.
void SetDocumentModified(DocumentRecord* document, std::int32_t modified);
// The sketch's document, if it has one, is modified.
void MarkSketchDocumentModified(SketchRecord* sketch);
bool DocumentNeedsSave(DocumentRecord* document);

// Names.
bool MakeUntitledName(char* buffer, std::size_t size);
void MakeCopyName(char* name, std::size_t size);

// Custom tools of the documents.
bool AppendToolToList(ToolList** holder, const ToolListEntry* entry, std::intptr_t value);
bool IsToolNameUnique(const ToolList* list, const char* name);
void ReleaseToolOfList(const ToolList* list, bool* released);
