/*
 * Keeps the class data of action buttons and moves it between the live object, an attribute record
 * and the stored stream form. TransferButtonRecord picks the direction: an object is written
 * straight to the stream, while a stream is parsed into ButtonAttributes, which InitActionButton
 * later takes over. The link address is the one heap block involved, and it has a single owner at
 * each step: the record first, then the button until DestroyActionButton frees it. The remaining
 * routines answer questions about the face, parent categories, page link and running state.
 */
#include "core/model/objects/action_buttons.h"

#include <algorithm>
#include <cstring>

#include "core/foundation/little_endian.h"
#include "core/foundation/memory.h"
#include "core/model/objects/animation_settings.h"
#include "core/model/objects/object_categories.h"
#include "core/model/objects/object_classes.h"
#include "core/model/sketch/object_label_block.h"
#include "core/model/transfer/class_data_records.h"
#include "core/model/transfer/class_data_transfer.h"

namespace {

constexpr std::uint32_t kButtonFixedPart = 12;  // six u16
constexpr std::uint32_t kButtonRecordTag = kClassDataTagBase + kActionButtonClass;
// A stored address longer than this is cut: nothing a browser takes is longer.
constexpr std::uint32_t kLongestAddress = 4096;

// Counts the closing NUL and rounds up to a multiple of 4: 3 characters take 4 bytes, 5 take 8. A
// null address takes none, while an empty one still takes 4.
std::uint32_t PaddedAddressLength(const char* address) {
  if (address == nullptr) return 0;
  const std::size_t length = std::strlen(address);
  return static_cast<std::uint32_t>((length + 1 + 3) & ~std::size_t{3});
}

// Both the size query and the writer use this length, so the space asked for matches the bytes
// written.
std::uint32_t VariablePartLength(const ActionButtonData* data) {
  return data->action == kButtonLinkToAddress ? PaddedAddressLength(data->linkAddress) : 0;
}

// The address of a stored record: up to its first NUL, never past the record's end.
char* CopyStoredAddress(const std::uint8_t* text, std::uint32_t available, ResultCode* result) {
  std::uint32_t length = 0;
  while (length < available && text[length] != 0) ++length;
  // The cut is not reported: a text of 5000 bytes yields its first 4096 and a success result.
  if (length > kLongestAddress) length = kLongestAddress;
  if (length == 0) return nullptr;
  char* copy = static_cast<char*>(AllocCoreMemory(length + 1, 0));
  if (copy == nullptr) {
    *result = kResultOutOfMemory;
    return nullptr;
  }
  std::memcpy(copy, text, length);
  copy[length] = 0;
  return copy;
}

[[nodiscard]] ResultCode WriteButtonRecord(const ObjectRecord* button, TransferSide* destination) {
  const ActionButtonData* data = ButtonData(button);
  const std::uint32_t variable = VariablePartLength(data);
  const std::uint32_t size = kClassDataHeaderSize + kButtonFixedPart + variable;
  // A negative length means no limit was given, so only a length of zero or more is compared with
  // the size.
  if (destination->length >= 0 && static_cast<std::uint32_t>(destination->length) < size) return kStoredRecordDamaged;
  std::uint8_t* at = destination->cursor;
  // The writes below rely on BeginChunk having moved the cursor copy past the header.
  BeginChunk(&at, kButtonRecordTag, true, kButtonFixedPart, variable);
  PutLittleU16(at, static_cast<std::uint16_t>(data->action));
  // Page and parameter share one slot, so the action decides which is stored; ReadButtonRecord
  // makes the same choice in reverse.
  PutLittleU16(at + 2, data->action == kButtonLinkToPage ? data->linkPage : data->parameter);
  PutLittleU16(at + 4, data->secondParameter);
  PutLittleU16(at + 6, static_cast<std::uint16_t>(data->reservedWord));
  // The corner is taken from the present bounds, not from faceLeft and faceTop, so a button moved
  // since its creation is stored where it now stands.
  PutLittleU16(at + 8, static_cast<std::uint16_t>(button->bounds.left));
  PutLittleU16(at + 10, static_cast<std::uint16_t>(button->bounds.top));
  // A length of zero also covers a null address, which strlen must not see. Clearing first
  // supplies the NUL and the padding.
  if (variable != 0) {
    std::memset(at + kButtonFixedPart, 0, variable);
    std::memcpy(at + kButtonFixedPart, data->linkAddress, std::strlen(data->linkAddress));
  }
  return kResultSuccess;
}

// The fixed and the variable part of a stored record. A record of this program's first documents
// has no header: its first word holds the action and the parameter, and no action reaches the
// header's tag.
[[nodiscard]] ResultCode FindButtonParts(const TransferSide& source, const std::uint8_t** fixed, std::uint32_t* fixedLength,
                                         const std::uint8_t** variable, std::uint32_t* variableLength) {
  const std::uint32_t available = StreamSourceRemaining(&source);
  const std::uint8_t* at = source.cursor;
  // The length test comes first so that the tag is not read from a source shorter than 4 bytes.
  if (available >= 4 && GetLittleU32(at) == kButtonRecordTag) {
    // GetChunkParts takes a signed length, so a larger unsigned count is clamped to keep it from
    // turning negative.
    const ResultCode parts = GetChunkParts(at, static_cast<std::int32_t>(std::min<std::uint32_t>(available, 0x7FFFFFFF)),
                                           kButtonRecordTag, true, fixed, fixedLength, variable, variableLength);
    // A longer fixed part is accepted here and reported by ReadButtonRecord; a shorter one would
    // make its reads run past the part.
    if (parts != kResultSuccess || *fixedLength < kButtonFixedPart) return kStoredRecordDamaged;
    return kResultSuccess;
  }
  // Without a header, the first 12 bytes are the fixed part and whatever follows is the variable
  // part.
  if (available < kButtonFixedPart) return kStoredRecordDamaged;
  *fixed = at;
  *fixedLength = kButtonFixedPart;
  *variable = at + kButtonFixedPart;
  *variableLength = available - kButtonFixedPart;
  return kResultSuccess;
}

[[nodiscard]] ResultCode ReadButtonRecord(const TransferSide& source, ButtonAttributes* attributes) {
  const std::uint8_t* at = nullptr;
  std::uint32_t fixedLength = 0;
  const std::uint8_t* variable = nullptr;
  std::uint32_t variableLength = 0;
  const ResultCode parts = FindButtonParts(source, &at, &fixedLength, &variable, &variableLength);
  if (parts != kResultSuccess) return parts;
  *attributes = ButtonAttributes{};
  attributes->action = GetLittleU16(at);
  const std::uint16_t parameter = GetLittleU16(at + 2);
  attributes->secondParameter = GetLittleU16(at + 4);
  attributes->reservedWord = GetLittleU16(at + 6);
  // The cast through a signed 16-bit value restores negative coordinates: a stored 0xFFF6 becomes
  // -10, not 65526.
  attributes->faceLeft = static_cast<std::int16_t>(GetLittleU16(at + 8));
  attributes->faceTop = static_cast<std::int16_t>(GetLittleU16(at + 10));
  // Rejected before an address is copied, so this return leaves no allocation behind.
  if (attributes->action > kLastButtonAction) return kObjectsNotRecognised;
  if (attributes->action == kButtonLinkToPage) {
    attributes->linkPage = parameter;
  } else {
    attributes->parameter = parameter;
  }
  // Extra bytes are a notice, not a failure: the known fields are filled in and the result tells
  // the caller that something was left over.
  ResultCode result = fixedLength > kButtonFixedPart ? kStoredRecordLonger : kResultSuccess;
  if (attributes->action == kButtonLinkToAddress) {
    attributes->linkAddress = CopyStoredAddress(variable, variableLength, &result);
  } else if (variableLength > 0) {
    RaiseResult(&result, kStoredRecordLonger);
  }
  return result;
}

}  // namespace

