/*
 * Reuses the sketch's current coordinate system, shown and marked, or builds one when there is
 * none.
 */
#include "core/tools/commands/tool_coordinate_system.h"

#include "core/model/graph/marks.h"
#include "core/model/graph/object_visibility.h"
#include "core/model/graph/sketches.h"
#include "core/model/objects/coordinate_systems.h"
#include "core/model/sketch/object_record.h"
#include "core/tools/commands/coordinate_system_command.h"
#include "core/tools/commands/menu_predicates.h"

ObjectRecord* SketchSystemForTool(bool* shownAgain) {
  *shownAgain = false;
  ObjectRecord* system = CurrentCoordinateSystem();
  // This path skips the marking below and leaves shownAgain false, even when the build gives null.
  if (system == nullptr) return BuildCoordinateSystem(0);
  // A system already in view skips this, so shownAgain stays false.
  if (system->hidden != kShown) {
    SetObjectHidden(system, kShown);
    InvalidateObject(system);
    *shownAgain = true;
  }
  (void)SetMarkedRole(kCurrentCoordinateSystemMark, system, false);  // a grid always takes the role
  return system;
}
