// The flash of a button's targets: the chain's objects are drawn dimmed and plain by turns for a
// few frames, so that the person sees which objects are about to hide or have just appeared.
#include "core/model/graph/sketches.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/object_record.h"
#include "core/model/sketch/sketch_tick.h"
#include "core/services/deadlines.h"
#include "core/services/views.h"
#include "platform/ports/drawing_port.h"
#include "platform/ports/drawing_ports.h"

namespace {

constexpr std::uint32_t kFlashFrameMilliseconds = 80;
constexpr int kFlashFrames = 6;

void SetChainFlashing(ObjectRecord* chain, bool on) {
  for (ObjectRecord* each = chain; each != nullptr; each = each->chainLink) {
    if (on) {
      each->drawFlags |= kDrawFlashing;
    } else {
      each->drawFlags &= static_cast<std::uint8_t>(~kDrawFlashing);
    }
    InvalidateObject(each);
  }
}

}  // namespace

void FlashObjectChain(ObjectRecord* chain, std::int32_t mode) {
  if (CurrentSketch == nullptr || chain == nullptr) return;
  // Targets about to hide start dimmed; targets just shown start plain, as they were drawn.
  bool dimmed = mode == 0;
  for (int frame = 0; frame < kFlashFrames; ++frame) {
    Deadline deadline = 0;
    DeadlineStart(&deadline, kFlashFrameMilliseconds);
    SetChainFlashing(chain, dimmed);
    RunIdlePass();
    UpdateSketchViews(true);
    while (!DeadlinePassed(deadline)) {
    }
    dimmed = !dimmed;
  }
  SetChainFlashing(chain, false);
  UpdateSketchViews(true);
}
