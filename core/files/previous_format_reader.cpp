/*
 * Converts a page stored in the previous format into a sketch of the current model.
 * ReadPreviousFormat makes the sketch current and hands a shared Reader to ReadPreviousBody, which
 * takes the stream strictly in order: header, numbered object records, then, for little-endian
 * input, a trailer that may hold a font table. Each object built is entered in the reader's table
 * under its number, and later records name their parents by those numbers, so an object that could
 * not be built leaves a null entry its dependents run into. Fonts are mapped after the last
 * object, and then the page is settled and recomputed. Results that are not fatal are carried
 * along, so a page can be returned together with a notice.
 */
#include "core/files/previous_format_reader.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <numbers>

#include "core/expr/calculation_objects.h"
#include "core/expr/loci.h"
#include "core/expr/parameters.h"
#include "core/files/document_file.h"
#include "core/files/file_progress.h"
#include "core/files/font_records.h"
#include "core/files/label_stream_record.h"
#include "core/files/object_header_record.h"
#include "core/files/previous_format_internal.h"
#include "core/files/previous_format_calculation.h"
#include "core/files/previous_format_records.h"
#include "core/foundation/core_state_registry.h"
#include "core/foundation/little_endian.h"
#include "core/foundation/memory.h"
#include "core/foundation/platform_text.h"
#include "core/model/documents/document_record.h"
#include "core/model/drawing/sketch_extents.h"
#include "core/model/graph/object_creation.h"
#include "core/model/graph/object_labels.h"
#include "core/model/graph/object_updates.h"
#include "core/model/graph/object_visibility.h"
#include "core/model/graph/selection.h"
#include "core/model/graph/sketches.h"
#include "core/model/objects/action_buttons.h"
#include "core/model/objects/animation_settings.h"
#include "core/model/objects/button_face.h"
#include "core/model/objects/construction_tables.h"
#include "core/model/objects/curves.h"
#include "core/model/objects/measurements.h"
#include "core/model/objects/object_categories.h"
#include "core/model/objects/object_classes.h"
#include "core/model/objects/path_interface.h"
#include "core/model/objects/points.h"
#include "core/model/objects/tables.h"
#include "core/model/objects/text_objects.h"
#include "core/model/objects/transform_records.h"
#include "core/model/objects/transformations.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/object_label_block.h"
#include "core/model/sketch/sketch_record.h"
#include "core/model/sketch/units.h"
#include "core/services/fonts.h"
#include "core/text/markup/markup_text.h"
#include "core/text/markup/stack.h"
#include "core/text/objects/previous_table.h"

// Red is in the lowest byte and blue in the third: 0x0000FF stands among the reds and 0xFF0000
// among the blues. The position in the array is the colour's number, so entries must not be
// reordered.
const std::uint32_t PreviousFormatPalette[kPreviousPaletteSize] = {
    0x000000, 0x404040, 0x808080, 0xC0C0C0,  //  0-3  greys
    0x0000C0, 0x0000FF, 0x6060FF, 0xA0A0FF,  //  4-7  reds
    0xC000C0, 0xFF00FF, 0xFF60FF, 0xFFA0FF,  //  8-11 magentas
    0xC00000, 0xFF0000, 0xFF6060, 0xFFA0A0,  // 12-15 blues
    0xC0C000, 0xFFFF00, 0xFFFF60, 0xFFFFA0,  // 16-19 cyans
    0x00C000, 0x00FF00, 0x60FF60, 0xA0FFA0,  // 20-23 greens
    0x00C0C0, 0x00FFFF, 0x60FFFF, 0xA0FFFF,  // 24-27 yellows
    0xFFFFFF,                                // 28    white
};

