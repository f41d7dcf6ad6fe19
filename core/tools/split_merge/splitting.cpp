// Split Point: a free point split into one point per independent group of its dependents, and
// a constructed point split from its parents; their undo chunks.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <new>
#include <numbers>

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
#include "core/tools/split_merge/split_merge.h"
#include "core/tools/split_merge/split_merge_parts.h"

namespace split_merge_parts {

namespace {

constexpr ResultCode kMessageCannotSplit = 110;
constexpr double kSplitRadius = 15.0;
constexpr double kSplitFirstAngle = 15.0;
constexpr double kSplitFromOffset = 10.0;
constexpr double kCoordinateLimit = 30000.0;

// ---- Grouping of a point's dependents for Split Point.

struct Use {
  ObjectRecord* dependent;
  std::uint32_t slot;
};
using Group = CoreVector<Use>;

bool JoinsCoordinateGroup(const ObjectRecord* object) {
  return (Flags(object) & kCoordinateMachinery) != 0 || object->category == kAxisCategory ||
         object->category == kUnitPointCategory;
}

// Dependents that make up one coordinate system (iteration rules, axes, unit points and the
// system itself) hang together; every other use of the point is a group of its own.
CoreVector<Group> SplitGroups(ObjectRecord* point) {
  const Objects children = UniqueChildren(point);
  CoreVector<std::size_t> root(children.size());
  for (std::size_t i = 0; i < root.size(); ++i) root[i] = i;
  auto find = [&root](std::size_t i) {
    while (root[i] != i) i = root[i] = root[root[i]];
    return i;
  };
  // Each child's place, to find the children among a child's own parents and children.
  CoreHashMap<const ObjectRecord*, std::size_t> place;
  place.reserve(children.size());
  for (std::size_t i = 0; i < children.size(); ++i) place.emplace(children[i], i);
  CoreVector<bool> joined(children.size(), false);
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
  CoreVector<Group> groups;
  CoreVector<std::size_t> groupOfRoot(children.size(), children.size());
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

}  // namespace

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

namespace {

// ---- Chunk 6, split point, words in a run of chunks: P, its other position, the count and
// order of its children, then {dependent, slot, new point} triples.

// P, the two words of the position and the child count.
constexpr std::size_t kSplitHeadWords = 4;

struct SplitChunk {
  RunWords* words;
  ObjectRecord* point;
  std::size_t childCount;
  std::size_t triples;

  ObjectRecord* Child(std::size_t i) const { return words->Object(kSplitHeadWords + i); }
  ObjectRecord* Dependent(std::size_t t) const { return words->Object(TripleAt(t)); }
  std::uint32_t Slot(std::size_t t) const { return static_cast<std::uint32_t>(words->Get(TripleAt(t) + 1)); }
  ObjectRecord* NewPoint(std::size_t t) const { return words->Object(TripleAt(t) + 2); }
  RealPoint Position() const {
    return RealPoint{std::bit_cast<double>(words->Get(1)), std::bit_cast<double>(words->Get(2))};
  }
  void SetPosition(RealPoint point) const {
    words->Set(1, std::bit_cast<Word>(point.h));
    words->Set(2, std::bit_cast<Word>(point.v));
  }

