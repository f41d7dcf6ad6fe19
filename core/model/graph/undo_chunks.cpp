// The chunk types the undo player plays itself (created, deleted, hidden, shown objects and the
// selection), the registry that dispatches every type, and taking objects out of the sketch and
// back for undo.
#include "core/model/graph/undo_chunks.h"

#include <array>
#include <cstring>
#include <iterator>

#include "core/foundation/assertion.h"
#include "core/foundation/core_state_registry.h"
#include "core/foundation/growing_array.h"
#include "core/model/graph/construction_rules.h"
#include "core/model/graph/grid_form_change.h"
#include "core/model/graph/marks.h"
#include "core/model/graph/object_creation.h"
#include "core/model/graph/object_membership.h"
#include "core/model/graph/object_visibility.h"
#include "core/model/graph/selection.h"
#include "core/model/graph/sketches.h"
#include "core/model/graph/undo_log.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/sketch_record.h"

namespace {

ObjectRecord* ObjectAt(const std::uint8_t* data, std::size_t entry, std::size_t entrySize) {
  ObjectRecord* object = nullptr;
  std::memcpy(&object, data + entry * entrySize, sizeof object);
  return object;
}

std::int32_t HiddenValueAt(const std::uint8_t* data, std::size_t entry) {
  std::intptr_t value = 0;
  std::memcpy(&value, data + entry * kUndoHiddenEntrySize + sizeof(ObjectRecord*), sizeof value);
  return static_cast<std::int32_t>(value);
}

constexpr std::uint32_t kChunkHeaderSize = 4;

std::uint32_t ChunkWordAt(const std::uint8_t* chunk) {
  std::uint32_t word = 0;
  std::memcpy(&word, chunk, sizeof word);
  return word;
}

// The objects of a run of list chunks, by their place in the whole list.
class RunObjects {
 public:
  RunObjects(const UndoChunkRun& run, std::size_t entrySize) : entries_(run, entrySize) {}
  std::size_t Count() const { return entries_.Count(); }
  ObjectRecord* At(std::size_t entry) { return ObjectAt(entries_.At(entry), 0, 0); }

