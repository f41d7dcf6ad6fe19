/*
 * Holds the shared table of label hooks, whose entries start out null.
 */
#include "core/model/sketch/label_hooks.h"

#include "core/foundation/core_state_registry.h"

ObjectLabelHooks LabelHooks{};
CORE_STATE(LabelHooks);
