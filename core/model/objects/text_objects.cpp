/*
 * Manages the text part of texts, measurements and calculations: its creation, storage, layout,
 * refresh and style. The markup tree is handled only through a table of optional hooks, each
 * tested before use, so the model also works with no text layer installed. A stored record is read
 * into a settings record, whose tree InitTextObject moves into the object; writing goes from the
 * object's tree back to a record. The style is kept both in the object's style block and in the
 * text part, and the two are set together. The list of live references is cleared before a text is
 * rebuilt.
 */
#include "core/model/objects/text_objects.h"

#include <algorithm>
#include <cstring>

#include "core/foundation/core_state_registry.h"
#include "core/foundation/little_endian.h"
#include "core/foundation/memory.h"
#include "core/foundation/short_geometry.h"
#include "core/model/objects/caption_placement.h"
#include "core/model/objects/class_draw_routines.h"
#include "core/model/objects/construction_tables.h"
#include "core/model/objects/merged_text_slots.h"
#include "core/model/objects/label_translation.h"
#include "core/model/objects/measurements.h"
#include "core/model/objects/object_categories.h"
#include "core/model/objects/object_classes.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/display_metrics.h"
#include "core/model/sketch/object_label_block.h"
#include "core/model/sketch/object_record.h"
#include "core/model/sketch/preferences.h"
#include "core/model/sketch/scaled_coordinates.h"
#include "core/model/sketch/sketch_record.h"
#include "core/model/transfer/class_data_records.h"
#include "core/model/transfer/class_data_transfer.h"

namespace {

// Stands in while nothing is installed, so TextMarkup can return a reference and callers test
// single hooks instead of the table.
const TextObjectMarkupHooks kNoMarkupHooks{};
const TextObjectMarkupHooks* InstalledMarkupHooks = &kNoMarkupHooks;
CORE_STATE(InstalledMarkupHooks);
const StoredFontMapping* FontMapping = nullptr;
CORE_STATE(FontMapping);

}  // namespace

const TextObjectMarkupHooks& TextMarkup() { return *InstalledMarkupHooks; }

void SetStoredFontMapping(const StoredFontMapping* mapping) { FontMapping = mapping; }

const StoredFontMapping* ActiveStoredFontMapping() { return FontMapping; }

// Reports the built-in empty table as null. Passing the result back later restores the earlier
// state in either case.
const TextObjectMarkupHooks* SetTextObjectMarkupHooks(const TextObjectMarkupHooks* hooks) {
  const TextObjectMarkupHooks* previous = InstalledMarkupHooks == &kNoMarkupHooks ? nullptr : InstalledMarkupHooks;
  InstalledMarkupHooks = hooks != nullptr ? hooks : &kNoMarkupHooks;
  return previous;
}

namespace {

constexpr std::uint32_t kPositionPartSize = 4;
constexpr std::int32_t kFunctionReferenceSlots = 1;

// While this holds, no reference list is made and texts are not refreshed.
bool ToolBeingRead(const SketchRecord* sketch) {
  return sketch != nullptr &&
         (sketch->creationMode == kCreationReadingTool || sketch->creationMode == kCreationBuildingStored);
}

void FreeMarkup(MarkupNode* markup) {
  if (markup != nullptr && TextMarkup().free != nullptr) TextMarkup().free(markup);
}

// Rounds up to a multiple of step: 9 with step 4 gives 12, and 8 stays 8. The step must not be 0.
std::uint32_t RoundUp(std::uint32_t value, std::uint32_t step) { return (value + step - 1) / step * step; }

// The text part: the counted text padded to an even size.
std::uint32_t TextPartSize(std::uint32_t length) { return RoundUp(2 + length + 1, 2); }

}  // namespace

// Functions here that can be handed an object of another class ask this before they read its class
// data as a text part.
bool HasTextPart(const ObjectRecord* object) {
  return object->objectClass == kTextObjectClass || object->objectClass == kMeasurementClass ||
         object->objectClass == kCalculationClass;
}

