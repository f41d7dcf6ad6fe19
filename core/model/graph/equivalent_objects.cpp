// Finding an existing object equivalent to one about to be built, by the construction's
// duplicate rule, so that the same construction on the same parents is never built twice.
#include <cmath>
#include <cstring>
#include <new>

#include "core/foundation/core_allocator.h"
#include "core/foundation/core_state_registry.h"
#include "core/model/graph/construction_rules.h"
#include "core/model/graph/equivalent_objects.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/sketch_record.h"

namespace {

constexpr double kTwoPi = 6.2831853071796;

bool SameData(PointerList a, PointerList b) {
  std::uint32_t countA = 0;
  std::uint32_t countB = 0;
  void** entriesA = PointerListItems(a, &countA);
  void** entriesB = PointerListItems(b, &countB);
  if (countA != countB) return false;
  return countA == 0 || std::memcmp(entriesA, entriesB, countA * sizeof(void*)) == 0;
}

// The doubles of a construction's parameter block, in order (a stored angle: sine, cosine).
double DataValue(PointerList data, std::uint32_t index) {
  std::uint32_t count = 0;
  void** block = PointerListItems(data, &count);
  double value = 0.0;
  if (block == nullptr || (index + 1) * sizeof value > count * sizeof(void*)) return value;
  std::memcpy(&value, reinterpret_cast<const std::uint8_t*>(block) + index * sizeof value, sizeof value);
  return value;
}

double RotationAngle(PointerList data) { return std::atan2(DataValue(data, 0), DataValue(data, 1)); }

bool WholeTurns(double angle) {
  const double turns = std::fabs(angle / kTwoPi);
  const double fraction = turns - std::floor(turns);
  return fraction < 1e-12 || fraction > 0.999999999999;
}

// The pre-image that a chain of fixed-angle rotations about the same centre turns a whole
// number of times, ending with the new rotation.
ObjectRecord* WholeTurnPreImage(ObjectRecord* preImage, ObjectRecord* centre, double angle) {
  if (WholeTurns(angle)) return preImage;
  ObjectRecord* current = preImage;
  while (current != nullptr && current->constructionIndex == kFixedAngleRotation && ObjectParent(current, 1) == centre) {
    angle += RotationAngle(current->data);
    current = ObjectParent(current, 0);
    if (WholeTurns(angle)) return current;
  }
  return nullptr;
}

bool ComparesData(std::int32_t rule) { return rule == 2 || rule == 3 || rule == 6; }

// Objects changed in place (their data or construction), and sketches freed, since the program
// started.
std::uint64_t EditsInPlace = 0;
CORE_STATE(EditsInPlace);

// Building many objects of a rule that compares data on one parent (a fixed translation of one
// point by many vectors) would search all the parent's children each time. The children of the
// parent searched last whose construction compares data are kept by construction and data, in
// their list order: a match has the same construction and data as the new object, so the first
// match among those is the first match of the list. The index stands while the sketch's structure
// counter, the parent's list and the edits in place are as it last saw them; a new object built
// meanwhile joins it (NoteBuiltObject), and anything else has it made again at the next search.
// Parents with few children are simply searched.
constexpr std::uint32_t kIndexedChildren = 32;

std::uint64_t DataKey(std::int32_t constructionIndex, PointerList data) {
  std::uint32_t count = 0;
  void** entries = PointerListItems(data, &count);
  std::uint64_t hash = 1469598103934665603ull;
  const auto mix = [&hash](const void* bytes, std::size_t size) {
    for (std::size_t i = 0; i < size; ++i) {
      hash ^= static_cast<const std::uint8_t*>(bytes)[i];
      hash *= 1099511628211ull;
    }
  };
  mix(&constructionIndex, sizeof constructionIndex);
  mix(&count, sizeof count);
  if (count != 0) mix(entries, count * sizeof(void*));
  return hash;
}

struct ChildrenByData {
  SketchRecord* sketch = nullptr;
  ObjectRecord* parent = nullptr;
  PointerList children = 0;
  std::uint32_t count = 0;
  ObjectRecord* last = nullptr;
  std::uint32_t structure = 0;
  std::uint64_t edits = 0;
  // One entry for each child of the parent: a point may have as many children as the sketch.
  CoreHashMap<std::uint64_t, CoreVector<ObjectRecord*>> byKey;
};
ChildrenByData Index;
CORE_STATE(Index);

ObjectRecord* LastChild(const ObjectRecord* parent, std::uint32_t count) {
  return count == 0 ? nullptr : static_cast<ObjectRecord*>(PointerListAt(parent->children, count - 1));
}

bool IndexStands(const ObjectRecord* parent) {
  const std::uint32_t count = PointerListLength(parent->children);
  return Index.parent == parent && Index.sketch == CurrentSketch && CurrentSketch != nullptr &&
         Index.structure == CurrentSketch->structureCounter && Index.edits == EditsInPlace &&
         Index.children == parent->children && Index.count == count && Index.last == LastChild(parent, count);
}

// An index that could not be made whole is dropped: the search reads the parent's own list.
void DropIndex() {
  Index.byKey.clear();
  Index.parent = nullptr;
  Index.sketch = nullptr;
}

// Throws std::bad_alloc.
void Keep(ObjectRecord* child) {
  if (ComparesData(ActiveRules->construction(child->constructionIndex).duplicateRule)) {
    Index.byKey[DataKey(child->constructionIndex, child->data)].push_back(child);
  }
}

void SeeParent(ObjectRecord* parent) {
  const std::uint32_t count = PointerListLength(parent->children);
  Index.sketch = CurrentSketch;
  Index.parent = parent;
  Index.children = parent->children;
  Index.count = count;
  Index.last = LastChild(parent, count);
  Index.structure = CurrentSketch->structureCounter;
  Index.edits = EditsInPlace;
}

// False when there is no memory for the index, which is then dropped.
bool IndexChildren(ObjectRecord* parent) {
  DropIndex();
  std::uint32_t count = 0;
  auto** children = reinterpret_cast<ObjectRecord**>(PointerListItems(parent->children, &count));
  try {
    for (std::uint32_t i = 0; i < count; ++i) Keep(children[i]);
  } catch (const std::bad_alloc&) {
    DropIndex();
    return false;
  }
  SeeParent(parent);
  return true;
}

}  // namespace

