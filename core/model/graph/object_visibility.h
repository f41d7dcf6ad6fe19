// Hiding, showing and deleting objects of the current sketch, and the hooks that let the motion
// engine and the action buttons follow them.
#pragma once

#include <cstdint>

#include "core/model/sketch/object_record.h"

void SetObjectHidden(ObjectRecord* object, std::int32_t hidden, bool record);
void SetObjectHiddenIfChanged(ObjectRecord* object, std::int32_t hidden, bool record);
void DeleteSketchObject(ObjectRecord* object, bool inSketch, bool freeLists);

// Stops the motions that involve an object and takes it out of the button queue, before it
// leaves its sketch. The motion engine and the action buttons install the stopper.
using ObjectActivityStopper = void (*)(ObjectRecord* object);
void SetObjectActivityStopper(ObjectActivityStopper stopper);
void StopObjectActivity(ObjectRecord* object);
// Lets the action buttons re-check their hide/show state after an object was hidden or shown.
using HiddenStateListener = void (*)(ObjectRecord* object);
void SetHiddenStateListener(HiddenStateListener listener);