TextObjectPart* TextData(ObjectRecord* object) { return ObjectClassData<TextObjectPart>(object); }
const TextObjectPart* TextData(const ObjectRecord* object) { return ObjectClassData<TextObjectPart>(object); }

// The first of two prefetch stages: it requests the list itself, and PrefetchObjectText later
// reads that list to request the nodes. Calling this one well ahead spares the second stage a
// wait. Neither stage changes any state.
void PrefetchObjectTextList(const ObjectRecord* object) {
  if (!HasTextPart(object)) return;
  const TextObjectPart* data = TextData(object);
  // A value's refresh reads its number alone, found through the references.
  if (object->objectClass == kTextObjectClass) __builtin_prefetch(data->markup);
  PrefetchPointerList(data->references);
}

void PrefetchObjectText(const ObjectRecord* object) {
  if (!HasTextPart(object)) return;
  // Measurements and calculations go to the hook when there is one; otherwise they share the node
  // loop below with plain texts.
  if (object->objectClass != kTextObjectClass && TextMarkup().prefetchValueText != nullptr) {
    TextMarkup().prefetchValueText(object);
    return;
  }
  std::uint32_t count = 0;
  void* const* nodes = PointerListItems(TextData(object)->references, &count);
  // The limit keeps a text with many references from flooding the cache.
  if (count > kTextNodesPrefetched) count = kTextNodesPrefetched;
  for (std::uint32_t i = 0; i < count; ++i) {
    if (nodes[i] != nullptr) __builtin_prefetch(nodes[i]);
  }
}

// The tree made here belongs to the settings until something takes it over. A tree already in the
// settings is overwritten, not freed, so pass a record that owns none.
void InitTextObjectSettings(TextObjectSettings* settings, const TextStyle* style, std::int32_t h, std::int32_t v) {
  settings->markup = TextMarkup().newEmpty != nullptr ? TextMarkup().newEmpty() : nullptr;
  settings->style = *style;
  settings->styleExtra = 0;
  settings->h = h;
  settings->v = v;
}

// With a null object it only discards the tree in the settings. Otherwise it takes the tree, the
// style and the position, then builds the reference list; false means that memory or a needed tree
// could not be had.
bool InitTextObject(ObjectRecord* object, void* attributes) {
  auto* given = static_cast<TextObjectSettings*>(attributes);
  if (object == nullptr) {
    if (given != nullptr) FreeMarkup(given->markup);
    return true;
  }
  TextObjectPart* data = TextData(object);
  data->frozen = 0;
  const SketchRecord* sketch = CurrentSketch;
  // An independent object that comes from a tool being played keeps its stored text and style but
  // gets a new position. With no settings at all, the text and style are made here as well.
  const bool placeAnew = given == nullptr || (sketch != nullptr && sketch->creationMode == kCreationPlayingTool &&
                                              object->constructionIndex == IndependentObjectConstruction);
  TextObjectSettings made{};
  TextObjectSettings* settings = given;
  if (placeAnew) {
    ShortPoint position{0, 0};
    // Only plain texts ask for a free place; a measurement or calculation placed anew starts at
    // (0, 0).
    if (object->objectClass == kTextObjectClass) PlaceNewCaption(&position, object->objectClass);
    if (given != nullptr) {
      given->h = position.h;
      given->v = position.v;
    } else {
      InitTextObjectSettings(&made, &ObjectTextStyle(object)->style, position.h, position.v);
      // An installed markup layer that cannot make the empty text fails the init.
      if (made.markup == nullptr && TextMarkup().newEmpty != nullptr) return false;
      settings = &made;
    }
  }
  // This step can fail, so it comes before the tree changes hands: on false the tree is still in
  // the settings.
  if (given != nullptr) {
    TextStyleBlock* own = MutableObjectTextStyle(object);
    if (own == nullptr) return false;
    own->style = given->style;
  }
  data->markup = settings->markup;
  data->style = settings->style;
  data->styleExtra = settings->styleExtra;
  // The tree now has one owner, and discarding the settings later will not free it.
  settings->markup = nullptr;
  // The box moves without changing size: with left 10 and right 60 the width is 50, so a new left
  // of 200 gives right 250. A negative extent counts as 0.
  const auto width = static_cast<std::int16_t>(object->bounds.right - object->bounds.left);
  const auto height = static_cast<std::int16_t>(object->bounds.bottom - object->bounds.top);
  object->bounds.left = static_cast<std::int16_t>(settings->h);
  object->bounds.top = static_cast<std::int16_t>(settings->v);
  object->bounds.right = static_cast<std::int16_t>(object->bounds.left + (width > 0 ? width : 0));
  object->bounds.bottom = static_cast<std::int16_t>(object->bounds.top + (height > 0 ? height : 0));
  return InitTextReferences(object);
}

