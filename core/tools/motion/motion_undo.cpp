#include "core/tools/motion/motion_undo.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <new>
#include <span>

#include "core/foundation/core_allocator.h"
#include "core/foundation/memory.h"
#include "core/foundation/owned_handle.h"
#include "core/model/graph/construction_rules.h"
#include "core/model/graph/equivalent_objects.h"
#include "core/model/graph/motion_analysis.h"
#include "core/model/graph/object_updates.h"
#include "core/model/graph/selection.h"
#include "core/model/graph/sketches.h"
#include "core/model/objects/points.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/object_record.h"
#include "core/model/sketch/sketch_record.h"
#include "core/tools/motion/animation_engine.h"
#include "core/tools/motion/class_data_snapshots.h"
#include "core/tools/motion/motion_drivers.h"

namespace {

constexpr std::uint32_t kChunkHeaderSize = 4;

bool SavedByState(std::uint8_t role) {
  return role == kRoleDraggedText || role == kRoleMoved || role == kRoleParameter || role == kRoleDraggedParameter;
}

std::size_t DataBlockBytes(const ObjectRecord* object) {
  return object->data == 0 ? 0 : PointerListLength(object->data) * sizeof(void*);
}

std::uint8_t* PutPointer(std::uint8_t* cursor, const ObjectRecord* object) {
  std::memcpy(cursor, &object, sizeof object);
  return cursor + sizeof object;
}

ObjectRecord* GetPointer(const std::uint8_t* cursor) {
  ObjectRecord* object = nullptr;
  std::memcpy(&object, cursor, sizeof object);
  return object;
}

bool Reselectable(const ObjectRecord* object) { return object->defined != 0 && object->hidden == kShown; }

struct SubChunk {
  std::uint8_t type;
  std::uint32_t length;
  std::uint8_t* data;
};

// The sub-chunks after the reference list; false when they overrun the chunk.
bool ReadSubChunks(std::uint8_t* from, const std::uint8_t* end, CoreVector<SubChunk>* chunks) {
  while (from + kChunkHeaderSize <= end) {
    std::uint32_t word = 0;
    std::memcpy(&word, from, sizeof word);
    const SubChunk chunk{static_cast<std::uint8_t>(word >> 24), word & kUndoLengthMask, from + kChunkHeaderSize};
    if (chunk.data + chunk.length > end) return false;
    chunks->push_back(chunk);
    from = chunk.data + chunk.length;
  }
  return from == end;
}

}  // namespace

