// What the core asks of the shell's open documents: whether a name is taken by an open
// document, and telling the shell that a document's active page, its page list or a page's
// name changed.
#pragma once

#include <cstdint>

struct ShellDocument;

// True when no open document has this name.
bool IsPathNotOpen(const char* name);
void OnDocumentPageChanged(ShellDocument* document, std::int32_t oldIndex, std::int32_t newIndex);
// The pages were renamed, added, removed or reordered: the page tabs of the document's windows
// are built again.
void RebuildPageTabs(ShellDocument* document);
// The windows that show the page take the title.
void UpdateDocumentTitlesForCore(ShellDocument* document, std::int32_t pageIndex, const char* title);