// Clears both handles after freeing them, so a repeated call finds nothing to free.
void DestroyTextObject(ObjectRecord* object) {
  TextObjectPart* data = TextData(object);
  if (data->references != 0) PointerListFree(&data->references);
  data->references = 0;
  FreeMarkup(data->markup);
  data->markup = nullptr;
}

// Sizes the list by the kind of construction and empties its slots. True with no list is a normal
// result for an object without live references.
bool InitTextReferences(ObjectRecord* object) {
  TextObjectPart* data = TextData(object);
  // The old handle is overwritten, not freed, so the object must not hold a list at this point.
  data->references = 0;
  if (ToolBeingRead(CurrentSketch)) return true;
  // An index outside the construction table is treated as having no live references.
  std::int32_t count = IsConstructionIndex(object->constructionIndex)
                           ? ConstructionDescriptorTable[object->constructionIndex].liveReferences
                           : kNoLiveReferences;
  // The table cannot give a fixed number for these constructions. An independent object's count
  // depends on its category, with measurements tested before functions, and a merged text counts
  // its own.
  if (count == kComputedLiveReferences) {
    count = 0;
    if (object->constructionIndex == IndependentObjectConstruction) {
      if (CategoryIsA(object->category, kMeasurementCategory)) {
        count = static_cast<std::int32_t>(kMeasurementReferenceSlots);
      } else if (CategoryIsA(object->category, kFunctionCategory)) {
        count = kFunctionReferenceSlots;
      }
    } else if (object->constructionIndex == MergedTextConstruction) {
      count = CountMergedTextReferences(object);
    }
  }
  if (count <= 0) return true;
  if (!PointerListNew(static_cast<std::uint32_t>(count), static_cast<std::uint32_t>(count), &data->references)) {
    // A failed allocation leaves the object in the same state as one without references.
    data->references = 0;
    return false;
  }
  // The slots must not be read before they are set; for a merged text this call also fills them.
  ClearLiveTextCache(object);
  return true;
}

// Makes the live references be looked up again. If a merged text's collection fails, its slots are
// emptied like those of other texts.
void ClearLiveTextCache(ObjectRecord* object) {
  // A merged text's table is built again from its markup.
  if (IsMergedTextConstruction(object->constructionIndex) && CollectMergedTextReferences(object)) return;
  TextObjectPart* data = TextData(object);
  std::uint32_t count = 0;
  void** slots = PointerListItems(data->references, &count);
  // The list keeps its length; only what the slots point to is dropped.
  for (std::uint32_t i = 0; i < count; ++i) slots[i] = nullptr;
  if (object->objectClass == kMeasurementClass || object->objectClass == kCalculationClass) ForgetShownValue(object);
}

// Gives the header plus the padded position and text. For 6 characters the text part is 2 + 6 + 1
// = 9, padded to 10; with the 4 bytes of position that is 14, rounded up to 16.
std::uint32_t TextObjectRecordSize(std::uint32_t length) {
  return kClassDataHeaderSize + RoundUp(kPositionPartSize + TextPartSize(length), 4);
}

