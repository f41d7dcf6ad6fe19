#include "core/model/graph/motion_analysis.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <iterator>

#include "core/foundation/core_allocator.h"
#include "core/foundation/core_state_registry.h"
#include "core/foundation/memory.h"
#include "core/foundation/paged_array.h"
#include "core/foundation/pointer_list.h"
#include "core/model/graph/construction_rules.h"
#include "core/model/objects/construction_tables.h"
#include "core/model/objects/object_classes.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/object_record.h"
#include "core/model/sketch/sketch_record.h"

// The analysis record of one object, reached through the object's motion scratch field.
struct MotionAnalysisRecord {
  ObjectRecord* object;
  MotionAnalysisRecord* resultNext;  // kNotListed while not in the result list
  MotionAnalysisRecord* resultPrevious;
  MotionAnalysisRecord* queueNext;   // kNotListed while not in the work queue
  MotionAnalysisRecord* queuePrevious;
  ObjectRecord* driver;              // the moved child whose motion it follows
  std::int32_t group;
  std::uint8_t pending;              // Treatment
  std::uint16_t flags;
  std::uint32_t progress;
  std::int32_t moveIndex;            // its place in the move list once placed there, else -1
};

namespace {

MotionAnalysisRecord* const kNotListed = reinterpret_cast<MotionAnalysisRecord*>(~std::uintptr_t{0});

// Treatments a record is marked with, weakest first.
enum Treatment : std::uint8_t {
  kTreatNone = 0,
  kTreatDragged = 1,      // moved with the dragged objects
  kTreatRigid = 2,        // carried along with its group, which a child drives
  kTreatParentMoved = 3,  // a parent has moved
  kTreatRecompute = 4,    // must be recomputed from its parents
  kTreatInitial = 5,      // the initial mark of a dragged object
};

// Bit values for combining a pending and a new treatment, by treatment.
constexpr std::uint8_t kTreatmentBits[] = {
    /* 0 unchanged    */ 0,
    /* 1 dragged by hand */ 8,
    /* 2 moves rigidly */ 2,
    /* 3 a parent moved */ 1,
    /* 4 recomputed   */ 16,
    /* 5 initial mark */ 0,
};
static_assert(std::size(kTreatmentBits) == kTreatInitial + 1);

// Progress bits.
constexpr std::uint32_t kChildrenMarked = 1;
constexpr std::uint32_t kEmitted = 2;
// What a rigid record's progress becomes when it hands its group to its pre-images: its
// children are marked again.
constexpr std::uint32_t kRigidGroupProgress = 4;

// Parent summary states per code 0..4.
constexpr std::uint8_t kNoParents = 0;
constexpr std::uint8_t kAllStatic = 1;
constexpr std::uint8_t kMixed = 2;
constexpr std::uint8_t kAllMoving = 3;
constexpr int kSummaryCodes = 5;

// Sets of codes, as masks.
constexpr std::uint32_t CodeBit(std::uint8_t code) { return 1u << code; }

constexpr std::int32_t kBlockPagesExpected = 16;
constexpr std::int32_t kBlockPageSize = 8;
constexpr std::int32_t kGroupsExpected = 50;
constexpr std::int32_t kGroupPageSize = 64;

// A group of transformed images: the object standing for it, and the next group whose
// representative has the same construction and transformation parents.
struct GroupSlot {
  ObjectRecord* representative;
  std::int32_t nextAlike;  // 0 ends the chain
};

// The first and last group of each chain of alike groups, by the hash of what they share.
using GroupChains = CoreHashMap<std::uint64_t, std::pair<std::int32_t, std::int32_t>>;

// The analysis state: program-wide, one gesture at a time.
struct Analysis {
  std::int32_t mode;
  PagedArray* blocks;  // MotionAnalysisRecord*[] of 64 records each
  PagedArray* groups;  // GroupSlot of each group
  GroupChains* chains;
  std::int32_t recordsUsed;
  std::int32_t nextGroup;
  MotionAnalysisRecord* queueHead;
  MotionAnalysisRecord* queueTail;
  MotionAnalysisRecord* resultHead;
  MotionAnalysisRecord* resultTail;
  bool failed;
  // The parent summary of the object being treated.
  std::uint8_t summary[kSummaryCodes];
  bool mixedGroups;
};
Analysis State;
CORE_STATE(State);

bool IsIndependentCalculation(const ObjectRecord* object) {
  return object->constructionIndex == IndependentObjectConstruction && object->objectClass == kCalculationClass;
}

std::uint32_t ParentCount(const ObjectRecord* object) { return PointerListLength(object->parents); }

// The code of one parent slot, with the locus's rule for its slot 1.
std::uint8_t SlotCode(const ObjectRecord* object, std::uint32_t slot, const ObjectRecord* parent, std::int32_t mode) {
  if (object->constructionIndex == LocusConstruction && slot == 1) {
    const ObjectRecord* driving = ObjectParent(object, 2);
    if (driving != nullptr && driving->constructionIndex != PointOnObjectConstruction && parent != ObjectParent(driving, 0)) {
      return kDragFollows;
    }
  }
  return DragPropagationCode(object, slot, mode);
}

MotionAnalysisRecord* RecordOf(const ObjectRecord* object) { return object->motionScratch; }

// A fresh record from the current block, or a new block of 64.
MotionAnalysisRecord* NewRecord(ObjectRecord* object) {
  const std::int32_t index = State.recordsUsed;
  const std::int32_t blockIndex = index / kMotionRecordsPerBlock;
  auto* slot = static_cast<MotionAnalysisRecord**>(PagedArrayAt(State.blocks, blockIndex));
  if (slot == nullptr) return nullptr;
  if (*slot == nullptr) {
    *slot = AllocCoreRecords<MotionAnalysisRecord>(kMotionRecordsPerBlock, 0);
    if (*slot == nullptr) return nullptr;
  }
  MotionAnalysisRecord* record = *slot + index % kMotionRecordsPerBlock;
  *record = MotionAnalysisRecord{object, kNotListed, kNotListed, kNotListed, kNotListed, nullptr, 0, kTreatNone, 0, 0, -1};
  object->motionScratch = record;
  ++State.recordsUsed;
  return record;
}

MotionAnalysisRecord* EnsureRecord(ObjectRecord* object) {
  MotionAnalysisRecord* record = RecordOf(object);
  if (record == nullptr) {
    record = NewRecord(object);
    if (record == nullptr) State.failed = true;
  }
  return record;
}

bool InResult(const MotionAnalysisRecord* record) { return record->resultNext != kNotListed; }

void AppendToResult(MotionAnalysisRecord* record) {
  record->resultPrevious = State.resultTail;
  record->resultNext = nullptr;
  if (State.resultTail != nullptr) {
    State.resultTail->resultNext = record;
  } else {
    State.resultHead = record;
  }
  State.resultTail = record;
}

void AppendToQueue(MotionAnalysisRecord* record) {
  record->queuePrevious = State.queueTail;
  record->queueNext = nullptr;
  if (State.queueTail != nullptr) {
    State.queueTail->queueNext = record;
  } else {
    State.queueHead = record;
  }
  State.queueTail = record;
}

MotionAnalysisRecord* TakeQueueHead() {
  MotionAnalysisRecord* record = State.queueHead;
  State.queueHead = record->queueNext;
  if (State.queueHead != nullptr) {
    State.queueHead->queuePrevious = nullptr;
  } else {
    State.queueTail = nullptr;
  }
  record->queueNext = kNotListed;
  record->queuePrevious = kNotListed;
  return record;
}

bool IsMovingParent(const ObjectRecord* parent) {
  const MotionAnalysisRecord* record = RecordOf(parent);
  return record != nullptr && record->flags != kMotionDraggedValue;
}

void Mark(ObjectRecord* object, ObjectRecord* from, std::uint8_t treatment, std::int32_t group) {
  MotionAnalysisRecord* record = EnsureRecord(object);
  if (record == nullptr) return;
  if (treatment == kTreatInitial) {
    if (DragPropagationCode(object, 0, State.mode) == kDragValue) {
      record->flags = kMotionDraggedValue;
    } else {
      treatment = kTreatDragged;
    }
  }
  if (record->pending == kTreatInitial) {
    record->pending = treatment;
    if (group >= 0) record->group = group;
    return;
  }
  if (record->pending == treatment && (group < 0 || group == record->group)) return;
  if (treatment == kTreatDragged && (record->flags & kMotionCarrier) != 0) return;
  if (record->pending != kTreatNone) {
    const MotionAnalysisRecord* fromRecord = from != nullptr ? RecordOf(from) : nullptr;
    if (treatment == kTreatParentMoved && (record->flags & kMotionRigid) != 0 && fromRecord != nullptr &&
        fromRecord->group == record->group) {
      if ((fromRecord->flags & kMotionRigid) != 0) return;
      if ((record->flags & kMotionCarrier) == 0) treatment = kTreatRigid;
    }
    const std::uint8_t bits = kTreatmentBits[record->pending] | kTreatmentBits[treatment];
    if (bits == (kTreatmentBits[kTreatRigid] | kTreatmentBits[kTreatParentMoved]) &&
        (group < 0 || group == record->group)) {
      treatment = kTreatRigid;
    } else if ((bits & kTreatmentBits[kTreatParentMoved]) != 0 &&
               (bits & (kTreatmentBits[kTreatRigid] | kTreatmentBits[kTreatDragged])) != 0) {
      treatment = kTreatRecompute;
      group = 0;
    }
    if (treatment < record->pending) return;
  } else {
    AppendToQueue(record);
  }
  record->pending = treatment;
  if (group >= 0) record->group = group;
}

void ComputeParentSummary(const ObjectRecord* object, const MotionAnalysisRecord* record) {
  bool anyStatic[kSummaryCodes] = {};
  bool anyMoving[kSummaryCodes] = {};
  State.mixedGroups = false;
  std::int32_t count = ParentCount(object);
  if (object->constructionIndex == LocusConstruction && count > 0) --count;
  for (std::int32_t slot = count - 1; slot >= 0; --slot) {
    const ObjectRecord* parent = ObjectParent(object, slot);
    const std::uint8_t code = SlotCode(object, slot, parent, State.mode);
    if (code >= kSummaryCodes) continue;
    if (!IsMovingParent(parent)) {
      anyStatic[code] = true;
      continue;
    }
    anyMoving[code] = true;
    const MotionAnalysisRecord* parentRecord = RecordOf(parent);
    if (code == kDragPreImage) {
      if (parentRecord->driver != object) State.mixedGroups = true;
    } else if (code != kDragMeasured && parentRecord->group != record->group) {
      State.mixedGroups = true;
    }
  }
  for (int code = 0; code < kSummaryCodes; ++code) {
    State.summary[code] = anyMoving[code] ? (anyStatic[code] ? kMixed : kAllMoving) : (anyStatic[code] ? kAllStatic : kNoParents);
  }
}

void MarkParentsByMask(ObjectRecord* object, std::uint32_t mask, std::uint8_t treatment, std::int32_t group,
                       bool forced) {
  for (std::int32_t slot = ParentCount(object) - 1; slot >= 0 && !State.failed; --slot) {
    ObjectRecord* parent = ObjectParent(object, slot);
    const std::uint8_t code = SlotCode(object, slot, parent, State.mode);
    if ((mask & CodeBit(code)) == 0) continue;
    const bool hasRecord = RecordOf(parent) != nullptr;
    if (code == kDragValue) {
      const bool marked = hasRecord ? !IsIndependentCalculation(parent)
                                    : forced && parent->objectClass != kCalculationClass &&
                                          object->objectClass != kCalculationClass;
      if (!marked) continue;
    } else if (code == kDragMeasured && !forced && !hasRecord) {
      continue;
    }
    if (treatment == kTreatRigid) {
      MotionAnalysisRecord* parentRecord = EnsureRecord(parent);
      if (parentRecord == nullptr) return;
      parentRecord->driver = object;
    }
    Mark(parent, nullptr, treatment, group);
  }
}

void MarkParentsForRecomputation(ObjectRecord* object, MotionAnalysisRecord* record) {
  const std::uint8_t* summary = State.summary;
  std::uint32_t mask = CodeBit(kDragFollows) | CodeBit(kDragValue);
  if (summary[kDragSometimes] > kAllStatic) {
    mask |= CodeBit(kDragPreImage) | CodeBit(kDragSometimes) | CodeBit(kDragCentre);
  }
  if ((summary[kDragPreImage] > kAllStatic && State.mixedGroups) || summary[kDragCentre] > kAllStatic) {
    mask |= CodeBit(kDragPreImage) | CodeBit(kDragCentre);
  }
  if (summary[kDragMeasured] > kAllStatic) {
    mask |= CodeBit(kDragPreImage) | CodeBit(kDragCentre) | CodeBit(kDragMeasured);
  }
  const bool forced = summary[kDragSometimes] != kAllStatic && summary[kDragMeasured] != kAllStatic &&
                      summary[kDragMeasured] != kMixed && summary[kDragCentre] != kAllStatic;
  if (forced && (summary[kDragMeasured] == kNoParents || summary[kDragMeasured] == kAllMoving)) {
    record->flags |= kMotionKeepsParents;
  }
  MarkParentsByMask(object, mask, kTreatDragged, -1, forced);
}

// What every representative of a group with this object shares with it: its construction and
// its parents after the first (the transformation).
std::uint64_t AlikeKey(ObjectRecord* object, std::uint32_t count) {
  std::uint64_t key = (static_cast<std::uint64_t>(object->constructionIndex) << 32) ^ count;
  for (std::uint32_t i = 1; i < count; ++i) {
    key = (key ^ reinterpret_cast<std::uintptr_t>(ObjectParent(object, i))) * 0x9E3779B97F4A7C15ULL;
    key ^= key >> 29;
  }
  return key;
}

// The group of transformed images that move alike with this one; 0 when no group can be made.
// Only groups whose representatives share the object's construction and transformation can
// match, so only their chain is looked through, lowest group first.
std::int32_t GroupOf(ObjectRecord* object) {
  if (State.chains == nullptr) return 0;
  const MotionAnalysisRecord* record = RecordOf(object);
  const std::uint32_t count = ParentCount(object);
  const std::uint64_t key = AlikeKey(object, count);
  const auto found = State.chains->find(key);
  if (found != State.chains->end()) {
    for (std::int32_t group = found->second.first; group != 0;) {
      const auto* slot = static_cast<GroupSlot*>(PagedArrayAt(State.groups, group));
      if (slot == nullptr) return 0;
      ObjectRecord* representative = slot->representative;
      const std::int32_t next = slot->nextAlike;
      if (representative == object) return group;
      const MotionAnalysisRecord* other = RecordOf(representative);
      if (other->group != record->group || (other->flags & kMotionRigid) == 0 ||
          representative->constructionIndex != object->constructionIndex || ParentCount(representative) != count ||
          !PointerListsEqual(representative->data, object->data, false, nullptr)) {
        group = next;
        continue;
      }
      bool sameParameters = true;
      for (std::uint32_t i = 1; i < count && sameParameters; ++i) {
        sameParameters = ObjectParent(representative, i) == ObjectParent(object, i);
      }
      if (sameParameters) return group;
      group = next;
    }
  }
  const std::int32_t made = State.nextGroup;
  auto* slot = static_cast<GroupSlot*>(PagedArrayAt(State.groups, made));
  if (slot == nullptr) return 0;
  try {
    if (found == State.chains->end()) {
      State.chains->emplace(key, std::make_pair(made, made));
    } else {
      static_cast<GroupSlot*>(PagedArrayAt(State.groups, found->second.second))->nextAlike = made;
      found->second.second = made;
    }
  } catch (const std::bad_alloc&) {
    return 0;
  }
  *slot = GroupSlot{object, 0};
  return State.nextGroup++;
}

bool OwnCodeIsValue(const ObjectRecord* object) {
  return DragPropagationCode(object, 0, State.mode) == kDragValue;
}

void TreatRecompute(ObjectRecord* object, MotionAnalysisRecord* record) {
  if ((record->flags & kMotionRigid) != 0 && record->driver != nullptr) Mark(record->driver, nullptr, kTreatRecompute, 0);
  record->group = 0;
  record->driver = nullptr;
  record->flags = kMotionRecomputed | (record->flags & kMotionDraggedValue);
  MarkParentsByMask(object, CodeBit(kDragFollows) | CodeBit(kDragValue), kTreatDragged, 0, false);
  if (!State.failed) MarkParentsForRecomputation(object, record);
}

void TreatDragged(ObjectRecord* object, MotionAnalysisRecord* record) {
  const std::uint8_t* summary = State.summary;
  if (OwnCodeIsValue(object)) {
    MarkParentsByMask(object, CodeBit(kDragValue), kTreatDragged, 0, false);
    TreatRecompute(object, record);
    return;
  }
  if (summary[kDragSometimes] > kAllStatic || summary[kDragCentre] > kAllStatic || summary[kDragMeasured] > kAllStatic) {
    TreatRecompute(object, record);
    return;
  }
  if (summary[kDragFollows] != kNoParents) {
    MarkParentsByMask(object, CodeBit(kDragFollows), kTreatDragged, 0, false);
    TreatRecompute(object, record);
    return;
  }
  ObjectRecord* parent0 = ObjectParent(object, 0);
  if (summary[kDragPreImage] >= kMixed) {
    const MotionAnalysisRecord* parentRecord = parent0 != nullptr ? RecordOf(parent0) : nullptr;
    const bool drivesParent = parentRecord != nullptr && parentRecord->driver == object;
    if (!(summary[kDragPreImage] == kAllMoving && drivesParent)) {
      TreatRecompute(object, record);
      return;
    }
  }
  if (record->driver != nullptr) {
    Mark(record->driver, nullptr, kTreatRecompute, -1);
    record->driver = nullptr;
  }
  record->flags = kMotionRigid | kMotionCarrier | kMotionRecomputed;
  if (summary[kDragSometimes] == kNoParents && summary[kDragCentre] == kNoParents &&
      summary[kDragMeasured] == kNoParents) {
    record->flags |= kMotionKeepsParents;
  }
  record->group = 0;
  if (summary[kDragPreImage] == kNoParents) {
    record->flags |= kMotionDirect;
    return;
  }
  const std::int32_t group = GroupOf(object);
  if (group == 0) {
    State.failed = true;
    return;
  }
  MotionAnalysisRecord* parentRecord = EnsureRecord(parent0);
  if (parentRecord == nullptr) return;
  if (summary[kDragPreImage] == kAllStatic || parentRecord->group != group) {
    parentRecord->group = group;
    parentRecord->driver = object;
    MarkParentsByMask(object, CodeBit(kDragPreImage), kTreatRigid, group, false);
  }
}

void TreatRigid(ObjectRecord* object, MotionAnalysisRecord* record) {
  const std::uint8_t* summary = State.summary;
  if (!State.mixedGroups && summary[kDragFollows] == kNoParents && summary[kDragPreImage] == kNoParents &&
      summary[kDragSometimes] <= kAllStatic && summary[kDragCentre] <= kAllStatic &&
      summary[kDragMeasured] <= kAllStatic) {
    record->flags |= kMotionRigid;
    if (!OwnCodeIsValue(object)) {
      record->flags |= kMotionDirect;
    } else {
      MarkParentsByMask(object, CodeBit(kDragValue), kTreatRigid, record->group, false);
    }
    return;
  }
  if (summary[kDragCentre] >= kMixed || (summary[kDragSometimes] >= kMixed && summary[kDragPreImage] != kNoParents) ||
      State.mixedGroups) {
    TreatRecompute(object, record);
    return;
  }
  record->flags = record->group == 0 ? (kMotionRigid | kMotionRecomputed) : kMotionRigid;
  MarkParentsByMask(object, CodeBit(kDragFollows), kTreatRigid, record->group, false);
  if (State.failed) return;
  if (summary[kDragPreImage] == kAllStatic) {
    const std::int32_t group = GroupOf(object);
    if (group == 0) {
      State.failed = true;
      return;
    }
    MarkParentsByMask(object, CodeBit(kDragPreImage), kTreatRigid, group, false);
    record->progress = kRigidGroupProgress;
  }
  if (summary[kDragSometimes] >= kMixed) {
    MarkParentsByMask(object, CodeBit(kDragSometimes) | CodeBit(kDragCentre), kTreatRigid, record->group, false);
  } else if (summary[kDragCentre] >= kMixed) {
    MarkParentsByMask(object, CodeBit(kDragCentre), kTreatRigid, record->group, false);
  }
  const bool measuredAlike = summary[kDragMeasured] == kNoParents || summary[kDragMeasured] == kAllMoving;
  const bool sometimesOrCentre =
      summary[kDragSometimes] >= kMixed ||
      (summary[kDragSometimes] == kNoParents && (summary[kDragCentre] == kNoParents || summary[kDragCentre] >= kMixed));
  if (record->group == 0 && measuredAlike && sometimesOrCentre) record->flags |= kMotionKeepsParents;
  if (summary[kDragMeasured] >= kMixed) {
    MarkParentsByMask(object, CodeBit(kDragMeasured), kTreatRigid, record->group, false);
  }
}

void TreatParentMoved(ObjectRecord* object, MotionAnalysisRecord* record) {
  const std::uint8_t* summary = State.summary;
  if ((record->flags & kMotionRigid) != 0) {
    for (int code : {kDragSometimes, kDragCentre, kDragMeasured}) {
      if (summary[code] >= kMixed) {
        TreatRecompute(object, record);
        return;
      }
    }
    const std::uint32_t count = ParentCount(object);
    for (std::uint32_t slot = 0; slot < count; ++slot) {
      const ObjectRecord* parent = ObjectParent(object, slot);
      const MotionAnalysisRecord* parentRecord = RecordOf(parent);
      if (parentRecord == nullptr || SlotCode(object, slot, parent, State.mode) != kDragFollows) continue;
      if (parentRecord->group != record->group || (parentRecord->flags & kMotionRigid) == 0) {
        TreatRecompute(object, record);
        return;
      }
    }
    if (summary[kDragPreImage] != kNoParents) {
      const std::int32_t group = GroupOf(object);
      if (group == 0) {
        State.failed = true;
        return;
      }
      const MotionAnalysisRecord* parentRecord = RecordOf(ObjectParent(object, 0));
      if (parentRecord == nullptr || parentRecord->group != group) {
        TreatRecompute(object, record);
        return;
      }
    }
  } else if ((record->flags & (kMotionRecomputed | kMotionKeepsParents)) == kMotionRecomputed) {
    MarkParentsForRecomputation(object, record);
  }
  if ((record->flags & kMotionDraggedValue) != 0) {
    if ((record->flags & kMotionDependent) == 0) record->progress &= ~kChildrenMarked;
    record->flags |= kMotionDependent;
  }
}

void Treat(ObjectRecord* object, std::uint8_t treatment) {
  MotionAnalysisRecord* record = RecordOf(object);
  if (!InResult(record)) {
    AppendToResult(record);
    if (treatment != kTreatInitial) record->flags |= kMotionDependent;
  }
  ComputeParentSummary(object, record);
  switch (treatment) {
    case kTreatDragged: TreatDragged(object, record); break;
    case kTreatRigid: TreatRigid(object, record); break;
    case kTreatParentMoved: TreatParentMoved(object, record); break;
    case kTreatRecompute: TreatRecompute(object, record); break;
    default: break;
  }
  if (State.failed || record->flags == kMotionDraggedValue || (record->progress & kChildrenMarked) != 0 ||
      IsIndependentCalculation(object)) {
    return;
  }
  for (std::int32_t i = PointerListLength(object->children) - 1; i >= 0 && !State.failed; --i) {
    auto* child = static_cast<ObjectRecord*>(PointerListAt(object->children, i));
    const std::uint8_t code = DragCodeForParent(object, child, State.mode);
    if (code == kDragNone) continue;
    Mark(child, object, kTreatParentMoved, code == kDragFollows ? record->group : -1);
  }
  record->progress |= kChildrenMarked;
}

bool WaitsForParent(const ObjectRecord* object) {
  const std::uint32_t count = ParentCount(object);
  for (std::uint32_t i = 0; i < count; ++i) {
    const MotionAnalysisRecord* parent = RecordOf(ObjectParent(object, i));
    if (parent != nullptr && parent->flags != kMotionDraggedValue && (parent->progress & kEmitted) == 0) return true;
  }
  return false;
}

constexpr std::uint16_t kMoveFlags = kMotionRigid | kMotionDirect | kMotionCarrier;

// The update plan in dependency order; the number of entries that move or are dragged values
// goes to moving. Null when out of memory.
UpdatePlanEntry* BuildUpdatePlan(std::int32_t* moving) {
  auto* plan = AllocCoreRecords<UpdatePlanEntry>(State.recordsUsed + 1, 0);
  *moving = 0;
  if (plan == nullptr) return nullptr;
  std::int32_t emitted = 0;
  const auto emit = [&](MotionAnalysisRecord* record) {
    plan[emitted++] = UpdatePlanEntry{record->object, record->flags};
    if ((record->flags & (kMoveFlags | kMotionDraggedValue)) != 0) ++*moving;
    record->progress |= kEmitted;
  };
  // Rounds over the records still waiting, each emitting those whose moving parents are out.
  // The result list is consumed; a round that could emit nothing emits its first record, so
  // that a parent outside the list cannot stall the plan.
  MotionAnalysisRecord* waiting = State.resultHead;
  while (waiting != nullptr) {
    bool progressed = false;
    for (MotionAnalysisRecord** link = &waiting; *link != nullptr;) {
      MotionAnalysisRecord* record = *link;
      if (WaitsForParent(record->object)) {
        link = &record->resultNext;
        continue;
      }
      emit(record);
      *link = record->resultNext;
      progressed = true;
    }
    if (!progressed) {
      emit(waiting);
      waiting = waiting->resultNext;
    }
  }
  State.resultHead = nullptr;
  State.resultTail = nullptr;
  plan[emitted] = UpdatePlanEntry{nullptr, 0};
  return plan;
}

// Move records for the plan's moving entries, children first, each following the moved child
// it is driven by; records that nobody follows and that are not moved directly are pruned.
MoveRecord* BuildMoveList(UpdatePlanEntry* plan, std::int32_t moving) {
  auto* list = AllocCoreRecords<MoveRecord>(moving + 1, kMemoryZeroFill);
  if (list == nullptr) return nullptr;
  std::int32_t last = -1;
  for (std::int32_t i = 0; plan[i].object != nullptr; ++i) {
    // A dragged value moves directly and carries its own motion; it keeps its recompute bit,
    // so that its value follows parents that move with it.
    if ((plan[i].flags & kMotionDraggedValue) != 0) {
      plan[i].flags = kMotionDraggedValue | kMotionCarrier | kMotionDirect | (plan[i].flags & kMotionDependent);
    }
    if ((plan[i].flags & kMoveFlags) != 0) last = i;
  }
  // Each object's place in the list, once it has one, is kept in its analysis record: a record
  // follows the child of its object placed last before it, found through the object's children
  // rather than a search back through every record placed so far.
  std::int32_t count = 0;
  for (std::int32_t i = last; i >= 0; --i) {
    if ((plan[i].flags & kMoveFlags) == 0) continue;
    MoveRecord& move = list[count];
    move.object = plan[i].object;
    move.flags = plan[i].flags;
    move.follows = -1;
    if ((move.flags & kMotionCarrier) == 0) {
      std::uint32_t childCount = 0;
      auto** children = reinterpret_cast<ObjectRecord**>(PointerListItems(move.object->children, &childCount));
      for (std::uint32_t c = 0; c < childCount; ++c) {
        const MotionAnalysisRecord* child = RecordOf(children[c]);
        if (child != nullptr && child->moveIndex > move.follows) move.follows = child->moveIndex;
      }
      if (move.follows >= 0) {
        MoveRecord& followed = list[move.follows];
        ++followed.followerCount;
        move.groupsDiffer = RecordOf(followed.object)->group != RecordOf(move.object)->group ? 1 : 0;
      }
    }
    RecordOf(move.object)->moveIndex = count;
    ++count;
  }
  // Followers stand after the record they follow, so one pass from the end sees every record
  // after all of its followers have been settled: a record nothing follows that does not move
  // directly goes, and the one it followed may then go too. The records kept close up in one
  // pass, their links to the records they follow renumbered.
  // One entry for each moving object: a drag of everything has one for each object.
  CoreVector<std::int32_t> kept;
  try {
    kept.resize(static_cast<std::size_t>(count), 0);
  } catch (const std::bad_alloc&) {
    FreeCoreMemory(list);
    return nullptr;
  }
  for (std::int32_t i = count - 1; i >= 0; --i) {
    const MoveRecord& move = list[i];
    if (move.followerCount != 0 || (move.flags & kMotionDirect) != 0) {
      kept[static_cast<std::size_t>(i)] = 1;
      continue;
    }
    if (move.follows >= 0) --list[move.follows].followerCount;
  }
  std::int32_t at = 0;
  for (std::int32_t i = 0; i < count; ++i) {
    if (kept[static_cast<std::size_t>(i)] == 0) continue;
    // A kept record's place before the close-up is where the ones after it find it again.
    const std::int32_t place = at;
    list[at] = list[i];
    if (list[at].follows >= 0) list[at].follows = kept[static_cast<std::size_t>(list[at].follows)] - 1;
    kept[static_cast<std::size_t>(i)] = place + 1;
    ++at;
  }
  list[at] = MoveRecord{};
  return list;
}

void StartAnalysis(std::int32_t mode) {
  State = Analysis{};
  State.mode = mode;
  State.nextGroup = 1;
  State.blocks = NewPagedArray(sizeof(MotionAnalysisRecord*), kBlockPagesExpected, kBlockPageSize, kMemoryZeroFill);
  State.groups = NewPagedArray(sizeof(GroupSlot), kGroupsExpected, kGroupPageSize, kMemoryZeroFill);
  State.chains = new (std::nothrow) GroupChains();
  if (State.blocks == nullptr || State.groups == nullptr || State.chains == nullptr) State.failed = true;
}

// Clears the scratch field of every object that got a record and frees the records and arrays.
void EndAnalysis() {
  if (State.blocks != nullptr) {
    for (std::int32_t i = 0; i < State.recordsUsed; i += kMotionRecordsPerBlock) {
      auto* slot = static_cast<MotionAnalysisRecord**>(PagedArrayAt(State.blocks, i / kMotionRecordsPerBlock));
      if (slot == nullptr || *slot == nullptr) continue;
      const std::int32_t inBlock = std::min(kMotionRecordsPerBlock, State.recordsUsed - i);
      for (std::int32_t k = 0; k < inBlock; ++k) (*slot)[k].object->motionScratch = nullptr;
      FreeCoreMemory(*slot);
    }
  }
  FreePagedArray(State.blocks);
  FreePagedArray(State.groups);
  delete State.chains;
  State = Analysis{};
}

}  // namespace

