// The undo history of a sketch: a doubly linked list of undo records, each one block of typed
// change chunks (a 32-bit header: type in the top 8 bits, data length in the low 24) between a
// header chunk and an end chunk. Writers describe a step; the player replays it either way. A
// step holds whatever one command changes: a list or a change longer than one chunk holds goes
// on in the chunks of its type that follow, and the player replays such a run of chunks as one.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/foundation/growing_array.h"
#include "core/foundation/owned_handle.h"
#include "core/foundation/result_code.h"

struct ObjectRecord;
struct SketchRecord;
struct UndoRecord;

// Chunk types.
inline constexpr std::uint8_t kUndoCreated = 1;
inline constexpr std::uint8_t kUndoDeleted = 2;
inline constexpr std::uint8_t kUndoHidden = 9;
inline constexpr std::uint8_t kUndoShown = 10;
inline constexpr std::uint8_t kUndoMove = 21;
inline constexpr std::uint8_t kUndoReselectBoth = 26;
inline constexpr std::uint8_t kUndoReselect = 27;  // undo only: clear, then select the listed objects
inline constexpr std::uint8_t kUndoEnd = 29;
inline constexpr std::uint8_t kUndoHeader = 30;
inline constexpr std::uint8_t kUndoName = 31;
inline constexpr int kUndoChunkTypeCount = 32;

inline constexpr std::uint32_t kUndoLengthMask = 0xFFFFFF;
// The data a chunk of a run holds before the run goes on in the next chunk: a whole number of
// entries of every list (8 and 16 bytes), as near the 24-bit length as that allows.
inline constexpr std::uint32_t kUndoChunkDataLimit = 0xFFFFF0;

// Undo names, items of string group 8.
inline constexpr std::uint16_t kUndoNameConstruct = 1;
inline constexpr std::uint16_t kUndoNameDelete = 2;
inline constexpr std::uint16_t kUndoNameHide = 9;
inline constexpr std::uint16_t kUndoNameShow = 10;
inline constexpr std::uint16_t kUndoNameChange = 28;
inline constexpr std::uint16_t kUndoNameAlternate = 0x8000;  // the " Hidden" form

inline constexpr std::int16_t kUndoVariantNone = -2;
inline constexpr std::int16_t kUndoVariantDerived = -1;

struct UndoNameSpec {
  std::uint16_t nameId;
  std::int16_t variant;  // kUndoVariantDerived asks for one derived from the selection
  bool alternate;
  const char* text;      // a custom tool's name, or null
};

// Entries of hidden and shown chunks: the object and the hidden value it has while hidden.
inline constexpr std::size_t kUndoHiddenEntrySize = 2 * sizeof(void*);

// The variant naming the common category of a chain of objects (linked through the chain links),
// plural when there are several; 0 for none.
std::int16_t ChainUndoVariant(ObjectRecord* chain);
// The variant naming the selection the same way, as a step named kUndoVariantDerived is.
std::int16_t SelectionUndoVariant();

// The record and a write cursor after its name, or null when out of memory. A list written with
// PutUndoObjectList, PutUndoList or an UndoListWriter counts as one change chunk: its size
// (UndoObjectListSize, UndoListSize) holds the headers of the chunks it goes on in.
UndoRecord* NewUndoRecord(const UndoNameSpec* name, int changeChunkCount, std::size_t payloadBytes,
                          std::uint8_t** cursor);
// One chunk's header; the length is at most kUndoLengthMask.
std::uint8_t* PutUndoChunkHeader(std::uint8_t* cursor, std::uint8_t type, std::uint32_t length);
// A list of count object references taken from a chain linked through the chain links, in as
// many chunks of the type as it needs; hidden and shown lists take each object's current hidden
// value (kHiddenByUser for a shown one).
std::uint8_t* PutUndoObjectList(std::uint8_t* cursor, std::uint32_t count, ObjectRecord* chain, std::uint8_t type);
std::uint8_t* PutUndoHiddenEntry(std::uint8_t* cursor, ObjectRecord* object, std::int32_t hiddenValue);
// The bytes such a list takes after its first chunk header: its entries and the headers of the
// chunks it goes on in.
std::size_t UndoObjectListSize(std::uint8_t type, std::uint32_t count);
// The bytes a list of count entries of the size given takes after its first chunk header, and
// the list itself from entries already laid out.
std::size_t UndoListSize(std::size_t count, std::size_t entrySize);
std::uint8_t* PutUndoList(std::uint8_t* cursor, std::uint8_t type, const void* entries, std::size_t count,
                          std::size_t entrySize);