// The buffer must hold TextObjectRecordSize(length) bytes, and the length must fit 16 bits, as
// WriteTextObjectRecord checks before calling.
void PutStoredTextRecord(std::uint8_t* out, std::int16_t h, std::int16_t v, const char* text, std::uint32_t length) {
  const std::uint32_t size = TextObjectRecordSize(length);
  // This also supplies the NUL after the text and the padding, which are not written separately.
  std::memset(out, 0, size);
  std::uint8_t* cursor = out;
  BeginChunk(&cursor, kTextRecordTag, true, kPositionPartSize, size - kClassDataHeaderSize - kPositionPartSize);
  // From here the layout is h at 0, v at 2, the length at 4 and the text at 6.
  PutLittleU16(cursor, static_cast<std::uint16_t>(h));
  PutLittleU16(cursor + 2, static_cast<std::uint16_t>(v));
  PutLittleU16(cursor + kPositionPartSize, static_cast<std::uint16_t>(length));
  // An empty text may come with a null pointer, which must not reach memcpy.
  if (length != 0) std::memcpy(cursor + kPositionPartSize + 2, text, length);
}

// Finds the parts of a record without copying: the text pointer leads into the record, which has
// to outlive it. A negative available means that the size is unknown, and then only a framed
// record's own size limits the text.
[[nodiscard]] ResultCode FindStoredTextRecord(const std::uint8_t* record, std::int32_t available, StoredTextRecord* found) {
  *found = StoredTextRecord{};
  if (record == nullptr) return kStoredRecordDamaged;
  const bool known = available >= 0;
  // Takes 64 bits, so that adding up sizes from the record cannot wrap round before the
  // comparison.
  const auto holds = [&](std::uint64_t bytes) { return !known || bytes <= static_cast<std::uint64_t>(available); };
  const auto isTextTag = [](std::uint32_t tag) {
    return tag == kTextRecordTag || tag == kTextRecordTag + kMeasurementClass ||
           tag == kTextRecordTag + kCalculationClass;
  };
  // A record of this program's first documents starts with the position; a framed one with its
  // header, whose tag no position of such a record could spell together with a fixed part of 4.
  std::uint32_t start = 0;
  std::uint64_t total = 0;
  // The size test has to come first, because the tests after it read bytes of the header.
  if (holds(kClassDataHeaderSize) && isTextTag(GetLittleU32(record)) &&
      GetLittleU32(record + 8) == kPositionPartSize) {
    total = GetLittleU32(record + 4);
    // The stated size must at least cover the header, the position and the length word, since the
    // length is read next.
    if (total < kClassDataHeaderSize + kPositionPartSize + 2 || !holds(total)) return kStoredRecordDamaged;
    start = kClassDataHeaderSize;
    found->framed = true;
  } else if (!holds(kPositionPartSize + 2)) {
    return kStoredRecordDamaged;
  }
  const std::uint8_t* fixed = record + start;
  const std::uint32_t length = GetLittleU16(fixed + kPositionPartSize);
  // The counted text and its NUL must lie inside the record before anything reads it.
  const std::uint64_t textEnd = std::uint64_t{start} + kPositionPartSize + 2 + length + 1;
  // An unframed text of 5 characters ends at 4 + 2 + 5 + 1 = 12, so 11 available bytes are
  // refused. A framed one must also end within its own stated size.
  if (!holds(textEnd) || (found->framed && textEnd > total)) return kStoredRecordDamaged;
  found->h = static_cast<std::int16_t>(GetLittleU16(fixed));
  found->v = static_cast<std::int16_t>(GetLittleU16(fixed + 2));
  found->text = reinterpret_cast<const char*>(fixed + kPositionPartSize + 2);
  found->length = length;
  const std::uint64_t padded = start + RoundUp(kPositionPartSize + TextPartSize(length), 4);
  // A framed record may be larger than its text needs. The greater of the two sizes is reported,
  // so that a caller stepping by it passes the extra bytes too.
  found->size = static_cast<std::uint32_t>(std::max<std::uint64_t>(padded, (total + 3) / 4 * 4));
  return kResultSuccess;
}

