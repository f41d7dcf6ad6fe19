// Recomputing objects and propagating a change to their dependents in object-list order.
#include "core/model/construction_graph.h"
#include "core/model/construction_rules.h"
#include "core/model/current_sketch.h"
#include "core/model/sketch_record.h"
#include "core/model/sketches.h"

// Recomputes objects through the update routine of their construction row and gathers the area to
// redraw. UpdateObject handles one object; the redraw helpers and ApplyUpdatePlan wrap it so that
// its bounds reach the invalidation calls. CollectDescendants turns a set of roots into a chain of
// everything that depends on them, using the chainLink and visitStamp fields inside the objects as
// working storage. No object is revisited, so parents have to come before their dependents in each
// sequence.
std::int32_t UpdateObject(ObjectRecord* object, ShortRect* rectangle, bool stamp) {
  // An override ends the call at once: the stamp, the defined flag and the rectangle stay as they
  // were.
  if (object->evaluationOverride != kNoEvaluationOverride) return object->evaluationOverride;
  if (stamp) ++object->changeStamp;
  const ConstructionRow row = ActiveRules->construction(object->constructionIndex);
  std::uint16_t count = 0;
  auto** parents = reinterpret_cast<ObjectRecord**>(PointerListItems(object->parents, &count));
  std::uint8_t defined = 1;
  if ((row.flags & kNeedsDefinedParents) != 0) {
    for (std::uint16_t i = 0; i < count; ++i) {
      if (parents[i]->defined == 0) {
        defined = 0;
        break;
      }
    }
  }
  // Set before the update routine runs, so a value that routine writes to defined stands.
  object->defined = defined;
  if (defined != 0 && row.update != nullptr) row.update(object, parents);
  if (rectangle != nullptr) UnionObjectBounds(rectangle, object);
  return 0;
}

void UpdateObjectAndRedraw(ObjectRecord* object) {
  // Invalidated on both sides of the update: first where the object was, then where it is now.
  InvalidateObject(object);
  UpdateObject(object, nullptr, true);
  InvalidateObject(object);
}

void UpdateAndRedrawEach(ObjectRecord* first, bool isChain, ObjectRecord** array) {
  if (isChain) {
    for (ObjectRecord* each = first; each != nullptr; each = each->chainLink) UpdateObjectAndRedraw(each);
    return;
  }
  for (ObjectRecord** each = array; *each != nullptr; ++each) UpdateObjectAndRedraw(*each);
}

void ApplyUpdatePlan(const UpdatePlanEntry* plan, ShortRect* rectangle, bool recomputeOnly) {
  ShortRect collected = kEmptyShortRect;
  for (const UpdatePlanEntry* entry = plan; entry->object != nullptr; ++entry) {
    // A redraw-only entry adds its present bounds and keeps its values and change stamp.
    if ((entry->flags & kPlanRedraw) != 0 && (entry->flags & kPlanRecompute) == 0) {
      UnionObjectBounds(&collected, entry->object);
      continue;
    }
    // The old bounds must be added before UpdateObject replaces them; UpdateObject then adds the
    // new ones.
    if (!recomputeOnly) UnionObjectBounds(&collected, entry->object);
    UpdateObject(entry->object, &collected, true);
  }
  InvalidateSketchRect(&collected);
  // The caller's rectangle holds an earlier area: it is invalidated too, then replaced by this
  // one.
  if (rectangle != nullptr) {
    InvalidateSketchRect(rectangle);
    *rectangle = collected;
  }
}

std::int32_t CollectDescendants(ObjectRecord** chainHead, bool singleRoot) {
  SketchRecord* sketch = CurrentSketch;
  // A fresh generation makes all earlier stamps stale, so no clearing pass is needed.
  const std::uint32_t generation = ++sketch->visitGeneration;
  ObjectRecord* head = *chainHead;
  std::int32_t count = 1;
  ObjectRecord* resultHead = nullptr;
  ObjectRecord** tail = &resultHead;
  ObjectRecord* scan = nullptr;
  if (!singleRoot && head->chainLink != nullptr) {
    // Roots are stamped before the scan, because the scan overwrites the chainLink fields that
    // hold them together.
    for (ObjectRecord* root = head; root != nullptr; root = root->chainLink) root->visitStamp = generation;
    scan = sketch->firstObject;
  } else {
    head->visitStamp = generation;
    *tail = head;
    tail = &head->chainLink;
    scan = head->next;
  }
  for (; scan != nullptr; scan = scan->next) {
    bool joins = scan->visitStamp == generation;
    if (!joins) {
      std::uint16_t parentCount = 0;
      auto** parents = reinterpret_cast<ObjectRecord**>(PointerListItems(scan->parents, &parentCount));
      for (std::uint16_t i = 0; i < parentCount; ++i) {
        // One pass is enough in list order: with A, B made from A and C made from B, B is stamped
        // first and C then finds it.
        if (parents[i]->visitStamp == generation) {
          joins = true;
          scan->visitStamp = generation;
          break;
        }
      }
    }
    if (joins) {
      *tail = scan;
      tail = &scan->chainLink;
      ++count;
    }
  }
  *tail = nullptr;
  *chainHead = resultHead;
  return count;
}
