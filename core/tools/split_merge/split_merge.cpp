#include "core/tools/split_merge/split_merge.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <numbers>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "core/foundation/pointer_list.h"
#include "core/model/graph/construction_rules.h"
#include "core/model/graph/dependency_order.h"
#include "core/model/graph/distinct_parents.h"
#include "core/model/graph/equivalent_objects.h"
#include "core/model/graph/marks.h"
#include "core/model/graph/object_creation.h"
#include "core/model/graph/object_labels.h"
#include "core/model/graph/object_membership.h"
#include "core/model/graph/object_updates.h"
#include "core/model/graph/object_visibility.h"
#include "core/model/graph/selection.h"
#include "core/model/graph/sketches.h"
#include "core/model/graph/undo_chunks.h"
#include "core/model/graph/undo_log.h"
#include "core/model/objects/object_categories.h"
#include "core/model/objects/path_interface.h"
#include "core/model/objects/points.h"
#include "core/model/objects/polygons.h"
#include "core/model/sketch/core_messages.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/object_label_block.h"
#include "core/model/sketch/sketch_record.h"
#include "core/text/objects/captions.h"
#include "core/tools/split_merge/point_slide.h"
#include "core/tools/motion/motion_drivers.h"

namespace {

constexpr ResultCode kMessageCannotSplit = 110;
constexpr double kSplitRadius = 15.0;
constexpr double kSplitFirstAngle = 15.0;
constexpr double kSplitFromOffset = 10.0;
constexpr double kCoordinateLimit = 30000.0;

// Chunk data is a run of pointer-sized words: object references, slot numbers and counts.
using Word = std::uintptr_t;
constexpr std::size_t kWord = sizeof(Word);

Word GetWord(const std::uint8_t* data, std::size_t index) {
  Word word = 0;
  std::memcpy(&word, data + index * kWord, kWord);
  return word;
}
void SetWord(std::uint8_t* data, std::size_t index, Word word) { std::memcpy(data + index * kWord, &word, kWord); }
ObjectRecord* GetObject(const std::uint8_t* data, std::size_t index) {
  return reinterpret_cast<ObjectRecord*>(GetWord(data, index));
}
Word ToWord(const ObjectRecord* object) { return reinterpret_cast<Word>(object); }

RealPoint GetPosition(const std::uint8_t* at) {
  RealPoint point{};
  std::memcpy(&point.h, at, sizeof(double));
  std::memcpy(&point.v, at + sizeof(double), sizeof(double));
  return point;
}
void SetPosition(std::uint8_t* at, RealPoint point) {
  std::memcpy(at, &point.h, sizeof(double));
  std::memcpy(at + sizeof(double), &point.v, sizeof(double));
}
constexpr std::size_t kPositionSize = 2 * sizeof(double);

std::uint32_t Flags(const ObjectRecord* object) { return ActiveRules->construction(object->constructionIndex).flags; }
bool IsPoint(const ObjectRecord* object) { return object != nullptr && object->objectClass == kPointClass; }
bool IsFreePoint(const ObjectRecord* object) {
  return IsPoint(object) && object->constructionIndex == IndependentObjectConstruction;
}
bool IsDetachablePoint(const ObjectRecord* object) { return IsPoint(object) && (Flags(object) & kDetachablePoint) != 0; }
bool IsPath(const ObjectRecord* object) {
  return object != nullptr && ActiveRules->categoryIsA(object->category, kPathObjectCategory);
}

// The selection newest first; at most the given number of its objects.
std::vector<ObjectRecord*> SelectedObjects(std::size_t most = SIZE_MAX) {
  std::vector<ObjectRecord*> selected;
  for (ObjectRecord* each = CurrentSketch->selectionHead; each != nullptr && selected.size() < most;
       each = each->selectionLink) {
    selected.push_back(each);
  }
  return selected;
}

// The object's children, each once, in the order of their first listing. A child listed for
// several of its parent slots is told apart by the visit stamp, so the cost is one pass.
std::vector<ObjectRecord*> UniqueChildren(const ObjectRecord* object) {
  std::uint32_t count = 0;
  auto** items = reinterpret_cast<ObjectRecord**>(PointerListItems(object->children, &count));
  std::vector<ObjectRecord*> children;
  children.reserve(count);
  const std::uint32_t stamp = ++CurrentSketch->visitGeneration;
  for (std::uint32_t i = 0; i < count; ++i) {
    if (items[i]->visitStamp == stamp) continue;
    items[i]->visitStamp = stamp;
    children.push_back(items[i]);
  }
  return children;
}

bool HasParent(const ObjectRecord* object, const ObjectRecord* parent) {
  return PointerListIndexOf(object->parents, parent) >= 0;
}

void SetParentAt(ObjectRecord* object, std::uint32_t slot, ObjectRecord* parent) {
  PointerListData(object->parents)[slot] = parent;
  ++CurrentSketch->structureCounter;
}

void PutBackInLayer(ObjectRecord* object) {
  RemoveFromDrawLayer(object);
  InsertInDrawLayer(object);
}

void SelectShown(ObjectRecord* object) {
  if (IsInSketch(object) && object->hidden == kShown && object->defined != 0 && !IsSelected(object)) {
    SelectObject(object);
  }
}

// ---- Grouping of a point's dependents for Split Point.

struct Use {
  ObjectRecord* dependent;
  std::uint32_t slot;
};
using Group = std::vector<Use>;

bool JoinsCoordinateGroup(const ObjectRecord* object) {
  return (Flags(object) & kCoordinateMachinery) != 0 || object->category == kAxisCategory ||
         object->category == kUnitPointCategory;
}

// Dependents that make up one coordinate system (iteration rules, axes, unit points and the
// system itself) hang together; every other use of the point is a group of its own.
std::vector<Group> SplitGroups(ObjectRecord* point) {
  const std::vector<ObjectRecord*> children = UniqueChildren(point);
  std::vector<std::size_t> root(children.size());
  for (std::size_t i = 0; i < root.size(); ++i) root[i] = i;
  auto find = [&root](std::size_t i) {
    while (root[i] != i) i = root[i] = root[root[i]];
    return i;
  };
  // Each child's place, to find the children among a child's own parents and children.
  std::unordered_map<const ObjectRecord*, std::size_t> place;
  place.reserve(children.size());
  for (std::size_t i = 0; i < children.size(); ++i) place.emplace(children[i], i);
  std::vector<bool> joined(children.size(), false);
  auto join = [&](std::size_t i, PointerList relatives) {
    std::uint32_t count = 0;
    auto** items = reinterpret_cast<ObjectRecord**>(PointerListItems(relatives, &count));
    for (std::uint32_t k = 0; k < count; ++k) {
      const auto found = place.find(items[k]);
      if (found == place.end() || found->second == i) continue;
      joined[found->second] = true;
      root[find(found->second)] = find(i);
    }
  };
  // A coordinate child hangs together with every child that is its parent or its child.
  for (std::size_t i = 0; i < children.size(); ++i) {
    if (!JoinsCoordinateGroup(children[i])) continue;
    joined[i] = true;
    join(i, children[i]->parents);
    join(i, children[i]->children);
  }
  std::vector<Group> groups;
  std::vector<std::size_t> groupOfRoot(children.size(), children.size());
  for (std::size_t i = 0; i < children.size(); ++i) {
    ObjectRecord* child = children[i];
    const std::uint32_t count = PointerListLength(child->parents);
    for (std::uint32_t slot = 0; slot < count; ++slot) {
      if (ObjectParent(child, slot) != point) continue;
      if (!joined[i]) {
        groups.push_back(Group{Use{child, slot}});
        continue;
      }
      std::size_t& index = groupOfRoot[find(i)];
      if (index == children.size()) {
        index = groups.size();
        groups.emplace_back();
      }
      groups[index].push_back(Use{child, slot});
    }
  }
  return groups;
}

// Whether a coordinate group among the point's dependents reaches one of the point's parents.
bool GroupsTakeInParents(ObjectRecord* point) {
  for (ObjectRecord* child : UniqueChildren(point)) {
    if (!JoinsCoordinateGroup(child)) continue;
    const std::uint32_t count = PointerListLength(child->parents);
    for (std::uint32_t i = 0; i < count; ++i) {
      ObjectRecord* parent = ObjectParent(child, i);
      if (parent != point && HasParent(point, parent)) return true;
    }
  }
  return false;
}

// ---- Chunk 6, split point: P, its other position, the count and order of its children, then
// {dependent, slot, new point} triples.

struct SplitChunk {
  ObjectRecord* point;
  std::uint8_t* positionAt;
  std::uint8_t* words;  // the child count, the children, then the triples
  std::size_t childCount;
  std::size_t triples;