// Runs the write hook twice, first with no buffer to get the length, then to fill one. The written
// count stays 0 on every failure.
[[nodiscard]] ResultCode WriteTextObjectRecord(const ObjectRecord* object, std::int32_t version, std::uint8_t* out,
                                 std::uint32_t room, std::uint32_t* written) {
  *written = 0;
  const TextObjectPart* data = TextData(object);
  // Versions from 1 to the last plain one take plain text; 0 or a negative version does not.
  const bool plain = version > 0 && version <= kLastPlainTextVersion;
  std::int32_t length = 0;
  if (data->markup != nullptr && TextMarkup().write != nullptr) {
    length = TextMarkup().write(data->markup, nullptr, plain);
    if (length < 0) return kStoredTextTooLong;
  }
  // The stored length counts 16 bits: a longer text is refused, never wrapped.
  if (static_cast<std::uint32_t>(length) > kLongestStoredText) return kStoredTextTooLong;
  const std::uint32_t size = TextObjectRecordSize(static_cast<std::uint32_t>(length));
  if (room < size) return kStoredRecordDamaged;
  char* text = nullptr;
  if (length > 0) {
    // The writer puts a NUL after the text; the buffer holds one more byte for it.
    text = static_cast<char*>(AllocCoreMemory(static_cast<std::size_t>(length) + 1, 0));
    if (text == nullptr) return kResultOutOfMemory;
    // The plain flag has to match the measuring call, or the text could differ in length from the
    // buffer.
    TextMarkup().write(data->markup, text, plain);
  }
  // Only the top left corner is stored; the size of the box is not part of the record.
  PutStoredTextRecord(out, object->bounds.left, object->bounds.top, text, static_cast<std::uint32_t>(length));
  FreeCoreMemory(text);
  *written = size;
  return kResultSuccess;
}

[[nodiscard]] ResultCode ReadTextObjectRecord(const std::uint8_t* record, std::uint32_t available, std::int32_t version,
                                TextObjectSettings* settings) {
  StoredTextRecord stored{};
  // The count is capped at 0x7FFFFFFF because a larger one, such as 0x80000000, would turn
  // negative in the cast and be taken as an unknown size.
  const ResultCode found = FindStoredTextRecord(
      record, static_cast<std::int32_t>(std::min<std::uint32_t>(available, 0x7FFFFFFF)), &stored);
  if (found != kResultSuccess) return found;
  // The record holds no style, so the text starts with the preferred one for text objects.
  TextStyle style = Preferences.defaultTextStyles[kTextKindTextObject];
  InitTextObjectSettings(settings, &style, stored.h, stored.v);
  // The empty tree that was just made is not wanted here; leaving it would lose it when the read
  // hook stores its own.
  FreeMarkup(settings->markup);
  settings->markup = nullptr;
  // Without a reader the position and style are still delivered, with no tree.
  if (TextMarkup().read == nullptr) return kResultSuccess;
  auto* text = static_cast<char*>(AllocCoreMemory(stored.length + 1, 0));
  if (text == nullptr) return kResultOutOfMemory;
  std::memcpy(text, stored.text, stored.length);
  // The record was only checked to have room for a NUL, not to contain one, so the copy gets its
  // own.
  text[stored.length] = '\0';
  const bool plain = version > 0 && version <= kLastPlainTextVersion;
  const ResultCode result =
      TextMarkup().read(&settings->markup, text, static_cast<std::int32_t>(stored.length), plain);
  FreeCoreMemory(text);
  return result;
}

