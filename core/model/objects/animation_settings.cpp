/*
 * Maintains one animation settings record per target of a button, in the button's data block and
 * in the order of its parents. The block has two layouts: full records, and a compact one with a
 * single word per target for section versions up to 3. InitAnimationSettings brings either layout
 * to full records that match the current targets, and AnimationSettingsOf reads only those.
 * Writing to an old section goes the other way, through a temporary compact block. New targets
 * start from defaults, which a registered parameter source can refine.
 */
#include "core/model/objects/animation_settings.h"

#include <cmath>
#include <cstring>

#include "core/foundation/core_state_registry.h"
#include "core/foundation/little_endian.h"
#include "core/foundation/pointer_list.h"
#include "core/model/objects/object_categories.h"
#include "core/model/objects/object_classes.h"
#include "core/model/objects/object_data_transfer.h"
#include "core/model/sketch/object_record.h"

namespace {

constexpr double kSpeedOfIndex[] = {1, 3, 5};
constexpr std::uint32_t kCompactFlagMask = 0xF0000000u;
constexpr std::uint32_t kCompactSpeedMask = 0x3u;
constexpr std::int32_t kCompactFormLastVersion = 3;

std::uint32_t TargetCount(const ObjectRecord* button) { return PointerListLength(button->parents); }

std::uint8_t* DataBytes(PointerList data) { return reinterpret_cast<std::uint8_t*>(PointerListData(data)); }

// A zeroed data block of the given count of 4-byte units.
bool NewDataBlock(std::uint32_t units, PointerList* block) {
  *block = 0;
  if (!PointerListNew(units, units, block)) return false;
  std::memset(DataBytes(*block), 0, units * sizeof(PoolWord));
  return true;
}

std::uint32_t UnitKindOfCategory(std::int32_t category) {
  if (category == kAngleParameterCategory) return kAnimateUnitAngle;
  if (category == kDistanceParameterCategory) return kAnimateUnitDistance;
  return kAnimateUnitNone;
}

// Distance and angle parameters are parameters too, though their categories descend from the
// measurements they stand for.
bool IsParameter(const ObjectRecord* target) {
  if (target == nullptr) return false;
  return CategoryIsA(target->category, kParameterCategory) || CategoryIsA(target->category, kDistanceParameterCategory) ||
         CategoryIsA(target->category, kAngleParameterCategory);
}

// Moves 32-bit words between memory and a stream record in the document byte order.
std::int32_t CopyDataWords(void* destination, const void* source, std::int32_t length, std::int32_t towardsMemory) {
  auto* to = static_cast<std::uint8_t*>(destination);
  const auto* from = static_cast<const std::uint8_t*>(source);
  std::int32_t i = 0;
  for (; i + 4 <= length; i += 4) {
    std::uint32_t word;
    if (towardsMemory != 0) {
      word = GetLittleU32(from + i);
      std::memcpy(to + i, &word, 4);
    } else {
      std::memcpy(&word, from + i, 4);
      PutLittleU32(to + i, word);
    }
  }
  // A tail shorter than a word has no byte order to convert: with a length of 10, two words are
  // converted and the last 2 bytes are copied as they are.
  for (; i < length; ++i) to[i] = from[i];
  return length;
}

bool UsesCompactForm(const TransferBlock* block) {
  // The stream may be either side; the destination is preferred, and the kind is tested again
  // below because neither may be one.
  const TransferSide& stream = block->destination.kind == kTransferSideStream ? block->destination : block->source;
  return stream.kind == kTransferSideStream && stream.sectionVersion <= kCompactFormLastVersion;
}

// Writes the compact form: the words are put in a block of their own, which stands in for the
// object's data while the common writer frames it.
[[nodiscard]] ResultCode WriteCompactSettings(TransferBlock* block) {
  ObjectRecord* button = block->source.object;
  const std::uint32_t targets = TargetCount(button);
  for (std::uint32_t i = 0; i < targets; ++i) {
    // The compact word has no room for a range or a unit, so a button with a target that is
    // missing or not a point is left out. This also applies to the size query, which comes after
    // the test.
    if (ObjectParent(button, i) == nullptr || ObjectParent(button, i)->objectClass != kPointClass) return kObjectsLeftOut;
  }
  const std::uint32_t length = kObjectDataUnit * targets;
  if (block->operation == kTransferSizeQuery) {
    block->destination.length = static_cast<std::int32_t>(length + kObjectDataPrefixSize);
    return kResultSuccess;
  }
  PointerList compact = 0;
  if (!NewDataBlock(targets, &compact)) return kResultOutOfMemory;
  for (std::uint32_t i = 0; i < targets; ++i) {
    const AnimationSettingsRecord* record = AnimationSettingsOf(button, i);
    // A missing record is written as 1, the index of speed 3, which is also the default speed.
    const std::uint32_t word = record != nullptr ? CompactAnimationSettings(*record) : 1;
    std::memcpy(DataBytes(compact) + kObjectDataUnit * i, &word, sizeof word);
  }
  // The records were read from the button's own block above, so the swap has to wait until the
  // compact words are complete.
  const PointerList own = button->data;
  button->data = compact;
  const ResultCode result = TransferObjectData(block, length, length, kPrefixWithoutCategory, CopyDataWords);
  // Restored whatever the result, before the temporary block is freed; otherwise the button would
  // keep a handle to freed data.
  button->data = own;
  PointerListFree(&compact);
  return result;
}

}  // namespace

