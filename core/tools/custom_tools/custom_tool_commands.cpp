/*
 * Makes a tool from the selection and switches which tool is current. Both ways end in
 * SelectToolFromList, which gives back the list entry held by CurrentTool, takes the new one,
 * shows it in the Script View and calls the installed starter. The entry taken stays held until
 * the next choice releases it. The two installed functions may be null: naming then leaves the
 * tool's name alone, and starting counts as done.
 */
#include "core/tools/custom_tools/custom_tool_commands.h"

#include <cstring>

#include "core/foundation/core_state_registry.h"
#include "core/model/documents/document_record.h"
#include "core/model/documents/documents.h"
#include "core/model/documents/tool_list.h"
#include "core/model/documents/tool_working_list.h"
#include "core/model/graph/selection.h"
#include "core/model/graph/sketches.h"
#include "core/model/sketch/command_groups.h"
#include "core/model/sketch/core_messages.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/object_record.h"
#include "core/model/sketch/sketch_record.h"
#include "core/tools/custom_tools/script_view.h"
#include "core/tools/custom_tools/tool_definition.h"

namespace {

NewToolNameAsker Asker = nullptr;
CORE_STATE(Asker);
CustomToolStarter Starter = nullptr;
CORE_STATE(Starter);

// Clearing the pair after the release keeps a second call from giving back the same entry twice.
void ReleaseCurrentTool() {
  if (CurrentTool.list != nullptr) ReleaseToolListEntry(CurrentTool.list, CurrentTool.index);
  CurrentTool = CurrentCustomTool{nullptr, 0};
}

// The name the user gives, or false when naming was cancelled.
bool NameTool(SketchRecord* tool) {
  if (Asker == nullptr) return true;
  char name[kToolNameLimit + 1] = {};
  // At most kToolNameLimit characters are copied into a zeroed array one longer, so the name is
  // terminated even when it is cut.
  if (tool->name != nullptr) std::strncpy(name, tool->name, kToolNameLimit);
  if (!Asker(name, static_cast<std::int32_t>(sizeof name))) return false;
  // An empty answer keeps the name the tool has; a rename that fails ends like a cancelled one,
  // with the caller freeing the tool.
  if (name[0] != '\0' && SetSketchName(tool, name) != kResultSuccess) return false;
  UpdateScriptViewTitle();
  return true;
}

}  // namespace

void SetNewToolNameAsker(NewToolNameAsker asker) { Asker = asker; }

void SetCustomToolStarter(CustomToolStarter starter) { Starter = starter; }

bool NewToolFromSelection() {
  DocumentRecord* document = CurrentDocument;
  if (document == nullptr || CurrentSketch == nullptr) return false;
  // Room for the entry is reserved first, so a lack of it shows before a tool has been built.
  ResultCode result = DocumentReserveEntries(document, kEntryTools, 1);
  SketchRecord* tool = nullptr;
  if (result == kResultSuccess) result = DefineToolFromSelection(&tool);
  if (result != kResultSuccess) {
    (void)AlertByCode(result, false);  // the alert only tells
    return false;
  }
  // Kept so that a cancelled naming can put back what the Script View showed.
  DocumentRecord* shownOwner = nullptr;
  SketchRecord* shown = GetScriptViewTool(&shownOwner);
  ShowToolInScriptView(tool, document);
  if (!NameTool(tool)) {
    // The view is turned away from the new tool before that tool is freed.
    ShowToolInScriptView(shown, shownOwner);
    FreeSketch(tool);
    return false;
  }
  const ToolListEntry entry{tool, 0, 0, kToolChanged};
  if (const ResultCode added = DocumentAddEntry(document, const_cast<ToolListEntry*>(&entry), kEntryTools, nullptr);
      added != kResultSuccess) {
    FreeSketch(tool);
    (void)AlertByCode(added, false);  // the alert only tells: no memory, or a document full of tools
    return false;
  }
  SetDocumentModified(document, 1);
  MarkCommandGroupDirty(kGroupTool);
  ToolList* list = DocumentToolList(document);
  // The new entry is looked for at the end of the list: with three tools before, the count is now
  // 4 and the index 3.
  return SelectToolFromList(list, ToolListCount(list) - 1);
}

bool SelectToolFromList(ToolList* list, std::int32_t index) {
  // The old entry is released before the new one is taken, so when the taking fails no tool is
  // current.
  ReleaseCurrentTool();
  SketchRecord* tool = nullptr;
  const ResultCode taken = TakeToolListEntry(list, index, &tool);
  if (taken != kResultSuccess) {
    (void)AlertByCode(taken, false);  // the alert only tells
    return false;
  }
  CurrentTool = CurrentCustomTool{list, index};
  ShowToolInScriptView(tool, reinterpret_cast<DocumentRecord*>(ToolListOwner(list)));
  // When the starter refuses, the answer is false but CurrentTool still holds the entry, which the
  // next choice releases.
  return Starter == nullptr || Starter();
}
