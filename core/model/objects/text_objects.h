// Text-carrying objects: captions (class 0), measurements (7) and calculations (11) begin their
// class data with one shared text part: the cache of the text's live references, a frozen flag,
// the markup tree and the style it is laid out in. This file keeps that part's life cycle, its
// layout into the object's bounds, its refreshes, its stored record and the routine tables the
// class table names. The markup tree itself belongs to the styled-text layer above the model,
// which installs the few operations needed here (with the graph routines a refresh calls) at
// start-up, in one table.
#pragma once

#include <cstdint>

#include "core/foundation/pointer_list.h"
#include "core/foundation/result_code.h"
#include "core/foundation/text_style.h"
#include "core/model/objects/text_object_part.h"

struct DrawingPort;
struct MarkupNode;
struct MarkupWriteOptions;
struct ObjectRecord;
struct TransferBlock;

// What text-carrying objects need of the layers above the model. A null slot is not installed.
struct TextObjectMarkupHooks {
  MarkupNode* (*newEmpty)();
  void (*free)(MarkupNode* root);
  // The text form (MarkupText, or the plain text for old formats) into buffer; null buffer: only
  // counts. A negative answer: the tree cannot be written.
  std::int32_t (*write)(const MarkupNode* root, char* buffer, bool plain);
  // Reads a NUL-terminated text (MarkupText, or plain text for old formats): 0, 9 when it does
  // not parse, 100 when memory is short.
  ResultCode (*read)(MarkupNode** root, const char* text, std::int32_t length, bool plain);
  // The text form through the caller's write options, as write does.
  std::int32_t (*serialize)(const MarkupNode* root, char* buffer, const MarkupWriteOptions* options);
  // Marks the whole tree for a new layout.
  void (*markDirty)(MarkupNode* root);
  // Lays out what is dirty in the tree in the style, on the port (null: a screen port), and
  // answers the laid-out width and height.
  void (*measure)(MarkupNode* root, const TextStyle* style, DrawingPort* port, std::int32_t* width,
                  std::int32_t* height);
  // Translates every text run between two platforms' character sets; true when any changed.
  bool (*translate)(MarkupNode* root, std::int32_t fromPlatform, std::int32_t toPlatform);
  // A copy of the tree in which its leftmost live reference shows nothing; null when the tree
  // does not begin with one, or memory is short.
  MarkupNode* (*copyWithoutLeadingReference)(MarkupNode* root);
  // Value objects: the displayed text after the value was recomputed, and their stored record.
  void (*refreshValueText)(ObjectRecord* measurement);
  ResultCode (*transferValueRecord)(TransferBlock* block);
  // The graph's routines: a new layout of the object's text of its kind (invalidating before and
  // after with redraw), and a recompute that redraws.
  void (*relayout)(ObjectRecord* object, bool redraw);
  void (*updateAndRedraw)(ObjectRecord* object);
  // A table's cells measured again and its bounds fitted to them.
  void (*layoutTable)(ObjectRecord* table);
  // Asks for the nodes that refreshing a value object's text is about to read; it reads only
  // its references, which were asked for before (see PrefetchObjectText).
  void (*prefetchValueText)(const ObjectRecord* measurement);
};
// The installed table (every slot null before one is installed).
const TextObjectMarkupHooks& TextMarkup();
// Installs the table (null: none); answers the one it replaced.
const TextObjectMarkupHooks* SetTextObjectMarkupHooks(const TextObjectMarkupHooks* hooks);

// While a document is written or read, the font numbers inside its stored texts go through the
// document's font table: save answers a font's index in the table, load the font number of an
// index.
struct StoredFontMapping {
  std::int32_t (*save)(std::int32_t fontNumber);
  std::int32_t (*load)(std::int32_t index);
};
// Installs the mapping of the stream being written or read (null: none, the numbers stay).
void SetStoredFontMapping(const StoredFontMapping* mapping);
// Null while no stream is written or read.
const StoredFontMapping* ActiveStoredFontMapping();

