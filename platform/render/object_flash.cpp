/*
 * Runs a flash as a blocking loop that walks the dim level from the mode's start until it leaves
 * the range 1 to kMostDimLevel. Each cycle lets pending work run, redraws the marked objects at
 * the current level and sleeps out its time, and NextFlashStep then sets the size of the next
 * move. Chain links, flags and dim level are put back once the loop ends.
 */
#include "platform/render/object_flash.h"

#include <iterator>
#include <vector>

#include "core/model/graph/sketches.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/object_record.h"
#include "core/model/sketch/sketch_tick.h"
#include "core/services/deadlines.h"
#include "core/services/views.h"
#include "platform/ports/drawing_port.h"
#include "platform/render/renderer_state.h"

namespace {

// FlashModes, one row per mode.
//                  start level  step
struct FlashMode {
  std::int32_t start;
  std::int32_t step;
};
constexpr FlashMode kFlashModes[] = {
    /* 0 */ {1, 1},    // fade out
    /* 1 */ {10, 1},   // fade out from half way
    /* 2 */ {10, -1},  // fade in from half way
    /* 3 */ {20, -1},  // fade in
};
static_assert(std::size(kFlashModes) == 4);

constexpr std::uint32_t kFastCycle = 12;
constexpr std::uint32_t kCycle = 25;

void SetFlashing(const std::vector<ObjectRecord*>& objects, bool on) {
  for (ObjectRecord* each : objects) {
    if (on) {
      each->drawFlags |= kDrawFlashing;
    } else {
      each->drawFlags &= static_cast<std::uint8_t>(~kDrawFlashing);
    }
  }
}

void Redraw(const std::vector<ObjectRecord*>& objects) {
  for (ObjectRecord* each : objects) InvalidateObject(each);
  UpdateSketchViews(true);
}

}  // namespace

// From 1, two late cycles and one on time give 2, 3, 2. A step that starts at 1 or -1 never
// reaches 0 or changes sign, so the loop in FlashObjects must end.
std::int32_t NextFlashStep(std::int32_t step, bool overran) {
  if (overran) return step > 0 ? step + 1 : step - 1;
  if (step > 1) return step - 1;
  if (step < -1) return step + 1;
  return step;
}

void FlashObjects(ObjectRecord* chain, std::int32_t mode, bool fast) {
  if (CurrentSketch == nullptr || chain == nullptr || mode < 0 || mode >= static_cast<std::int32_t>(std::size(kFlashModes))) {
    return;
  }
  // The chain may be relinked by what runs in the idle passes; the copy puts it back.
  std::vector<ObjectRecord*> objects;
  for (ObjectRecord* each = chain; each != nullptr; each = each->chainLink) objects.push_back(each);
  const std::int32_t savedLevel = GetDimLevel();
  SetFlashing(objects, true);
  std::int32_t level = kFlashModes[mode].start;
  std::int32_t step = kFlashModes[mode].step;
  while (level >= 1 && level <= kMostDimLevel) {
    Deadline deadline = 0;
    DeadlineStart(&deadline, fast ? kFastCycle : kCycle);
    SetDimLevel(level);
    if (fast) {
      RunSketchTickNow(true);
    } else {
      RunIdlePass();
    }
    // Set again so that Redraw uses this level whatever the pass above did to it.
    SetDimLevel(level);
    Redraw(objects);
    // Read before the wait, because after it the deadline has passed in every cycle.
    const bool overran = DeadlinePassed(deadline);
    while (!DeadlinePassed(deadline)) SleepTowardDeadline(deadline, kCycle);
    step = NextFlashStep(step, overran);
    level += step;
  }
  // The null check at the top guarantees at least one object, so back() is valid here.
  for (std::size_t i = 0; i + 1 < objects.size(); ++i) objects[i]->chainLink = objects[i + 1];
  objects.back()->chainLink = nullptr;
  // Flags and level go back before the last Redraw, which then shows the objects undimmed by the
  // flash.
  SetFlashing(objects, false);
  SetDimLevel(savedLevel);
  Redraw(objects);
}

void FlashObjectChain(ObjectRecord* chain, std::int32_t mode) { FlashObjects(chain, mode, false); }
