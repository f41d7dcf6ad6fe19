// Splitting and merging points: a free point split into one point per independent group of its
// dependents, a constructed point split from its parents, a free point merged onto another point
// (its dependents rebuilt there, duplicates replaced by the existing objects) or onto a path.
// Each command is one undo step; its chunk types are registered by RegisterSplitMergeUndo.
#pragma once

#include <cstdint>

#include "core/foundation/result_code.h"

struct ObjectRecord;

// Undo names, items of string group 8.
inline constexpr std::uint16_t kUndoNameMergePoints = 3;
inline constexpr std::uint16_t kUndoNameMergeTo = 4;
inline constexpr std::uint16_t kUndoNameSplitPoint = 6;
inline constexpr std::uint16_t kUndoNameSplitFrom = 7;

// Chunk types of the split and merge steps.
inline constexpr std::uint8_t kUndoMergeReplacements = 3;
inline constexpr std::uint8_t kUndoMergeToPath = 4;
inline constexpr std::uint8_t kUndoSplitPoint = 6;
inline constexpr std::uint8_t kUndoSplitFrom = 7;
inline constexpr std::uint8_t kUndoRelinkedParents = 25;
inline constexpr std::uint8_t kUndoMergeReversed = 28;

// Texts of the Split/Merge item, items of string group 1 (the menu texts of the command rows).
inline constexpr std::uint16_t kSplitMergeItemText = 62;
inline constexpr std::uint16_t kSplitPointItemText = 58;
inline constexpr std::uint16_t kSplitFromItemText = 59;
inline constexpr std::uint16_t kMergePointsItemText = 60;
inline constexpr std::uint16_t kMergeToItemText = 61;
inline constexpr std::uint16_t kSplitMergedTextItemText = 56;
inline constexpr std::uint16_t kMergeTextItemText = 57;

// Command actions the item runs.
inline constexpr std::uint16_t kSplitPointAction = 14;
inline constexpr std::uint16_t kMergeAction = 15;
inline constexpr std::uint16_t kSplitMergedTextAction = 16;
inline constexpr std::uint16_t kMergeTextAction = 17;

// Text variants: the selection summary with the parents' category; the point's category with
// the other objects' category.
inline constexpr std::uint16_t kVariantParentsCategory = 5;
inline constexpr std::uint16_t kVariantPointAndOthers = 6;

void RegisterSplitMergeUndo();

// param 1 splits the selected point from its parents, 0 splits the free point apart.
ResultCode SplitPointCommand(std::uint32_t param);
// param 1 merges the free point onto the selected path, 0 onto the other selected point.
ResultCode MergeCommand(std::uint32_t param);

// The state of the Split/Merge item: its text, variant, action and param; answers the enable value.
std::int32_t SplitMergeMenuState(std::int32_t binding, std::uint32_t rowParam, std::uint16_t* text,
                                 std::uint16_t* variant, std::uint16_t* action, std::uint32_t* param);

bool IsAncestor(ObjectRecord* object, ObjectRecord* candidate);
// Stamps every ancestor of the object, and nothing else, with a fresh visit stamp, which it
// answers; bad_alloc when memory for the walk runs out.
std::uint32_t StampAncestors(ObjectRecord* object);
