// Hiding, showing and deleting objects of the current sketch, and the hook that lets the layers
// above (the tool in use, the mouse press, the motion engine) let go of an object first.
#pragma once

#include <cstdint>

#include "core/foundation/result_code.h"
#include "core/model/sketch/object_record.h"

// Hides or shows the object with no undo step: for undo itself and for steps that record it.
void SetObjectHidden(ObjectRecord* object, std::int32_t hidden);
// The same as one undo step made first: 100, with nothing changed, when it cannot be made.
[[nodiscard]] ResultCode SetObjectHiddenAsStep(ObjectRecord* object, std::int32_t hidden);

// Told after an object of the current sketch was hidden or shown (toggling Hide/Show buttons
// follow their targets); the buttons install it at start-up. While a HiddenStateBatch is open
// the watcher is told with `deferred` set and may only take note; the settler then runs once as
// the outermost batch closes, so that a button over n targets hidden together is brought up to
// date once rather than n times.
using HiddenStateWatcher = void (*)(ObjectRecord* object, bool deferred);
using HiddenStateSettler = void (*)();
void SetHiddenStateWatcher(HiddenStateWatcher watcher, HiddenStateSettler settler);
bool HasHiddenStateWatcher();

// Open around a loop that hides or shows many objects and does nothing else to the sketch (no
// object made or deleted inside it).
class HiddenStateBatch {
 public:
  HiddenStateBatch();
  ~HiddenStateBatch();
  HiddenStateBatch(const HiddenStateBatch&) = delete;
  HiddenStateBatch& operator=(const HiddenStateBatch&) = delete;
};
void DeleteSketchObject(ObjectRecord* object, bool inSketch, bool freeLists);
// Frees an object that an undo step kept out of the sketch, with its lists. Whatever held it was
// stopped as it left the sketch, so that freeing a large undone step asks no one again.
void FreeObjectKeptForUndo(ObjectRecord* object);

// Runs before an object leaves its sketch, so that whatever holds it stops; the interaction
// layer installs it at start-up.
using ObjectActivityStopper = void (*)(ObjectRecord* object);
void SetObjectActivityStopper(ObjectActivityStopper stopper);
void StopObjectActivity(ObjectRecord* object);
