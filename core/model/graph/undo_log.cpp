// Undo records: their framing, the history list of a sketch, and freeing.
#include "core/model/sketch/object_record.h"
#include "core/model/graph/undo_log.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "core/foundation/assertion.h"
#include "core/foundation/core_state_registry.h"
#include "core/foundation/growing_array.h"
#include "core/foundation/idle_task.h"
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
  std::size_t size;     // of the whole record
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

}  // namespace

std::int16_t SelectionUndoVariant() {
  std::uint32_t count = 0;
  std::int32_t category = 0;
  for (ObjectRecord* each = CurrentSketch != nullptr ? CurrentSketch->selectionHead : nullptr; each != nullptr;
       each = each->selectionLink) {
    category = count == 0 ? each->category : ActiveRules->commonCategory(category, each->category);
    ++count;
  }
  return CategoryUndoVariant(category, count);
}

std::int16_t CategoryUndoVariant(std::int32_t category, std::uint32_t count) {
  if (count == 0) return 0;
  return static_cast<std::int16_t>(2 * (category - 1) + (count > 1 ? 1 : 0));
}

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
  if (nameLength > kUndoLengthMask) return nullptr;
  auto* record = static_cast<UndoRecord*>(AllocCoreMemory(size, kMemoryZeroFill));
  if (record == nullptr) return nullptr;
  UndoRecordHeader* header = Header(record);
  header->chunk = ChunkWord(kUndoHeader, sizeof(UndoRecordHeader) - kChunkHeaderSize);
  header->size = size;
  header->nameId = static_cast<std::uint16_t>(name->nameId | (name->alternate ? kUndoNameAlternate : 0));
  header->variant = name->variant == kUndoVariantDerived ? SelectionUndoVariant() : name->variant;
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
  FIGURETTE_ASSERT(length <= kUndoLengthMask);
  const std::uint32_t word = ChunkWord(type, length);
  std::memcpy(cursor, &word, sizeof word);
  return cursor + kChunkHeaderSize;
}

namespace {

std::size_t ListEntrySize(std::uint8_t type) {
  return (type == kUndoHidden || type == kUndoShown) ? kUndoHiddenEntrySize : sizeof(ObjectRecord*);
}

// The entries a chunk of a run holds before the run goes on.
std::size_t EntriesPerChunk(std::size_t entrySize) { return kUndoChunkDataLimit / entrySize; }

}  // namespace

UndoListWriter::UndoListWriter(std::uint8_t* cursor, std::uint8_t type, std::size_t entrySize, std::size_t count)
    : cursor_(cursor), type_(type), entrySize_(entrySize), left_(count) {
  FIGURETTE_ASSERT(entrySize != 0 && entrySize <= kUndoChunkDataLimit);
  OpenChunk();
}

void UndoListWriter::OpenChunk() {
  inChunk_ = std::min(left_, EntriesPerChunk(entrySize_));
  cursor_ = PutUndoChunkHeader(cursor_, type_, static_cast<std::uint32_t>(inChunk_ * entrySize_));
}

std::uint8_t* UndoListWriter::Next() {
  FIGURETTE_ASSERT(left_ != 0);
  if (inChunk_ == 0) OpenChunk();
  std::uint8_t* entry = cursor_;
  cursor_ += entrySize_;
  --inChunk_;
  --left_;
  return entry;
}

std::size_t UndoListSize(std::size_t count, std::size_t entrySize) {
  const std::size_t perChunk = EntriesPerChunk(entrySize);
  const std::size_t chunks = count == 0 ? 1 : (count + perChunk - 1) / perChunk;
  return count * entrySize + kChunkHeaderSize * (chunks - 1);
}

std::size_t UndoObjectListSize(std::uint8_t type, std::uint32_t count) {
  return UndoListSize(count, ListEntrySize(type));
}