bool IsActionButton(const ObjectRecord* object) {
  return object != nullptr && object->objectClass == kActionButtonClass;
}

// Takes over the attribute record's address in each path, success or failure, so the caller never
// has to free it after this call.
bool InitActionButton(ObjectRecord* button, void* attributes) {
  auto* given = static_cast<ButtonAttributes*>(attributes);
  // With no button to fill, the call only disposes of the attributes.
  if (button == nullptr) {
    if (given != nullptr) {
      FreeCoreMemory(given->linkAddress);
      given->linkAddress = nullptr;
    }
    return true;
  }
  ActionButtonData* data = ButtonData(button);
  *data = ActionButtonData{};
  if (given != nullptr) {
    data->action = given->action;
    data->reservedWord = given->reservedWord;
    data->parameter = given->parameter;
    data->secondParameter = given->secondParameter;
    data->linkAddress = given->linkAddress;
    data->faceLeft = given->faceLeft;
    data->faceTop = given->faceTop;
    data->linkPage = given->linkPage;
    // Ownership has moved to the button; a pointer left here could be freed a second time.
    given->linkAddress = nullptr;
  }
  // The value-initialised data has a null link, which is not the mark for an unqueued button, so
  // the mark is set explicitly.
  data->queueLink = kButtonNotQueued;
  data->queuePrevious = nullptr;
  // Only animate buttons carry settings per target. If these cannot be allocated, the address is
  // released here and cleared, so a later destroy finds null.
  if (data->action == kButtonAnimate && !InitAnimationSettings(button)) {
    FreeCoreMemory(data->linkAddress);
    data->linkAddress = nullptr;
    return false;
  }
  button->bounds.left = static_cast<std::int16_t>(data->faceLeft);
  button->bounds.top = static_cast<std::int16_t>(data->faceTop);
  // Keeps the rectangle from being inverted: with left at 120 and right at 0, right becomes 120
  // and the width is zero. A larger right edge is kept.
  if (button->bounds.right < button->bounds.left) button->bounds.right = button->bounds.left;
  if (button->bounds.bottom < button->bounds.top) button->bounds.bottom = button->bounds.top;
  button->defined = 1;
  // The face is laid out once the label is known: not measured, as a button's block starts.
  if (TextStyleBlock* own = MutableObjectTextStyle(button)) own->labelBoxWidth = -1;
  return true;
}

