/*
 * Keeps the current sketch's selection as a one-way chain through the objects' selection links,
 * headed by the object selected last. A null link ends the chain, while kNotLinked marks an object
 * outside it. Selecting and deselecting also widen the sketch's update rectangle, keep the last
 * selected object of each layer in step, and finish in SelectionChanged. The functions that copy
 * the selection into a list reverse the chain, so that callers get the oldest object first.
 */
#include "core/model/graph/selection.h"

#include <algorithm>
#include <initializer_list>
#include <new>

#include "core/foundation/assertion.h"
#include "core/foundation/growing_array.h"
#include "core/model/graph/graph_walks.h"
#include "core/model/graph/object_membership.h"
#include "core/model/graph/sketches.h"
#include "core/model/sketch/command_groups.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/object_record.h"
#include "core/model/sketch/sketch_record.h"

namespace {

void SelectionChanged(SketchRecord* sketch) {
  sketch->selectionCounter = NewSketchStamp();
  // Command groups are marked only for the front sketch; the counter above gets its new stamp
  // either way.
  if (sketch == FrontSketch) {
    for (int group : {1, 7, 8, 14}) MarkCommandGroupDirty(group);
  }
}

}  // namespace

std::int32_t SelectObject(ObjectRecord* object) {
  SketchRecord* sketch = CurrentSketch;
  FIGURETTE_ASSERT(IsInSketch(object));  // only objects of the sketch are selected
  // Linking a selected object again would point it at a head from which it can be reached, closing
  // the chain into a cycle.
  if (IsSelected(object)) return 0;
  object->selectionLink = sketch->selectionHead;
  sketch->selectionHead = object;
  UnionObjectBounds(&sketch->updateRect, object);
  const std::int32_t layer = ObjectDrawLayer(object);
  // An object outside the drawing layers is still selected; it just has no entry here.
  if (layer >= 0 && layer < kDrawLayerCount) sketch->layerLastSelected[layer] = object;
  SelectionChanged(sketch);
  return layer;
}

void DeselectObject(ObjectRecord* object) {
  SketchRecord* sketch = CurrentSketch;
  // Walks by the address of each link, so that taking out the head needs no case of its own: when
  // B leaves the chain C, B, A, the link of C is made to point at A.
  for (ObjectRecord** link = &sketch->selectionHead; *link != nullptr; link = &(*link)->selectionLink) {
    if (*link == object) {
      *link = object->selectionLink;
      break;
    }
  }
  object->selectionLink = kNotLinked;
  // The layer is left with no last selected object; one selected earlier is not put in its place.
  for (ObjectRecord*& entry : sketch->layerLastSelected) {
    if (entry == object) entry = nullptr;
  }
  UnionObjectBounds(&sketch->updateRect, object);
  SelectionChanged(sketch);
}

void DeselectStamped(std::uint32_t stamp) {
  SketchRecord* sketch = CurrentSketch;
  bool changed = false;
  for (ObjectRecord** link = &sketch->selectionHead; *link != nullptr;) {
    ObjectRecord* each = *link;
    if (each->visitStamp != stamp) {
      link = &each->selectionLink;
      continue;
    }
    *link = each->selectionLink;
    each->selectionLink = kNotLinked;
    UnionObjectBounds(&sketch->updateRect, each);
    changed = true;
  }
  if (!changed) return;
  // Done after the walk, when the removed objects no longer count as selected, in one pass over
  // the layers instead of one per object.
  for (ObjectRecord*& entry : sketch->layerLastSelected) {
    if (entry != nullptr && !IsSelected(entry)) entry = nullptr;
  }
  SelectionChanged(sketch);
}

namespace {

// Empties the selection in one walk; with chain, its objects stay chained through their chain
// links, newest first, and the chain's head is answered.
ObjectRecord* EmptySelection(bool chain) {
  SketchRecord* sketch = CurrentSketch;
  if (sketch == nullptr || sketch->selectionHead == nullptr) return nullptr;
  ObjectRecord* head = sketch->selectionHead;
  for (ObjectRecord* each = head; each != nullptr;) {
    // Read before the link is overwritten below.
    ObjectRecord* next = each->selectionLink;
    if (chain) each->chainLink = next;
    each->selectionLink = kNotLinked;
    UnionObjectBounds(&sketch->updateRect, each);
    each = next;
  }
  sketch->selectionHead = nullptr;
  for (ObjectRecord*& entry : sketch->layerLastSelected) entry = nullptr;
  SelectionChanged(sketch);
  return chain ? head : nullptr;
}

}  // namespace

void DeselectAll() { (void)EmptySelection(false); }

ObjectRecord* ChainAndDeselectAll() { return EmptySelection(true); }

std::uint32_t SelectionCount() {
  std::uint32_t count = 0;
  if (CurrentSketch == nullptr) return 0;
  for (ObjectRecord* each = CurrentSketch->selectionHead; each != nullptr; each = each->selectionLink) ++count;
  return count;
}

bool SelectionToPointerList(std::uint32_t* count, PointerList* list, std::uint32_t extra) {
  // One walk of the selection, into an array it is counted from: on a large selection each walk
  // costs a cache miss an object.
  *count = 0;
  *list = 0;
  GrowingArray<ObjectRecord*> newestFirst;
  for (ObjectRecord* each = CurrentSketch->selectionHead; each != nullptr; each = each->selectionLink) {
    if (!newestFirst.Append(each)) return false;
  }
  *count = newestFirst.Count();
  if (*count + extra == 0) return true;
  if (!PointerListNew(*count + extra, *count, list)) return false;
  void** entries = PointerListData(*list);
  // With three selected, newestFirst[0] lands in entries[2] and newestFirst[2] in entries[0]; the
  // extra slots follow them.
  for (std::uint32_t i = 0; i < *count; ++i) entries[*count - 1 - i] = newestFirst[i];
  return true;
}

bool SelectionOldestFirst(const SketchRecord* sketch, SelectionList* selected) {
  selected->clear();
  std::size_t count = 0;
  for (ObjectRecord* each = sketch->selectionHead; each != nullptr && each != kNotLinked; each = each->selectionLink) {
    ++count;
  }
  try {
    selected->resize(count);
  } catch (const std::bad_alloc&) {
    return false;
  }
  // Newest first in the list, so filled from the end.
  std::size_t place = count;
  for (ObjectRecord* each = sketch->selectionHead; place > 0 && each != kNotLinked; each = each->selectionLink) {
    (*selected)[--place] = each;
  }
  return true;
}

// The copied links outlast the selection, so a caller can deselect objects while walking the
// chain.
ObjectRecord* ChainSelection() {
  ObjectRecord* head = CurrentSketch->selectionHead;
  for (ObjectRecord* each = head; each != nullptr; each = each->selectionLink) each->chainLink = each->selectionLink;
  return head;
}
