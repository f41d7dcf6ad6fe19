/*
 * Keeps a document's entries: growable arrays for pages, kept blocks and header words, and a
 * ToolList for custom tools. Adding an entry first makes room through DocumentReserveEntries, and
 * a page also receives a nonzero id that no other page of the document has. The current and front
 * sketches are shared state, so code that removes or switches pages changes the current sketch for
 * a moment and then restores it. Whether a document needs saving is put together from its own
 * flag, its pages and its tools.
 */
#include "core/model/documents/documents.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "core/foundation/memory.h"
#include "core/foundation/random.h"
#include "core/model/documents/document_record.h"
#include "core/model/documents/tool_list.h"
#include "core/model/graph/sketches.h"
#include "core/model/sketch/command_groups.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/sketch_record.h"
#include "core/model/sketch/sketch_tick.h"
#include "core/services/documents.h"
#include "core/services/views.h"

namespace {

struct CollectionShape {
  std::uint32_t elementSize;
  std::uint32_t initialCapacity;
  std::uint32_t growth;
};

// Entry collections by type: element size, initial capacity, least growth.
constexpr CollectionShape kShapes[kEntryTypeCount] = {
    /* 0 */ {0, 0, 0},                                  // not used
    /* 1 */ {sizeof(SketchRecord*), 1, 3},              // pages
    /* 2 */ {0, 0, 0},                                  // custom tools: a ToolList
    /* 3 */ {sizeof(KeptBlock), 1, 1},                  // kept blocks
    /* 4 */ {sizeof(std::uint32_t), 1, 1},              // header words
};

}  // namespace

// The result is written before it is checked, so on failure the caller's pointer is null.
[[nodiscard]] ResultCode NewDocumentRecord(DocumentRecord** document, ShellDocument* shellDocument) {
  // The zero fill leaves every collection empty, no active page and the modified flag clear, so
  // only the other fields are set below.
  auto* record = static_cast<DocumentRecord*>(AllocCoreMemory(sizeof(DocumentRecord), kMemoryZeroFill));
  *document = record;
  if (record == nullptr) return kResultOutOfMemory;
  record->shellDocument = shellDocument;
  record->settings.reserved = 1;
  record->settings.showPageTabs = 1;
  return kResultSuccess;
}

void FreeDocumentCollection(DocumentRecord* document, int type) {
  DocumentEntryCollection& collection = document->entries[type];
  switch (type) {
    // Pages are removed from the last to the first, so no removal has later entries to move down,
    // and the count reaches 0 by itself.
    case kEntryPages:
      while (collection.count > 0) DocumentRemoveEntry(document, static_cast<std::int32_t>(collection.count - 1), type, true);
      document->activePage = nullptr;
      break;
    case kEntryTools: {
      auto* list = static_cast<ToolList*>(collection.items);
      // The current tool may belong to this list. It is let go first, or CurrentTool would go on
      // pointing into a freed list.
      bool released = false;
      ReleaseToolOfList(list, &released);
      FreeToolList(list);
      collection.items = nullptr;
      // Leaves before the shared ending, which is for plain arrays; FreeToolList has dealt with
      // this list.
      return;
    }
    case kEntryKeptBlocks: {
      auto* blocks = static_cast<KeptBlock*>(collection.items);
      for (std::uint32_t i = 0; i < collection.count; ++i) FreeCoreMemory(blocks[i].data);
      break;
    }
    case kEntryHeaderWords:
      break;
    default:
      return;
  }
  FreeCoreMemory(collection.items);
  // With the array pointer null and the counts at 0, a later DocumentReserveEntries allocates
  // afresh.
  collection = DocumentEntryCollection{};
}

void FreeDocumentRecord(DocumentRecord* document) {
  if (document == nullptr) return;
  // The collections go while the record is still valid, because removing a page reads the record
  // and may set its modified flag.
  for (int type = kEntryPages; type < kEntryTypeCount; ++type) FreeDocumentCollection(document, type);
  if (document == FrontDocument) {
    // MakeCurrentSketchFront works on the current sketch, so none is made current for the call and
    // the caller's sketch is restored after it.
    SketchRecord* previous = nullptr;
    SetCurrentSketch(nullptr, &previous);
    MakeCurrentSketchFront();
    SetCurrentSketch(previous, nullptr);
  }
  // Nothing may stay current in a document whose record is about to be freed.
  if (document == CurrentDocument) SetCurrentSketch(nullptr, nullptr);
  FreeCoreMemory(document);
}