 private:
  UndoRunEntries entries_;
};

bool SelectableAfterReplay(ObjectRecord* object) {
  return IsInSketch(object) && object->defined != 0 && object->hidden == kShown &&
         object->objectClass != kCoordinateSystemClass;
}

// Selecting marks the object's area for redrawing; true when it did.
bool SelectIfShown(ObjectRecord* object) {
  if (!SelectableAfterReplay(object) || IsSelected(object)) return false;
  SelectObject(object);
  return true;
}

// Restores the objects at the given entries in the given order; on failure those restored so
// far leave again, so the chunk has no effect. Each area is marked once: by the selection that
// takes the object, or by itself when none does.
[[nodiscard]] ResultCode RestoreObjects(RunObjects& list, bool forward) {
  const std::size_t count = list.Count();
  for (std::size_t i = 0; i < count; ++i) {
    ObjectRecord* object = list.At(forward ? i : count - 1 - i);
    if (RestoreDeletedObject(object, false) != kResultSuccess) {
      for (std::size_t j = i; j-- > 0;) {
        RemoveObjectForUndo(list.At(forward ? j : count - 1 - j), kMarkEventOutForUndo);
      }
      return kResultOutOfMemory;
    }
  }
  for (std::size_t i = 0; i < count; ++i) {
    ObjectRecord* object = list.At(i);
    if (!SelectIfShown(object)) InvalidateObject(object);
  }
  return kResultSuccess;
}

void RemoveObjects(RunObjects& list, bool forward, std::int32_t keep) {
  // Those selected leave the selection together first: one pass over it, not one each.
  const std::size_t count = list.Count();
  const std::uint32_t stamp = ++CurrentSketch->visitGeneration;
  bool selected = false;
  for (std::size_t i = 0; i < count; ++i) {
    ObjectRecord* object = list.At(i);
    if (!IsSelected(object)) continue;
    object->visitStamp = stamp;
    selected = true;
  }
  if (selected) DeselectStamped(stamp);
  ChildListBatch batch;
  for (std::size_t i = 0; i < count; ++i) RemoveObjectForUndo(list.At(forward ? i : count - 1 - i), keep, &batch);
}

// Created objects, in creation order. Undo takes the newest out first, so each leaves after
// its dependents; redo brings them back oldest first, parents before children.
[[nodiscard]] ResultCode ReplayCreated(bool undo, const UndoChunkRun& run) {
  RunObjects list(run, sizeof(ObjectRecord*));
  if (!undo) return RestoreObjects(list, true);
  RemoveObjects(list, false, kMarkEventOutForUndo);
  for (std::size_t i = 0; i < list.Count(); ++i) {
    ObjectRecord* object = list.At(i);
    const std::uint32_t parents = PointerListLength(object->parents);
    for (std::uint32_t p = 0; p < parents; ++p) SelectIfShown(ObjectParent(object, p));
  }
  return kResultSuccess;
}

// Deleted objects, dependents before what they depend on.
[[nodiscard]] ResultCode ReplayDeleted(bool undo, const UndoChunkRun& run) {
  RunObjects list(run, sizeof(ObjectRecord*));
  if (undo) return RestoreObjects(list, false);
  RemoveObjects(list, true, kMarkEventOutForRedo);
  return kResultSuccess;
}

void ReplayHiding(std::uint32_t length, std::uint8_t* data, bool hide) {
  const std::size_t count = length / kUndoHiddenEntrySize;
  const HiddenStateBatch batch;
  for (std::size_t i = 0; i < count; ++i) {
    ObjectRecord* object = ObjectAt(data, i, kUndoHiddenEntrySize);
    if (hide) {
      SetObjectHidden(object, HiddenValueAt(data, i));
    } else {
      SetObjectHidden(object, kShown);
      if (object->defined != 0 && IsInSketch(object) && !IsSelected(object)) SelectObject(object);
    }
  }
}

[[nodiscard]] ResultCode ReplayHidden(bool undo, std::uint32_t length, std::uint8_t* data) {
  ReplayHiding(length, data, !undo);
  return kResultSuccess;
}

[[nodiscard]] ResultCode ReplayShown(bool undo, std::uint32_t length, std::uint8_t* data) {
  ReplayHiding(length, data, undo);
  return kResultSuccess;
}

void SelectListed(std::uint32_t length, const std::uint8_t* data) {
  const std::size_t count = length / sizeof(ObjectRecord*);
  for (std::size_t i = 0; i < count; ++i) SelectIfShown(ObjectAt(data, i, sizeof(ObjectRecord*)));
}

[[nodiscard]] ResultCode ReplayReselectBoth(bool, std::uint32_t length, std::uint8_t* data) {
  SelectListed(length, data);
  return kResultSuccess;
}

// The whole run is one list: the selection is cleared once, before its first chunk.
[[nodiscard]] ResultCode ReplayReselect(bool undo, const UndoChunkRun& run) {
  if (!undo) return kResultSuccess;
  DeselectAll();
  for (std::uint32_t i = 0; i < run.chunks; ++i) {
    std::uint32_t length = 0;
    std::uint8_t* data = run.Data(i, &length);
    SelectListed(length, data);
  }
  return kResultSuccess;
}

[[nodiscard]] ResultCode ReplayNothing(bool, std::uint32_t, std::uint8_t*) { return kResultSuccess; }

// Objects that only their record still holds are freed with it.
void DeleteRecordedObjects(std::uint32_t length, std::uint8_t* data) {
  FreeRecordedObjects(data, 0, static_cast<std::uint32_t>(length / sizeof(ObjectRecord*)));
}

void ReleaseCreated(std::uint32_t length, std::uint8_t* data, bool redoSide) {
  if (redoSide) DeleteRecordedObjects(length, data);
}

void ReleaseDeleted(std::uint32_t length, std::uint8_t* data, bool redoSide) {
  if (!redoSide) DeleteRecordedObjects(length, data);
}

// A type has a replay routine, or a run routine for a type whose runs are replayed whole.
struct ChunkHandler {
  UndoReplayRoutine replay;
  UndoReleaseRoutine release;
  UndoRunReplayRoutine runReplay = nullptr;
  UndoRunReleaseRoutine runRelease = nullptr;
};

// UndoChunkRegistry, one row per chunk type; the rows the player plays itself are filled here,
// the others by the parts of the core that write them (RegisterUndoChunkType).
//                                          replay              release
constexpr ChunkHandler kPlayerChunkTypes[] = {
    /*  0 */ {nullptr, nullptr},
    /*  1 */ {nullptr, ReleaseCreated, ReplayCreated},  // created objects, a run at a time
    /*  2 */ {nullptr, ReleaseDeleted, ReplayDeleted},  // deleted objects, a run at a time
    /*  3 */ {nullptr, nullptr},
    /*  4 */ {nullptr, nullptr},
    /*  5 */ {nullptr, nullptr},
    /*  6 */ {nullptr, nullptr},
    /*  7 */ {nullptr, nullptr},
    /*  8 */ {nullptr, nullptr},
    /*  9 */ {ReplayHidden, nullptr},                // hidden objects
    /* 10 */ {ReplayShown, nullptr},                 // shown objects
    /* 11 */ {nullptr, nullptr},
    /* 12 */ {ReplayGridFormChange, nullptr},        // grid form: polar
    /* 13 */ {ReplayGridFormChange, nullptr},        // square
    /* 14 */ {ReplayGridFormChange, nullptr},        // rectangular
    /* 15 */ {nullptr, nullptr},
    /* 16 */ {nullptr, nullptr},
    /* 17 */ {nullptr, nullptr},
    /* 18 */ {nullptr, nullptr},
    /* 19 */ {nullptr, nullptr},
    /* 20 */ {nullptr, nullptr},
    /* 21 */ {nullptr, nullptr},
    /* 22 */ {nullptr, nullptr},
    /* 23 */ {nullptr, nullptr},
    /* 24 */ {nullptr, nullptr},
    /* 25 */ {nullptr, nullptr},
    /* 26 */ {ReplayReselectBoth, nullptr},          // reselect, both directions
    /* 27 */ {nullptr, nullptr, ReplayReselect},     // deselect and reselect, undo only, a run at a time
    /* 28 */ {nullptr, nullptr},
    /* 29 */ {ReplayNothing, nullptr},               // end
    /* 30 */ {ReplayNothing, nullptr},               // header
    /* 31 */ {ReplayNothing, nullptr},               // name
};
static_assert(std::size(kPlayerChunkTypes) == kUndoChunkTypeCount);

std::array<ChunkHandler, kUndoChunkTypeCount> Registry = std::to_array(kPlayerChunkTypes);
CORE_STATE(Registry);

bool PlayedByThePlayer(std::uint8_t type) {
  return type == kUndoCreated || type == kUndoDeleted || type == kUndoHidden || type == kUndoShown ||
         type == kUndoReselectBoth || type == kUndoReselect || type >= kUndoEnd;
}



// The last child of an object that is still in the sketch: a batch leaves children that have
// gone out in their parents' lists for a while.
ObjectRecord* LastChildInSketch(const ObjectRecord* object) {
  std::uint32_t count = 0;
  void** children = PointerListItems(object->children, &count);
  while (count > 0) {
    auto* child = static_cast<ObjectRecord*>(children[--count]);
    if (IsInSketch(child)) return child;
  }
  return nullptr;
}

// The first child at or after *from still in the sketch; *from is left at it.
ObjectRecord* NextChildInSketch(const ObjectRecord* object, std::uint32_t* from) {
  std::uint32_t count = 0;
  void** children = PointerListItems(object->children, &count);
  for (; *from < count; ++*from) {
    auto* child = static_cast<ObjectRecord*>(children[*from]);
    if (IsInSketch(child)) return child;
  }
  return nullptr;
}

// The parent that an object's companion rule takes along at a step of the deletion walk, when
// its condition holds then (null: none at this step); *done once the rule has no more steps.
ObjectRecord* CompanionAtStep(ObjectRecord* object, std::uint32_t step, bool* done) {
  const std::uint32_t rule =
      (ActiveRules->construction(object->constructionIndex).flags >> kCompanionRuleShift) & kCompanionRuleMask;
  auto childless = [](ObjectRecord* parent) {
    return parent != nullptr && IsInSketch(parent) && LastChildInSketch(parent) == nullptr;
  };
  *done = false;
  switch (rule) {
    case 1:
      if (step < PointerListLength(object->parents)) {
        ObjectRecord* parent = ObjectParent(object, step);
        return IsInSketch(parent) ? parent : nullptr;
      }
      break;
    case 2:
      if (step == 0) return childless(ObjectParent(object, 0)) ? ObjectParent(object, 0) : nullptr;
      break;
    case 3:
      if (step == 0) return childless(ObjectParent(object, 1)) ? ObjectParent(object, 1) : nullptr;
      break;
    case 4:
      if (step == 0) return childless(ObjectParent(object, 0)) ? ObjectParent(object, 0) : nullptr;
      if (step == 1) {
        ObjectRecord* parent1 = ObjectParent(object, 1);
        return parent1 != nullptr && IsInSketch(parent1) ? parent1 : nullptr;
      }
      break;
    default:
      break;
  }
  *done = true;
  return nullptr;
}

// An object of the deletion walk: step 0 while its dependents are still to go, then one more
// than the companion step to try next. Its children before nextChild have left.
struct DeletionFrame {
  ObjectRecord* object;
  std::uint32_t step;
  std::uint32_t nextChild;
};

bool CollectInBatch(ObjectRecord* object, ObjectRecord** first, ObjectRecord** last, ChildListBatch* batch) {
  // An explicit stack in place of the call stack: a chain of dependents may be a million deep.
  GrowingArray<DeletionFrame> stack;
  if (!stack.Append({object, 0, 0})) return false;
  while (!stack.Empty()) {
    DeletionFrame& frame = stack.Back();
    ObjectRecord* each = frame.object;
    if (frame.step == 0) {
      // The children in list order, as they come in the list that a batch leaves whole.
      if (ObjectRecord* child = NextChildInSketch(each, &frame.nextChild)) {
        if (!stack.Append({child, 0, 0})) return false;
        continue;
      }
      // Taken already, as the companion of one of its dependents.
      if (!IsInSketch(each)) {
        stack.Pop();
        continue;
      }
      TakeOutForUndo(each, kMarkEventOutForUndo, batch);
      each->chainLink = nullptr;
      if (*first == nullptr) {
        *first = each;
      } else {
        (*last)->chainLink = each;
      }
      *last = each;
      frame.step = 1;
    }
    bool done = false;
    ObjectRecord* companion = nullptr;
    while (!done && companion == nullptr) companion = CompanionAtStep(each, frame.step++ - 1, &done);
    if (done) {
      stack.Pop();
    } else if (!stack.Append({companion, 0, 0})) {
      return false;
    }
  }
  return true;
}

}  // namespace

