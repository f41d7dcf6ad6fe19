/*
 * Keeps a sketch's marks in two forms. A slot role holds one object in the sketch's marks, and
 * neighbouring slots may form a group whose head carries the state of the whole; a flag role is a
 * bit in each object's markBits, with a count per role. SetMarkedRole fills a slot, then updates
 * the group's head and empties rival groups. UpdateMarksForObject carries the marks through
 * removal, return and deletion. kMarkedBit sums up whether a slot holds the object, and
 * RefreshMarkedBit works it out from the slots.
 */
#include "core/model/graph/marks.h"

#include <initializer_list>

#include "core/model/graph/construction_rules.h"
#include "core/model/objects/coordinate_systems.h"
#include "core/model/objects/object_classes.h"
#include "core/model/sketch/command_groups.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/object_record.h"
#include "core/model/sketch/sketch_record.h"
#include "core/model/sketch/transform_dialogs.h"
#include "core/services/feedback.h"

// MarkRoleTable, one row per slot role 0-20.
//                          category  flags
const MarkRole kMarkRoles[kSlotMarkRoleCount] = {
    /*  0 */ {4, 0x7},    // center
    /*  1 */ {7, 0x7},    // mirror
    /*  2 */ {0, 0x1},    // vector (group head)
    /*  3 */ {4, 0x2},    // vector start
    /*  4 */ {4, 0x6},    // vector end
    /*  5 */ {0, 0x9},    // angle by three points (group head)
    /*  6 */ {4, 0xA},    // angle: first point
    /*  7 */ {4, 0xA},    // angle: vertex
    /*  8 */ {4, 0xE},    // angle: last point
    /*  9 */ {44, 0xF},   // angle measurement
    /* 10 */ {46, 0x17},  // ratio measurement
    /* 11 */ {0, 0x11},   // ratio of two segments (group head)
    /* 12 */ {7, 0x12},   // first segment
    /* 13 */ {7, 0x16},   // second segment
    /* 14 */ {0, 0x11},   // ratio of three points (group head)
    /* 15 */ {4, 0x12},   // first point
    /* 16 */ {4, 0x12},   // second point
    /* 17 */ {4, 0x16},   // third point
    /* 18 */ {43, 0x7},   // first distance
    /* 19 */ {43, 0x7},   // second distance
    /* 20 */ {34, 0x7},   // coordinate system
};

namespace {

constexpr std::int32_t kCoordinateSystemRole = 20;
constexpr std::uint32_t kGroupOfOne = kRoleFirstOfGroup | kRoleHoldsObject | kRoleLastOfGroup;

bool IsFlagRole(std::int32_t role) { return role >= kFirstFlagMarkRole && role < kMarkRoleCount; }
bool IsSlotRole(std::int32_t role) { return role >= 0 && role < kSlotMarkRoleCount; }
std::uint32_t FlagBit(std::int32_t role) { return 1u << (role - kFirstFlagMarkRole); }
MarkSlot& Slot(std::int32_t role) { return CurrentSketch->marks.roles[role]; }

// All three flags together: the slot is head, holder and end at once, so it has no separate head
// to update.
bool IsGroupOfOne(std::int32_t role) { return (kMarkRoles[role].flags & kGroupOfOne) == kGroupOfOne; }

// Walks down to the group's first role, and GroupEnd walks up to its last: from role 7 they reach
// 5 and 8.
std::int32_t GroupHead(std::int32_t role) {
  while (role > 0 && (kMarkRoles[role].flags & kRoleFirstOfGroup) == 0) --role;
  return role;
}

std::int32_t GroupEnd(std::int32_t role) {
  while (role + 1 < kSlotMarkRoleCount && (kMarkRoles[role].flags & kRoleLastOfGroup) == 0) ++role;
  return role;
}

void EmptySlot(std::int32_t role) {
  MarkSlot& slot = Slot(role);
  ObjectRecord* removed = slot.object;
  slot.object = nullptr;
  slot.state = kMarkEmpty;
  // Comes after the slot is emptied, because the refresh scans the slots and would still find the
  // object there.
  if (removed != nullptr) RefreshMarkedBit(removed);
}

void CoordinateSystemMarkChanged() {
  // The command groups are marked only when the current sketch is also the front one.
  if (CurrentSketch == FrontSketch) {
    for (int group : {11, 1, 12}) MarkCommandGroupDirty(group);
  }
}

// A stand-in for the leaving system: in list order the earliest visible defined one, and when
// every defined one is hidden, the latest of those.
ObjectRecord* OtherCoordinateSystem(const SketchRecord* sketch, const ObjectRecord* leaving) {
  ObjectRecord* last = nullptr;
  for (ObjectRecord* each = sketch->firstObject; each != nullptr; each = each->next) {
    if (each == leaving || each->objectClass != kCoordinateSystemClass || each->defined == 0) continue;
    if (each->hidden == kShown) return each;
    last = each;
  }
  return last;
}

void DropFlagRoles(SketchRecord* sketch, ObjectRecord* object) {
  for (std::int32_t role = kFirstFlagMarkRole; role < kMarkRoleCount; ++role) {
    ClearMarkedRole(&sketch->marks, role, object);
  }
}

}  // namespace

