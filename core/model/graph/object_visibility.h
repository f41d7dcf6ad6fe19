// Hiding, showing and deleting objects of the current sketch.
#pragma once

#include <cstdint>

#include "core/model/sketch/object_record.h"

void SetObjectHidden(ObjectRecord* object, std::int32_t hidden, bool record);
void DeleteSketchObject(ObjectRecord* object, bool inSketch, bool freeLists);
