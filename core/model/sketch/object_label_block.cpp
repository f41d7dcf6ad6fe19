/*
 * Keeps an object's label and text style behind one eight-byte slot that is null, a short numbered
 * name, or the address of an allocated block. Readers tell a name from an address by the low bit
 * of the slot's first byte, and use shared constants where there is no block. Writers go through
 * EnsureBlock, which carries a name over into the new block before the slot takes its address.
 * Once an object has a block, the setters write into it and do not return to a slot name;
 * FreeObjectLabelBlock ends it.
 */
#include "core/model/sketch/object_label_block.h"

#include <bit>
#include <cstring>

#include "core/foundation/memory.h"

// Only in this byte order does name[0] overlay the lowest address byte. A block's address is even,
// so that byte's low bit is 0 and marks an address; the highest byte would say nothing about
// alignment.
static_assert(std::endian::native == std::endian::little, "a block's address begins with its low byte");

namespace {

constexpr LabelRecord DefaultLabel(std::int32_t level) {
  LabelRecord label{};
  label.anchor = std::bit_cast<double>(kLabelNotPlacedBits);
  label.level = level;
  label.offsetH = kDefaultLabelOffsetH;
  label.offsetV = kDefaultLabelOffsetV;
  return label;
}

// The label style an object takes with the program's own preferences, not yet measured.
constexpr TextStyleBlock DefaultTextStyleBlock() {
  TextStyleBlock block{};
  for (std::int16_t& field : block.style.fields) field = 1;
  block.style.fields[kStyleSize] = 12;
  block.style.fields[kStyleScriptLevel] = 0;
  block.labelBoxWidth = -1;
  return block;
}

// Eight bytes with one needed for the NUL, so a name in the slot has at most 7.
constexpr std::size_t kNameRoom = sizeof(ObjectLabelSlot);

// A null text or a negative length counts as empty, and a longer text is cut at the limit.
std::int32_t ClampedLength(const char* text, std::int32_t length) {
  if (length < 0 || text == nullptr) return 0;
  return length > kLabelTextLimit ? kLabelTextLimit : length;
}

// Whether a label of this level and text, every other field at its default, can be held in the
// slot: a numbered one whose text and NUL fit, beginning with an odd byte and without a
// subscript (the subscript start of a slot's name is always 0).
bool NameFitsSlot(std::int32_t level, const char* text, std::int32_t length) {
  if (level != kLabelNumbered || length <= 0 || static_cast<std::size_t>(length) >= kNameRoom) return false;
  // The first byte doubles as the slot's tag: "A" (0x41) is odd and can stay in the slot, while
  // "B" (0x42) is even and would be read as an address, so it needs a block.
  if ((static_cast<unsigned char>(text[0]) & 1u) == 0) return false;
  // NameLength finds the end by the first NUL, so a NUL inside the text would cut the name short
  // when it is read back.
  if (std::memchr(text, 0, static_cast<std::size_t>(length)) != nullptr) return false;
  std::int16_t subscript = 0;
  FindLabelSubscript(&subscript, length, text);
  return subscript == 0;
}

// Needs a text that passed NameFitsSlot. The zeroed slot supplies the NUL and the padding, and
// building it aside lets text point into the object's own slot.
void PutName(ObjectRecord* object, const char* text, std::int32_t length) {
  ObjectLabelSlot slot{};
  std::memcpy(slot.name, text, static_cast<std::size_t>(length));
  object->labelSlot = slot;
}

std::int32_t NameLength(const ObjectRecord* object) {
  return static_cast<std::int32_t>(strnlen(object->labelSlot.name, kNameRoom));
}

// Whether the label, its text aside, is the default of its level (none or numbered).
bool LabelFieldsAreDefault(const LabelRecord* label) {
  // The expected record takes the label's own level, so the level itself is not tested here; the
  // caller has to check it.
  const LabelRecord expected = DefaultLabel(label->level);
  return std::memcmp(&label->anchor, &expected.anchor, sizeof label->anchor) == 0 &&
         label->subscriptStart == 0 && label->baseWidth == 0 && label->offsetH == expected.offsetH &&
         label->offsetV == expected.offsetV && label->shown == 0 && label->useInTools == 0;
}

// Compares the font slot and label box as well as the style, so a block whose box has been
// measured, say 40 wide instead of -1, no longer counts as default.
bool TextStyleIsDefault(const TextStyleBlock* style) {
  return std::memcmp(style, &kDefaultObjectTextStyle, sizeof *style) == 0;
}

// Returns the object's block, making one that reads the same as the slot did. The slot changes
// only at the end, so a failed allocation leaves the object as it was.
ObjectLabelBlock* EnsureBlock(ObjectRecord* object) {
  if (ObjectLabelBlock* own = ObjectOwnLabelBlock(object)) return own;
  auto* block = AllocCoreRecords<ObjectLabelBlock>(1, 0);
  if (block == nullptr) return nullptr;
  block->textStyle = kDefaultObjectTextStyle;
  if (LabelSlotHoldsName(object)) {
    block->label = kNumberedObjectLabel;
    const std::int32_t length = NameLength(object);
    // The name must be copied before the slot takes the block's address, since both occupy the
    // same eight bytes.
    std::memcpy(block->label.text.bytes, object->labelSlot.name, static_cast<std::size_t>(length));
    block->label.text.length = static_cast<std::uint16_t>(length);
  } else {
    block->label = kDefaultObjectLabel;
  }
  object->labelSlot.block = block;
  return block;
}

}  // namespace

