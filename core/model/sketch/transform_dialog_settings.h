// The values of the Translate, Rotate and Dilate dialogs, kept in every sketch between uses.
#pragma once

#include "core/model/sketch/dialog_value.h"

inline constexpr int kTransformDialogValueCount = 14;

struct TransformDialogSettings {
  DialogValue values[kTransformDialogValueCount];
};
