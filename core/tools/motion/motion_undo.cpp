#include "core/tools/motion/motion_undo.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/foundation/memory.h"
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
bool ReadSubChunks(std::uint8_t* from, const std::uint8_t* end, std::vector<SubChunk>* chunks) {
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

// Null and empty when one object's part alone would not fit a chunk.
std::vector<MoveChunkPart> PlanMoveChunks(const std::vector<ObjectRecord*>& listed,
                                          const std::vector<ObjectRecord*>& constrained) {
  // Each chunk ends its reference list with a null and holds a state snapshot, empty or not.
  constexpr std::size_t kFrame = sizeof(ObjectRecord*) + kChunkHeaderSize;
  std::vector<MoveChunkPart> parts{{0, 0, 0, kFrame}};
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
// the objects to reselect; null when out of memory.
UndoRecord* WriteMoveRecord(const UndoNameSpec& name, const std::vector<ObjectRecord*>& listed,
                            const std::vector<ObjectRecord*>& constrained, ObjectRecord* reselect) {
  const std::vector<MoveChunkPart> parts = PlanMoveChunks(listed, constrained);
  if (parts.empty()) return nullptr;
  std::vector<ObjectRecord*> reselected;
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
  std::vector<ObjectRecord*> listed;
  std::vector<ObjectRecord*> constrained;
  for (ObjectRecord* object = CurrentSketch->tick.motion.plannedList; object != nullptr;
       object = object->motionPlanLink) {
    if (SavedByState(object->animationState)) {
      listed.push_back(object);
    } else if (object->animationState == kRoleMovedConstrained) {
      constrained.push_back(object);
    }
  }
  UndoRecord* record = WriteMoveRecord(name, listed, constrained, reselect);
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

UndoRecord* PrepareMoveUndo(const UndoNameSpec& name, const std::vector<ObjectRecord*>& objects, ObjectRecord* reselect) {
  return WriteMoveRecord(name, objects, {}, reselect);
}

namespace {

// Swaps the saved and present states of one move chunk and adds the objects it moved.
[[nodiscard]] ResultCode SwapMoveChunk(std::uint32_t length, std::uint8_t* data, std::vector<ObjectRecord*>* moved) {
  const std::uint8_t* end = data + length;
  std::vector<ObjectRecord*> listed;
  std::uint8_t* cursor = data;
  for (;;) {
    if (cursor + sizeof(ObjectRecord*) > end) return kResultDamagedUndoRecord;
    ObjectRecord* object = GetPointer(cursor);
    cursor += sizeof(ObjectRecord*);
    if (object == nullptr) break;
    listed.push_back(object);
  }
  moved->insert(moved->end(), listed.begin(), listed.end());
  std::vector<SubChunk> chunks;
  if (!ReadSubChunks(cursor, end, &chunks)) return kResultDamagedUndoRecord;
  // The motion of the objects stops before their data is swapped, all in one batch: the stops
  // read none of the data, so this is what stopping each just before its swap would leave. The
  // batch ends where the swaps find the record damaged.
  std::vector<ObjectRecord*> stopped;
  for (const SubChunk& chunk : chunks) {
    if (chunk.type != kUndoObjectData) continue;
    if (chunk.length < sizeof(ObjectRecord*)) break;
    ObjectRecord* object = GetPointer(chunk.data);
    if (chunk.length - sizeof(ObjectRecord*) != DataBlockBytes(object)) break;
    stopped.push_back(object);
  }
  StopMotionOfObjects(stopped);
  for (const SubChunk& chunk : chunks) {
    if (chunk.type != kUndoObjectData) continue;
    if (chunk.length < sizeof(ObjectRecord*)) return kResultDamagedUndoRecord;
    ObjectRecord* object = GetPointer(chunk.data);
    const std::size_t bytes = chunk.length - sizeof(ObjectRecord*);
    if (bytes != DataBlockBytes(object)) return kResultDamagedUndoRecord;
    auto* words = reinterpret_cast<std::uint8_t*>(PointerListData(object->data));
    if (bytes != 0) {
      std::swap_ranges(words, words + bytes, chunk.data + sizeof(ObjectRecord*));
      NoteObjectsChanged();
    }
    moved->push_back(object);
  }
  stopped.clear();
  bool overrun = false;
  for (const SubChunk& chunk : chunks) {
    if (chunk.type != kUndoStateSnapshot || overrun) continue;
    std::size_t left = chunk.length;
    for (ObjectRecord* object : listed) {
      stopped.push_back(object);
      const std::size_t size = ClassDataSize(object);
      overrun = size > left;
      if (overrun) break;
      left -= size;
    }
  }
  StopMotionOfObjects(stopped);
  for (const SubChunk& chunk : chunks) {
    if (chunk.type != kUndoStateSnapshot) continue;
    std::uint8_t* state = chunk.data;
    const std::uint8_t* stateEnd = chunk.data + chunk.length;
    for (ObjectRecord* object : listed) {
      InvalidateObject(object);
      const std::size_t size = ClassDataSize(object);
      if (size == 0) continue;
      if (state + size > stateEnd) return kResultDamagedUndoRecord;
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

// Recomputes everything that depends on the moved objects, once for the whole step.
[[nodiscard]] ResultCode RecomputeAfterMove(const std::vector<ObjectRecord*>& moved) {
  ObjectRecord* chain = nullptr;
  for (auto it = moved.rbegin(); it != moved.rend(); ++it) {
    (*it)->chainLink = chain;
    chain = *it;
  }
  UpdatePlanEntry* plan = nullptr;
  if (chain != nullptr) {
    if (!PlanDependentUpdate(chain, &plan)) return kResultOutOfMemory;
    ApplyUpdatePlan(plan, nullptr, false);
    FreeCoreMemory(plan);
  }
  return kResultSuccess;
}

// A step's move chunks, swapped each in turn before one recompute of what depends on them all.
[[nodiscard]] ResultCode ReplayMoveRun(bool, const UndoChunkRun& run) {
  std::vector<ObjectRecord*> moved;
  for (std::uint32_t i = 0; i < run.chunks; ++i) {
    std::uint32_t length = 0;
    std::uint8_t* data = run.Data(i, &length);
    const ResultCode result = SwapMoveChunk(length, data, &moved);
    if (result != kResultSuccess) return result;
  }
  return RecomputeAfterMove(moved);
}

}  // namespace

[[nodiscard]] ResultCode ReplayMoveRecord(std::uint32_t length, std::uint8_t* data) {
  std::vector<ObjectRecord*> moved;
  const ResultCode result = SwapMoveChunk(length, data, &moved);
  if (result != kResultSuccess) return result;
  return RecomputeAfterMove(moved);
}

void RegisterMoveUndoChunk() { RegisterUndoRunChunkType(kUndoMove, ReplayMoveRun, nullptr); }
