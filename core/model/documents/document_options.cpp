/*
 * Makes working lists of the pages and tools, runs the dialog, then passes its answer to both
 * lists to keep or undo the changes.
 */
#include "core/model/documents/document_options.h"

#include "core/model/documents/page_working_list.h"
#include "core/model/documents/tool_working_list.h"
#include "core/services/dialogs.h"

bool RunDocumentOptions(DocumentRecord* document, bool forPages) {
  if (!MakePageWorkingList(document)) return false;
  if (!MakeToolWorkingList(document)) {
    // The page list already exists by now, so it is closed as if cancelled.
    ApplyPageWorkingList(document, false);
    return false;
  }
  DocumentOptionsRecord record{};
  record.view = forPages ? 0 : 1;
  const bool accepted =
      RunDialogByKind(kDocumentOptionsDialog, &record, nullptr, kDocumentOptionsHelp, 0) == 1;
  ApplyPageWorkingList(document, accepted);
  return ApplyToolWorkingList(accepted);
}
