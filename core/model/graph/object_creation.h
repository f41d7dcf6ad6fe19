// Creating objects of the current sketch from a construction and their parents, reusing an
// equivalent existing object. Every routine works on the current sketch and its pointer-list pool.
#pragma once

#include <cstdint>

#include "core/foundation/pointer_list.h"
#include "core/foundation/result_code.h"
#include "core/model/graph/construction_parents.h"
#include "core/model/sketch/object_record.h"

ObjectRecord* AllocObjectRecord(std::int32_t objectClass, const ObjectTemplate* objectTemplate);
// These routines take ownership of the parents list, the data handle and the label record: they
// free all three when creation fails or when an existing equal object is returned instead.
// Parents that do not fit the construction (a count it does not take, a parent of another
// category than its slot's, an unknown construction) are refused before anything is looked up
// or built: the answer is null, nothing is created or changed, and ObjectCreationResult tells
// kResultParentsDoNotFit. Creators of objects from stored or pasted constructions must expect it.
ObjectRecord* ConstructObject(std::int32_t constructionIndex, void* attributes, PointerList parents,
                              PointerList data, bool insert, bool record, CreationStatus* status);
ObjectRecord* ConstructObjectFromTemplate(const ObjectTemplate* objectTemplate, void* attributes,
                                          PointerList parents, PointerList data, LabelRecord* label,
                                          CreationStatus* status, bool allowReuse);
ObjectRecord* CreateConstructedObject(const ObjectTemplate* objectTemplate, void* attributes,
                                      PointerList parents, PointerList data, LabelRecord* label,
                                      bool insert, bool record, CreationStatus* status, bool allowReuse);
// Why the latest of the creation routines above answered null: kResultParentsDoNotFit, or
// kResultOutOfMemory when memory ran out or the class could not take its attributes;
// kResultSuccess after an object was made or reused.
ResultCode ObjectCreationResult();
bool AttachParents(ObjectRecord* object, PointerList parents);
ObjectRecord* RecordObjectCreation(ObjectRecord* object, bool insert, CreationStatus status);
// RecordObjectCreation knowing the hidden value a reused object had before it was shown again.
ObjectRecord* RecordCreationStep(ObjectRecord* object, bool insert, CreationStatus status, std::int16_t hiddenBefore);
void UnlinkFromParents(ObjectRecord* object);
