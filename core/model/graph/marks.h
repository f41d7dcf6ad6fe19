// Marks in the current sketch that the transformations read: the center, the mirror, the vector,
// the angle, the ratio, distances and coordinate system (slot roles 0-20), and flag roles 21-26 that
// any number of objects carry.
#pragma once

#include <cstdint>

#include "core/foundation/result_code.h"

struct ObjectRecord;
struct MarkSlots;

struct MarkRole {
  std::int32_t category;  // required ObjectCategory
  std::uint32_t flags;
};
// Mark role flags.
inline constexpr std::uint32_t kRoleFirstOfGroup = 1;
inline constexpr std::uint32_t kRoleHoldsObject = 2;
inline constexpr std::uint32_t kRoleLastOfGroup = 4;
inline constexpr std::uint32_t kRoleFamilyMask = 0x18;  // 8 angle, 0x10 ratio

extern const MarkRole kMarkRoles[21];

// Mark events of an object.
inline constexpr std::int32_t kMarkEventDeleted = 0;
inline constexpr std::int32_t kMarkEventOutForUndo = 1;
inline constexpr std::int32_t kMarkEventOutForRedo = 2;
inline constexpr std::int32_t kMarkEventBack = 3;

bool SetMarkedRole(std::int32_t role, ObjectRecord* object, bool flash);
void ClearMarkedRole(MarkSlots* slots, std::int32_t role, ObjectRecord* object);
void UnmarkRole(std::int32_t role);
using RoleHolderFunction = void (*)(ObjectRecord* object, std::int32_t role, void* data);
void ForEachRoleHolder(std::int32_t role, RoleHolderFunction function, void* data);
bool HasMarkFlag(std::int32_t role, const ObjectRecord* object);
std::uint32_t CountMarkedRole(std::int32_t role);
// Whether the role's mark group is complete: the first slot of its group is set.
bool IsMarkGroupSet(std::int32_t role);
void UpdateMarksForObject(ObjectRecord* object, std::int32_t event);
void RefreshMarkGroup(std::int32_t role);
void ClearRivalMarkGroups(std::int32_t role);
void RefreshMarkedBit(ObjectRecord* object);
void FlashMarkGroup(std::int32_t role);
ObjectRecord* MarkedPointFromRole(std::int32_t role, std::int32_t allowHidden);

// The center that rotating or dilating turns around (mark role 0): the marked one, a point taken from
// another mark, the point nearest the middle of the window, or a new point there. The order
// chooses which marks may give it (1 an angle's vertex before a ratio's point, 2 after). Null
// when there is no sketch or no memory to make or show the point.
ObjectRecord* EnsureMarkedCenter(std::int32_t order);
// The mirror of a reflection, marked as role 1: the marked one or the straight object nearest
// the middle of the window; null when there is none. Out of memory when a hidden mirror could
// not be shown as a step, and then nothing changed.
[[nodiscard]] ResultCode EnsureMarkedMirror(ObjectRecord** mirror);