[[nodiscard]] ResultCode DocumentReserveEntries(DocumentRecord* document, int type, std::uint32_t count) {
  if (type == kEntryTools) {
    const ToolList* tools = static_cast<const ToolList*>(document->entries[kEntryTools].items);
    const auto held = static_cast<std::uint32_t>(tools != nullptr ? ToolListCount(tools) : 0);
    // Comparing with the room left, instead of adding count to held, cannot wrap for a large
    // count, and the min keeps that room at 0 once held is past the limit. With 65530 tools held,
    // 5 more pass and 6 answer kDocumentFull.
    if (count > kMostDocumentEntries - std::min(held, kMostDocumentEntries)) return kDocumentFull;
    // Only an empty list is made here; AppendToolToList makes the room for the entry itself.
    if (document->entries[kEntryTools].items == nullptr) {
      ToolList* list = NewToolList(0, reinterpret_cast<std::intptr_t>(document));
      if (list == nullptr) return kResultOutOfMemory;
      document->entries[kEntryTools].items = list;
    }
    return kResultSuccess;
  }
  // Any other type outside the table answers success without making room.
  if (type <= 0 || type >= kEntryTypeCount) return kResultSuccess;
  DocumentEntryCollection& collection = document->entries[type];
  const CollectionShape& shape = kShapes[type];
  // Header words are not held to this limit.
  if ((type == kEntryPages || type == kEntryKeptBlocks) &&
      count > kMostDocumentEntries - std::min(collection.count, kMostDocumentEntries)) {
    return kDocumentFull;
  }
  if (collection.items == nullptr) {
    std::uint32_t capacity = collection.count + count;
    if (capacity < shape.initialCapacity) capacity = shape.initialCapacity;
    void* items = AllocCoreMemory(static_cast<std::size_t>(capacity) * shape.elementSize, kMemoryZeroFill);
    if (items == nullptr) return kResultOutOfMemory;
    collection.items = items;
    collection.capacity = capacity;
    return kResultSuccess;
  }
  if (collection.count + count <= collection.capacity) return kResultSuccess;
  // The room grows by half of itself at least, so that many entries are copied a logarithmic
  // number of times, never once every few entries.
  std::uint32_t excess = collection.count + count - collection.capacity;
  // Starting from the shortfall, the largest of the three wins: a full page array of 1 that needs
  // 1 more grows by 3 to 4, and a full one of 10 grows by 5 to 15.
  excess = std::max({excess, shape.growth, collection.capacity / 2});
  void* items = collection.items;
  if (!ReallocCoreMemory(&items, static_cast<std::size_t>(collection.capacity + excess) * shape.elementSize, false)) {
    return kResultOutOfMemory;
  }
  // The pointer and capacity change only after the reallocation succeeded, so a failure leaves
  // both fields as they were.
  collection.items = items;
  collection.capacity += excess;
  return kResultSuccess;
}

namespace {

// Writes at the count without checking the capacity, so room must have been reserved just before.
// The first page of an empty document also becomes the active one.
void AppendPage(DocumentRecord* document, SketchRecord* page, ShellDocument* shellDocument) {
  DocumentEntryCollection& pages = document->entries[kEntryPages];
  page->shellDocument = shellDocument;
  page->document = document;
  static_cast<SketchRecord**>(pages.items)[pages.count++] = page;
  if (pages.count == 1) document->activePage = page;
}

}  // namespace

[[nodiscard]] ResultCode DocumentCreateEntry(DocumentRecord* document, SketchRecord** sketch, int type, ShellDocument* shellDocument) {
  if (sketch != nullptr) *sketch = nullptr;
  // Tools and header words cannot be created here: the call answers success and the sketch stays
  // null.
  if (type != kEntryPages && type != kEntryKeptBlocks) return kResultSuccess;
  const ResultCode reserved = DocumentReserveEntries(document, type, 1);
  if (reserved != kResultSuccess) return reserved;
  if (type == kEntryKeptBlocks) {
    ++document->entries[kEntryKeptBlocks].count;
    return kResultSuccess;
  }
  // The id is found before the sketch is created, so a failure here has no sketch to free.
  const std::uint16_t id = NewUniquePageId(document);
  if (id == 0) return kResultOutOfMemory;  // below the page limit an id is always free
  SketchRecord* page = CreateSketch(0, document);
  if (page == nullptr) return kResultOutOfMemory;
  page->pageId = id;
  AppendPage(document, page, shellDocument);
  if (sketch != nullptr) *sketch = page;
  return kResultSuccess;
}

