// The Document Options dialog of the front document: the core copies the page list and the tool
// names, the shell's dialog edits pages at once and tools through the working list, and the
// dialog's answer keeps or rolls back both.
#pragma once

#include <cstdint>

struct DocumentRecord;

inline constexpr std::int32_t kDocumentOptionsHelp = 40;

// The record the dialog receives; view is 0 to open on the pages, 1 on the tools.
struct DocumentOptionsRecord {
  std::int32_t reserved[2];
  std::int32_t view;
  std::int32_t unused[3];
};

// Runs the dialog on the document's pages (forPages) or tools and keeps or rolls back what it
// changed. False when out of memory kept it from opening, or when a tool could not be renamed.
bool RunDocumentOptions(DocumentRecord* document, bool forPages);
