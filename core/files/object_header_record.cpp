/*
 * Converts an object's header between memory and its little-endian stream record, replacing
 * in-memory numbers by stored codes on the way out and mapping them back on the way in. Writing
 * first asks ObjectHeaderStorable whether the codes exist in the wanted form, then fits the hidden
 * state and line style to the handheld limits. Reading refuses unknown codes but repairs lesser
 * faults, reporting them in the result while still filling the template. CategoryKeptByDocument
 * runs both category conversions without a stream, to tell beforehand what a category becomes.
 */
#include "core/files/object_header_record.h"

#include <cstring>

#include "core/foundation/little_endian.h"
#include "core/model/objects/construction_tables.h"
#include "core/model/objects/object_categories.h"
#include "core/model/objects/object_classes.h"
#include "core/model/sketch/object_record.h"
#include "core/model/sketch/sketch_record.h"
#include "core/model/transfer/class_data_transfer.h"

namespace {

// What the handheld edition knows.
constexpr std::uint32_t kHandheldLastConstruction = 74;
constexpr std::uint32_t kHandheldLastCategory = 63;
// These limits are compared with stored codes, not with in-memory numbers.
constexpr std::uint32_t kHandheldLastClass = 11;

// Hidden states run from 0 to 4 and line styles from 0 to 2; where a value is checked and lies
// outside, 1 takes its place.
constexpr std::int32_t kLastHiddenState = 4;
constexpr std::int32_t kLastLineStyle = 2;
constexpr std::uint32_t kUnstorableCategory = 86;
// Categories from this one on are unions that no construction of a stored code gives.
constexpr std::int32_t kFirstFallbackRefused = 68;

// An index outside the table gives kUnknownConstruction as an unsigned value, so callers must cast
// the constant the same way before comparing.
std::uint32_t StoredConstruction(std::int32_t construction) {
  return IsConstructionIndex(construction) ? ConstructionDescriptorTable[construction].storedCode
                                           : static_cast<std::uint32_t>(kUnknownConstruction);
}

std::uint32_t StoredCategory(std::int32_t category) {
  return IsCategory(category) ? CategoryStoredCode(category) : kUnstorableCategory;
}

// The category of a stored code, or the construction's when the code names none.
std::int32_t CategoryFromStoredCode(std::uint32_t code, std::int32_t construction) {
  const std::int32_t category = StoredCategoryToCategory(code);
  // The code's own category wins; the construction is consulted only when the code names none and
  // the index is valid for the table.
  if (category != kUnknownCategory || !IsConstructionIndex(construction)) return category;
  const std::int32_t fallback = ConstructionDescriptorTable[construction].category;
  // A fallback of 67 can be accepted, but 68 and above give kUnknownCategory even when they are
  // valid categories.
  return IsCategory(fallback) && fallback < kFirstFallbackRefused ? fallback : kUnknownCategory;
}

}  // namespace

std::int32_t CategoryKeptByDocument(std::int32_t category, std::int32_t construction) {
  return CategoryFromStoredCode(StoredCategory(category), construction);
}

bool ObjectHeaderStorable(const ObjectRecord* object, bool handheld) {
  const std::uint32_t construction = StoredConstruction(object->constructionIndex);
  const std::uint32_t category = StoredCategory(object->category);
  const std::uint32_t objectClass = ObjectClassStoredCode(object->objectClass);
  if (construction == static_cast<std::uint32_t>(kUnknownConstruction) || category == kUnstorableCategory ||
      objectClass == static_cast<std::uint32_t>(kUnknownObjectClass)) {
    return false;
  }
  // The native form needs only the three codes to exist; the handheld form also needs each of them
  // within its limit.
  return !handheld || (construction <= kHandheldLastConstruction && category <= kHandheldLastCategory &&
                       objectClass <= kHandheldLastClass);
}

