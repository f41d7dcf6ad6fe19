/*
 * Lets a dialog edit a document's tools without changing their order or names until it is
 * accepted. Working holds one entry for each listed tool, with its position in the document's list
 * and an editable name; renames and deletions also set flag bits on the tool itself.
 * ApplyToolWorkingList either carries out deletions, order and renames in that sequence, or clears
 * the marks and drops the added tools. Both ways end by freeing the entries, and one working list
 * can exist at a time.
 */
#include "core/model/documents/tool_working_list.h"

#include <algorithm>
#include <cstring>

#include "core/foundation/core_state_registry.h"
#include "core/foundation/memory.h"
#include "core/foundation/paged_array.h"
#include "core/model/documents/document_record.h"
#include "core/model/documents/documents.h"
#include "core/model/documents/tool_list.h"

namespace {

struct ToolWorkingEntry {
  std::int32_t toolIndex;  // the tool's position in the document's list
  char name[kToolNameLimit + 1];
};

constexpr std::int32_t kEntriesAsked = 5;

// Non-null entries mean that a working list is open; both fields are set and cleared together.
struct ToolWorking {
  DocumentRecord* document;
  PagedArray* entries;
} Working{};

// Fetched anew for each use, because appending a tool can move the list's block.
ToolList* Tools() { return DocumentToolList(Working.document); }

ToolWorkingEntry* EntryAt(std::int32_t index) {
  if (Working.entries == nullptr || index < 0 || index > PagedArrayLast(Working.entries)) return nullptr;
  return static_cast<ToolWorkingEntry*>(PagedArrayAt(Working.entries, index));
}

void SetEntryName(ToolWorkingEntry* entry, const char* name) {
  const std::size_t length = std::min(std::strlen(name), std::size_t{kToolNameLimit});
  std::memcpy(entry->name, name, length);
  entry->name[length] = 0;
}

// Appends an entry for the tool at index; false when out of memory.
bool AppendEntry(std::int32_t toolIndex) {
  // Asking for the slot after the last one extends the array.
  ToolWorkingEntry* entry =
      static_cast<ToolWorkingEntry*>(PagedArrayAt(Working.entries, PagedArrayLast(Working.entries) + 1));
  if (entry == nullptr) return false;
  entry->toolIndex = toolIndex;
  ToolListEntryName(Tools(), toolIndex, entry->name, kToolNameLimit + 1);
  return true;
}

void FreeWorking() {
  FreePagedArray(Working.entries);
  Working = ToolWorking{};
}
CORE_STATE_FREED(Working, FreeWorking);

// Deletions first: the working entries of the tools after a removed one move down with them.
bool RemoveDeletedTools() {
  bool changed = false;
  for (std::int32_t i = 0; i < ToolListCount(Tools());) {
    // An accepted tool is no longer an addition, so the mark goes from every tool.
    ClearToolListEntryFlags(Tools(), i, kToolAdded);
    if (!TestToolListEntryFlags(Tools(), i, kToolToDelete)) {
      ++i;
      continue;
    }
    // The next tool slides into position i, so i does not advance.
    RemoveToolListEntry(Tools(), i, true);
    changed = true;
    for (std::int32_t k = 0; k < ToolWorkingCount(); ++k) {
      // DeleteToolWorking already dropped the entry that named i, so only higher positions need
      // correcting: with tool 1 of four removed, entries 3, 0, 2 become 2, 0, 1.
      if (EntryAt(k)->toolIndex > i) --EntryAt(k)->toolIndex;
    }
  }
  return changed;
}

// The tools take the working order: position j gets the tool its entry names, and the entry that
// named position j follows that tool to where it went.
bool ReorderTools() {
  // Relies on the deletions being done, so that the entries name each remaining position once. For
  // tools A B C and entries 2, 0, 1, the first swap gives C B A with entries 0, 2, 1, and the
  // second gives C A B with entries 0, 1, 2.
  bool changed = false;
  for (std::int32_t j = 0; j < ToolWorkingCount(); ++j) {
    const std::int32_t b = EntryAt(j)->toolIndex;
    // Positions before j are settled, so a tool not already in place can only be further on.
    if (b <= j) continue;
    SwapToolListEntries(Tools(), b, j);
    SetToolListEntryFlags(Tools(), b, kToolChangedAlso);
    SetToolListEntryFlags(Tools(), j, kToolChangedAlso);
    for (std::int32_t k = j + 1; k < ToolWorkingCount(); ++k) {
      if (EntryAt(k)->toolIndex == j) EntryAt(k)->toolIndex = b;
    }
    EntryAt(j)->toolIndex = j;
    changed = true;
  }
  return changed;
}

}  // namespace