std::uint8_t DragPropagationCode(const ObjectRecord* object, std::uint32_t slot, std::int32_t mode) {
  const ConstructionRow row = ActiveRules->construction(object->constructionIndex);
  if (row.drag == nullptr) return kDragNone;
  const int slotIndex = static_cast<int>(std::min<std::uint32_t>(slot, kDragSlotCount - 1));
  return static_cast<std::uint8_t>(row.drag->At(std::clamp(mode, 0, kDragModeCount - 1), slotIndex));
}

std::uint8_t DragCodeForParent(const ObjectRecord* parent, const ObjectRecord* child, std::int32_t mode) {
  const std::uint32_t count = ParentCount(child);
  for (std::uint32_t slot = 0; slot < count; ++slot) {
    if (ObjectParent(child, slot) != parent) continue;
    const std::uint8_t code = SlotCode(child, slot, parent, mode);
    if (code != kDragNone) return code;
  }
  return kDragNone;
}

std::int32_t AnalyzeMotionDependencies(ObjectRecord* roots, std::int32_t mode, MoveRecord** moveList,
                                       UpdatePlanEntry** plan) {
  *moveList = nullptr;
  *plan = nullptr;
  StartAnalysis(mode);
  for (ObjectRecord* root = roots; root != nullptr && !State.failed; root = root->chainLink) {
    Mark(root, nullptr, kTreatInitial, 0);
  }
  while (!State.failed && State.queueHead != nullptr) {
    MotionAnalysisRecord* record = TakeQueueHead();
    const std::uint8_t treatment = record->pending;
    record->pending = kTreatNone;
    Treat(record->object, treatment);
  }
  if (!State.failed) {
    std::int32_t moving = 0;
    *plan = BuildUpdatePlan(&moving);
    if (*plan != nullptr) {
      *moveList = BuildMoveList(*plan, moving);
      if (*moveList == nullptr) {
        FreeCoreMemory(*plan);
        *plan = nullptr;
      }
    }
  }
  EndAnalysis();
  return *plan != nullptr ? 1 : 0;
}

