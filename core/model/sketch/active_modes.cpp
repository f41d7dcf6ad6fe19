/*
 * Holds the active modes in one bit mask and ends them through callbacks that other subsystems
 * install. EndModeInSketch makes the sketch current first, because the callbacks take no argument,
 * and restores the previous one afterwards. The motion bits repeat state kept in the sketch
 * records, so they are rebuilt when the front sketch changes.
 */
#include "core/model/sketch/active_modes.h"

#include "core/foundation/core_state_registry.h"
#include "core/model/sketch/command_groups.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/sketch_record.h"

std::uint16_t ActiveModes = 0;
CORE_STATE(ActiveModes);

namespace {

// The modes in the order they are ended.
constexpr std::uint16_t kModeOrder[] = {kModeToolInUse, kModeMotionRunning, kModeMotionPaused, kModeTextEditing};

ModeEnder ToolEnder = nullptr;
CORE_STATE(ToolEnder);
ModeEnder MotionEnder = nullptr;
CORE_STATE(MotionEnder);
ModeEnder EditorEnder = nullptr;
CORE_STATE(EditorEnder);

// Matches one bit exactly: a mask of several modes falls to the default and ends nothing.
void EndModeInCurrentSketch(std::uint16_t bit) {
  switch (bit) {
    case kModeToolInUse:
      if (ToolEnder != nullptr) ToolEnder();
      ActiveModes = static_cast<std::uint16_t>(ActiveModes & ~kModeToolInUse);
      break;
    case kModeMotionRunning:
      if (MotionEnder != nullptr) MotionEnder();
      NoteMotionStopped();
      // NoteMotionStopped clears these bits only when the current sketch is the front one; here
      // they go in either case.
      ActiveModes = static_cast<std::uint16_t>(ActiveModes & ~(kModeMotionRunning | kModeMotionPaused));
      break;
    case kModeMotionPaused:
      // A pause ends by resuming, so motion must still be running. Ending the motion itself has
      // already cleared the pause bit.
      if ((ActiveModes & kModeMotionRunning) != 0) TogglePauseMotion();
      break;
    case kModeTextEditing:
      if (EditorEnder != nullptr) EditorEnder();
      // Cleared after the ender has run, so the ender can still reach the editor through the
      // sketch.
      if (CurrentSketch != nullptr) CurrentSketch->editor = nullptr;
      ActiveModes = static_cast<std::uint16_t>(ActiveModes & ~kModeTextEditing);
      break;
    default:
      break;
  }
}

}  // namespace

void NoteMotionStopped() {
  if (CurrentSketch == nullptr) return;
  CurrentSketch->tick.motion.paused = 0;
  // The mask describes the front sketch, so another sketch that stops must not clear its bits.
  if (CurrentSketch == FrontSketch) {
    ActiveModes = static_cast<std::uint16_t>(ActiveModes & ~(kModeMotionRunning | kModeMotionPaused));
    MarkCommandGroupDirty(kGroupMotion);
  }
  MarkCommandGroupDirty(kGroupMotionShift);
}

// A pause has no ender, so its bit is ignored here; a null ender removes the one installed.
void SetModeEnder(std::uint16_t bit, ModeEnder ender) {
  if (bit == kModeToolInUse) ToolEnder = ender;
  if (bit == kModeMotionRunning) MotionEnder = ender;
  if (bit == kModeTextEditing) EditorEnder = ender;
}

bool HasModeEnder(std::uint16_t bit) {
  if (bit == kModeToolInUse) return ToolEnder != nullptr;
  if (bit == kModeMotionRunning) return MotionEnder != nullptr;
  if (bit == kModeTextEditing) return EditorEnder != nullptr;
  return false;
}

void EndMode(std::uint16_t bit) { EndModeInSketch(bit, FrontSketch); }

void EndModeInSketch(std::uint16_t bit, SketchRecord* sketch) {
  // A mode that is not on has nothing to end.
  if ((ActiveModes & bit) == 0) return;
  SketchRecord* previous = nullptr;
  SetCurrentSketch(sketch, &previous);
  EndModeInCurrentSketch(bit);
  SetCurrentSketch(previous, nullptr);
}

void EndModesExcept(std::uint16_t keep) {
  for (std::uint16_t bit : kModeOrder) {
    // Tested afresh each round, since ending one mode can clear another: with only running and
    // paused on and neither kept, the running step clears both.
    if (ActiveModes == 0) return;
    if ((ActiveModes & bit) != 0 && (keep & bit) == 0) EndMode(bit);
  }
}

void SyncMotionModeFlags(SketchRecord*, SketchRecord* newFront) {
  // Modes other than motion carry over unchanged; a null front sketch leaves both motion bits off.
  std::uint16_t modes = static_cast<std::uint16_t>(ActiveModes & ~(kModeMotionRunning | kModeMotionPaused));
  if (newFront != nullptr) {
    if (newFront->tick.motion.driverList != nullptr) modes |= kModeMotionRunning;
    if (newFront->tick.motion.paused != 0) modes |= kModeMotionPaused;
  }
  if (modes != ActiveModes) {
    ActiveModes = modes;
    MarkCommandGroupDirty(kGroupMotionShift);
    MarkCommandGroupDirty(kGroupMotion);
  }
}

void InitSketchMotionState(SketchRecord* sketch) {
  sketch->tick.motion = SketchMotionState{};
  // Follows the reset, which would otherwise overwrite the empty rectangle.
  ShortRectSetEmpty(&sketch->tick.motion.animatedUpdateRect);
}

void TogglePauseMotion() {
  ActiveModes ^= kModeMotionPaused;
  if (CurrentSketch == nullptr) return;
  // Flips from the sketch's own flag, not from the mode bit; a nonzero value becomes 0.
  CurrentSketch->tick.motion.paused = CurrentSketch->tick.motion.paused != 0 ? 0 : 1;
  if (CurrentSketch == FrontSketch) {
    MarkCommandGroupDirty(kGroupMotion);
    MarkCommandGroupDirty(kGroupMotionShift);
  }
}
