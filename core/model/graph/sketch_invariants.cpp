/*
 * Checks that the linked structures of the current sketch agree with one another and reports the
 * first disagreement as a line of text. CheckSketchInvariants runs the checks in a fixed order and
 * stops at the first that fails. The order matters: the selection, ring and family checks walk the
 * object list with no guard against a cycle, so they rely on CheckObjectList having passed, and
 * the ring check uses the number of objects it counted. Places in the messages count from 0 along
 * the list concerned.
 */
#include "core/model/graph/sketch_invariants.h"

#include <algorithm>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <utility>
#include <vector>

#include "core/foundation/pointer_list.h"
#include "core/model/graph/object_membership.h"
#include "core/model/graph/undo_log.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/draw_order.h"
#include "core/model/sketch/object_record.h"
#include "core/model/sketch/sketch_record.h"

namespace {

// The checks read the sketch only: nothing from the core's allocator, no mark or stamp written,
// so that a check between the steps of an out-of-memory test changes nothing the test counts.

SketchInvariantReport Broken(const char* format, ...) {
  SketchInvariantReport report{false, {}};
  va_list arguments;
  va_start(arguments, format);
  // A message longer than the buffer is cut short and still ends in a null character.
  std::vsnprintf(report.firstBroken, sizeof report.firstBroken, format, arguments);
  va_end(arguments);
  return report;
}

ObjectRecord* ListEntry(PointerList list, std::uint32_t index) {
  return static_cast<ObjectRecord*>(PointerListAt(list, index));
}

// Counts instead of merely searching, because a list may name the same relative more than once and
// both sides must then do so equally often.
std::uint32_t Occurrences(PointerList list, const ObjectRecord* object) {
  std::uint32_t count = 0;
  const std::uint32_t length = PointerListLength(list);
  for (std::uint32_t i = 0; i < length; ++i) count += ListEntry(list, i) == object ? 1 : 0;
  return count;
}

// Whether a chain through the given link runs into a cycle (the tortoise and the hare).
bool ChainHasCycle(ObjectRecord* head, ObjectRecord* ObjectRecord::*link) {
  ObjectRecord* slow = head;
  ObjectRecord* fast = head;
  for (;;) {
    for (int step = 0; step < 2; ++step) {
      if (fast == nullptr || fast == kNotLinked) return false;
      fast = fast->*link;
    }
    // Needs no test of its own: the fast pointer has already passed through this object and found
    // it to be neither null nor kNotLinked. For an object linked to itself, both pointers are back
    // on it after one round and the cycle is found.
    slow = slow->*link;
    if (slow == fast && slow != nullptr && slow != kNotLinked) return true;
  }
}

// Each object's place in the object list, by its address: an open-addressed table, so that
// whether a parent comes before its child is one look-up, and building the table takes no
// allocation per object.
class ListPlaces {
 public:
  static constexpr std::uint32_t kNone = 0xFFFFFFFF;

  explicit ListPlaces(const SketchRecord* sketch) {
    std::size_t objects = 0;
    for (const ObjectRecord* object = sketch->firstObject; object != nullptr; object = object->next) ++objects;
    // The capacity is a power of two, so that masking can stand in for a remainder, and at least
    // twice the number of objects, so that half the slots or more stay empty. For 100 objects it
    // doubles from 16 up to 256.
    std::size_t capacity = 16;
    while (capacity < 2 * objects) capacity *= 2;
    slots_.assign(capacity, Slot{nullptr, kNone});
    mask_ = capacity - 1;
    std::uint32_t place = 0;
    for (const ObjectRecord* object = sketch->firstObject; object != nullptr; object = object->next) {
      std::size_t at = Home(object);
      while (slots_[at].object != nullptr && slots_[at].object != object) at = (at + 1) & mask_;
      if (slots_[at].object == nullptr) slots_[at] = Slot{object, place};
      ++place;
    }
  }
  // The place of an object, kNone for one that is not in the list.
  std::uint32_t Of(const ObjectRecord* object) const {
    if (object == nullptr) return kNone;
    // Probes in the same order as the constructor did. An empty slot proves the object absent, and
    // as the table is never full, the search is sure to end.
    for (std::size_t at = Home(object);; at = (at + 1) & mask_) {
      if (slots_[at].object == object) return slots_[at].place;
      if (slots_[at].object == nullptr) return kNone;
    }
  }

