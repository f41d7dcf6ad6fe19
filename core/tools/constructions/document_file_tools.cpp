/*
 * Lends a document's tool list to the document file code through a table of functions, so that
 * code can count, fetch, append and mark tools without knowing how they are kept. The table is a
 * compile-time constant, so the pointer handed over at installation stays valid for the whole run.
 */
#include "core/tools/constructions/document_file_tools.h"

#include "core/files/document_file.h"
#include "core/model/document_record.h"
#include "core/model/documents.h"
#include "core/tools/commands/command_groups.h"
#include "core/tools/constructions/tool_list.h"

namespace {

// The menus that list a document's tools.
constexpr int kToolMenuGroup = 4;

std::int32_t ToolCount(DocumentRecord* document) { return ToolListCount(DocumentToolList(document)); }

SketchRecord* ToolAt(DocumentRecord* document, std::int32_t index) {
  const ToolList* list = DocumentToolList(document);
  // A null list or an index outside 0 to count - 1 gives null instead of a read past the entries.
  return list != nullptr && index >= 0 && index < list->count ? list->entries[index].tool : nullptr;
}

void ToolWritten(DocumentRecord* document, std::int32_t index) {
  ClearToolListEntryFlags(DocumentToolList(document), index, kToolChanged | kToolChangedAlso);
}

ResultCode AppendTool(DocumentRecord* document, SketchRecord* tool) {
  // The last field stays 0 where NewToolFromSelection puts kToolChanged, so a tool appended here
  // starts unmarked.
  ToolListEntry entry{tool, 0, 0, 0};
  return DocumentAddEntry(document, &entry, kEntryTools, nullptr);
}

// Action buttons keep no page links yet.
std::uint16_t* NoPageLink(ObjectRecord*) { return nullptr; }

void FrontDocumentWritten() { MarkCommandGroupDirty(kToolMenuGroup); }

constexpr DocumentFileHooks kDocumentFileTools{ToolCount, ToolAt, ToolWritten, AppendTool, NoPageLink,
                                               FrontDocumentWritten};

}  // namespace

void InstallDocumentFileTools() { SetDocumentFileHooks(&kDocumentFileTools); }