void DeleteWithDependents(ObjectRecord* object) {
  // The walk goes down last children and back up the chain links it leaves on the way, so that
  // it needs neither the call stack nor memory, whatever the depth. Each object deleted is then
  // the last child of its parent on the walk, which drops it without moving the others.
  object->chainLink = nullptr;
  ObjectRecord* current = object;
  while (current != nullptr) {
    if (ObjectRecord* child = LastChildInSketch(current)) {
      child->chainLink = current;
      current = child;
      continue;
    }
    ObjectRecord* up = current->chainLink;
    if (IsSelected(current)) DeselectObject(current);
    InvalidateObject(current);
    DeleteSketchObject(current, IsInSketch(current), true);
    current = up;
  }
}

bool RegisterUndoChunkType(std::uint8_t type, UndoReplayRoutine replay, UndoReleaseRoutine release) {
  if (type >= kUndoChunkTypeCount || PlayedByThePlayer(type)) return false;
  // A type is one chunk's: a second subsystem taking it would replay the first one's records.
  if (replay != nullptr && Registry[type].replay != nullptr && Registry[type].replay != replay) return false;
  if (replay != nullptr && Registry[type].runReplay != nullptr) return false;
  Registry[type] = {replay, release};
  return true;
}

bool RegisterUndoRunChunkType(std::uint8_t type, UndoRunReplayRoutine replay, UndoReleaseRoutine release,
                              UndoRunReleaseRoutine runRelease) {
  if (type >= kUndoChunkTypeCount || PlayedByThePlayer(type)) return false;
  if (replay != nullptr && Registry[type].runReplay != nullptr && Registry[type].runReplay != replay) return false;
  if (replay != nullptr && Registry[type].replay != nullptr) return false;
  Registry[type] = {nullptr, release, replay, replay != nullptr ? runRelease : nullptr};
  return true;
}

