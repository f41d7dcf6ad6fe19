// An object's place in its sketch: the object list (dependency order) and its drawing layer's
// ring. In the point and straight rings constrained points and segments come first (drawn and
// picked before the others), then independent points and rays, then the rest.
#include "core/model/graph/object_membership.h"
#include "core/foundation/assertion.h"
#include "core/model/graph/construction_rules.h"
#include "core/model/graph/marks.h"
#include "core/model/graph/object_visibility.h"
#include "core/model/objects/caption_placement.h"
#include "core/model/sketch/command_groups.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/sketch_record.h"

namespace {

constexpr int kKindOther = 0;
constexpr int kKindFirst = 1;   // an independent point; a ray
constexpr int kKindSecond = 2;  // a constrained point; a segment

int RingKind(const ObjectRecord* object) {
  if (object->objectClass == kPointClass) {
    if ((ActiveRules->construction(object->constructionIndex).flags & kConstrainedPoint) != 0) return kKindSecond;
    if (object->constructionIndex == kIndependentConstruction) return kKindFirst;
    return kKindOther;
  }
  if (object->objectClass == kStraightObjectClass) {
    if (object->category == kSegmentCategory) return kKindSecond;
    if (object->category == kRayCategory) return kKindFirst;
  }
  return kKindOther;
}

void LinkBefore(ObjectRecord* object, ObjectRecord* entry) {
  object->ringNext = entry;
  object->ringPrevious = entry->ringPrevious;
  entry->ringPrevious->ringNext = object;
  entry->ringPrevious = object;
}

}  // namespace

std::int32_t ObjectDrawLayer(const ObjectRecord* object) {
  // An image takes the layer of its pre-image (parent 0), up a chain of images of any length;
  // the image of a point, or of an image of one, draws in the image layer of points or outlines.
  bool imageOfPoint = false;
  std::int32_t layer = ActiveRules->objectClass(object->objectClass).layer;
  while (layer == kLayerPerObject) {
    if (object->objectClass == kCurveClass) {
      layer = ActiveRules->curveLayer(const_cast<ObjectRecord*>(object));
      break;
    }
    const ObjectRecord* parent = ObjectParent(object, 0);
    if (parent == nullptr) {
      layer = 0;
      break;
    }
    imageOfPoint = imageOfPoint || parent->objectClass == kPointClass;
    object = parent;
    layer = ActiveRules->objectClass(object->objectClass).layer;
  }
  if (imageOfPoint && layer == kPointLayer) return kPointImageLayer;
  if (imageOfPoint && layer == kOutlineLayer) return kOutlineImageLayer;
  return layer;
}

// An independent point or ray goes before the first entry that follows the ring's leading
// constrained points and segments; when it lands there (or starts the ring), the next one goes
// before it, and the sketch keeps it as the end of the lead until an object leaves a ring.
std::int32_t InsertInDrawLayer(ObjectRecord* object) {
  SketchRecord* sketch = CurrentSketch;
  const std::int32_t layer = ObjectDrawLayer(object);
  if (layer < 0 || layer >= kDrawLayerCount) return layer;
  ObjectRecord*& head = sketch->layerRings[layer];
  // Other insertions leave the kept end of the lead where it is.
  const bool leadKept = sketch->ringLeadEnd != nullptr && sketch->ringLeadStamp == sketch->ringCounter;
  const std::uint32_t stamp = ++sketch->ringCounter;
  if (leadKept) sketch->ringLeadStamp = stamp;
  const int kind = RingKind(object);
  const auto keepLeadEnd = [&] {
    sketch->ringLeadEnd = object;
    sketch->ringLeadLayer = layer;
    sketch->ringLeadStamp = stamp;
  };
  if (head == nullptr) {
    object->ringNext = object;
    object->ringPrevious = object;
    head = object;
    if (kind == kKindFirst) keepLeadEnd();
    return layer;
  }
  ObjectRecord* oldest = head->ringNext;
  if (kind == kKindSecond) {
    LinkBefore(object, oldest);
    return layer;
  }
  if (kind == kKindFirst && leadKept && sketch->ringLeadLayer == layer) {
    // While the end is kept, the ring's newest entry is no constrained point or segment.
    LinkBefore(object, sketch->ringLeadEnd);
    keepLeadEnd();
    return layer;
  }
  if (kind == kKindFirst && RingKind(head) != kKindSecond) {
    ObjectRecord* entry = oldest;
    while (entry != head && RingKind(entry) == kKindSecond) entry = entry->ringNext;
    if (RingKind(entry) != kKindSecond) {
      LinkBefore(object, entry);
      keepLeadEnd();
      return layer;
    }
  }
  if (kind == kKindFirst) sketch->ringLeadEnd = nullptr;
  // Append as the newest entry.
  LinkBefore(object, oldest);
  head = object;
  return layer;
}

