/*
 * The hooks start out null, so a caller tests a hook before calling it.
 */
#include "core/model/sketch/sketch_activity_hooks.h"

#include "core/foundation/core_state_registry.h"

SketchActivityHooks ActivityHooks{};
CORE_STATE(ActivityHooks);
