// Picking objects for an open dialog: while a dialog (the calculator, the Properties dialog) takes
// clicks on the sketch, the object under the mouse is offered to the dialog, shown highlighted
// when the dialog accepts it, and handed over on a click. Separately, a dialog can show one object
// as "the picked one": shown even when hidden, labelled, and highlighted until it lets go.
//
// Picking works on the sketch that was current when it began; moves and clicks over any other
// sketch count as over nothing. The highlight is the object's kObjectHighlightBit, which the
// drawing passes draw on top of the object's layer in the highlight colour.
#pragma once

#include <cstdint>

#include "core/foundation/short_geometry.h"

struct ObjectRecord;

// What the accept callback is asked or told.
enum PickAcceptReason : std::int32_t {
  // The object is under the mouse: answer true when the dialog would take it.
  kPickOffered = 0,
  // No object (null) is a candidate any more: picking began, the mouse left the last candidate,
  // or ClearPickCandidate ran. The dialog resets what it shows of the candidate.
  kPickNoCandidate = 1,
  // Picking ended (object null); no callback runs after this one.
  kPickEnded = 2,
};
// The answer counts only for kPickOffered.
using PickAcceptCallback = bool (*)(ObjectRecord* object, PickAcceptReason reason, void* user);
// The person clicked the accepted candidate.
using PickedCallback = void (*)(ObjectRecord* object, void* user);
// The person clicked where there was no accepted candidate: refused is the last object the
// accept callback turned down (null when none was), so that the dialog can say why.
using PickRefusedCallback = void (*)(ObjectRecord* refused, void* user);

// Installs the callbacks (refused may be null; accept and picked may not) for the current sketch,
// ending any picking already under way, and tells accept kPickNoCandidate. The user value is handed
// to every callback.
void BeginObjectPicking(PickAcceptCallback accept, PickedCallback picked, PickRefusedCallback refused, void* user);
bool ObjectPickingActive();
// The mouse is at the point of the current sketch: the topmost object there (unselectable ones
// included, labels not) becomes the candidate when accept takes it, and carries the highlight.
// Answers whether there is a candidate.
bool PickObjectAt(ShortPoint point);
// The mouse left the sketch: no candidate, and accept is told kPickNoCandidate.
void ClearPickCandidate();
// A click at the point: picked runs with the candidate, or refused with the last refused object
// when there is no candidate. Answers whether a callback ran; picked (may be null) receives the
// object handed to picked, or null.
bool PickObjectClick(ShortPoint point, ObjectRecord** picked);
// Removes the candidate's highlight and tells accept kPickEnded. The picked object (below) stays.
void EndObjectPicking();
// The candidate under the mouse, or null.
ObjectRecord* PickCandidate();

// Shows the object (of the current sketch) as picked, null for none: the one shown before gets
// back its hidden state and label; the new one is shown, labelled when it has a label of its own
// that is not shown, and highlighted. A dialog that shows a picked object calls this with null
// before it closes.
void SetPickedObject(ObjectRecord* object);
ObjectRecord* PickedObject();

// An object leaving its sketch stops being the candidate, the refused or the picked object.
void PickingObjectLeaving(ObjectRecord* object);
