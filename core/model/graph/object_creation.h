// Creating objects of the current sketch from a construction and their parents, reusing an
// equivalent existing object. Every routine works on the current sketch and its pointer-list pool.
#pragma once

#include <cstdint>

#include "core/foundation/pointer_list.h"
#include "core/foundation/result_code.h"
#include "core/model/graph/construction_parents.h"
#include "core/model/sketch/object_record.h"

// A zeroed record of the class, on half a cache line, from the line blocks that records share;
// null when memory is short. FreeObjectRecord gives one back.
ObjectRecord* AllocObjectRecord(std::int32_t objectClass, const ObjectTemplate* objectTemplate);
void FreeObjectRecord(ObjectRecord* object);
// Room for count more records made without asking the system for memory again (a document's
// objects before they are read); false when memory is short.
bool ReserveObjectRecords(std::uint32_t count);
// These routines take ownership of parents, data handle and label: they
// free all three when creation fails or when an existing equal object is returned instead.
// Parents that do not fit the construction (a count it does not take, a parent of another
// category than its slot's, an unknown construction) are refused before anything is looked up
// or built: no object is answered, nothing is created or changed, and the result is
// kResultParentsDoNotFit. Creators of objects from stored or pasted constructions must expect it.
struct CreationOptions {
  bool insert = true;      // a new object goes at the end of the object list
  bool record = false;     // the creation becomes an undoable step
  bool allowReuse = true;  // an equivalent existing object is answered instead of a new one
};
// What a creation answers. With an object, status tells whether it is new or reused; without one,
// result tells why: kResultParentsDoNotFit, or kResultOutOfMemory when memory ran out or the class
// could not take its attributes.
struct CreatedObject {
  ObjectRecord* object = nullptr;
  CreationStatus status = kCreatedNew;
  ResultCode result = kResultSuccess;
};
// Takes its template from the construction and gives no label.
CreatedObject ConstructObject(std::int32_t constructionIndex, void* attributes, PointerList parents,
                              PointerList data, CreationOptions options);
// Inserts the object and records no step.
CreatedObject ConstructObjectFromTemplate(const ObjectTemplate* objectTemplate, void* attributes,
                                          PointerList parents, PointerList data, LabelRecord* label,
                                          bool allowReuse);
CreatedObject CreateConstructedObject(const ObjectTemplate* objectTemplate, void* attributes, PointerList parents,
                                      PointerList data, LabelRecord* label, CreationOptions options);
// The class a creation from the template on these parents builds: the construction's class, the
// template's own for an independent object, a parent's image class for a transformed image.
std::int32_t ClassOfNewObject(const ObjectTemplate* objectTemplate, PointerList parents);
// Gives the object the parents and joins it to each one's children. On failure (memory) the
// object has no parents and the list is freed.
bool AttachParents(ObjectRecord* object, PointerList parents);
// The same, except that on failure the list stays the caller's, for a record that keeps it to try
// again.
bool TryAttachParents(ObjectRecord* object, PointerList parents);
// Records the undo step of a creation, knowing the hidden value a reused object had before it was
// shown again.
ObjectRecord* RecordCreationStep(ObjectRecord* object, bool insert, CreationStatus status, std::int16_t hiddenBefore);
void UnlinkFromParents(ObjectRecord* object);