[[nodiscard]] ResultCode TransferObjectHeader(TransferBlock* block) {
  const TransferSide& destination = block->destination;
  const bool handheld = destination.sectionVersion == kHandheldVersion;
  // A size query is answered before the source object or the cursor is touched, so neither has to
  // be set for it.
  if (block->operation == kTransferSizeQuery) {
    block->destination.length = static_cast<std::int32_t>(handheld ? kHandheldObjectHeaderSize : kObjectHeaderSize);
    return kResultSuccess;
  }
  const ObjectRecord* object = block->source.object;
  // Refusal comes before the first byte is put, so the destination stays as it was.
  if (!ObjectHeaderStorable(object, handheld)) return kObjectsLeftOut;
  const std::uint32_t construction = StoredConstruction(object->constructionIndex);
  const std::uint32_t category = StoredCategory(object->category);
  const std::uint32_t objectClass = ObjectClassStoredCode(object->objectClass);
  ResultCode result = kResultSuccess;
  std::int32_t hidden = object->hidden;
  std::int32_t lineStyle = object->style;
  // A handheld record with a replaced value is still written in full: hidden state 7 is stored as
  // 1 and the result is kValueChangedForHandheld. The native form stores both values without this
  // check.
  if (handheld) {
    if (lineStyle < 0 || lineStyle > kLastLineStyle) {
      lineStyle = 1;
      result = kValueChangedForHandheld;
    }
    if (hidden < 0 || hidden > kLastHiddenState) {
      hidden = 1;
      result = kValueChangedForHandheld;
    }
  }
  std::uint8_t* at = destination.cursor;
  PutLittleU16(at, static_cast<std::uint16_t>(construction));
  PutLittleU16(at + 2, static_cast<std::uint16_t>(hidden));
  PutLittleU16(at + 4, object->traceFlag);
  PutLittleU16(at + 6, static_cast<std::uint16_t>(objectClass));
  PutLittleU16(at + 8, static_cast<std::uint16_t>(category));
  PutLittleU16(at + 10, static_cast<std::uint16_t>(lineStyle));
  if (!handheld) {
    // The colour goes low byte first: 0x112233 becomes 33 22 11 and a zero. Bits above the lowest
    // 24 are not stored.
    at[12] = static_cast<std::uint8_t>(object->colour);
    at[13] = static_cast<std::uint8_t>(object->colour >> 8);
    at[14] = static_cast<std::uint8_t>(object->colour >> 16);
    at[15] = 0;
  }
  return result;
}

// The template is cleared before anything is checked, so a refused record leaves it blank rather
// than half filled. The codes are then resolved, the plain fields copied and brought into range,
// and the colour chosen last, because it may depend on the class.
[[nodiscard]] ResultCode ReadObjectHeaderRecord(const std::uint8_t* record, std::uint32_t length, const StreamContext& context,
                                  const SketchRecord* sketch, ObjectTemplate* objectTemplate) {
  *objectTemplate = ObjectTemplate{};
  if (record == nullptr || length < kHandheldObjectHeaderSize) return kStoredRecordDamaged;
  ResultCode result = kResultSuccess;
  // A longer record is read by its first 16 bytes and the rest is ignored.
  if (length > kObjectHeaderSize) result = kStoredRecordLonger;
  const std::int32_t construction = ConstructionStreamCode(GetLittleU16(record));
  const std::int32_t category = CategoryFromStoredCode(GetLittleU16(record + 8), construction);
  const std::int32_t objectClass = StoredClassToObjectClass(GetLittleU16(record + 6));
  // This test must stay ahead of the colour step, which uses the class as an index into
  // ObjectClassTable.
  if (!IsConstructionIndex(construction) || !IsCategory(category) || !IsObjectClass(objectClass))
    return kObjectsNotRecognised;
  objectTemplate->constructionIndex = construction;
  objectTemplate->objectClass = objectClass;
  objectTemplate->category = category;
  objectTemplate->hidden = GetLittleU16(record + 2);
  // Any nonzero stored flag becomes 1.
  objectTemplate->traceFlag = GetLittleU16(record + 4) != 0 ? 1 : 0;
  objectTemplate->style = GetLittleU16(record + 10);
  if (objectTemplate->hidden > kLastHiddenState) {
    objectTemplate->hidden = 1;
    RaiseResult(&result, kStoredRecordLonger);
  }
  if (objectTemplate->style > kLastLineStyle) {
    objectTemplate->style = 1;
    RaiseResult(&result, kStoredRecordLonger);
  }
  // In a handheld section the colour comes from the sketch even if the record has 16 bytes. A
  // class whose group is outside the preferences' colours gets 0.
  if (context.sectionVersion == kHandheldVersion || length < kObjectHeaderSize) {
    const std::int32_t group = ObjectClassTable[objectClass].colourGroup;
    objectTemplate->colour = group >= 0 && group < kColourGroupCount ? sketch->preferences.colours[group] : 0;
  } else {
    objectTemplate->colour = static_cast<std::uint32_t>(record[12]) | static_cast<std::uint32_t>(record[13]) << 8 |
                             static_cast<std::uint32_t>(record[14]) << 16;
  }
  // A 12-byte record is complete in a handheld section, so only other sections report it as
  // shorter.
  if (length < kObjectHeaderSize && context.sectionVersion != kHandheldVersion)
    RaiseResult(&result, kStoredRecordShorter);
  return result;
}