namespace {

// The move chunks of a record, a run of them: each holds a part of the listed objects and then
// a part of the constrained ones, as many as its 24-bit length allows.
struct MoveChunkPart {
  std::size_t listedEnd;       // the listed objects before this index are in this chunk or earlier ones
  std::size_t constrainedEnd;  // the same for the constrained objects
  std::size_t stateBytes;
  std::size_t bytes;           // its data
};

// Empty when one object's part alone would not fit a chunk. Throws std::bad_alloc.
CoreVector<MoveChunkPart> PlanMoveChunks(std::span<ObjectRecord* const> listed,
                                         std::span<ObjectRecord* const> constrained) {
  // Each chunk ends its reference list with a null and holds a state snapshot, empty or not.
  constexpr std::size_t kFrame = sizeof(ObjectRecord*) + kChunkHeaderSize;
  CoreVector<MoveChunkPart> parts{{0, 0, 0, kFrame}};
  auto add = [&parts](std::size_t bytes, bool state) {
    if (kFrame + bytes > kUndoChunkDataLimit) return false;
    if (parts.back().bytes + bytes > kUndoChunkDataLimit) {
      const MoveChunkPart& last = parts.back();
      parts.push_back({last.listedEnd, last.constrainedEnd, 0, kFrame});
    }
    parts.back().bytes += bytes;
    if (state) parts.back().stateBytes += bytes - sizeof(ObjectRecord*);
    return true;
  };
  for (ObjectRecord* object : listed) {
    if (!add(sizeof(ObjectRecord*) + ClassDataSize(object), true)) return {};
    ++parts.back().listedEnd;
  }
  for (ObjectRecord* object : constrained) {
    if (!add(kChunkHeaderSize + sizeof(ObjectRecord*) + DataBlockBytes(object), false)) return {};
    ++parts.back().constrainedEnd;
  }
  return parts;
}

// One move record: the listed objects' present states, the constrained objects' data blocks and
// the objects to reselect; null when out of memory. Throws std::bad_alloc before the record is
// made, never after.
UndoRecord* WriteMoveRecord(const UndoNameSpec& name, std::span<ObjectRecord* const> listed,
                            std::span<ObjectRecord* const> constrained, ObjectRecord* reselect) {
  const CoreVector<MoveChunkPart> parts = PlanMoveChunks(listed, constrained);
  if (parts.empty()) return nullptr;
  CoreVector<ObjectRecord*> reselected;
  for (ObjectRecord* object = reselect; object != nullptr; object = object->chainLink) {
    if (Reselectable(object)) reselected.push_back(object);
  }
  std::size_t moveBytes = kChunkHeaderSize * (parts.size() - 1);
  for (const MoveChunkPart& part : parts) moveBytes += part.bytes;
  const int chunks = reselected.empty() ? 1 : 2;
  const std::size_t payload = moveBytes + (reselected.empty() ? 0 : UndoListSize(reselected.size(), sizeof(ObjectRecord*)));
  std::uint8_t* cursor = nullptr;
  UndoRecord* record = NewUndoRecord(&name, chunks, payload, &cursor);
  if (record == nullptr) return nullptr;
  std::size_t listedFrom = 0;
  std::size_t constrainedFrom = 0;
  for (const MoveChunkPart& part : parts) {
    cursor = PutUndoChunkHeader(cursor, kUndoMove, static_cast<std::uint32_t>(part.bytes));
    for (std::size_t i = listedFrom; i < part.listedEnd; ++i) cursor = PutPointer(cursor, listed[i]);
    cursor = PutPointer(cursor, nullptr);
    cursor = PutUndoChunkHeader(cursor, kUndoStateSnapshot, static_cast<std::uint32_t>(part.stateBytes));
    for (std::size_t i = listedFrom; i < part.listedEnd; ++i) {
      const std::size_t size = ClassDataSize(listed[i]);
      // A state that cannot be read is kept as it was at the press: nothing moves it back.
      (void)SaveClassData(listed[i], cursor, size);
      cursor += size;
    }
    for (std::size_t i = constrainedFrom; i < part.constrainedEnd; ++i) {
      ObjectRecord* object = constrained[i];
      const std::size_t bytes = DataBlockBytes(object);
      cursor = PutUndoChunkHeader(cursor, kUndoObjectData, static_cast<std::uint32_t>(sizeof(ObjectRecord*) + bytes));
      cursor = PutPointer(cursor, object);
      if (bytes != 0) std::memcpy(cursor, PointerListData(object->data), bytes);
      cursor += bytes;
    }
    listedFrom = part.listedEnd;
    constrainedFrom = part.constrainedEnd;
  }
  if (!reselected.empty()) (void)PutUndoList(cursor, kUndoReselectBoth, reselected.data(), reselected.size(), sizeof(ObjectRecord*));  // the last
  return record;
}

}  // namespace

[[nodiscard]] ResultCode RecordMotionUndo(const UndoNameSpec& name, ObjectRecord* reselect, UndoRecord** made) {
  if (made != nullptr) *made = nullptr;
  PlanAnimationRecompute(true);
  UndoRecord* record = nullptr;
  try {
    // A drag of everything lists every object of the sketch: these lists are as long as it is.
    CoreVector<ObjectRecord*> listed;
    CoreVector<ObjectRecord*> constrained;
    for (ObjectRecord* object = CurrentSketch->tick.motion.plannedList; object != nullptr;
         object = object->motionPlanLink) {
      if (SavedByState(object->animationState)) {
        listed.push_back(object);
      } else if (object->animationState == kRoleMovedConstrained) {
        constrained.push_back(object);
      }
    }
    record = WriteMoveRecord(name, listed, constrained, reselect);
  } catch (const std::bad_alloc&) {
    record = nullptr;
  }
  if (record == nullptr) {
    InvalidateAnimationPlan();
    return kResultOutOfMemory;
  }
  CommitUndoRecord(record);
  // The plan just made holds the objects of fresh drivers only, so the ticks plan again with
  // every driver; a drag with no driver running beside it was planned whole, and its first tick
  // takes that plan as it is rather than walking the sketch for it a second time.
  const bool planWhole = Drag.active && Drag.sketch == CurrentSketch && CurrentSketch->tick.motion.driverList == nullptr;
  if (!planWhole) InvalidateAnimationPlan();
  if (made != nullptr) *made = record;
  return kResultSuccess;
}

