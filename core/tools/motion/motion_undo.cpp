#include "core/tools/motion/motion_undo.h"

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

[[nodiscard]] ResultCode ReplayMove(bool, std::uint32_t length, std::uint8_t* data) {
  return ReplayMoveRecord(length, data);
}

}  // namespace

namespace {

// One move record: the listed objects' present states, the constrained objects' data blocks and
// the objects to reselect; null when out of memory.
UndoRecord* WriteMoveRecord(const UndoNameSpec& name, const std::vector<ObjectRecord*>& listed,
                            const std::vector<ObjectRecord*>& constrained, ObjectRecord* reselect) {
  std::size_t stateBytes = 0;
  for (ObjectRecord* object : listed) stateBytes += ClassDataSize(object);
  std::size_t dataBytes = 0;
  for (ObjectRecord* object : constrained) dataBytes += kChunkHeaderSize + sizeof(ObjectRecord*) + DataBlockBytes(object);
  std::vector<ObjectRecord*> reselected;
  for (ObjectRecord* object = reselect; object != nullptr; object = object->chainLink) {
    if (Reselectable(object)) reselected.push_back(object);
  }
  const std::size_t moveBytes = (listed.size() + 1) * sizeof(ObjectRecord*) + kChunkHeaderSize + stateBytes + dataBytes;
  const int chunks = reselected.empty() ? 1 : 2;
  const std::size_t payload = moveBytes + reselected.size() * sizeof(ObjectRecord*);
  std::uint8_t* cursor = nullptr;
  UndoRecord* record = NewUndoRecord(&name, chunks, payload, &cursor);
  if (record == nullptr) return nullptr;
  cursor = PutUndoChunkHeader(cursor, kUndoMove, static_cast<std::uint32_t>(moveBytes));
  for (ObjectRecord* object : listed) cursor = PutPointer(cursor, object);
  cursor = PutPointer(cursor, nullptr);
  cursor = PutUndoChunkHeader(cursor, kUndoStateSnapshot, static_cast<std::uint32_t>(stateBytes));
  for (ObjectRecord* object : listed) {
    std::uint8_t* after = SaveClassData(object, cursor);
    if (after == nullptr) {
      // A state that cannot be read is kept as it was at the press: nothing moves it back.
      after = cursor + ClassDataSize(object);
    }
    cursor = after;
  }
  for (ObjectRecord* object : constrained) {
    const std::size_t bytes = DataBlockBytes(object);
    cursor = PutUndoChunkHeader(cursor, kUndoObjectData, static_cast<std::uint32_t>(sizeof(ObjectRecord*) + bytes));
    cursor = PutPointer(cursor, object);
    if (bytes != 0) std::memcpy(cursor, PointerListData(object->data), bytes);
    cursor += bytes;
  }
  if (!reselected.empty()) {
    cursor = PutUndoChunkHeader(cursor, kUndoReselectBoth,
                                static_cast<std::uint32_t>(reselected.size() * sizeof(ObjectRecord*)));
    for (ObjectRecord* object : reselected) cursor = PutPointer(cursor, object);
  }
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
  InvalidateAnimationPlan();
  if (made != nullptr) *made = record;
  return kResultSuccess;
}

UndoRecord* PrepareMoveUndo(const UndoNameSpec& name, const std::vector<ObjectRecord*>& objects, ObjectRecord* reselect) {
  return WriteMoveRecord(name, objects, {}, reselect);
}

[[nodiscard]] ResultCode ReplayMoveRecord(std::uint32_t length, std::uint8_t* data) {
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
  std::vector<ObjectRecord*> moved = listed;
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
    std::vector<std::uint8_t> present(bytes);
    auto* words = reinterpret_cast<std::uint8_t*>(PointerListData(object->data));
    if (bytes != 0) {
      std::memcpy(present.data(), words, bytes);
      std::memcpy(words, chunk.data + sizeof(ObjectRecord*), bytes);
      std::memcpy(chunk.data + sizeof(ObjectRecord*), present.data(), bytes);
      NoteObjectsChanged();
    }
    moved.push_back(object);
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
      if (SwapClassData(object, state) == nullptr) return kResultDamagedUndoRecord;
      state += size;
      if ((ActiveRules->construction(object->constructionIndex).flags & kConstrainedPoint) != 0 &&
          IsPointObject(object)) {
        SetPointPosition(object, PointPosition(object), object->defined, nullptr);
      }
      InvalidateObject(object);
    }
  }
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

void RegisterMoveUndoChunk() { RegisterUndoChunkType(kUndoMove, ReplayMove, nullptr); }