bool PlanDependentUpdate(ObjectRecord* roots, UpdatePlanEntry** plan) {
  *plan = nullptr;
  StartAnalysis(kDragTranslate);
  std::int32_t count = 0;
  for (ObjectRecord* root = roots; root != nullptr && !State.failed; root = root->chainLink) {
    MotionAnalysisRecord* record = RecordOf(root);
    if (record == nullptr) {
      record = EnsureRecord(root);
      if (record == nullptr) break;
      ++count;
    }
    record->flags = kMotionDirect | kMotionCarrier;
  }
  // The object list is in dependency order, so one pass over it reaches every descendant that
  // is linked to a marked parent by a code other than kDragNone.
  SketchRecord* sketch = CurrentSketch;
  for (ObjectRecord* object = sketch->firstObject; object != nullptr && !State.failed; object = object->next) {
    MotionAnalysisRecord* record = RecordOf(object);
    if (record != nullptr && (record->flags & kMotionDependent) != 0) continue;
    const std::uint32_t parentCount = ParentCount(object);
    for (std::uint32_t slot = 0; slot < parentCount; ++slot) {
      const ObjectRecord* parent = ObjectParent(object, slot);
      if (RecordOf(parent) == nullptr || DragCodeForParent(parent, object, kDragTranslate) == kDragNone) continue;
      if (record == nullptr) {
        record = EnsureRecord(object);
        if (record == nullptr) break;
        ++count;
      }
      record->flags |= kMotionDependent;
      break;
    }
  }
  if (!State.failed) *plan = AllocCoreRecords<UpdatePlanEntry>(count + 1, 0);
  std::int32_t emitted = 0;
  if (*plan != nullptr) {
    for (ObjectRecord* object = sketch->firstObject; object != nullptr; object = object->next) {
      const MotionAnalysisRecord* record = RecordOf(object);
      if (record != nullptr) (*plan)[emitted++] = UpdatePlanEntry{object, record->flags};
    }
    (*plan)[emitted] = UpdatePlanEntry{nullptr, 0};
  }
  EndAnalysis();
  return *plan != nullptr;
}
