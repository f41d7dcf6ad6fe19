#include "core/tools/commands/arrow_nudge.h"

#include "core/foundation/core_state_registry.h"
#include "core/foundation/idle_task.h"
#include "core/foundation/memory.h"
#include "core/model/graph/motion_analysis.h"
#include "core/model/graph/selection.h"
#include "core/model/sketch/core_messages.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/sketch_record.h"
#include "core/model/sketch/sketch_tick.h"
#include "core/model/sketch/status_prompt.h"
#include "core/services/deadlines.h"
#include "core/tools/commands/key_entry.h"
#include "core/tools/interaction/mouse_interaction.h"
#include "core/tools/motion/animation_engine.h"

namespace {

// The pause before the second and before the third pixel; later pixels come once per tick.
constexpr std::uint32_t kFirstPixelsPause = 300;
constexpr int kPausedPixels = 3;

struct NudgeState {
  IdleTask task;
  SketchRecord* sketch;
  std::uint32_t held;  // bit (arrow - kKeyLeft) per arrow held
  RealPoint target;
  int pixels;          // pixels moved so far
  Deadline nextPixel;
};

NudgeState Nudge{};
CORE_STATE(Nudge);

bool IsArrow(std::int32_t code) { return code >= kKeyLeft && code <= kKeyDown; }
std::uint32_t ArrowBit(std::int32_t arrow) { return 1u << (arrow - kKeyLeft); }

// One pixel in the direction of the arrows held (Left, Right, Up, Down).
void StepTarget() {
  constexpr double kStepH[] = {-1, 1, 0, 0};
  constexpr double kStepV[] = {0, 0, -1, 1};
  for (std::int32_t arrow = kKeyLeft; arrow <= kKeyDown; ++arrow) {
    if ((Nudge.held & ArrowBit(arrow)) == 0) continue;
    Nudge.target.h += kStepH[arrow - kKeyLeft];
    Nudge.target.v += kStepV[arrow - kKeyLeft];
  }
  UpdateDragTarget(Nudge.target);
  ++Nudge.pixels;
  DeadlineStart(&Nudge.nextPixel, Nudge.pixels < kPausedPixels ? kFirstPixelsPause : kTickStepInterval);
}

void EndNudge() {
  if (Nudge.sketch == nullptr) return;
  SketchRecord* sketch = Nudge.sketch;
  RemoveIdleTask(&Nudge.task);
  Nudge = NudgeState{};
  // A sketch that is no longer in front has had its drag ended with it.
  if (sketch != FrontSketch) return;
  CurrentSketchScope scope(sketch);
  RunSketchTickNow(true);
  EndDragMotion();
}

int NudgeTask(IdleTask*, int mode) {
  if (mode != kIdleStep || Nudge.sketch == nullptr) return 0;
  if (Nudge.sketch != FrontSketch) {
    EndNudge();
    return 0;
  }
  if (!DeadlinePassed(Nudge.nextPixel)) {
    IdleWakeBy(Nudge.nextPixel);
    return kIdleWait;
  }
  CurrentSketchScope scope(Nudge.sketch);
  StepTarget();
  IdleWakeBy(Nudge.nextPixel);
  return kIdleWait;
}

}  // namespace

bool NudgeSelection(std::int32_t arrow) {
  if (!IsArrow(arrow)) return false;
  if (Nudge.sketch != nullptr) {
    // Another arrow joins the direction; a held key's repeats change nothing.
    Nudge.held |= ArrowBit(arrow);
    return true;
  }
  if (RestoreMemoryCushion()) return false;
  if (CurrentSketch == nullptr || CurrentSketch != FrontSketch || CurrentSketch->selectionHead == nullptr) return false;
  MoveRecord* moves = nullptr;
  UpdatePlanEntry* plan = nullptr;
  // The analysis fails only for want of memory.
  if (AnalyzeMotionDependencies(ChainSelection(), kDragTranslate, &moves, &plan) == 0) {
    (void)AlertByCode(kResultOutOfMemory, false);  // one button, nothing to read back
    return true;
  }
  const ResultCode begun = BeginDragMotion(RealPoint{0, 0}, moves, plan, kUndoNameTranslate);
  if (begun != kResultSuccess) {
    (void)AlertByCode(begun, false);  // one button, nothing to read back; nothing moved
    return true;
  }
  ClearStatusPrompt(0);
  Nudge.sketch = CurrentSketch;
  Nudge.held = ArrowBit(arrow);
  Nudge.target = RealPoint{0, 0};
  StepTarget();
  // The first pixel shows at once.
  RunSketchTickNow(true);
  InsertIdleTask(&Nudge.task, NudgeTask, kIdlePriorityTick);
  return true;
}

void ArrowKeyReleased(std::int32_t arrow) {
  if (!IsArrow(arrow) || Nudge.sketch == nullptr) return;
  Nudge.held &= ~ArrowBit(arrow);
  if (Nudge.held == 0) EndNudge();
}

void ReleaseArrowKeys() { EndNudge(); }
