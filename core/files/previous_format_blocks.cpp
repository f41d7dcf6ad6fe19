// The class blocks that follow an old object's record, one reader per old class, and the
// stream helpers they share.
#include "core/files/previous_format_internal.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <numbers>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <numbers>
#include "core/expr/calculation_objects.h"
#include "core/expr/loci.h"
#include "core/expr/parameters.h"
#include "core/files/document_file.h"
#include "core/files/file_progress.h"
#include "core/files/font_records.h"
#include "core/files/label_stream_record.h"
#include "core/files/object_header_record.h"
#include "core/files/previous_format_calculation.h"
#include "core/files/previous_format_records.h"
#include "core/foundation/core_state_registry.h"
#include "core/foundation/little_endian.h"
#include "core/foundation/memory.h"
#include "core/foundation/platform_text.h"
#include "core/model/documents/document_record.h"
#include "core/model/drawing/sketch_extents.h"
#include "core/model/graph/object_creation.h"
#include "core/model/graph/object_labels.h"
#include "core/model/graph/object_updates.h"
#include "core/model/graph/object_visibility.h"
#include "core/model/graph/selection.h"
#include "core/model/graph/sketches.h"
#include "core/model/objects/action_buttons.h"
#include "core/model/objects/animation_settings.h"
#include "core/model/objects/button_face.h"
#include "core/model/objects/construction_tables.h"
#include "core/model/objects/curves.h"
#include "core/model/objects/measurements.h"
#include "core/model/objects/object_categories.h"
#include "core/model/objects/object_classes.h"
#include "core/model/objects/path_interface.h"
#include "core/model/objects/points.h"
#include "core/model/objects/tables.h"
#include "core/model/objects/text_objects.h"
#include "core/model/objects/transform_records.h"
#include "core/model/objects/transformations.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/sketch_record.h"
#include "core/model/sketch/units.h"
#include "core/services/fonts.h"
#include "core/text/markup/markup_text.h"
#include "core/text/markup/stack.h"
#include "core/text/objects/previous_table.h"

