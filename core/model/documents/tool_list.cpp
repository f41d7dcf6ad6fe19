/*
 * Stores tool sketches in one growable memory block, a header followed by the entries. The list
 * owns its tools: freeing the list frees them, and removing an entry frees its tool on request.
 * Callers address entries by position, which changes with removals and swaps, and a bad position
 * is ignored or answered as a missing tool. Appending can move the block, so it works through the
 * caller's holder.
 */
#include "core/model/documents/tool_list.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "core/foundation/memory.h"
#include "core/model/graph/sketches.h"
#include "core/model/sketch/sketch_record.h"
#include "core/strings/indexed_strings.h"

namespace {

constexpr std::int32_t kMiscellaneousGroup = 3;
constexpr std::int32_t kUnnamedToolItem = 1;
constexpr std::int32_t kMissingToolItem = 2;

// ToolList already declares one entry, so the size counts from the offset of entries: capacity 5
// gives the header and five entries, not six.
std::size_t ToolListBytes(std::int32_t capacity) {
  return offsetof(ToolList, entries) + static_cast<std::size_t>(capacity) * sizeof(ToolListEntry);
}

bool InRange(const ToolList* list, std::int32_t index) {
  return list != nullptr && index >= 0 && index < list->count;
}

}  // namespace

ToolList* NewToolList(std::int32_t capacity, std::intptr_t owner) {
  if (capacity <= 0) capacity = kToolListGrowth;
  // Zero fill makes the count 0, so the new list starts empty.
  auto* list = static_cast<ToolList*>(AllocCoreMemory(ToolListBytes(capacity), kMemoryZeroFill));
  if (list == nullptr) return nullptr;
  list->capacity = capacity;
  list->owner = owner;
  return list;
}

std::intptr_t ToolListOwner(const ToolList* list) { return list->owner; }

void FreeToolList(ToolList* list) {
  if (list == nullptr) return;
  for (std::int32_t i = 0; i < list->count; ++i) FreeSketch(list->entries[i].tool);
  FreeCoreMemory(list);
}

// Entry is read after the block may have moved, so it must not point into this same list.
bool AppendToolListEntry(ToolList** holder, const ToolListEntry* entry, std::intptr_t value) {
  ToolList* list = *holder;
  if (list == nullptr) return false;
  if (list->count >= list->capacity) {
    // The room grows by half of itself (five at least), so that reading many tools copies the
    // list a logarithmic number of times, never once every few tools.
    const std::int32_t growth = std::max(kToolListGrowth, list->capacity / 2);
    void* block = list;
    if (!ReallocCoreMemory(&block, ToolListBytes(list->capacity + growth), false)) return false;
    list = static_cast<ToolList*>(block);
    list->capacity += growth;
    *holder = list;
  }
  ToolListEntry& added = list->entries[list->count++];
  added.tool = entry != nullptr ? entry->tool : nullptr;
  added.flags = entry != nullptr ? entry->flags : 0;
  added.value = value;
  added.useCount = 0;
  return true;
}

// Later entries close the gap, so positions above index drop by one. Without freeTool the caller
// becomes responsible for the sketch.
void RemoveToolListEntry(ToolList* list, std::int32_t index, bool freeTool) {
  if (!InRange(list, index)) return;
  if (freeTool) FreeSketch(list->entries[index].tool);
  for (std::int32_t i = index + 1; i < list->count; ++i) list->entries[i - 1] = list->entries[i];
  --list->count;
}

std::int32_t ToolListCount(const ToolList* list) { return list != nullptr ? list->count : 0; }

void SwapToolListEntries(ToolList* list, std::int32_t i, std::int32_t j) {
  if (!InRange(list, i) || !InRange(list, j)) return;
  // Whole entries change places, so value, use count and flags stay with their tool.
  const ToolListEntry kept = list->entries[i];
  list->entries[i] = list->entries[j];
  list->entries[j] = kept;
}

// Each success needs a ReleaseToolListEntry at the position the tool has by then.
[[nodiscard]] ResultCode TakeToolListEntry(ToolList* list, std::int32_t index, SketchRecord** tool) {
  *tool = nullptr;
  if (!InRange(list, index) || list->entries[index].tool == nullptr) return kToolUnavailable;
  ++list->entries[index].useCount;
  *tool = list->entries[index].tool;
  return kResultSuccess;
}

void ReleaseToolListEntry(ToolList* list, std::int32_t index) {
  if (InRange(list, index) && list->entries[index].useCount > 0) --list->entries[index].useCount;
}

void SetToolListEntryFlags(ToolList* list, std::int32_t index, std::uint8_t bits) {
  if (InRange(list, index)) list->entries[index].flags |= bits;
}

void ClearToolListEntryFlags(ToolList* list, std::int32_t index, std::uint8_t bits) {
  if (InRange(list, index)) list->entries[index].flags = static_cast<std::uint8_t>(list->entries[index].flags & ~bits);
}

bool TestToolListEntryFlags(const ToolList* list, std::int32_t index, std::uint8_t bits) {
  // One matching bit is enough when several are asked for.
  return InRange(list, index) && (list->entries[index].flags & bits) != 0;
}

bool ToolListEntryName(const ToolList* list, std::int32_t index, char* buffer, std::int32_t size) {
  if (size <= 0) return false;
  const SketchRecord* tool = InRange(list, index) ? list->entries[index].tool : nullptr;
  if (tool == nullptr) {
    GetIndexedString(kMiscellaneousGroup, kMissingToolItem, buffer, size);
    return false;
  }
  if (tool->name == nullptr) {
    GetIndexedString(kMiscellaneousGroup, kUnnamedToolItem, buffer, size);
  } else {
    std::strncpy(buffer, tool->name, static_cast<std::size_t>(size - 1));
    // strncpy adds no terminator when the name fills the space: with size 5, "Circle" is stored as
    // "Circ" and the last byte is set here.
    buffer[size - 1] = '\0';
  }
  return true;
}

// Sets no entry flag; marking the tool as changed is left to the caller.
[[nodiscard]] ResultCode SetToolListEntryName(ToolList* list, std::int32_t index, const char* name) {
  if (!InRange(list, index) || list->entries[index].tool == nullptr) return kToolUnavailable;
  return SetSketchName(list->entries[index].tool, name);
}
