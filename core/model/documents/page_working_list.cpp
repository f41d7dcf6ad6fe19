/*
 * Edits a document's pages in place and can undo those edits from a snapshot held in Working.
 * MakePageWorkingList records the pages, their names, the active page, the modified mark and the
 * page-tab setting; RenamePage, MoveDocumentPage and DeleteDocumentPage then change the document
 * directly. While the snapshot exists, a page it holds is taken out of the document without being
 * freed. ApplyPageWorkingList ends the cycle: it either frees the pages taken out or has RollBack
 * put the snapshot back, and then drops the snapshot.
 */
#include "core/model/documents/page_working_list.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "core/foundation/core_state_registry.h"
#include "core/foundation/memory.h"
#include "core/model/documents/document_record.h"
#include "core/model/documents/documents.h"
#include "core/model/graph/object_visibility.h"
#include "core/model/graph/selection.h"
#include "core/model/graph/sketches.h"
#include "core/model/objects/action_buttons.h"
#include "core/model/sketch/core_messages.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/sketch_record.h"
#include "core/services/documents.h"

namespace {

struct PageEntry {
  SketchRecord* page;
  // Broken links at snapshot time, the baseline for ApplyPageWorkingList, so links already broken
  // then raise no question.
  std::int32_t brokenLinks;
  char name[kPageNameLimit + 1];
};

// One block of core memory: the header, then its count entries.
struct PageWorkingList {
  std::uint32_t count;
  SketchRecord* activePage;
  std::int32_t modified;
  std::int32_t showPageTabs;
  PageEntry* entries;  // just past the header, in the same block
};

PageWorkingList* NewWorkingList(std::uint32_t count) {
  auto* list = static_cast<PageWorkingList*>(
      AllocCoreMemory(sizeof(PageWorkingList) + std::size_t{count} * sizeof(PageEntry), kMemoryZeroFill));
  if (list == nullptr) return nullptr;
  list->count = count;
  // The header contains pointers, so its size keeps the entries behind it aligned; a count of 0
  // allocates the header alone.
  list->entries = reinterpret_cast<PageEntry*>(list + 1);
  return list;
}

// Range-for over a PageWorkingList finds these two by argument-dependent lookup, so they must stay
// in the struct's namespace.
PageEntry* begin(PageWorkingList& list) { return list.entries; }
PageEntry* end(PageWorkingList& list) { return list.entries + list.count; }

PageWorkingList* Working = nullptr;

void PageNumberText(std::int32_t index, char* buffer) {
  std::snprintf(buffer, kPageNameLimit + 1, "%i", static_cast<int>(index + 1));
}

// Compares pointers, so it tells whether a page is still in the document whatever its name; -1
// means it was taken out.
std::int32_t IndexOfPage(DocumentRecord* document, const SketchRecord* page) {
  for (std::uint32_t i = DocumentPageCount(document); i-- > 0;) {
    if (DocumentPages(document)[i] == page) return static_cast<std::int32_t>(i);
  }
  return -1;
}

// Sets the name to at most 80 bytes of text, or none for a null text; false when out of memory.
bool SetPageName(SketchRecord* page, const char* text) {
  // The old name goes before the text is read, so text must not point into page->name. If the copy
  // then fails, the page is left without a name.
  FreeCoreMemory(page->name);
  page->name = nullptr;
  if (text == nullptr) return true;
  const std::size_t length = std::min(std::strlen(text), std::size_t{kPageNameLimit});
  char* copy = static_cast<char*>(AllocCoreMemory(length + 1, 0));
  if (copy == nullptr) return false;
  std::memcpy(copy, text, length);
  copy[length] = 0;
  page->name = copy;
  return true;
}

void FreeWorkingList() {
  FreeCoreMemory(Working);
  Working = nullptr;
}
CORE_STATE_FREED(Working, FreeWorkingList);

// Needs Working still set, since PageWorkingListHolds decides which pages are freed. A changed
// active page is left before pages go and the old one is chosen again only after the list is back,
// because its index is looked up in the restored order.
void RollBack(DocumentRecord* document) {
  PageWorkingList& list = *Working;
  const bool activeChanged = document->activePage != list.activePage;
  if (activeChanged) {
    // Switching pages answers success always.
    (void)SwitchDocumentPage(document, -1);
    SetCurrentSketch(nullptr, nullptr);
  }
  // Pages added in the dialog go; the copy's pages come back in their order and with their names.
  for (std::uint32_t i = DocumentPageCount(document); i-- > 0;) {
    SketchRecord* page = DocumentPages(document)[i];
    if (!PageWorkingListHolds(page)) {
      DocumentRemoveEntry(document, static_cast<std::int32_t>(i), kEntryPages, false);
      FreeSketch(page);
    }
  }
  DocumentEntryCollection& pages = document->entries[kEntryPages];
  // Fewer pages may remain than the snapshot holds: with A B C at the start, C deleted and D
  // added, A B remain here and three slots are written.
  if (DocumentReserveEntries(document, kEntryPages, list.count) == kResultSuccess) {
    for (std::uint32_t i = 0; i < list.count; ++i) {
      SketchRecord* page = list.entries[i].page;
      static_cast<SketchRecord**>(pages.items)[i] = page;
      // An empty saved name stands for no name, so the page shows its number again.
      SetPageName(page, list.entries[i].name[0] != 0 ? list.entries[i].name : nullptr);
    }
    pages.count = list.count;
  }
  // Restored after the page changes, as RenamePage and MoveDocumentPage set the mark while the
  // user edits.
  document->modified = list.modified;
  document->settings.showPageTabs = list.showPageTabs;
  if (activeChanged && list.activePage != nullptr) {
    // Switching pages answers success always.
    (void)SwitchDocumentPage(document, IndexOfPage(document, list.activePage));
    SetCurrentSketch(list.activePage, nullptr);
  }
  RebuildPageTabs(document->shellDocument);
}

}  // namespace