std::uint8_t* PutUndoList(std::uint8_t* cursor, std::uint8_t type, const void* entries, std::size_t count,
                          std::size_t entrySize) {
  const auto* from = static_cast<const std::uint8_t*>(entries);
  UndoListWriter writer(cursor, type, entrySize, count);
  // A chunk's entries at a time.
  for (std::size_t done = 0; done < count;) {
    const std::size_t part = std::min(count - done, EntriesPerChunk(entrySize));
    std::uint8_t* to = writer.Next();
    std::memcpy(to, from + done * entrySize, part * entrySize);
    writer.Skip(part - 1);
    done += part;
  }
  return writer.End();
}

std::uint8_t* PutUndoHiddenEntry(std::uint8_t* cursor, ObjectRecord* object, std::int32_t hiddenValue) {
  const std::intptr_t value = hiddenValue;
  std::memcpy(cursor, &object, sizeof object);
  std::memcpy(cursor + sizeof object, &value, sizeof value);
  return cursor + kUndoHiddenEntrySize;
}

std::uint8_t* PutUndoObjectList(std::uint8_t* cursor, std::uint32_t count, ObjectRecord* chain, std::uint8_t type) {
  UndoListWriter writer(cursor, type, ListEntrySize(type), count);
  ObjectRecord* each = chain;
  for (std::uint32_t i = 0; i < count && each != nullptr; ++i, each = each->chainLink) {
    std::uint8_t* entry = writer.Next();
    if (type == kUndoHidden || type == kUndoShown) {
      // A hidden entry keeps how the object is hidden; one still shown is to be hidden by the user.
      const std::int32_t hiddenValue = type == kUndoHidden && each->hidden != kShown ? each->hidden : kHiddenByUser;
      PutUndoHiddenEntry(entry, each, hiddenValue);
    } else {
      std::memcpy(entry, &each, sizeof each);
    }
  }
  return writer.End();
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
  return wanted ? CategoryUndoVariant(category, *count) : 0;
}

}  // namespace

std::int16_t ChainUndoVariant(ObjectRecord* chain) {
  std::uint32_t count = 0;
  return CountChainForVariant(chain, true, &count);
}

namespace {

[[nodiscard]] ResultCode RecordCountedObjectsUndo(const UndoNameSpec* name, ObjectRecord* chain, std::uint32_t count,
                                                  std::uint8_t type, bool perform) {
  std::uint8_t* cursor = nullptr;
  UndoRecord* record = NewUndoRecord(name, 1, UndoObjectListSize(type, count), &cursor);
  if (record == nullptr) return kResultOutOfMemory;
  PutUndoObjectList(cursor, count, chain, type);
  if (perform) return CommitAndPerformUndoRecord(record);
  CommitUndoRecord(record);
  return kResultSuccess;
}

}  // namespace

[[nodiscard]] ResultCode RecordObjectsUndo(const UndoNameSpec* name, ObjectRecord* chain, std::uint8_t type, bool perform) {
  UndoNameSpec derived = *name;
  std::uint32_t count = 0;
  const std::int16_t variant = CountChainForVariant(chain, derived.variant == kUndoVariantDerived, &count);
  if (derived.variant == kUndoVariantDerived) derived.variant = variant;
  return RecordCountedObjectsUndo(&derived, chain, count, type, perform);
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
    chunk = ReleaseUndoChunks(chunk, end, redoSide);
  }
  if (bytes != nullptr) *bytes += header->size;
  UnlinkUndoRecord(record);
  FreeCoreMemory(record);
}

