/*
 * Lets a dialog pick objects with the mouse, and show one object as picked, through two state
 * records that share a single highlight bit. Picking follows the mouse: each position is
 * hit-tested, the object found is offered to the accept callback, and an accepted one is lit as
 * the candidate, which a click hands over. Picked stores how an object looked before it was shown,
 * so that its release can put that back. As one object may be both, the record that lit the bit
 * owns it and passes it to the other when it lets go first.
 */
#include "core/tools/interaction/object_picking.h"

#include "core/foundation/core_state_registry.h"
#include "core/model/graph/construction_rules.h"
#include "core/model/graph/object_labels.h"
#include "core/model/graph/object_visibility.h"
#include "core/model/graph/sketches.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/label_hooks.h"
#include "core/model/sketch/object_draw_flags.h"
#include "core/model/sketch/object_label_block.h"
#include "core/model/sketch/object_record.h"
#include "core/model/sketch/sketch_record.h"
#include "core/services/views.h"
#include "core/tools/interaction/hit_testing.h"

namespace {

struct PickingState {
  PickAcceptCallback accept;
  PickedCallback picked;
  PickRefusedCallback refused;
  void* user;
  SketchRecord* sketch;
  ObjectRecord* candidate;
  bool candidateSetBit;  // the candidate's highlight is picking's to take away
  ObjectRecord* refusedObject;
};

struct PickedObjectState {
  ObjectRecord* object;
  // The release runs in this sketch, whichever one is current by then.
  SketchRecord* sketch;
  std::int16_t hiddenBefore;
  bool labelShownForPick;
  bool setBit;
};

PickingState Picking{};
CORE_STATE(Picking);
PickedObjectState Picked{};
CORE_STATE(Picked);

// The sketch must be the one that holds the object, since the redraw goes through it.
void SetHighlightBit(ObjectRecord* object, SketchRecord* sketch, bool on) {
  if (on) {
    object->drawFlags |= kObjectHighlightBit;
  } else {
    object->drawFlags &= static_cast<std::uint8_t>(~kObjectHighlightBit);
  }
  if (sketch == CurrentSketch) {
    InvalidateObject(object);
    return;
  }
  // Another sketch's view is redrawn now: the views flush only the current sketch's changes.
  CurrentSketchScope scope(sketch);
  InvalidateObject(object);
  UpdateSketchViews(true);
}

// The candidate goes; its highlight stays when it is also the picked object, which then owns it.
void DropCandidate() {
  ObjectRecord* candidate = Picking.candidate;
  if (candidate == nullptr) return;
  const bool setBit = Picking.candidateSetBit;
  Picking.candidate = nullptr;
  Picking.candidateSetBit = false;
  if (!setBit) return;
  if (candidate == Picked.object) {
    Picked.setBit = true;
  } else {
    SetHighlightBit(candidate, Picking.sketch, false);
  }
}

void TellAccept(PickAcceptReason reason) {
  if (Picking.accept != nullptr) (void)Picking.accept(nullptr, reason, Picking.user);  // nothing to answer
}

void ShowLabelForPicking(ObjectRecord* object) {
  // Set directly rather than through SetLabelShown: a label shown only while picked is no change
  // of the document. Only a label at a level that shows a name is shown so, and such a label has
  // a block of its own.
  LabelRecord* own = MutableObjectLabel(object);
  if (own == nullptr) return;
  own->shown = 1;
  if (LabelHooks.updateLabelPosition != nullptr) LabelHooks.updateLabelPosition(object);
  InvalidateLabel(object);
}

// A label already shown answers false, so that the release later hides only a label that picking
// itself showed.
bool WantsLabelShown(ObjectRecord* object) {
  if (ObjectLabel(object)->level < kLabelOnShow || ObjectLabelShown(object) != 0) return false;
  const ClassRow row = ActiveRules->objectClass(object->objectClass);
  return row.labelAllowed != nullptr && row.labelAllowed(object);
}

void ReleasePickedObject() {
  // The copy carries what is to be put back; the record is emptied first, so whatever runs during
  // the release finds no picked object.
  const PickedObjectState was = Picked;
  Picked = PickedObjectState{};
  if (was.object == nullptr) return;
  CurrentSketchScope scope(was.sketch);
  if (was.labelShownForPick) {
    InvalidateLabel(was.object);
    HideObjectLabel(was.object);
  }
  if (was.object->hidden != was.hiddenBefore) SetObjectHidden(was.object, was.hiddenBefore);
  if (!was.setBit) return;
  // Still under the mouse: the bit stays lit and the candidate now has to clear it.
  if (was.object == Picking.candidate) {
    Picking.candidateSetBit = true;
  } else {
    SetHighlightBit(was.object, was.sketch, false);
  }
}

}  // namespace

// Picking already under way ends even when the new callbacks are then turned down, so a null
// accept or picked leaves picking off.
void BeginObjectPicking(PickAcceptCallback accept, PickedCallback picked, PickRefusedCallback refused, void* user) {
  EndObjectPicking();
  if (accept == nullptr || picked == nullptr) return;
  Picking = PickingState{accept, picked, refused, user, CurrentSketch, nullptr, false, nullptr};
  TellAccept(kPickNoCandidate);
}

bool ObjectPickingActive() { return Picking.accept != nullptr; }

