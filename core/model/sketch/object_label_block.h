// An object's label and text style, reached through its label slot (ObjectLabelSlot). Most
// objects keep both at their defaults, or differ only by a numbered name, and carry no block:
// readers get the shared read-only defaults, and a writer asks for the object's own block, which
// is made on the first write that needs it and kept until the object is freed.
//
// Reading the text goes through ObjectLabelText and its companions, never through the record
// ObjectLabel returns: a numbered name held in the slot is not in any record.
#pragma once

#include <cstdint>

#include "core/foundation/result_code.h"
#include "core/model/sketch/object_record.h"

// The label of an object that has none of its own, and that of a numbered name held in the slot
// (its text aside); the text style of an object without a block.
extern const LabelRecord kDefaultObjectLabel;
extern const LabelRecord kNumberedObjectLabel;
extern const TextStyleBlock kDefaultObjectTextStyle;

// Whether the slot holds a numbered name rather than the address of a block.
inline bool LabelSlotHoldsName(const ObjectRecord* object) {
  return (static_cast<unsigned char>(object->labelSlot.name[0]) & 1u) != 0;
}
// The object's own block, null when it has none.
inline ObjectLabelBlock* ObjectOwnLabelBlock(const ObjectRecord* object) {
  return LabelSlotHoldsName(object) ? nullptr : object->labelSlot.block;
}

// The label's fields (its text through ObjectLabelText), read only.
inline const LabelRecord* ObjectLabel(const ObjectRecord* object) {
  if (LabelSlotHoldsName(object)) return &kNumberedObjectLabel;
  return object->labelSlot.block != nullptr ? &object->labelSlot.block->label : &kDefaultObjectLabel;
}
inline bool ObjectLabelShown(const ObjectRecord* object) {
  const ObjectLabelBlock* block = ObjectOwnLabelBlock(object);
  return block != nullptr && block->label.shown != 0;
}
inline const TextStyleBlock* ObjectTextStyle(const ObjectRecord* object) {
  const ObjectLabelBlock* block = ObjectOwnLabelBlock(object);
  return block != nullptr ? &block->textStyle : &kDefaultObjectTextStyle;
}

// The label's text, NUL-terminated, its length, and whether it holds exactly these bytes.
const char* ObjectLabelText(const ObjectRecord* object);
std::int32_t ObjectLabelTextLength(const ObjectRecord* object);
bool ObjectLabelTextEquals(const ObjectRecord* object, const char* text, std::int32_t length);

// The object's own label or text style to write, its block made first when it has none (from
// what the slot held); null when memory is short, the object then unchanged.
LabelRecord* MutableObjectLabel(ObjectRecord* object);
TextStyleBlock* MutableObjectTextStyle(ObjectRecord* object);

// Replaces the text (as SetLabelRecordText does), and the level with it. 100 when memory is
// short: a block that cannot be made leaves the label as it was, a heap text that cannot be made
// leaves the old text at the new level.
[[nodiscard]] ResultCode SetObjectLabelText(ObjectRecord* object, const char* text, std::int32_t length);
[[nodiscard]] ResultCode SetObjectLabelLevelAndText(ObjectRecord* object, std::int32_t level, const char* text,
                                                    std::int32_t length);
// 100 when the level needs a block and none can be made (the level is then unchanged).
[[nodiscard]] ResultCode SetObjectLabelLevel(ObjectRecord* object, std::int32_t level);
// Takes over label (whose text becomes the object's; label is left empty) and, when style is not
// null, the text style: 100 when a block is needed and cannot be made, label then untouched.
[[nodiscard]] ResultCode TakeObjectLabel(ObjectRecord* object, LabelRecord* label, const TextStyleBlock* style);
// Sets the text style, making a block only when it differs from the default; 100 when memory is
// short (nothing changed).
[[nodiscard]] ResultCode SetObjectTextStyle(ObjectRecord* object, const TextStyleBlock* style);
// Sets the first count fields of the text style (from style), or the label's place, making a
// block only when they change; 100 when memory is short (nothing changed).
[[nodiscard]] ResultCode SetObjectTextStyleFields(ObjectRecord* object, const TextStyle* style, int count);
[[nodiscard]] ResultCode SetObjectLabelPlace(ObjectRecord* object, double anchor, std::int16_t offsetH,
                                             std::int16_t offsetV);
// Hides a shown label (which never needs a block made).
void HideObjectLabel(ObjectRecord* object);
// The whole label with its text: the object's own record, or scratch filled as a view of a
// numbered name or the default. The view owns nothing and lasts while the label is unchanged.
const LabelRecord* ObjectLabelView(const ObjectRecord* object, LabelRecord* scratch);
// Frees the label's text and the object's block; the slot is left empty (the defaults).
void FreeObjectLabelBlock(ObjectRecord* object);