bool MakePageWorkingList(DocumentRecord* document) {
  if (Working != nullptr || document == nullptr) return false;
  const std::uint32_t count = DocumentPageCount(document);
  PageWorkingList* list = NewWorkingList(count);
  if (list == nullptr) return false;
  list->activePage = document->activePage;
  list->modified = document->modified;
  list->showPageTabs = document->settings.showPageTabs;
  for (std::uint32_t i = 0; i < count; ++i) {
    PageEntry& entry = list->entries[i];
    entry.page = DocumentPages(document)[i];
    entry.brokenLinks = FindBrokenPageLinks(document, entry.page, false);
    entry.name[0] = 0;
    if (entry.page->name != nullptr) std::snprintf(entry.name, sizeof entry.name, "%s", entry.page->name);
  }
  Working = list;
  return true;
}

bool PageWorkingListHolds(const SketchRecord* page) {
  if (Working == nullptr) return false;
  for (const PageEntry& entry : *Working) {
    if (entry.page == page) return true;
  }
  return false;
}

// Both questions come before any page is freed, so a refusal can still roll back everything.
void ApplyPageWorkingList(DocumentRecord* document, bool accepted) {
  if (Working == nullptr) return;
  bool keep = accepted;
  if (keep) {
    bool removed = false;
    for (const PageEntry& entry : *Working) removed = removed || IndexOfPage(document, entry.page) < 0;
    if (removed) keep = AskByCode(kQuestionPagesRemoved, true, false) == 1;
    bool moreBroken = false;
    // Only pages still in the document are counted again, each against its own baseline: 1 broken
    // link before and 2 now raises the question, 2 before and 2 now does not.
    for (const PageEntry& entry : *Working) {
      if (keep && IndexOfPage(document, entry.page) >= 0 &&
          FindBrokenPageLinks(document, entry.page, false) > entry.brokenLinks) {
        moreBroken = true;
      }
    }
    if (keep && moreBroken) keep = AskByCode(kQuestionBrokenLink, true, false) == 1;
  }
  if (keep) {
    // DeleteDocumentPage left these pages alive for a possible rollback; once the edits are kept,
    // they are freed here.
    for (const PageEntry& entry : *Working) {
      if (IndexOfPage(document, entry.page) < 0) FreeSketch(entry.page);
    }
  } else {
    RollBack(document);
  }
  FreeWorkingList();
}

bool GetPageTitle(DocumentRecord* document, std::int32_t index, char* buffer) {
  SketchRecord* page = DocumentPageAt(document, index);
  if (page != nullptr && page->name != nullptr) {
    std::snprintf(buffer, kPageNameLimit + 1, "%s", page->name);
    return true;
  }
  PageNumberText(index, buffer);
  return false;
}