  ObjectRecord* Dependent(std::size_t t) const { return GetObject(words, 1 + childCount + 3 * t); }
  std::uint32_t Slot(std::size_t t) const {
    return static_cast<std::uint32_t>(GetWord(words, 1 + childCount + 3 * t + 1));
  }
  ObjectRecord* NewPoint(std::size_t t) const { return GetObject(words, 1 + childCount + 3 * t + 2); }
};

bool ReadSplitChunk(std::uint32_t length, std::uint8_t* data, SplitChunk* chunk) {
  constexpr std::size_t kHead = kWord + kPositionSize + kWord;
  if (length < kHead) return false;
  chunk->point = GetObject(data, 0);
  chunk->positionAt = data + kWord;
  chunk->words = data + kWord + kPositionSize;
  chunk->childCount = GetWord(chunk->words, 0);
  if (chunk->childCount > (length - kHead) / kWord) return false;
  chunk->triples = (length - kHead - chunk->childCount * kWord) / (3 * kWord);
  return true;
}

// The new points left without dependents leave the sketch.
void TakeOutChildlessNewPoints(const SplitChunk& chunk) {
  for (std::size_t t = 0; t < chunk.triples; ++t) {
    ObjectRecord* fresh = chunk.NewPoint(t);
    if (IsInSketch(fresh) && PointerListLength(fresh->children) == 0) RemoveObjectForUndo(fresh, kMarkEventOutForRedo);
  }
}

// Moves the links of the first count triples back onto the point, puts its children list back
// in its old order and takes out the new points left without dependents.
void LinkBackToPoint(const SplitChunk& chunk, std::size_t count) {
  ObjectRecord* point = chunk.point;
  for (std::size_t t = count; t-- > 0;) {
    ObjectRecord* dependent = chunk.Dependent(t);
    // Cannot fail: the list held these entries before, and pool lists keep their room.
    (void)PointerListAppend(&point->children, dependent);
    SetParentAt(dependent, chunk.Slot(t), point);
    PointerListRemoveLast(chunk.NewPoint(t)->children, dependent);
  }
  std::uint32_t listed = 0;
  void** items = PointerListItems(point->children, &listed);
  if (listed == chunk.childCount) {
    for (std::size_t i = 0; i < chunk.childCount; ++i) items[i] = GetObject(chunk.words, 1 + i);
  }
  TakeOutChildlessNewPoints(chunk);
}

// Takes back the first count triples' links to their new points while the point's own list is
// untouched, and takes out the new points left without dependents.
void UnlinkFromNewPoints(const SplitChunk& chunk, std::size_t count) {
  for (std::size_t t = count; t-- > 0;) {
    ObjectRecord* dependent = chunk.Dependent(t);
    SetParentAt(dependent, chunk.Slot(t), chunk.point);
    PointerListRemoveLast(chunk.NewPoint(t)->children, dependent);
  }
  TakeOutChildlessNewPoints(chunk);
}

// Gives each further group its new point; on failure nothing stays changed. The new points come
// back in the reverse of the order they left in, so that each finds its old neighbour.
ResultCode LinkToNewPoints(const SplitChunk& chunk) {
  for (std::size_t t = chunk.triples; t-- > 0;) {
    ObjectRecord* fresh = chunk.NewPoint(t);
    if (IsInSketch(fresh) || RestoreDeletedObject(fresh) == kResultSuccess) continue;
    LinkBackToPoint(chunk, 0);
    return kResultOutOfMemory;
  }
  // How many listings of each dependent leave the point: one a triple.
  std::unordered_map<const void*, std::uint32_t> leaving;
  leaving.reserve(chunk.triples);
  for (std::size_t t = 0; t < chunk.triples; ++t) {
    ObjectRecord* dependent = chunk.Dependent(t);
    if (!PointerListAppend(&chunk.NewPoint(t)->children, dependent)) {
      // The point's list is as it was: only the new points' lists and the slots changed.
      UnlinkFromNewPoints(chunk, t);
      return kResultOutOfMemory;
    }
    SetParentAt(dependent, chunk.Slot(t), chunk.NewPoint(t));
    ++leaving[dependent];
  }
  // The point's first listings of each leaving dependent go, in one pass that keeps the order.
  PointerListKeepIf(chunk.point->children, [&leaving](void* entry) {
    const auto found = leaving.find(entry);
    if (found == leaving.end() || found->second == 0) return true;
    --found->second;
    return false;
  });
  return kResultSuccess;
}

void SwapSplitPosition(const SplitChunk& chunk) {
  const RealPoint other = GetPosition(chunk.positionAt);
  SetPosition(chunk.positionAt, PointPosition(chunk.point));
  InvalidateObject(chunk.point);
  SetPointPosition(chunk.point, other, 1, nullptr);
}

// A relinked point changes how many distinct vertices the polygons on it have: their categories
// and the labels naming them follow.
void RefreshCategoriesAndLabels(ObjectRecord* object) {
  RefreshPolygonCategories(object);
  RefreshDependentLabels(object);
}

ResultCode ReplaySplitPoint(bool undo, std::uint32_t length, std::uint8_t* data) {
  SplitChunk chunk{};
  if (!ReadSplitChunk(length, data, &chunk)) return kResultDamagedUndoRecord;
  if (undo) {
    LinkBackToPoint(chunk, chunk.triples);
  } else if (const ResultCode linked = LinkToNewPoints(chunk); linked != kResultSuccess) {
    return linked;
  }
  SwapSplitPosition(chunk);
  DeselectAll();
  SelectShown(chunk.point);
  RefreshObjectAndDependents(chunk.point);
  RefreshCategoriesAndLabels(chunk.point);
  // The new points, each once (a group's triples share theirs), are refreshed with what hangs
  // on them in one pass: one pass a point would walk the list behind each of them.
  const std::uint32_t chained = ++CurrentSketch->visitGeneration;
  ObjectRecord* fresh = nullptr;
  ObjectRecord** tail = &fresh;
  for (std::size_t t = 0; t < chunk.triples; ++t) {
    ObjectRecord* each = chunk.NewPoint(t);
    if (!IsInSketch(each) || each->visitStamp == chained) continue;
    each->visitStamp = chained;
    SelectShown(each);
    *tail = each;
    tail = &each->chainLink;
  }
  *tail = nullptr;
  std::vector<ObjectRecord*> refreshed;
  for (ObjectRecord* each = fresh; each != nullptr; each = each->chainLink) refreshed.push_back(each);
  RefreshChainAndDependents(fresh);
  for (ObjectRecord* each : refreshed) RefreshCategoriesAndLabels(each);
  return kResultSuccess;
}

void FreeNewPoint(ObjectRecord* point) {
  if (IsInSketch(point)) return;
  PointerListFree(&point->parents);
  DeleteSketchObject(point, false, true);
}

void ReleaseSplitPoint(std::uint32_t length, std::uint8_t* data, bool redoSide) {
  SplitChunk chunk{};
  if (!redoSide || !ReadSplitChunk(length, data, &chunk)) return;
  // The triples of one group share their new point, which is freed once.
  std::unordered_set<const ObjectRecord*> freed;
  for (std::size_t t = 0; t < chunk.triples; ++t) {
    ObjectRecord* fresh = chunk.NewPoint(t);
    if (freed.insert(fresh).second) FreeNewPoint(fresh);
  }
}

// ---- Chunk 7, split from: the point, then its construction, category, parents and data while
// it is constructed; the chunk owns the lists while the point is free.

constexpr std::size_t kSplitFromSize = 5 * kWord;

ResultCode ReplaySplitFrom(bool undo, std::uint32_t length, std::uint8_t* data) {
  if (length < kSplitFromSize) return kResultDamagedUndoRecord;
  ObjectRecord* point = GetObject(data, 0);
  InvalidateObject(point);
  if (!undo) {
    UnlinkFromParents(point);
    point->parents = 0;
    point->data = 0;
    point->constructionIndex = IndependentObjectConstruction;
    point->category = kPointCategory;
    const RealPoint was = PointPosition(point);
    auto moved = [](double value) {
      return std::floor(std::clamp(value + kSplitFromOffset, -kCoordinateLimit, kCoordinateLimit) + 0.5);
    };
    SetPointPosition(point, RealPoint{moved(was.h), moved(was.v)}, 1, nullptr);
    PutBackInLayer(point);
    DeselectAll();
    SelectShown(point);
    RefreshObjectAndDependents(point);
    return kResultSuccess;
  }
  if (!AttachParents(point, static_cast<PointerList>(GetWord(data, 3)))) {
    // AttachParents freed the list on failure; the step can no longer be replayed.
    SetWord(data, 3, 0);
    return kResultOutOfMemory;
  }
  point->constructionIndex = static_cast<std::int32_t>(GetWord(data, 1));
  point->category = static_cast<std::uint8_t>(GetWord(data, 2));
  point->data = static_cast<PointerList>(GetWord(data, 4));
  PutBackInLayer(point);
  RefreshObjectAndDependents(point);
  ReorderAfterParents(point);
  return kResultSuccess;
}

void ReleaseSplitFrom(std::uint32_t length, std::uint8_t* data, bool redoSide) {
  if (redoSide || length < kSplitFromSize) return;
  auto parents = static_cast<PointerList>(GetWord(data, 3));
  auto saved = static_cast<PointerList>(GetWord(data, 4));
  PointerListFree(&parents);
  PointerListFree(&saved);
}

// ---- Chunk 25, relinked parents: {object, slot, old parent, new parent} per changed slot.

constexpr std::size_t kRelinkWords = 4;

ResultCode ReplayRelinked(bool undo, std::uint32_t length, std::uint8_t* data) {
  const std::size_t count = length / (kRelinkWords * kWord);
  if (!undo) {
    for (std::size_t i = 0; i < count; ++i) {
      ObjectRecord* object = GetObject(data, kRelinkWords * i);
      ObjectRecord* to = GetObject(data, kRelinkWords * i + 3);
      if (!PointerListAppend(&to->children, object)) {
        for (std::size_t j = i; j-- > 0;) {
          ObjectRecord* undone = GetObject(data, kRelinkWords * j);
          PointerListRemoveLast(GetObject(data, kRelinkWords * j + 3)->children, undone);
          SetParentAt(undone, static_cast<std::uint32_t>(GetWord(data, kRelinkWords * j + 1)),
                      GetObject(data, kRelinkWords * j + 2));
        }
        return kResultOutOfMemory;
      }
      SetParentAt(object, static_cast<std::uint32_t>(GetWord(data, kRelinkWords * i + 1)), to);
    }
    return kResultSuccess;
  }
  for (std::size_t i = count; i-- > 0;) {
    ObjectRecord* object = GetObject(data, kRelinkWords * i);
    PointerListRemoveLast(GetObject(data, kRelinkWords * i + 3)->children, object);
    SetParentAt(object, static_cast<std::uint32_t>(GetWord(data, kRelinkWords * i + 1)), GetObject(data, kRelinkWords * i + 2));
  }
  return kResultSuccess;
}

// ---- Chunk 3, merge: {old object, replacement or null} entries, the merge itself first. The
// dependents that stay were relinked by chunk 25 before it.

// The replacements named from the entry first on, each once, in the order of the entries: many
// objects may give way to one.
std::vector<ObjectRecord*> DistinctReplacements(std::uint8_t* data, std::size_t count, std::size_t first) {
  std::vector<ObjectRecord*> distinct;
  std::unordered_set<const ObjectRecord*> seen;
  for (std::size_t i = first; i < count; ++i) {
    ObjectRecord* replacement = GetObject(data, 2 * i + 1);
    if (replacement != nullptr && seen.insert(replacement).second) distinct.push_back(replacement);
  }
  return distinct;
}

ResultCode ReplayMerge(bool undo, std::uint32_t length, std::uint8_t* data) {
  const std::size_t count = length / (2 * kWord);
  if (count == 0) return kResultDamagedUndoRecord;
  ObjectRecord* merged = GetObject(data, 0);
  ObjectRecord* survivor = GetObject(data, 1);
  if (!undo) {
    // Dependents leave before what they depend on, so that each remembers a neighbour that is
    // back in the sketch before it returns.
    for (std::size_t i = count; i-- > 0;) TakeOutForUndo(GetObject(data, 2 * i), kMarkEventOutForUndo);
    RestoreDependencyOrder();
    DeselectAll();
    SelectShown(survivor);
    RefreshObjectAndDependents(survivor);
    for (ObjectRecord* replacement : DistinctReplacements(data, count, 0)) RefreshCategoriesAndLabels(replacement);
    return kResultSuccess;
  }
  for (std::size_t i = 0; i < count; ++i) {
    if (RestoreDeletedObject(GetObject(data, 2 * i)) != kResultSuccess) return kResultOutOfMemory;
  }
  RefreshObjectAndDependents(merged);
  RefreshCategoriesAndLabels(merged);
  // The replacements of the dependents are refreshed with what hangs on them in one pass down
  // the list; the merge's own replacement kept its place and needs no refresh.
  ObjectRecord* replacements = nullptr;
  ObjectRecord** tail = &replacements;
  for (ObjectRecord* replacement : DistinctReplacements(data, count, 1)) {
    if (!IsInSketch(replacement)) continue;
    *tail = replacement;
    tail = &replacement->chainLink;
  }
  *tail = nullptr;
  RefreshChainAndDependents(replacements);
  for (ObjectRecord* replacement : DistinctReplacements(data, count, 0)) RefreshCategoriesAndLabels(replacement);
  return kResultSuccess;
}

void ReleaseMerge(std::uint32_t length, std::uint8_t* data, bool redoSide) {
  if (redoSide) return;
  const std::size_t count = length / (2 * kWord);
  for (std::size_t i = count; i-- > 0;) {
    ObjectRecord* old = GetObject(data, 2 * i);
    if (IsInSketch(old)) continue;
    PointerListFree(&old->parents);
    DeleteSketchObject(old, false, true);
  }
}

// ---- Chunk 4, merge to path: the point, the path and the point's free position.

constexpr std::size_t kMergeToSize = 2 * kWord + kPositionSize;

ResultCode ReplayMergeTo(bool undo, std::uint32_t length, std::uint8_t* data) {
  if (length < kMergeToSize) return kResultDamagedUndoRecord;
  ObjectRecord* point = GetObject(data, 0);
  ObjectRecord* path = GetObject(data, 1);
  const RealPoint free = GetPosition(data + 2 * kWord);
  InvalidateObject(point);
  if (undo) {
    UnlinkFromParents(point);
    PointerListFree(&point->parents);
    PointerListFree(&point->data);
    point->constructionIndex = IndependentObjectConstruction;
    point->category = kPointCategory;
    SetPointPosition(point, free, 1, nullptr);
    PutBackInLayer(point);
    DeselectAll();
    SelectShown(point);
    SelectShown(path);
    RefreshObjectAndDependents(point);
    return kResultSuccess;
  }
  const PathInterfaceRow* row = PathRowOfObject(path);
  if (row == nullptr) return kResultDamagedUndoRecord;
  PointerList parents = 0;
  PointerList stored = 0;
  if (!PointerListAppend(&parents, path) || !PointerListNew(row->parameterWords, row->parameterWords, &stored)) {
    PointerListFree(&parents);
    return kResultOutOfMemory;
  }
  std::memset(PointerListData(stored), 0, row->parameterWords * sizeof(PoolWord));
  if (!AttachParents(point, parents)) {
    PointerListFree(&stored);
    return kResultOutOfMemory;
  }
  RealPoint foot{};
  double parameter = 0;
  row->slots.nearestParameter(path, free, &foot, &parameter, PointerListData(stored));
  point->data = stored;
  point->constructionIndex = PointOnObjectConstruction;
  point->category = static_cast<std::uint8_t>(ActiveRules->construction(PointOnObjectConstruction).category);
  PutBackInLayer(point);
  ReorderAfterParents(point);
  DeselectAll();
  SelectShown(point);
  RefreshObjectAndDependents(point);
  return kResultSuccess;
}

// ---- Writing the steps.

// Plays a new record forwards and makes it the newest step; a record that could not be played
// (memory ran out, every change already taken back) is freed instead.
ResultCode PlayAndCommit(UndoRecord* record) {
  // The chunks played, a run of a list's chunks as one.
  std::vector<std::uint8_t*> played;
  const std::uint8_t* end = reinterpret_cast<std::uint8_t*>(record) + UndoRecordSize(record);
  ResultCode result = kResultSuccess;
  for (std::uint8_t* chunk = UndoRecordChunks(record);;) {
    std::uint32_t word = 0;
    std::memcpy(&word, chunk, sizeof word);
    if (word >> 24 == kUndoEnd) break;
    std::uint8_t* next = nullptr;
    result = ReplayUndoChunks(false, chunk, end, &next);
    if (result != kResultSuccess) break;
    played.push_back(chunk);
    chunk = next;
  }
  if (result != kResultSuccess) {
    // The chunks played so far are taken back, so that nothing of the step stays done, and the
    // record is released as an undone one. Taking back only puts entries into lists that held
    // them a moment ago.
    for (auto each = played.rbegin(); each != played.rend(); ++each) {
      std::uint8_t* next = nullptr;
      (void)ReplayUndoChunks(true, *each, end, &next);
    }
    FreeUndoRecord(record, true, nullptr);
    return result;
  }
  CommitUndoRecord(record);
  return kResultSuccess;
}

std::int16_t CategoryVariant(std::int32_t category, bool plural) {
  return static_cast<std::int16_t>(2 * (category - 1) + (plural ? 1 : 0));
}

ResultCode SplitApart(ObjectRecord* point) {
  const std::vector<Group> groups = SplitGroups(point);
  if (groups.size() < 2) {
    (void)AlertByCode(kMessageCannotSplit, false);  // a notice: its answer changes nothing
    return kMessageCannotSplit;
  }
  const std::size_t n = groups.size();
  std::vector<ObjectRecord*> made;
  auto dropMade = [&made] {
    for (ObjectRecord* fresh : made) {
      RemoveObjectForUndo(fresh, kMarkEventDeleted);
      FreeNewPoint(fresh);
    }
  };
  const RealPoint centre = PointPosition(point);
  auto spread = [&](std::size_t k) {
    const double angle = (kSplitFirstAngle + 360.0 * static_cast<double>(k) / static_cast<double>(n)) *
                         std::numbers::pi / 180.0;
    return RealPoint{centre.h + kSplitRadius * std::cos(angle), centre.v - kSplitRadius * std::sin(angle)};
  };
  std::size_t triples = 0;
  for (std::size_t k = 1; k < n; ++k) {
    ObjectRecord* fresh =
        ConstructObject(IndependentObjectConstruction, nullptr, 0, 0, CreationOptions{false, false, false}).object;
    if (fresh == nullptr) {
      dropMade();
      return kResultOutOfMemory;
    }
    InsertObjectInSketch(fresh, made.empty() ? point : made.back());
    made.push_back(fresh);
    SetPointPosition(fresh, spread(k), 1, nullptr);
    if (ObjectLabelShown(point) != 0) AutoShowNewPointLabel(fresh);
    triples += groups[k].size();
  }
  const std::uint32_t childCount = PointerListLength(point->children);
  const std::size_t length = kWord + kPositionSize + (1 + childCount + 3 * triples) * kWord;
  const UndoNameSpec name{kUndoNameSplitPoint, kUndoVariantNone, false, nullptr};
  std::uint8_t* cursor = nullptr;
  UndoRecord* record = UndoChunkFits(length) ? NewUndoRecord(&name, 1, length, &cursor) : nullptr;
  if (record == nullptr) {
    dropMade();
    return kResultOutOfMemory;
  }
  // The new points leave until the record is played.
  for (ObjectRecord* fresh : made) RemoveObjectForUndo(fresh, kMarkEventOutForRedo);
  cursor = PutUndoChunkHeader(cursor, kUndoSplitPoint, static_cast<std::uint32_t>(length));
  SetWord(cursor, 0, ToWord(point));
  SetPosition(cursor + kWord, spread(0));
  std::uint8_t* words = cursor + kWord + kPositionSize;
  SetWord(words, 0, childCount);
  for (std::uint32_t i = 0; i < childCount; ++i) SetWord(words, 1 + i, reinterpret_cast<Word>(PointerListAt(point->children, i)));
  std::size_t at = 1 + childCount;
  for (std::size_t k = 1; k < n; ++k) {
    for (const Use& use : groups[k]) {
      SetWord(words, at++, ToWord(use.dependent));
      SetWord(words, at++, use.slot);
      SetWord(words, at++, ToWord(made[k - 1]));
    }
  }
  return PlayAndCommit(record);
}

// Loci that trace the point, or pass through it, while another point drives them no longer follow
// their driver once the point is free: they leave with what is built on them.
// False when memory ran out: the loci chained so far have left (RestoreDeletionChain).
bool CollectStrandedLoci(ObjectRecord* point, ObjectRecord** first, std::uint32_t* count) {
  *first = nullptr;
  ObjectRecord* last = nullptr;
  for (ObjectRecord* child : UniqueChildren(point)) {
    if (child->constructionIndex == LocusConstruction && ObjectParent(child, 2) != point && IsInSketch(child)) {
      if (!CollectObjectsToDelete(child, first, &last)) return false;
    }
  }
  *count = 0;
  for (ObjectRecord* each = *first; each != nullptr; each = each->chainLink) ++*count;
  return true;
}

ResultCode SplitFromParents(ObjectRecord* point) {
  const std::uint32_t count = PointerListLength(point->parents);
  std::int32_t category = 0;
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::int32_t each = ObjectParent(point, i)->category;
    category = i == 0 ? each : ActiveRules->commonCategory(category, each);
  }
  ObjectRecord* loci = nullptr;
  std::uint32_t lociCount = 0;
  const bool collected = CollectStrandedLoci(point, &loci, &lociCount);
  const std::size_t lociLength = UndoObjectListSize(kUndoDeleted, lociCount);
  const UndoNameSpec name{kUndoNameSplitFrom, CategoryVariant(category, count > 1), false, nullptr};
  std::uint8_t* cursor = nullptr;
  UndoRecord* record =
      collected ? NewUndoRecord(&name, lociCount != 0 ? 2 : 1, lociLength + kSplitFromSize, &cursor) : nullptr;
  if (record == nullptr) {
    RestoreDeletionChain(loci);
    return kResultOutOfMemory;
  }
  if (lociCount != 0) cursor = PutUndoObjectList(cursor, lociCount, loci, kUndoDeleted);
  cursor = PutUndoChunkHeader(cursor, kUndoSplitFrom, kSplitFromSize);
  SetWord(cursor, 0, ToWord(point));
  SetWord(cursor, 1, static_cast<Word>(point->constructionIndex));
  SetWord(cursor, 2, point->category);
  SetWord(cursor, 3, point->parents);
  SetWord(cursor, 4, point->data);
  return PlayAndCommit(record);
}

