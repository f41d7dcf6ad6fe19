/*
 * Turns font numbers into records and records into numbers through a replaceable pair of
 * functions, and packs a record into flags followed by a zero-terminated face name. The lookups
 * share one pointer, Access, which starts at the built-in table and goes back to it when null is
 * installed, so they call through it without a test. A writer asks StoredFontRecordSize for the
 * size before PutFontRecord fills the bytes, while GetFontRecord also accepts a name that was cut
 * short.
 */
#include "core/files/font_records.h"

#include <cstring>

#include "core/foundation/core_state_registry.h"
#include "core/foundation/little_endian.h"

namespace {

// The one font every program has: the default face of the text styles.
constexpr char kDefaultFaceName[] = "DejaVu Sans";

bool DescribeDefaultFont(std::int16_t fontNumber, FontRecord* record) {
  if (fontNumber != 1) return false;
  *record = FontRecord{};
  std::memcpy(record->faceName, kDefaultFaceName, sizeof kDefaultFaceName);
  return true;
}

std::int16_t DefaultNumberForRecord(const FontRecord*) { return 1; }

constexpr FontTableAccess kDefaultFontAccess{DescribeDefaultFont, DefaultNumberForRecord};
const FontTableAccess* Access = &kDefaultFontAccess;
CORE_STATE(Access);

constexpr std::uint32_t kFaceNameBytes = static_cast<std::uint32_t>(kFaceNameSize);

// Stops one short of the field, so a name that fills it without a NUL is cut and the stored form
// still ends in one.
std::uint32_t FaceNameLength(const FontRecord& record) {
  std::uint32_t length = 0;
  while (length + 1 < kFaceNameBytes && record.faceName[length] != 0) ++length;
  return length;
}

}  // namespace

const FontTableAccess* SetFontTableAccess(const FontTableAccess* access) {
  const FontTableAccess* previous = Access;
  Access = access != nullptr ? access : &kDefaultFontAccess;
  return previous;
}

bool DescribeFont(std::int16_t fontNumber, FontRecord* record) { return Access->describe(fontNumber, record); }

std::int16_t FontNumberForRecord(const FontRecord* record) { return Access->numberForRecord(record); }

// "DejaVu Sans" has 11 characters, so 11 + 5 = 16 is kept; a name of 10 gives 15, made 16.
std::uint32_t StoredFontRecordSize(const FontRecord& record) {
  const std::uint32_t size = FaceNameLength(record) + 5;
  return size + (size & 1);
}

void PutFontRecord(std::uint8_t* at, std::uint32_t size, const FontRecord& record) {
  // Clearing first supplies the NUL and the padding, since the copy below takes only the name's
  // characters.
  std::memset(at, 0, size);
  PutLittleU16(at, record.flags);
  std::memcpy(at + 2, record.faceName, FaceNameLength(record));
}

bool GetFontRecord(const std::uint8_t* at, std::uint32_t available, FontRecord* record) {
  *record = FontRecord{};
  if (available < 2) return false;
  record->flags = GetLittleU16(at);
  const std::uint32_t room = available - 2;
  // The record was cleared and its last byte is never written, so the name ends in a NUL even when
  // the stored one has none.
  for (std::uint32_t i = 0; i < room && i + 1 < kFaceNameBytes && at[2 + i] != 0; ++i) {
    record->faceName[i] = static_cast<char>(at[2 + i]);
  }
  return true;
}