 private:
  struct Slot {
    const ObjectRecord* object;
    std::uint32_t place;
  };
  std::size_t Home(const ObjectRecord* object) const {
    // Drops the four lowest address bits, which alignment tends to make alike, then takes the
    // index from bit 20 of the product upwards, where more of the address has been mixed in.
    return static_cast<std::size_t>((reinterpret_cast<std::uintptr_t>(object) >> 4) * 0x9E3779B97F4A7C15ull >> 20) &
           mask_;
  }
  std::vector<Slot> slots_;
  std::size_t mask_ = 0;
};

// Sorts keys: a few by comparison, many in four passes of sixteen bits, in time linear in their
// number.
void SortKeys(std::vector<std::uint64_t>* keys) {
  // Each pass below clears and sums 65537 counters whatever the number of keys, which does not pay
  // for a small list.
  if (keys->size() < 65536) {
    std::sort(keys->begin(), keys->end());
    return;
  }
  std::vector<std::uint64_t> other(keys->size());
  // Goes from the lowest sixteen bits to the highest. Each pass keeps keys with equal digits in
  // the order they had, so the order made by earlier passes survives.
  for (int shift = 0; shift < 64; shift += 16) {
    std::vector<std::size_t> starts(65537, 0);
    // Counts are kept one place up, so that after the sums starts[d] is where the keys with digit
    // d begin. Digits 2, 0, 2 give starts[0] = 0 and starts[2] = 1: the 0 goes to place 0, the two
    // 2s to places 1 and 2.
    for (std::uint64_t key : *keys) ++starts[((key >> shift) & 0xFFFF) + 1];
    for (std::size_t digit = 1; digit < starts.size(); ++digit) starts[digit] += starts[digit - 1];
    for (std::uint64_t key : *keys) other[starts[(key >> shift) & 0xFFFF]++] = key;
    keys->swap(other);
  }
}

SketchInvariantReport CheckObjectList(const SketchRecord* sketch, std::uint32_t* objects) {
  *objects = 0;
  if ((sketch->firstObject == nullptr) != (sketch->lastObject == nullptr)) {
    return Broken("the object list has a first object or a last one, not both");
  }
  if (sketch->firstObject == kNotLinked || sketch->lastObject == kNotLinked) {
    return Broken("the object list starts or ends at an object that is not linked");
  }
  // The walk below stops only at the end of the list or at a fault, so a cycle has to be ruled out
  // first.
  if (ChainHasCycle(sketch->firstObject, &ObjectRecord::next)) return Broken("the object list runs in a cycle");
  if (sketch->firstObject != nullptr && sketch->firstObject->previous != nullptr) {
    return Broken("object 0: the first object has a previous one");
  }
  std::uint32_t index = 0;
  for (const ObjectRecord* object = sketch->firstObject; object != nullptr; object = object->next, ++index) {
    // Tested before the next link is followed below, since kNotLinked is a marker and not a member
    // of the list.
    if (object->next == kNotLinked) return Broken("object %u: the list reaches an object that is not linked", index);
    // Also catches a lastObject that lies in the middle of the list, because the object at the
    // real end then differs from it.
    if (object->next == nullptr && object != sketch->lastObject) {
      return Broken("object %u: the list ends before the sketch's last object", index);
    }
    if (object->next != nullptr && object->next->previous != object) {
      return Broken("object %u: the next object's previous link is not this object", index);
    }
  }
  *objects = index;
  return SketchInvariantReport{true, {}};
}

// Looks from both sides: first along each layer's ring, to see that its entries belong there, then
// along the object list, to see that no object has ring links without being in one of those rings.
SketchInvariantReport CheckRings(const SketchRecord* sketch, std::uint32_t objects) {
  std::uint32_t ringed = 0;
  for (int layer = 0; layer < kDrawLayerCount; ++layer) {
    ObjectRecord* head = sketch->layerRings[layer];
    if (head == nullptr) continue;
    std::uint32_t length = 0;
    ObjectRecord* entry = head;
    do {
      // Both links are tested before either is followed.
      if (entry == kNotLinked || entry->ringNext == kNotLinked || entry->ringPrevious == kNotLinked) {
        return Broken("layer %d: the ring reaches an object that is in no ring", layer);
      }
      if (entry->ringNext->ringPrevious != entry) {
        return Broken("layer %d, ring entry %u: the next entry's previous link is not this entry", layer, length);
      }
      if (!IsInSketch(entry)) return Broken("layer %d, ring entry %u: the object is not in the sketch", layer, length);
      if (ObjectDrawLayer(entry) != layer) {
        return Broken("layer %d, ring entry %u: the object belongs to layer %d", layer, length,
                      static_cast<int>(ObjectDrawLayer(entry)));
      }
      // A ring made of the sketch's objects cannot have more entries than the object list, so this
      // bounds the walk.
      if (++length > objects) return Broken("layer %d: the ring does not close within the sketch's objects", layer);
      entry = entry->ringNext;
    } while (entry != head);
    ringed += length;
    const ObjectRecord* last = sketch->layerLastSelected[layer];
    // Null is allowed even while objects of the layer are selected, as DeselectObject clears the
    // entry without naming another object.
    if (last != nullptr && (!IsSelected(last) || last->ringNext == kNotLinked || ObjectDrawLayer(last) != layer)) {
      return Broken("layer %d: the last selected object is not a selected object of the layer", layer);
    }
  }
  if (!DrawOrderMatchesRings(sketch)) return Broken("the kept draw order differs from the rings");
  std::uint32_t linked = 0;
  std::uint32_t index = 0;
  for (const ObjectRecord* object = sketch->firstObject; object != nullptr; object = object->next, ++index) {
    const std::int32_t layer = ObjectDrawLayer(object);
    const bool drawn = layer >= 0 && layer < kDrawLayerCount;
    const bool inRing = object->ringNext != kNotLinked;
    // Having a drawing layer and having ring links must go together; a layer number outside the
    // range counts as none.
    if (drawn != inRing) {
      return Broken(drawn ? "object %u: the object of a drawing layer is in no ring"
                          : "object %u: the object of no drawing layer is in a ring",
                    index);
    }
    linked += inRing ? 1 : 0;
  }
  // Catches objects linked to one another in a ring that no layer's head leads to: each looks
  // sound by itself, but with 5 objects linked and 4 found in the rings, one is astray.
  if (linked != ringed) return Broken("%u objects have ring links, the rings hold %u", linked, ringed);
  return SketchInvariantReport{true, {}};
}

SketchInvariantReport CheckSelection(const SketchRecord* sketch) {
  // Comes before the walk, which would otherwise never end on a cycle.
  if (ChainHasCycle(sketch->selectionHead, &ObjectRecord::selectionLink)) {
    return Broken("the selection runs in a cycle");
  }
  std::uint32_t chained = 0;
  for (const ObjectRecord* each = sketch->selectionHead; each != nullptr; each = each->selectionLink, ++chained) {
    if (each == kNotLinked) return Broken("selection entry %u: the selection reaches an unselected object", chained);
    if (!IsInSketch(each)) return Broken("selection entry %u: a selected object is not in the sketch", chained);
  }
  // The chain's entries are distinct objects of the sketch by now, so equal counts mean that no
  // other object carries a selection link. A chain of 2 with 3 objects marked leaves one that was
  // never unlinked properly.
  std::uint32_t marked = 0;
  for (const ObjectRecord* object = sketch->firstObject; object != nullptr; object = object->next) {
    marked += IsSelected(object) ? 1 : 0;
  }
  if (marked != chained) {
    return Broken("%u objects of the sketch carry a selection link, the selection holds %u", marked, chained);
  }
  return SketchInvariantReport{true, {}};
}

// Whether every link from a parent to a child is listed as often on both sides: the links as
// (parent, child) pairs of list places, once from the children lists and once from the parents
// lists, sorted and compared, so that a point with many dependents costs no more than its
// links. A relative outside the list makes them disagree.
bool LinksAgree(const SketchRecord* sketch, const ListPlaces& places) {
  std::vector<std::uint64_t> fromChildren;
  std::vector<std::uint64_t> fromParents;
  std::uint64_t index = 0;
  for (const ObjectRecord* object = sketch->firstObject; object != nullptr; object = object->next, ++index) {
    const std::uint32_t children = PointerListLength(object->children);
    for (std::uint32_t i = 0; i < children; ++i) {
      const std::uint32_t child = places.Of(ListEntry(object->children, i));
      if (child == ListPlaces::kNone) return false;
      // The parent's place fills the upper half of the key and the child's the lower. A parent at
      // place 2 with a child at place 5 gives 2 << 32 | 5 here, and the child's parents list must
      // give the same key below.
      fromChildren.push_back(index << 32 | child);
    }
    const std::uint32_t parents = PointerListLength(object->parents);
    for (std::uint32_t i = 0; i < parents; ++i) {
      const std::uint32_t parent = places.Of(ListEntry(object->parents, i));
      if (parent == ListPlaces::kNone) return false;
      // Widened first, because shifting a 32-bit value by 32 is undefined.
      fromParents.push_back(std::uint64_t{parent} << 32 | index);
    }
  }
  // Saves sorting when the numbers of links already differ. After sorting, a link listed twice on
  // one side and once on the other shows up as a difference.
  if (fromChildren.size() != fromParents.size()) return false;
  SortKeys(&fromChildren);
  SortKeys(&fromParents);
  return fromChildren == fromParents;
}

SketchInvariantReport CheckFamilies(const SketchRecord* sketch) {
  // Where the links agree, the counts below hold; else they find the first that does not.
  const ListPlaces places(sketch);
  // Occurrences searches a whole list for each link, which is slow for a point with many
  // dependents, so it is called only when this answer is false and the faulty link has to be
  // named.
  const bool linksAgree = LinksAgree(sketch, places);
  std::uint32_t index = 0;
  for (ObjectRecord* object = sketch->firstObject; object != nullptr; object = object->next, ++index) {
    // All three lists have their handles checked; the entries of the data list are not looked at.
    const PointerList lists[] = {object->parents, object->children, object->data};
    const char* const names[] = {"parent", "child", "data"};
    for (int i = 0; i < 3; ++i) {
      if (const char* fault = CheckPointerListHandle(lists[i])) return Broken("object %u, %s list: %s", index, names[i], fault);
    }
    const std::uint32_t parents = PointerListLength(object->parents);
    for (std::uint32_t i = 0; i < parents; ++i) {
      ObjectRecord* parent = ListEntry(object->parents, i);
      if (parent == nullptr || !IsInSketch(parent)) return Broken("object %u: parent %u is not in the sketch", index, i);
      const std::uint32_t place = places.Of(parent);
      // A parent must stand strictly earlier in the list. For the object at place 4, a parent at 3
      // passes, while one at 6, or the object itself at 4, fails. This also means that no object
      // can be its own ancestor.
      if (place == ListPlaces::kNone || place >= index) return Broken("object %u: parent %u comes after its child", index, i);
      if (!linksAgree && Occurrences(parent->children, object) != Occurrences(object->parents, parent)) {
        return Broken("object %u: parent %u does not list it as a child as often as it lists the parent", index, i);
      }
    }
    const std::uint32_t children = PointerListLength(object->children);
    for (std::uint32_t i = 0; i < children; ++i) {
      ObjectRecord* child = ListEntry(object->children, i);
      if (child == nullptr) return Broken("object %u: child %u is null", index, i);
      if (!linksAgree && Occurrences(child->parents, object) != Occurrences(object->children, child)) {
        return Broken("object %u: child %u does not list it as a parent as often as it lists the child", index, i);
      }
    }
  }
  return SketchInvariantReport{true, {}};
}

// The undo and redo lists are one chain linked both ways: the undo head, then the redo head
// right after it (or the chain's oldest step when nothing is left to undo).
SketchInvariantReport CheckUndoLists(const SketchRecord* sketch) {
  // ChainHasCycle follows object links only, so here a cap on the steps, 1048576 in each
  // direction, ends a walk that runs in a cycle.
  constexpr std::uint32_t kMostSteps = 1u << 20;
  std::uint32_t steps = 0;
  for (UndoRecord* step = sketch->undoHead; step != nullptr; step = UndoRecordOlder(step)) {
    UndoRecord* older = UndoRecordOlder(step);
    if (older != nullptr && UndoRecordNewer(older) != step) {
      return Broken("undo step %u: the step before it does not lead back to it", steps);
    }
    if (++steps > kMostSteps) return Broken("the undo list does not end");
  }
  // With nothing to redo, both sides are null and agree.
  if (sketch->undoHead != nullptr && sketch->redoHead != UndoRecordNewer(sketch->undoHead)) {
    return Broken("the redo head is not the step after the undo head");
  }
  // Once everything is undone, the redo head must be the oldest step of the chain; both heads
  // being null is an empty history and passes.
  if (sketch->undoHead == nullptr && sketch->redoHead != nullptr && UndoRecordOlder(sketch->redoHead) != nullptr) {
    return Broken("nothing is left to undo, yet the redo head has a step before it");
  }
  // The redo walk gets a full allowance of its own.
  steps = 0;
  for (UndoRecord* step = sketch->redoHead; step != nullptr; step = UndoRecordNewer(step)) {
    UndoRecord* newer = UndoRecordNewer(step);
    if (newer != nullptr && UndoRecordOlder(newer) != step) {
      return Broken("redo step %u: the step after it does not lead back to it", steps);
    }
    if (++steps > kMostSteps) return Broken("the redo list does not end");
  }
  return SketchInvariantReport{true, {}};
}

}  // namespace

SketchInvariantReport CheckSketchInvariants() {
  const SketchRecord* sketch = CurrentSketch;
  if (sketch == nullptr) return Broken("there is no current sketch");
  // The pool comes first because the family check reads its lists through it.
  if (const char* fault = CheckPointerListPool()) return Broken("pool: %s", fault);
  std::uint32_t objects = 0;
  SketchInvariantReport report = CheckObjectList(sketch, &objects);
  if (report.holds) report = CheckSelection(sketch);
  if (report.holds) report = CheckRings(sketch, objects);
  if (report.holds) report = CheckFamilies(sketch);
  if (report.holds) report = CheckUndoLists(sketch);
  return report;
}