namespace previous_format {

namespace {

// Reads a block and puts it in this platform's byte order.
[[nodiscard]] ResultCode ReadBlock(Reader& reader, std::uint8_t* block, std::uint32_t size,
                                   const ByteSwapTemplate* swaps) {
  const ResultCode read = StreamRead(reader.stream, block, size);
  if (read != kResultSuccess) return read;
  // A template lists pairs of count and width from the start of the block, ended by a pair of
  // zeros: one of 4 bytes and five of 2 cover 14 bytes. Bytes past the listed ones stay as they
  // were read.
  if (swaps != nullptr) SwapRecordBytesIfForeign(reader.bigEndian, block, size, swaps);
  return kResultSuccess;
}

}  // namespace

// Comparing with what remains makes a damaged length end in kStreamEndOfData instead of a seek
// past the end, and it keeps position + size within the stream.
[[nodiscard]] ResultCode SkipBytes(Reader& reader, std::uint32_t size) {
  StreamSlot* slot = FindStreamSlot(reader.stream);
  if (slot == nullptr) return kStreamUnknown;
  if (size > StreamRemaining(slot)) return kStreamEndOfData;
  std::uint32_t position = 0;
  const ResultCode at = StreamPosition(reader.stream, &position);
  return at != kResultSuccess ? at : StreamSeekTo(reader.stream, position + size);
}

// The value is meaningful only when the read succeeds.
[[nodiscard]] ResultCode ReadU16(Reader& reader, std::uint16_t* value) {
  constexpr ByteSwapTemplate kOne[] = {{1, 2}, {0, 0}};
  std::uint8_t bytes[2];
  const ResultCode read = ReadBlock(reader, bytes, 2, kOne);
  *value = U16(bytes);
  return read;
}

namespace {

// A counted text (a length byte, then the characters) of at most room bytes in all.
[[nodiscard]] ResultCode ReadCountedText(Reader& reader, char* text, std::uint32_t fixedField) {
  // With a fixed field, all its bytes are consumed whatever the length says: a field of 255 takes
  // 254 bytes after the length, and a length of 10 keeps the first 10. With 0, exactly the counted
  // bytes follow. The result can be 255 characters and a NUL, so text needs room for 256.
  std::uint8_t length = 0;
  ResultCode read = StreamRead(reader.stream, &length, 1);
  if (read != kResultSuccess) return read;
  std::uint8_t bytes[256] = {};
  const std::uint32_t stored = fixedField != 0 ? fixedField - 1 : length;
  read = StreamRead(reader.stream, bytes, stored);
  if (read != kResultSuccess) return read;
  const std::uint32_t used = length < stored ? length : stored;
  std::memcpy(text, bytes, used);
  text[used] = 0;
  return kResultSuccess;
}

// The two byte orders have different layouts. The big-endian one has a total size, a list of
// 16-bit values and possibly bytes after the text; the other has a six-byte head with the text
// length at offset 4.
[[nodiscard]] ResultCode ReadTextBlock(Reader& reader, PendingObject& pending) {
  std::uint32_t length = 0;
  std::uint32_t rest = 0;
  if (reader.bigEndian) {
    constexpr ByteSwapTemplate kSwaps[] = {{1, 4}, {5, 2}, {0, 0}};
    std::uint8_t block[14];
    ResultCode read = ReadBlock(reader, block, sizeof block, kSwaps);
    if (read != kResultSuccess) return read;
    const std::uint32_t total = GetLittleU32(block);
    // One value more than the stored count follows, so the loop runs at least once and sets the
    // length.
    const std::uint32_t values = U16(block + 10) + 1u;
    // Only the last value of the list is kept: it is the text length.
    std::uint16_t value = 0;
    for (std::uint32_t i = 0; i < values; ++i) {
      read = ReadU16(reader, &value);
      if (read != kResultSuccess) return read;
    }
    length = value;
    // The total does not count its own four bytes. With a total of 40, two values and a text of
    // 20, the rest is 40 - 12 - 2 - 20 = 6 bytes. Signed 64-bit arithmetic lets a total that is
    // too small show up as negative.
    const std::int64_t skipped = static_cast<std::int64_t>(total) - 12 - 2 * (values - 1) - length;
    if (skipped < 0) return kDocumentDamaged;
    rest = static_cast<std::uint32_t>(skipped);
  } else {
    std::uint8_t block[6];
    const ResultCode read = StreamRead(reader.stream, block, sizeof block);
    if (read != kResultSuccess) return read;
    length = U16(block + 4);
  }
  StreamSlot* slot = FindStreamSlot(reader.stream);
  // Checked before allocating, so a damaged length cannot ask for more memory than the stream
  // could fill.
  if (slot == nullptr || length > StreamRemaining(slot)) return kStreamEndOfData;
  // The buffer belongs to pending from here on, and the failure returns below leave it there.
  pending.text = static_cast<char*>(AllocCoreMemory(length + 1, 0));
  if (pending.text == nullptr) return kResultOutOfMemory;
  ResultCode read = StreamRead(reader.stream, pending.text, length);
  if (read != kResultSuccess) return read;
  pending.text[length] = 0;
  pending.textLength = static_cast<std::int32_t>(length);
  // Kept as a number because the translation may replace the buffer; comparing addresses
  // afterwards tells whether it did.
  const auto before = reinterpret_cast<std::uintptr_t>(pending.text);
  std::int32_t translated = 0;
  if (!TranslateAllocatedText(&pending.text, pending.textLength, true, &translated, reader.platform,
                              kPlatformThisEdition, 0))
    return kResultOutOfMemory;
  // A translated copy counts its NUL.
  pending.textLength = reinterpret_cast<std::uintptr_t>(pending.text) != before ? translated - 1 : translated;
  // The extra bytes come after the text, so they are skipped last.
  return rest != 0 ? SkipBytes(reader, rest) : kResultSuccess;
}

[[nodiscard]] ResultCode ReadPointBlock(Reader& reader, PendingObject& pending) {
  constexpr ByteSwapTemplate kSwaps[] = {{3, 4}, {0, 0}};
  std::uint8_t block[12];
  const ResultCode read = ReadBlock(reader, block, sizeof block, kSwaps);
  if (read != kResultSuccess) return read;
  pending.reals[0] = Real32(block);
  pending.reals[1] = Real32(block + 4);
  // The label offset was swapped as one 32-bit value: y then x in this layout.
  const std::int16_t first = S16(block + 8);
  const std::int16_t second = S16(block + 10);
  // Swapping four bytes at once also exchanges the two halves: 00 05 00 07 becomes 07 00 05 00,
  // which reads as 7 and then 5. Taking the second value first restores 5 and 7.
  pending.labelOffset[0] = reader.bigEndian ? second : first;
  pending.labelOffset[1] = reader.bigEndian ? first : second;
  pending.hasLabelOffset = pending.record[kRecordLabelShown] != 0;
  return kResultSuccess;
}

// The label place is the third of three 8-byte reals and the kind is the last byte; the first two
// reals are not used. *straightKind is set only on success, so the caller gives it a starting
// value. Axes are read here as well.
[[nodiscard]] ResultCode ReadStraightBlock(Reader& reader, PendingObject& pending, std::int32_t* straightKind) {
  constexpr ByteSwapTemplate kSwaps[] = {{3, 8}, {1, 4}, {2, 1}, {0, 0}};
  std::uint8_t block[30];
  const ResultCode read = ReadBlock(reader, block, sizeof block, kSwaps);
  if (read != kResultSuccess) return read;
  pending.labelPlace = Real64(block + 16);
  // An infinite or NaN place is marked as absent, so that it is not taken for a position.
  pending.hasLabelPlace = std::isfinite(pending.labelPlace);
  const std::int16_t first = S16(block + 24);
  const std::int16_t second = S16(block + 26);
  pending.labelOffset[0] = reader.bigEndian ? second : first;
  pending.labelOffset[1] = reader.bigEndian ? first : second;
  pending.hasLabelOffset = true;
  *straightKind = block[29];
  return kResultSuccess;
}

// The angle a circle's label hangs at, from the stored place of the label.
void CircleLabelPlacement(PendingObject& pending, float x, float y) {
  // A zero x would divide by zero below. The object then keeps whatever label placement it had.
  if (!std::isfinite(x) || !std::isfinite(y) || x == 0) return;
  // Dividing by the absolute x gives an angle between -pi/2 and pi/2, which is mirrored for a
  // negative x. With x and y both -1 the quotient is 1, the angle pi/4, and the result 3 pi/4;
  // with both 1 it is -pi/4, moved up to 7 pi/4.
  double angle = std::atan2(-y / std::fabs(x), 1.0);
  if (x < 0) angle = std::numbers::pi - angle;
  if (angle < 0) angle += 2 * std::numbers::pi;
  // Adding 2 pi to a tiny negative angle can round to 2 pi itself, which has to become 0 to stay
  // in range.
  if (angle >= 2 * std::numbers::pi) angle -= 2 * std::numbers::pi;
  pending.labelPlace = angle;
  pending.hasLabelPlace = true;
  // Limited before the conversion, as a 16-bit value ends at 32767. An x of 0.5 gives 8, and the
  // same y gives 5 on the next line.
  pending.labelOffset[0] = static_cast<std::int16_t>(std::lround(std::fmax(-30000.0, std::fmin(30000.0, x * 16.0))));
  pending.labelOffset[1] = static_cast<std::int16_t>(std::lround(std::fmax(-30000.0, std::fmin(30000.0, y * 10.0))));
  pending.hasLabelOffset = true;
}

// Only the last two of the five 4-byte reals are used, as the place of the label.
[[nodiscard]] ResultCode ReadCircleBlock(Reader& reader, PendingObject& pending) {
  constexpr ByteSwapTemplate kSwaps[] = {{5, 4}, {0, 0}};
  std::uint8_t block[20];
  const ResultCode read = ReadBlock(reader, block, sizeof block, kSwaps);
  if (read != kResultSuccess) return read;
  CircleLabelPlacement(pending, Real32(block + 12), Real32(block + 16));
  return kResultSuccess;
}

[[nodiscard]] ResultCode ReadPolygonBlock(Reader& reader, PendingObject& pending) {
  std::uint8_t block[10] = {};
  // Files of the first version store just the vertex count, without the two reals that place the
  // label.
  const bool placed = reader.formatVersion > kFirstVersion;
  constexpr ByteSwapTemplate kSwaps[] = {{1, 2}, {2, 4}, {0, 0}};
  ResultCode read = ReadBlock(reader, block, placed ? 10 : 2, kSwaps);
  if (read != kResultSuccess) return read;
  const std::uint32_t vertices = U16(block);
  // Each vertex takes 8 bytes. They are skipped before any successful return, so the stream stands
  // after the block in files of either kind.
  read = SkipBytes(reader, 8 * vertices);
  if (read != kResultSuccess) return read;
  // Has to come before the label is placed, because the class decides what the two reals mean.
  if (pending.category == kCircleInteriorCategory) pending.objectClass = kCircleInteriorClass;
  if (!placed) return kResultSuccess;
  if (pending.objectClass == kCircleInteriorClass) {
    CircleLabelPlacement(pending, Real32(block + 2), Real32(block + 6));
  } else if (vertices != 0) {
    // The stored value is spread over the vertices: 2.0 with four vertices gives 0.5. The test
    // above keeps a count of zero out of the division.
    pending.labelPlace = Real32(block + 2) / static_cast<double>(vertices);
    pending.hasLabelPlace = std::isfinite(pending.labelPlace);
  }
  return kResultSuccess;
}

[[nodiscard]] ResultCode ReadMeasurementBlock(Reader& reader, PendingObject& pending) {
  std::uint8_t block[8];
  // The big-endian head is one byte longer; the fields used here, at offsets 4 and 6, are the same
  // in both.
  ResultCode read = StreamRead(reader.stream, block, reader.bigEndian ? 8 : 7);
  if (read != kResultSuccess) return read;
  pending.measureType = block[4];
  const bool noCaption = block[6] != 0;
  char texts[3][256];
  // Big-endian files keep the texts in fields of these fixed widths; in the others each text takes
  // only its counted length.
  constexpr std::uint32_t kFields[3] = {255, 251, 251};
  for (int i = 0; i < 3; ++i) {
    read = ReadCountedText(reader, texts[i], reader.bigEndian ? kFields[i] : 0);
    if (read != kResultSuccess) return read;
  }
  // An unknown type is only marked here. The reading goes on, so that the stream ends up after the
  // block.
  if (pending.measureType > kLastMeasureType) pending.leftOut = true;
  if (pending.measureType == kMeasureCalculation) {
    std::uint8_t header[6];
    constexpr ByteSwapTemplate kSwaps[] = {{2, 2}, {0, 0}};
    // The header's values are not used, but the code count stands right behind it.
    read = ReadBlock(reader, header, reader.bigEndian ? 6 : 5, kSwaps);
    std::uint16_t count = 0;
    if (read == kResultSuccess) read = ReadU16(reader, &count);
    if (read != kResultSuccess) return read;
    // The count comes from the file and must not run past the array of codes.
    if (count > kLongestPreviousCalculation) return kDocumentDamaged;
    for (std::uint32_t i = 0; i < count; ++i) {
      read = ReadU16(reader, &pending.codes[i]);
      if (read != kResultSuccess) return read;
    }
    pending.codeCount = count;
  }
  // The type is checked before it indexes the table. An independent object is kept only if it is a
  // calculation; other measurements need the construction that the table gives them.
  if (pending.record[kRecordConstruction] != kOldIndependentConstruction && pending.measureType <= kLastMeasureType) {
    pending.construction = kMeasureMap[pending.measureType].construction;
    pending.parentRule = kMeasureMap[pending.measureType].parentRule;
  } else if (pending.measureType != kMeasureCalculation) {
    pending.leftOut = true;
  }
  if (pending.measureType == kMeasureCalculation) pending.objectClass = kCalculationClass;
  // The second text is the caption; the old value texts ended in "Name = ".
  std::int32_t length = TrimmedStoredTextLength(texts[1], static_cast<std::int32_t>(std::strlen(texts[1])));
  // The first call has no target and only measures. A translation of 256 bytes or more gives an
  // empty caption, so the NUL below lands at index 255 at most.
  length = TranslatePlatformText(nullptr, kPlatformThisEdition, texts[1], length, reader.platform, nullptr) < 256
               ? TranslatePlatformText(pending.caption, kPlatformThisEdition, texts[1], length, reader.platform, nullptr)
               : 0;
  pending.caption[length] = 0;
  // The record's own hidden flag counts only for calculations; the block's flag drops the caption
  // of any measurement.
  const bool keepCaption =
      !noCaption && (pending.objectClass != kCalculationClass || pending.record[kRecordCaptionHidden] == 0);
  if (!keepCaption) pending.caption[0] = 0;
  // The third text is not kept. If there is one, the notice records that something was ignored,
  // without failing the read.
  if (texts[2][0] != 0) pending.notice = kNewerDataIgnored;
  return kResultSuccess;
}

// Nothing is kept from the block; it is read to move past it, 52 + 6 = 58 bytes in big-endian
// files and 36 + 5 = 41 in others.
[[nodiscard]] ResultCode ReadArcBlock(Reader& reader) {
  constexpr ByteSwapTemplate kSwaps[] = {{9, 4}, {0, 0}};
  std::uint8_t block[36 + 16];
  const ResultCode read = ReadBlock(reader, block, reader.bigEndian ? 52 : 36, kSwaps);
  return read != kResultSuccess ? read : SkipBytes(reader, reader.bigEndian ? 6 : 5);
}

[[nodiscard]] ResultCode ReadButtonBlock(Reader& reader, PendingObject& pending) {
  constexpr ByteSwapTemplate kSize[] = {{1, 4}, {0, 0}};
  std::uint8_t size[4];
  ResultCode read = ReadBlock(reader, size, sizeof size, kSize);
  if (read != kResultSuccess) return read;
  constexpr ByteSwapTemplate kSwaps[] = {{2, 1}, {1, 2}, {0, 0}};
  std::uint8_t block[10];
  read = ReadBlock(reader, block, sizeof block, kSwaps);
  if (read != kResultSuccess) return read;
  pending.buttonKind = block[0];
  pending.buttonSpeed = block[3];
  // The block is still read to its end, so the objects after this one can be read.
  if (block[0] > kOldLastButton) pending.leftOut = true;
  // Only an animate button has a target list, so for other kinds this field is not taken as a
  // count.
  const std::uint32_t targets = block[0] == kOldAnimateButton ? U16(block + 2) : 0;
  // The size leaves out its own four bytes but includes the ten just read. A size of 50 with two
  // targets leaves 40 bytes: 32 for the targets and 8 to skip.
  const std::int64_t rest = static_cast<std::int64_t>(GetLittleU32(size)) - 10;
  // Both checks come before the allocation, so the number of targets is backed by bytes in the
  // stream.
  if (rest < 0 || rest < 16 * static_cast<std::int64_t>(targets)) return kDocumentDamaged;
  StreamSlot* slot = FindStreamSlot(reader.stream);
  if (slot == nullptr || rest > StreamRemaining(slot)) return kStreamEndOfData;
  if (targets > 0) {
    // The array belongs to pending at once. If a later read fails, the entries not reached are
    // zero.
    pending.targets = AllocCoreRecords<PreviousAnimateTarget>(targets, kMemoryZeroFill);
    if (pending.targets == nullptr) return kResultOutOfMemory;
    pending.targetCount = targets;
  }
  constexpr ByteSwapTemplate kTargetSwaps[] = {{2, 4}, {3, 2}, {0, 0}};
  for (std::uint32_t i = 0; i < targets; ++i) {
    std::uint8_t target[16];
    read = ReadBlock(reader, target, sizeof target, kTargetSwaps);
    if (read != kResultSuccess) return read;
    // Bytes 0 to 3, 12 and 13 of a stored target are not used.
    pending.targets[i] = PreviousAnimateTarget{GetLittleU32(target + 4), GetLittleU32(target + 8), target[14], target[15]};
  }
  return SkipBytes(reader, static_cast<std::uint32_t>(rest - 16 * static_cast<std::int64_t>(targets)));
}

// A table's record (its length first) and, in this platform's form, the block of its values,
// read whole and handed to the table class. A record or block too long for an old table is
// read through and the table left out.
[[nodiscard]] ResultCode ReadTableBlock(Reader& reader, PendingObject& pending) {
  constexpr ByteSwapTemplate kSize[] = {{1, 4}, {0, 0}};
  std::uint8_t size[4];
  ResultCode read = ReadBlock(reader, size, sizeof size, kSize);
  if (read != kResultSuccess) return read;
  StreamSlot* slot = FindStreamSlot(reader.stream);
  const std::uint32_t recordLength = GetLittleU32(size);
  if (slot == nullptr || recordLength > StreamRemaining(slot)) return kStreamEndOfData;
  // The extra byte keeps the request above zero for an empty record.
  auto* record = static_cast<std::uint8_t*>(AllocCoreMemory(recordLength + 1u, 0));
  if (record == nullptr) return kResultOutOfMemory;
  // From here on errors are kept in read instead of returned, so that both buffers are released at
  // the end.
  read = StreamRead(reader.stream, record, recordLength);
  std::uint8_t* slots = nullptr;
  std::uint32_t slotsLength = 0;
  // Big-endian files have no separate block of values; in the others its length stands inside the
  // record.
  const bool separateSlots = !reader.bigEndian;
  if (read == kResultSuccess && separateSlots) {
    // The record must reach past the four length bytes before they are read.
    if (recordLength < kPreviousTableSlotsLengthAt + 4) {
      read = kDocumentDamaged;
    } else {
      slotsLength = GetLittleU32(record + kPreviousTableSlotsLengthAt);
      // Measured after the record has been consumed, so this compares with what really follows it.
      if (slotsLength > StreamRemaining(slot)) read = kStreamEndOfData;
    }
    if (read == kResultSuccess) {
      slots = static_cast<std::uint8_t*>(AllocCoreMemory(slotsLength + 1u, 0));
      read = slots == nullptr ? kResultOutOfMemory : StreamRead(reader.stream, slots, slotsLength);
    }
  }
  if (read == kResultSuccess) {
    // Both parts have been read in full by now, so leaving the table out does not disturb the
    // stream position.
    if (recordLength > kLongestPreviousTableRecord || slotsLength > kLongestPreviousTableRecord) {
      pending.leftOut = true;
    } else {
      const PreviousTableBytes bytes{record, recordLength, separateSlots ? slots : nullptr, slotsLength,
                                     reader.bigEndian};
      const ShortPoint at{S16(pending.record + kRecordLeft), S16(pending.record + kRecordTop)};
      read = ReadPreviousFormatTable(bytes, at.h, at.v, &pending.tableSettings);
      // A table that is not recognised is dropped on its own; turning the code into success lets
      // the reading go on. Other failures are returned.
      if (read == kObjectsNotRecognised) {
        pending.leftOut = true;
        read = kResultSuccess;
      }
    }
  }
  FreeCoreMemory(slots);
  FreeCoreMemory(record);
  return read;
}

// Skips the block of a class that has no reader. The size in the record covers the record itself,
// two bytes for each parent and the block, so the first two are subtracted. Big-endian files do
// not use that size and take the path for zero.
[[nodiscard]] ResultCode ReadSkippedClassBlock(Reader& reader, const PendingObject& pending) {
  const std::uint32_t size = reader.bigEndian ? 0 : GetLittleU32(pending.record + kRecordBlockSize);
  if (size > kPreviousRecordSize) {
    const std::int64_t block =
        static_cast<std::int64_t>(size) - kPreviousRecordSize - 2 * U16(pending.record + kRecordParentCount);
    if (block < 0) return kDocumentDamaged;
    return SkipBytes(reader, static_cast<std::uint32_t>(block));
  }
  // A size that is set but not larger than the record leaves no room for a block.
  if (size != 0) return kDocumentDamaged;
  // Without a size in the record, the block starts with its own length and a second value that
  // must be zero.
  std::uint16_t length = 0;
  std::uint16_t flag = 0;
  ResultCode read = ReadU16(reader, &length);
  if (read == kResultSuccess) read = ReadU16(reader, &flag);
  if (read != kResultSuccess) return read;
  if (flag != 0) return kDocumentDamaged;
  return SkipBytes(reader, length);
}

}  // namespace

// Success does not mean the object is usable: an object that cannot be taken over gets leftOut,
// while its block is still consumed so that the stream stays in step.
[[nodiscard]] ResultCode ReadClassBlock(Reader& reader, PendingObject& pending) {
  std::int32_t straightKind = 0;
  switch (pending.objectClass) {
    case kTextObjectClass: return ReadTextBlock(reader, pending);
    case kPointClass: return ReadPointBlock(reader, pending);
    case kStraightObjectClass: {
      const ResultCode read = ReadStraightBlock(reader, pending, &straightKind);
      // Only this construction leaves the choice to the block's kind byte: 0 is a line, 1 a ray
      // and 2 a segment. Another kind leaves the construction as it was.
      if (read == kResultSuccess && pending.record[kRecordConstruction] == kOldStraightByKind) {
        constexpr std::int32_t kKinds[3] = {LineThroughTwoPointsConstruction, RayThroughTwoPointsConstruction,
                                            SegmentThroughTwoPointsConstruction};
        if (straightKind <= 2) pending.construction = kKinds[straightKind];
      }
      return read;
    }
    case kCircleClass: return ReadCircleBlock(reader, pending);
    case kPolygonInteriorClass: return ReadPolygonBlock(reader, pending);
    case kMeasurementClass: return ReadMeasurementBlock(reader, pending);
    case kArcClass:
    case kArcInteriorClass: return ReadArcBlock(reader);
    case kCurveClass: {
      constexpr ByteSwapTemplate kSwaps[] = {{2, 2}, {0, 0}};
      std::uint8_t block[6];
      const ResultCode read = ReadBlock(reader, block, sizeof block, kSwaps);
      pending.sampleCount = U16(block + 2);
      pending.connected = block[5] != 0;
      return read;
    }
    case kCoordinateSystemClass: {
      // The old construction says what the selected parents are: an origin and a unit point, a
      // unit circle, or an origin and a unit distance.
      const std::int32_t old = pending.record[kRecordConstruction];
      // Zero marks an old construction that has no match here, and the test below then leaves the
      // system out.
      pending.systemFlags = old == 50 ? 0x11u : old == 51 ? 0x8u : old == 55 || old == 56 ? 0x3u : 0u;
      if (pending.systemFlags == 0 || SystemBuilder == nullptr) {
        pending.leftOut = true;
        // Noted on the reader as well, so that it is known beyond this one object.
        reader.coordinateSystemLeftOut = true;
      }
      return SkipBytes(reader, 16);
    }
    case kAxisClass:
      // An axis cannot be taken over without a coordinate system, but its block still has to be
      // read.
      if (reader.system == nullptr) pending.leftOut = true;
      return ReadStraightBlock(reader, pending, &straightKind);
    case kActionButtonClass: return ReadButtonBlock(reader, pending);
    case kTableClass: return ReadTableBlock(reader, pending);
    default: pending.leftOut = true; return ReadSkippedClassBlock(reader, pending);
  }
}

}  // namespace previous_format