const LabelRecord kDefaultObjectLabel = DefaultLabel(kLabelNone);
const LabelRecord kNumberedObjectLabel = DefaultLabel(kLabelNumbered);
const TextStyleBlock kDefaultObjectTextStyle = DefaultTextStyleBlock();

const char* ObjectLabelText(const ObjectRecord* object) {
  if (LabelSlotHoldsName(object)) return object->labelSlot.name;
  return object->labelSlot.block != nullptr ? LabelText(&object->labelSlot.block->label) : "";
}

std::int32_t ObjectLabelTextLength(const ObjectRecord* object) {
  if (LabelSlotHoldsName(object)) return NameLength(object);
  return object->labelSlot.block != nullptr ? object->labelSlot.block->label.text.length : 0;
}

bool ObjectLabelTextEquals(const ObjectRecord* object, const char* text, std::int32_t length) {
  // With both lengths 0 the bytes are not compared, so text may then be null.
  return length == ObjectLabelTextLength(object) &&
         (length == 0 || std::memcmp(ObjectLabelText(object), text, static_cast<std::size_t>(length)) == 0);
}

LabelRecord* MutableObjectLabel(ObjectRecord* object) {
  ObjectLabelBlock* block = EnsureBlock(object);
  return block != nullptr ? &block->label : nullptr;
}

TextStyleBlock* MutableObjectTextStyle(ObjectRecord* object) {
  ObjectLabelBlock* block = EnsureBlock(object);
  return block != nullptr ? &block->textStyle : nullptr;
}

[[nodiscard]] ResultCode SetObjectLabelLevelAndText(ObjectRecord* object, std::int32_t level, const char* text,
                                                    std::int32_t length) {
  length = ClampedLength(text, length);
  // Without a block every other field is at its default, so the slot can be rewritten outright. An
  // object that has a block may hold a style or place of its own there, and keeps it.
  if (ObjectOwnLabelBlock(object) == nullptr) {
    if (NameFitsSlot(level, text, length)) {
      PutName(object, text, length);
      return kResultSuccess;
    }
    if (level == kLabelNone && length == 0) {
      object->labelSlot.block = nullptr;
      return kResultSuccess;
    }
  }
  ObjectLabelBlock* block = EnsureBlock(object);
  if (block == nullptr) return kResultOutOfMemory;
  // A text that cannot be kept leaves the label whole: its old text at its old level.
  const ResultCode stored = SetLabelRecordText(&block->label, text, length);
  if (stored == kResultSuccess) block->label.level = level;
  return stored;
}

[[nodiscard]] ResultCode SetObjectLabelText(ObjectRecord* object, const char* text, std::int32_t length) {
  // A slot name reports the numbered level through ObjectLabel, so a short new name can replace it
  // in the slot without a block.
  return SetObjectLabelLevelAndText(object, ObjectLabel(object)->level, text, length);
}

[[nodiscard]] ResultCode SetObjectLabelLevel(ObjectRecord* object, std::int32_t level) {
  // A slot name already reads as numbered, so asking for that level again makes no block; another
  // level moves the name into one.
  if (ObjectLabel(object)->level == level) return kResultSuccess;
  LabelRecord* label = MutableObjectLabel(object);
  if (label == nullptr) return kResultOutOfMemory;
  label->level = level;
  return kResultSuccess;
}