[[nodiscard]] ResultCode DocumentAddPage(DocumentRecord* document, SketchRecord* page, ShellDocument* shellDocument,
                                         PageIdSet* ids) {
  // Each failure returns before AppendPage, so the page is then not in the document and remains
  // the caller's to free.
  const ResultCode reserved = DocumentReserveEntries(document, kEntryPages, 1);
  if (reserved != kResultSuccess) return reserved;
  const bool taken = ids != nullptr ? ids->Has(page->pageId) : IsPageIdTaken(page, document);
  if (page->pageId == 0 || taken) {
    const std::uint16_t id = NewUniquePageId(document, ids);
    if (id == 0) return kResultOutOfMemory;  // below the page limit an id is always free
    page->pageId = id;
  }
  // Recorded at once, so that of two pages read with the same id the second one gets a new id.
  if (ids != nullptr) ids->Add(page->pageId);
  AppendPage(document, page, shellDocument);
  return kResultSuccess;
}

[[nodiscard]] ResultCode DocumentAddEntry(DocumentRecord* document, void* entry, int type, ShellDocument* shellDocument) {
  if (type == kEntryPages) return DocumentAddPage(document, static_cast<SketchRecord*>(entry), shellDocument, nullptr);
  if (type == kEntryTools) {
    const ResultCode reserved = DocumentReserveEntries(document, kEntryTools, 1);
    if (reserved != kResultSuccess) return reserved;
    // The address of the slot is passed, not the list, because appending may move the list and the
    // document must then hold the new pointer.
    auto** holder = reinterpret_cast<ToolList**>(&document->entries[kEntryTools].items);
    return AppendToolToList(holder, static_cast<const ToolListEntry*>(entry), 0) ? kResultSuccess : kResultOutOfMemory;
  }
  return kResultSuccess;
}

[[nodiscard]] ResultCode AddKeptBlock(DocumentRecord* document, const void* data, std::uint32_t length) {
  // An empty block still asks for one byte, so a null result means only that memory ran out.
  void* copy = AllocCoreMemory(length != 0 ? length : 1, 0);
  if (copy == nullptr) return kResultOutOfMemory;
  if (length != 0) std::memcpy(copy, data, length);
  // The copy has no owner until it is stored in the array, so it is freed here when there is no
  // room for it.
  if (const ResultCode reserved = DocumentReserveEntries(document, kEntryKeptBlocks, 1); reserved != kResultSuccess) {
    FreeCoreMemory(copy);
    return reserved;
  }
  DocumentEntryCollection& blocks = document->entries[kEntryKeptBlocks];
  static_cast<KeptBlock*>(blocks.items)[blocks.count++] = KeptBlock{copy, length};
  return kResultSuccess;
}

// Answers true only when a page was taken out of the array.
bool DocumentRemoveEntry(DocumentRecord* document, std::int32_t index, int type, bool free) {
  DocumentEntryCollection& collection = document->entries[type];
  if (index < 0 || static_cast<std::uint32_t>(index) >= collection.count) return false;
  // The block's data is freed but its slot and the count stay, so the other blocks keep their
  // indexes.
  if (type == kEntryKeptBlocks) {
    KeptBlock& block = static_cast<KeptBlock*>(collection.items)[index];
    FreeCoreMemory(block.data);
    block.data = nullptr;
    return false;
  }
  if (type != kEntryPages) return false;
  auto** pages = static_cast<SketchRecord**>(collection.items);
  SketchRecord* page = pages[index];
  // The front sketch must not be a page that leaves the document. The caller's current sketch is
  // restored afterwards unless it is this very page, in which case none stays current.
  if (page == FrontSketch) {
    SketchRecord* previous = nullptr;
    SetCurrentSketch(nullptr, &previous);
    MakeCurrentSketchFront();
    SetCurrentSketch(previous == page ? nullptr : previous, nullptr);
  }
  // Asked while the page still exists, since its unsaved changes can no longer be seen once it is
  // gone. Removing an empty page without changes does not set the flag.
  if (page->firstObject != nullptr || SketchHasUnsavedChanges(page)) document->modified = 1;
  for (std::uint32_t i = static_cast<std::uint32_t>(index) + 1; i < collection.count; ++i) pages[i - 1] = pages[i];
  --collection.count;
  // The link to the document is cleared before FreeSketch, so the page no longer refers to the
  // document while it is freed. With free false the page lives on and keeps that link.
  if (free) {
    page->document = nullptr;
    FreeSketch(page);
  }
  return true;
}

