/*
 * Takes the place of the shell's document functions and passes what the core reports to the one
 * live ShellDocumentsDouble. Without a double the reports are dropped.
 */
#include "tests/support/shell_documents_double.h"

#include <algorithm>

#include "core/services/documents.h"

namespace {
ShellDocumentsDouble* Active = nullptr;
}

ShellDocumentsDouble::ShellDocumentsDouble() { Active = this; }
ShellDocumentsDouble::~ShellDocumentsDouble() { Active = nullptr; }

bool ShellDocumentsDouble::IsOpen(const std::string& name) const {
  return std::find(open_.begin(), open_.end(), name) != open_.end();
}

// Without a double each path counts as not open; with one, the name must match an opened name
// exactly, letter case included.
bool IsPathNotOpen(const char* name) { return Active == nullptr || !Active->IsOpen(name); }

void OnDocumentPageChanged(ShellDocument* document, std::int32_t oldIndex, std::int32_t newIndex) {
  if (Active != nullptr) Active->NotePageChange({document, oldIndex, newIndex});
}

void RebuildPageTabs(ShellDocument*) {
  if (Active != nullptr) Active->NoteTabRebuild();
}

void UpdateDocumentTitlesForCore(ShellDocument*, std::int32_t, const char* title) {
  if (Active != nullptr) Active->NoteTitle(title);
}