ObjectRecord* PickCandidate() { return Picking.candidate; }

// Accept is asked on each call, even about the present candidate, so a dialog can change its
// answer; a refusal then drops that candidate.
bool PickObjectAt(ShortPoint point) {
  if (!ObjectPickingActive()) return false;
  ObjectRecord* hit = nullptr;
  // Forgotten on each call, so that a click reports only what was refused at its own point.
  Picking.refusedObject = nullptr;
  if (CurrentSketch != nullptr && CurrentSketch == Picking.sketch) {
    std::uint8_t part = 0;
    hit = HitTestObjects(point, nullptr, true, &part);
    if ((part & (kHitLabel | kHitAxisLabels)) != 0) hit = nullptr;
  }
  if (hit != nullptr && !Picking.accept(hit, kPickOffered, Picking.user)) {
    Picking.refusedObject = hit;
    hit = nullptr;
  }
  // The callback may have ended picking.
  if (!ObjectPickingActive()) return false;
  if (hit == Picking.candidate) return hit != nullptr;
  const bool hadCandidate = Picking.candidate != nullptr;
  DropCandidate();
  if (hit == nullptr) {
    // Told only when a candidate was lost: moves over empty space stay silent, and so does a step
    // straight from one candidate to another.
    if (hadCandidate) TellAccept(kPickNoCandidate);
    return false;
  }
  Picking.candidate = hit;
  // A bit already lit, as on the picked object, is left to its owner: candidateSetBit stays false
  // and dropping the candidate does not darken it.
  if ((hit->drawFlags & kObjectHighlightBit) == 0) {
    Picking.candidateSetBit = true;
    SetHighlightBit(hit, Picking.sketch, true);
  }
  return true;
}

void ClearPickCandidate() {
  if (!ObjectPickingActive()) return;
  DropCandidate();
  Picking.refusedObject = nullptr;
  TellAccept(kPickNoCandidate);
}

bool PickObjectClick(ShortPoint point, ObjectRecord** picked) {
  if (picked != nullptr) *picked = nullptr;
  if (!ObjectPickingActive()) return false;
  // The click tests its own point again, so it does not depend on an earlier move.
  if (PickObjectAt(point)) {
    ObjectRecord* candidate = Picking.candidate;
    if (picked != nullptr) *picked = candidate;
    Picking.picked(candidate, Picking.user);
    return true;
  }
  // The accept callback may have ended picking during the test; then no callback is left to run.
  if (!ObjectPickingActive() || Picking.refused == nullptr) return false;
  Picking.refused(Picking.refusedObject, Picking.user);
  return true;
}

void EndObjectPicking() {
  if (!ObjectPickingActive()) return;
  DropCandidate();
  // Accept and user are copied and the state emptied before the last call, so a callback that
  // begins a new picking from there does not have it wiped.
  const PickAcceptCallback accept = Picking.accept;
  void* user = Picking.user;
  Picking = PickingState{};
  (void)accept(nullptr, kPickEnded, user);  // nothing to answer
}

void SetPickedObject(ObjectRecord* object) {
  if (object == Picked.object && object != nullptr) return;
  // The old object is let go before the new one is checked, so an object outside the current
  // sketch leaves nothing picked.
  ReleasePickedObject();
  if (object == nullptr || CurrentSketch == nullptr || !IsInSketch(object)) return;
  // The hidden state is recorded before the next line changes it.
  Picked = PickedObjectState{object, CurrentSketch, object->hidden, false, false};
  if (object->hidden != kShown) SetObjectHidden(object, kShown);
  if (WantsLabelShown(object)) {
    ShowLabelForPicking(object);
    Picked.labelShownForPick = true;
  }
  // When the candidate is clicked and then shown as picked, its bit is already lit, so setBit
  // stays false; once the mouse moves off, DropCandidate turns setBit true and the highlight stays
  // until the release.
  if ((object->drawFlags & kObjectHighlightBit) == 0) {
    Picked.setBit = true;
    SetHighlightBit(object, CurrentSketch, true);
  } else {
    InvalidateObject(object);
  }
}

ObjectRecord* PickedObject() { return Picked.object; }

void PickingObjectLeaving(ObjectRecord* object) {
  if (object == Picking.refusedObject) Picking.refusedObject = nullptr;
  if (object == Picked.object) {
    // Put back as it was, without redrawing or telling anyone: the object is on its way out.
    if (Picked.labelShownForPick) HideObjectLabel(object);
    // The hidden field is written directly below, so the sketch's count is raised by hand for an
    // object that goes back to kHiddenByUser.
    if (Picked.hiddenBefore == kHiddenByUser && object->hidden != kHiddenByUser) ++Picked.sketch->hiddenCount;
    object->hidden = Picked.hiddenBefore;
    if (Picked.setBit) object->drawFlags &= static_cast<std::uint8_t>(~kObjectHighlightBit);
    Picked = PickedObjectState{};
  }
  if (object == Picking.candidate) {
    if (Picking.candidateSetBit) object->drawFlags &= static_cast<std::uint8_t>(~kObjectHighlightBit);
    Picking.candidate = nullptr;
    Picking.candidateSetBit = false;
    // Told last, when the candidate is already cleared.
    TellAccept(kPickNoCandidate);
  }
}
