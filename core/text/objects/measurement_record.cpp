/*
 * Converts a measurement's caption, position, precision and caption mode between the object and
 * its stored stream record. A record is a text record with the caption, followed by a short part
 * whose layout depends on the section version, padded to a multiple of four bytes.
 * TransferMeasurementStream looks at the operation and the kinds of both sides and then answers a
 * size itself, or hands over to WriteRecord or ReadRecord. Reading does not change an object
 * directly: it delivers a MeasurementSettings, together with the markup trees it points to.
 */
#include "core/text/objects/measurement_record.h"

#include <algorithm>
#include <cstring>

#include "core/foundation/little_endian.h"
#include "core/foundation/memory.h"
#include "core/model/objects/measurements.h"
#include "core/model/objects/object_classes.h"
#include "core/model/objects/text_objects.h"
#include "core/model/sketch/object_record.h"
#include "core/model/sketch/preferences.h"
#include "core/model/transfer/class_data_transfer.h"
#include "core/text/markup/markup_node.h"
#include "core/text/markup/markup_text.h"
#include "core/text/objects/text_object_markup.h"

namespace {

constexpr std::int32_t kPartLength = 6;
constexpr std::int32_t kFirstFormatPartLength = 8;
constexpr std::int32_t kSecondFormatPartLength = 10;
constexpr std::int32_t kFirstMarkupFormat = 3;  // earlier streams hold plain text
// The longest caption WriteRecord accepts, in bytes.
constexpr std::int32_t kMaximumStoredText = 0xFFFF;

// For lengths of zero or more; 35 rounded to 4 is (35 + 3) / 4 * 4 = 36.
std::int32_t RoundUp(std::int32_t bytes, std::int32_t to) { return (bytes + to - 1) / to * to; }

std::int32_t Version(const TransferSide& side) { return side.sectionVersion; }

// What the text record of an object carries: the custom caption in mode 2 for streams that keep
// markup, else an empty element. Returns its text form in *text (owned by the caller), null when
// memory is short.
char* StoredCaption(const ObjectRecord* object, std::int32_t version, std::int32_t* length) {
  const MeasurementData* data = Measurement(object);
  MarkupNode* empty = nullptr;
  // The variable empty is set only when a temporary element had to be made. That is how the end of
  // the routine knows to free the temporary and leave the object's own caption alone.
  const MarkupNode* tree = data->captionMode == kCaptionCustom && data->customCaption != nullptr &&
                                   version >= kFirstMarkupFormat
                               ? data->customCaption
                               : (empty = MarkupNodeNew(kMarkupEmpty, nullptr, 0));
  if (tree == nullptr) return nullptr;
  MarkupWriteOptions options{StoredTextFontWriter(), nullptr,
                             version < kFirstMarkupFormat ? kMarkupWritePlainText : std::uint16_t{0}};
  // Measures first, then allocates one byte more for the terminator. A negative count ends in the
  // same null result as a failed allocation.
  const std::int32_t count = MarkupSerialize(tree, nullptr, &options);
  char* text = count >= 0 ? static_cast<char*>(AllocCoreMemory(static_cast<std::size_t>(count) + 1, 0)) : nullptr;
  if (text != nullptr) {
    MarkupSerialize(tree, text, &options);
    text[count] = '\0';
    *length = count;
  }
  if (empty != nullptr) MarkupNodeFree(empty);
  return text;
}

std::int32_t PartLength(std::int32_t version) {
  return version == kHandheldTransferFormat ? kFirstFormatPartLength : kPartLength;
}

// A text record of 29 bytes with a part of 6 makes 35, stored as 36.
std::int32_t RecordSize(std::int32_t textLength, std::int32_t version) {
  const auto textRecord = static_cast<std::int32_t>(TextObjectRecordSize(static_cast<std::uint32_t>(textLength)));
  return RoundUp(textRecord + PartLength(version), 4);
}

[[nodiscard]] ResultCode WriteRecord(TransferBlock* block) {
  const ObjectRecord* object = block->source.object;
  const MeasurementData* data = Measurement(object);
  const std::int32_t version = Version(block->destination);
  std::int32_t length = 0;
  char* text = StoredCaption(object, version, &length);
  if (text == nullptr) return kResultOutOfMemory;
  const std::int32_t size = RecordSize(length, version);
  // Tested before the size query is answered, so an overlong caption is refused already when the
  // size is asked for.
  if (length > kMaximumStoredText) {
    FreeCoreMemory(text);
    return kStoredTextTooLong;
  }
  if (block->operation == kTransferSizeQuery) {
    block->destination.length = size;
    FreeCoreMemory(text);
    return kResultSuccess;
  }
  // A negative length means that the room is not known, and the test is skipped.
  if (block->destination.length >= 0 && block->destination.length < size) {
    FreeCoreMemory(text);
    return kStoredRecordDamaged;
  }
  std::uint8_t* out = block->destination.cursor;
  // Padding and the fields not set below, such as the first four bytes of the handheld part, are
  // thus written as zeros.
  std::memset(out, 0, static_cast<std::size_t>(size));
  PutStoredTextRecord(out, object->bounds.left, object->bounds.top, text, static_cast<std::uint32_t>(length));
  FreeCoreMemory(text);
  std::uint8_t* part = out + TextObjectRecordSize(static_cast<std::uint32_t>(length));
  if (version == kHandheldTransferFormat) {
    PutLittleU16(part + 4, 1);  // the name is shown
    // This format gets at most 4 here: a precision of 5 is stored as 4, while 3 stays 3.
    PutLittleU16(part + 6, static_cast<std::uint16_t>(std::min(data->precision, 4)));
  } else {
    PutLittleU16(part, kPartLength);
    PutLittleU16(part + 2, static_cast<std::uint16_t>(data->captionMode));
    PutLittleU16(part + 4, static_cast<std::uint16_t>(data->precision));
  }
  // Moves on by the padded size, so the next record starts after the padding.
  if (block->advance != 0) block->destination.cursor += size;
  return kResultSuccess;
}

[[nodiscard]] ResultCode ReadRecord(TransferBlock* block) {
  const TransferSide& source = block->source;
  const std::int32_t version = Version(source);
  const std::int32_t available = source.length;
  const std::uint8_t* in = source.cursor;
  StoredTextRecord stored{};
  if (FindStoredTextRecord(in, available, &stored) != kResultSuccess) return kStoredRecordDamaged;
  const auto length = static_cast<std::int32_t>(stored.length);
  const auto partStart = static_cast<std::int32_t>(stored.size);
  const std::int32_t partLength = version == kHandheldTransferFormat ? kFirstFormatPartLength
                                  : version == 2                    ? kSecondFormatPartLength
                                                                    : kPartLength;
  // Must come before the part is read, since its start depends on the text length found in the
  // stream. A negative available length turns the test off.
  if (available >= 0 && partStart + partLength > available) return kStoredRecordDamaged;
  // The stored text is counted, but the parser takes a terminated string, hence the copy with one
  // more byte.
  char* text = static_cast<char*>(AllocCoreMemory(static_cast<std::size_t>(length) + 1, 0));
  if (text == nullptr) return kResultOutOfMemory;
  std::memcpy(text, stored.text, static_cast<std::size_t>(length));
  text[length] = '\0';

  const std::uint8_t* part = in + partStart;
  std::int32_t mode = 0;
  std::int32_t precision = 0;
  bool plain = version < kFirstMarkupFormat;
  if (version == kHandheldTransferFormat || version == 2) {
    // In version 2 both fields lie two bytes further on: the name flag at 6 and the precision at
    // 8, instead of 4 and 6.
    const std::int32_t shift = version == 2 ? 2 : 0;
    const bool nameShown = GetLittleU16(part + 4 + shift) != 0;
    precision = GetLittleU16(part + 6 + shift);
    // These formats store no caption mode, so it is worked out. A set flag means the template
    // name; with the flag clear, a text that is not empty after trimming becomes a custom caption,
    // and an empty one means no name.
    mode = nameShown ? kCaptionTemplateName : (TrimmedStoredTextLength(text, length) > 0 ? kCaptionCustom : kCaptionNoName);
  } else {
    mode = GetLittleU16(part + 2);
    precision = GetLittleU16(part + 4);
  }
  MarkupNode* caption = nullptr;
  ResultCode result = kResultSuccess;
  if (plain) {
    caption = MarkupFromPlainText(text, TrimmedStoredTextLength(text, length), false);
    if (caption == nullptr) result = kResultOutOfMemory;
  } else {
    MarkupExpandContext context{nullptr, StoredTextFontReader(), 0};
    const ResultCode parsed = MarkupParse(&caption, text, &context);
    // A shortage of memory is kept apart from text that cannot be parsed. A mere warning is
    // accepted as long as a tree came out.
    if (parsed == kMarkupParseOutOfMemory) result = kResultOutOfMemory;
    else if (parsed > kMarkupParseWarning || caption == nullptr) result = 9;
  }
  FreeCoreMemory(text);
  // Nothing has been written to the destination up to here, so a failed read leaves it as it was.
  if (result != kResultSuccess) return result;

  MeasurementSettings settings{};
  // Laid out as a new value text is until the object's stored style is applied.
  settings.text.style = Preferences.defaultTextStyles[kTextKindValueBox];
  settings.text.h = stored.h;
  settings.text.v = stored.v;
  // Stored values above the range are lowered to the highest allowed one; they were read as
  // unsigned 16-bit numbers, so they cannot be negative.
  settings.precision = std::min(precision, kMaximumPrecision);
  settings.captionMode = std::min(mode, kCaptionLabel);
  // A custom caption goes into its own field, and the displayed markup starts as an empty element.
  // In the other modes the stored text is itself the displayed markup.
  if (settings.captionMode == kCaptionCustom) {
    settings.customCaption = caption;
    settings.text.markup = MarkupNodeNew(kMarkupEmpty, nullptr, 0);
    if (settings.text.markup == nullptr) {
      // Nobody else holds the caption yet, so it has to be freed here.
      MarkupNodeFree(caption);
      return kResultOutOfMemory;
    }
  } else {
    settings.text.markup = caption;
  }
  // The reader hands either plain memory or the attributes a new object's init takes.
  std::uint8_t* target = block->destination.kind == kTransferSideObject ? TransferSidePointer(&block->destination, 0)
                                                                         : block->destination.cursor;
  // A plain byte copy: the tree pointers pass to the destination, and the trees are not freed
  // here.
  std::memcpy(target, &settings, sizeof settings);
  // Bytes left over beyond the padding are reported, though the settings have already been
  // delivered. With a record ending at 38, 40 available bytes give success and 44 give
  // kStoredRecordLonger.
  if (partStart + partLength < available && RoundUp(partStart + partLength, 4) < available) return kStoredRecordLonger;
  return kResultSuccess;
}

}  // namespace