void NoteObjectsChanged() { ++EditsInPlace; }

void NoteBuiltObject(ObjectRecord* object, std::uint32_t structureBefore) {
  ObjectRecord* parent = Index.parent;
  if (parent == nullptr || CurrentSketch == nullptr || Index.sketch != CurrentSketch ||
      Index.structure != structureBefore || Index.edits != EditsInPlace) {
    return;
  }
  const std::uint32_t count = PointerListLength(parent->children);
  bool child = false;
  for (std::uint32_t i = 0; i < PointerListLength(object->parents); ++i) child = child || ObjectParent(object, i) == parent;
  if (!child) {
    // The parent's list is as the index saw it: the index stands.
    if (count == Index.count && parent->children == Index.children && LastChild(parent, count) == Index.last) {
      Index.structure = CurrentSketch->structureCounter;
    }
    return;
  }
  // Joined once at the end of the list, the new object joins the index.
  if (count != Index.count + 1 || LastChild(parent, count) != object) return;
  try {
    Keep(object);
  } catch (const std::bad_alloc&) {
    DropIndex();
    return;
  }
  SeeParent(parent);
}

ObjectRecord* FindEquivalentObject(std::int32_t rule, PointerList parents, PointerList data,
                                   std::int32_t constructionIndex, void* attributes,
                                   bool hiddenByCommandOnly, std::int32_t* reversed) {
  *reversed = 0;
  if (rule == 0) return nullptr;
  const bool commandHiddenRule = rule == 10 || rule == 11;
  if (commandHiddenRule && !hiddenByCommandOnly) return nullptr;
  auto* parent0 = static_cast<ObjectRecord*>(PointerListAt(parents, 0));
  if (parent0 == nullptr) return nullptr;

  // A match of any rule but 9 has the same parents, so it is a child of each of them: the
  // parent with the fewest children is searched, so that building many objects on one parent
  // (segments from one point) does not search all that parent's children each time.
  ObjectRecord* searched = parent0;
  if (rule != 9) {
    std::uint32_t fewest = PointerListLength(parent0->children);
    const std::uint32_t parentCount = PointerListLength(parents);
    for (std::uint32_t i = 1; i < parentCount && fewest > 0; ++i) {
      auto* parent = static_cast<ObjectRecord*>(PointerListAt(parents, i));
      const std::uint32_t count = parent != nullptr ? PointerListLength(parent->children) : 0;
      if (parent != nullptr && count < fewest) {
        searched = parent;
        fewest = count;
      }
    }
  }
  std::uint32_t childCount = 0;
  auto** children = reinterpret_cast<ObjectRecord**>(PointerListItems(searched->children, &childCount));
  if (ComparesData(rule) && childCount >= kIndexedChildren && CurrentSketch != nullptr &&
      (IndexStands(searched) || IndexChildren(searched))) {
    const auto found = Index.byKey.find(DataKey(constructionIndex, data));
    children = found != Index.byKey.end() ? found->second.data() : nullptr;
    childCount = found != Index.byKey.end() ? static_cast<std::uint32_t>(found->second.size()) : 0;
  }
  for (std::uint32_t i = 0; i < childCount; ++i) {
    ObjectRecord* candidate = children[i];
    if (candidate->constructionIndex != constructionIndex) continue;
    if (commandHiddenRule && candidate->hidden <= 1) continue;
    if (rule == 9) return candidate;
    int reversedMatch = 0;
    if (!PointerListsEqual(candidate->parents, parents, rule == 4 || rule == 5, &reversedMatch)) continue;
    if ((rule == 2 || rule == 3 || rule == 6) && !SameData(candidate->data, data)) continue;
    if (rule == 11 && !ActiveRules->sameCalculation(candidate, attributes)) continue;
    *reversed = rule == 5 ? 0 : reversedMatch;
    return candidate;
  }

  ObjectRecord* parent1 = static_cast<ObjectRecord*>(PointerListAt(parents, 1));
  switch (rule) {
    case 5: {
      ObjectRecord* point = nullptr;
      if (parent1 != nullptr && SharedPointByConstruction(parent0, parent1, &point)) return point;
      return nullptr;
    }
    case 6:
      return WholeTurnPreImage(parent0, parent1, RotationAngle(data));
    case 7:
      if (parent0->constructionIndex == kReflection && ObjectParent(parent0, 1) == parent1) return ObjectParent(parent0, 0);
      return nullptr;
    default:
      return nullptr;
  }
}

