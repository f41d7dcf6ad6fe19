#include "core/model/sketch/current_sketch.h"

#include "core/foundation/core_state_registry.h"
#include "core/foundation/pointer_list.h"
#include "core/model/sketch/active_modes.h"
#include "core/model/sketch/command_groups.h"
#include "core/model/sketch/sketch_record.h"
#include "core/services/deadlines.h"

SketchRecord* CurrentSketch = nullptr;
CORE_STATE(CurrentSketch);
DocumentRecord* CurrentDocument = nullptr;
CORE_STATE(CurrentDocument);
SketchRecord* FrontSketch = nullptr;
CORE_STATE(FrontSketch);
DocumentRecord* FrontDocument = nullptr;
CORE_STATE(FrontDocument);
std::int32_t CurrentIsFront = 0;
CORE_STATE(CurrentIsFront);
std::uint32_t UntitledCounter = 0;
CORE_STATE(UntitledCounter);
CurrentCustomTool CurrentTool = {nullptr, 0};
CORE_STATE(CurrentTool);

void SetCurrentSketch(SketchRecord* sketch, SketchRecord** previous) {
  SketchRecord* old = CurrentSketch;
  if (previous != nullptr) *previous = old;
  if (sketch == old) {
    if (sketch == nullptr) CurrentIsFront = 0;
    return;
  }
  // The pool of the sketch that stops being current may have moved while it was current.
  PointerListPool* outgoing = SetCurrentPointerListPool(sketch != nullptr ? sketch->savedPool : nullptr);
  if (old != nullptr) old->savedPool = outgoing;
  CurrentSketch = sketch;
  CurrentDocument = sketch != nullptr ? sketch->document : nullptr;
  CurrentIsFront = (sketch != nullptr && sketch == FrontSketch) ? 1 : 0;
}

void MakeCurrentSketchFront() {
  SyncMotionModeFlags(FrontSketch, CurrentSketch);
  EndModesExcept(kModeMotionRunning | kModeMotionPaused);
  FrontSketch = CurrentSketch;
  FrontDocument = CurrentDocument;
  // The new front sketch ticks at once, and its menus are worked out afresh: its objects may have
  // changed while it was behind.
  if (SketchRecord* front = CurrentSketch; front != nullptr) {
    front->tick.stepDeadline = CurrentTickCount();
    front->selectionSummary.summary.valid = false;
  }
  CurrentIsFront = CurrentSketch != nullptr ? 1 : 0;
  for (int group = 1; group <= 15; ++group) MarkCommandGroupDirty(group);
}