void RemoveFromDrawLayer(ObjectRecord* object) {
  if (object->ringNext == kNotLinked) return;
  SketchRecord* sketch = CurrentSketch;
  ++sketch->ringCounter;  // drops the kept end of the lead
  const std::int32_t layer = ObjectDrawLayer(object);
  if (layer >= 0 && layer < kDrawLayerCount) {
    ObjectRecord*& head = sketch->layerRings[layer];
    if (head == object) head = object->ringPrevious != object ? object->ringPrevious : nullptr;
    if (sketch->layerLastSelected[layer] == object) sketch->layerLastSelected[layer] = nullptr;
  }
  object->ringPrevious->ringNext = object->ringNext;
  object->ringNext->ringPrevious = object->ringPrevious;
  object->ringNext = kNotLinked;
  object->ringPrevious = kNotLinked;
}

void InsertObjectInSketch(ObjectRecord* object, ObjectRecord* after) {
  SketchRecord* sketch = CurrentSketch;
  FIGURETTE_ASSERT(!IsInSketch(object));
  FIGURETTE_ASSERT(after == kInsertAtEnd || after == nullptr || IsInSketch(after));
  // The object order is a dependency order: every parent is already in the list when its child
  // goes in, at the end or after a neighbour that follows its parents (undo, splitting).
  for (std::uint32_t i = 0, count = PointerListLength(object->parents); i < count; ++i) {
    FIGURETTE_ASSERT(IsInSketch(ObjectParent(object, i)));
  }
  ++sketch->structureCounter;
  UpdateMarksForObject(object, kMarkEventBack);
  if (after == kInsertAtEnd) after = sketch->lastObject;
  if (after != sketch->lastObject) NoteCaptionPlacesChanged();  // placement takes in appended objects only
  object->previous = after;
  object->next = after != nullptr ? after->next : sketch->firstObject;
  if (object->next != nullptr) {
    object->next->previous = object;
  } else {
    sketch->lastObject = object;
  }
  if (after != nullptr) {
    after->next = object;
  } else {
    sketch->firstObject = object;
  }
  InsertInDrawLayer(object);
  if (object->hidden == kHiddenByUser) ++sketch->hiddenCount;
  if (sketch == FrontSketch) MarkCommandGroupDirty(kGroupGrid);
}

void RemoveObjectFromSketch(ObjectRecord* object) {
  SketchRecord* sketch = CurrentSketch;
  if (!IsInSketch(object)) return;
  FIGURETTE_ASSERT(!IsSelected(object));  // a selection holds only objects of the sketch
  StopObjectActivity(object);
  ++sketch->structureCounter;
  NoteCaptionPlacesChanged();
  if (object->previous != nullptr) {
    object->previous->next = object->next;
  } else {
    sketch->firstObject = object->next;
  }
  if (object->next != nullptr) {
    object->next->previous = object->previous;
  } else {
    sketch->lastObject = object->previous;
  }
  object->previous = kNotLinked;
  object->next = kNotLinked;
  RemoveFromDrawLayer(object);
  if (object->hidden == kHiddenByUser && sketch->hiddenCount > 0) --sketch->hiddenCount;
}
