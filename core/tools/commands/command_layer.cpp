/*
 * Connects the text style and colour commands to the selected objects of the current sketch.
 * InstallCommandLayer registers a table of three routines, and the style code then calls through
 * it to read or change the selection.
 */
#include "core/tools/commands/command_layer.h"

#include "core/foundation/text_style.h"
#include "core/model/graph/object_text_layout.h"
#include "core/model/documents/documents.h"
#include "core/model/graph/sketches.h"
#include "core/model/objects/object_classes.h"
#include "core/model/sketch/command_groups.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/object_record.h"
#include "core/model/sketch/sketch_record.h"
#include "core/services/views.h"
#include "core/text/objects/caption_editing.h"
#include "core/tools/commands/display_commands.h"
#include "core/tools/commands/selection_summary.h"

namespace {

bool SelectionStyle(TextStyle* style) { return GetSelectionTextStyle(style); }

void ApplyToSelection(const TextStyle* change, std::int32_t, bool) {
  if (CurrentSketch == nullptr || change == nullptr) return;
  for (ObjectRecord* object = CurrentSketch->selectionHead; object != nullptr; object = object->selectionLink) {
    const std::int32_t kind = ObjectClassTable[object->objectClass].textKind;
    if (kind == kTextKindNone) continue;
    // Invalidated before the change, while the object still has its old layout; the relayout must
    // follow the new style.
    InvalidateObject(object);
    TextStyleApply(&object->textStyle.style, change);
    RelayoutObjectText(object, true);
  }
  MarkSketchDocumentModified(CurrentSketch);
  InvalidateSelectionSummary();
  MarkCommandGroupDirty(14);
  UpdateSketchViews(false);
}

const SelectionTextStyleRoutines kSelectionStyles = {SelectionStyle, ApplyToSelection, SetSelectionColor};

}  // namespace

// Must run before style commands can reach the selection. The table has static storage, so the
// registered pointer stays valid.
void InstallCommandLayer() {
  // The previous routines are the editor-only defaults.
  (void)SetSelectionTextStyleRoutines(&kSelectionStyles);
}