bool IncidentByConstruction(ObjectRecord* a, ObjectRecord* b) {
  const std::uint32_t flagsA = ActiveRules->construction(a->constructionIndex).flags;
  if ((flagsA & kPassesThroughParent0) != 0 && ObjectParent(a, 0) == b) return true;
  if ((flagsA & kPassesThroughParent1) != 0 && ObjectParent(a, 1) == b) return true;
  const std::uint32_t flagsB = ActiveRules->construction(b->constructionIndex).flags;
  return (flagsB & kPointOnParent0) != 0 && ObjectParent(b, 0) == a;
}

bool SharedPointByConstruction(ObjectRecord* a, ObjectRecord* b, ObjectRecord** point) {
  ObjectRecord* pairs[2][2] = {{a, b}, {b, a}};
  for (auto& pair : pairs) {
    ObjectRecord* x = pair[0];
    ObjectRecord* y = pair[1];
    const std::uint32_t flags = ActiveRules->construction(x->constructionIndex).flags;
    ObjectRecord* through0 = ObjectParent(x, 0);
    if ((flags & kPassesThroughParent0) != 0 && through0 != nullptr && IncidentByConstruction(y, through0)) {
      *point = through0;
      return true;
    }
    ObjectRecord* through1 = ObjectParent(x, 1);
    if ((flags & kPassesThroughParent1) != 0 && through1 != nullptr && IncidentByConstruction(y, through1)) {
      *point = through1;
      return true;
    }
  }
  *point = nullptr;
  return false;
}