namespace previous_format {

// Null until SetPreviousSystemBuilder stores a routine here.
PreviousSystemBuilder SystemBuilder = nullptr;
CORE_STATE(SystemBuilder);

namespace {

// Brings both byte orders to one little-endian header layout first, so the checks and settings
// below read the same offsets for either. Nothing in the sketch is touched until the count,
// version and mark have passed.
[[nodiscard]] ResultCode ReadHeader(Reader& reader, std::uint8_t* header) {
  std::uint8_t origin[4] = {};
  if (reader.bigEndian) {
    std::uint8_t count[4];
    std::uint8_t stored[kForeignHeaderSize];
    ResultCode read = StreamRead(reader.stream, count, sizeof count);
    if (read == kResultSuccess) read = StreamRead(reader.stream, stored, sizeof stored);
    if (read != kResultSuccess) return read;
    // The foreign header has its fields at other places; the map moves them to the common layout
    // and puts the window's corner, which goes in separately, into origin.
    ReadMappedRecord(stored, sizeof stored, header, kPreviousHeaderSize, kForeignHeaderMap, origin);
    // The count stood ahead of the foreign header, so it goes in front by hand. This must come
    // before the swap, which runs over the whole header.
    std::memcpy(header, count, sizeof count);
    SwapBytesByTemplate(header, kPreviousHeaderSize, kPreviousHeaderSwaps);
    // Reversing all four bytes swaps each 16-bit value and also exchanges the two, so the second
    // stored value becomes left and the first becomes top. Bytes 00 28 00 0A become 0A 00 28 00,
    // giving left 10 and top 40.
    std::reverse(origin, origin + 4);
  } else {
    const ResultCode read = StreamRead(reader.stream, header, kPreviousHeaderSize);
    if (read != kResultSuccess) return read;
  }
  reader.count = GetLittleU32(header);
  reader.formatVersion = U16(header + 4);
  // The count sizes the object table in ReadPreviousBody, so it is bounded before anything is
  // allocated from it.
  if (reader.count >= kObjectCountLimit) return kUnreadableVersion;
  if (reader.formatVersion < kFirstVersion || reader.formatVersion > kLastVersion) return kUnreadableVersion;
  if (!reader.bigEndian && U16(header + 8) != kHeaderMark) return kUnreadableVersion;
  SketchRecord* sketch = reader.sketch;
  std::int32_t left = S16(header + 10);
  std::int32_t top = S16(header + 12);
  std::int32_t width = S16(header + 14);
  std::int32_t height = S16(header + 16);
  if (reader.bigEndian) {
    // Here the header holds right and bottom edges, not a size. With left 40 and right 600 the
    // width is 600 - 40 - 48 = 512, or 544 when header[304] is 0. Both sizes must be worked out
    // before left and top are replaced from origin.
    width = S16(header + 14) - left - 48 + (header[304] == 0 ? 32 : 0);
    height = S16(header + 16) - top - 16;
    left = S16(origin);
    top = S16(origin + 2);
  }
  if (width < kLeastWindowSize) width = kLeastWindowSize;
  if (height < kLeastWindowSize) height = kLeastWindowSize;
  sketch->windowRect = ShortRect{static_cast<std::int16_t>(left), static_cast<std::int16_t>(top),
                                 static_cast<std::int16_t>(left + width), static_cast<std::int16_t>(top + height)};
  // A page can be read without a document; the window size is then kept in the sketch's rectangle
  // alone.
  if (reader.document != nullptr) {
    reader.document->settings.windowWidth = static_cast<std::int16_t>(width);
    reader.document->settings.windowHeight = static_cast<std::int16_t>(height);
  }
  constexpr int kPrecisionSlots[3] = {1, 0, 2};  // stored order -> the sketch's precisions
  for (int i = 0; i < 3; ++i) {
    const std::int32_t precision = S16(header + 312 + 2 * i);
    // A value out of range is passed over, which leaves the precision the new sketch already had.
    // The first stored value goes to slot 1 and the second to slot 0.
    if (precision >= 0 && precision <= kMaximumPrecision) sketch->preferences.precisions[kPrecisionSlots[i]] = precision;
  }
  constexpr std::int32_t kUnits[3] = {1, 2, 0};  // angle: degrees, directed degrees, radians
  if (header[318] <= 2) sketch->preferences.angleUnit = kUnits[header[318]];
  // The stored order is the reverse of the sketch's: 0 becomes 2, 1 stays 1 and 2 becomes 0.
  // Larger values leave the unit as it was, as for the angle above.
  if (header[319] <= 2) sketch->preferences.lengthUnit = 2 - header[319];
  sketch->preferences.colours[kBackgroundGroup] = PreviousFormatPalette[kWhite];
  // Kept in the reader for now: ReadPreviousBody hands it to the sketch after the objects, and
  // only if there is a coordinate system.
  reader.snapPoints = header[320] != 0;
  reader.polarGrid = header[321] != 0;
  return kResultSuccess;
}

// Fills a style from the record's flags, size and font number. For little-endian input the font is
// still the file's own number, which MapObjectFonts replaces once the trailer has been read.
void ConvertPreviousTextStyle(const Reader& reader, const std::uint8_t* record, TextStyle* style) {
  const std::uint16_t flags = U16(record + kRecordStyleFlags);
  const std::int32_t stored = S16(record + kRecordFontSize);
  // Points become pixels at 96 to the inch, and the 36 rounds to the nearest: 11 gives (1056 + 36)
  // / 72 = 15. Big-endian sizes are taken as they stand.
  std::int32_t size = reader.bigEndian ? stored : (96 * stored + 36) / 72;
  // The limits apply to the converted size: a stored 6 gives 8 and is kept, while a stored 5 gives
  // 7 and becomes 12.
  if (size < 8 || size > 127) size = 12;
  TextStyleInit(style, 0);
  style->fields[kStyleFont] = reader.bigEndian ? 1 : S16(record + kRecordFont);
  TextStyleFromFlags(flags, static_cast<std::int16_t>(size), style);
}

// Reads the parent numbers and puts them in the current order. 35 for a number that names no
// object read before; 9 when one names an object that was left out.
[[nodiscard]] ResultCode ReadPreviousParents(Reader& reader, std::uint32_t number, PendingObject& pending, PointerList* parents) {
  // With no parents the list stays 0 and the parent rule is not applied.
  const std::uint32_t count = U16(pending.record + kRecordParentCount);
  if (count == 0) return kResultSuccess;
  StreamSlot* slot = FindStreamSlot(reader.stream);
  // Each number takes two bytes, so a count the stream cannot hold is refused before memory is
  // taken for it.
  if (slot == nullptr || 2 * count > StreamRemaining(slot)) return kStreamEndOfData;
  auto* stored = AllocCoreRecords<ObjectRecord*>(count, kMemoryZeroFill);
  if (stored == nullptr) return kResultOutOfMemory;
  ResultCode result = kResultSuccess;
  std::uint32_t used = 0;
  // Only a fatal result stops the loop; otherwise all the numbers are consumed, even for an object
  // already left out, so the stream stands at the next record.
  for (std::uint32_t i = 0; i < count && !IsFatalResult(result); ++i) {
    std::uint16_t parent = 0;
    const ResultCode read = ReadU16(reader, &parent);
    if (read != kResultSuccess) {
      result = read;
    } else if (parent == kNoParent) {
    } else if (parent == 0 || parent >= number) {
      // A parent must have a lower number than its child. This keeps the table index in range and
      // rules out cycles and self-reference; number 0 names no object, as numbering starts at 1.
      result = kDocumentDamaged;
    } else if (reader.table[parent] == nullptr) {
      result = kObjectsNotRecognised;
    } else {
      // Entries marked kNoParent are dropped and the rest close up, so the rules below count
      // positions among the parents that remain.
      stored[used++] = reader.table[parent];
    }
  }
  if (result != kResultSuccess || pending.leftOut) {
    FreeCoreMemory(stored);
    return result;
  }
  // The current order of the stored parents s0, s1, ...
  const std::uint32_t room = used + 3;
  // Some rules repeat a parent and give more entries than were stored: rule 2 makes three out of
  // two, and rule 5 adds one. The three spare places cover both.
  auto* order = AllocCoreRecords<std::uint32_t>(room, 0);
  if (order == nullptr) {
    FreeCoreMemory(stored);
    return kResultOutOfMemory;
  }
  std::uint32_t orderCount = 0;
  bool fits = true;
  // Adds the stored parent at this index to the order. An index past the stored parents clears
  // fits, so a rule that needs more parents than the file gave ends with the object left out and
  // not with a bad read.
  auto take = [&](std::uint32_t index) {
    if (index >= used || orderCount >= room) fits = false;
    else order[orderCount++] = index;
  };
  // From stored s0 s1 s2 s3, rule 1 gives s3 s2 s1 s0, rule 3 gives s0 s2 s3 s1, rule 4 gives s1
  // s0 s2 s3, rule 5 gives s3 s0 s1 s2 s3 and rule 6 gives s2 s0 s1 s3. Rule 2 uses the first two
  // alone, as s0 s1 s1.
  switch (pending.parentRule) {
    case 0: for (std::uint32_t i = 0; i < used; ++i) take(i); break;
    case 1: for (std::uint32_t i = used; i-- > 0;) take(i); break;
    case 2: take(0); take(1); take(1); break;
    case 3: take(0); for (std::uint32_t i = 2; i < used; ++i) take(i); take(1); break;
    case 4: take(1); take(0); for (std::uint32_t i = 2; i < used; ++i) take(i); break;
    case 5: if (used == 0) fits = false; else { take(used - 1); for (std::uint32_t i = 0; i < used; ++i) take(i); } break;
    case 6: take(2); take(0); take(1); for (std::uint32_t i = 3; i < used; ++i) take(i); break;
    // A line at a measured value: the value and the coordinate system, kept as stored for the
    // helpers that stand for them (PreparePreviousLineAtValue).
    case 7:
    case 8: if (used != 2) fits = false; else { take(0); take(1); } break;
    default: fits = false; break;
  }
  if (!fits) {
    // The result stays a success here; the caller sees leftOut and raises the notice itself.
    pending.leftOut = true;
  } else if (!PointerListNew(orderCount, 0, parents)) {
    result = kResultOutOfMemory;
  } else {
    for (std::uint32_t i = 0; i < orderCount; ++i) {
      // After a failed append the partly filled list stays with the caller, which frees it.
      if (!PointerListAppend(parents, stored[order[i]])) result = kResultOutOfMemory;
    }
  }
  FreeCoreMemory(order);
  FreeCoreMemory(stored);
  return result;
}

// Reads one object; *ends is set when its record ends the object list.
[[nodiscard]] ResultCode ReadPreviousObject(Reader& reader, std::uint32_t number, bool* ends) {
  // Reads in stream order: the fixed record, the block belonging to its class, then the parent
  // numbers. What is read gathers in a zeroed PendingObject, whose leftover buffers are freed at
  // the end, whatever the outcome.
  auto* pending = static_cast<PendingObject*>(AllocCoreMemory(sizeof(PendingObject), kMemoryZeroFill));
  if (pending == nullptr) return kResultOutOfMemory;
  ResultCode result = kResultSuccess;
  if (reader.bigEndian) {
    std::uint8_t stored[kForeignRecordSize];
    std::uint8_t origin[4];
    result = StreamRead(reader.stream, stored, sizeof stored);
    if (result == kResultSuccess) {
      ReadMappedRecord(stored, sizeof stored, pending->record, kPreviousRecordSize, kForeignRecordMap, origin);
      SwapBytesByTemplate(pending->record, kPreviousRecordSize, kPreviousRecordSwaps);
    }
  } else {
    result = StreamRead(reader.stream, pending->record, kPreviousRecordSize);
  }
  const std::uint8_t* record = pending->record;
  // These three values index the conversion maps below, so they are checked against the last known
  // values first. An unknown one ends the whole list with a notice, and the objects read before it
  // stay.
  const std::int32_t oldClass = record[kRecordClass];
  const std::int32_t kind = U16(record + kRecordKind);
  const std::int32_t oldConstruction = record[kRecordConstruction];
  if (result == kResultSuccess && oldClass == kEmptySlot) {
    *ends = true;
  } else if (result == kResultSuccess &&
             (oldClass > kLastOldClass || kind > kLastOldKind || oldConstruction > kLastOldConstruction ||
              record[kRecordTrace] > kLastTraceStyle)) {
    *ends = true;
    result = kObjectsNotRecognised;
  }
  PointerList parents = 0;
  ObjectRecord* object = nullptr;
  if (result == kResultSuccess && !*ends) {
    pending->objectClass = kClassMap[oldClass];
    pending->construction = kConstructionMap[oldConstruction].construction;
    pending->parentRule = kConstructionMap[oldConstruction].parentRule;
    pending->category = kKindMap[kind];
    // Some kinds do not settle the category themselves; it then comes from the descriptor of the
    // mapped construction, if there is one.
    if (pending->category == kTakeConstructionCategory) {
      pending->category = IsConstructionIndex(pending->construction)
                              ? ConstructionDescriptorTable[pending->construction].category
                              : kUnknownCategory;
    }
    // A document keeps a table's category through its construction only, so another object of
    // a table's kind takes its own class's category, which saving keeps.
    if (IsCategory(pending->category) && CategoryIsA(pending->category, kTableFamilyCategory) &&
        pending->objectClass != kTableClass) {
      pending->category = pending->objectClass == kTextObjectClass ? std::int32_t{kTextCategory}
                          : IsConstructionIndex(pending->construction)
                              ? ConstructionDescriptorTable[pending->construction].category
                              : kUnknownCategory;
    }
  }
  if (result == kResultSuccess && !*ends) {
    // The category outweighs the stored class here: an object in the families of 18 or 21 becomes
    // a measurement, unless its class is one that is skipped.
    if (pending->objectClass != kSkippedClass && IsCategory(pending->category) &&
        (CategoryIsA(pending->category, 18) || CategoryIsA(pending->category, 21))) {
      pending->objectClass = kMeasurementClass;
    }
    ConvertPreviousTextStyle(reader, record, &pending->style);
    RaiseResult(&result, ReadClassBlock(reader, *pending));
    if (!pending->leftOut && !IsConstructionIndex(pending->construction)) pending->leftOut = true;
    // The parent numbers are read even when the object is already left out, because they must be
    // consumed to reach the next record.
    if (!IsFatalResult(result)) RaiseResult(&result, ReadPreviousParents(reader, number, *pending, &parents));
    // Any other result, such as a parent that was itself left out, skips the building. The
    // object's table entry is then null, so its own dependents are left out in turn.
    if (result == kResultSuccess || result == kNewerDataIgnored) {
      BuiltHelpers helpers{};
      if (!pending->leftOut && pending->objectClass == kActionButtonClass && pending->buttonKind == kOldAnimateButton) {
        const ResultCode prepared = PreparePreviousAnimation(reader, number, *pending, &parents, &helpers);
        // An animation that cannot be prepared is not reported here and goes on to the building
        // step below, whereas a line at a value is left out with its helpers deleted.
        if (prepared != kObjectsNotRecognised) RaiseResult(&result, prepared);
      } else if (!pending->leftOut && (pending->parentRule == 7 || pending->parentRule == 8)) {
        const ResultCode prepared = PreparePreviousLineAtValue(reader, *pending, &parents, &helpers);
        if (prepared != kResultSuccess) {
          if (parents != 0) PointerListFree(&parents);
          helpers.DeleteAll();
          pending->leftOut = true;
          if (prepared != kObjectsNotRecognised) RaiseResult(&result, prepared);
        }
      }
      if (IsFatalResult(result)) {
      } else if (pending->leftOut) {
        RaiseResult(&result, kObjectsNotRecognised);
        if (parents != 0) PointerListFree(&parents);
      } else if (pending->objectClass == kCoordinateSystemClass) {
        RaiseResult(&result, BuildPreviousSystem(reader, *pending, parents, &object));
      } else if (pending->objectClass == kAxisClass) {
        if (parents != 0) PointerListFree(&parents);
        RaiseResult(&result, PlacePreviousAxis(reader, *pending, &object));
      } else {
        SettlePreviousIntersection(reader, *pending, parents);
        // Copied before the build and raised after it, so it is passed on whether or not the build
        // succeeds.
        const ResultCode notice = pending->notice;
        const ResultCode built = BuildPreviousObject(reader, *pending, parents, &object);
        // A group that could not become a button takes its helpers with it.
        if (built != kResultSuccess) helpers.DeleteAll();
        RaiseResult(&result, built);
        RaiseResult(&result, notice);
      }
      // Only the array that lists the helpers is freed. After a successful build the helper
      // objects themselves stay in the sketch.
      FreeCoreMemory(helpers.objects);
      // A list handed to a builder is no longer this method's to free. Clearing the variable keeps
      // the free below for results that skipped this block.
      parents = 0;
    }
  }
  if (parents != 0) PointerListFree(&parents);
  // Stored even when null: ReadPreviousParents tells an object that was left out by its empty
  // entry.
  reader.table[number] = object;
  FreeCoreMemory(pending->text);
  FreeCoreMemory(pending->targets);
  if (pending->buttonData != 0) PointerListFree(&pending->buttonData);
  if (pending->tableSettings.cells != nullptr) {
    // The contents of the cells go first and the array that holds them second.
    FreeTableCells(pending->tableSettings.cells, pending->tableSettings.rows, pending->tableSettings.columns);
    FreeCoreMemory(pending->tableSettings.cells);
  }
  FreeCoreMemory(pending);
  return result;
}

// Pairs a font number used in the file with the number the same face has in this program.
struct FontMapping {
  std::uint16_t stored;
  std::int16_t mapped;
};

// Records of a tag, a length and data, up to a tag 0; damage only ends them, while a font table
// that cannot be held is 100.
[[nodiscard]] ResultCode ReadPreviousTrailer(Reader& reader, FontMapping** fonts, std::uint32_t* fontCount) {
  // Each record starts with six bytes, a 16-bit tag and a 32-bit length. The length is checked
  // against what remains in the stream before it is used to skip or to allocate.
  for (;;) {
    std::uint8_t head[6];
    if (StreamRead(reader.stream, head, sizeof head) != kResultSuccess) return kResultSuccess;
    const std::uint16_t tag = U16(head);
    const std::uint32_t length = GetLittleU32(head + 2);
    StreamSlot* slot = FindStreamSlot(reader.stream);
    if (tag == 0 || slot == nullptr || length > StreamRemaining(slot)) return kResultSuccess;
    // The first font table is the one kept; a later one is skipped like an unknown tag.
    if (tag != kFontTableTag || *fonts != nullptr) {
      if (SkipBytes(reader, length) != kResultSuccess) return kResultSuccess;
      continue;
    }
    // A length that is not a whole number of entries is rounded down, and the odd bytes are
    // skipped after the loop. One slot is allocated even for an empty table, so the pointer still
    // shows that a table was met.
    const std::uint32_t entries = length / kFontTableEntry;
    *fonts = AllocCoreRecords<FontMapping>(entries > 0 ? entries : 1, kMemoryZeroFill);
    if (*fonts == nullptr) return kResultOutOfMemory;
    for (std::uint32_t i = 0; i < entries; ++i) {
      std::uint8_t entry[kFontTableEntry];
      if (StreamRead(reader.stream, entry, sizeof entry) != kResultSuccess) return kResultSuccess;
      FontRecord font{};
      SetFontRecordName(&font, reinterpret_cast<const char*>(entry + 2), kFontTableEntry - 2);
      (*fonts)[i] = FontMapping{U16(entry), FontNumberForRecord(&font)};
      *fontCount = i + 1;
    }
    if (SkipBytes(reader, length - entries * kFontTableEntry) != kResultSuccess) return kResultSuccess;
  }
}

// Old font numbers become this program's (1 when the file named no face for them), and texts
// are laid out in them.
[[nodiscard]] ResultCode MapObjectFonts(Reader& reader, const FontMapping* fonts, std::uint32_t fontCount) {
  // Runs for big-endian input too, with no table, and then gives each object font 1.
  for (ObjectRecord* object = reader.sketch->firstObject; object != nullptr; object = object->next) {
    TextStyle style = ObjectTextStyle(object)->style;
    const std::int16_t stored = style.fields[kStyleFont];
    std::int16_t mapped = 1;
    if (!reader.bigEndian) {
      for (std::uint32_t i = 0; i < fontCount; ++i) {
        // The style holds the number signed, so it is cast back before comparing: 40000 in the
        // file is -25536 in the style. If a number is listed twice, the last usable entry counts.
        if (fonts[i].stored == static_cast<std::uint16_t>(stored) && fonts[i].mapped > 0) mapped = fonts[i].mapped;
      }
    }
    style.fields[kStyleFont] = mapped;
    if (SetObjectTextStyleFields(object, &style, kTextStyleFieldCount) != kResultSuccess) return kResultOutOfMemory;
    // An object without a text part needs the new style alone, with nothing to lay out.
    if (!HasTextPart(object)) continue;
    // In its real font the text takes another size: it is laid out again, and its box follows.
    SetTextObjectStyle(object, &style, ObjectTextStyle(object)->fontSlot);
    if (TextMarkup().relayout != nullptr) TextMarkup().relayout(object, false);
  }
  return kResultSuccess;
}

// What a document's reader leaves of each object it reads, before the page is computed once
// (texts were laid out in their fonts already): tables measured, buttons' faces laid out from
// their corner, and no label shown on an object that cannot show one. The objects made to stand
// behind others were made shown and hidden afterwards: they lose the placeholder label a shown
// object gets, as such an object is read with none. So the converted page is what saving it
// and reopening it gives.
void SettleConvertedPage(const SketchRecord* sketch) {
  for (ObjectRecord* object = sketch->firstObject; object != nullptr; object = object->next) {
    if (object->hidden > kHiddenByUser && ObjectLabel(object)->level <= kLabelWrittenAbove) {
      // The label goes back to none, which needs no block.
      if (ObjectLabelBlock* block = ObjectOwnLabelBlock(object)) {
        ClearLabelRecord(&block->label);
        block->label.level = kLabelNone;
      } else {
        object->labelSlot.block = nullptr;
      }
      InitObjectLabel(object, nullptr);
    }
    const LabelAllowedRoutine allowed = ObjectClassTable[object->objectClass].labelAllowed;
    // Comes after the label reset above, so it judges the label the object is left with. A class
    // without such a routine keeps its label as it is.
    if (ObjectLabelShown(object) && allowed != nullptr && !allowed(object)) HideObjectLabel(object);
    if (object->objectClass == kTableClass && TextMarkup().layoutTable != nullptr) TextMarkup().layoutTable(object);
    if (object->objectClass == kActionButtonClass) LayoutButtonFace(object, nullptr);
  }
}

// Drives the reading and merges the results of its steps. It can return early with the object
// table still allocated; ReadPreviousFormat frees that table in either case.
[[nodiscard]] ResultCode ReadPreviousBody(Reader& reader) {
  std::uint8_t header[kPreviousHeaderSize];
  ResultCode result = ReadHeader(reader, header);
  if (result != kResultSuccess) return result;
  // Object numbers start at 1, so one more slot than the count is needed and slot 0 stays null.
  reader.table = AllocCoreRecords<ObjectRecord*>(reader.count + 1, kMemoryZeroFill);
  if (reader.table == nullptr) return kResultOutOfMemory;
  for (std::uint32_t number = 1; number <= reader.count; ++number) {
    ReportStreamProgress(reader.stream, reader.progress);
    bool ends = false;
    if (RaiseResult(&result, ReadPreviousObject(reader, number, &ends))) return result;
    // The list may end before the header's count is reached; the remaining entries stay null, and
    // reading goes on with the trailer.
    if (ends) break;
  }
  FontMapping* fonts = nullptr;
  std::uint32_t fontCount = 0;
  if (!reader.bigEndian) RaiseResult(&result, ReadPreviousTrailer(reader, &fonts, &fontCount));
  if (!IsFatalResult(result)) RaiseResult(&result, MapObjectFonts(reader, fonts, fontCount));
  if (!IsFatalResult(result) && reader.system != nullptr) reader.sketch->snapPoints = reader.snapPoints ? 1 : 0;
  FreeCoreMemory(fonts);
  return result;
}

}  // namespace

}  // namespace previous_format