// Writes a list entry by entry, opening the next chunk of the type whenever one is full: no
// entry is split between chunks. The record must have room for UndoListSize(count, entrySize)
// after the cursor, and the writer is given count entries.
class UndoListWriter {
 public:
  UndoListWriter(std::uint8_t* cursor, std::uint8_t type, std::size_t entrySize, std::size_t count);
  // The place of the next entry.
  std::uint8_t* Next();
  // Passes over entries that the caller wrote after the last one Next gave, within its chunk.
  void Skip(std::size_t entries) {
    cursor_ += entries * entrySize_;
    inChunk_ -= entries;
    left_ -= entries;
  }
  // The cursor after the last entry.
  std::uint8_t* End() const { return cursor_; }

 private:
  void OpenChunk();
  std::uint8_t* cursor_;
  std::uint8_t type_;
  std::size_t entrySize_;
  std::size_t left_;
  std::size_t inChunk_ = 0;
};
// Puts a step that is already done at the head of the undo list; the redo list is discarded.
void CommitUndoRecord(UndoRecord* record);
// Puts a step that is not done yet on the lists and performs it as a redo. A step that fails to
// perform is freed, so that it stays on neither list, and the failure is answered.
[[nodiscard]] ResultCode CommitAndPerformUndoRecord(UndoRecord* record);
void SetUndoHead(UndoRecord* record);
[[nodiscard]] ResultCode RecordObjectsUndo(const UndoNameSpec* name, ObjectRecord* chain, std::uint8_t type,
                                           bool perform);
// The variant naming count objects whose common category is the one given; 0 for none.
std::int16_t CategoryUndoVariant(std::int32_t category, std::uint32_t count);
// Drops the redo list. A dropped step that made more objects than a slice leaves them to an idle
// task that frees them a slice at a time (unless bytes asks for the bytes given back); what an
// earlier discard left is freed first.
void DiscardRedoRecords(SketchRecord* sketch, std::size_t* bytes);
inline constexpr std::size_t kUndoObjectsFreedPerSlice = 2048;
// Frees at once what discarded steps left to the idle task: before the next discard, a purge of
// the history, and when memory is low.
void FinishDiscardedUndoFrees();
void FreeUndoRecord(UndoRecord* record, bool redoSide, std::size_t* bytes);
// Takes the record off the history of the current sketch, which it belongs to.
void UnlinkUndoRecord(UndoRecord* record);
// A record being written and not yet committed: unless committed (CommitUndoRecord(held.release()))
// it is freed, its chunks released as a step that was never played.
struct FreeUncommittedUndoRecord {
  void operator()(UndoRecord* record) const { FreeUndoRecord(record, false, nullptr); }
};
using PendingUndoRecord = Owned<UndoRecord*, FreeUncommittedUndoRecord>;
std::size_t PurgeUndoHistory(SketchRecord* sketch, std::size_t bytes);
[[nodiscard]] ResultCode UndoOrRedo(bool undo);
// Plays the record's chunks in order, one way. When a chunk fails, those played before it are
// played the other way, newest first, so that the record leaves no trace, and the failure is
// answered. The lists and heads are not touched.
[[nodiscard]] ResultCode PlayUndoRecordChunks(UndoRecord* record, bool undo);
[[nodiscard]] ResultCode ReplayUndoChunk(bool undo, std::uint8_t type, std::uint32_t length, std::uint8_t* data);

// Taking objects out one at a time closes the gap each leaves in its parents' children lists at
// once, moving the rest of a long list every time: deleting many children of one parent would
// be quadratic. Objects taken out through a batch stay in those lists until the batch finishes,
// which closes every list it touched once, keeping the order of the children that stay. Until
// then a list may hold children that are out of the sketch; the walks below pass over them.
// Finish before anything is put back. Short lists, and those of parents that memory could not be
// found to note, are closed at once.
class ChildListBatch {
 public:
  ChildListBatch();
  ~ChildListBatch() { Finish(); }
  ChildListBatch(const ChildListBatch&) = delete;
  ChildListBatch& operator=(const ChildListBatch&) = delete;
  // Notes the object's parents, for an object about to leave the sketch.
  void Unlink(ObjectRecord* object);
  void Finish();

 private:
  std::uint32_t stamp_ = 0;
  GrowingArray<ObjectRecord*> parents_;
};

