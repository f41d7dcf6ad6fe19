// Undo records: their framing, the history list of a sketch, and freeing.
#include "core/model/sketch/object_record.h"
#include "core/model/graph/undo_log.h"

#include <cstring>

#include "core/foundation/assertion.h"
#include "core/foundation/memory.h"
#include "core/model/graph/construction_rules.h"
#include "core/model/graph/selection.h"
#include "core/model/graph/undo_chunks.h"
#include "core/model/sketch/command_groups.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/sketch_record.h"

namespace {

struct UndoRecordHeader {
  std::uint32_t chunk;  // kUndoHeader with the length of the rest of this header
  std::uint32_t size;   // of the whole record
  UndoRecord* newer;
  UndoRecord* older;
  std::uint16_t nameId;
  std::int16_t variant;
};

constexpr std::uint32_t kChunkHeaderSize = 4;

UndoRecordHeader* Header(UndoRecord* record) { return reinterpret_cast<UndoRecordHeader*>(record); }
const UndoRecordHeader* Header(const UndoRecord* record) { return reinterpret_cast<const UndoRecordHeader*>(record); }

std::uint32_t ChunkWord(std::uint8_t type, std::uint32_t length) {
  return static_cast<std::uint32_t>(type) << 24 | (length & kUndoLengthMask);
}

// A saved mark whose record is gone: the sketch then differs from its saved state for good.
UndoRecord* const kSavedRecordGone = reinterpret_cast<UndoRecord*>(~std::uintptr_t{0});

std::int16_t DerivedVariant() {
  std::uint32_t count = 0;
  std::int32_t category = 0;
  for (ObjectRecord* each = CurrentSketch != nullptr ? CurrentSketch->selectionHead : nullptr; each != nullptr;
       each = each->selectionLink) {
    category = count == 0 ? each->category : ActiveRules->commonCategory(category, each->category);
    ++count;
  }
  if (count == 0) return 0;
  return static_cast<std::int16_t>(2 * (category - 1) + (count > 1 ? 1 : 0));
}

}  // namespace

UndoRecord* UndoRecordNewer(const UndoRecord* record) { return Header(record)->newer; }
UndoRecord* UndoRecordOlder(const UndoRecord* record) { return Header(record)->older; }
std::uint16_t UndoRecordNameId(const UndoRecord* record) { return Header(record)->nameId; }
std::int16_t UndoRecordVariant(const UndoRecord* record) { return Header(record)->variant; }
void SetUndoRecordVariant(UndoRecord* record, std::int16_t variant) { Header(record)->variant = variant; }
std::size_t UndoRecordSize(const UndoRecord* record) { return Header(record)->size; }

const char* UndoRecordNameText(const UndoRecord* record) {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(record) + sizeof(UndoRecordHeader);
  std::uint32_t word = 0;
  std::memcpy(&word, bytes, sizeof word);
  if (word >> 24 != kUndoName) return nullptr;
  return reinterpret_cast<const char*>(bytes + kChunkHeaderSize);
}

std::uint8_t* UndoRecordChunks(UndoRecord* record) {
  auto* bytes = reinterpret_cast<std::uint8_t*>(record) + sizeof(UndoRecordHeader);
  std::uint32_t word = 0;
  std::memcpy(&word, bytes, sizeof word);
  if (word >> 24 == kUndoName) bytes += kChunkHeaderSize + (word & kUndoLengthMask);
  return bytes;
}

