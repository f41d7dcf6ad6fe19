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
#include "core/model/sketch/label_stream_record.h"

struct SketchRecord;

// The label record itself, TransferLabelRecord and ReadLabelStreamRecord, is the model's
// (label_stream_record.h there); this file frames it and the counters in the sketch stream.

// Labels up to this level (none, numbered, made from the parents) are made again from the object:
// they are not stored, and a stored one is read as a label the object makes for itself.
inline constexpr std::int32_t kLabelWrittenAbove = kLabelFromParents;

[[nodiscard]] ResultCode WriteLabelCounters(StreamHandle stream, const SketchRecord* sketch, bool handheld);
// One counter chunk, by its tag (1200, 2399 or 2400 and above).
[[nodiscard]] ResultCode ReadLabelCounterChunk(StreamHandle stream, SketchRecord* sketch, const StreamContext& context);
