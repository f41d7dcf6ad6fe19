// What the Translate, Rotate and Dilate dialogs last held; each sketch keeps its own between uses.
#pragma once

#include "core/model/sketch/dialog_value.h"

inline constexpr int kTransformDialogValueCount = 14;

struct TransformDialogSettings {
  DialogValue values[kTransformDialogValueCount];
};