AnimationSettingsRecord DefaultAnimationSettings() {
  AnimationSettingsRecord record{};
  record.speed = EncodePackedReal(3);
  record.step = EncodePackedReal(0);
  record.rangeLow = EncodePackedReal(0);
  record.rangeHigh = EncodePackedReal(100);
  return record;
}

// Only the top four flag bits and the speed index survive in a word; the range comes from the
// defaults. For example, 0xA0000002 gives flags 0xA0000000 and speed 5.
AnimationSettingsRecord ExpandCompactAnimationSettings(std::uint32_t word) {
  AnimationSettingsRecord record = DefaultAnimationSettings();
  record.flags = word & kCompactFlagMask;
  const std::uint32_t index = word & kCompactSpeedMask;
  // Two bits can hold 3, one past the table, so that index falls back to speed 3.
  record.speed = EncodePackedReal(kSpeedOfIndex[index < 3 ? index : 1]);
  record.step = EncodePackedReal(0.01);
  return record;
}

// Any speed is rounded to the nearest of 1, 3 and 5, so the conversion loses detail: 10 becomes
// index 2 and expands again to 5.
std::uint32_t CompactAnimationSettings(const AnimationSettingsRecord& record) {
  const double speed = DecodePackedReal(record.speed);
  std::uint32_t nearest = 0;
  for (std::uint32_t i = 1; i < 3; ++i) {
    // The strict comparison gives a tie to the slower speed: 2 maps to index 0 and 4 to index 1.
    if (std::fabs(speed - kSpeedOfIndex[i]) < std::fabs(speed - kSpeedOfIndex[nearest])) nearest = i;
  }
  return (record.flags & kCompactFlagMask) | nearest;
}

namespace {

// Null until a source is set; parameters then get the defaults plus their unit.
ParameterAnimationSource ParameterSource = nullptr;
CORE_STATE(ParameterSource);

// The settings a target starts with: a parameter's own, anything else the defaults.
AnimationSettingsRecord FirstSettings(const ObjectRecord* target) {
  AnimationSettingsRecord record = DefaultAnimationSettings();
  if (IsParameter(target)) {
    // The unit is in place before the source is called, so the source receives a complete record
    // and may change any of it.
    record.flags = UnitKindOfCategory(target->category) << kAnimateUnitShift;
    if (ParameterSource != nullptr) ParameterSource(&record, target);
  }
  return record;
}

}  // namespace