UndoRecord* NewUndoRecord(const UndoNameSpec* name, int changeChunkCount, std::size_t payloadBytes,
                          std::uint8_t** cursor) {
  *cursor = nullptr;
  const std::size_t nameLength = name->text != nullptr ? std::strlen(name->text) + 1 : 0;
  std::size_t size = sizeof(UndoRecordHeader) + payloadBytes + kChunkHeaderSize * (changeChunkCount + 1);
  if (nameLength != 0) size += kChunkHeaderSize + nameLength;
  if (nameLength > kUndoLengthMask || payloadBytes > kUndoLengthMask || size > 0xFFFFFFFFu) return nullptr;
  auto* record = static_cast<UndoRecord*>(AllocCoreMemory(size, kMemoryZeroFill));
  if (record == nullptr) return nullptr;
  UndoRecordHeader* header = Header(record);
  header->chunk = ChunkWord(kUndoHeader, sizeof(UndoRecordHeader) - kChunkHeaderSize);
  header->size = static_cast<std::uint32_t>(size);
  header->nameId = static_cast<std::uint16_t>(name->nameId | (name->alternate ? kUndoNameAlternate : 0));
  header->variant = name->variant == kUndoVariantDerived ? DerivedVariant() : name->variant;
  auto* bytes = reinterpret_cast<std::uint8_t*>(record);
  std::uint8_t* write = bytes + sizeof(UndoRecordHeader);
  if (nameLength != 0) {
    write = PutUndoChunkHeader(write, kUndoName, static_cast<std::uint32_t>(nameLength));
    std::memcpy(write, name->text, nameLength);
    write += nameLength;
  }
  PutUndoChunkHeader(bytes + size - kChunkHeaderSize, kUndoEnd, 0);
  *cursor = write;
  return record;
}

std::uint8_t* PutUndoChunkHeader(std::uint8_t* cursor, std::uint8_t type, std::uint32_t length) {
  const std::uint32_t word = ChunkWord(type, length);
  std::memcpy(cursor, &word, sizeof word);
  return cursor + kChunkHeaderSize;
}

std::size_t UndoObjectListSize(std::uint8_t type, std::uint32_t count) {
  const std::size_t entry = (type == kUndoHidden || type == kUndoShown) ? kUndoHiddenEntrySize : sizeof(ObjectRecord*);
  return count * entry;
}

std::uint8_t* PutUndoHiddenEntry(std::uint8_t* cursor, ObjectRecord* object, std::int32_t hiddenValue) {
  const std::intptr_t value = hiddenValue;
  std::memcpy(cursor, &object, sizeof object);
  std::memcpy(cursor + sizeof object, &value, sizeof value);
  return cursor + kUndoHiddenEntrySize;
}

std::uint8_t* PutUndoObjectList(std::uint8_t* cursor, std::uint32_t count, ObjectRecord* chain, std::uint8_t type) {
  cursor = PutUndoChunkHeader(cursor, type, static_cast<std::uint32_t>(UndoObjectListSize(type, count)));
  ObjectRecord* each = chain;
  for (std::uint32_t i = 0; i < count && each != nullptr; ++i, each = each->chainLink) {
    if (type == kUndoHidden || type == kUndoShown) {
      // A hidden entry keeps how the object is hidden; one still shown is to be hidden by the user.
      const std::int32_t hiddenValue = type == kUndoHidden && each->hidden != kShown ? each->hidden : kHiddenByUser;
      cursor = PutUndoHiddenEntry(cursor, each, hiddenValue);
    } else {
      std::memcpy(cursor, &each, sizeof each);
      cursor += sizeof each;
    }
  }
  return cursor;
}

void SetUndoHead(UndoRecord* record) {
  SketchRecord* sketch = CurrentSketch;
  UndoRecord* old = sketch->undoHead;
  sketch->undoHead = record;
  if (old == sketch->savedMark || record == sketch->savedMark) MarkCommandGroupDirty(kGroupDocument);
}

namespace {

// Links the record in after the undo head, once the redo list is discarded.
void LinkNewUndoRecord(SketchRecord* sketch, UndoRecord* record) {
  DiscardRedoRecords(sketch, nullptr);
  UndoRecordHeader* header = Header(record);
  header->newer = nullptr;
  header->older = sketch->undoHead;
  if (sketch->undoHead != nullptr) Header(sketch->undoHead)->newer = record;
}

}  // namespace

void CommitUndoRecord(UndoRecord* record) {
  SketchRecord* sketch = CurrentSketch;
  LinkNewUndoRecord(sketch, record);
  SetUndoHead(record);
  if (sketch == FrontSketch) MarkCommandGroupDirty(kGroupUndo);
}

