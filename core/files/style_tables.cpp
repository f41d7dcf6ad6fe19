/*
 * Gathers the text styles and fonts that objects use into tables for saving, and turns the stored
 * tables back into styles on loading. BuildStyleTables fills the tables and gives each object its
 * style index, WriteStyleTables writes fonts before styles, and an object then stores either that
 * index or an inline style that refers to the font table alone. Loading keeps the same order:
 * PrepareLoadStyleTables, ReadFontChunks, ReadStyleChunks, then the object readers, because a
 * style's font index is resolved as soon as the style is read. SetActiveStyleTables publishes the
 * tables through two file-level pointers, which the font number mapping consults.
 */
#include "core/files/style_tables.h"

#include <cstring>
#include <functional>
#include <new>
#include <string_view>
#include <unordered_map>

#include "core/files/chunks.h"
#include "core/files/font_records.h"
#include "core/foundation/core_allocator.h"
#include "core/foundation/core_state_registry.h"
#include "core/foundation/little_endian.h"
#include "core/model/objects/object_classes.h"
#include "core/model/objects/text_objects.h"
#include "core/model/sketch/object_label_block.h"
#include "core/model/sketch/object_record.h"
#include "core/text/markup/markup_text.h"

namespace {

constexpr std::int32_t kStyledTextKindLimit = 5;
constexpr std::uint32_t kStoredStyleValues = 10;
// Ten 16-bit values make 20 bytes: the font's table index, then style values 1 to 9.
constexpr std::uint32_t kStyleRecordSize = 2 * kStoredStyleValues;
constexpr std::uint32_t kInlineStyleSize = 6;
constexpr std::uint32_t kStyleIndexSize = 2;
constexpr std::int16_t kDefaultFontNumber = 1;
constexpr std::int16_t kDefaultInlineSize = 12;

// Borrowed pointers: the tables must outlive their use here, until SetActiveStyleTables replaces
// or clears them.
const SaveStyleTables* ActiveSave = nullptr;
CORE_STATE(ActiveSave);
const LoadStyleTables* ActiveLoad = nullptr;
CORE_STATE(ActiveLoad);

bool FindFont(const SaveStyleTables& tables, std::int16_t font, std::uint32_t* index) {
  const auto found = tables.fontIndexes.find(font);
  if (found == tables.fontIndexes.end()) return false;
  *index = found->second;
  return true;
}

// Styles found so far and their indexes in the table, keyed by every field.
struct StyleHash {
  std::size_t operator()(const TextStyle& style) const {
    // Hashes the raw bytes of the fields, so styles that TextStyleEqual calls equal must also
    // match byte for byte, or the map would enter one style twice.
    return std::hash<std::string_view>{}(std::string_view(reinterpret_cast<const char*>(style.fields), sizeof style.fields));
  }
};
struct StyleEqual {
  bool operator()(const TextStyle& a, const TextStyle& b) const { return TextStyleEqual(&a, &b); }
};
using StyleIndexMap = std::unordered_map<TextStyle, std::uint32_t, StyleHash, StyleEqual,
                                         CoreAllocator<std::pair<const TextStyle, std::uint32_t>>>;

bool HasStyledText(const ObjectRecord* object) {
  // The class is checked first because it then indexes ObjectClassTable.
  return IsObjectClass(object->objectClass) && ObjectClassTable[object->objectClass].textKind < kStyledTextKindLimit;
}

std::int16_t LoadedFont(const LoadStyleTables& tables, std::uint32_t index, std::int16_t fallback) {
  return index < tables.fonts.Count() ? tables.fonts[index] : fallback;
}

// Finds the font's index or gives it the next one: with three fonts in the table, a new font gets
// index 3 and becomes the fourth entry. Answers false only when memory runs out.
[[nodiscard]] bool EnterFont(SaveStyleTables* tables, std::int16_t font, std::uint32_t* index) {
  try {
    const auto [entry, added] = tables->fontIndexes.emplace(font, tables->fonts.Count());
    if (added && !tables->fonts.Append(font)) {
      // The map entry was made before the append; left behind, it would name an index the font
      // array does not hold.
      tables->fontIndexes.erase(entry);
      return false;
    }
    *index = entry->second;
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

// The fonts a styled text names inside it, seen as its text form is counted.
struct FontCollector {
  MarkupWriteOptions options;  // first, so that the writer's pointer is this record's
  SaveStyleTables* tables;
  // CollectFont can only answer a font, so a failed entry is noted here and turned into a result
  // by EnterTextFonts once the walk is over.
  bool failed;
};

// Called by the markup writer for a font it meets. The options it gets are the first member of a
// FontCollector, which is what makes the cast back valid. The font is answered unchanged, as only
// the side effect on the table is wanted.
std::int16_t CollectFont(std::int16_t font, const MarkupWriteOptions* options) {
  auto* collector = reinterpret_cast<FontCollector*>(const_cast<MarkupWriteOptions*>(options));
  // The table is written up to its first font the platform cannot name, so such a font stays
  // out of it, where it would cut off the fonts entered after it.
  FontRecord record;
  if (!DescribeFont(font, &record)) return font;
  std::uint32_t index = 0;
  if (!EnterFont(collector->tables, font, &index)) collector->failed = true;
  return font;
}

// Enters every font the object's styled text names inside it in the font table.
[[nodiscard]] ResultCode EnterTextFonts(SaveStyleTables* tables, const ObjectRecord* object) {
  const TextObjectRoutines* routines = ObjectClassTable[object->objectClass].textRoutines;
  if (routines == nullptr || routines->markupText == nullptr) return kResultSuccess;
  // The walk is made just for its calls to CollectFont, so no output buffer is passed and the
  // answer is dropped.
  FontCollector collector{{CollectFont, nullptr, 0}, tables, false};
  (void)routines->markupText(object, &collector.options, nullptr);
  return collector.failed ? kResultOutOfMemory : kResultSuccess;
}

}  // namespace

// styleIndexes needs room for count entries. Objects styled A, B, none, A, starting from empty
// tables, get 0, 1, kNoStyleIndex, 0. On failure the tables keep what was entered so far and the
// remaining indexes are not set.
[[nodiscard]] ResultCode BuildStyleTables(SaveStyleTables* tables, ObjectRecord* const* objects, std::uint32_t count,
                                          std::uint32_t* styleIndexes) {
  try {
    StyleIndexMap known;
    // Styles already in the table are known from the start, so a further call extends it and
    // indexes given out earlier stay good.
    for (std::uint32_t i = 0; i < tables->styles.Count(); ++i) known.emplace(tables->styles[i].style, i);
    for (std::uint32_t k = 0; k < count; ++k) {
      styleIndexes[k] = kNoStyleIndex;
      const ObjectRecord* object = objects[k];
      if (object == nullptr || !HasStyledText(object)) continue;
      const TextStyle& style = ObjectTextStyle(object)->style;
      // The count is the index the style will have once appended below. If that append fails the
      // function returns and the map goes with it, so nothing has to be erased here.
      const auto [entry, added] = known.emplace(style, tables->styles.Count());
      if (added) {
        std::uint32_t fontIndex = 0;
        // The font goes in first because the saved style records its index. Fonts are keyed by a
        // 16-bit number, so EnterFont gives out at most 65,536 indexes and the highest, 65,535,
        // still fits the cast.
        if (!EnterFont(tables, style.fields[kStyleFont], &fontIndex) ||
            !tables->styles.Append(SavedStyle{style, static_cast<std::uint16_t>(fontIndex)})) {
          return kResultOutOfMemory;
        }
      }
      styleIndexes[k] = entry->second;
      // Done even when the style was already known, since objects that share a style can name
      // different fonts inside their text.
      const ResultCode fonts = EnterTextFonts(tables, object);
      if (fonts != kResultSuccess) return fonts;
    }
  } catch (const std::bad_alloc&) {
    return kResultOutOfMemory;
  }
  return kResultSuccess;
}

[[nodiscard]] ResultCode WriteStyleTables(StreamHandle stream, const SaveStyleTables& tables, bool handheld) {
  std::uint8_t record[2 + kFaceNameSize + 4];
  for (std::uint32_t i = 0; i < tables.fonts.Count(); ++i) {
    FontRecord font;
    // Stopping, rather than skipping the font, keeps each written font at its table index: if
    // entry 2 were skipped, entry 3 would be read back as 2.
    if (!DescribeFont(tables.fonts[i], &font)) break;
    const std::uint32_t size = StoredFontRecordSize(font);
    PutFontRecord(record, size, font);
    const ResultCode written = WriteChunk(stream, size, kTagFont, record);
    if (written != kResultSuccess) return written;
  }
  // Without style records a stored style index finds nothing on loading, so objects in such a file
  // need the inline form.
  if (handheld) return kResultSuccess;
  for (std::uint32_t i = 0; i < tables.styles.Count(); ++i) {
    std::uint8_t stored[kStyleRecordSize];
    const SavedStyle& entry = tables.styles[i];
    // The font's table index takes the place of its number, so the loop starts at 1; value 3, for
    // example, goes to bytes 6 and 7.
    PutLittleU16(stored, entry.fontIndex);
    for (std::uint32_t value = 1; value < kStoredStyleValues; ++value) {
      PutLittleU16(stored + 2 * value, static_cast<std::uint16_t>(entry.style.fields[value]));
    }
    const ResultCode written = WriteChunk(stream, kStyleRecordSize, kTagStyle, stored);
    if (written != kResultSuccess) return written;
  }
  return kResultSuccess;
}

// Expects an index BuildStyleTables gave to a styled object, not kNoStyleIndex: only the low 16
// bits are stored.
[[nodiscard]] ResultCode WriteObjectStyleIndex(StreamHandle stream, std::uint32_t styleIndex) {
  std::uint8_t stored[kStyleIndexSize];
  PutLittleU16(stored, static_cast<std::uint16_t>(styleIndex));
  return WriteChunk(stream, kStyleIndexSize, kTagStyleIndex, stored);
}

[[nodiscard]] ResultCode WriteObjectStyleInline(StreamHandle stream, const SaveStyleTables& tables, std::uint32_t styleIndex) {
  // The index is not checked, so it must lie within the style table.
  const SavedStyle& entry = tables.styles[styleIndex];
  std::uint16_t flags = 0;
  std::int16_t size = 0;
  TextStyleToFlags(&entry.style, &flags, &size);
  std::uint8_t stored[kInlineStyleSize];
  PutLittleU16(stored, flags);
  PutLittleU16(stored + 2, static_cast<std::uint16_t>(size));
  // Stored one higher to match a load table that begins with the default font: table index 2 is
  // stored as 3, and entry 3 there is the third font read.
  PutLittleU16(stored + 4, static_cast<std::uint16_t>(entry.fontIndex + 1));
  return WriteChunk(stream, kInlineStyleSize, kTagInlineStyle, stored);
}

[[nodiscard]] ResultCode PrepareLoadStyleTables(LoadStyleTables* tables, const StreamContext& context) {
  tables->fonts.Clear();
  tables->styles.Clear();
  // Up to section version 2 the default font takes index 0, so the fonts read from the stream
  // start at 1. This has to happen before ReadFontChunks appends.
  if (context.sectionVersion <= 2 && !tables->fonts.Append(kDefaultFontNumber)) return kResultOutOfMemory;
  return kResultSuccess;
}

[[nodiscard]] ResultCode ReadFontChunks(StreamHandle stream, LoadStyleTables* tables) {
  while (PeekChunkTag(stream) == kTagFont) {
    std::uint32_t tag = 0;
    std::uint32_t length = 0;
    std::uint8_t* data = nullptr;
    const ResultCode read = ReadChunk(stream, &tag, &length, &data);
    if (read != kResultSuccess) return read;
    FontRecord font;
    const bool present = GetFontRecord(data, length, &font);
    // A record that cannot be read still adds an entry, chosen by FontNumberForRecord for null,
    // because dropping it would shift the index of the fonts after it.
    if (!tables->fonts.Append(FontNumberForRecord(present ? &font : nullptr))) return kResultOutOfMemory;
  }
  return kResultSuccess;
}

[[nodiscard]] ResultCode ReadStyleChunks(StreamHandle stream, LoadStyleTables* tables) {
  // Collects notices, so that one odd record does not keep the rest from being read; fatal results
  // return at once.
  ResultCode result = kResultSuccess;
  while (PeekChunkTag(stream) == kTagStyle) {
    std::uint8_t stored[kStyleRecordSize] = {};
    std::uint32_t tag = 0;
    std::uint32_t length = 0;
    const ResultCode read = ReadChunkIntoBuffer(stream, &tag, &length, stored, kStyleRecordSize);
    if (IsFatalResult(read)) return read;
    // A shorter record leaves the values it lacks at 0 (inherit); a longer one is a notice.
    if (read == 4) RaiseResult(&result, read);
    TextStyle style{};
    for (std::uint32_t value = 1; value < kStoredStyleValues; ++value) {
      style.fields[value] = static_cast<std::int16_t>(GetLittleU16(stored + 2 * value));
    }
    // The index is stored unsigned: a table of more than 32,768 fonts is read whole.
    const std::uint32_t fontIndex = GetLittleU16(stored);
    // An index outside the table falls back to its first font: with three fonts, 7 becomes 0. If
    // the table is empty, LoadedFont answers kDefaultFontNumber instead.
    const std::uint32_t index = fontIndex < tables->fonts.Count() ? fontIndex : 0;
    style.fields[kStyleFont] = LoadedFont(*tables, index, kDefaultFontNumber);
    if (!tables->styles.Append(style)) return kResultOutOfMemory;
  }
  return result;
}

[[nodiscard]] ResultCode ReadObjectStyleIndex(StreamHandle stream, const LoadStyleTables& tables, TextStyle* style, bool* found) {
  *found = false;
  // Another tag is no error: success with found false lets the caller look for a different form of
  // the style.
  if (PeekChunkTag(stream) != kTagStyleIndex) return kResultSuccess;
  std::uint8_t stored[kStyleIndexSize] = {};
  std::uint32_t tag = 0;
  std::uint32_t length = 0;
  ResultCode read = ReadChunkIntoBuffer(stream, &tag, &length, stored, kStyleIndexSize);
  if (IsFatalResult(read)) return read;
  // Result 3 counts as success here; other results that are not fatal go back to the caller, with
  // the style still looked up.
  if (read == 3) read = kResultSuccess;
  const std::uint32_t index = GetLittleU16(stored);
  // An index the table does not hold leaves the object its default style.
  if (index < tables.styles.Count()) {
    *style = tables.styles[index];
    *found = true;
  }
  return read;
}

[[nodiscard]] ResultCode ReadObjectStyleInline(StreamHandle stream, const LoadStyleTables& tables, TextStyle* style, bool* found) {
  *found = false;
  if (PeekChunkTag(stream) != kTagInlineStyle) return kResultSuccess;
  std::uint8_t stored[kInlineStyleSize];
  // Presets for whatever the chunk does not supply: no flags, size 12 and 1 for the font, which is
  // used below as an index into the font table rather than as a font number.
  PutLittleU16(stored, 0);
  PutLittleU16(stored + 2, static_cast<std::uint16_t>(kDefaultInlineSize));
  PutLittleU16(stored + 4, static_cast<std::uint16_t>(kDefaultFontNumber));
  std::uint32_t tag = 0;
  std::uint32_t length = 0;
  ResultCode read = ReadChunkIntoBuffer(stream, &tag, &length, stored, kInlineStyleSize);
  if (IsFatalResult(read)) return read;
  if (read == 3) read = kResultSuccess;
  const std::uint16_t flags = GetLittleU16(stored);
  TextStyleInit(style, kStyleOff);
  style->fields[kStyleScriptLevel] = 0;
  style->fields[kStyleFont] = LoadedFont(tables, GetLittleU16(stored + 4), kDefaultFontNumber);
  style->fields[kStyleSize] = static_cast<std::int16_t>(GetLittleU16(stored + 2));
  // The flags only switch attributes on over the initialized style: 5, which is 1 + 4, sets bold
  // and underline and leaves italic as it was.
  if ((flags & 1) != 0) style->fields[kStyleBold] = kStyleOn;
  if ((flags & 2) != 0) style->fields[kStyleItalic] = kStyleOn;
  if ((flags & 4) != 0) style->fields[kStyleUnderline] = kStyleOn;
  *found = true;
  return read;
}

// With no active save table, or for a font the table lacks, the number passes through unchanged.
std::int32_t SaveFontIndex(std::int32_t fontNumber) {
  std::uint32_t index = 0;
  if (ActiveSave == nullptr || !FindFont(*ActiveSave, static_cast<std::int16_t>(fontNumber), &index)) return fontNumber;
  return static_cast<std::int32_t>(index);
}

// The reverse of SaveFontIndex: with three fonts loaded, 2 gives the third font's number, while 3
// or a negative value comes back as it is.
std::int32_t LoadFontNumber(std::int32_t index) {
  if (ActiveLoad == nullptr || index < 0 || static_cast<std::uint32_t>(index) >= ActiveLoad->fonts.Count())
    return index;
  return ActiveLoad->fonts[static_cast<std::uint32_t>(index)];
}

// Either table may be null, and values in that direction then pass unchanged. Passing null for
// both removes the mapping, which is needed before the tables are destroyed.
void SetActiveStyleTables(const SaveStyleTables* save, const LoadStyleTables* load) {
  // Static, so that the address handed to SetStoredFontMapping stays valid after this function
  // returns.
  static constexpr StoredFontMapping kThroughTables{SaveFontIndex, LoadFontNumber};
  ActiveSave = save;
  ActiveLoad = load;
  SetStoredFontMapping(save != nullptr || load != nullptr ? &kThroughTables : nullptr);
}
