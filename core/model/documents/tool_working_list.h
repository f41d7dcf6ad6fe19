// Document Options works on a document's custom tools through a working list: the dialog renames,
// reorders and deletes entries of the list, marking the tools with the dialog's flags, and only
// an accepted dialog carries the changes into the document's tool list; a cancelled one clears
// the marks and drops the tools added meanwhile.
#pragma once

#include <cstdint>

#include "core/foundation/result_code.h"

struct DocumentRecord;

inline constexpr std::int32_t kToolNameLimit = 80;

// Copies each tool's position and name; releases the tool in use when it is one of the
// document's. False when out of memory or another copy exists.
bool MakeToolWorkingList(DocumentRecord* document);
std::int32_t ToolWorkingCount();
// The name's length + 1; with a buffer, at most size - 1 bytes of it, terminated.
std::int32_t ToolWorkingName(std::int32_t index, char* buffer, std::int32_t size);
[[nodiscard]] ResultCode RenameToolWorking(std::int32_t index, const char* name);
void MoveToolWorking(std::int32_t from, std::int32_t to);
void DeleteToolWorking(std::int32_t index);
// The tool the dialog just appended to the document's list joins the working list.
bool AddLastToolWorking();
// Accepted: deletions, then the working order, then the renames go into the tool list; false
// when a rename failed (the later ones are not made). Not accepted: the tool list is as before.
// Frees the working list in both cases.
bool ApplyToolWorkingList(bool accepted);