[[nodiscard]] ResultCode CommitAndPerformUndoRecord(UndoRecord* record) {
  SketchRecord* sketch = CurrentSketch;
  LinkNewUndoRecord(sketch, record);
  sketch->redoHead = record;
  const ResultCode result = UndoOrRedo(false);
  // Freed from the redo side: objects the step would have made go with it, objects in the sketch stay.
  if (result != kResultSuccess) FreeUndoRecord(record, true, nullptr);
  if (sketch == FrontSketch) MarkCommandGroupDirty(kGroupUndo);
  return result;
}

namespace {

// The variant of a step's name from its objects' common category, and their count, in one walk:
// a chain of 10^5 objects costs a cache miss an object on each walk.
std::int16_t CountChainForVariant(ObjectRecord* chain, bool wanted, std::uint32_t* count) {
  *count = 0;
  std::int32_t category = 0;
  for (ObjectRecord* each = chain; each != nullptr; each = each->chainLink) {
    if (wanted) category = *count == 0 ? each->category : ActiveRules->commonCategory(category, each->category);
    ++*count;
  }
  if (*count == 0 || !wanted) return 0;
  return static_cast<std::int16_t>(2 * (category - 1) + (*count > 1 ? 1 : 0));
}

}  // namespace

std::int16_t ChainUndoVariant(ObjectRecord* chain) {
  std::uint32_t count = 0;
  return CountChainForVariant(chain, true, &count);
}

[[nodiscard]] ResultCode RecordObjectsUndo(const UndoNameSpec* name, ObjectRecord* chain, std::uint8_t type, bool perform) {
  UndoNameSpec derived = *name;
  std::uint32_t count = 0;
  const std::int16_t variant = CountChainForVariant(chain, derived.variant == kUndoVariantDerived, &count);
  if (derived.variant == kUndoVariantDerived) derived.variant = variant;
  std::uint8_t* cursor = nullptr;
  UndoRecord* record = NewUndoRecord(&derived, 1, UndoObjectListSize(type, count), &cursor);
  if (record == nullptr) return kResultOutOfMemory;
  PutUndoObjectList(cursor, count, chain, type);
  if (perform) return CommitAndPerformUndoRecord(record);
  CommitUndoRecord(record);
  return kResultSuccess;
}

void ReleaseUndoChunk(std::uint8_t* chunk, bool redoSide) {
  std::uint32_t word = 0;
  std::memcpy(&word, chunk, sizeof word);
  ReleaseUndoChunkData(static_cast<std::uint8_t>(word >> 24), word & kUndoLengthMask, chunk + kChunkHeaderSize,
                       redoSide);
}

void FreeUndoRecord(UndoRecord* record, bool redoSide, std::size_t* bytes) {
  auto* base = reinterpret_cast<std::uint8_t*>(record);
  UndoRecordHeader* header = Header(record);
  const std::uint8_t* end = base + header->size;
  std::uint8_t* chunk = UndoRecordChunks(record);
  while (chunk + kChunkHeaderSize <= end) {
    std::uint32_t word = 0;
    std::memcpy(&word, chunk, sizeof word);
    // Its chunks fill the record: the end chunk is its last word.
    FIGURETTE_ASSERT(word >> 24 != kUndoEnd || chunk + kChunkHeaderSize == end);
    if (word >> 24 == kUndoEnd) break;
    const std::uint32_t length = word & kUndoLengthMask;
    FIGURETTE_ASSERT(chunk + kChunkHeaderSize + length <= end);  // the record was made in memory here
    if (chunk + kChunkHeaderSize + length > end) break;
    ReleaseUndoChunk(chunk, redoSide);
    chunk += kChunkHeaderSize + length;
  }
  if (bytes != nullptr) *bytes += header->size;
  if (header->newer != nullptr) Header(header->newer)->older = header->older;
  if (header->older != nullptr) Header(header->older)->newer = header->newer;
  SketchRecord* sketch = CurrentSketch;
  if (sketch != nullptr) {
    if (sketch->savedMark == record) sketch->savedMark = kSavedRecordGone;
    if (sketch->undoHead == record) sketch->undoHead = header->older;
    if (sketch->redoHead == record) sketch->redoHead = header->newer;
  }
  FreeCoreMemory(record);
}