// The text routine table of classes 0, 7 and 11, in its word order.
struct TextObjectRoutines {
  TextStyle* (*styleField)(ObjectRecord* object);
  std::int32_t (*markupText)(const ObjectRecord* object, const MarkupWriteOptions* options, char* buffer);
  void (*setStyle)(ObjectRecord* object, const TextStyle* style, std::uint16_t styleExtra);
  bool (*needsRefresh)(const ObjectRecord* object, std::int32_t changeKind);
  void (*refreshLiveText)(ObjectRecord* object);
};
extern const TextObjectRoutines TextObjectRoutineTable;

// What a class offers to texts that show parts of other objects (merged texts, table cells):
// its items, numbered from 0, and each item's text.
struct TextProviderTable {
  // Whether a merge hides the object, taking its own text over.
  bool (*hasItems)(ObjectRecord* object);
  std::int32_t (*itemCount)(ObjectRecord* object);
  // refreshOnRecompute: a cached item text follows the object's change stamp; dropOnInvalidate:
  // it is dropped when the object's texts are invalidated.
  void (*itemInfo)(ObjectRecord* object, std::int32_t item, std::int32_t* refreshOnRecompute,
                   std::int32_t* dropOnInvalidate);
  // The item's text. dropFont: copy it without the font and size of its style spans; oneLine:
  // copy it as one line; wrap: put it in a span of *style; fresh 1: the tree is new and the
  // caller's, 0: it is the object's and must be copied.
  MarkupNode* (*itemMarkup)(ObjectRecord* object, std::int32_t item, std::int32_t* dropFont, std::int32_t* oneLine,
                            std::int32_t* wrap, TextStyle* style, std::int32_t* fresh);
};
extern const TextProviderTable TextObjectTextProviders;

// Whether the object's class data begins with the text part (captions, measurements and
// calculations).
bool HasTextPart(const ObjectRecord* object);
// Ask for a text's parts ahead of a walk that will read them (a recompute of many value
// texts): first its list of referenced nodes (and a caption's root), later, once that list has
// arrived, the nodes it names, or for a value what the text layer's prefetch asks for. They
// read nothing else and never fault.
inline constexpr std::uint16_t kTextNodesPrefetched = 6;
void PrefetchObjectTextList(const ObjectRecord* object);
void PrefetchObjectText(const ObjectRecord* object);
TextObjectPart* TextData(ObjectRecord* object);
const TextObjectPart* TextData(const ObjectRecord* object);

void InitTextObjectSettings(TextObjectSettings* settings, const TextStyle* style, std::int32_t h, std::int32_t v);
// Without settings (or for an independent object while a tool is played) the caption gets an
// empty markup at the place a new caption goes.
bool InitTextObject(ObjectRecord* object, void* settings);
void DestroyTextObject(ObjectRecord* object);
// Makes the reference cache of the object's construction (with every slot empty).
bool InitTextReferences(ObjectRecord* object);
void ClearLiveTextCache(ObjectRecord* object);

// The bounds' right and bottom follow the laid-out text and the margins of the object's kind of
// text: caption margins for captions, value margins for measurements and calculations.
void LayoutTextObject(ObjectRecord* object);
void LayoutValueTextBox(ObjectRecord* object);
// After a change of drawing scale: the whole text is laid out again.
void RefreshTextObjectText(ObjectRecord* object);
// Printing and pictures: the text laid out for the port's scale and drawn in the scaled bounds.
void ScaledDrawTextObject(DrawingPort* port, ObjectRecord* object);

TextStyle* TextObjectStyleField(ObjectRecord* object);
// The text form through the options into buffer (null: counts); negative when it cannot be had.
std::int32_t TextObjectMarkupText(const ObjectRecord* object, const MarkupWriteOptions* options, char* buffer);
// The style lives in two places that are kept equal: the class data and the object's text style block.
void SetTextObjectStyle(ObjectRecord* object, const TextStyle* style, std::uint16_t styleExtra);
// Change kinds: 0 the object itself changed, 1 a parent's label changed, 2 a text it shows did.
inline constexpr std::int32_t kTextChangeSelf = 0;
inline constexpr std::int32_t kTextChangeParentLabel = 1;
inline constexpr std::int32_t kTextChangeShownText = 2;
bool TextObjectNeedsRefresh(const ObjectRecord* object, std::int32_t changeKind);
// Empties the reference cache and recomputes and redraws the object.
void RefreshLiveText(ObjectRecord* object);

