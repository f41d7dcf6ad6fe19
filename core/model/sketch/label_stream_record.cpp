/*
 * Moves labels between objects, in-memory copies and little-endian stream records, and packs the
 * counters of automatic labels. TransferLabelRecord picks the path from the kinds of the two
 * sides, and the size, read and write helpers do the work for each form. What is read goes into a
 * separate LabelRecord first, which TakeLabel then hands to the object. Cursors move last, so a
 * fatal result leaves them where they were.
 */
#include "core/model/sketch/label_stream_record.h"

#include <cstring>

#include "core/foundation/little_endian.h"
#include "core/model/sketch/label_record.h"
#include "core/model/sketch/object_label_block.h"
#include "core/model/sketch/object_record.h"
#include "core/model/transfer/class_data_transfer.h"
#include "core/foundation/records.h"

namespace {

// Offsets in the stored record.
constexpr std::uint32_t kLevelAt = 0;
constexpr std::uint32_t kShownAt = 2;
constexpr std::uint32_t kUseInToolsAt = 4;
constexpr std::uint32_t kOffsetHAt = 6;
constexpr std::uint32_t kOffsetVAt = 8;
// Bytes 10 to 13, just before the anchor, belong to no field: the writer leaves them zero and the
// reader skips them.
constexpr std::uint32_t kAnchorAt = 14;
constexpr std::uint32_t kTextAt = kLabelStreamFixedSize;
// The counted string's length word and NUL, the least a stored text takes.
constexpr std::uint32_t kCountedStringOverhead = 3;

// Works on the bit pattern, low word first, so the stored bytes do not depend on the machine's
// byte order and the value comes back bit for bit.
void PutLittleDouble(std::uint8_t* at, double value) {
  std::uint64_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  PutLittleU32(at, static_cast<std::uint32_t>(bits));
  PutLittleU32(at + 4, static_cast<std::uint32_t>(bits >> 32));
}

double GetLittleDouble(const std::uint8_t* at) {
  // The high word is widened before the shift, since shifting a 32-bit value by 32 is undefined.
  const std::uint64_t bits = GetLittleU32(at) | (static_cast<std::uint64_t>(GetLittleU32(at + 4)) << 32);
  double value = 0;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

// The in-memory copy: the record with its text fields emptied, then the text and a NUL.
std::uint32_t MemoryFormSize(const LabelRecord* label) {
  // A text of 5 bytes takes 40 + 5 + 1 = 46.
  return static_cast<std::uint32_t>(sizeof(LabelRecord)) + label->text.length + 1;
}

void WriteMemoryForm(const LabelRecord* label, std::uint8_t* out) {
  LabelRecord fields = *label;
  // A heap address would mean nothing in the copy, so the text bytes are cleared; the length
  // stays, and tells the reader how much text follows the record.
  std::memset(fields.text.bytes, 0, sizeof fields.text.bytes);
  std::memcpy(out, &fields, sizeof fields);
  std::memcpy(out + sizeof fields, LabelText(label), label->text.length);
  out[sizeof fields + label->text.length] = 0;
}

// The object keeps its own text storage; the fields from the level on and the text are taken.
[[nodiscard]] ResultCode ReadMemoryForm(LabelRecord* label, const std::uint8_t* in, std::int32_t available) {
  // A negative size means unknown, and both size checks are then skipped. This one must pass
  // before the fields, and with them the text length, can be read.
  if (available >= 0 && static_cast<std::uint32_t>(available) < sizeof(LabelRecord)) return kStoredRecordDamaged;
  LabelRecord fields;
  std::memcpy(&fields, in, sizeof fields);
  if (available >= 0 && static_cast<std::uint32_t>(available) < MemoryFormSize(&fields)) return kStoredRecordDamaged;
  // Storing the text is the step that can run out of memory, so it comes before the other fields
  // change. It also computes the subscript start, which is why that field is not taken from the
  // copy.
  const ResultCode result =
      SetLabelRecordText(label, reinterpret_cast<const char*>(in + sizeof fields), fields.text.length);
  if (result != kResultSuccess) return result;
  label->anchor = fields.anchor;
  label->level = fields.level;
  label->baseWidth = fields.baseWidth;
  label->offsetH = fields.offsetH;
  label->offsetV = fields.offsetV;
  label->shown = fields.shown;
  label->useInTools = fields.useInTools;
  return kResultSuccess;
}

void Advance(TransferBlock* block, std::uint32_t sourceBytes, std::uint32_t destinationBytes) {
  // Without the advance flag the caller's cursors stay put. Object sides have no cursor to move,
  // and a negative source length means unknown, so it is not counted down.
  if (block->advance == 0) return;
  if (block->source.kind != kTransferSideObject) {
    block->source.cursor += sourceBytes;
    if (block->source.length >= 0) block->source.length -= static_cast<std::int32_t>(sourceBytes);
  }
  if (block->destination.kind != kTransferSideObject) block->destination.cursor += destinationBytes;
}

// Room a memory or stream destination offers: unknown (taken as enough) when not given.
std::uint32_t DestinationRoom(const TransferSide& side, std::uint32_t needed) {
  return side.length >= 0 ? static_cast<std::uint32_t>(side.length) : needed;
}

}  // namespace

std::uint32_t LabelStreamRecordSize(std::int32_t length) {
  return kLabelStreamFixedSize + static_cast<std::uint32_t>(CountedStringSize(static_cast<std::size_t>(length)));
}

[[nodiscard]] ResultCode WriteLabelStreamRecord(const LabelRecord* label, bool olderFormat, std::uint8_t* out, std::uint32_t room,
                                  std::uint32_t* written) {
  *written = 0;
  // Refused before anything is written, so out stays untouched; a destination in the current
  // format takes the level unchecked.
  if (olderFormat && label->level > kHighestStoredLabelLevel) return kObjectsLeftOut;
  const std::uint32_t size = LabelStreamRecordSize(label->text.length);
  if (room < size) return kStoredRecordDamaged;
  std::memset(out, 0, kLabelStreamFixedSize);
  PutLittleU16(out + kLevelAt, static_cast<std::uint16_t>(label->level));
  PutLittleU16(out + kShownAt, label->shown);
  PutLittleU16(out + kUseInToolsAt, label->useInTools);
  PutLittleU16(out + kOffsetHAt, static_cast<std::uint16_t>(label->offsetH));
  PutLittleU16(out + kOffsetVAt, static_cast<std::uint16_t>(label->offsetV));
  PutLittleDouble(out + kAnchorAt, label->anchor);
  // An empty text is written as its counted string too; PutCountedString takes 0 as "all of it".
  if (label->text.length == 0) {
    // Four zero bytes make up the length word, the NUL and the pad byte.
    std::memset(out + kTextAt, 0, 4);
  } else {
    PutCountedString(out + kTextAt, LabelText(label), label->text.length);
  }
  *written = size;
  return kResultSuccess;
}

[[nodiscard]] ResultCode ReadLabelStreamRecord(LabelRecord* label, const std::uint8_t* record, std::uint32_t available) {
  // Asks for 22 + 3 = 25 bytes, so the length word at offset 22 can be read below.
  if (available < kLabelStreamFixedSize + kCountedStringOverhead) return kStoredRecordDamaged;
  const std::uint16_t level = GetLittleU16(record + kLevelAt);
  // The level is read unsigned, so a stored 0xFFFF counts as 65535 and is turned away here rather
  // than passing as -1.
  if (level > kHighestStoredLabelLevel) return kObjectsNotRecognised;
  // A length of 5 makes the check below ask for 22 + 2 + 5 + 1 = 30 bytes.
  const std::uint32_t length = GetLittleU16(record + kTextAt);
  // The text and its NUL must lie inside the record; the pad byte may be missing.
  if (kTextAt + 2 + length + 1 > available) return kStoredRecordDamaged;
  const char* text = reinterpret_cast<const char*>(record + kTextAt + 2);
  // A stored length of 5 over "AB" and a NUL gives a text of 2 bytes, while the size check at the
  // end still goes by the stored 5.
  const auto used = static_cast<std::int32_t>(strnlen(text, length));
  // Nothing after this can fail, so when memory is short the label keeps both its old text and its
  // old fields.
  const ResultCode stored = SetLabelRecordText(label, text, used);
  if (stored != kResultSuccess) return stored;
  label->level = level;
  // Compared with 0 rather than cast, since a stored 256 cut to one byte would read as hidden.
  label->shown = GetLittleU16(record + kShownAt) != 0 ? 1 : 0;
  label->useInTools = GetLittleU16(record + kUseInToolsAt) != 0 ? 1 : 0;
  // Offsets may be negative: -3 is stored as 65533, and the cast brings it back.
  label->offsetH = static_cast<std::int16_t>(GetLittleU16(record + kOffsetHAt));
  label->offsetV = static_cast<std::int16_t>(GetLittleU16(record + kOffsetVAt));
  label->anchor = GetLittleDouble(record + kAnchorAt);
  // Leftover bytes are reported only once the label is filled in, so the caller can still use it.
  return available > LabelStreamRecordSize(static_cast<std::int32_t>(length)) ? kStoredRecordLonger : kResultSuccess;
}

namespace {

// The object takes the label read or copied (result: what the read answered), or answers 100
// and keeps its own when it needs a block and none can be made.
[[nodiscard]] ResultCode TakeLabel(ObjectRecord* object, LabelRecord* label, ResultCode result) {
  // After a successful take the record is not cleared here, as its text has gone to the object;
  // after a failed one the text is still owned here and must be freed.
  if (TakeObjectLabel(object, label, nullptr) == kResultSuccess) return result;
  ClearLabelRecord(label);
  return kResultOutOfMemory;
}

}  // namespace

// Answers size queries first, then copies out of an object, then reads into one. A pair of sides
// with no object in it moves nothing and counts as a success, as does any operation other than a
// copy or a size query.
[[nodiscard]] ResultCode TransferLabelRecord(TransferBlock* block) {
  TransferSide& source = block->source;
  TransferSide& destination = block->destination;
  const bool streamSide = source.kind == kTransferSideStream || destination.kind == kTransferSideStream;
  if (block->operation == kTransferSizeQuery) {
    // Without a source object the label counts as empty, which in memory form still takes 40 + 0 +
    // 1 = 41 bytes. A stream on either side selects the stored record's size instead.
    const std::int32_t length = source.object != nullptr ? ObjectLabelTextLength(source.object) : 0;
    destination.length = static_cast<std::int32_t>(
        streamSide ? LabelStreamRecordSize(length) : sizeof(LabelRecord) + static_cast<std::uint32_t>(length) + 1);
    return kResultSuccess;
  }
  if (block->operation != kTransferCopy) return kResultSuccess;
  if (source.kind == kTransferSideObject) {
    LabelRecord view;
    const LabelRecord* label = ObjectLabelView(source.object, &view);
    if (destination.kind == kTransferSideObject) {
      LabelRecord copy;
      // Each object's record owns its heap text, so the destination needs a copy of its own.
      const ResultCode copied = CopyLabelRecord(&copy, label);
      if (copied != kResultSuccess) return copied;
      return TakeLabel(destination.object, &copy, kResultSuccess);
    }
    if (destination.kind == kTransferSideStream) {
      // Version 0 is treated as the current format, so the level limit is not applied to it.
      const bool older = destination.documentVersion != 0 && destination.documentVersion < kCurrentTransferFormat;
      std::uint32_t written = 0;
      // Passed on as the room when the destination gives no length, which lets the writer's size
      // check pass.
      const std::uint32_t size = LabelStreamRecordSize(label->text.length);
      const ResultCode result =
          WriteLabelStreamRecord(label, older, destination.cursor, DestinationRoom(destination, size), &written);
      if (result == kResultSuccess) Advance(block, 0, written);
      return result;
    }
    const std::uint32_t size = MemoryFormSize(label);
    if (DestinationRoom(destination, size) < size) return kStoredRecordDamaged;
    WriteMemoryForm(label, destination.cursor);
    Advance(block, 0, size);
    return kResultSuccess;
  }
  if (destination.kind != kTransferSideObject) return kResultSuccess;
  // Read into a record of the object's fields without its text, which the read replaces; the
  // object takes it once read, and keeps its label when the read fails.
  LabelRecord read = *ObjectLabel(destination.object);
  // The struct copy still holds the address of the object's heap text. Without this the read would
  // free that text while the object goes on using it. The base width, which a stream record does
  // not store, carries over from the object.
  std::memset(&read.text, 0, sizeof read.text);
  if (source.kind == kTransferSideStream) {
    const std::uint32_t available = StreamSourceRemaining(&source);
    const ResultCode result = ReadLabelStreamRecord(&read, source.cursor, available);
    // A record with bytes left over still gave a whole label, so it is taken and its result is
    // passed on.
    if (result != kResultSuccess && result != kStoredRecordLonger) return result;
    // Measured from the stored length, not from the text read, which an early NUL may have
    // shortened.
    const std::uint32_t used = LabelStreamRecordSize(GetLittleU16(source.cursor + kTextAt));
    const ResultCode taken = TakeLabel(destination.object, &read, result);
    // The padded size can exceed what is available by the missing pad byte, so the cursor stops at
    // the end of the source.
    if (!IsFatalResult(taken)) Advance(block, used < available ? used : available, 0);
    return taken;
  }
  const ResultCode result = ReadMemoryForm(&read, source.cursor, source.length);
  if (result != kResultSuccess) return result;
  // The stored length was taken in full, so the size of the record read is also the number of
  // source bytes used.
  const std::uint32_t size = MemoryFormSize(&read);
  const ResultCode taken = TakeLabel(destination.object, &read, result);
  if (taken == kResultSuccess) Advance(block, size, 0);
  return taken;
}

void PutLabelCounterRecord(const AutoLabelCounter* counter, std::uint8_t* out) {
  PutLittleU16(out, static_cast<std::uint16_t>(counter->nextLetter));
  PutLittleU16(out + 2, static_cast<std::uint16_t>(counter->subscriptCounter));
  // The number counter is not stored: its word goes out as zero, and reading starts it at 1 again.
  PutLittleU16(out + 4, 0);
}

[[nodiscard]] ResultCode GetLabelCounterRecord(AutoLabelCounter* counter, const std::uint8_t* chunk, std::uint32_t available) {
  // Checked before the counter is touched, so a short chunk leaves it as it was.
  if (available < kLabelCounterChunkSize) return kStoredRecordDamaged;
  counter->nextLetter = GetLittleU16(chunk);
  counter->subscriptCounter = GetLittleU16(chunk + 2);
  counter->numberCounter = 1;
  return available > kLabelCounterChunkSize ? kStoredRecordLonger : kResultSuccess;
}

namespace {

// Record i of the old chunk belongs to the class of stored code i, record 11 to numbered labels.
constexpr int kOldCounterRecords = 13;
constexpr int kOldNumberedRecord = 11;
// Records 0 to 10 and 12 use the counter of their own index. Counter 11 is neither written nor
// read, and keeps its value when an old chunk is loaded.
std::int32_t OldRecordCounter(int record) { return record == kOldNumberedRecord ? kNumberedLabelCategory : record; }

}  // namespace

void PutOldLabelCounters(const AutoLabelCounter* counters, std::uint8_t* out) {
  // Record i starts at byte 6 * i, so record 11 lies at 66 and the last ends at 78. The counters
  // array must reach index 18.
  for (int i = 0; i < kOldCounterRecords; ++i) PutLabelCounterRecord(&counters[OldRecordCounter(i)], out + 6 * i);
}

[[nodiscard]] ResultCode GetOldLabelCounters(AutoLabelCounter* counters, const std::uint8_t* chunk, std::uint32_t available) {
  if (available < kOldLabelCounterChunkSize) return kStoredRecordDamaged;
  // This first pass only checks, so one record out of range leaves all the counters unchanged
  // rather than some of them replaced.
  for (int i = 0; i < kOldCounterRecords; ++i) {
    // Both limits are themselves allowed: a letter index of 512 passes and 513 does not.
    if (GetLittleU16(chunk + 6 * i) > 512 || GetLittleU16(chunk + 6 * i + 2) > 32768) {
      // An ignored chunk is no error: the answer depends on its length alone, just as for one that
      // was read.
      return available > kOldLabelCounterChunkSize ? kStoredRecordLonger : kResultSuccess;
    }
  }
  for (int i = 0; i < kOldCounterRecords; ++i) {
    // Each record is given exactly its six bytes, which the length check above guarantees.
    (void)GetLabelCounterRecord(&counters[OldRecordCounter(i)], chunk + 6 * i, 6);
  }
  return available > kOldLabelCounterChunkSize ? kStoredRecordLonger : kResultSuccess;
}