bool IsMarkGroupSet(std::int32_t role) {
  if (!IsSlotRole(role) || CurrentSketch == nullptr) return false;
  // Any member may be asked about: the head's state stands for the whole group.
  return Slot(GroupHead(role)).state == kMarkSet;
}

// One object may sit in several slots, so the bit is dropped only when no slot that isn't empty
// holds it.
void RefreshMarkedBit(ObjectRecord* object) {
  bool holds = false;
  for (const MarkSlot& slot : CurrentSketch->marks.roles) {
    if (slot.object == object && slot.state != kMarkEmpty) holds = true;
  }
  if (holds) {
    object->markBits |= kMarkedBit;
  } else {
    object->markBits &= ~kMarkedBit;
  }
}

// False means that the role is unknown or the object's category does not fit it; nothing has
// changed then.
bool SetMarkedRole(std::int32_t role, ObjectRecord* object, bool flash) {
  if (IsFlagRole(role)) {
    // The count goes up only when the bit is new, so marking an object twice counts it once.
    if ((object->markBits & FlagBit(role)) == 0) {
      object->markBits |= FlagBit(role);
      ++CurrentSketch->marks.flagCounts[role - kFirstFlagMarkRole];
    }
    return true;
  }
  if (!IsSlotRole(role) || !ActiveRules->categoryIsA(object->category, kMarkRoles[role].category)) return false;
  // The two distances work as a queue. Marking A, B and C in turn gives slots 18 and 19 the pairs
  // A A, then A B, then B C. The old second distance must move before its slot is overwritten
  // below.
  if (role == 19) {
    const MarkSlot& second = Slot(19);
    if (second.object != nullptr && second.state == kMarkSet) {
      SetMarkedRole(18, second.object, false);
    } else if (Slot(18).object == nullptr) {
      SetMarkedRole(18, object, false);
    }
  }
  if (role == kCoordinateSystemRole) CoordinateSystemMarkChanged();
  MarkSlot& slot = Slot(role);
  ObjectRecord* previous = slot.object;
  slot.object = object;
  slot.state = kMarkSet;
  object->markBits |= kMarkedBit;
  // The replaced object may still hold another role, so its bit is worked out anew instead of just
  // cleared.
  if (previous != nullptr && previous != object) RefreshMarkedBit(previous);
  const std::uint32_t flags = kMarkRoles[role].flags;
  // In a group of several, only its last role brings the head up to date: marking roles 6 and 7
  // leaves head 5 as it was until role 8 is marked.
  const bool lastOfSeveral = (flags & kRoleLastOfGroup) != 0 && (flags & kRoleFirstOfGroup) == 0;
  if (lastOfSeveral) RefreshMarkGroup(role);
  // Roles without a family must not get here. Their neighbours share the empty family, so marking
  // a vector's end would empty the center and the mirror.
  if ((flags & kRoleFamilyMask) != 0 && (lastOfSeveral || IsGroupOfOne(role))) ClearRivalMarkGroups(role);
  if (flash) FlashMarkGroup(role);
  SyncTransformDialogMarks(role, kMarkSet);
  return true;
}

