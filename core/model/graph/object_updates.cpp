// Recomputing objects and propagating a change to their dependents in object-list order.
#include "core/model/graph/graph_walks.h"
#include "core/model/graph/construction_rules.h"
#include "core/model/graph/object_updates.h"
#include "core/model/graph/sketches.h"
#include "core/model/objects/button_face.h"
#include "core/model/objects/caption_placement.h"
#include "core/model/objects/object_classes.h"
#include "core/model/objects/text_objects.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/label_hooks.h"
#include "core/model/sketch/object_label_block.h"
#include "core/model/sketch/sketch_record.h"

std::int32_t UpdateObject(ObjectRecord* object, ShortRect* rectangle, bool stamp) {
  if (object->evaluationOverride != kNoEvaluationOverride) return object->evaluationOverride;
  if (stamp) ++object->changeStamp;
  const ConstructionRow row = ActiveRules->construction(object->constructionIndex);
  std::uint32_t count = 0;
  auto** parents = reinterpret_cast<ObjectRecord**>(PointerListItems(object->parents, &count));
  std::uint8_t defined = 1;
  if ((row.flags & kNeedsDefinedParents) != 0) {
    for (std::uint32_t i = 0; i < count; ++i) {
      if (parents[i]->defined == 0) {
        defined = 0;
        break;
      }
    }
  }
  object->defined = defined;
  if (defined != 0 && row.update != nullptr) row.update(object, parents);
  // A button read or made without a layout gets its face before anything measures its bounds.
  if (object->objectClass == kActionButtonClass) EnsureButtonFace(object);
  // A label whose box was never laid out (one read with its object) is placed on the first
  // update, stamped or not.
  const bool labelUnplaced = ObjectTextStyle(object)->labelBoxWidth < 0;
  if ((stamp || labelUnplaced) && ObjectLabelShown(object) != 0 && LabelHooks.updateLabelPosition != nullptr) {
    const ClassRow classRow = ActiveRules->objectClass(object->objectClass);
    if (classRow.labelAllowed != nullptr && classRow.labelAllowed(object)) LabelHooks.updateLabelPosition(object);
  }
  if (rectangle != nullptr) UnionObjectBounds(rectangle, object);
  NoteCaptionObstacleUpdated(object);
  return 0;
}

void UpdateObjectAndRedraw(ObjectRecord* object) {
  ShortRect* updateRect = &CurrentSketch->updateRect;
  UnionObjectBounds(updateRect, object);
  UpdateObject(object, updateRect, true);
}

void UpdateAndRedrawEach(ObjectRecord* first, bool isChain, ObjectRecord** array) {
  if (isChain) {
    for (ObjectRecord* each = first; each != nullptr; each = each->chainLink) UpdateObjectAndRedraw(each);
    return;
  }
  for (ObjectRecord** each = array; *each != nullptr; ++each) UpdateObjectAndRedraw(*each);
}

namespace {

// The objects of a plan lie anywhere in memory, so walking it waits for one object after
// another. Asking for each record some entries ahead, for the lists it points to a little
// nearer, and for what those lists name nearer still, lets those loads overlap. A prefetch
// never faults; only what has already been asked for is read to find the next addresses.
constexpr std::ptrdiff_t kRecordsAhead = 15;
constexpr std::ptrdiff_t kListsAhead = 10;
constexpr std::ptrdiff_t kListedAhead = 5;
constexpr std::uint16_t kParentsPrefetched = 3;
constexpr std::ptrdiff_t kCacheLine = 64;

// The header's first 64 bytes, the label slot and the start of the class data, which is where
// every class keeps what its recompute reads: records begin half a line, so the first 64 bytes
// may end in the next line, the slot shares the line where the class data begins, and the
// first 64 bytes of that end in the next.
void PrefetchRecord(const ObjectRecord* object) {
  const char* bytes = reinterpret_cast<const char*>(object);
  __builtin_prefetch(bytes);
  __builtin_prefetch(bytes + kCacheLine - 1);
  __builtin_prefetch(&object->labelSlot);
  __builtin_prefetch(bytes + sizeof(ObjectRecord) + kCacheLine - 1);
}

void PrefetchLists(const ObjectRecord* object) {
  PrefetchPointerList(object->parents);
  PrefetchObjectTextList(object);
}

void PrefetchListed(const ObjectRecord* object) {
  std::uint32_t count = 0;
  auto* const* parents = reinterpret_cast<ObjectRecord* const*>(PointerListItems(object->parents, &count));
  if (count > kParentsPrefetched) count = kParentsPrefetched;
  for (std::uint32_t i = 0; i < count; ++i) {
    __builtin_prefetch(parents[i]);
    __builtin_prefetch(parents[i] + 1);
  }
  PrefetchObjectText(object);
}

// The entry that many ahead, or null past the plan's end.
const ObjectRecord* EntryAhead(const UpdatePlanEntry* entry, const UpdatePlanEntry* end, std::ptrdiff_t ahead) {
  return end - entry > ahead ? entry[ahead].object : nullptr;
}

}  // namespace

