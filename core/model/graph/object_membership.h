// Linking objects into the current sketch's object list and into its drawing-layer rings.
#pragma once

#include <cstdint>

#include "core/model/sketch/object_record.h"

// Where a new object goes in the object list.
inline ObjectRecord* const kInsertAtEnd = kNotLinked;

void InsertObjectInSketch(ObjectRecord* object, ObjectRecord* after);
void RemoveObjectFromSketch(ObjectRecord* object);
std::int32_t InsertInDrawLayer(ObjectRecord* object);
void RemoveFromDrawLayer(ObjectRecord* object);
std::int32_t ObjectDrawLayer(const ObjectRecord* object);