// The plan of a merge: which objects leave (replaced by an equivalent or removed) and which
// dependents stay with changed parents.
struct Replacement {
  ObjectRecord* old;
  ObjectRecord* replacement;
};
struct Relink {
  ObjectRecord* object;
  std::uint32_t slot;
  ObjectRecord* from;
  ObjectRecord* to;
};

// The table of a merge's replacements, with each replaced object's place in it: an object is
// in it once at most, so the place answers for its one entry.
class ReplacementTable {
 public:
  explicit ReplacementTable(std::vector<Replacement>* table) : table_(table) {
    for (std::size_t i = 0; i < table->size(); ++i) place_.emplace((*table)[i].old, i);
  }
  void Add(ObjectRecord* old, ObjectRecord* replacement) {
    place_.emplace(old, table_->size());
    table_->push_back(Replacement{old, replacement});
  }
  // The entry of a replaced object, or null; valid until the next Add.
  const Replacement* Find(const ObjectRecord* object) const {
    const auto found = place_.find(object);
    return found != place_.end() ? &(*table_)[found->second] : nullptr;
  }

 private:
  std::vector<Replacement>* table_;
  std::unordered_map<const ObjectRecord*, std::size_t> place_;
};

// Everything that depends on the object, walked down the children lists without recursion.
std::unordered_set<const ObjectRecord*> DependentsOf(ObjectRecord* object) {
  std::unordered_set<const ObjectRecord*> found;
  std::vector<ObjectRecord*> pending{object};
  while (!pending.empty()) {
    ObjectRecord* each = pending.back();
    pending.pop_back();
    std::uint32_t count = 0;
    auto** children = reinterpret_cast<ObjectRecord**>(PointerListItems(each->children, &count));
    for (std::uint32_t i = 0; i < count; ++i) {
      if (found.insert(children[i]).second) pending.push_back(children[i]);
    }
  }
  return found;
}

