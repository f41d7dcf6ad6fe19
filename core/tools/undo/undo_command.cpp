// The Undo and Redo commands: one step, or every step with a pause between them so that the
// construction can be watched coming apart or back together.
#include "core/tools/undo/undo_command.h"

#include "core/model/graph/selection.h"
#include "core/model/graph/undo_log.h"
#include "core/model/sketch/active_modes.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/sketch_record.h"
#include "core/services/deadlines.h"
#include "core/services/feedback.h"
#include "core/services/views.h"
#include "core/text/editor/text_editor.h"

namespace {

constexpr std::uint32_t kStepPause = 50;

bool StepRemains(bool redo) {
  return CurrentSketch != nullptr && (redo ? CurrentSketch->redoHead : CurrentSketch->undoHead) != nullptr;
}

}  // namespace

[[nodiscard]] ResultCode UndoCommand(std::int32_t flags) {
  EndModesExcept(kModesKeptByMenus);
  const bool redo = (flags & kUndoCommandRedo) != 0;
  if (CurrentSketch != nullptr && CurrentSketch->editor != nullptr) {
    // While a caption is being edited, Undo and Redo step through its typing.
    EditorUndoTyping(CurrentSketch->editor, !redo);
    return kResultSuccess;
  }
  Deadline pause = kNoDeadline;
  DeadlineStart(&pause, kStepPause);
  ResultCode result = UndoOrRedo(!redo);
  if ((flags & kUndoCommandAll) == 0) return result;
  while (result == kResultSuccess && StepRemains(redo)) {
    DeselectAll();
    UpdateSketchViews(false);
    bool aborted = false;
    do {
      aborted = PollAbortEvent(kAbortOnEscape) != 0;
    } while (!aborted && !DeadlinePassed(pause));
    if (aborted) break;
    DeadlineStart(&pause, kStepPause);
    result = UndoOrRedo(!redo);
  }
  return result;
}
