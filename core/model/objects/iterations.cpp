/*
 * Keeps the bookkeeping of iteration rules and of the images they produce: how many levels and
 * records a depth means, which records a visitor sees, how settings are stored, and who owns the
 * buffers. A rule's depth and map count decide the order of records in an image's buffer, so the
 * walks read both objects together. Recomputing, hit testing and drawing are forwarded to a table
 * of routines that has to be installed first. An image recompute leaves its outcome in the image's
 * record, and a later update step publishes it.
 */
#include "core/model/objects/iterations.h"

#include <cmath>
#include <cstddef>
#include <cstring>
#include <limits>

#include "core/foundation/core_state_registry.h"
#include "core/foundation/little_endian.h"
#include "core/foundation/memory.h"
#include "core/model/objects/construction_tables.h"
#include "core/model/objects/object_categories.h"
#include "core/model/objects/object_classes.h"
#include "core/model/objects/points.h"
#include "core/model/sketch/object_record.h"
#include "core/model/sketch/preferences.h"
#include "core/model/transfer/class_data_transfer.h"
#include "core/model/transfer/versioned_record_transfer.h"

// InitIteration copies the settings over the start of the record in one block, so a field at a
// different offset would be filled with another field's bytes.
static_assert(offsetof(IterationRecord, preImageCount) == offsetof(IterationSettings, preImageCount) &&
                  offsetof(IterationRecord, mapCount) == offsetof(IterationSettings, mapCount) &&
                  offsetof(IterationRecord, depth) == offsetof(IterationSettings, depth) &&
                  offsetof(IterationRecord, finalOnly) == offsetof(IterationSettings, finalOnly) &&
                  offsetof(IterationRecord, randomLocations) == offsetof(IterationSettings, randomLocations) &&
                  offsetof(IterationRecord, seed) == offsetof(IterationSettings, seed),
              "a rule's record begins with its settings");

namespace {

// Null until SetIterationClassRoutines is called; every forwarding function below tests it first.
const IterationClassRoutines* Installed = nullptr;
CORE_STATE(Installed);

constexpr std::int32_t kValueSlotCategory = kMeasurementCategory;

}  // namespace

IterationRecord* IterationData(ObjectRecord* rule) { return ObjectClassData<IterationRecord>(rule); }
const IterationRecord* IterationData(const ObjectRecord* rule) { return ObjectClassData<IterationRecord>(rule); }
IteratedImageRecord* IteratedImageData(ObjectRecord* image) { return ObjectClassData<IteratedImageRecord>(image); }
const IteratedImageRecord* IteratedImageData(const ObjectRecord* image) {
  return ObjectClassData<IteratedImageRecord>(image);
}

// Sums m + m^2 + ... + m^depth, one term for each level: depth 3 with 2 maps gives 2 + 4 + 8 = 14.
// The total sticks at the largest 32-bit value instead of wrapping, and the early return keeps the
// 64-bit product from overflowing.
std::uint32_t IterationImageCount(std::int32_t depth, std::int32_t mapCount) {
  if (depth <= 0) return 0;
  if (mapCount <= 1) return static_cast<std::uint32_t>(depth);
  constexpr std::uint64_t kMost = std::numeric_limits<std::uint32_t>::max();
  const auto m = static_cast<std::uint64_t>(mapCount);
  std::uint64_t level = 1;
  std::uint64_t total = 0;
  for (std::int32_t k = 1; k <= depth; ++k) {
    level *= m;
    total += level;
    if (level >= kMost || total >= kMost) return static_cast<std::uint32_t>(kMost);
  }
  return static_cast<std::uint32_t>(total);
}

// At least 1, so a zero or negative preference cannot turn every depth into 0.
std::int32_t IterationSampleMaximum() {
  const std::int32_t maximum = Preferences.maximumIterationSamples;
  return maximum > 0 ? maximum : 1;
}