// Examines each dependent of each replaced object with its parents as they would be.
ResultCode PlanMerge(std::vector<Replacement>* table, std::vector<Relink>* relinks) {
  ReplacementTable replacements(table);
  // An equivalent that depends on the merged point may leave itself.
  const std::unordered_set<const ObjectRecord*> dependentsOfMerged = DependentsOf((*table)[0].old);
  // The dependents that keep their place, in the order they were first examined; one that
  // leaves later stays listed here and is passed over at the end.
  std::vector<ObjectRecord*> staying;
  std::unordered_set<const ObjectRecord*> listedStaying;
  for (std::size_t i = 0; i < table->size(); ++i) {
    const Replacement entry = (*table)[i];
    for (ObjectRecord* child : UniqueChildren(entry.old)) {
      if (replacements.Find(child) != nullptr) continue;
      const std::uint32_t count = PointerListLength(child->parents);
      std::vector<ObjectRecord*> parents(count);
      bool lost = false;
      for (std::uint32_t p = 0; p < count; ++p) {
        ObjectRecord* parent = ObjectParent(child, p);
        const Replacement* replaced = replacements.Find(parent);
        parents[p] = replaced != nullptr ? replaced->replacement : parent;
        lost = lost || parents[p] == nullptr;
      }
      auto leave = [&](ObjectRecord* by) { replacements.Add(child, by); };
      if (lost) {
        // A segment or a circle whose two points came together: what was on it goes to the point.
        const bool collapsed = entry.replacement == nullptr &&
                               (entry.old->constructionIndex == SegmentThroughTwoPointsConstruction ||
                                entry.old->constructionIndex == CircleByCentreAndPointConstruction) &&
                               (child->constructionIndex == MidpointConstruction ||
                                child->constructionIndex == PointOnObjectConstruction);
        const Replacement* pointEntry = collapsed ? replacements.Find(ObjectParent(entry.old, 0)) : nullptr;
        ObjectRecord* point = pointEntry != nullptr ? pointEntry->replacement : ObjectParent(entry.old, 0);
        leave(collapsed ? point : nullptr);
        continue;
      }
      if (!CheckDistinctParents(child->constructionIndex, parents.data(), count)) {
        leave(nullptr);
        continue;
      }
      PointerList list = 0;
      for (ObjectRecord* parent : parents) {
        if (!PointerListAppend(&list, parent)) {
          PointerListFree(&list);
          return kResultOutOfMemory;
        }
      }
      std::int32_t reversed = 0;
      ObjectRecord* equivalent = FindEquivalentObject(ActiveRules->construction(child->constructionIndex).duplicateRule,
                                                      list, child->data, child->constructionIndex, nullptr, false,
                                                      &reversed);
      PointerListFree(&list);
      // An equivalent whose orientation is the opposite would flip what hangs on it: kept as is.
      // One that depends on the merged point may leave itself, so it replaces nothing.
      if (equivalent != nullptr && equivalent != child && reversed == 0 && IsInSketch(equivalent) &&
          dependentsOfMerged.count(equivalent) == 0) {
        leave(equivalent);
        continue;
      }
      if (listedStaying.insert(child).second) staying.push_back(child);
    }
  }
  for (ObjectRecord* child : staying) {
    if (replacements.Find(child) != nullptr) continue;  // it left after it was first examined
    const std::uint32_t count = PointerListLength(child->parents);
    for (std::uint32_t p = 0; p < count; ++p) {
      ObjectRecord* parent = ObjectParent(child, p);
      const Replacement* replaced = replacements.Find(parent);
      if (replaced != nullptr) relinks->push_back(Relink{child, p, parent, replaced->replacement});
    }
  }
  return kResultSuccess;
}