[[nodiscard]] ResultCode TransferMeasurementStream(TransferBlock* block) {
  const TransferSide& source = block->source;
  const TransferSide& destination = block->destination;
  // Here the size asked for is that of the settings in memory, not of the stream record, and it
  // does not depend on the source.
  if (block->operation == kTransferSizeQuery && destination.kind == kTransferSideObject) {
    block->destination.length = sizeof(MeasurementSettings);
    return kResultSuccess;
  }
  // Takes size queries as well as copies; WriteRecord tells them apart, because the stream size is
  // known only once the caption has been serialized.
  if (source.kind == kTransferSideObject && destination.kind == kTransferSideStream &&
      block->operation != kTransferSwap) {
    return WriteRecord(block);
  }
  if (block->operation == kTransferCopy && source.kind == kTransferSideStream &&
      (destination.kind == kTransferSideMemory || destination.kind == kTransferSideObject)) {
    // ReadRecord copies a whole MeasurementSettings without checking the room, so a known length
    // that is too small must be refused here.
    if (destination.length >= 0 && destination.length < static_cast<std::int32_t>(sizeof(MeasurementSettings))) {
      return kStoredRecordDamaged;
    }
    return ReadRecord(block);
  }
  // Any other pairing of sides and operation, a swap included, is answered as having no data.
  return kNoObjectData;
}