// With several maps the depth drops until the whole tree fits the sample maximum. For a maximum of
// 100 and 3 maps, depth 4 needs 120 images and so becomes 3, which needs 39. It stops at 1 even
// when the first level alone exceeds the maximum.
std::int32_t LimitIterationDepth(std::int32_t depth, std::int32_t mapCount) {
  if (depth <= 0) return 0;
  const std::int32_t maximum = IterationSampleMaximum();
  if (mapCount <= 1) return depth < maximum ? depth : maximum;
  // Capping the levels first also bounds the number of rounds the loop below can take.
  if (depth > kMostMultiMapLevels) depth = kMostMultiMapLevels;
  while (depth > 1 && IterationImageCount(depth, mapCount) > static_cast<std::uint32_t>(maximum)) --depth;
  return depth;
}

// The fraction is dropped, so 3.9 gives 3, while negative, infinite and undefined values give 0.
// Only the level count is limited here; the size of the tree is LimitIterationDepth's concern.
std::int32_t IterationDepthFromValue(bool defined, double value, std::int32_t mapCount) {
  if (!defined || !std::isfinite(value) || !(value >= 0)) return 0;
  const double maximum = IterationSampleMaximum();
  double depth = std::trunc(value);
  // Limited while still a double, since a huge value would not fit the integer cast at the end.
  if (depth > maximum) depth = maximum;
  if (mapCount >= 2 && depth > kMostMultiMapLevels) depth = kMostMultiMapLevels;
  return static_cast<std::int32_t>(depth);
}

// With 2 pre-images and 3 maps this is (3 + 1) * 2 = 8 parents, or 9 when a depth value stands in
// front of them.
std::uint32_t IterationLeadingParents(const ObjectRecord* rule) {
  const IterationRecord* data = IterationData(rule);
  const std::uint32_t n = data->preImageCount;
  const std::uint32_t m = data->mapCount;
  return (m + 1) * n + (rule->constructionIndex == IterationRuleToDepthConstruction ? 1u : 0u);
}

namespace {

std::uint32_t FirstPreImageSlot(const ObjectRecord* rule) {
  return rule->constructionIndex == IterationRuleToDepthConstruction ? 1u : 0u;
}

}  // namespace

// Within the leading slots the category follows the parent now in the slot: a point asks for a
// point, anything else, or an empty slot, for a value. Slots outside that range accept the general
// object category.
std::int32_t IterationParentCategory(const ObjectRecord* rule, std::int32_t slot) {
  const std::uint32_t first = FirstPreImageSlot(rule);
  if (first == 1 && slot == 0) return kValueSlotCategory;
  const IterationRecord* data = IterationData(rule);
  const std::uint32_t leading = (std::uint32_t{data->mapCount} + 1) * data->preImageCount + first;
  if (slot < 0 || static_cast<std::uint32_t>(slot) >= leading) return kObjectCategory;
  const ObjectRecord* object = ObjectParent(rule, static_cast<std::uint32_t>(slot));
  return object != nullptr && object->objectClass == kPointClass ? kPointCategory : kValueSlotCategory;
}

namespace {

// The index is 64 bits wide so that the jumps of the tree walk are compared before they could
// wrap.
bool RecordInBuffer(const IteratedImageRecord* data, std::uint64_t index) { return index < data->recordCount; }

const std::uint8_t* RecordAt(const IteratedImageRecord* data, std::uint64_t index) {
  return data->records + index * data->recordSize;
}

// The last level of an m-map tree in pre-order. Digits 1..depth-1 name the path to the parent of
// the current group of m leaves; digit 0 is the stop. After a group the last digit grows,
// carrying leftward; a carry that stops at digit j means the next group lies depth - j records
// on (the new node at level j and its first children down to the leaves' parents).
void WalkLastLevel(const IteratedImageRecord* data, std::int32_t depth, std::uint32_t m, IterationRecordVisit visit,
                   void* user) {
  // For depth 3 and 2 maps the leaves lie at 2, 3, 5, 6, 9, 10, 12 and 13. After 3 the index is 4
  // and digit 2 grows, adding 1; after 6 it is 7 and the carry stops at digit 1, adding 2.
  std::uint32_t digits[kMostMultiMapLevels + 1] = {};
  digits[0] = m;
  std::uint64_t index = static_cast<std::uint64_t>(depth) - 1;
  std::uint32_t handedOut = 0;
  for (;;) {
    for (std::uint32_t i = 0; i < m; ++i, ++index) {
      // A buffer shorter than the rule's tree ends the walk here instead of being read past its
      // end.
      if (!RecordInBuffer(data, index)) return;
      if (!visit(user, RecordAt(data, index), handedOut++)) return;
    }
    // With one level there is no digit to carry through: the first group was all of it.
    std::int32_t j = depth - 1;
    while (j >= 1) {
      if (++digits[j] < m) break;
      digits[j] = 0;
      --j;
    }
    if (j < 1) return;
    index += static_cast<std::uint64_t>(depth - j);
  }
}

}  // namespace

