// Finding an existing object that a new construction would duplicate, and the incidences that
// follow from how objects were constructed.
#pragma once

#include <cstdint>

#include "core/foundation/pointer_list.h"
#include "core/model/sketch/object_record.h"

ObjectRecord* FindEquivalentObject(std::int32_t rule, PointerList parents, PointerList data,
                                   std::int32_t constructionIndex, void* attributes,
                                   bool hiddenByCommandOnly, std::int32_t* reversed);
// The search keeps an index of a parent's children by their data while the sketch's structure
// stays as it saw it. CreateConstructedObject tells it of each new object it built, with the
// sketch's structure counter from before the object's search; whatever changes an object's data
// or construction in place, without changing the sketch's structure, tells it too, and so does
// freeing a sketch.
void NoteBuiltObject(ObjectRecord* object, std::uint32_t structureBefore);
void NoteObjectsChanged();
bool SharedPointByConstruction(ObjectRecord* a, ObjectRecord* b, ObjectRecord** point);
bool IncidentByConstruction(ObjectRecord* a, ObjectRecord* b);