namespace {

// Undone steps that a new step discarded, whose created objects are freed at idle a slice at a
// time, after the command that discarded them has painted: freeing 10^5 objects at once would
// be most of that command's time. Their records are off the history, linked through their older
// links; their other chunks were released at the discard. At most one discard waits: the next
// one, a purge of the history (a sketch being freed), low memory and the core's reset finish it
// first.
struct DiscardedSteps {
  IdleTask task;
  SketchRecord* sketch;   // whose pool holds the objects' lists and whose marks may name them
  UndoRecord* records;
  std::size_t chunk;      // offset in the first record of the chunk to go on with, 0 for its first
  std::uint32_t freed;    // objects of that chunk freed so far
  bool waitedForPaint;    // the last pass left its slice for a paint that was due
};
DiscardedSteps Discarded{};

std::uint32_t ChunkWordAt(const std::uint8_t* chunk) {
  std::uint32_t word = 0;
  std::memcpy(&word, chunk, sizeof word);
  return word;
}

// The objects the record's created chunks hold; the chunks fill the record.
std::size_t CreatedObjectCount(UndoRecord* record) {
  const std::uint8_t* end = reinterpret_cast<std::uint8_t*>(record) + Header(record)->size;
  std::size_t count = 0;
  for (std::uint8_t* chunk = UndoRecordChunks(record); chunk + kChunkHeaderSize <= end;) {
    const std::uint32_t word = ChunkWordAt(chunk);
    const std::uint32_t length = word & kUndoLengthMask;
    if (word >> 24 == kUndoEnd || chunk + kChunkHeaderSize + length > end) break;
    if (word >> 24 == kUndoCreated) count += length / sizeof(ObjectRecord*);
    chunk += kChunkHeaderSize + length;
  }
  return count;
}

// Frees up to budget objects of the discarded steps, oldest of each chunk first, and each record
// once its objects are gone; true while some remain.
bool FreeDiscardedObjects(std::size_t budget) {
  if (Discarded.records == nullptr) return false;
  SketchRecord* previous = nullptr;
  SetCurrentSketch(Discarded.sketch, &previous);
  while (Discarded.records != nullptr && budget > 0) {
    UndoRecord* record = Discarded.records;
    auto* base = reinterpret_cast<std::uint8_t*>(record);
    const std::uint8_t* end = base + Header(record)->size;
    std::uint8_t* chunk = Discarded.chunk != 0 ? base + Discarded.chunk : UndoRecordChunks(record);
    bool whole = true;
    while (chunk + kChunkHeaderSize <= end) {
      const std::uint32_t word = ChunkWordAt(chunk);
      const std::uint32_t length = word & kUndoLengthMask;
      if (word >> 24 == kUndoEnd || chunk + kChunkHeaderSize + length > end) break;
      if (word >> 24 == kUndoCreated) {
        if (budget == 0) {
          whole = false;
          break;
        }
        const auto count = static_cast<std::uint32_t>(length / sizeof(ObjectRecord*));
        const auto to = Discarded.freed + static_cast<std::uint32_t>(std::min<std::size_t>(count - Discarded.freed, budget));
        FreeRecordedObjects(chunk + kChunkHeaderSize, Discarded.freed, to);
        budget -= to - Discarded.freed;
        Discarded.freed = to;
        if (to < count) {
          whole = false;
          break;
        }
        Discarded.freed = 0;
      }
      chunk += kChunkHeaderSize + length;
      Discarded.chunk = static_cast<std::size_t>(chunk - base);
    }
    if (!whole) {
      Discarded.chunk = static_cast<std::size_t>(chunk - base);
      break;
    }
    Discarded.records = Header(record)->older;
    Discarded.chunk = 0;
    Discarded.freed = 0;
    FreeCoreMemory(record);
  }
  SetCurrentSketch(previous, nullptr);
  if (Discarded.records != nullptr) return true;
  Discarded.sketch = nullptr;
  return false;
}

// A pass that finds a change of the front sketch still to be painted leaves its slice to the
// next pass: the paint at the end of this one shows the command that discarded the steps before
// the freeing goes on, which still takes a slice every other pass at least.
int StepDiscardedFrees(IdleTask*, int mode) {
  const SketchRecord* front = FrontSketch;
  if (mode != kIdleFinish && !Discarded.waitedForPaint && front != nullptr && !ShortRectIsEmpty(&front->updateRect)) {
    Discarded.waitedForPaint = true;
    return kIdleAgain;
  }
  Discarded.waitedForPaint = false;
  const std::size_t budget = mode == kIdleFinish ? SIZE_MAX : kUndoObjectsFreedPerSlice;
  return FreeDiscardedObjects(budget) ? kIdleAgain : 0;
}

// Takes a discarded record off the history and leaves its created objects to the idle task; its
// other chunks are released now, as freeing it would.
void DiscardLater(SketchRecord* sketch, UndoRecord* record) {
  auto* base = reinterpret_cast<std::uint8_t*>(record);
  const std::uint8_t* end = base + Header(record)->size;
  for (std::uint8_t* chunk = UndoRecordChunks(record); chunk + kChunkHeaderSize <= end;) {
    const std::uint32_t word = ChunkWordAt(chunk);
    const std::uint32_t length = word & kUndoLengthMask;
    if (word >> 24 == kUndoEnd || chunk + kChunkHeaderSize + length > end) break;
    chunk = word >> 24 != kUndoCreated ? ReleaseUndoChunks(chunk, end, true) : chunk + kChunkHeaderSize + length;
  }
  UnlinkUndoRecord(record);
  Header(record)->newer = nullptr;
  Header(record)->older = Discarded.records;
  Discarded.records = record;
  Discarded.chunk = 0;
  Discarded.freed = 0;
  Discarded.sketch = sketch;
  if (Discarded.task.active == 0) InsertIdleTask(&Discarded.task, StepDiscardedFrees, kIdlePriorityDiscardedUndo);
  SetLowMemoryReleaser(FinishDiscardedUndoFrees);
}

// At the reset, while the sketch a test left is still whole; the idle list is emptied already.
void ResetDiscardedSteps() {
  (void)FreeDiscardedObjects(SIZE_MAX);
  Discarded = DiscardedSteps{};
}
CORE_STATE_RESET(Discarded, kOwnedMemory, ResetDiscardedSteps);

}  // namespace