// Parent 1 of an image is its rule, whose settings choose between all records in buffer order and
// those of the last level only. A visitor ends the walk by returning false.
void ForEachIterationRecord(ObjectRecord* image, IterationRecordVisit visit, void* user) {
  const IteratedImageRecord* data = IteratedImageData(image);
  if (data->records == nullptr || data->recordSize == 0) return;
  const ObjectRecord* rule = ObjectParent(image, 1);
  if (rule == nullptr || rule->objectClass != kIterationRuleClass) return;
  const IterationRecord* iteration = IterationData(rule);
  const std::int32_t depth = iteration->depth;
  if (depth <= 0) return;
  const std::uint32_t m = iteration->mapCount > 0 ? iteration->mapCount : 1;
  if (iteration->finalOnly == 0) {
    // The buffer and the rule are sized separately, so the smaller count keeps the walk inside
    // both.
    const std::uint32_t count = data->recordCount < iteration->imageCount ? data->recordCount : iteration->imageCount;
    for (std::uint32_t i = 0; i < count; ++i) {
      if (!visit(user, RecordAt(data, i), i)) return;
    }
    return;
  }
  if (m == 1) {
    const auto last = static_cast<std::uint32_t>(depth - 1);
    // A single map stores one record per level, so depth 5 ends at index 4. The visitor receives
    // that index as its number, whereas the tree walk numbers the leaves from 0.
    if (RecordInBuffer(data, last)) visit(user, RecordAt(data, last), last);
    return;
  }
  // The digit array in WalkLastLevel has room for this many levels and no more.
  if (depth > kMostMultiMapLevels) return;
  WalkLastLevel(data, depth, m, visit, user);
}

namespace {

struct SampleWalkState {
  bool (*visit)(const std::uint8_t* record, void* state);
  void* state;
  bool stopped;
};

// Turns the answer round: the wrapped visitor returns true to stop, while ForEachIterationRecord
// stops on false.
bool VisitForSampleWalk(void* user, const std::uint8_t* record, std::uint32_t) {
  auto* walk = static_cast<SampleWalkState*>(user);
  if (walk->visit(record, walk->state)) {
    walk->stopped = true;
    return false;
  }
  return true;
}

}  // namespace

// True means that the visitor stopped the walk; running out of records, or having none, gives
// false.
bool WalkIteratedImageRecords(void* image, bool (*visit)(const std::uint8_t* record, void* state), void* state) {
  SampleWalkState walk{visit, state, false};
  ForEachIterationRecord(static_cast<ObjectRecord*>(image), VisitForSampleWalk, &walk);
  return walk.stopped;
}

// The record is cleared without freeing anything, so it must not own path parameters yet. A null
// rule counts as success, null settings as failure.
bool InitIteration(ObjectRecord* rule, void* settings) {
  if (rule == nullptr) return true;
  if (settings == nullptr) return false;
  IterationRecord* data = IterationData(rule);
  std::memset(data, 0, sizeof *data);
  std::memcpy(data, settings, sizeof(IterationSettings));
  if (data->mapCount == 0) data->mapCount = 1;
  // The order matters: the map count is made at least 1 first, the depth is limited by it, and the
  // image count is taken from the limited depth.
  data->depth = LimitIterationDepth(data->depth, data->mapCount);
  data->imageCount = IterationImageCount(data->depth, data->mapCount);
  return true;
}

// Pointer and size are cleared together so that nothing later takes the freed block for a live
// one.
void FreeIterationPathParameters(ObjectRecord* rule) {
  IterationRecord* data = IterationData(rule);
  FreeCoreMemory(data->pathParameters);
  data->pathParameters = nullptr;
  data->pathParametersSize = 0;
}