[[nodiscard]] ResultCode RenamePage(DocumentRecord* document, std::int32_t index, const char* text) {
  SketchRecord* page = DocumentPageAt(document, index);
  if (page == nullptr) return kResultSuccess;
  char number[kPageNameLimit + 1];
  PageNumberText(index, number);
  // Typing the page's own number means no name: at index 2 both "3" and an empty text clear it. On
  // a page that has no name already, either one counts as no change.
  const bool isNumber = text[0] == 0 || std::strcmp(text, number) == 0;
  if (page->name != nullptr ? std::strcmp(page->name, text) == 0 : isNumber) return kResultSuccess;
  ResultCode result = kResultSuccess;
  if (!SetPageName(page, isNumber ? nullptr : text)) result = kResultOutOfMemory;
  // The name can be null here, by request or because its copy failed; the title then gets the
  // number.
  UpdateDocumentTitlesForCore(document->shellDocument, index, page->name != nullptr ? page->name : number);
  RebuildPageTabs(document->shellDocument);
  SetDocumentModified(document, 1);
  return result;
}

void MoveDocumentPage(DocumentRecord* document, std::int32_t from, std::int32_t to) {
  const auto count = static_cast<std::int32_t>(DocumentPageCount(document));
  if (from < 0 || to < 0 || from >= count || to >= count || from == to) return;
  SketchRecord** pages = DocumentPages(document);
  SketchRecord* moving = pages[from];
  const std::int32_t step = from < to ? 1 : -1;
  // Each page between the two positions shifts by one towards the gap: moving 0 to 2 in A B C D
  // gives B C A D. The active page is kept as a pointer, so it needs no update.
  for (std::int32_t i = from; i != to; i += step) pages[i] = pages[i + step];
  pages[to] = moving;
  SetDocumentModified(document, 1);
  RebuildPageTabs(document->shellDocument);
}

[[nodiscard]] ResultCode DeleteDocumentPage(DocumentRecord* document, std::int32_t index) {
  SketchRecord* page = DocumentPageAt(document, index);
  if (page == nullptr) return kResultSuccess;
  const auto count = static_cast<std::int32_t>(DocumentPageCount(document));
  if (page == document->activePage && count > 1) {
    // The following page takes over, or the preceding one when the last is deleted: of three
    // pages, deleting index 2 switches to 1. A failed switch returns before the page is removed.
    const ResultCode switched = SwitchDocumentPage(document, index + 1 < count ? index + 1 : index - 1);
    if (switched != kResultSuccess) return switched;
  }
  // The current sketch must not stay on a page that may be freed below; it becomes the new active
  // page, or none when this was the only page.
  if (page == CurrentSketch) SetCurrentSketch(document->activePage != page ? document->activePage : nullptr, nullptr);
  if (document->activePage == page) document->activePage = nullptr;
  DocumentRemoveEntry(document, index, kEntryPages, false);
  if (!PageWorkingListHolds(page)) FreeSketch(page);
  RebuildPageTabs(document->shellDocument);
  return kResultSuccess;
}

bool IsPageLinkValid(DocumentRecord* document, const ObjectRecord* button) {
  const ActionButtonData* data = ButtonData(button);
  std::int32_t index = -1;
  SketchRecord* page = FindDocumentPageById(document, data->linkPage, &index);
  if (page == nullptr) return false;
  // A secondParameter of 0 asks for the page alone; another value must also match the reservedWord
  // of an action button on that page.
  if (data->secondParameter == 0) return true;
  for (const ObjectRecord* each = page->firstObject; each != nullptr; each = each->next) {
    if (IsActionButton(each) && ButtonData(each)->reservedWord == data->secondParameter) return true;
  }
  return false;
}

// With select, the page is current during the scan and the previous sketch is restored afterwards;
// broken buttons that were hidden stay shown. Without select nothing is changed, which lets the
// snapshot and the apply step use it purely for counting.
std::int32_t FindBrokenPageLinks(DocumentRecord* document, SketchRecord* page, bool select) {
  SketchRecord* previous = nullptr;
  if (select) {
    SetCurrentSketch(page, &previous);
    DeselectAll();
  }
  std::int32_t broken = 0;
  for (ObjectRecord* each = page->firstObject; each != nullptr; each = each->next) {
    if (!IsActionButton(each) || ButtonData(each)->action != kButtonLinkToPage || IsPageLinkValid(document, each)) continue;
    ++broken;
    if (select) {
      if (each->hidden != kShown) SetObjectHidden(each, kShown);
      SelectObject(each);
    }
  }
  if (select) SetCurrentSketch(previous, nullptr);
  return broken;
}
