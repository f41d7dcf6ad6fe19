// A label in transfer: the byte-exact record documents store for an object's label (fixed fields,
// then the text as a counted string), the in-memory copy used by copy, paste and undo, and the
// per-class counter chunks of automatic labelling. The document reader and writer, and the class
// data transfer, all move labels through these routines.
#pragma once

#include <cstdint>

#include "core/foundation/result_code.h"

struct AutoLabelCounter;
struct LabelRecord;
struct TransferBlock;

// Fixed part of the stored label record, before its counted string.
inline constexpr std::uint32_t kLabelStreamFixedSize = 22;
inline constexpr std::int32_t kHighestStoredLabelLevel = 8;

// Bytes of the stored record of a label whose text has length bytes.
std::uint32_t LabelStreamRecordSize(std::int32_t length);
// Writes the stored record into out (room bytes); *written gets its size. 35 when room is too
// small (nothing written), 10 for an older destination and a level above 8.
[[nodiscard]] ResultCode WriteLabelStreamRecord(const LabelRecord* label, bool olderFormat, std::uint8_t* out,
                                                std::uint32_t room, std::uint32_t* written);
// Reads a stored record of available bytes into label (whose old text is replaced): 35 when the
// record cannot hold its fixed part or its counted text, 9 for a level above 8 (the label is then
// untouched), 4 when bytes are left over past the padded text, 100 when memory is short. Nothing
// past available is read; the text ends at its first NUL, whatever its stored length said.
[[nodiscard]] ResultCode ReadLabelStreamRecord(LabelRecord* label, const std::uint8_t* record, std::uint32_t available);

// The class-data transfer of an object's label between the object (side 0), memory (side 1) and a
// document stream (side 2), with size queries. The object side is the block side's object.
[[nodiscard]] ResultCode TransferLabelRecord(TransferBlock* block);

// Counter chunks of the sketch stream (their framing and tags are the stream's).
inline constexpr std::uint32_t kLabelCounterChunkSize = 6;
inline constexpr std::uint32_t kOldLabelCounterChunkSize = 78;

// One counter of a current-format chunk: writes 6 bytes; reading takes the letter index and the
// subscript counter (35 when shorter than 6 bytes, 4 when longer, the counter then read) and sets
// the number counter to 1.
void PutLabelCounterRecord(const AutoLabelCounter* counter, std::uint8_t* out);
[[nodiscard]] ResultCode GetLabelCounterRecord(AutoLabelCounter* counter, const std::uint8_t* chunk, std::uint32_t available);
// Format version 1 has one chunk of 13 six-byte records: record i counts for the class stored as
// code i, and record 11 holds counter 18 instead. Under 78 bytes it reads as 35, over as 4; a
// letter index over 512 or a subscript counter over 32768 makes the whole chunk ignored.
void PutOldLabelCounters(const AutoLabelCounter* counters, std::uint8_t* out);
[[nodiscard]] ResultCode GetOldLabelCounters(AutoLabelCounter* counters, const std::uint8_t* chunk,
                                             std::uint32_t available);