using namespace previous_format;


void SetPreviousSystemBuilder(PreviousSystemBuilder builder) { SystemBuilder = builder; }

// On a fatal result *page stays null and the unfinished sketch is freed. Otherwise the caller
// receives the page, possibly with a result that reports objects left out, so a result other than
// success does not by itself mean there is no page.
[[nodiscard]] ResultCode ReadPreviousFormat(StreamHandle stream, DocumentRecord* document, SketchRecord** page,
                              std::int32_t writerPlatform, FileProgress* progress) {
  *page = nullptr;
  if (FindStreamSlot(stream) == nullptr) return kStreamUnknown;
  SketchRecord* sketch = CreateSketch(0, document);
  if (sketch == nullptr) return kResultOutOfMemory;
  SketchRecord* previous = nullptr;
  SetCurrentSketch(sketch, &previous);
  sketch->creationMode = kCreationReadingPage;
  // The byte order follows from the writer's platform as given by the caller; it is not detected
  // from the stream. The values are matched to Reader's fields by position, so a change in their
  // order there has to be repeated here.
  Reader reader{stream,  sketch, document, writerPlatform == kPlatformOtherEdition, writerPlatform, 0, nullptr, 0, false,
                progress, false,  false,    nullptr, {nullptr, nullptr}, nullptr};
  ResultCode result = ReadPreviousBody(reader);
  FreeCoreMemory(reader.table);
  // Reading mode ends on failure as well, and before the page is settled and recomputed.
  sketch->creationMode = kCreationOrdinary;
  if (!IsFatalResult(result)) {
    SettleConvertedPage(sketch);
    // Takes no sketch, so it has to run while the new one is still current.
    RecomputeAllObjects(false);
  }
  // The earlier sketch is made current again before a failed one is freed, so the current sketch
  // does not point at freed memory.
  SetCurrentSketch(previous, nullptr);
  if (IsFatalResult(result)) {
    FreeSketch(sketch);
    return result;
  }
  // The undo position reached at the end of the conversion becomes the saved one.
  sketch->savedMark = sketch->undoHead;
  *page = sketch;
  return result;
}
