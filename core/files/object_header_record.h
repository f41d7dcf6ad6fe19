// The object header record of a sketch stream (chunk 2000): the object's construction, class and
// category as stored codes (which differ from the in-memory numbers, so that files outlive them),
// its hidden state, trace flag, line style and colour. The handheld form has no colour and knows
// only the first constructions, categories and classes.
#pragma once

#include <cstdint>

#include "core/files/sketch_stream_tags.h"
#include "core/foundation/result_code.h"

struct ObjectRecord;
struct ObjectTemplate;
struct SketchRecord;
struct TransferBlock;

inline constexpr std::uint32_t kObjectHeaderSize = 16;
inline constexpr std::uint32_t kHandheldObjectHeaderSize = 12;

// Whether the object's header can be stored in the native or the handheld form.
bool ObjectHeaderStorable(const ObjectRecord* object, bool handheld);
// Object to stream record: 10 when the object cannot be stored in the stream's form, 5 when a
// value was changed to fit the handheld form.
[[nodiscard]] ResultCode TransferObjectHeader(TransferBlock* block);

// The category an object of the category and construction has when its header is read back:
// a category without a stored code of its own takes its construction's (when that can be read),
// and kUnknownCategory when neither can be stored.
std::int32_t CategoryKeptByDocument(std::int32_t category, std::int32_t construction);

// Stream record to an object template. 35 for a record shorter than 12 bytes, 9 for codes this
// program does not know, 3 for a record of 12 to 15 bytes (no colour), 4 for a longer record or a
// hidden state or line style out of range. With no colour stored, the object gets the colour the
// sketch assigns to its class's group.
[[nodiscard]] ResultCode ReadObjectHeaderRecord(const std::uint8_t* record, std::uint32_t length,
                                                const StreamContext& context, const SketchRecord* sketch,
                                                ObjectTemplate* objectTemplate);
