#include "core/tools/commands/sketch_coordinate_system.h"

#include "core/model/graph/marks.h"
#include "core/model/objects/coordinate_systems.h"
#include "core/tools/commands/coordinate_system_command.h"
#include "core/tools/commands/coordinate_system_visibility.h"
#include "core/tools/commands/menu_predicates.h"

ObjectRecord* FindOrBuildSketchSystem(ShownSystemStep* shown) {
  ObjectRecord* system = CurrentCoordinateSystem();
  if (system == nullptr) return BuildCoordinateSystem(0, CoordinateSystemBuild{.select = false});
  if (!CoordinateSystemShown(system)) {
    // Showing it is an undo step of its own; without memory for that it stays hidden, and what
    // was to be built on it is not built.
    if (SetCoordinateSystemVisible(system, true, shown) != kResultSuccess) return nullptr;
    (void)SetMarkedRole(kCurrentCoordinateSystemMark, system, true);  // a grid always takes the role
  }
  return system;
}
