/*
 * Lets each press of Escape back out of one thing: text editing first, then the chosen tool, then
 * the selection, and running motion only when nothing is selected.
 */
#include "core/tools/commands/escape_key.h"

#include <cstdint>

#include "core/model/graph/selection.h"
#include "core/model/sketch/active_modes.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/sketch_record.h"
#include "core/services/views.h"
#include "core/tools/interaction/interaction_state.h"
#include "core/tools/interaction/toolbox.h"
#include "core/tools/motion/motion_drivers.h"

void EscapeKeyCommand() {
  if ((ActiveModes & kModeTextEditing) != 0) {
    EndMode(kModeTextEditing);
    return;
  }
  const std::int32_t state = GetDragState(nullptr);
  // Any other drag state keeps the tool and selection untouched.
  if (state != kDragStateNone && state != kDragStateToolInUse) return;
  std::int32_t group = 0;
  std::int32_t entry = 0;
  GetCurrentToolboxEntry(&group, &entry);
  SelectDefaultTool();
  std::int32_t afterGroup = 0;
  std::int32_t afterEntry = 0;
  GetCurrentToolboxEntry(&afterGroup, &afterEntry);
  // A different entry after SelectDefaultTool means this press was spent on changing the tool, so
  // the selection survives until the next one.
  if (group != afterGroup || entry != afterEntry || CurrentSketch == nullptr) return;
  if (CurrentSketch->selectionHead != nullptr) {
    DeselectAll();
  } else if (CurrentSketch->tick.motion.driverList != nullptr) {
    StopAllMotion(kStopSelectMoved);
  }
  UpdateSketchViews(false);
}
