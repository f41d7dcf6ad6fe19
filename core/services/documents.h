// What the core asks of the shell's open documents: whether a name is taken by an open
// document, and telling the shell that a document's active page changed.
#pragma once

#include <cstdint>

struct ShellDocument;

// True when no open document has this name.
bool IsPathNotOpen(const char* name);
void OnDocumentPageChanged(ShellDocument* document, std::int32_t oldIndex, std::int32_t newIndex);