// The stored record, little-endian:
//   0 u16 depth in older documents (0 when written)   2 u16 random locations   4 u16 final only
//   6 u16 pre-images   8 u16 maps   10 u16 reserved   12 u32 seed   16 u32 depth (0: the u16 at 0)
//   20 u32 reserved
void EncodeIterationRecord(const IterationSettings& settings, std::uint8_t* record) {
  // Clearing first gives the reserved fields and the old 16-bit depth their zeros. A depth of 0
  // therefore reads back as 0 through either field.
  std::memset(record, 0, kIterationRecordSize);
  PutLittleU16(record + 2, settings.randomLocations != 0 ? 1 : 0);
  PutLittleU16(record + 4, settings.finalOnly != 0 ? 1 : 0);
  PutLittleU16(record + 6, settings.preImageCount);
  PutLittleU16(record + 8, settings.mapCount);
  PutLittleU32(record + 12, settings.seed);
  PutLittleU32(record + 16, static_cast<std::uint32_t>(settings.depth > 0 ? settings.depth : 0));
}

// A short record leaves the settings untouched; a longer one is still read, and the result code
// reports the extra length.
[[nodiscard]] ResultCode DecodeIterationRecord(const std::uint8_t* record, std::uint32_t available, IterationSettings* settings) {
  if (available < kIterationRecordSize) return kStoredRecordDamaged;
  IterationSettings read{};
  read.randomLocations = GetLittleU16(record + 2) != 0 ? 1 : 0;
  read.finalOnly = GetLittleU16(record + 4) != 0 ? 1 : 0;
  read.preImageCount = GetLittleU16(record + 6);
  read.mapCount = GetLittleU16(record + 8);
  read.seed = GetLittleU32(record + 12);
  std::uint32_t depth = GetLittleU32(record + 16);
  // An older record with 5 at offset 0 and 0 at offset 16 yields depth 5.
  if (depth == 0) depth = GetLittleU16(record);
  // A depth beyond what any limit allows is cut here; the init applies the real limits.
  read.depth = depth > 0x7FFFFFFFu ? 0x7FFFFFFF : static_cast<std::int32_t>(depth);
  *settings = read;
  return available > kIterationRecordSize ? kStoredRecordLonger : kResultSuccess;
}

namespace {

// Both sides meet in an IterationSettings value, so one routine serves every pairing of object and
// stream form. Only settings pass through, which keeps the path parameter buffer with its own
// rule.
[[nodiscard]] ResultCode ConvertIterationRecord(void* destination, const void* source, std::int32_t intoObject,
                                                std::int32_t fromObject, TransferBlock*) {
  IterationSettings settings{};
  if (fromObject != 0) {
    std::memcpy(&settings, source, sizeof settings);
  } else {
    // Lengths were checked before: the source holds a whole record.
    (void)DecodeIterationRecord(static_cast<const std::uint8_t*>(source), kIterationRecordSize, &settings);
  }
  if (intoObject != 0) {
    std::memcpy(destination, &settings, sizeof settings);
  } else {
    EncodeIterationRecord(settings, static_cast<std::uint8_t*>(destination));
  }
  return kResultSuccess;
}

}  // namespace

[[nodiscard]] ResultCode TransferIterationRecord(TransferBlock* block) {
  ResultCode result = kResultSuccess;
  if (block->operation == kTransferCopy && block->source.kind == kTransferSideStream) {
    if (CheckTransferSize(block, &result, kIterationRecordSize, kIterationRecordSize)) return result;
  }
  // Encoding clears and fills a whole record, so a shorter destination is turned away before
  // anything is written.
  if (block->operation == kTransferCopy && block->destination.kind != kTransferSideObject &&
      block->destination.length >= 0 && static_cast<std::uint32_t>(block->destination.length) < kIterationRecordSize) {
    return kStoredRecordDamaged;
  }
  RaiseResult(&result, TransferVersionedRecord(block, sizeof(ObjectRecord), kIterationRecordSize,
                                               sizeof(IterationSettings), ConvertIterationRecord));
  return result;
}

// The cursor points into the same block and has to be reset with it.
void FreeIteratedImage(ObjectRecord* image) {
  IteratedImageRecord* data = IteratedImageData(image);
  FreeCoreMemory(data->records);
  data->records = nullptr;
  data->cursor = nullptr;
  data->recordCount = 0;
}