void RefreshMarkGroup(std::int32_t role) {
  if (IsGroupOfOne(role)) {
    SyncTransformDialogMarks(role, Slot(role).state);
    return;
  }
  const std::int32_t head = GroupHead(role);
  const std::int32_t end = GroupEnd(role);
  // The head takes the lowest state among its members. This relies on the order of the state
  // values, with kMarkSet the highest.
  std::int32_t state = kMarkSet;
  for (std::int32_t member = head + 1; member <= end; ++member) {
    if (Slot(member).state < state) state = Slot(member).state;
  }
  MarkSlot& headSlot = Slot(head);
  headSlot.state = state;
  if (state == kMarkEmpty) {
    // One empty member empties the group: when the object in role 7 is deleted, roles 6 and 8 go
    // as well.
    for (std::int32_t member = head + 1; member <= end; ++member) EmptySlot(member);
    headSlot.object = nullptr;
  } else {
    // A complete group's head repeats its first member's object, so one object can be found in two
    // slots.
    headSlot.object = state == kMarkSet ? Slot(head + 1).object : nullptr;
  }
  SyncTransformDialogMarks(head, state);
}

// Rivals are the neighbouring roles of the same family outside the role's own group. Setting role
// 9 empties 5 to 8, and setting role 17 empties 10 to 13.
void ClearRivalMarkGroups(std::int32_t role) {
  const std::uint32_t family = kMarkRoles[role].flags & kRoleFamilyMask;
  const std::int32_t head = GroupHead(role);
  const std::int32_t end = GroupEnd(role);
  std::int32_t first = head;
  while (first > 0 && (kMarkRoles[first - 1].flags & kRoleFamilyMask) == family) --first;
  std::int32_t last = end;
  while (last + 1 < kSlotMarkRoleCount && (kMarkRoles[last + 1].flags & kRoleFamilyMask) == family) ++last;
  for (std::int32_t rival = first; rival <= last; ++rival) {
    if (rival < head || rival > end) EmptySlot(rival);
  }
}

void FlashMarkGroup(std::int32_t role) {
  if (!IsSlotRole(role) || (kMarkRoles[role].flags & kRoleLastOfGroup) == 0) return;
  const std::int32_t head = GroupHead(role);
  std::int32_t from = Slot(head).object != nullptr ? head : head + 1;
  // For a group of one whose slot is empty, the line above gives the role after it; this steps
  // back to the role itself.
  if (from > role) from = role;
  ObjectRecord* objects[3] = {};
  std::int32_t count = 0;
  for (std::int32_t member = from; member <= role && count < 3; ++member) {
    const MarkSlot& slot = Slot(member);
    objects[count++] = slot.state == kMarkSet ? slot.object : nullptr;
  }
  FlashMarkAnimation(objects, count, role);
}

// The object matters only for flag roles. A slot role is emptied whatever object it holds.
void ClearMarkedRole(MarkSlots* slots, std::int32_t role, ObjectRecord* object) {
  if (IsFlagRole(role)) {
    if (object != nullptr && (object->markBits & FlagBit(role)) != 0) {
      object->markBits &= ~FlagBit(role);
      std::uint32_t& count = slots->flagCounts[role - kFirstFlagMarkRole];
      // The count is unsigned, so it is kept from wrapping below zero.
      if (count > 0) --count;
    }
    return;
  }
  if (!IsSlotRole(role)) return;
  MarkSlot& slot = slots->roles[role];
  ObjectRecord* removed = slot.object;
  slot.object = nullptr;
  slot.state = kMarkEmpty;
  if (removed != nullptr) RefreshMarkedBit(removed);
}

void ForEachRoleHolder(std::int32_t role, RoleHolderFunction function, void* data) {
  if (IsSlotRole(role)) {
    if (Slot(role).object != nullptr) function(Slot(role).object, role, data);
    return;
  }
  if (!IsFlagRole(role)) return;
  for (ObjectRecord* object = CurrentSketch->firstObject; object != nullptr;) {
    // Read before the call, so the walk can go on even if the function changes the object's place
    // in the list.
    ObjectRecord* next = object->next;
    if ((object->markBits & FlagBit(role)) != 0) function(object, role, data);
    object = next;
  }
}

void UnmarkRole(std::int32_t role) {
  ForEachRoleHolder(
      role, [](ObjectRecord* object, std::int32_t each, void*) { ClearMarkedRole(&CurrentSketch->marks, each, object); },
      nullptr);
}

bool HasMarkFlag(std::int32_t role, const ObjectRecord* object) {
  return IsFlagRole(role) && (object->markBits & FlagBit(role)) != 0;
}

