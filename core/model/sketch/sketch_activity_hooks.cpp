#include "core/model/sketch/sketch_activity_hooks.h"

SketchActivityHooks ActivityHooks{};