ResultCode MergePointsInPlace(ObjectRecord* merged, ObjectRecord* onto) {
  std::vector<Replacement> table{Replacement{merged, onto}};
  std::vector<Relink> relinks;
  if (const ResultCode planned = PlanMerge(&table, &relinks); planned != kResultSuccess) return planned;
  const std::size_t relinkLength = relinks.size() * kRelinkWords * kWord;
  const std::size_t mergeLength = table.size() * 2 * kWord;
  const std::size_t reselectLength = 2 * sizeof(ObjectRecord*);
  const int chunks = relinks.empty() ? 2 : 3;
  const UndoNameSpec name{kUndoNameMergePoints, kUndoVariantNone, false, nullptr};
  if (!UndoChunkFits(relinkLength) || !UndoChunkFits(mergeLength)) return kResultOutOfMemory;
  std::uint8_t* cursor = nullptr;
  UndoRecord* record = NewUndoRecord(&name, chunks, relinkLength + mergeLength + reselectLength, &cursor);
  if (record == nullptr) return kResultOutOfMemory;
  if (!relinks.empty()) {
    cursor = PutUndoChunkHeader(cursor, kUndoRelinkedParents, static_cast<std::uint32_t>(relinkLength));
    for (std::size_t i = 0; i < relinks.size(); ++i) {
      SetWord(cursor, kRelinkWords * i, ToWord(relinks[i].object));
      SetWord(cursor, kRelinkWords * i + 1, relinks[i].slot);
      SetWord(cursor, kRelinkWords * i + 2, ToWord(relinks[i].from));
      SetWord(cursor, kRelinkWords * i + 3, ToWord(relinks[i].to));
    }
    cursor += relinkLength;
  }
  cursor = PutUndoChunkHeader(cursor, kUndoMergeReplacements, static_cast<std::uint32_t>(mergeLength));
  for (std::size_t i = 0; i < table.size(); ++i) {
    SetWord(cursor, 2 * i, ToWord(table[i].old));
    SetWord(cursor, 2 * i + 1, ToWord(table[i].replacement));
  }
  cursor += mergeLength;
  cursor = PutUndoChunkHeader(cursor, kUndoReselect, static_cast<std::uint32_t>(reselectLength));
  SetWord(cursor, 0, ToWord(merged));
  SetWord(cursor, 1, ToWord(onto));
  return PlayAndCommit(record);
}

