#include "core/tools/commands/iteration_building.h"

#include <new>

#include "core/expr/iteration.h"
#include "core/foundation/pointer_list.h"
#include "core/foundation/random.h"
#include "core/model/drawing/sample_records.h"
#include "core/model/graph/object_creation.h"
#include "core/model/graph/object_visibility.h"
#include "core/model/graph/selection.h"
#include "core/model/graph/sketches.h"
#include "core/model/graph/undo_log.h"
#include "core/model/objects/construction_tables.h"
#include "core/model/objects/iterations.h"
#include "core/model/objects/object_categories.h"
#include "core/model/objects/object_classes.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/sketch_record.h"
#include "core/services/views.h"
#include "core/text/objects/table_object.h"
#include "core/tools/commands/transform_dialog_driver.h"

namespace {

constexpr std::int16_t kIterationRuleUndoVariant = 100;

bool CanBeSampled(const ObjectRecord* object) {
  return IsObjectClass(object->objectClass) && ObjectClassTable[object->objectClass].sampleKind < kSampleRowCount;
}
bool HasParentStamped(const ObjectRecord* object, std::uint32_t stamp) {
  for (std::uint32_t i = 0; i < PointerListLength(object->parents); ++i) {
    if (ObjectParent(object, i)->visitStamp == stamp) return true;
  }
  return false;
}

// Marks the object and its ancestors inside the chain (stamped chainStamp) with keepStamp; pending
// is the walk's own list, empty between calls. Throws std::bad_alloc when it has no room.
void KeepWithAncestors(ObjectRecord* object, std::uint32_t chainStamp, std::uint32_t keepStamp,
                       CoreVector<ObjectRecord*>* pendingList) {
  CoreVector<ObjectRecord*>& pending = *pendingList;
  pending.push_back(object);
  while (!pending.empty()) {
    ObjectRecord* at = pending.back();
    pending.pop_back();
    if (at->visitStamp != chainStamp) continue;
    at->visitStamp = keepStamp;
    for (std::uint32_t i = 0; i < PointerListLength(at->parents); ++i) pending.push_back(ObjectParent(at, i));
  }
}

bool Append(PointerList* list, ObjectRecord* object) { return PointerListAppend(list, object); }

ObjectRecord* Construct(std::int32_t construction, void* attributes, PointerList parents, bool ghost) {
  const CreatedObject made = ConstructObject(construction, attributes, parents, 0,
                                             CreationOptions{.insert = true, .record = false, .allowReuse = false});
  if (made.object != nullptr && ghost) {
    made.object->drawFlags |= kDrawFlagPreview;
    made.object->toolPreview = 1;  // cannot be clicked
  }
  return made.object;
}

}  // namespace

namespace {

// The walk behind the chain. Without a list of conflicts the first pre-image that hangs on
// another ends it; with one, each such pre-image is listed and chained as a dependent, as it
// is once it is no longer a pre-image.
ObjectRecord* WalkIterationChain(ObjectRecord* const* preImages, std::int32_t count, ObjectRecord** conflict,
                                 CoreVector<ObjectRecord*>* conflicts) {
  *conflict = nullptr;
  SketchRecord* sketch = CurrentSketch;
  const std::uint32_t stamp = ++sketch->visitGeneration;
  for (std::int32_t i = 0; i < count; ++i) preImages[i]->visitStamp = stamp;
  ObjectRecord* first = nullptr;
  ObjectRecord* last = nullptr;
  for (ObjectRecord* object = sketch->firstObject; object != nullptr; object = object->next) {
    if (!HasParentStamped(object, stamp)) continue;
    // Only the pre-images carry the stamp before the walk reaches them: a pre-image that hangs
    // on another is the conflict.
    if (object->visitStamp == stamp) {
      if (conflicts == nullptr) {
        *conflict = object;
        return nullptr;
      }
      conflicts->push_back(object);
    }
    object->visitStamp = stamp;
    object->chainLink = nullptr;
    if (first == nullptr) {
      first = object;
    } else {
      last->chainLink = object;
    }
    last = object;
  }
  return first;
}

}  // namespace

ObjectRecord* CollectIterationChain(ObjectRecord* const* preImages, std::int32_t count, ObjectRecord** conflict) {
  return WalkIterationChain(preImages, count, conflict, nullptr);
}

bool IterationConflicts(ObjectRecord* const* preImages, std::int32_t count, CoreVector<ObjectRecord*>* conflicts) {
  conflicts->clear();
  ObjectRecord* conflict = nullptr;
  try {
    (void)WalkIterationChain(preImages, count, &conflict, conflicts);
  } catch (const std::bad_alloc&) {
    // The walk only stamps and chains: a walk cut short leaves nothing to take back.
    conflicts->clear();
    return false;
  }
  return true;
}