std::uint8_t* UndoChunkRun::Data(std::uint32_t i, std::uint32_t* length) const {
  std::uint8_t* chunk = first;
  for (std::uint32_t k = 0; k < i; ++k) chunk += kChunkHeaderSize + (ChunkWordAt(chunk) & kUndoLengthMask);
  *length = ChunkWordAt(chunk) & kUndoLengthMask;
  return chunk + kChunkHeaderSize;
}

UndoRunEntries::UndoRunEntries(const UndoChunkRun& run, std::size_t entrySize) : run_(run), entrySize_(entrySize) {
  FIGURETTE_ASSERT(entrySize != 0 && run.chunks != 0);
  std::uint8_t* chunk = run.first;
  for (std::uint32_t i = 0; i < run.chunks; ++i) {
    const std::uint32_t length = ChunkWordAt(chunk) & kUndoLengthMask;
    whole_ = whole_ && length % entrySize == 0;
    count_ += length / entrySize;
    chunk += kChunkHeaderSize + length;
  }
  Enter(0, 0);
}

void UndoRunEntries::Enter(std::uint32_t chunk, std::size_t start) {
  chunkHeader_ = chunk == 0 ? run_.first : chunkHeader_ + kChunkHeaderSize + (ChunkWordAt(chunkHeader_) & kUndoLengthMask);
  const std::uint32_t length = ChunkWordAt(chunkHeader_) & kUndoLengthMask;
  chunk_ = chunk;
  start_ = start;
  entries_ = length / entrySize_;
  data_ = chunkHeader_ + kChunkHeaderSize;
}

