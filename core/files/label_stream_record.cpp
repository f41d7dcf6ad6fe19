#include "core/files/label_stream_record.h"

#include <cstring>

#include "core/files/chunks.h"
#include "core/foundation/little_endian.h"
#include "core/foundation/memory.h"
#include "core/model/objects/object_classes.h"
#include "core/model/sketch/object_record.h"
#include "core/model/sketch/sketch_record.h"
#include "core/model/transfer/class_data_transfer.h"
#include "core/services/records.h"

namespace {

constexpr std::uint32_t kFixedPartSize = 22;
constexpr std::uint32_t kAnchorOffset = 14;
constexpr std::int32_t kHighestLabelLevel = kLabelDeriving;

constexpr std::uint32_t kCounterSize = 6;
constexpr std::uint32_t kHandheldCounterEntries = 13;
constexpr std::uint32_t kHandheldCounterSize = kHandheldCounterEntries * kCounterSize;
// The handheld chunk's entry 11 carries the extra set, which has no class of its own.
constexpr std::uint32_t kHandheldExtraEntry = 11;
constexpr std::int32_t kExtraCounterSet = 18;
constexpr std::uint16_t kLargestLetterIndex = 512;
constexpr std::uint16_t kLargestSubscript = 32768;

std::uint32_t StoredSize(std::uint32_t textLength) { return textLength / 2 * 2 + 26; }

std::uint32_t TextLength(const LabelRecord& label) {
  return label.length != 0 ? label.length
                           : static_cast<std::uint32_t>(strnlen(label.text.inlineText, sizeof label.text.inlineText));
}

// The position of the "[" that opens a bracketed subscript ending the text, 0 when there is none.
std::int16_t SubscriptStart(const char* text, std::uint32_t length) {
  if (length < 3 || text[length - 1] != ']') return 0;
  for (std::uint32_t i = length - 1; i-- > 0;) {
    if (text[i] == '[') return static_cast<std::int16_t>(i);
  }
  return 0;
}

void PutCounter(std::uint8_t* at, const AutoLabelCounter& counter) {
  PutLittleU16(at, static_cast<std::uint16_t>(counter.nextLetter));
  PutLittleU16(at + 2, static_cast<std::uint16_t>(counter.subscriptCounter));
  PutLittleU16(at + 4, 0);
}

void TakeCounter(AutoLabelCounter* counter, const std::uint8_t* at) {
  counter->nextLetter = GetLittleU16(at);
  counter->subscriptCounter = GetLittleU16(at + 2);
  counter->numberCounter = 1;
}

std::int32_t HandheldEntrySet(std::uint32_t entry) {
  return entry == kHandheldExtraEntry ? kExtraCounterSet : static_cast<std::int32_t>(entry);
}

}  // namespace

ResultCode TransferLabelRecord(TransferBlock* block) {
  const ObjectRecord* object = block->source.object;
  if (block->source.kind != kTransferSideObject || object == nullptr) return kStoredRecordDamaged;
  const LabelRecord& label = object->label;
  const std::uint32_t length = TextLength(label);
  if (block->operation == kTransferSizeQuery) {
    block->destination.length = static_cast<std::int32_t>(StoredSize(length));
    return kResultSuccess;
  }
  if (label.level < 0 || label.level > kHighestLabelLevel) return kObjectsLeftOut;
  std::uint8_t* at = block->destination.cursor;
  std::memset(at, 0, StoredSize(length));
  PutLittleU16(at, static_cast<std::uint16_t>(label.level));
  PutLittleU16(at + 2, label.shown);
  PutLittleU16(at + 4, label.useInTools);
  PutLittleU16(at + 6, static_cast<std::uint16_t>(label.offsetH));
  PutLittleU16(at + 8, static_cast<std::uint16_t>(label.offsetV));
  CopyEightByteRecords(at + kAnchorOffset, &label.anchor, 1);
  PutLittleU16(at + kFixedPartSize, static_cast<std::uint16_t>(length));
  std::memcpy(at + kFixedPartSize + 2, LabelText(&label), length);
  return kResultSuccess;
}