void DiscardRedoRecords(SketchRecord* sketch, std::size_t* bytes) {
  UndoRecord* first = sketch->undoHead != nullptr ? Header(sketch->undoHead)->newer : sketch->redoHead;
  if (first == nullptr) {
    sketch->redoHead = nullptr;
    return;
  }
  UndoRecord* newest = first;
  while (Header(newest)->newer != nullptr) newest = Header(newest)->newer;
  SketchRecord* previous = nullptr;
  SetCurrentSketch(sketch, &previous);
  for (UndoRecord* each = newest; each != nullptr;) {
    UndoRecord* older = Header(each)->older;
    const bool last = each == first;
    FreeUndoRecord(each, true, bytes);
    if (last) break;
    each = older;
  }
  sketch->redoHead = nullptr;
  SetCurrentSketch(previous, nullptr);
}

std::size_t PurgeUndoHistory(SketchRecord* sketch, std::size_t bytes) {
  std::size_t released = 0;
  SketchRecord* previous = nullptr;
  SetCurrentSketch(sketch, &previous);
  if (bytes == 0) DiscardRedoRecords(sketch, &released);
  UndoRecord* oldest = sketch->undoHead;
  while (oldest != nullptr && Header(oldest)->older != nullptr) oldest = Header(oldest)->older;
  while (oldest != nullptr && (bytes == 0 || released < bytes)) {
    UndoRecord* newer = Header(oldest)->newer;
    const bool wasHead = oldest == sketch->undoHead;
    FreeUndoRecord(oldest, false, &released);
    if (wasHead) {
      sketch->undoHead = nullptr;
      break;
    }
    oldest = newer;
  }
  if (bytes != 0 && released < bytes) {
    UndoRecord* newest = sketch->redoHead;
    while (newest != nullptr && Header(newest)->newer != nullptr) newest = Header(newest)->newer;
    while (newest != nullptr && released < bytes) {
      UndoRecord* older = Header(newest)->older;
      const bool wasHead = newest == sketch->redoHead;
      FreeUndoRecord(newest, true, &released);
      if (wasHead) break;
      newest = older;
    }
  }
  SetCurrentSketch(previous, nullptr);
  return released;
}

[[nodiscard]] ResultCode UndoOrRedo(bool undo) {
  SketchRecord* sketch = CurrentSketch;
  if (sketch == nullptr) return kResultNothingToUndo;
  UndoRecord* record = undo ? sketch->undoHead : sketch->redoHead;
  if (record == nullptr) return kResultNothingToUndo;
  DeselectAll();
  auto* base = reinterpret_cast<std::uint8_t*>(record);
  const std::uint8_t* end = base + Header(record)->size;
  ResultCode result = kResultSuccess;
  std::uint8_t* chunk = UndoRecordChunks(record);
  for (;;) {
    if (chunk + kChunkHeaderSize > end) {
      result = kResultDamagedUndoRecord;
      break;
    }
    std::uint32_t word = 0;
    std::memcpy(&word, chunk, sizeof word);
    const auto type = static_cast<std::uint8_t>(word >> 24);
    const std::uint32_t length = word & kUndoLengthMask;
    FIGURETTE_ASSERT(type != kUndoEnd || chunk + kChunkHeaderSize == end);  // the chunks fill the record
    if (type == kUndoEnd) break;
    if (chunk + kChunkHeaderSize + length > end) {
      result = kResultDamagedUndoRecord;
      break;
    }
    result = ReplayUndoChunk(undo, type, length, chunk + kChunkHeaderSize);
    if (result != kResultSuccess) break;
    chunk += kChunkHeaderSize + length;
  }
  if (sketch == FrontSketch) MarkCommandGroupDirty(kGroupUndo);
  if (result != kResultSuccess) return result;
  if (undo) {
    sketch->redoHead = record;
    SetUndoHead(Header(record)->older);
  } else {
    SetUndoHead(record);
    sketch->redoHead = Header(record)->newer;
  }
  return kResultSuccess;
}