// Answers size queries and copies from an object to a stream, or from a stream to memory or an
// object. Other operations and pairings succeed without doing anything.
[[nodiscard]] ResultCode TransferTextObjectRecord(TransferBlock* block) {
  TransferSide& source = block->source;
  TransferSide& destination = block->destination;
  if (block->operation == kTransferSizeQuery) {
    if (destination.kind != kTransferSideStream || source.kind != kTransferSideObject || source.object == nullptr) {
      // In every direction except object to stream, the data is a settings record of fixed size.
      destination.length = static_cast<std::int32_t>(sizeof(TextObjectSettings));
      return kResultSuccess;
    }
    const TextObjectPart* data = TextData(source.object);
    std::int32_t length = 0;
    if (data->markup != nullptr && TextMarkup().write != nullptr) {
      length = TextMarkup().write(data->markup, nullptr, destination.documentVersion > 0 &&
                                                                destination.documentVersion <= kLastPlainTextVersion);
    }
    // Refuses the same lengths as the writer, so a text too long to store is reported at the query
    // already.
    if (length < 0 || static_cast<std::uint32_t>(length) > kLongestStoredText) return kStoredTextTooLong;
    destination.length = static_cast<std::int32_t>(TextObjectRecordSize(static_cast<std::uint32_t>(length)));
    return kResultSuccess;
  }
  if (block->operation != kTransferCopy) return kResultSuccess;
  if (source.kind == kTransferSideObject && destination.kind == kTransferSideStream) {
    std::uint32_t written = 0;
    // A negative length means that the room is not limited.
    const std::uint32_t room = destination.length >= 0 ? static_cast<std::uint32_t>(destination.length) : 0xFFFFFFFFu;
    const ResultCode result =
        WriteTextObjectRecord(source.object, destination.documentVersion, destination.cursor, room, &written);
    // The cursor moves only after a successful write, and only if the block asks for it.
    if (result == kResultSuccess && block->advance != 0) destination.cursor += written;
    return result;
  }
  if (source.kind == kTransferSideStream &&
      (destination.kind == kTransferSideMemory || destination.kind == kTransferSideObject)) {
    if (destination.length >= 0 && destination.length < static_cast<std::int32_t>(sizeof(TextObjectSettings))) {
      return kStoredRecordDamaged;
    }
    // The reader hands plain memory or the attributes a new object's init takes.
    std::uint8_t* target = destination.kind == kTransferSideObject ? TransferSidePointer(&destination, 0)
                                                                    : destination.cursor;
    TextObjectSettings settings{};
    const ResultCode result =
        ReadTextObjectRecord(source.cursor, StreamSourceRemaining(&source), source.documentVersion, &settings);
    // Copied even when reading failed, so the target then holds defined values. The tree's
    // ownership passes along with the copied pointer.
    std::memcpy(target, &settings, sizeof settings);
    return result;
  }
  return kResultSuccess;
}

// Shortens the length without changing the text: "x = " goes from 4 to 1, and a text of nothing
// but blanks and equals signs gives 0.
std::int32_t TrimmedStoredTextLength(const char* text, std::int32_t length) {
  while (length > 0 && (text[length - 1] == ' ' || text[length - 1] == '=')) --length;
  return length;
}

// Keeps the font already in the style and clears everything else before setting the size. Flags of
// 5 give bold and underline; bits above the lowest three are ignored.
void TextStyleFromFlags(std::uint16_t flags, std::int16_t size, TextStyle* style) {
  const std::int16_t font = style->fields[kStyleFont];
  std::memset(style, 0, sizeof *style);
  style->fields[kStyleFont] = font;
  style->fields[kStyleSize] = size;
  if ((flags & 1) != 0) style->fields[kStyleBold] = kStyleOn;
  if ((flags & 2) != 0) style->fields[kStyleItalic] = kStyleOn;
  if ((flags & 4) != 0) style->fields[kStyleUnderline] = kStyleOn;
}

// The reverse of TextStyleFromFlags, except that the font is not reported.
void TextStyleToFlags(const TextStyle* style, std::uint16_t* flags, std::int16_t* size) {
  *flags = static_cast<std::uint16_t>((style->fields[kStyleBold] == kStyleOn ? 1 : 0) |
                                      (style->fields[kStyleItalic] == kStyleOn ? 2 : 0) |
                                      (style->fields[kStyleUnderline] == kStyleOn ? 4 : 0));
  *size = style->fields[kStyleSize];
}

