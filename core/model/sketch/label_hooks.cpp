#include "core/model/sketch/label_hooks.h"

ObjectLabelHooks LabelHooks{};