void SetParameterAnimationSource(ParameterAnimationSource source) { ParameterSource = source; }
bool HasParameterAnimationSource() { return ParameterSource != nullptr; }

// Safe to repeat: a block that already fits is kept, and any other length is rebuilt for the
// current targets. False means no memory, with the old block still in place.
bool InitAnimationSettings(ObjectRecord* button) {
  const std::uint32_t targets = TargetCount(button);
  const std::uint32_t units = PointerListLength(button->data);
  // A button with no targets and no block does not stop here; it goes on and receives an empty
  // block.
  if (units == kAnimationSettingsWords * targets && (targets > 0 || button->data != 0)) return true;
  PointerList full = 0;
  if (!NewDataBlock(kAnimationSettingsWords * targets, &full)) return false;
  // One word per target marks the compact layout.
  const bool compact = targets > 0 && units == targets;
  for (std::uint32_t i = 0; i < targets; ++i) {
    AnimationSettingsRecord record = FirstSettings(ObjectParent(button, i));
    if (compact) {
      std::uint32_t word;
      std::memcpy(&word, DataBytes(button->data) + kObjectDataUnit * i, sizeof word);
      record = ExpandCompactAnimationSettings(word);
    } else if (units >= kAnimationSettingsWords * (i + 1)) {
      std::memcpy(&record, DataBytes(button->data) + kAnimationSettingsBytes * i, sizeof record);
    }
    std::memcpy(DataBytes(full) + kAnimationSettingsBytes * i, &record, sizeof record);
  }
  // The old block is the source of the copies above, so it is released only after the new one is
  // filled.
  PointerListFree(&button->data);
  button->data = full;
  return true;
}

// The pointer leads into the button's block and becomes invalid when InitAnimationSettings
// replaces it. The length test makes a missing or still compact block give null for a record it
// cannot hold.
AnimationSettingsRecord* AnimationSettingsOf(ObjectRecord* button, std::uint32_t n) {
  if (button->data == 0 || PointerListLength(button->data) < kAnimationSettingsWords * (n + 1)) return nullptr;
  return reinterpret_cast<AnimationSettingsRecord*>(DataBytes(button->data) + kAnimationSettingsBytes * n);
}

void ValidateAnimationSettings(ObjectRecord* button) {
  for (std::uint32_t i = 0; i < TargetCount(button); ++i) {
    AnimationSettingsRecord* record = AnimationSettingsOf(button, i);
    // Records lie in order, so if this one is beyond the block, the later ones are too.
    if (record == nullptr) return;
    const ObjectRecord* target = ObjectParent(button, i);
    if (IsParameter(target)) {
      const std::uint32_t unit = UnitKindOfCategory(target->category);
      // A unit that no longer fits the target means the settings were made for another kind of
      // parameter; speed, step and range would be in the wrong unit, so the whole record is
      // replaced.
      if (((record->flags & kAnimateUnitMask) >> kAnimateUnitShift) != unit) *record = FirstSettings(target);
    }
    const std::uint32_t direction = (record->flags & kAnimateDirectionMask) >> kAnimateDirectionShift;
    // The once-only flag is dropped for a bidirectional run, so the two are not left set together.
    if (direction == kAnimateBidirectional) record->flags &= ~kAnimateOnceOnly;
  }
}

[[nodiscard]] ResultCode TransferAnimationSettingsRecord(TransferBlock* block) {
  // Only writing from an object converts to the compact form. When reading, compact words are
  // copied as stored, and InitAnimationSettings expands them once the number of targets is known.
  if (UsesCompactForm(block) && block->source.kind == kTransferSideObject) return WriteCompactSettings(block);
  const std::uint16_t length = ObjectDataLength(block);
  return TransferObjectData(block, length, length, kPrefixWithoutCategory, CopyDataWords);
}
