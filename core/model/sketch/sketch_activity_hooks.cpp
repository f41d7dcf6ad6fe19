#include "core/model/sketch_activity_hooks.h"

SketchActivityHooks ActivityHooks{};