 private:
  std::size_t TripleAt(std::size_t t) const { return kSplitHeadWords + childCount + 3 * t; }
};

bool ReadSplitChunk(RunWords* words, SplitChunk* chunk) {
  if (!words->Whole() || words->Count() < kSplitHeadWords) return false;
  chunk->words = words;
  chunk->point = words->Object(0);
  chunk->childCount = words->Get(3);
  if (chunk->childCount > words->Count() - kSplitHeadWords) return false;
  chunk->triples = (words->Count() - kSplitHeadWords - chunk->childCount) / 3;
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
    for (std::size_t i = 0; i < chunk.childCount; ++i) items[i] = chunk.Child(i);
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

// How many listings of each dependent leave the point: one a triple.
using LeavingCounts = CoreHashMap<const void*, std::uint32_t>;

LeavingCounts CountLeaving(const SplitChunk& chunk) {
  LeavingCounts leaving;
  leaving.reserve(chunk.triples);
  for (std::size_t t = 0; t < chunk.triples; ++t) ++leaving[chunk.Dependent(t)];
  return leaving;
}

// Gives each further group its new point; on failure nothing stays changed. The new points come
// back in the reverse of the order they left in, so that each finds its old neighbour. The counts
// are used up.
ResultCode LinkToNewPoints(const SplitChunk& chunk, LeavingCounts& leaving) {
  for (std::size_t t = chunk.triples; t-- > 0;) {
    ObjectRecord* fresh = chunk.NewPoint(t);
    if (IsInSketch(fresh) || RestoreDeletedObject(fresh) == kResultSuccess) continue;
    LinkBackToPoint(chunk, 0);
    return kResultOutOfMemory;
  }
  for (std::size_t t = 0; t < chunk.triples; ++t) {
    ObjectRecord* dependent = chunk.Dependent(t);
    if (!PointerListAppend(&chunk.NewPoint(t)->children, dependent)) {
      // The point's list is as it was: only the new points' lists and the slots changed.
      UnlinkFromNewPoints(chunk, t);
      return kResultOutOfMemory;
    }
    SetParentAt(dependent, chunk.Slot(t), chunk.NewPoint(t));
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
  const RealPoint other = chunk.Position();
  chunk.SetPosition(PointPosition(chunk.point));
  InvalidateObject(chunk.point);
  SetPointPosition(chunk.point, other, 1, nullptr);
}

// A relinked point changes how many distinct vertices the polygons on it have: their categories
// and the labels naming them follow. What the replay needs memory for is made before it changes
// anything.
ResultCode ReplaySplitPoint(bool undo, const UndoChunkRun& run) {
  RunWords words(run);
  SplitChunk chunk{};
  if (!ReadSplitChunk(&words, &chunk)) return kResultDamagedUndoRecord;
  LeavingCounts leaving;
  Objects refreshed;
  try {
    if (!undo) leaving = CountLeaving(chunk);
    refreshed.reserve(chunk.triples);
  } catch (const std::bad_alloc&) {
    return kResultOutOfMemory;
  }
  if (undo) {
    LinkBackToPoint(chunk, chunk.triples);
  } else if (const ResultCode linked = LinkToNewPoints(chunk, leaving); linked != kResultSuccess) {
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
  // Each new point once: fewer than the triples, for which the list has room.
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

void ReleaseSplitPoint(const UndoChunkRun& run, bool redoSide) {
  RunWords words(run);
  SplitChunk chunk{};
  if (!redoSide || !ReadSplitChunk(&words, &chunk)) return;
  // The triples of one group share their new point and are written one after another (SplitApart
  // writes a group at a time), so each point is freed once, at its group's first triple, with no
  // memory needed to tell them apart.
  const ObjectRecord* previous = nullptr;
  for (std::size_t t = 0; t < chunk.triples; ++t) {
    ObjectRecord* fresh = chunk.NewPoint(t);
    if (fresh != previous) FreeNewPoint(fresh);
    previous = fresh;
  }
}

// ---- Chunk 7, split from: the point, then its construction, category, parents and data while
// it is constructed; the chunk owns the lists while the point is free.

constexpr std::size_t kSplitFromSize = 5 * kWord;

// The point leaves its parents as a free point; its lists stay with the chunk.
void DetachFromParents(ObjectRecord* point) {
  UnlinkFromParents(point);
  point->parents = 0;
  point->data = 0;
  point->constructionIndex = IndependentObjectConstruction;
  point->category = kPointCategory;
}

ResultCode ReplaySplitFrom(bool undo, std::uint32_t length, std::uint8_t* data) {
  if (length < kSplitFromSize) return kResultDamagedUndoRecord;
  ObjectRecord* point = GetObject(data, 0);
  InvalidateObject(point);
  if (!undo) {
    DetachFromParents(point);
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
  // The chunk keeps the list until it is attached, so that a later undo tries again.
  if (!TryAttachParents(point, static_cast<PointerList>(GetWord(data, 3)))) return kResultOutOfMemory;
  point->constructionIndex = static_cast<std::int32_t>(GetWord(data, 1));
  point->category = static_cast<std::uint8_t>(GetWord(data, 2));
  point->data = static_cast<PointerList>(GetWord(data, 4));
  if (!ReorderAfterParents(point)) {
    // Without memory to put the list in order the point stays free, as it was.
    DetachFromParents(point);
    return kResultOutOfMemory;
  }
  PutBackInLayer(point);
  RefreshObjectAndDependents(point);
  return kResultSuccess;
}

void ReleaseSplitFrom(std::uint32_t length, std::uint8_t* data, bool redoSide) {
  if (redoSide || length < kSplitFromSize) return;
  auto parents = static_cast<PointerList>(GetWord(data, 3));
  auto saved = static_cast<PointerList>(GetWord(data, 4));
  PointerListFree(&parents);
  PointerListFree(&saved);
}

}  // namespace

ResultCode SplitApart(ObjectRecord* point) {
  const CoreVector<Group> groups = SplitGroups(point);
  if (groups.size() < 2) {
    (void)AlertByCode(kMessageCannotSplit, false);  // a notice: its answer changes nothing
    return kMessageCannotSplit;
  }
  const std::size_t n = groups.size();
  // Sized before the first new point joins the sketch: it never grows after.
  Objects made;
  made.reserve(n - 1);
  auto dropMade = [&made] {
    for (ObjectRecord* fresh : made) {
      RemoveObjectForUndo(fresh, kMarkEventDeleted);
      FreeNewPoint(fresh);
    }
  };
  const RealPoint centre = PointPosition(point);
  auto spread = [&](std::size_t k) {
    const double angle =
        (kSplitFirstAngle + 360.0 * static_cast<double>(k) / static_cast<double>(n)) * std::numbers::pi / 180.0;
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
  const std::size_t words = kSplitHeadWords + childCount + 3 * triples;
  const UndoNameSpec name{kUndoNameSplitPoint, kUndoVariantNone, false, nullptr};
  std::uint8_t* cursor = nullptr;
  UndoRecord* record = NewUndoRecord(&name, 1, ChangeBytes(words), &cursor);
  if (record == nullptr) {
    dropMade();
    return kResultOutOfMemory;
  }
  // The new points leave until the record is played.
  for (ObjectRecord* fresh : made) RemoveObjectForUndo(fresh, kMarkEventOutForRedo);
  WordWriter writer(cursor, kUndoSplitPoint, words);
  writer.Put(point);
  writer.Put(spread(0));
  writer.Put(Word{childCount});
  for (std::uint32_t i = 0; i < childCount; ++i)
    writer.Put(static_cast<ObjectRecord*>(PointerListAt(point->children, i)));
  for (std::size_t k = 1; k < n; ++k) {
    for (const Use& use : groups[k]) {
      writer.Put(use.dependent);
      writer.Put(Word{use.slot});
      writer.Put(made[k - 1]);
    }
  }
  return PlayAndCommit(record);
}

namespace {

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

}  // namespace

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

bool HasSeveralSplitGroups(ObjectRecord* point) {
  std::uint32_t count = 0;
  auto** items = reinterpret_cast<ObjectRecord**>(PointerListItems(point->children, &count));
  if (count < 2) return false;
  for (std::uint32_t i = 0; i < count; ++i) {
    if (JoinsCoordinateGroup(items[i])) return SplitGroups(point).size() >= 2;
  }
  return true;
}

void RegisterSplittingUndo() {
  // A split of any size goes on over as many chunks as it needs, replayed whole.
  RegisterUndoRunChunkType(kUndoSplitPoint, ReplaySplitPoint, nullptr, ReleaseSplitPoint);
  RegisterUndoChunkType(kUndoSplitFrom, ReplaySplitFrom, ReleaseSplitFrom);
}

}  // namespace split_merge_parts
