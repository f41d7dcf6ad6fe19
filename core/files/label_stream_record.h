// An object's label and the sketch's automatic-label counters in a sketch stream. The label record
// (chunk 2005) holds the label's level, its shown and use-in-tools flags, its offset, its anchor
// and its text as a counted string; the counters are one chunk per object class (2400 + class,
// 2399 for the extra set), or one 78-byte chunk 1200 in the handheld form.
#pragma once

#include <cstdint>

#include "core/files/sketch_stream_tags.h"
#include "core/files/streams.h"
#include "core/foundation/result_code.h"
#include "core/model/sketch/label_record.h"

struct ObjectRecord;
struct SketchRecord;
struct TransferBlock;

// The transfer routine of a label between an object and a stream record: a size query answers the
// stored size, a copy writes the object's label into the record.
ResultCode TransferLabelRecord(TransferBlock* block);
// Reads a stored label record into an empty label (its text on the heap when longer than the
// inline slot): 35 when the record is too short or its text does not lie inside it, 9 for a level
// this program does not know, 100 out of memory.
ResultCode ReadLabelStreamRecord(const std::uint8_t* record, std::uint32_t length, LabelRecord* label);

ResultCode WriteLabelCounters(StreamHandle stream, const SketchRecord* sketch, bool handheld);
// One counter chunk, by its tag (1200, 2399 or 2400 and above).
ResultCode ReadLabelCounterChunk(StreamHandle stream, SketchRecord* sketch, const StreamContext& context);