void UnlinkUndoRecord(UndoRecord* record) {
  UndoRecordHeader* header = Header(record);
  if (header->newer != nullptr) Header(header->newer)->older = header->older;
  if (header->older != nullptr) Header(header->older)->newer = header->newer;
  SketchRecord* sketch = CurrentSketch;
  if (sketch != nullptr) {
    if (sketch->savedMark == record) sketch->savedMark = kSavedRecordGone;
    if (sketch->undoHead == record) sketch->undoHead = header->older;
    if (sketch->redoHead == record) sketch->redoHead = header->newer;
  }
}

void FinishDiscardedUndoFrees() {
  if (Discarded.records == nullptr) return;
  (void)FreeDiscardedObjects(SIZE_MAX);
  if (Discarded.task.active != 0) RemoveIdleTask(&Discarded.task);
}

void DiscardRedoRecords(SketchRecord* sketch, std::size_t* bytes) {
  UndoRecord* first = sketch->undoHead != nullptr ? Header(sketch->undoHead)->newer : sketch->redoHead;
  if (first == nullptr) {
    sketch->redoHead = nullptr;
    return;
  }
  // What the last discard left goes first, so that discarded objects never pile up.
  FinishDiscardedUndoFrees();
  UndoRecord* newest = first;
  while (Header(newest)->newer != nullptr) newest = Header(newest)->newer;
  SketchRecord* previous = nullptr;
  SetCurrentSketch(sketch, &previous);
  for (UndoRecord* each = newest; each != nullptr;) {
    UndoRecord* older = Header(each)->older;
    const bool last = each == first;
    // A caller that counts the bytes given back has them given back now.
    if (bytes == nullptr && CreatedObjectCount(each) > kUndoObjectsFreedPerSlice) {
      DiscardLater(sketch, each);
    } else {
      FreeUndoRecord(each, true, bytes);
    }
    if (last) break;
    each = older;
  }
  sketch->redoHead = nullptr;
  SetCurrentSketch(previous, nullptr);
}

