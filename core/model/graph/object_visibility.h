// Hiding, showing and deleting objects of the current sketch, and the hook that lets the layers
// above (the tool in use, the mouse press, the motion engine) let go of an object first.
#pragma once

#include <cstdint>

#include "core/model/sketch/object_record.h"

void SetObjectHidden(ObjectRecord* object, std::int32_t hidden, bool record);
void DeleteSketchObject(ObjectRecord* object, bool inSketch, bool freeLists);

// Runs before an object leaves its sketch, so that whatever holds it stops; the interaction
// layer installs it at start-up.
using ObjectActivityStopper = void (*)(ObjectRecord* object);
void SetObjectActivityStopper(ObjectActivityStopper stopper);
void StopObjectActivity(ObjectRecord* object);
