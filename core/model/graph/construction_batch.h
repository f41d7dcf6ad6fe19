// Building several objects as one undoable step: the makers run in turn, and when one fails the
// items already made are taken back, so that all of them are made or none.
#pragma once

#include <cstdint>

#include "core/model/sketch/object_record.h"

using BatchMakeItem = ObjectRecord* (*)(std::int32_t index, void* context, CreationStatus* status);
using BatchUndoItem = void (*)(std::int32_t index, void* context, ObjectRecord* object, CreationStatus status);
inline constexpr std::int32_t kBatchNoUndoStep = -999;
inline constexpr std::int32_t kBatchNameFromSelection = -1;
// The step's variant names the category in its name; by default it is derived from the selection.
ObjectRecord* ConstructObjectBatch(bool select, bool hideParent, std::int32_t count, BatchMakeItem makeItem,
                                   BatchUndoItem undoItem, void* context, std::int32_t stepName,
                                   std::int16_t stepVariant = -1);
void UndoBatchItem(std::int32_t index, void* context, ObjectRecord* object, CreationStatus status);