std::uint32_t CountMarkedRole(std::int32_t role) {
  if (IsFlagRole(role)) return CurrentSketch->marks.flagCounts[role - kFirstFlagMarkRole];
  if (!IsSlotRole(role)) return 0;
  return Slot(role).state == kMarkSet ? 1 : 0;
}

// Must be told of every removal, return and deletion, since slots hold bare pointers. The event
// for a removal is itself stored as the slot's state, which keeps the object in its slot until it
// comes back.
void UpdateMarksForObject(ObjectRecord* object, std::int32_t event) {
  SketchRecord* sketch = CurrentSketch;
  if (sketch == nullptr) return;
  const bool leaves = event == kMarkEventOutForUndo || event == kMarkEventOutForRedo;
  if (object->objectClass == kCoordinateSystemClass) {
    CoordinateSystemData* system = ObjectClassData<CoordinateSystemData>(object);
    if (leaves) {
      // Set again below only if the system holds the mark as it leaves, so an earlier removal
      // leaves no trace.
      system->formerMark = 0;
    } else if (event == kMarkEventBack && system->formerMark != 0) {
      // Back in the sketch, the system takes its mark back from the one that stood in for it.
      system->formerMark = 0;
      (void)SetMarkedRole(kCoordinateSystemRole, object, false);
    }
  }
  // An object with none of these bits has no slot or flag to look after.
  if ((object->markBits & (kMarkedBit | 0x3F)) != 0) {
    if (Slot(kCoordinateSystemRole).object == object) {
      CoordinateSystemMarkChanged();
      // Another system, when there is one, stands in while the marked one is out of the sketch.
      ObjectRecord* other = leaves ? OtherCoordinateSystem(sketch, object) : nullptr;
      if (other != nullptr) {
        ObjectClassData<CoordinateSystemData>(object)->formerMark = 1;
        (void)SetMarkedRole(kCoordinateSystemRole, other, false);
      }
    }
    bool held = false;
    for (std::int32_t role = 0; role < kSlotMarkRoleCount; ++role) {
      MarkSlot& slot = Slot(role);
      if (slot.object != object) continue;
      held = true;
      if (event == kMarkEventDeleted) {
        // The object is going away for good, so the slot must not keep its pointer.
        slot.object = nullptr;
        slot.state = kMarkEmpty;
      } else {
        slot.state = event == kMarkEventBack ? kMarkSet : event;
      }
      // Done after each slot, because a head can be visited before its first member; the last
      // refresh then sees the members' final states.
      RefreshMarkGroup(role);
    }
    if (event == kMarkEventDeleted) RefreshMarkedBit(object);
    // Another object took its slots while it was out, so the bit it kept no longer holds.
    if (event == kMarkEventBack && !held) object->markBits &= ~kMarkedBit;
  }
  // Flags do not wait in the object as slots do: they are dropped when it leaves, and its return
  // does not restore them.
  if (event != kMarkEventBack) DropFlagRoles(sketch, object);
}

// Turns a set mark into one point: the vertex for role 5, the third point for 14, the origin for
// 20. For any other role the marked object itself is the answer.
ObjectRecord* MarkedPointFromRole(std::int32_t role, std::int32_t allowHidden) {
  if (!IsSlotRole(role)) return nullptr;
  auto setAndDefined = [](std::int32_t each) -> ObjectRecord* {
    const MarkSlot& slot = Slot(each);
    return slot.state == kMarkSet && slot.object != nullptr && slot.object->defined != 0 ? slot.object : nullptr;
  };
  ObjectRecord* result = setAndDefined(role);
  if (result == nullptr) return nullptr;
  if (role == 5) result = setAndDefined(7);
  if (role == 14) result = setAndDefined(17);
  if (role == kCoordinateSystemRole) {
    // Climbs from the system to its first axis and on to that axis's first parent. If this is not
    // a point, the origin is sought one parent further, and only for the two categories tested.
    ObjectRecord* origin = ObjectParent(result, 0);
    origin = origin != nullptr ? ObjectParent(origin, 0) : nullptr;
    if (origin != nullptr && origin->objectClass != kPointClass) {
      ObjectRecord* below = ObjectParent(origin, 0);
      origin = (origin->category == 3 || origin->category == 4) ? below : nullptr;
    }
    result = origin;
  }
  // allowHidden is compared with the hidden state itself, so it is the highest state accepted, not
  // a plain yes or no.
  if (result == nullptr || result->hidden > allowHidden) return nullptr;
  return result;
}