// On failure the record's fields stay as they were, because they are assigned only after the
// memory has been obtained.
bool ResizeIteratedImage(ObjectRecord* image, std::uint32_t count) {
  IteratedImageRecord* data = IteratedImageData(image);
  // Every recompute applies its depth again; a buffer of the right size stays as it is.
  if (data->records != nullptr && data->recordCount == count) return true;
  // The extra byte gives a count of 0 a real block too, so records is not null and the next call
  // for 0 returns early.
  const std::uint64_t bytes = std::uint64_t{data->recordSize} * count + 1;
  if (bytes > std::numeric_limits<std::size_t>::max() / 2) return false;
  void* block = data->records;
  if (block == nullptr) {
    block = AllocCoreMemory(static_cast<std::size_t>(bytes), kMemoryNoCushion);
    if (block == nullptr) return false;
  } else if (!ReallocCoreMemory(&block, static_cast<std::size_t>(bytes), false)) {
    return false;
  }
  data->records = static_cast<std::uint8_t*>(block);
  // Reallocation may move the block, so the cursor goes back to its start.
  data->cursor = data->records;
  data->recordCount = count;
  return true;
}

// Publishes the outcome of a recompute once: the stale flag lets it through and is then cleared,
// so further updates leave the object's defined state and bounds alone.
void TakeIterationResult(ObjectRecord* image, ObjectRecord**) {
  IteratedImageRecord* data = IteratedImageData(image);
  if (data->stale == 0) return;
  image->defined = data->hasImage != 0 ? 1 : 0;
  image->bounds = data->imageBounds;
  data->stale = 0;
}

// The rule's class is tested before its data is read, as && evaluates from left to right.
bool IsSingleMapPointImage(const ObjectRecord* image) {
  if (image == nullptr || image->objectClass != kIteratedImageClass) return false;
  const ObjectRecord* source = ObjectParent(image, 0);
  const ObjectRecord* rule = ObjectParent(image, 1);
  return source != nullptr && rule != nullptr && source->objectClass == kPointClass &&
         rule->objectClass == kIterationRuleClass && IterationData(rule)->mapCount == 1;
}

// The point becomes undefined unless its parent is a single-map image of a point with a defined
// terminal position.
void UpdateIterationTerminalPoint(ObjectRecord* point, ObjectRecord** parents) {
  ObjectRecord* image = parents[0];
  if (!IsSingleMapPointImage(image) || IteratedImageData(image)->terminalDefined == 0) {
    point->defined = 0;
    return;
  }
  const IteratedImageRecord* data = IteratedImageData(image);
  SetPointPosition(point, RealPoint{data->terminalX, data->terminalY}, 1, nullptr);
}

// The table is kept by pointer and must outlive its use; the previous one is returned so that a
// caller can put it back.
const IterationClassRoutines* SetIterationClassRoutines(const IterationClassRoutines* routines) {
  const IterationClassRoutines* previous = Installed;
  Installed = routines;
  return previous;
}

// Without installed routines the rule keeps its present state.
void RecomputeIterationRule(ObjectRecord* rule, ObjectRecord** parents) {
  if (Installed != nullptr) Installed->recompute(rule, parents);
}

void UpdateIterationDepthFromParameter(ObjectRecord* rule, ObjectRecord** parents) {
  if (Installed != nullptr) Installed->recomputeFromParameter(rule, parents);
}

// A null image succeeds even with no routines installed, but a real one then fails.
bool InitIteratedImage(ObjectRecord* image, void* settings) {
  if (image == nullptr) return true;
  return Installed != nullptr && Installed->initImage(image, settings);
}

bool HitTestIteratedImage(ShortPoint probe, ObjectRecord* image) {
  return Installed != nullptr && Installed->hitTest(probe, image);
}

bool IteratedImageInRect(const ShortRect* rect, ObjectRecord* image) {
  return Installed != nullptr && Installed->inRect(rect, image);
}

void ScaledDrawIteratedImage(DrawingPort* port, ObjectRecord* image) {
  if (Installed != nullptr) Installed->scaledDraw(port, image);
}
