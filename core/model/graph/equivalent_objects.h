// Finding an existing object that a new construction would duplicate, and the incidences that
// follow from how objects were constructed.
#pragma once

#include <cstdint>

#include "core/foundation/pointer_list.h"
#include "core/model/sketch/object_record.h"

ObjectRecord* FindEquivalentObject(std::int32_t rule, PointerList parents, PointerList data,
                                   std::int32_t constructionIndex, void* attributes,
                                   bool hiddenByCommandOnly, std::int32_t* reversed);
bool SharedPointByConstruction(ObjectRecord* a, ObjectRecord* b, ObjectRecord** point);
bool IncidentByConstruction(ObjectRecord* a, ObjectRecord* b);