std::uint8_t* UndoRunEntries::At(std::size_t entry) {
  FIGURETTE_ASSERT(entry < count_);
  if (entry < start_) Enter(0, 0);
  while (entry >= start_ + entries_ && chunk_ + 1 < run_.chunks) Enter(chunk_ + 1, start_ + entries_);
  return data_ + (entry - start_) * entrySize_;
}

namespace {

// The run that starts at chunk: the chunks that follow while they are of its type and whole
// within the record; *after is left after its last chunk.
UndoChunkRun RunFrom(std::uint8_t* chunk, const std::uint8_t* end, std::uint8_t** after) {
  const std::uint32_t word = ChunkWordAt(chunk);
  const std::uint32_t type = word >> 24;
  UndoChunkRun run{chunk, 1};
  std::uint8_t* next = chunk + kChunkHeaderSize + (word & kUndoLengthMask);
  while (next + kChunkHeaderSize <= end) {
    const std::uint32_t following = ChunkWordAt(next);
    if (following >> 24 != type || next + kChunkHeaderSize + (following & kUndoLengthMask) > end) break;
    next += kChunkHeaderSize + (following & kUndoLengthMask);
    ++run.chunks;
  }
  *after = next;
  return run;
}

}  // namespace

[[nodiscard]] ResultCode ReplayUndoChunks(bool undo, std::uint8_t* chunk, const std::uint8_t* end, std::uint8_t** next) {
  const std::uint32_t word = ChunkWordAt(chunk);
  const auto type = static_cast<std::uint8_t>(word >> 24);
  *next = chunk + kChunkHeaderSize + (word & kUndoLengthMask);
  if (type >= kUndoChunkTypeCount || Registry[type].runReplay == nullptr) {
    return ReplayUndoChunk(undo, type, word & kUndoLengthMask, chunk + kChunkHeaderSize);
  }
  return Registry[type].runReplay(undo, RunFrom(chunk, end, next));
}

std::uint8_t* ReleaseUndoChunks(std::uint8_t* chunk, const std::uint8_t* end, bool redoSide) {
  const std::uint32_t word = ChunkWordAt(chunk);
  const auto type = static_cast<std::uint8_t>(word >> 24);
  if (type >= kUndoChunkTypeCount || Registry[type].runRelease == nullptr) {
    ReleaseUndoChunkData(type, word & kUndoLengthMask, chunk + kChunkHeaderSize, redoSide);
    return chunk + kChunkHeaderSize + (word & kUndoLengthMask);
  }
  std::uint8_t* after = nullptr;
  const UndoChunkRun run = RunFrom(chunk, end, &after);
  Registry[type].runRelease(run, redoSide);
  return after;
}

void FreeRecordedObjects(const std::uint8_t* data, std::uint32_t from, std::uint32_t to) {
  for (std::uint32_t i = from; i < to; ++i) {
    ObjectRecord* object = ObjectAt(data, i, sizeof(ObjectRecord*));
    if (IsInSketch(object)) continue;
    // Its parents list goes first: an object out of the sketch is in none of their children
    // lists, and a parent may have been freed before it.
    PointerListFree(&object->parents);
    FreeObjectKeptForUndo(object);
  }
}

[[nodiscard]] ResultCode ReplayUndoChunk(bool undo, std::uint8_t type, std::uint32_t length, std::uint8_t* data) {
  if (type >= kUndoChunkTypeCount) return kResultDamagedUndoRecord;
  if (Registry[type].runReplay != nullptr) {
    // A chunk on its own is a run of one; its header sits before its data.
    return Registry[type].runReplay(undo, UndoChunkRun{data - kChunkHeaderSize, 1});
  }
  if (Registry[type].replay == nullptr) return kResultDamagedUndoRecord;
  return Registry[type].replay(undo, length, data);
}

