// Merge Points and Merge To: a free point merged onto another point (its dependents rebuilt
// there, duplicates replaced by the existing objects) or onto a path; their undo chunks.
#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <new>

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
#include "core/model/objects/construction_tables.h"
#include "core/model/objects/object_categories.h"
#include "core/model/objects/object_classes.h"
#include "core/model/objects/path_interface.h"
#include "core/model/objects/points.h"
#include "core/model/objects/polygons.h"
#include "core/model/sketch/core_messages.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/sketch_record.h"
#include "core/text/objects/captions.h"
#include "core/tools/motion/motion_drivers.h"
#include "core/tools/split_merge/point_slide.h"
#include "core/tools/split_merge/split_merge.h"
#include "core/tools/split_merge/split_merge_parts.h"

namespace split_merge_parts {

namespace {

// ---- Chunk 25, relinked parents, words in a run of chunks: {object, slot, old parent, new
// parent} per changed slot.

constexpr std::size_t kRelinkWords = 4;

// Takes back the relink of the entry: the object leaves the new parent's list, which it was
// put last in, and has the old parent in its slot again.
void UndoRelink(RunWords& words, std::size_t i) {
  ObjectRecord* object = words.Object(kRelinkWords * i);
  PointerListRemoveLast(words.Object(kRelinkWords * i + 3)->children, object);
  SetParentAt(object, static_cast<std::uint32_t>(words.Get(kRelinkWords * i + 1)), words.Object(kRelinkWords * i + 2));
}

ResultCode ReplayRelinked(bool undo, const UndoChunkRun& run) {
  RunWords words(run);
  if (!words.Whole()) return kResultDamagedUndoRecord;
  const std::size_t count = words.Count() / kRelinkWords;
  if (!undo) {
    for (std::size_t i = 0; i < count; ++i) {
      ObjectRecord* object = words.Object(kRelinkWords * i);
      ObjectRecord* to = words.Object(kRelinkWords * i + 3);
      if (!PointerListAppend(&to->children, object)) {
        for (std::size_t j = i; j-- > 0;) UndoRelink(words, j);
        return kResultOutOfMemory;
      }
      SetParentAt(object, static_cast<std::uint32_t>(words.Get(kRelinkWords * i + 1)), to);
    }
    return kResultSuccess;
  }
  for (std::size_t i = count; i-- > 0;) UndoRelink(words, i);
  return kResultSuccess;
}

// ---- Chunk 28, reversed objects, words in a run of chunks: {object, its parameter to swap in}
// per object. An object that hangs on a straight object whose direction turned round says the
// same thing the other way round: the two intersections with a circle trade places (the second
// word is not used), and a point on it stands at the other end of its parameter, 1 minus what
// it was. Each entry is a swap, so the replay is the same in both directions and gives back
// exactly the parameter it took.

constexpr std::size_t kReversedWords = 2;

bool IsStraightCircleIntersection(const ObjectRecord* object) {
  return object->constructionIndex == StraightCircleIntersectionFirstConstruction ||
         object->constructionIndex == StraightCircleIntersectionSecondConstruction;
}

bool FollowsDirection(const ObjectRecord* object) {
  return IsStraightCircleIntersection(object) || object->constructionIndex == PointOnObjectConstruction;
}

// Where a point on a path keeps its parameter, or null when its data holds none.
void* ParameterOf(ObjectRecord* point) {
  void* stored = PathStoredParameter(point);
  return stored != nullptr && PointerListLength(point->data) * sizeof(PoolWord) >= sizeof(double) ? stored : nullptr;
}

double ParameterAt(const void* stored) {
  double parameter = 0;
  std::memcpy(&parameter, stored, sizeof parameter);
  return parameter;
}

void SwapIntersections(ObjectRecord* intersection) {
  intersection->constructionIndex = intersection->constructionIndex == StraightCircleIntersectionFirstConstruction
                                        ? StraightCircleIntersectionSecondConstruction
                                        : StraightCircleIntersectionFirstConstruction;
  NoteObjectsChanged();
}

ResultCode ReplayReversed(bool, const UndoChunkRun& run) {
  RunWords words(run);
  const std::size_t count = words.Count() / kReversedWords;
  if (!words.Whole() || count * kReversedWords != words.Count()) return kResultDamagedUndoRecord;
  for (std::size_t i = 0; i < count; ++i) {
    ObjectRecord* object = words.Object(kReversedWords * i);
    if (object == nullptr || !FollowsDirection(object)) return kResultDamagedUndoRecord;
    if (!IsStraightCircleIntersection(object) && ParameterOf(object) == nullptr) return kResultDamagedUndoRecord;
  }
  for (std::size_t i = 0; i < count; ++i) {
    ObjectRecord* object = words.Object(kReversedWords * i);
    if (IsStraightCircleIntersection(object)) {
      SwapIntersections(object);
      continue;
    }
    void* stored = ParameterOf(object);
    const Word held = words.Get(kReversedWords * i + 1);
    words.Set(kReversedWords * i + 1, std::bit_cast<Word>(ParameterAt(stored)));
    const double parameter = std::bit_cast<double>(held);
    std::memcpy(stored, &parameter, sizeof parameter);
  }
  NoteObjectsChanged();
  return kResultSuccess;
}

// ---- Chunk 3, merge, words in a run of chunks: {old object, replacement or null} entries, the
// merge itself first. The dependents that stay were relinked by chunk 25 before it.

// The replacements named from the entry first on, each once, in the order of the entries: many
// objects may give way to one. Told apart by the visit stamp, so only the list takes memory.
Objects DistinctReplacements(RunWords& words, std::size_t count, std::size_t first) {
  Objects distinct;
  distinct.reserve(count - first);
  const std::uint32_t stamp = ++CurrentSketch->visitGeneration;
  for (std::size_t i = first; i < count; ++i) {
    ObjectRecord* replacement = words.Object(2 * i + 1);
    if (replacement == nullptr || replacement->visitStamp == stamp) continue;
    replacement->visitStamp = stamp;
    distinct.push_back(replacement);
  }
  return distinct;
}

// The merge goes forwards: the objects given way leave the sketch. The order of the list comes
// first, while every object is still in it (the dependents that stay already have their new
// parents): it is the one part that needs memory, and an object leaving a list in dependency
// order leaves it in that order.
ResultCode MergeForwards(RunWords& words, std::size_t count) {
  ObjectRecord* survivor = words.Object(1);
  Objects replacements;
  try {
    replacements = DistinctReplacements(words, count, 0);
  } catch (const std::bad_alloc&) {
    return kResultOutOfMemory;
  }
  if (!RestoreDependencyOrder()) return kResultOutOfMemory;
  // Dependents leave before what they depend on, so that each remembers a neighbour that is
  // back in the sketch before it returns.
  for (std::size_t i = count; i-- > 0;) TakeOutForUndo(words.Object(2 * i), kMarkEventOutForUndo);
  DeselectAll();
  SelectShown(survivor);
  RefreshObjectAndDependents(survivor);
  for (ObjectRecord* replacement : replacements) RefreshCategoriesAndLabels(replacement);
  return kResultSuccess;
}

// The merge is taken back: the objects given way come back, all of them or, when memory for
// their places in their parents' lists runs out, none.
ResultCode MergeBackwards(RunWords& words, std::size_t count) {
  ObjectRecord* merged = words.Object(0);
  Objects replacements;
  Objects ofDependents;
  try {
    replacements = DistinctReplacements(words, count, 0);
    ofDependents = DistinctReplacements(words, count, 1);
  } catch (const std::bad_alloc&) {
    return kResultOutOfMemory;
  }
  for (std::size_t i = 0; i < count; ++i) {
    if (RestoreDeletedObject(words.Object(2 * i)) == kResultSuccess) continue;
    // Those back so far leave again, newest first: each has only the others among its children.
    for (std::size_t j = i; j-- > 0;) TakeOutForUndo(words.Object(2 * j), kMarkEventOutForUndo);
    return kResultOutOfMemory;
  }
  RefreshObjectAndDependents(merged);
  RefreshCategoriesAndLabels(merged);
  // The replacements of the dependents are refreshed with what hangs on them in one pass down
  // the list; the merge's own replacement kept its place and needs no refresh.
  ObjectRecord* chain = nullptr;
  ObjectRecord** tail = &chain;
  for (ObjectRecord* replacement : ofDependents) {
    if (!IsInSketch(replacement)) continue;
    *tail = replacement;
    tail = &replacement->chainLink;
  }
  *tail = nullptr;
  RefreshChainAndDependents(chain);
  for (ObjectRecord* replacement : replacements) RefreshCategoriesAndLabels(replacement);
  return kResultSuccess;
}

ResultCode ReplayMerge(bool undo, const UndoChunkRun& run) {
  RunWords words(run);
  const std::size_t count = words.Count() / 2;
  if (count == 0 || !words.Whole()) return kResultDamagedUndoRecord;
  return undo ? MergeBackwards(words, count) : MergeForwards(words, count);
}

void ReleaseMerge(const UndoChunkRun& run, bool redoSide) {
  if (redoSide) return;
  RunWords words(run);
  const std::size_t count = words.Count() / 2;
  for (std::size_t i = count; i-- > 0;) {
    ObjectRecord* old = words.Object(2 * i);
    if (IsInSketch(old)) continue;
    PointerListFree(&old->parents);
    DeleteSketchObject(old, false, true);
  }
}

// ---- Chunk 4, merge to path: the point, the path and the point's free position.

constexpr std::size_t kMergeToSize = 2 * kWord + kPositionSize;

// The point on the path becomes a free point again; its lists go.
void MakeFree(ObjectRecord* point) {
  UnlinkFromParents(point);
  PointerListFree(&point->parents);
  PointerListFree(&point->data);
  point->constructionIndex = IndependentObjectConstruction;
  point->category = kPointCategory;
}

ResultCode ReplayMergeTo(bool undo, std::uint32_t length, std::uint8_t* data) {
  if (length < kMergeToSize) return kResultDamagedUndoRecord;
  ObjectRecord* point = GetObject(data, 0);
  ObjectRecord* path = GetObject(data, 1);
  const RealPoint free = GetPosition(data + 2 * kWord);
  InvalidateObject(point);
  if (undo) {
    MakeFree(point);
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
  if (!ReorderAfterParents(point)) {
    // Without memory to put the list in order the point stays free, where it is.
    MakeFree(point);
    return kResultOutOfMemory;
  }
  PutBackInLayer(point);
  DeselectAll();
  SelectShown(point);
  RefreshObjectAndDependents(point);
  return kResultSuccess;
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
using ReplacementList = CoreVector<Replacement>;
using RelinkList = CoreVector<Relink>;

class ReplacementTable {
 public:
  explicit ReplacementTable(ReplacementList* table) : table_(table) {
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
  ReplacementList* table_;
  CoreHashMap<const ObjectRecord*, std::size_t> place_;
};

// Walks down the children lists from the object without recursion: visit(parent, child) says
// whether the walk goes on down from the child.
template <typename Visit>
void WalkDown(ObjectRecord* object, Visit visit) {
  Objects pending{object};
  while (!pending.empty()) {
    ObjectRecord* each = pending.back();
    pending.pop_back();
    std::uint32_t count = 0;
    auto** children = reinterpret_cast<ObjectRecord**>(PointerListItems(each->children, &count));
    for (std::uint32_t i = 0; i < count; ++i) {
      if (visit(each, children[i])) pending.push_back(children[i]);
    }
  }
}

// Everything that depends on the object.
CoreHashSet<const ObjectRecord*> DependentsOf(ObjectRecord* object) {
  CoreHashSet<const ObjectRecord*> found;
  WalkDown(object, [&found](ObjectRecord*, ObjectRecord* child) { return found.insert(child).second; });
  return found;
}

// The objects a merge turns round. While the merge is planned the intersections among them
// trade places in place, so that the search for equivalents compares them as they will be (an
// intersection that trades places finds the one of the other place); however planning ends,
// memory running out included, they are given back as they were, and the step turns everything
// round when it is played. Points on the objects never stand for an equivalent, and keep their
// parameters until then.
class Reversals {
 public:
  Reversals() = default;
  Reversals(const Reversals&) = delete;
  Reversals& operator=(const Reversals&) = delete;
  ~Reversals() {
    for (auto each = turned_.rbegin(); each != turned_.rend(); ++each) {
      if (IsStraightCircleIntersection(*each)) SwapIntersections(*each);
    }
  }

  // The dependent, a straight object, gives way to an equivalent running the other way: what
  // hangs on its direction turns round, and so, further down, does what hangs on the direction
  // of an object that takes its own from one of them (a parallel, an image).
  void Reverse(ObjectRecord* dependent) {
    WalkDown(dependent, [this](ObjectRecord* each, ObjectRecord* child) {
      if (FollowsDirection(child) && ObjectParent(child, 0) == each) {
        if (!IsStraightCircleIntersection(child) && ParameterOf(child) == nullptr) return false;
        if (!turnedOnce_.insert(child).second) return false;
        turned_.push_back(child);
        if (IsStraightCircleIntersection(child)) SwapIntersections(child);
        return false;
      }
      const std::int16_t slot = ConstructionDescriptorTable[child->constructionIndex].referenceSlot;
      return slot >= 0 && child->objectClass == kStraightObjectClass &&
             ObjectParent(child, static_cast<std::uint32_t>(slot)) == each && directed_.insert(child).second;
    });
  }

  // The objects turned round that stay in the sketch: one that gives way leaves as it was.
  Objects Staying(const ReplacementTable& replacements) const {
    Objects staying;
    staying.reserve(turned_.size());
    for (ObjectRecord* each : turned_) {
      if (replacements.Find(each) == nullptr) staying.push_back(each);
    }
    return staying;
  }

 private:
  Objects turned_;
  CoreHashSet<const ObjectRecord*> turnedOnce_;
  CoreHashSet<const ObjectRecord*> directed_;
};

// Examines each dependent of each replaced object with its parents as they would be. Leaves the
// sketch as it was; bad_alloc when memory for its lists runs out.
ResultCode PlanMerge(ReplacementList* table, RelinkList* relinks, Objects* reversed) {
  ReplacementTable replacements(table);
  Reversals reversals;
  // An equivalent that depends on the merged point may leave itself.
  const CoreHashSet<const ObjectRecord*> dependentsOfMerged = DependentsOf((*table)[0].old);
  // The dependents that keep their place, in the order they were first examined; one that
  // leaves later stays listed here and is passed over at the end.
  Objects staying;
  CoreHashSet<const ObjectRecord*> listedStaying;
  for (std::size_t i = 0; i < table->size(); ++i) {
    const Replacement entry = (*table)[i];
    for (ObjectRecord* child : UniqueChildren(entry.old)) {
      if (replacements.Find(child) != nullptr) continue;
      const std::uint32_t count = PointerListLength(child->parents);
      Objects parents(count);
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
        const bool collapsed =
            entry.replacement == nullptr &&
            (entry.old->constructionIndex == SegmentThroughTwoPointsConstruction ||
             entry.old->constructionIndex == CircleByCentreAndPointConstruction) &&
            (child->constructionIndex == MidpointConstruction || child->constructionIndex == PointOnObjectConstruction);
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
      ObjectRecord* equivalent =
          FindEquivalentObject(ActiveRules->construction(child->constructionIndex).duplicateRule, list, child->data,
                               child->constructionIndex, nullptr, false, &reversed);
      PointerListFree(&list);
      // An equivalent that depends on the merged point may leave itself, so it replaces nothing.
      // One running the other way turns round what hangs on the dependent's direction.
      if (equivalent != nullptr && equivalent != child && IsInSketch(equivalent) &&
          dependentsOfMerged.count(equivalent) == 0 && (reversed == 0 || child->objectClass == kStraightObjectClass)) {
        leave(equivalent);
        if (reversed != 0) reversals.Reverse(child);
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
  *reversed = reversals.Staying(replacements);
  return kResultSuccess;
}

// The step of a planned merge, made and played.
// The relinks come first, then the objects turned round, then the replacements: played either
// way, the replacements' refresh then sees the parents and the directions the step leaves.
ResultCode MergePointsInPlace(ObjectRecord* merged, ObjectRecord* onto, const ReplacementList& table,
                              const RelinkList& relinks, const Objects& reversed) {
  const std::size_t relinkWords = relinks.size() * kRelinkWords;
  const std::size_t mergeWords = table.size() * 2;
  const std::size_t reversedWords = reversed.size() * kReversedWords;
  const std::size_t reselectLength = 2 * sizeof(ObjectRecord*);
  const int chunks = 2 + (relinks.empty() ? 0 : 1) + (reversed.empty() ? 0 : 1);
  const UndoNameSpec name{kUndoNameMergePoints, kUndoVariantNone, false, nullptr};
  const std::size_t payload = (relinks.empty() ? 0 : ChangeBytes(relinkWords)) +
                              (reversed.empty() ? 0 : ChangeBytes(reversedWords)) + ChangeBytes(mergeWords) +
                              reselectLength;
  std::uint8_t* cursor = nullptr;
  UndoRecord* record = NewUndoRecord(&name, chunks, payload, &cursor);
  if (record == nullptr) return kResultOutOfMemory;
  if (!relinks.empty()) {
    WordWriter writer(cursor, kUndoRelinkedParents, relinkWords);
    for (const Relink& relink : relinks) {
      writer.Put(relink.object);
      writer.Put(Word{relink.slot});
      writer.Put(relink.from);
      writer.Put(relink.to);
    }
    cursor = writer.End();
  }
  if (!reversed.empty()) {
    WordWriter writer(cursor, kUndoMergeReversed, reversedWords);
    for (ObjectRecord* object : reversed) {
      writer.Put(object);
      writer.Put(IsStraightCircleIntersection(object) ? Word{0}
                                                      : std::bit_cast<Word>(1.0 - ParameterAt(ParameterOf(object))));
    }
    cursor = writer.End();
  }
  WordWriter writer(cursor, kUndoMergeReplacements, mergeWords);
  for (const Replacement& entry : table) {
    writer.Put(entry.old);
    writer.Put(entry.replacement);
  }
  cursor = PutUndoChunkHeader(writer.End(), kUndoReselect, static_cast<std::uint32_t>(reselectLength));
  SetWord(cursor, 0, ToWord(merged));
  SetWord(cursor, 1, ToWord(onto));
  return PlayAndCommit(record);
}

}  // namespace

// The merge is planned before anything moves (the plan is all its lists); the merged point
// then slides onto the other, and is put back where it was after: the undo step brings it back
// there.
ResultCode MergePoints(ObjectRecord* merged, ObjectRecord* onto) {
  ReplacementList table{Replacement{merged, onto}};
  RelinkList relinks;
  Objects reversed;
  if (const ResultCode planned = PlanMerge(&table, &relinks, &reversed); planned != kResultSuccess) return planned;
  StopMotionOfObject(merged, true, true);
  const RealPoint start = PointPosition(merged);
  SlidePointTo(merged, PointPosition(onto));
  const ResultCode result = MergePointsInPlace(merged, onto, table, relinks, reversed);
  PutPointBack(merged, start);
  return result;
}

namespace {

// Loci among the point's dependents whose path the point will hang on: they would depend on
// their own driving path. The path's ancestors are stamped once for all the loci. Changes
// nothing.
Objects LociOnTheirOwnPath(ObjectRecord* point, ObjectRecord* path) {
  ObjectRecord* chain = point;
  point->chainLink = nullptr;
  CollectDescendants(&chain, true);
  const std::uint32_t ancestorOfPath = StampAncestors(path);
  Objects loci;
  for (ObjectRecord* each = chain; each != nullptr; each = each->chainLink) {
    if (each->constructionIndex != LocusConstruction || ObjectParent(each, 2) == point) continue;
    const ObjectRecord* driven = ObjectParent(each, 1);
    if (driven == path || driven->visitStamp == ancestorOfPath) loci.push_back(each);
  }
  return loci;
}

// The loci leave with what is built on them, chained from first.
// False when memory ran out, as CollectStrandedLoci.
bool CollectLociToDelete(const Objects& loci, ObjectRecord** first, std::uint32_t* count) {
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
  CoreVector<PoolWord> scratch(row->parameterWords > 0 ? row->parameterWords : 1);
  RealPoint foot = from;
  double parameter = 0;
  row->slots.nearestParameter(path, from, &foot, &parameter, scratch.data());
  return foot;
}

}  // namespace

// What needs a list is worked out before anything moves.
ResultCode MergeToPath(ObjectRecord* point, ObjectRecord* path) {
  const PathInterfaceRow* row = PathRowOfObject(path);
  if (row == nullptr) return kResultParentsDoNotFit;
  const Objects leaving = LociOnTheirOwnPath(point, path);
  // The record keeps the free position from before the slide, for undo to put the point back.
  const RealPoint free = PointPosition(point);
  const RealPoint foot = FootOnPath(path, row, free);
  ObjectRecord* const pickedFirst = CurrentSketch->selectionHead == point ? path : point;
  StopMotionOfObject(point, true, true);
  SlidePointTo(point, foot);
  ObjectRecord* loci = nullptr;
  std::uint32_t lociCount = 0;
  const bool collected = CollectLociToDelete(leaving, &loci, &lociCount);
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
  if (result != kResultSuccess) {
    // A step taken back puts back what it removed, selected: the selection is made again, the
    // path and the point in the order they were picked.
    PutPointBack(point, free);
    DeselectAll();
    (void)SelectObject(pickedFirst);  // the count is not needed
    (void)SelectObject(pickedFirst == point ? path : point);
  }
  return result;
}

void RegisterMergingUndo() {
  // A merge of any size goes on over as many chunks as it needs, replayed whole.
  RegisterUndoRunChunkType(kUndoMergeReplacements, ReplayMerge, nullptr, ReleaseMerge);
  RegisterUndoChunkType(kUndoMergeToPath, ReplayMergeTo, nullptr);
  RegisterUndoRunChunkType(kUndoRelinkedParents, ReplayRelinked, nullptr);
  RegisterUndoRunChunkType(kUndoMergeReversed, ReplayReversed, nullptr);
}

}  // namespace split_merge_parts
