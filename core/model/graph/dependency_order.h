// Walks that update, drag or save objects in list order need each parent met before the objects
// built on it. Edits that hand objects new parents put the list back in that order here.
#pragma once

#include "core/model/sketch/object_record.h"

// Re-links the current sketch's object list after the object's parents changed: the object, when
// a parent of it comes later, moves right after its latest parent, and everything built on it
// that would then come before its own parents moves too, each keeping the order it had. Linear
// in the objects from the object to the end of the list and their parents. False when memory for
// the new order ran out: the list is then as it was.
[[nodiscard]] bool ReorderAfterParents(ObjectRecord* object);

// The same for edits that changed the parents of several objects: the whole list is put back in
// dependency order, each object that moves placed right after its latest parent.
[[nodiscard]] bool RestoreDependencyOrder();