void ReleaseUndoChunkData(std::uint8_t type, std::uint32_t length, std::uint8_t* data, bool redoSide) {
  if (type < kUndoChunkTypeCount && Registry[type].release != nullptr) Registry[type].release(length, data, redoSide);
}

void RemoveObjectForUndo(ObjectRecord* object, std::int32_t keep, ChildListBatch* batch) {
  if (!IsInSketch(object)) return;
  while (ObjectRecord* child = LastChildInSketch(object)) DeleteWithDependents(child);
  TakeOutForUndo(object, keep, batch);
}

void TakeOutForUndo(ObjectRecord* object, std::int32_t keep, ChildListBatch* batch) {
  if (!IsInSketch(object)) return;
  if (IsSelected(object)) DeselectObject(object);
  InvalidateObject(object);
  if (batch != nullptr) {
    batch->Unlink(object);
  } else {
    UnlinkFromParents(object);
  }
  ObjectRecord* neighbour = object->previous;
  RemoveObjectFromSketch(object);
  // Kept while the object is out, so that a restore puts it back in its place.
  object->previous = neighbour;
  UpdateMarksForObject(object, keep);
}

[[nodiscard]] ResultCode RestoreDeletedObject(ObjectRecord* object, bool redraw) {
  if (IsInSketch(object)) return kResultSuccess;
  ObjectRecord* const remembered = object->previous;
  ObjectRecord* after = remembered;
  if (after != nullptr && !IsInSketch(after)) after = kInsertAtEnd;
  object->previous = kNotLinked;
  const std::uint32_t count = PointerListLength(object->parents);
  for (std::uint32_t i = 0; i < count; ++i) {
    ObjectRecord* parent = ObjectParent(object, i);
    if (!PointerListAppend(&parent->children, object)) {
      for (std::uint32_t j = 0; j < i; ++j) PointerListRemoveLast(ObjectParent(object, j)->children, object);
      object->previous = remembered;
      return kResultOutOfMemory;
    }
    FIGURETTE_ASSERT(PointerListAt(parent->children, PointerListLength(parent->children) - 1) == object);
  }
  ++CurrentSketch->structureCounter;
  InsertObjectInSketch(object, after);
  if (redraw) InvalidateObject(object);
  return kResultSuccess;
}

void RestoreDeletionChain(ObjectRecord* first) {
  ObjectRecord* reversed = nullptr;
  while (first != nullptr) {
    ObjectRecord* next = first->chainLink;
    first->chainLink = reversed;
    reversed = first;
    first = next;
  }
  // Each parent's child list still has the room its entry left, so putting it back allocates nothing.
  for (ObjectRecord* each = reversed; each != nullptr; each = each->chainLink) (void)RestoreDeletedObject(each);
}

bool CollectObjectsToDelete(ObjectRecord* object, ObjectRecord** first, ObjectRecord** last, ChildListBatch* batch) {
  if (batch != nullptr) return CollectInBatch(object, first, last, batch);
  ChildListBatch own;
  return CollectInBatch(object, first, last, &own);
}

namespace {

// Children lists this long or shorter are closed at once in a batch.
constexpr std::uint32_t kListsClosedAtOnce = 16;

}  // namespace

ChildListBatch::ChildListBatch() {
  if (CurrentSketch != nullptr) stamp_ = ++CurrentSketch->visitGeneration;
}

void ChildListBatch::Unlink(ObjectRecord* object) {
  if (CurrentSketch == nullptr) {
    UnlinkFromParents(object);
    return;
  }
  ++CurrentSketch->structureCounter;
  const std::uint32_t count = PointerListLength(object->parents);
  for (std::uint32_t i = 0; i < count; ++i) {
    ObjectRecord* parent = ObjectParent(object, i);
    // A short list is closed at once, while it is at hand. A long one is noted once and keeps
    // the object until the batch finishes; lists only shrink meanwhile, so a parent's list is
    // either noted or closed at once for the whole batch.
    if (parent->visitStamp == stamp_) continue;
    if (PointerListLength(parent->children) > kListsClosedAtOnce && parents_.Append(parent)) {
      parent->visitStamp = stamp_;
    } else {
      PointerListRemoveLast(parent->children, object);
    }
  }
}

void ChildListBatch::Finish() {
  if (parents_.Empty()) return;
  for (std::uint32_t i = 0; i < parents_.Count(); ++i) {
    PointerListKeepIf(parents_[i]->children, [](void* child) { return IsInSketch(static_cast<ObjectRecord*>(child)); });
  }
  parents_.Clear();
  if (CurrentSketch != nullptr) ++CurrentSketch->structureCounter;
}
