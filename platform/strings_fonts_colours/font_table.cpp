/*
 * Keeps the installed font families in one growing array, searched by name or by flags. Rows from
 * 1 up are sorted by face name, while row 0 holds a copy of the default family, and a font number
 * is its row plus 1, so number 1 means the default. The table is reset, filled one family at a
 * time and then resolved for the symbol face. Resolving stores row numbers that a later insertion
 * would not adjust, so it has to follow the last addition.
 */
#include "platform/strings_fonts_colours/font_table.h"

#include <cstring>

#include "core/foundation/memory.h"
#include "core/strings/indexed_strings.h"
#include "resources/string_groups.h"

namespace {

// Resource strings of the faces the table knows by name.
constexpr std::uint16_t kSymbolFaceString = 1357;
constexpr std::uint16_t kArialFaceString = 1358;

// Rows below count are in use and capacity is what is allocated. A symbolRow or defaultRow of 0
// means no sorted row has been chosen.
struct FontTable {
  FontEntry* entries = nullptr;
  std::int32_t count = 0;
  std::int32_t capacity = 0;
  char systemFace[kFaceNameSize] = "";
  char symbolFace[kFaceNameSize] = "Symbol";
  std::int32_t symbolRow = 0;
  std::int32_t defaultRow = 0;
};

FontTable gTable;


// Folds ASCII letters only; accented Windows-1252 letters must match exactly.
char FoldCase(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool SameNameIgnoringCase(const char* a, const char* b) {
  for (;; ++a, ++b) {
    if (FoldCase(*a) != FoldCase(*b)) return false;
    if (*a == '\0') return true;
  }
}

const char* ResourceText(std::uint16_t id) {
  const char* text = FindResourceString(id);
  return text != nullptr ? text : "";
}

// Room for one more entry; false without memory.
bool Reserve(std::int32_t count) {
  if (count <= gTable.capacity) return true;
  // Starts at 64 entries and then doubles the need: a 65th entry gives room for 130. Growing may
  // move the array, so entry pointers do not outlast an insertion.
  const std::int32_t capacity = count < 64 ? 64 : count * 2;
  if (!ReallocCoreRecords(&gTable.entries, static_cast<std::size_t>(capacity), false)) return false;
  gTable.capacity = capacity;
  return true;
}

// Entry 0 follows the preferred default faces: Arial, else the system face, else the first.
void UpdateDefaultEntry(const FontEntry& family) {
  FontEntry& first = gTable.entries[0];
  const char* arial = ResourceText(kArialFaceString);
  // Arial takes row 0 whatever is there, the system face takes it unless Arial already has, and
  // another family only while row 0 has no name. The result therefore does not depend on Arial or
  // the system face arriving first.
  if (std::strcmp(family.faceName, arial) == 0) {
    first = family;
  } else if (gTable.systemFace[0] != '\0' && std::strcmp(family.faceName, gTable.systemFace) == 0 &&
             std::strcmp(first.faceName, arial) != 0) {
    first = family;
  } else if (first.faceName[0] == '\0') {
    first = family;
  }
}

// Copies at most size - 1 bytes and ends the copy.
void CopyName(char* destination, const char* source, std::size_t size) {
  const std::size_t length = strnlen(source, size - 1);
  std::memmove(destination, source, length);
  destination[length] = '\0';
}

bool IsNameByte(unsigned char byte) { return byte >= 0x20 && byte != 0x7F; }

}  // namespace

// Keeps the allocated array and both face names, so a refill reuses the memory. Without memory the
// count stays 0.
bool ResetFontTable(std::uint8_t charSet) {
  gTable.count = 0;
  gTable.symbolRow = 0;
  gTable.defaultRow = 0;
  if (!Reserve(1)) return false;
  gTable.entries[0] = FontEntry{};
  gTable.entries[0].charSet = charSet;
  gTable.count = 1;
  return true;
}

bool AddFontFamily(const FontEntry& given) {
  if (given.faceName[0] == '\0') return true;
  if (gTable.count == 0 && !ResetFontTable(kAnsiCharSet)) return false;
  // Works on a copy so that both names can be cut to end inside their fields.
  FontEntry family = given;
  family.faceName[kFaceNameSize - 1] = '\0';
  family.platformFamily[kPlatformFamilySize - 1] = '\0';
  // The search starts at 1 because row 0 is outside the sort order. The comparison is
  // case-sensitive, so names differing only in case get separate rows.
  std::int32_t row = 1;
  while (row < gTable.count && std::strcmp(gTable.entries[row].faceName, family.faceName) < 0) ++row;
  if (row < gTable.count && std::strcmp(gTable.entries[row].faceName, family.faceName) == 0) {
    FontEntry& existing = gTable.entries[row];
    if (family.fontType == kFontTypeTrueType && existing.fontType != kFontTypeTrueType) existing = family;
  } else {
    if (!Reserve(gTable.count + 1)) return false;
    // Opens a gap at the insertion row: with 5 entries and row 3, rows 3 and 4 move to 4 and 5.
    // The ranges overlap, hence memmove.
    std::memmove(&gTable.entries[row + 1], &gTable.entries[row],
                 static_cast<std::size_t>(gTable.count - row) * sizeof(FontEntry));
    gTable.entries[row] = family;
    ++gTable.count;
  }
  UpdateDefaultEntry(family);
  return true;
}

void SetSystemFaceName(const char* name) { CopyName(gTable.systemFace, name, kFaceNameSize); }

void FreeFontTable() {
  FreeCoreMemory(gTable.entries);
  gTable.entries = nullptr;
  gTable.count = 0;
  // With capacity back at 0, the next Reserve allocates again instead of writing through the null
  // pointer.
  gTable.capacity = 0;
  gTable.symbolRow = 0;
  gTable.defaultRow = 0;
}

std::int32_t FontTableCount() { return gTable.count; }

const FontEntry* FontTableEntry(std::int32_t row) {
  if (row < 0 || row >= gTable.count) return nullptr;
  return &gTable.entries[row];
}

const FontEntry* FontEntryForNumber(std::int32_t fontNumber) {
  if (gTable.count == 0) return nullptr;
  const std::int32_t row = fontNumber - 1;
  return row >= 0 && row < gTable.count ? &gTable.entries[row] : &gTable.entries[0];
}

const char* EntryPlatformFamily(const FontEntry* entry) {
  return entry->platformFamily[0] != '\0' ? entry->platformFamily : entry->faceName;
}

bool SetFontRecordName(FontRecord* record, const char* name, std::int32_t available) {
  // Cleared first, so each refusal leaves an empty name rather than the previous one.
  record->faceName[0] = '\0';
  if (name == nullptr || available <= 0) return false;
  const std::int32_t limit = available < kFaceNameSize ? available : kFaceNameSize;
  std::int32_t length = 0;
  while (length < limit && name[length] != '\0') {
    if (!IsNameByte(static_cast<unsigned char>(name[length]))) return false;
    ++length;
  }
  // With 10 bytes available and no NUL among them, length reaches 10 and the name is refused; 9
  // characters and a NUL pass. This also guarantees that the copy below, which includes the NUL,
  // fits.
  if (length == limit) return false;  // not ended within the record or the field
  std::memcpy(record->faceName, name, static_cast<std::size_t>(length) + 1);
  return true;
}

// Scans every sorted row, since the order is case-sensitive and the match is not. The 0 for "not
// found" is also the default's row, so a caller adding 1 gets the default font number.
std::int32_t FindFontEntry(const char* name) {
  for (std::int32_t row = 1; row < gTable.count; ++row) {
    if (SameNameIgnoringCase(gTable.entries[row].faceName, name)) return row;
  }
  return 0;
}

std::int32_t GetFontRecord(FontRecord* record, std::int32_t fontNumber) {
  if (fontNumber < 1 || fontNumber > gTable.count) return 0;
  const FontEntry& entry = gTable.entries[fontNumber - 1];
  // A null record skips the copying and still gets the result: "Arial" answers 10, and a number
  // out of range 0.
  if (record != nullptr) {
    record->flags = entry.flags;
    CopyName(record->faceName, entry.faceName, kFaceNameSize);
  }
  return static_cast<std::int32_t>(std::strlen(entry.faceName)) + 5;
}

bool FontFlagsCloser(std::uint16_t candidate, std::uint16_t best, std::uint16_t wanted) {
  constexpr std::uint16_t kShapeBits[] = {kFontSymbol, kFontFixedPitch, kFontScript, kFontRoman, kFontItalic};
  for (const std::uint16_t bit : kShapeBits) {
    if ((best & bit) != (wanted & bit) && (candidate & bit) == (wanted & bit)) return true;
  }
  constexpr std::uint16_t kWeightBits = kFontLight | kFontBold;
  // The light and bold bits are compared as a pair: when bold is wanted, an entry with neither bit
  // or with light does not match.
  return (best & kWeightBits) != (wanted & kWeightBits) && (candidate & kWeightBits) == (wanted & kWeightBits);
}

// Tries the name first, then the first row with identical flags, then the closest flags. Null
// records and an empty table give number 1.
void FontNumberForRecord(std::int32_t* fontNumber, const FontRecord* record) {
  *fontNumber = 1;
  if (record == nullptr || gTable.count == 0) return;
  // A record handed over whole may still lack its NUL: read no further than the field.
  char name[kFaceNameSize];
  CopyName(name, record->faceName, kFaceNameSize);
  if (name[0] != '\0') {
    // Starts at row 0, so the default family's name gives number 1 rather than the number of its
    // own sorted row.
    for (std::int32_t row = 0; row < gTable.count; ++row) {
      if (SameNameIgnoringCase(gTable.entries[row].faceName, name)) {
        *fontNumber = row + 1;
        return;
      }
    }
  }
  std::int32_t best = 0;
  for (std::int32_t row = 0; row < gTable.count; ++row) {
    const std::uint16_t flags = gTable.entries[row].flags;
    if (flags == record->flags) {
      *fontNumber = row + 1;
      return;
    }
    if (row > 0 && FontFlagsCloser(flags, gTable.entries[best].flags, record->flags)) best = row;
  }
  *fontNumber = best + 1;
}

bool ResolveSymbolFont(const char* preferredSymbolFace, SymbolFontQuestion askOtherFont) {
  CopyName(gTable.symbolFace, ResourceText(kSymbolFaceString), kFaceNameSize);
  if (gTable.count == 0) return false;
  char defaultFace[kFaceNameSize];
  // Copied out because the loop overwrites entry 0 while still comparing against this name.
  CopyName(defaultFace, gTable.entries[0].faceName, kFaceNameSize);
  char symbolItem[256];
  GetIndexedString256(3, 17, symbolItem);
  std::int32_t fallbackRow = 0;
  gTable.symbolRow = 0;
  // Runs through to the end without stopping at a match, since one pass looks for the preferred
  // face, the fallback and the default's own row.
  for (std::int32_t row = 1; row < gTable.count; ++row) {
    const FontEntry& entry = gTable.entries[row];
    if (preferredSymbolFace != nullptr && SameNameIgnoringCase(entry.faceName, preferredSymbolFace)) {
      gTable.symbolRow = row;
    }
    if (SameNameIgnoringCase(entry.faceName, symbolItem) && (entry.flags & kFontSymbol) != 0) fallbackRow = row;
    if (SameNameIgnoringCase(entry.faceName, defaultFace)) {
      gTable.entries[0] = entry;
      gTable.defaultRow = row;
    }
  }
  bool wantPreferences = false;
  if (gTable.symbolRow == 0) {
    // Neither face is installed: the row stays 0, the face name stays the resource string copied
    // above, and the user is to name a font.
    if (fallbackRow == 0) return true;
    gTable.symbolRow = fallbackRow;
  }
  // Only a preferred face can lack the symbol flag here, because the fallback was accepted with
  // it. Declining the question keeps the preferred face.
  if ((gTable.entries[gTable.symbolRow].flags & kFontSymbol) == 0 && askOtherFont != nullptr && askOtherFont()) {
    if (fallbackRow != 0) gTable.symbolRow = fallbackRow;
    wantPreferences = true;
  }
  CopyName(gTable.symbolFace, gTable.entries[gTable.symbolRow].faceName, kFaceNameSize);
  return wantPreferences;
}

const char* SymbolFaceName() { return gTable.symbolFace; }

const FontEntry* SymbolFontEntry() { return gTable.symbolRow > 0 ? FontTableEntry(gTable.symbolRow) : nullptr; }