std::size_t PurgeUndoHistory(SketchRecord* sketch, std::size_t bytes) {
  FinishDiscardedUndoFrees();
  std::size_t released = 0;
  SketchRecord* previous = nullptr;
  SetCurrentSketch(sketch, &previous);
  if (bytes == 0) DiscardRedoRecords(sketch, &released);
  UndoRecord* oldest = sketch->undoHead;
  while (oldest != nullptr && Header(oldest)->older != nullptr) oldest = Header(oldest)->older;
  while (oldest != nullptr && (bytes == 0 || released < bytes)) {
    UndoRecord* newer = Header(oldest)->newer;
    const bool wasHead = oldest == sketch->undoHead;
    // Saved before this step (or never), the document can no longer be brought back to its saved
    // state by undoing: it stays modified until the next save.
    if (sketch->savedMark == nullptr) sketch->savedMark = kSavedRecordGone;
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

namespace {

// Where the runs played so far start: the first few in place, the rest on the core's allocator.
class PlayedRuns {
 public:
  [[nodiscard]] bool Append(std::uint8_t* run) {
    if (count_ < kInPlace) {
      inPlace_[count_++] = run;
      return true;
    }
    if (!more_.Append(run)) return false;
    ++count_;
    return true;
  }
  void Pop() {
    if (count_ > kInPlace) more_.Pop();
    --count_;
  }
  std::uint32_t Count() const { return count_; }
  std::uint8_t* At(std::uint32_t i) { return i < kInPlace ? inPlace_[i] : more_[i - kInPlace]; }

 private:
  static constexpr std::uint32_t kInPlace = 16;
  std::uint8_t* inPlace_[kInPlace] = {};
  GrowingArray<std::uint8_t*> more_;
  std::uint32_t count_ = 0;
};

}  // namespace

[[nodiscard]] ResultCode PlayUndoRecordChunks(UndoRecord* record, bool undo) {
  auto* base = reinterpret_cast<std::uint8_t*>(record);
  const std::uint8_t* end = base + Header(record)->size;
  PlayedRuns played;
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
    if (!played.Append(chunk)) {
      result = kResultOutOfMemory;
      break;
    }
    std::uint8_t* const start = chunk;
    result = ReplayUndoChunks(undo, start, end, &chunk);
    if (result != kResultSuccess) {
      played.Pop();
      break;
    }
  }
  if (result == kResultSuccess) return result;
  // A failing chunk changes nothing itself; the runs before it are taken back newest first, so
  // that the step is either whole or not at all. Many chunks swap two states, and left played
  // they would flip back on the next try. Taking back only puts entries into lists that held
  // them a moment ago.
  for (std::uint32_t i = played.Count(); i-- > 0;) {
    std::uint8_t* next = nullptr;
    (void)ReplayUndoChunks(!undo, played.At(i), end, &next);
  }
  return result;
}

[[nodiscard]] ResultCode UndoOrRedo(bool undo) {
  SketchRecord* sketch = CurrentSketch;
  if (sketch == nullptr) return kResultNothingToUndo;
  UndoRecord* record = undo ? sketch->undoHead : sketch->redoHead;
  if (record == nullptr) return kResultNothingToUndo;
  // A step that cannot be played leaves the selection as it was too: it is kept, oldest first,
  // to be made again.
  SelectionList selected;
  if (!SelectionOldestFirst(sketch, &selected)) return kResultOutOfMemory;
  DeselectAll();
  const ResultCode result = PlayUndoRecordChunks(record, undo);
  if (sketch == FrontSketch) MarkCommandGroupDirty(kGroupUndo);
  if (result != kResultSuccess) {
    DeselectAll();
    for (ObjectRecord* object : selected) (void)SelectObject(object);
    return result;
  }
  if (undo) {
    sketch->redoHead = record;
    SetUndoHead(Header(record)->older);
  } else {
    SetUndoHead(record);
    sketch->redoHead = Header(record)->newer;
  }
  return kResultSuccess;
}
