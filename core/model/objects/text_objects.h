// Text-carrying objects: captions (class 0), measurements (7) and calculations (11) begin their
// class data with one shared text part: the cache of the text's live references, a frozen flag,
// the markup tree and the style it is laid out in. This file keeps that part's life cycle and the
// stored record of a caption. The markup tree itself belongs to the styled-text layer above the
// model, which installs the few markup operations needed here at start-up.
#pragma once

#include <cstdint>

#include "core/foundation/pointer_list.h"
#include "core/foundation/result_code.h"
#include "core/foundation/text_style.h"
#include "core/model/objects/text_object_part.h"

struct MarkupNode;
struct ObjectRecord;
struct TransferBlock;

// The markup operations of the styled-text layer.
struct TextObjectMarkupHooks {
  MarkupNode* (*newEmpty)();
  void (*free)(MarkupNode* root);
  // The text form (MarkupText, or the plain text for old formats) into buffer; null buffer: only
  // counts. A negative answer: the tree cannot be written.
  std::int32_t (*write)(const MarkupNode* root, char* buffer, bool plain);
  // Reads a NUL-terminated text (MarkupText, or plain text for old formats): 0, 9 when it does
  // not parse, 100 when memory is short.
  ResultCode (*read)(MarkupNode** root, const char* text, std::int32_t length, bool plain);
};
extern TextObjectMarkupHooks TextMarkupHooks;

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

// The stored record of a caption (in the stream's chunk 2300, which frames it): the position (two
// u16), then the text as a u16 length, the bytes, a NUL and padding to an even size, the whole
// padded to a multiple of 4. Formats up to version 2 store plain text.
inline constexpr std::int32_t kLastPlainTextVersion = 2;
inline constexpr std::uint32_t kLongestStoredText = 0xFFFF;
// The record's size for a text of length bytes.
std::uint32_t TextObjectRecordSize(std::uint32_t length);
// Writes the record of the object's text: 41 (nothing written) when the text is longer than
// 65,535 bytes, 35 when room is too small, 100 when memory is short.
ResultCode WriteTextObjectRecord(const ObjectRecord* object, std::int32_t version, std::uint8_t* out,
                                 std::uint32_t room, std::uint32_t* written);
// Reads a record of available bytes into settings (its markup is then the caller's): 35 when the
// record cannot hold its position and length, or its counted text runs past its end, 9 when the text does not parse, 100 when memory
// is short.
ResultCode ReadTextObjectRecord(const std::uint8_t* record, std::uint32_t available, std::int32_t version,
                                TextObjectSettings* settings);
// The class's stream transfer (size query, object to stream, stream to settings).
ResultCode TransferTextObjectRecord(TransferBlock* block);

// The compact style of older records: flags 1 bold, 2 italic, 4 underline, and a size.
void TextStyleFromFlags(std::uint16_t flags, std::int16_t size, TextStyle* style);
void TextStyleToFlags(const TextStyle* style, std::uint16_t* flags, std::int16_t* size);
