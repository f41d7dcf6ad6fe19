#include "core/tools/commands/parameter_keys.h"

#include <cmath>

#include "core/expr/calculation_edits.h"
#include "core/expr/parameters.h"
#include "core/foundation/core_state_registry.h"
#include "core/model/graph/object_updates.h"
#include "core/model/sketch/core_messages.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/sketch_record.h"
#include "core/services/deadlines.h"
#include "core/services/views.h"
#include "core/tools/motion/motion_drivers.h"

namespace {

struct PreviousPress {
  const SketchRecord* sketch;
  std::uint32_t selectionCounter;
  bool increase;
  Deadline joinUntil;
};
PreviousPress Previous{};
CORE_STATE(Previous);

bool JoinsPreviousPress(const SketchRecord* sketch, bool increase) {
  return Previous.sketch == sketch && Previous.selectionCounter == sketch->selectionCounter &&
         Previous.increase == increase && Previous.joinUntil != kNoDeadline && !DeadlinePassed(Previous.joinUntil);
}

// The selected parameters chained in selection order (newest first).
ObjectRecord* ChainSelectedParameters(SketchRecord* sketch) {
  ObjectRecord* head = nullptr;
  ObjectRecord** tail = &head;
  for (ObjectRecord* each = sketch->selectionHead; each != nullptr && each != kNotLinked; each = each->selectionLink) {
    if (!IsCalculationObject(each) || !IsParameter(each)) continue;
    *tail = each;
    tail = &each->chainLink;
  }
  *tail = nullptr;
  return head;
}

}  // namespace

void StepSelectedParameters(bool increase) {
  SketchRecord* sketch = CurrentSketch;
  if (sketch == nullptr) return;
  const bool joins = JoinsPreviousPress(sketch, increase);
  ObjectRecord* chain = ChainSelectedParameters(sketch);
  if (chain == nullptr) return;
  // A new step keeps what the parameters were before it; without memory for that, no step, and
  // the person is told why the key did nothing.
  if (!joins) {
    if (const ResultCode recorded = RecordCalculationSnapshot(chain, kUndoNameAnimate); recorded != kResultSuccess) {
      (void)AlertByCode(recorded, false);  // the alert only tells
      return;
    }
  }
  // A value that cannot be written (no memory for its definition) stays as it was and the rest
  // are left alone; those already stepped belong to the step, which Undo takes back whole.
  bool written = true;
  for (ObjectRecord* each = chain; each != nullptr && written; each = each->chainLink) {
    // A key press takes the parameter out of its own animation.
    StopMotionOfObject(each, false, true);
    const double step = std::fabs(GetParameterSettings(each, false).keyboardStep);
    const double value = GetParameterValue(each);
    written = SetParameterValue(each, increase ? value + step : value - step, false);
  }
  if (!written) (void)AlertByCode(kResultOutOfMemory, false);  // the alert only tells
  CollectDescendants(&chain, false);
  UpdateAndRedrawEach(chain, true, nullptr);
  UpdateSketchViews(false);
  Previous = PreviousPress{sketch, sketch->selectionCounter, increase, kNoDeadline};
  DeadlineStart(&Previous.joinUntil, kParameterStepJoinMilliseconds);
}

void ForgetParameterStep() { Previous = PreviousPress{}; }