ResultCode ReadLabelStreamRecord(const std::uint8_t* record, std::uint32_t length, LabelRecord* label) {
  std::memset(label, 0, sizeof *label);
  if (record == nullptr || length < kFixedPartSize + 3) return kStoredRecordDamaged;
  const std::uint32_t textLength = GetLittleU16(record + kFixedPartSize);
  if (textLength + 3 > length - kFixedPartSize) return kStoredRecordDamaged;
  const std::int32_t level = GetLittleU16(record);
  if (level > kHighestLabelLevel) return kObjectsNotRecognised;
  const char* text = reinterpret_cast<const char*>(record + kFixedPartSize + 2);
  // The text ends at its first NUL, wherever the stored length said.
  const std::uint32_t used = static_cast<std::uint32_t>(strnlen(text, textLength));
  if (used > kLabelInlineCapacity) {
    char* copy = static_cast<char*>(AllocCoreMemory(used + 1, 0));
    if (copy == nullptr) return kResultOutOfMemory;
    std::memcpy(copy, text, used);
    copy[used] = 0;
    label->text.heapText = copy;
    label->length = static_cast<std::uint16_t>(used);
  } else {
    std::memcpy(label->text.inlineText, text, used);
  }
  label->level = level;
  label->shown = GetLittleU16(record + 2) != 0 ? 1 : 0;
  label->useInTools = GetLittleU16(record + 4) != 0 ? 1 : 0;
  label->offsetH = static_cast<std::int16_t>(GetLittleU16(record + 6));
  label->offsetV = static_cast<std::int16_t>(GetLittleU16(record + 8));
  CopyEightByteRecords(&label->anchor, record + kAnchorOffset, 1);
  label->subscriptStart = SubscriptStart(LabelText(label), used);
  return kResultSuccess;
}

ResultCode WriteLabelCounters(StreamHandle stream, const SketchRecord* sketch, bool handheld) {
  if (handheld) {
    std::uint8_t stored[kHandheldCounterSize];
    for (std::uint32_t entry = 0; entry < kHandheldCounterEntries; ++entry) {
      PutCounter(stored + kCounterSize * entry, sketch->labelCounters[HandheldEntrySet(entry)]);
    }
    return WriteChunk(stream, kHandheldCounterSize, kTagHandheldLabelCounters, stored);
  }
  std::uint8_t stored[kCounterSize];
  for (std::int32_t objectClass = 0; objectClass < kObjectClassCount; ++objectClass) {
    PutCounter(stored, sketch->labelCounters[objectClass]);
    const ResultCode written =
        WriteChunk(stream, kCounterSize, kTagLabelCountersBase + ObjectClassStoredCode(objectClass), stored);
    if (written != kResultSuccess) return written;
  }
  PutCounter(stored, sketch->labelCounters[kExtraCounterSet]);
  return WriteChunk(stream, kCounterSize, kTagExtraLabelCounters, stored);
}

ResultCode ReadLabelCounterChunk(StreamHandle stream, SketchRecord* sketch, const StreamContext& context) {
  std::uint32_t tag = 0;
  std::uint32_t length = 0;
  std::uint8_t* data = nullptr;
  const ResultCode read = ReadChunk(stream, &tag, &length, &data);
  if (read != kResultSuccess) return read;
  if (tag == kTagHandheldLabelCounters) {
    if (context.sectionVersion != kHandheldVersion || length < kHandheldCounterSize) return kStoredRecordDamaged;
    for (std::uint32_t entry = 0; entry < kHandheldCounterEntries; ++entry) {
      const std::uint8_t* at = data + kCounterSize * entry;
      if (GetLittleU16(at) > kLargestLetterIndex || GetLittleU16(at + 2) > kLargestSubscript) {
        return length > kHandheldCounterSize ? kStoredRecordLonger : kResultSuccess;
      }
    }
    for (std::uint32_t entry = 0; entry < kHandheldCounterEntries; ++entry) {
      TakeCounter(&sketch->labelCounters[HandheldEntrySet(entry)], data + kCounterSize * entry);
    }
    return length > kHandheldCounterSize ? kStoredRecordLonger : kResultSuccess;
  }
  std::int32_t set = kExtraCounterSet;
  if (tag != kTagExtraLabelCounters) {
    set = StoredClassToObjectClass(tag - kTagLabelCountersBase);
    if (!IsObjectClass(set)) return kResultSuccess;
  }
  if (length < kCounterSize) return kStoredRecordDamaged;
  TakeCounter(&sketch->labelCounters[set], data);
  return length > kCounterSize ? kStoredRecordLonger : kResultSuccess;
}