// The label goes into the slot when nothing but a short numbered name, or nothing at all, would be
// lost from it; otherwise its record moves into the block. A null style leaves an existing block's
// text style alone.
[[nodiscard]] ResultCode TakeObjectLabel(ObjectRecord* object, LabelRecord* label, const TextStyleBlock* style) {
  const bool styleDefault = style == nullptr || TextStyleIsDefault(style);
  // Only a label given to an object without a block of its own may go into the slot.
  if (ObjectOwnLabelBlock(object) == nullptr && styleDefault && LabelFieldsAreDefault(label) &&
      (label->level == kLabelNone || label->level == kLabelNumbered)) {
    const char* text = LabelText(label);
    const std::int32_t length = LabelTextLength(label);
    if (NameFitsSlot(label->level, text, length) || (label->level == kLabelNone && length == 0)) {
      if (length == 0) {
        object->labelSlot.block = nullptr;
      } else {
        PutName(object, text, length);
      }
      ClearLabelRecord(label);
      return kResultSuccess;
    }
  }
  ObjectLabelBlock* block = EnsureBlock(object);
  if (block == nullptr) return kResultOutOfMemory;
  // The old text is released only after the block is known to exist, and before its record is
  // overwritten.
  ClearLabelRecord(&block->label);
  block->label = *label;
  // The plain copy has made both records refer to the same text. Zeroing the source, rather than
  // clearing it, leaves the object as the one owner.
  std::memset(label, 0, sizeof *label);
  if (style != nullptr) block->textStyle = *style;
  return kResultSuccess;
}

[[nodiscard]] ResultCode SetObjectTextStyle(ObjectRecord* object, const TextStyleBlock* style) {
  // An object without a block already reads as the default style. One with a block is written even
  // when style is the default, so that it replaces what the block held.
  if (ObjectOwnLabelBlock(object) == nullptr && TextStyleIsDefault(style)) return kResultSuccess;
  TextStyleBlock* own = MutableObjectTextStyle(object);
  if (own == nullptr) return kResultOutOfMemory;
  *own = *style;
  return kResultSuccess;
}

[[nodiscard]] ResultCode SetObjectTextStyleFields(ObjectRecord* object, const TextStyle* style, int count) {
  // Working on a copy keeps the font slot, the label box and the fields from count onwards. Count
  // must lie between 0 and the number of fields in a TextStyle.
  TextStyleBlock changed = *ObjectTextStyle(object);
  std::memcpy(changed.style.fields, style->fields, static_cast<std::size_t>(count) * sizeof style->fields[0]);
  return SetObjectTextStyle(object, &changed);
}

[[nodiscard]] ResultCode SetObjectLabelPlace(ObjectRecord* object, double anchor, std::int16_t offsetH,
                                             std::int16_t offsetV) {
  const LabelRecord* label = ObjectLabel(object);
  // The anchor is compared by its bytes because it may hold the not-placed bit pattern, which must
  // match exactly; by the same test 0.0 and -0.0 differ.
  if (std::memcmp(&label->anchor, &anchor, sizeof anchor) == 0 && label->offsetH == offsetH &&
      label->offsetV == offsetV) {
    return kResultSuccess;
  }
  LabelRecord* own = MutableObjectLabel(object);
  if (own == nullptr) return kResultOutOfMemory;
  own->anchor = anchor;
  own->offsetH = offsetH;
  own->offsetV = offsetV;
  return kResultSuccess;
}

void HideObjectLabel(ObjectRecord* object) {
  // Both shared default labels have shown at 0, so an object without a block is hidden already.
  if (ObjectLabelBlock* block = ObjectOwnLabelBlock(object)) block->label.shown = 0;
}

const LabelRecord* ObjectLabelView(const ObjectRecord* object, LabelRecord* scratch) {
  // Scratch is filled only for a slot name; otherwise the result points at the block's record or
  // the shared default, and scratch is left untouched.
  if (!LabelSlotHoldsName(object)) return ObjectLabel(object);
  *scratch = kNumberedObjectLabel;
  const std::int32_t length = NameLength(object);
  std::memcpy(scratch->text.bytes, object->labelSlot.name, static_cast<std::size_t>(length));
  scratch->text.length = static_cast<std::uint16_t>(length);
  return scratch;
}

void FreeObjectLabelBlock(ObjectRecord* object) {
  if (ObjectLabelBlock* block = ObjectOwnLabelBlock(object)) {
    ClearLabelRecord(&block->label);
    FreeCoreMemory(block);
  }
  // This also drops a name held in the slot, which has no memory to free.
  object->labelSlot.block = nullptr;
}