namespace {

// Lays the markup out and sizes the bounds to it, the margins on every side.
void LayoutTextBox(ObjectRecord* object, const std::int32_t* margins) {
  if (!HasTextPart(object)) return;
  TextObjectPart* data = TextData(object);
  // Without a tree or a measuring hook the bounds keep their size.
  if (data->markup == nullptr || TextMarkup().measure == nullptr) return;
  std::int32_t width = 0;
  std::int32_t height = 0;
  TextMarkup().measure(data->markup, &data->style, nullptr, &width, &height);
  // The left edge stays and the right one follows: left 10, width 50 and a margin of 3 give 10 +
  // 50 + 6 = 66.
  object->bounds.right = static_cast<std::int16_t>(object->bounds.left + width + 2 * margins[0]);
  object->bounds.bottom = static_cast<std::int16_t>(object->bounds.top + height + 2 * margins[1]);
}

// A step of a tool being played or instantiated, a tool being read, and a frozen text keep
// their texts as they are.
bool TextKeptAsItIs(const ObjectRecord* object) {
  return !HasTextPart(object) || object->evaluationOverride != kNoEvaluationOverride || ToolBeingRead(CurrentSketch) ||
         TextData(object)->frozen != 0;
}

// A text offers itself as one item, which is why the two item functions below take an index but do
// not use it.
bool CaptionHasItems(ObjectRecord*) { return true; }
std::int32_t CaptionItemCount(ObjectRecord*) { return 1; }

}  // namespace

void LayoutTextObject(ObjectRecord* object) { LayoutTextBox(object, DisplayMetrics.captionMargins); }

void LayoutValueTextBox(ObjectRecord* object) { LayoutTextBox(object, DisplayMetrics.valueTextMargins); }

void RefreshTextObjectText(ObjectRecord* object) {
  if (!HasTextPart(object)) return;
  MarkupNode* markup = TextData(object)->markup;
  if (markup == nullptr) return;
  // Comes before the relayout, which could otherwise keep the measures the tree already has.
  if (TextMarkup().markDirty != nullptr) TextMarkup().markDirty(markup);
  if (TextMarkup().relayout != nullptr) TextMarkup().relayout(object, false);
}

void ScaledDrawTextObject(DrawingPort* port, ObjectRecord* object) {
  const DrawRoutine draw = InstalledClassDrawRoutines(object->objectClass).draw;
  if (draw == nullptr || !HasTextPart(object)) return;
  TextObjectPart* data = TextData(object);
  const TextObjectMarkupHooks& hooks = TextMarkup();
  // The tree is laid out for the port's scale, and again for the screen afterwards.
  if (data->markup != nullptr && hooks.markDirty != nullptr && hooks.measure != nullptr) {
    hooks.markDirty(data->markup);
    std::int32_t width = 0;
    std::int32_t height = 0;
    // Called for its effect on the tree; the width and height it returns are not used.
    hooks.measure(data->markup, &data->style, port, &width, &height);
  }
  const ShortRect saved = object->bounds;
  // The draw routine is given no rectangle, so the object carries the scaled bounds during the
  // call and gets its own back right after it.
  object->bounds = ScaleRect(saved);
  draw(port, object);
  object->bounds = saved;
  // The tree still has the port's measures, so it must be laid out anew before it is next used on
  // the screen.
  if (data->markup != nullptr && hooks.markDirty != nullptr) hooks.markDirty(data->markup);
}

// For a text part this is the copy in the class data, the one used for measuring. Other classes
// give their own block's style, or null if they have no block.
TextStyle* TextObjectStyleField(ObjectRecord* object) {
  if (HasTextPart(object)) return &TextData(object)->style;
  TextStyleBlock* own = MutableObjectTextStyle(object);
  return own != nullptr ? &own->style : nullptr;
}

std::int32_t TextObjectMarkupText(const ObjectRecord* object, const MarkupWriteOptions* options, char* buffer) {
  // A result of -1 means that no text can be given, either for this class or for want of a tree or
  // a hook.
  if (!HasTextPart(object)) return -1;
  const TextObjectPart* data = TextData(object);
  if (data->markup == nullptr || TextMarkup().serialize == nullptr) return -1;
  return TextMarkup().serialize(data->markup, buffer, options);
}