// The merged point slides onto the other first, and is put back where it was after: the undo
// step brings it back there.
ResultCode MergePoints(ObjectRecord* merged, ObjectRecord* onto) {
  StopMotionOfObject(merged, true, true);
  const RealPoint start = PointPosition(merged);
  SlidePointTo(merged, PointPosition(onto));
  const ResultCode result = MergePointsInPlace(merged, onto);
  PutPointBack(merged, start);
  return result;
}

// Loci among the point's dependents whose path the point will hang on: they would depend on
// their own driving path.
// False when memory ran out, as CollectStrandedLoci.
bool CollectLociOnTheirOwnPath(ObjectRecord* point, ObjectRecord* path, ObjectRecord** first, std::uint32_t* count) {
  ObjectRecord* chain = point;
  point->chainLink = nullptr;
  CollectDescendants(&chain, true);
  std::vector<ObjectRecord*> loci;
  for (ObjectRecord* each = chain; each != nullptr; each = each->chainLink) {
    if (each->constructionIndex != LocusConstruction || ObjectParent(each, 2) == point) continue;
    ObjectRecord* driven = ObjectParent(each, 1);
    if (driven == path || IsAncestor(path, driven)) loci.push_back(each);
  }
  *first = nullptr;
  ObjectRecord* last = nullptr;
  for (ObjectRecord* locus : loci) {
    if (!CollectObjectsToDelete(locus, first, &last)) return false;
  }
  *count = 0;
  for (ObjectRecord* each = *first; each != nullptr; each = each->chainLink) ++*count;
  return true;
}

