// Fonts as documents and the preferences file name them: a face name and the font's flags, so
// that a file does not depend on this machine's font numbering. The font table of the platform
// answers which font a number is and which number a stored record comes closest to; until it is
// installed, only font 1 is known.
#pragma once

#include <cstdint>

#include "core/services/fonts.h"  // FontRecord and kFaceNameSize

struct FontTableAccess {
  // False when no font has the number.
  bool (*describe)(std::int16_t fontNumber, FontRecord* record);
  // The number of the font that matches the record best (font 1 without a record).
  std::int16_t (*numberForRecord)(const FontRecord* record);
};

// Installs the font table's access (null: back to the built-in single font); answers the previous.
const FontTableAccess* SetFontTableAccess(const FontTableAccess* access);

bool DescribeFont(std::int16_t fontNumber, FontRecord* record);
std::int16_t FontNumberForRecord(const FontRecord* record);

// The stored size of a record: flags, face name, NUL and zeros to (name length + 5) made even.
std::uint32_t StoredFontRecordSize(const FontRecord& record);
// Writes the stored form into size bytes (at least StoredFontRecordSize), zero after the NUL.
void PutFontRecord(std::uint8_t* at, std::uint32_t size, const FontRecord& record);
// Reads a stored record of available bytes: false when not even the flags are there. The face
// name ends at its NUL, at the end of the bytes, or where its field ends, whichever comes first.
bool GetFontRecord(const std::uint8_t* at, std::uint32_t available, FontRecord* record);