// Takes the object out for undo after deleting for good the dependents it still has. With a
// batch its parents' lists are closed when the batch finishes.
void RemoveObjectForUndo(ObjectRecord* object, std::int32_t keep, ChildListBatch* batch = nullptr);
// Deletes an object and everything that depends on it, dependents first, for good.
void DeleteWithDependents(ObjectRecord* object);
// Takes the object out as RemoveObjectForUndo does, but leaves its children list alone: its
// dependents were given other parents first and come back to it when the step is undone.
void TakeOutForUndo(ObjectRecord* object, std::int32_t keep, ChildListBatch* batch = nullptr);
// Puts a taken-out object back in its place; with redraw, its area is marked for redrawing.
[[nodiscard]] ResultCode RestoreDeletedObject(ObjectRecord* object, bool redraw = true);
// Builds the deletion chain of an object: its dependents first, then the object, then the
// parents its construction's companion rule takes along. Each object leaves the sketch. False
// when the walk found no memory: the objects chained so far have left (RestoreDeletionChain
// brings them back, once the batch has finished). Without a batch, one serves this call.
[[nodiscard]] bool CollectObjectsToDelete(ObjectRecord* object, ObjectRecord** first, ObjectRecord** last,
                                          ChildListBatch* batch = nullptr);
// Puts the objects of such a chain back, parents before the dependents that left first (a
// deletion whose undo step could not be recorded).
void RestoreDeletionChain(ObjectRecord* first);

// The record's neighbours, its name and its size.
UndoRecord* UndoRecordNewer(const UndoRecord* record);
UndoRecord* UndoRecordOlder(const UndoRecord* record);
std::uint16_t UndoRecordNameId(const UndoRecord* record);
std::int16_t UndoRecordVariant(const UndoRecord* record);
// Renames a step after the fact, for a caller whose step was named by a routine it called.
void SetUndoRecordVariant(UndoRecord* record, std::int16_t variant);
const char* UndoRecordNameText(const UndoRecord* record);
std::size_t UndoRecordSize(const UndoRecord* record);
// The first change chunk (after the header and the name).
std::uint8_t* UndoRecordChunks(UndoRecord* record);

// Chunk types that other parts of the core write register their replay and release routines.
// False for a type the player plays itself or another routine holds already; a null replay gives
// the type up.
using UndoReplayRoutine = ResultCode (*)(bool undo, std::uint32_t length, std::uint8_t* data);
using UndoReleaseRoutine = void (*)(std::uint32_t length, std::uint8_t* data, bool redoSide);
bool RegisterUndoChunkType(std::uint8_t type, UndoReplayRoutine replay, UndoReleaseRoutine release);

// Chunks of one type that follow each other in a record: one list, or one change, too long for
// a chunk. Its chunks are released one at a time, as any chunk is.
struct UndoChunkRun {
  std::uint8_t* first;   // the header of its first chunk
  std::uint32_t chunks;
  // The data of chunk i of the run and its length, found by walking from the first.
  std::uint8_t* Data(std::uint32_t i, std::uint32_t* length) const;
};
// The entries of a run of list chunks by their place in the whole list, for a routine that
// replays or releases a run whole; the list's entries are not split between chunks (an
// UndoListWriter writes them so). Going on to a later chunk walks on from the one at hand, going
// back walks from the first: a run of a few chunks makes either cheap.
class UndoRunEntries {
 public:
  UndoRunEntries(const UndoChunkRun& run, std::size_t entrySize);
  // False when a chunk of the run holds a part of an entry.
  bool Whole() const { return whole_; }
  std::size_t Count() const { return count_; }
  std::uint8_t* At(std::size_t entry);

 private:
  void Enter(std::uint32_t chunk, std::size_t start);
  UndoChunkRun run_;
  std::size_t entrySize_;
  std::size_t count_ = 0;
  bool whole_ = true;
  std::uint32_t chunk_ = 0;
  std::uint8_t* chunkHeader_ = nullptr;
  std::size_t start_ = 0;    // the first entry of the chunk at hand
  std::size_t entries_ = 0;  // and how many it holds
  std::uint8_t* data_ = nullptr;
};
// A type whose chunks the player hands over a run at a time; the same rules as above. A run
// release routine, when given, releases a run whole in place of the release routine's chunk at a
// time, for a change whose chunks cannot be read one without the others.
using UndoRunReplayRoutine = ResultCode (*)(bool undo, const UndoChunkRun& run);
using UndoRunReleaseRoutine = void (*)(const UndoChunkRun& run, bool redoSide);
bool RegisterUndoRunChunkType(std::uint8_t type, UndoRunReplayRoutine replay, UndoReleaseRoutine release,
                              UndoRunReleaseRoutine runRelease = nullptr);
// Replays the chunk at chunk (with those of a run that follow it, for a type played a run at a
// time) and sets *next after what it replayed.
[[nodiscard]] ResultCode ReplayUndoChunks(bool undo, std::uint8_t* chunk, const std::uint8_t* end, std::uint8_t** next);
// Releases the chunk at chunk the same way (a run whole, for a type released a run at a time)
// and answers the chunk after what it released.
std::uint8_t* ReleaseUndoChunks(std::uint8_t* chunk, const std::uint8_t* end, bool redoSide);