// The point where the free point lands on the path.
RealPoint FootOnPath(ObjectRecord* path, const PathInterfaceRow* row, RealPoint from) {
  std::vector<PoolWord> scratch(row->parameterWords > 0 ? row->parameterWords : 1);
  RealPoint foot = from;
  double parameter = 0;
  row->slots.nearestParameter(path, from, &foot, &parameter, scratch.data());
  return foot;
}

ResultCode MergeToPath(ObjectRecord* point, ObjectRecord* path) {
  const PathInterfaceRow* row = PathRowOfObject(path);
  if (row == nullptr) return kResultParentsDoNotFit;
  StopMotionOfObject(point, true, true);
  // The record keeps the free position from before the slide, for undo to put the point back.
  const RealPoint free = PointPosition(point);
  SlidePointTo(point, FootOnPath(path, row, free));
  ObjectRecord* loci = nullptr;
  std::uint32_t lociCount = 0;
  const bool collected = CollectLociOnTheirOwnPath(point, path, &loci, &lociCount);
  const std::size_t lociLength = UndoObjectListSize(kUndoDeleted, lociCount);
  const UndoNameSpec name{kUndoNameMergeTo, CategoryVariant(path->category, false), false, nullptr};
  std::uint8_t* cursor = nullptr;
  UndoRecord* record =
      collected ? NewUndoRecord(&name, lociCount != 0 ? 2 : 1, lociLength + kMergeToSize, &cursor) : nullptr;
  if (record == nullptr) {
    RestoreDeletionChain(loci);
    PutPointBack(point, free);
    return kResultOutOfMemory;
  }
  if (lociCount != 0) cursor = PutUndoObjectList(cursor, lociCount, loci, kUndoDeleted);
  cursor = PutUndoChunkHeader(cursor, kUndoMergeToPath, kMergeToSize);
  SetWord(cursor, 0, ToWord(point));
  SetWord(cursor, 1, ToWord(path));
  SetPosition(cursor + 2 * kWord, free);
  const ResultCode result = PlayAndCommit(record);
  if (result != kResultSuccess) PutPointBack(point, free);
  return result;
}

bool IsExactlyParents(const ObjectRecord* point, const std::vector<ObjectRecord*>& others) {
  const std::uint32_t count = PointerListLength(point->parents);
  if (count == 0) return false;
  for (std::uint32_t i = 0; i < count; ++i) {
    if (std::find(others.begin(), others.end(), ObjectParent(point, i)) == others.end()) return false;
  }
  return std::all_of(others.begin(), others.end(), [point](ObjectRecord* other) { return HasParent(point, other); });
}

struct MenuChoice {
  std::uint16_t text = kSplitMergeItemText;
  std::uint16_t variant = 0;
  std::uint16_t action = 0;
  std::uint32_t param = 0;
  std::int32_t enabled = 0;
};

MenuChoice Choose(std::uint16_t text, std::uint16_t variant, std::uint16_t action, std::uint32_t param) {
  return MenuChoice{text, variant, action, param, 1};
}