UndoRecord* PrepareMoveUndo(const UndoNameSpec& name, std::span<ObjectRecord* const> objects, ObjectRecord* reselect) {
  try {
    return WriteMoveRecord(name, objects, {}, reselect);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

namespace {

// One move chunk read before anything is swapped: its listed objects and its sub-chunks, as
// ranges of the run's lists.
struct ReadMoveChunk {
  std::size_t listedFrom;
  std::size_t listedEnd;
  std::size_t subFrom;
  std::size_t subEnd;
};

// What a run of move chunks holds, read whole and checked before the sketch is touched, so that
// a damaged chunk or a list without memory leaves everything as it was.
struct ReadMoveRun {
  CoreVector<ReadMoveChunk> chunks;
  CoreVector<ObjectRecord*> listed;
  CoreVector<SubChunk> subChunks;
  CoreVector<ObjectRecord*> moved;    // each chunk's listed objects, then its data objects
  CoreVector<ObjectRecord*> stopped;  // each chunk's data objects, then its listed objects
};

// Reads one chunk into the run; false when it is damaged. Throws std::bad_alloc.
bool ReadChunkOfRun(std::uint32_t length, std::uint8_t* data, ReadMoveRun* run) {
  const std::uint8_t* end = data + length;
  ReadMoveChunk chunk{run->listed.size(), 0, run->subChunks.size(), 0};
  std::uint8_t* cursor = data;
  for (;;) {
    if (cursor + sizeof(ObjectRecord*) > end) return false;
    ObjectRecord* object = GetPointer(cursor);
    cursor += sizeof(ObjectRecord*);
    if (object == nullptr) break;
    run->listed.push_back(object);
  }
  chunk.listedEnd = run->listed.size();
  if (!ReadSubChunks(cursor, end, &run->subChunks)) return false;
  chunk.subEnd = run->subChunks.size();
  const auto listedBegin = run->listed.begin() + static_cast<std::ptrdiff_t>(chunk.listedFrom);
  bool snapshot = false;
  for (std::size_t i = chunk.subFrom; i < chunk.subEnd; ++i) {
    const SubChunk& sub = run->subChunks[i];
    if (sub.type == kUndoObjectData) {
      if (sub.length < sizeof(ObjectRecord*)) return false;
      if (sub.length - sizeof(ObjectRecord*) != DataBlockBytes(GetPointer(sub.data))) return false;
    } else if (sub.type == kUndoStateSnapshot) {
      snapshot = true;
      std::size_t left = sub.length;
      for (auto object = listedBegin; object != run->listed.end(); ++object) {
        const std::size_t size = ClassDataSize(*object);
        if (size > left) return false;
        left -= size;
      }
    }
  }
  run->moved.insert(run->moved.end(), listedBegin, run->listed.end());
  for (std::size_t i = chunk.subFrom; i < chunk.subEnd; ++i) {
    if (run->subChunks[i].type != kUndoObjectData) continue;
    run->moved.push_back(GetPointer(run->subChunks[i].data));
    run->stopped.push_back(run->moved.back());
  }
  if (snapshot) run->stopped.insert(run->stopped.end(), listedBegin, run->listed.end());
  run->chunks.push_back(chunk);
  return true;
}

// Swaps the saved and present states of one chunk read before; nothing here asks for memory.
[[nodiscard]] ResultCode SwapMoveChunk(const ReadMoveRun& run, const ReadMoveChunk& chunk) {
  const std::span<ObjectRecord* const> listed(run.listed.data() + chunk.listedFrom, chunk.listedEnd - chunk.listedFrom);
  const std::span<const SubChunk> chunks(run.subChunks.data() + chunk.subFrom, chunk.subEnd - chunk.subFrom);
  for (const SubChunk& sub : chunks) {
    if (sub.type != kUndoObjectData) continue;
    ObjectRecord* object = GetPointer(sub.data);
    const std::size_t bytes = sub.length - sizeof(ObjectRecord*);
    auto* words = reinterpret_cast<std::uint8_t*>(PointerListData(object->data));
    if (bytes != 0) {
      std::swap_ranges(words, words + bytes, sub.data + sizeof(ObjectRecord*));
      NoteObjectsChanged();
    }
  }
  for (const SubChunk& sub : chunks) {
    if (sub.type != kUndoStateSnapshot) continue;
    std::uint8_t* state = sub.data;
    for (ObjectRecord* object : listed) {
      InvalidateObject(object);
      const std::size_t size = ClassDataSize(object);
      if (size == 0) continue;
      if (SwapClassData(object, state, size) == nullptr) return kResultDamagedUndoRecord;
      state += size;
      if ((ActiveRules->construction(object->constructionIndex).flags & kConstrainedPoint) != 0 &&
          IsPointObject(object)) {
        SetPointPosition(object, PointPosition(object), object->defined, nullptr);
      }
      InvalidateObject(object);
    }
  }
  return kResultSuccess;
}

struct FreeUpdatePlan {
  void operator()(UpdatePlanEntry* plan) const { FreeCoreMemory(plan); }
};

// Swaps the chunks of a run each in turn, then recomputes what depends on the objects they moved
// once for the whole step. The run is read, the recompute planned and the objects' motion
// stopped before any state is swapped: the plan follows the links between objects, which a swap
// leaves as they are, and the stops read none of the states, so stopping them all in one batch
// first leaves what stopping each just before its swap would.
[[nodiscard]] ResultCode ReplayMoveChunks(std::uint32_t count,
                                          const std::function<std::uint8_t*(std::uint32_t, std::uint32_t*)>& chunkAt) {
  ReadMoveRun run;
  try {
    run.chunks.reserve(count);
    for (std::uint32_t i = 0; i < count; ++i) {
      std::uint32_t length = 0;
      std::uint8_t* data = chunkAt(i, &length);
      if (!ReadChunkOfRun(length, data, &run)) return kResultDamagedUndoRecord;
    }
  } catch (const std::bad_alloc&) {
    return kResultOutOfMemory;
  }
  Owned<UpdatePlanEntry*, FreeUpdatePlan> plan;
  if (!run.moved.empty()) {
    ObjectRecord* chain = nullptr;
    for (auto it = run.moved.rbegin(); it != run.moved.rend(); ++it) {
      (*it)->chainLink = chain;
      chain = *it;
    }
    if (!PlanDependentUpdate(chain, plan.slot())) return kResultOutOfMemory;
  }
  if (!StopMotionOfObjects(run.stopped)) return kResultOutOfMemory;
  for (const ReadMoveChunk& chunk : run.chunks) {
    const ResultCode result = SwapMoveChunk(run, chunk);
    if (result != kResultSuccess) return result;
  }
  if (plan) ApplyUpdatePlan(plan.get(), nullptr, false);
  return kResultSuccess;
}

[[nodiscard]] ResultCode ReplayMoveRun(bool, const UndoChunkRun& run) {
  return ReplayMoveChunks(run.chunks, [&run](std::uint32_t i, std::uint32_t* length) { return run.Data(i, length); });
}

}  // namespace

[[nodiscard]] ResultCode ReplayMoveRecord(std::uint32_t length, std::uint8_t* data) {
  return ReplayMoveChunks(1, [length, data](std::uint32_t, std::uint32_t* each) {
    *each = length;
    return data;
  });
}

void RegisterMoveUndoChunk() { RegisterUndoRunChunkType(kUndoMove, ReplayMoveRun, nullptr); }
