/*
 * Writes a sketch's label counters as chunks and reads them back one chunk at a time. The writer
 * makes either a single handheld chunk or a chunk for each object class followed by the extra set,
 * and stops at the first write that fails. The reader chooses the set from the chunk's tag alone,
 * so it does not depend on the order in which the chunks were written.
 */
#include "core/files/label_stream_record.h"

#include "core/files/chunks.h"
#include "core/model/objects/object_classes.h"
#include "core/model/sketch/sketch_record.h"

namespace {

constexpr std::uint32_t kCounterSize = kLabelCounterChunkSize;
constexpr std::uint32_t kHandheldCounterSize = kOldLabelCounterChunkSize;
// The set of numbered labels, which has no class of its own.
constexpr std::int32_t kExtraCounterSet = kNumberedLabelCategory;

}  // namespace

[[nodiscard]] ResultCode WriteLabelCounters(StreamHandle stream, const SketchRecord* sketch, bool handheld) {
  if (handheld) {
    std::uint8_t stored[kHandheldCounterSize];
    PutOldLabelCounters(sketch->labelCounters, stored);
    return WriteChunk(stream, kHandheldCounterSize, kTagHandheldLabelCounters, stored);
  }
  std::uint8_t stored[kCounterSize];
  for (std::int32_t objectClass = 0; objectClass < kObjectClassCount; ++objectClass) {
    PutLabelCounterRecord(&sketch->labelCounters[objectClass], stored);
    // The tag carries the class's stored code while the counters are indexed by the in-memory
    // class; the reader must undo the same mapping.
    const ResultCode written =
        WriteChunk(stream, kCounterSize, kTagLabelCountersBase + ObjectClassStoredCode(objectClass), stored);
    if (written != kResultSuccess) return written;
  }
  PutLabelCounterRecord(&sketch->labelCounters[kExtraCounterSet], stored);
  return WriteChunk(stream, kCounterSize, kTagExtraLabelCounters, stored);
}

[[nodiscard]] ResultCode ReadLabelCounterChunk(StreamHandle stream, SketchRecord* sketch, const StreamContext& context) {
  std::uint32_t tag = 0;
  std::uint32_t length = 0;
  std::uint8_t* data = nullptr;
  const ResultCode read = ReadChunk(stream, &tag, &length, &data);
  if (read != kResultSuccess) return read;
  if (tag == kTagHandheldLabelCounters) {
    // The handheld chunk belongs only in a section of the handheld version; anywhere else it
    // counts as damage, and no counters are changed.
    if (context.sectionVersion != kHandheldVersion) return kStoredRecordDamaged;
    return GetOldLabelCounters(sketch->labelCounters, data, length);
  }
  std::int32_t set = kExtraCounterSet;
  if (tag != kTagExtraLabelCounters) {
    // Tag 2403 gives stored code 3, which is then mapped to the in-memory class.
    set = StoredClassToObjectClass(tag - kTagLabelCountersBase);
    // A class that is not known here is passed over with success, so its counters are dropped
    // without failing the read.
    if (!IsObjectClass(set)) return kResultSuccess;
  }
  return GetLabelCounterRecord(&sketch->labelCounters[set], data, length);
}