// A caption offers one item, its own text (both item flags set).
void CaptionItemInfo(ObjectRecord* object, std::int32_t item, std::int32_t* refreshOnRecompute,
                     std::int32_t* dropOnInvalidate);
MarkupNode* CaptionItemMarkup(ObjectRecord* object, std::int32_t item, std::int32_t* dropFont, std::int32_t* oneLine,
                              std::int32_t* wrap, TextStyle* style, std::int32_t* fresh);

// Texts written by the other platform's edition: the markup's text runs, then the label.
void TranslateTextObjectText(ObjectRecord* object, std::int32_t fromPlatform, std::int32_t toPlatform);

// The stored record of a caption, which also begins the record of a value object: a class-data
// header (tag 2300, a fixed part of 4 bytes), the position (two u16), then the text as a u16
// length, the bytes, a NUL and padding to an even size, the whole padded to a multiple of 4.
// Records of this program's first documents have no header and start with the position; both
// are read. Formats up to version 2 store plain text.
inline constexpr std::int32_t kLastPlainTextVersion = 2;
inline constexpr std::uint32_t kLongestStoredText = 0xFFFF;
inline constexpr std::uint32_t kTextRecordTag = 2300;
// The record's size for a text of length bytes.
std::uint32_t TextObjectRecordSize(std::uint32_t length);
// Writes the whole record (TextObjectRecordSize(length) bytes) for a text of length bytes.
void PutStoredTextRecord(std::uint8_t* out, std::int16_t h, std::int16_t v, const char* text, std::uint32_t length);
// Where the parts of a stored text record lie.
struct StoredTextRecord {
  std::int16_t h = 0;
  std::int16_t v = 0;
  const char* text = nullptr;  // inside the record; length bytes, then its NUL
  std::uint32_t length = 0;
  std::uint32_t size = 0;      // the record's bytes up to the next multiple of 4, where a value part starts
  bool framed = false;         // false: a record without its header
};
// Finds the parts of a record of available bytes (negative: memory this program built, of no
// known length): 35 when the header, the position, the counted text or its NUL does not fit.
[[nodiscard]] ResultCode FindStoredTextRecord(const std::uint8_t* record, std::int32_t available, StoredTextRecord* found);
// Writes the record of the object's text: 41 (nothing written) when the text is longer than
// 65,535 bytes, 35 when room is too small, 100 when memory is short.
[[nodiscard]] ResultCode WriteTextObjectRecord(const ObjectRecord* object, std::int32_t version, std::uint8_t* out,
                                               std::uint32_t room, std::uint32_t* written);
// Reads a record of available bytes into settings (its markup is then the caller's): 35 when the
// record cannot hold its position and length, or its counted text runs past its end, 9 when the text does not parse, 100 when memory
// is short.
[[nodiscard]] ResultCode ReadTextObjectRecord(const std::uint8_t* record, std::uint32_t available, std::int32_t version,
                                              TextObjectSettings* settings);
// The length of the text without the blanks and "=" it ends with (older value captions ended in
// "Name = ").
std::int32_t TrimmedStoredTextLength(const char* text, std::int32_t length);
// The class's stream transfer (size query, object to stream, stream to settings).
[[nodiscard]] ResultCode TransferTextObjectRecord(TransferBlock* block);

// The compact style of older records: flags 1 bold, 2 italic, 4 underline, and a size.
void TextStyleFromFlags(std::uint16_t flags, std::int16_t size, TextStyle* style);
void TextStyleToFlags(const TextStyle* style, std::uint16_t* flags, std::int16_t* size);
