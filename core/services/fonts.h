// The fonts a TextStyle can name. The platform keeps a table of the installed font families,
// sorted by name, with a default entry in front: font number n is row n - 1, and a number out
// of range means row 0. 
#pragma once

#include <cstdint>

// Face names hold at most 31 bytes and a NUL.
inline constexpr std::int32_t kFaceNameSize = 32;

// FontFlags of a family.
inline constexpr std::uint16_t kFontRoman = 1;       // serif family
inline constexpr std::uint16_t kFontScript = 2;      // script family
inline constexpr std::uint16_t kFontFixedPitch = 4;  // only when neither roman nor script
inline constexpr std::uint16_t kFontSymbol = 8;      // symbol character set
inline constexpr std::uint16_t kFontLight = 16;      // weight below normal
inline constexpr std::uint16_t kFontBold = 32;       // weight above normal
inline constexpr std::uint16_t kFontItalic = 64;

// A stored font: what a document keeps of a font to find it again.
struct FontRecord {
  std::uint16_t flags;
  char faceName[kFaceNameSize];
};

// Fills a record from a face name of a document, of which at most `available` bytes may be read.
// The name must end within those bytes and within a face name's 31 characters and hold no
// control character; otherwise the record gets an empty name (it is then matched by its flags
// alone) and the answer is false.
bool SetFontRecordName(FontRecord* record, const char* name, std::int32_t available);

// The row (1 onward) whose face name equals name without regard to case, 0 when absent.
std::int32_t FindFontEntry(const char* name);
// The record of a font number and its stored size (name length + 5); 0 for a number beyond
// the table's end. The record may be null.
std::int32_t GetFontRecord(FontRecord* record, std::int32_t fontNumber);
// The font number for a stored record: the same face name, else the same flags, else the
// closest flags; 1 without a record or a table.
void FontNumberForRecord(std::int32_t* fontNumber, const FontRecord* record);