ObjectRecord* CreateIteration(const IterationRequest& request, IterationContents* contents) {
  *contents = IterationContents{};
  const std::int32_t n = request.preImageCount;
  // The rule's record counts its pre-images and maps in 16 bits.
  if (n > kMostIterationPreImages || request.mapCount > kMostIterationPreImages) return nullptr;
  const std::int32_t listCount = n * (request.mapCount + 1);
  ObjectRecord* conflict = nullptr;
  ObjectRecord* chain = CollectIterationChain(request.list, n, &conflict);
  if (chain == nullptr) return nullptr;
  const std::uint32_t chainStamp = CurrentSketch->visitGeneration;

  // What gets an image, and what the rule keeps: the chain objects that the first images and
  // the iterated sources need. A table of values keeps the whole chain. The lists grow with the
  // chain; without room for them nothing has been made yet, and nothing is.
  CoreVector<ObjectRecord*> sources;
  CoreVector<ObjectRecord*> values;
  bool table = false;
  std::uint32_t keepStamp = 0;
  try {
    for (ObjectRecord* object = chain; object != nullptr; object = object->chainLink) {
      if (object->hidden != kShown) continue;
      if (CanBeSampled(object)) {
        const bool point = object->objectClass == kPointClass;
        if (point) contents->pointObjects = true; else contents->nonPointImages = true;
        if (point && (ConstructionDescriptorTable[object->constructionIndex].flags & kConstrainedPoint) != 0) {
          contents->pointsOnPaths = true;
        }
        if (!point || !request.nonPointImagesOnly) sources.push_back(object);
      } else if (IsValueTextObject(object)) {
        contents->values = true;
        values.push_back(object);
      }
    }
    table = request.tabulate && !values.empty();
    if (sources.empty() && !table) return nullptr;
    keepStamp = ++CurrentSketch->visitGeneration;
    if (table) {
      for (ObjectRecord* object = chain; object != nullptr; object = object->chainLink) object->visitStamp = keepStamp;
    } else {
      CoreVector<ObjectRecord*> pending;
      for (std::int32_t i = n; i < listCount; ++i) KeepWithAncestors(request.list[i], chainStamp, keepStamp, &pending);
      for (ObjectRecord* source : sources) KeepWithAncestors(source, chainStamp, keepStamp, &pending);
    }
  } catch (const std::bad_alloc&) {
    return nullptr;
  }

  PointerList parents = 0;
  bool ok = request.depthParameter == nullptr || Append(&parents, request.depthParameter);
  for (std::int32_t i = 0; ok && i < listCount; ++i) ok = Append(&parents, request.list[i]);
  for (ObjectRecord* object = chain; ok && object != nullptr; object = object->chainLink) {
    if (object->visitStamp != keepStamp) continue;
    if ((ConstructionDescriptorTable[object->constructionIndex].flags & kLeftOutOfIterationCount) != 0) continue;
    ok = Append(&parents, object);
  }
  if (!ok) {
    PointerListFree(&parents);
    return nullptr;
  }
  std::int32_t depth = request.depthParameter != nullptr
                           ? IterationDepthFromParameter(request.depthParameter, request.mapCount)
                           : request.depth;
  const std::uint32_t seed = NewIterationSeed();
  IterationSettings settings{static_cast<std::uint16_t>(n), static_cast<std::uint16_t>(request.mapCount), depth,
                             request.finalOnly ? 1u : 0u, request.randomLocations ? 1u : 0u, seed};
  ObjectRecord* rule = Construct(request.depthParameter != nullptr ? IterationRuleToDepthConstruction
                                                                    : IterationRuleConstruction,
                                 &settings, parents, request.ghost);
  if (rule == nullptr) return nullptr;

  bool made = true;
  for (ObjectRecord* source : sources) {
    PointerList imageParents = 0;
    made = Append(&imageParents, source) && Append(&imageParents, rule) &&
           Construct(IteratedImageConstruction, nullptr, imageParents, request.ghost) != nullptr;
    if (!made) break;
  }
  if (made && table) {
    PointerList tableParents = 0;
    made = Append(&tableParents, rule);
    for (ObjectRecord* value : values) made = made && Append(&tableParents, value);
    made = made && Construct(IterationTableConstruction, nullptr, tableParents, request.ghost) != nullptr;
  }
  if (!made || !LowerIterationDepth(rule, &depth)) {
    DeleteIteration(rule);
    return nullptr;
  }
  CommitIterationChange(rule, true);
  if (request.ghost) return rule;

  // The rule and its children, in the order they were made, as one construction step that is
  // already done (undo takes the newest out first).
  ObjectRecord* first = nullptr;
  ObjectRecord* last = nullptr;
  const auto link = [&](ObjectRecord* object) {
    object->chainLink = nullptr;
    if (first == nullptr) first = object; else last->chainLink = object;
    last = object;
  };
  link(rule);
  for (std::uint32_t i = 0; i < PointerListLength(rule->children); ++i) {
    link(static_cast<ObjectRecord*>(PointerListAt(rule->children, i)));
  }
  const UndoNameSpec name{kUndoNameConstruct, kIterationRuleUndoVariant, false, nullptr};
  if (RecordObjectsUndo(&name, first, kUndoCreated, false) != kResultSuccess) {
    DeleteIteration(rule);
    return nullptr;
  }
  return rule;
}

void DeleteIteration(ObjectRecord* rule) {
  // Dependents first, so that nothing is left pointing at a deleted object.
  DeleteWithDependents(rule);
  UpdateSketchViews(false);
}