// Answers null for an index out of range, so the -1 of DocumentActivePageIndex can be passed in
// directly.
SketchRecord* DocumentPageAt(DocumentRecord* document, std::int32_t index) {
  if (document == nullptr || index < 0 || static_cast<std::uint32_t>(index) >= DocumentPageCount(document)) return nullptr;
  return DocumentPages(document)[index];
}

namespace {

constexpr int kRandomPageIdDraws = 8;
constexpr std::uint32_t kPageIdCount = 0x10000;

bool AnyPageHasId(DocumentRecord* document, std::uint16_t id) {
  for (std::uint32_t i = 0; i < DocumentPageCount(document); ++i) {
    if (DocumentPages(document)[i]->pageId == id) return true;
  }
  return false;
}

}  // namespace

[[nodiscard]] ResultCode BeginPageIdSet(PageIdSet* set, DocumentRecord* document) {
  try {
    // 65536 ids at 64 a word make 1024 words. Has and Add index them without a check, so the set
    // must be sized here before either is used.
    set->words.assign(kPageIdCount / 64, 0);
  } catch (const std::bad_alloc&) {
    return kResultOutOfMemory;
  }
  for (std::uint32_t i = 0; i < DocumentPageCount(document); ++i) set->Add(DocumentPages(document)[i]->pageId);
  return kResultSuccess;
}

std::uint16_t NewUniquePageId(DocumentRecord* document, const PageIdSet* ids) {
  // New ids are random with the high bit set; a few draws find a free one unless the document
  // has nearly all of them, and then the ids taken are marked and the first free one is taken,
  // high ones first, so the search ends whatever the count.
  for (int draw = 0; draw < kRandomPageIdDraws; ++draw) {
    // The high bit keeps the id between 0x8000 and 0xFFFF, so it is never 0, the value
    // DocumentAddPage treats as no id.
    const auto id = static_cast<std::uint16_t>(CoreRandom() | 0x8000);
    if (!(ids != nullptr ? ids->Has(id) : AnyPageHasId(document, id))) return id;
  }
  // This set serves one call only; a set given by the caller is read and not changed, so the
  // caller adds the new id itself.
  PageIdSet marked;
  if (ids == nullptr) {
    if (BeginPageIdSet(&marked, document) != kResultSuccess) return 0;
    ids = &marked;
  }
  // Step 0 tries 0x8000 and step 0x7FFF tries 0xFFFF; step 0x8000 wraps to 0, which is skipped,
  // and the next one tries 1.
  for (std::uint32_t step = 0; step < kPageIdCount; ++step) {
    const auto id = static_cast<std::uint16_t>((step + 0x8000) % kPageIdCount);  // 0x8000 up, then 1 up
    if (id != 0 && !ids->Has(id)) return id;
  }
  return 0;
}

bool IsPageIdTaken(const SketchRecord* page, DocumentRecord* document) {
  for (std::uint32_t i = 0; i < DocumentPageCount(document); ++i) {
    const SketchRecord* other = DocumentPages(document)[i];
    // The page itself is skipped, so the check also works for one that is already in the document.
    if (other != page && other->pageId == page->pageId) return true;
  }
  return false;
}

SketchRecord* FindDocumentPageById(DocumentRecord* document, std::uint16_t id, std::int32_t* index) {
  *index = -1;
  // The index is already -1 here, so a missing document and an unknown id give the same answer.
  if (document == nullptr) return nullptr;
  for (std::uint32_t i = 0; i < DocumentPageCount(document); ++i) {
    if (DocumentPages(document)[i]->pageId == id) {
      *index = static_cast<std::int32_t>(i);
      return DocumentPages(document)[i];
    }
  }
  return nullptr;
}

