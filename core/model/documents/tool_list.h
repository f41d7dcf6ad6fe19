// The custom tools of a document (or of the tool folder): a list of entries, each a tool
// sketch with a value given when it was appended, a use count and a flag byte.
#pragma once

#include <cstdint>

#include "core/foundation/result_code.h"

struct SketchRecord;

// Entry flags. 1 and 4: changed since the document was last written; 0x20, 0x40, 0x80: added,
// to be deleted and renamed, used while the list is edited in the Document Options dialog.
inline constexpr std::uint8_t kToolChanged = 1;
inline constexpr std::uint8_t kToolChangedAlso = 4;
inline constexpr std::uint8_t kToolAdded = 0x20;
inline constexpr std::uint8_t kToolToDelete = 0x40;
inline constexpr std::uint8_t kToolRenamed = 0x80;

inline constexpr std::int32_t kToolListGrowth = 5;

struct ToolListEntry {
  SketchRecord* tool;  // null when the tool is missing
  std::intptr_t value;
  std::int32_t useCount;
  std::uint8_t flags;
};

struct ToolList {
  std::int32_t count;
  std::int32_t capacity;
  std::intptr_t owner;
  ToolListEntry entries[1];  // capacity entries
};

// Capacity 0 means 5; null when out of memory.
ToolList* NewToolList(std::int32_t capacity, std::intptr_t owner);
std::intptr_t ToolListOwner(const ToolList* list);
// Frees every tool sketch, then the list.
void FreeToolList(ToolList* list);
// Appends a record of the entry's tool and flags (none and 0 without an entry), the value and a
// zero use count; a full list grows by five entries and may move (the holder is updated). False when out of memory.
bool AppendToolListEntry(ToolList** holder, const ToolListEntry* entry, std::intptr_t value);
void RemoveToolListEntry(ToolList* list, std::int32_t index, bool freeTool);
std::int32_t ToolListCount(const ToolList* list);
void SwapToolListEntries(ToolList* list, std::int32_t i, std::int32_t j);
// The tool's name cut to size - 1 and terminated: "Construction" for a tool without a name,
// "(Unavailable)" for a missing one. True when the tool exists.
bool ToolListEntryName(const ToolList* list, std::int32_t index, char* buffer, std::int32_t size);
[[nodiscard]] ResultCode SetToolListEntryName(ToolList* list, std::int32_t index, const char* name);
// 0 with the tool sketch and its use count raised, or 204 when the tool is missing.
[[nodiscard]] ResultCode TakeToolListEntry(ToolList* list, std::int32_t index, SketchRecord** tool);
void ReleaseToolListEntry(ToolList* list, std::int32_t index);
void SetToolListEntryFlags(ToolList* list, std::int32_t index, std::uint8_t bits);
void ClearToolListEntryFlags(ToolList* list, std::int32_t index, std::uint8_t bits);
bool TestToolListEntryFlags(const ToolList* list, std::int32_t index, std::uint8_t bits);