void ApplyUpdatePlan(const UpdatePlanEntry* plan, ShortRect* rectangle, bool recomputeOnly) {
  ShortRect collected = kEmptyShortRect;
  const UpdatePlanEntry* end = plan;
  while (end->object != nullptr) ++end;
  for (const UpdatePlanEntry* entry = plan; entry->object != nullptr; ++entry) {
    if (const ObjectRecord* ahead = EntryAhead(entry, end, kRecordsAhead)) PrefetchRecord(ahead);
    if (const ObjectRecord* ahead = EntryAhead(entry, end, kListsAhead)) PrefetchLists(ahead);
    if (const ObjectRecord* ahead = EntryAhead(entry, end, kListedAhead)) PrefetchListed(ahead);
    if ((entry->flags & kPlanRedraw) != 0 && (entry->flags & kPlanRecompute) == 0) {
      UnionObjectBounds(&collected, entry->object);
      continue;
    }
    if (!recomputeOnly) UnionObjectBounds(&collected, entry->object);
    UpdateObject(entry->object, &collected, true);
  }
  InvalidateSketchRect(&collected);
  if (rectangle != nullptr) {
    InvalidateSketchRect(rectangle);
    *rectangle = collected;
  }
}

// An object depends on a root when one of its parents does; the list is in dependency order,
// so the parents of every scanned object were decided before it. Each object that joins stamps
// its children, and the scan ends when no stamped object is left ahead of it: the cost follows
// the descendants, not the length of the list behind the root.
std::int32_t CollectDescendants(ObjectRecord** chainHead, bool singleRoot) {
  SketchRecord* sketch = CurrentSketch;
  const std::uint32_t generation = ++sketch->visitGeneration;
  ObjectRecord* head = *chainHead;
  std::int32_t count = 1;
  std::uint32_t pending = 0;
  auto stamp = [generation, &pending](ObjectRecord* object) {
    if (object->visitStamp != generation) {
      object->visitStamp = generation;
      ++pending;
    }
  };
  auto stampChildren = [&stamp](ObjectRecord* object) {
    std::uint32_t childCount = 0;
    auto** children = reinterpret_cast<ObjectRecord**>(PointerListItems(object->children, &childCount));
    for (std::uint32_t i = 0; i < childCount; ++i) stamp(children[i]);
  };
  ObjectRecord* resultHead = nullptr;
  ObjectRecord** tail = &resultHead;
  ObjectRecord* scan = nullptr;
  if (!singleRoot && head->chainLink != nullptr) {
    for (ObjectRecord* root = head; root != nullptr; root = root->chainLink) stamp(root);
    scan = sketch->firstObject;
  } else {
    head->visitStamp = generation;
    *tail = head;
    tail = &head->chainLink;
    stampChildren(head);
    scan = head->next;
  }
  for (; scan != nullptr && pending != 0; scan = scan->next) {
    if (scan->visitStamp != generation) continue;
    --pending;
    *tail = scan;
    tail = &scan->chainLink;
    ++count;
    stampChildren(scan);
  }
  *tail = nullptr;
  *chainHead = resultHead;
  return count;
}