void SetTextObjectStyle(ObjectRecord* object, const TextStyle* style, std::uint16_t styleExtra) {
  // Starts from the present block, so that fields other than the style and the font slot keep
  // their values.
  TextStyleBlock changed = *ObjectTextStyle(object);
  changed.style = *style;
  changed.fontSlot = styleExtra;
  // The classes with a text part have their block from their creation: only another class's
  // object can be short of memory here, and it then keeps its style.
  if (SetObjectTextStyle(object, &changed) != kResultSuccess) return;
  // The block is changed first because that can fail; the copy in the text part follows only
  // afterwards, which keeps the two equal.
  if (!HasTextPart(object)) return;
  TextObjectPart* data = TextData(object);
  data->style = *style;
  data->styleExtra = styleExtra;
  // Only marks the tree; laying it out and redrawing are left to the caller.
  if (data->markup != nullptr && TextMarkup().markDirty != nullptr) TextMarkup().markDirty(data->markup);
}

// The tests go from special to general, so their order matters. A kept text never needs a refresh,
// while a text outside the measurement category does for any kind of change.
bool TextObjectNeedsRefresh(const ObjectRecord* object, std::int32_t changeKind) {
  if (TextKeptAsItIs(object)) return false;
  // Functions are also tested here because they can belong to the analytic category, yet they must
  // go on to the later rules.
  if (CategoryIsA(object->category, kAnalyticMeasureCategory) && !CategoryIsA(object->category, kFunctionCategory)) {
    return changeKind == kTextChangeParentLabel;
  }
  if (!CategoryIsA(object->category, kMeasurementCategory)) return true;
  if (changeKind == kTextChangeSelf) return true;
  // Only a value object whose caption names its parents by template shows their labels.
  return object->objectClass != kTextObjectClass && Measurement(object)->captionMode == kCaptionTemplateName;
}

void RefreshLiveText(ObjectRecord* object) {
  if (TextKeptAsItIs(object)) return;
  // Must precede the update, which would otherwise find the old references in the slots.
  ClearLiveTextCache(object);
  if (TextMarkup().updateAndRedraw != nullptr) TextMarkup().updateAndRedraw(object);
}

void CaptionItemInfo(ObjectRecord*, std::int32_t, std::int32_t* refreshOnRecompute, std::int32_t* dropOnInvalidate) {
  *refreshOnRecompute = 1;
  *dropOnInvalidate = 1;
}

// The fresh flag tells the caller which tree it got: 0 is the object's own, which stays in use
// here, and 1 is a copy made for this call.
MarkupNode* CaptionItemMarkup(ObjectRecord* object, std::int32_t, std::int32_t* dropFont, std::int32_t* oneLine,
                              std::int32_t* wrap, TextStyle* style, std::int32_t* fresh) {
  TextObjectPart* data = TextData(object);
  *dropFont = 0;
  *oneLine = 0;
  *wrap = 0;
  *fresh = 0;
  *style = data->style;
  // A coordinate or equation text begins with its point's or curve's live name; shown inside
  // another text it gives its value alone.
  if (data->markup != nullptr && CategoryIsA(object->category, kAnalyticMeasureCategory) &&
      !CategoryIsA(object->category, kFunctionCategory) && TextMarkup().copyWithoutLeadingReference != nullptr) {
    // If no copy can be made, the object's own tree is returned, with its leading name.
    if (MarkupNode* copy = TextMarkup().copyWithoutLeadingReference(data->markup)) {
      *fresh = 1;
      return copy;
    }
  }
  return data->markup;
}

// The text is laid out again only if the hook reports a change. The label is translated in any
// case, also for objects without a text part.
void TranslateTextObjectText(ObjectRecord* object, std::int32_t fromPlatform, std::int32_t toPlatform) {
  TextObjectPart* data = HasTextPart(object) ? TextData(object) : nullptr;
  if (data != nullptr && data->markup != nullptr && TextMarkup().translate != nullptr &&
      TextMarkup().translate(data->markup, fromPlatform, toPlatform)) {
    RefreshTextObjectText(object);
  }
  TranslateLabelText(object, fromPlatform, toPlatform);
}

const TextObjectRoutines TextObjectRoutineTable{TextObjectStyleField, TextObjectMarkupText, SetTextObjectStyle,
                                                TextObjectNeedsRefresh, RefreshLiveText};

const TextProviderTable TextObjectTextProviders{CaptionHasItems, CaptionItemCount, CaptionItemInfo,
                                                CaptionItemMarkup};