void DestroyActionButton(ObjectRecord* button) {
  ActionButtonData* data = ButtonData(button);
  FreeCoreMemory(data->linkAddress);
  data->linkAddress = nullptr;
}

[[nodiscard]] ResultCode TransferButtonRecord(TransferBlock* block) {
  TransferSide& source = block->source;
  TransferSide& destination = block->destination;
  // The answer depends on the direction: the stream size includes the header and padded address,
  // while the other case needs room for one ButtonAttributes.
  if (block->operation == kTransferSizeQuery) {
    std::uint32_t size = sizeof(ButtonAttributes);
    if (destination.kind == kTransferSideStream && source.kind == kTransferSideObject) {
      size = kClassDataHeaderSize + kButtonFixedPart + VariablePartLength(ButtonData(source.object));
    }
    destination.length = static_cast<std::int32_t>(size);
    return kResultSuccess;
  }
  if (block->operation != kTransferCopy) return kResultSuccess;
  if (source.kind == kTransferSideObject && destination.kind == kTransferSideStream) {
    return WriteButtonRecord(source.object, &destination);
  }
  std::uint8_t* attributesAt = AttributeRecordDestination(&destination);
  if (source.kind == kTransferSideStream && attributesAt != nullptr) {
    // Checked before reading, so a destination that is too small costs no address allocation.
    if (destination.length >= 0 && static_cast<std::size_t>(destination.length) < sizeof(ButtonAttributes)) {
      return kStoredRecordDamaged;
    }
    ButtonAttributes attributes{};
    const ResultCode result = ReadButtonRecord(source, &attributes);
    // These results deliver no record, so the address must be freed here. Others, such as a longer
    // record, still hand over the attributes.
    if (IsFatalResult(result) || result == kObjectsNotRecognised) {
      FreeCoreMemory(attributes.linkAddress);
      return result;
    }
    // The byte copy passes the address pointer on; from here the destination record owns it.
    std::memcpy(attributesAt, &attributes, sizeof attributes);
    return result;
  }
  return kResultSuccess;
}

// The face offsets are relative to the bounds' corner, so the face follows the button. With a
// corner at (100, 50) and offsets 2, 3, 80, 20, the face spans 102 to 180 across and 53 to 70
// down.
bool ButtonFaceContainsPoint(ShortPoint probe, ObjectRecord* button) {
  const ActionButtonData* data = ButtonData(button);
  const ShortRect face{static_cast<std::int16_t>(button->bounds.left + data->faceOffsets[0]),
                       static_cast<std::int16_t>(button->bounds.top + data->faceOffsets[1]),
                       static_cast<std::int16_t>(button->bounds.left + data->faceOffsets[2]),
                       static_cast<std::int16_t>(button->bounds.top + data->faceOffsets[3])};
  return ShortRectContainsPoint(probe, &face);
}

std::int32_t ButtonParentCategory(const ObjectRecord* button, std::int32_t slot) {
  const ObjectRecord* target = ObjectParent(button, static_cast<std::uint32_t>(slot));
  // An empty slot counts as a plain object, so the cases that return the target's own category
  // still have an answer.
  const std::int32_t own = target != nullptr ? std::int32_t{target->category} : std::int32_t{kObjectCategory};
  switch (ButtonData(button)->action) {
    case kButtonHide:
    case kButtonShow:
      return kObjectCategory;
    case kButtonAnimate:
      // Any kind of point is widened to the general point category; other targets, such as
      // parameters, keep their own.
      return CategoryIsA(own, kPointCategory) ? kPointCategory : own;
    case kButtonMove:
    case kButtonScroll:
      return kPointCategory;
    case kButtonPresent:
      return kActionButtonCategory;
    default:
      return own;
  }
}

// Returns a pointer into the class data, so a caller can replace the page id in place while the
// button exists.
std::uint16_t* ButtonPageLinkTarget(ObjectRecord* object) {
  if (!IsActionButton(object) || ButtonData(object)->action != kButtonLinkToPage) return nullptr;
  return &ButtonData(object)->linkPage;
}

// A counter, not a flag: two entries raise it by 2, and IsButtonRunning answers true for as long
// as it is above 0.
void ButtonEnterRunning(ObjectRecord* button) { ++ButtonData(button)->runningCount; }

bool IsButtonRunning(const ObjectRecord* button) { return ButtonData(button)->runningCount > 0; }