// The merge of two selected objects: the free point and the other object, or none.
bool MergePair(const std::vector<ObjectRecord*>& selected, ObjectRecord** point, ObjectRecord** other) {
  if (selected.size() != 2) return false;
  *point = selected[0];
  *other = selected[1];
  if (!IsFreePoint(*point) && IsFreePoint(*other)) std::swap(*point, *other);
  return IsFreePoint(*point) && *point != *other;
}

MenuChoice SplitMergeMenuText(const std::vector<ObjectRecord*>& selected) {
  if (selected.empty()) return MenuChoice{};
  ObjectRecord* newest = selected[0];
  const std::vector<ObjectRecord*> others(selected.begin() + 1, selected.end());
  const bool onlyLastRule = newest->objectClass == kTextObjectClass || newest->objectClass == kMeasurementClass ||
                            newest->objectClass == kCalculationClass;
  if (!onlyLastRule) {
    if (selected.size() == 1 && IsFreePoint(newest) && PointerListLength(newest->children) > 1 &&
        SplitGroups(newest).size() >= 2) {
      return Choose(kSplitPointItemText, 0, kSplitPointAction, 0);
    }
    if (selected.size() == 1 && IsDetachablePoint(newest) && !GroupsTakeInParents(newest)) {
      return Choose(kSplitFromItemText, kVariantParentsCategory, kSplitPointAction, 1);
    }
    ObjectRecord* point = nullptr;
    ObjectRecord* other = nullptr;
    if (MergePair(selected, &point, &other) && !IsAncestor(other, point)) {
      if (IsPoint(other)) return Choose(kMergePointsItemText, 0, kMergeAction, 0);
      if (IsPath(other)) return Choose(kMergeToItemText, kVariantPointAndOthers, kMergeAction, 1);
    }
  }
  if (IsDetachablePoint(newest) && IsExactlyParents(newest, others)) {
    return Choose(kSplitFromItemText, kVariantPointAndOthers, kSplitPointAction, 1);
  }
  return MenuChoice{};
}

// Given the newest objects of the selection (two or more of them whenever it has that many);
// whether all are texts is read from the selection itself, stopping at the first other object.
MenuChoice MergedTextChoice(const std::vector<ObjectRecord*>& selected) {
  if (selected.size() == 1 && selected[0]->category == kMergedTextCategory) {
    return Choose(kSplitMergedTextItemText, 0, kSplitMergedTextAction, 0);
  }
  bool allTexts = selected.size() >= 2;
  for (ObjectRecord* each = CurrentSketch->selectionHead; allTexts && each != nullptr; each = each->selectionLink) {
    allTexts = each->objectClass == kTextObjectClass && ObjectLabelShown(each) != 0 && each->category != kMergedTextCategory;
  }
  if (allTexts) return Choose(kMergeTextItemText, 0, kMergeTextAction, 0);
  return MenuChoice{};
}

}  // namespace

void RegisterSplitMergeUndo() {
  RegisterUndoChunkType(kUndoMergeReplacements, ReplayMerge, ReleaseMerge);
  RegisterUndoChunkType(kUndoMergeToPath, ReplayMergeTo, nullptr);
  RegisterUndoChunkType(kUndoSplitPoint, ReplaySplitPoint, ReleaseSplitPoint);
  RegisterUndoChunkType(kUndoSplitFrom, ReplaySplitFrom, ReleaseSplitFrom);
  RegisterUndoChunkType(kUndoRelinkedParents, ReplayRelinked, nullptr);
}

bool IsAncestor(ObjectRecord* object, ObjectRecord* candidate) {
  SketchRecord* sketch = CurrentSketch;
  const std::uint32_t stamp = ++sketch->visitGeneration;
  std::vector<ObjectRecord*> pending{object};
  while (!pending.empty()) {
    ObjectRecord* each = pending.back();
    pending.pop_back();
    const std::uint32_t count = PointerListLength(each->parents);
    for (std::uint32_t i = 0; i < count; ++i) {
      ObjectRecord* parent = ObjectParent(each, i);
      if (parent == candidate) return true;
      if (parent->visitStamp == stamp) continue;
      parent->visitStamp = stamp;
      pending.push_back(parent);
    }
  }
  return false;
}

ResultCode SplitPointCommand(std::uint32_t param) {
  if (CurrentSketch == nullptr) return kResultSuccess;
  const std::vector<ObjectRecord*> selected = SelectedObjects();
  if (selected.empty()) return kResultSuccess;
  ObjectRecord* point = selected[0];
  if (param == 1) return IsDetachablePoint(point) ? SplitFromParents(point) : kResultParentsDoNotFit;
  if (selected.size() != 1 || !IsFreePoint(point)) return kResultParentsDoNotFit;
  return SplitApart(point);
}

ResultCode MergeCommand(std::uint32_t param) {
  if (CurrentSketch == nullptr) return kResultSuccess;
  ObjectRecord* point = nullptr;
  ObjectRecord* other = nullptr;
  if (!MergePair(SelectedObjects(), &point, &other) || IsAncestor(other, point)) return kResultParentsDoNotFit;
  if (param == 1) return IsPath(other) ? MergeToPath(point, other) : kResultParentsDoNotFit;
  return IsPoint(other) ? MergePoints(point, other) : kResultParentsDoNotFit;
}

std::int32_t SplitMergeMenuState(std::int32_t, std::uint32_t, std::uint16_t* text, std::uint16_t* variant,
                                 std::uint16_t* action, std::uint32_t* param) {
  MenuChoice choice;
  if (CurrentSketch != nullptr) {
    // The choices look at one or two objects, or at the newest point and its parents: no more of
    // the selection is taken than the newest object's parents, itself and one beyond, which is
    // enough to tell that the selection is larger than any of them (more objects beside the point
    // than it has parents cannot all be its parents).
    const ObjectRecord* newest = CurrentSketch->selectionHead;
    const std::size_t most = newest != nullptr ? std::max<std::size_t>(3, PointerListLength(newest->parents) + 2) : 3;
    const std::vector<ObjectRecord*> selected = SelectedObjects(most);
    choice = MergedTextChoice(selected);
    if (choice.enabled == 0) choice = SplitMergeMenuText(selected);
  }
  *text = choice.text;
  *variant = choice.variant;
  *action = choice.action;
  *param = choice.param;
  return choice.enabled;
}
