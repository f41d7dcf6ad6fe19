// The table of installed font families behind the font numbers of TextStyles. The window
// system's part enumerates the families and adds them here; everything else (sorting, the
// default entry, matching stored records, the math symbol face) is plain code.
#pragma once

#include <cstdint>

#include "core/services/fonts.h"

// The family name the window system knows a font by may carry a foundry ("Standard Symbols PS
// [urw]"); it is kept beside the face name that styles and documents use.
inline constexpr std::int32_t kPlatformFamilySize = 128;

// Windows font types; only TrueType (and the other outline formats the platform treats alike)
// matters: it wins over another family of the same name.
inline constexpr std::uint32_t kFontTypeOther = 0;
inline constexpr std::uint32_t kFontTypeTrueType = 4;

// Character sets of the enumeration.
inline constexpr std::uint8_t kAnsiCharSet = 0;
inline constexpr std::uint8_t kSymbolCharSet = 2;

struct FontEntry {
  char faceName[kFaceNameSize];
  std::uint8_t charSet;
  std::uint8_t pitchAndFamily;
  std::uint16_t flags;  // kFont... bits
  std::uint32_t fontType;
  char platformFamily[kPlatformFamilySize];  // empty: the face name
};

// Makes the table hold exactly entry 0, empty, with the character set; false without memory.
bool ResetFontTable(std::uint8_t charSet);
// Inserts a family in name order (an empty name is skipped); a family of a name already there
// replaces it only when it is TrueType and the one there is not. Entry 0 becomes a copy of the
// first of: "Arial", the platform's system face (see SetSystemFaceName), the first family added.
// False when memory ran out.
bool AddFontFamily(const FontEntry& family);
// The face that stands for the desktop's own font when "Arial" is not installed.
void SetSystemFaceName(const char* name);
// Frees the table (at exit).
void FreeFontTable();

std::int32_t FontTableCount();
// Null out of range.
const FontEntry* FontTableEntry(std::int32_t row);
// The entry of a font number: row number - 1, row 0 when out of range. Null without a table.
const FontEntry* FontEntryForNumber(std::int32_t fontNumber);
// The family name to hand the window system for an entry.
const char* EntryPlatformFamily(const FontEntry* entry);

// True when candidate is closer to the wanted flags than best: first by the symbol, fixed pitch,
// script, roman and italic bits, then by weight.
bool FontFlagsCloser(std::uint16_t candidate, std::uint16_t best, std::uint16_t wanted);

// Chooses the math symbol face and the default face once the preferences are read. When the
// preferred face has no symbol character set, askOtherFont puts the question (core message 140)
// of whether to name another one; a yes takes the "Symbol" family meanwhile. Answers true when
// the Preferences dialog should be opened so that the user names another symbol font.
using SymbolFontQuestion = bool (*)();
bool ResolveSymbolFont(const char* preferredSymbolFace, SymbolFontQuestion askOtherFont);
// The math symbol face (a face name, "Symbol" until resolved) and its row, 0 when unresolved.
const char* SymbolFaceName();
const FontEntry* SymbolFontEntry();