bool MakeToolWorkingList(DocumentRecord* document) {
  if (Working.entries != nullptr || document == nullptr) return false;
  PagedArray* entries = NewPagedArray(sizeof(ToolWorkingEntry), kEntriesAsked, 0, 0);
  if (entries == nullptr) return false;
  bool released = false;
  ReleaseToolOfList(DocumentToolList(document), &released);
  // Set before the loop because AppendEntry works through Working.
  Working = ToolWorking{document, entries};
  for (std::int32_t i = 0; i < ToolListCount(Tools()); ++i) {
    if (!AppendEntry(i)) {
      FreeWorking();
      return false;
    }
  }
  return true;
}

std::int32_t ToolWorkingCount() { return Working.entries != nullptr ? PagedArrayLast(Working.entries) + 1 : 0; }

// The result ignores size, so a caller can ask with a null buffer first: "Circle" gives 7, even
// when size 4 lets only "Cir" through. A bad index reads as an empty name and gives 1.
std::int32_t ToolWorkingName(std::int32_t index, char* buffer, std::int32_t size) {
  const ToolWorkingEntry* entry = EntryAt(index);
  const char* name = entry != nullptr ? entry->name : "";
  const auto length = static_cast<std::int32_t>(std::strlen(name));
  if (buffer != nullptr && size > 0) {
    const std::int32_t copied = std::min(length, size - 1);
    std::memcpy(buffer, name, static_cast<std::size_t>(copied));
    buffer[copied] = 0;
  }
  return length + 1;
}

[[nodiscard]] ResultCode RenameToolWorking(std::int32_t index, const char* name) {
  ToolWorkingEntry* entry = EntryAt(index);
  if (entry == nullptr || name == nullptr) return kResultSuccess;
  SetEntryName(entry, name);
  // The tool is found through toolIndex, not index, since moved entries no longer match the
  // document's order. The flag is what makes ApplyToolWorkingList write the name.
  SetToolListEntryFlags(Tools(), entry->toolIndex, kToolRenamed);
  return kResultSuccess;
}

// Only entries move, each carrying its toolIndex; the document's list keeps its order until
// ReorderTools.
void MoveToolWorking(std::int32_t from, std::int32_t to) {
  const std::int32_t count = ToolWorkingCount();
  if (from < 0 || to < 0 || from >= count || to >= count || from == to) return;
  const ToolWorkingEntry moving = *EntryAt(from);
  const std::int32_t step = from < to ? 1 : -1;
  for (std::int32_t i = from; i != to; i += step) *EntryAt(i) = *EntryAt(i + step);
  *EntryAt(to) = moving;
}

void DeleteToolWorking(std::int32_t index) {
  const ToolWorkingEntry* entry = EntryAt(index);
  if (entry == nullptr) return;
  // Marked before the shift below, which overwrites the slot that entry points to. The tool stays
  // in the document's list, so a cancel only has to clear the flag.
  SetToolListEntryFlags(Tools(), entry->toolIndex, kToolToDelete);
  const std::int32_t last = PagedArrayLast(Working.entries);
  for (std::int32_t i = index; i < last; ++i) *EntryAt(i) = *EntryAt(i + 1);
  PagedArrayTruncate(Working.entries, last - 1);
}

// Call once right after a tool was appended to the document's list; a second call would list the
// same tool twice.
bool AddLastToolWorking() {
  if (Working.entries == nullptr || ToolListCount(Tools()) == 0) return false;
  const std::int32_t last = ToolListCount(Tools()) - 1;
  if (!AppendEntry(last)) return false;
  SetToolListEntryFlags(Tools(), last, kToolAdded | kToolChanged);
  return true;
}

bool ApplyToolWorkingList(bool accepted) {
  if (Working.entries == nullptr) return true;
  bool changed = false;
  bool renamed = true;
  if (accepted) {
    changed = RemoveDeletedTools();
    // ReorderTools stands first so that an earlier deletion cannot short-circuit it away.
    changed = ReorderTools() || changed;
    for (std::int32_t j = 0; j < ToolListCount(Tools()) && renamed; ++j) {
      if (!TestToolListEntryFlags(Tools(), j, kToolRenamed)) continue;
      ClearToolListEntryFlags(Tools(), j, kToolRenamed);
      // After the reordering, entry j names tool j, so one index serves both lists; running the
      // renames earlier would mix up names.
      const ToolWorkingEntry* entry = EntryAt(j);
      renamed = entry != nullptr && SetToolListEntryName(Tools(), j, entry->name) == kResultSuccess;
      if (renamed) SetToolListEntryFlags(Tools(), j, kToolChangedAlso);
      changed = true;
    }
  } else {
    for (std::int32_t i = 0; i < ToolListCount(Tools());) {
      // The added mark is left in place here, because the next test uses it to find the tools to
      // drop.
      ClearToolListEntryFlags(Tools(), i, kToolRenamed | kToolToDelete);
      if (TestToolListEntryFlags(Tools(), i, kToolAdded)) {
        RemoveToolListEntry(Tools(), i, true);
        changed = true;
      } else {
        ++i;
      }
    }
  }
  if (changed) SetDocumentModified(Working.document, 1);
  FreeWorking();
  return renamed;
}