std::int32_t DocumentActivePageIndex(DocumentRecord* document) {
  if (document == nullptr || document->activePage == nullptr) return -1;
  for (std::uint32_t i = 0; i < DocumentPageCount(document); ++i) {
    if (DocumentPages(document)[i] == document->activePage) return static_cast<std::int32_t>(i);
  }
  // An active page that is not in the array also gives -1, as having none does.
  return -1;
}

[[nodiscard]] ResultCode SwitchDocumentPage(DocumentRecord* document, std::int32_t index) {
  const std::int32_t old = DocumentActivePageIndex(document);
  if (index == old) return kResultSuccess;
  SketchRecord* page = DocumentPageAt(document, index);
  SketchRecord* previous = nullptr;
  // Sets the current sketch to itself just to receive it in previous, which is restored at the
  // end.
  SetCurrentSketch(CurrentSketch, &previous);
  // Without an old page the index is -1 and this step is skipped. Otherwise the old page is
  // current while its visible area is refreshed and its tick stopped.
  if (SketchRecord* oldPage = DocumentPageAt(document, old)) {
    SetCurrentSketch(oldPage, nullptr);
    RefreshVisibleSketchArea(oldPage);
    StopSketchTick(oldPage);
    SetCurrentSketch(previous, nullptr);
  }
  document->activePage = page;
  SetCurrentSketch(page, nullptr);
  // The new page has to be current before this call. A document behind another one changes its
  // active page without taking the front.
  if (document == FrontDocument || FrontDocument == nullptr) MakeCurrentSketchFront();
  // The shell is told while the new page is still current, and only then does the caller's sketch
  // come back.
  OnDocumentPageChanged(document->shellDocument, old, index);
  SetCurrentSketch(previous, nullptr);
  return kResultSuccess;
}

void SetDocumentModified(DocumentRecord* document, std::int32_t modified) {
  document->modified = modified;
  if (document == CurrentDocument) MarkCommandGroupDirty(kGroupDocument);
}

void MarkSketchDocumentModified(SketchRecord* sketch) {
  if (sketch != nullptr && sketch->document != nullptr) SetDocumentModified(sketch->document, 1);
}

bool DocumentNeedsSave(DocumentRecord* document) {
  // The flag covers what the remaining pages cannot show, such as a page that DocumentRemoveEntry
  // took out.
  if (document->modified != 0) return true;
  for (std::uint32_t i = 0; i < DocumentPageCount(document); ++i) {
    if (SketchHasUnsavedChanges(DocumentPages(document)[i])) return true;
  }
  const ToolList* tools = DocumentToolList(document);
  for (std::int32_t i = 0; i < ToolListCount(tools); ++i) {
    if (TestToolListEntryFlags(tools, i, kToolChanged | kToolChangedAlso)) return true;
  }
  return false;
}

bool AppendToolToList(ToolList** holder, const ToolListEntry* entry, std::intptr_t value) {
  // Appending may replace the list behind holder; the old pointer is kept only to be compared, not
  // followed.
  const ToolList* before = *holder;
  if (!AppendToolListEntry(holder, entry, value)) return false;
  // The current tool follows its list when the list moves.
  if (CurrentTool.list == before) CurrentTool.list = *holder;
  return true;
}

bool IsToolNameUnique(const ToolList* list, const char* name) {
  // Names are compared by their first 255 characters, case included, so two that differ only after
  // that count as the same. Tools without a name are passed over.
  constexpr std::size_t kNameLimit = 255;
  for (std::int32_t i = ToolListCount(list); i-- > 0;) {
    const SketchRecord* tool = list->entries[i].tool;
    if (tool == nullptr || tool->name == nullptr) continue;
    if (std::strncmp(tool->name, name, kNameLimit) == 0) return false;
  }
  return true;
}

void ReleaseToolOfList(const ToolList* list, bool* released) {
  *released = false;
  if (list == nullptr || CurrentTool.list != list) return;
  // The entry is released while CurrentTool still holds its list and index; the next line clears
  // both.
  ReleaseToolListEntry(CurrentTool.list, CurrentTool.index);
  CurrentTool = CurrentCustomTool{nullptr, 0};
  *released = true;
}
