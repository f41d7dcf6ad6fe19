// What the split and merge commands share: the words their undo changes are written in (a
// change of any size goes on over as many chunks of its type as it needs), the tests of the
// objects they take, and playing a new step forwards as it is committed. Only the files of this
// folder include it.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "core/foundation/core_allocator.h"
#include "core/foundation/result_code.h"
#include "core/model/graph/undo_log.h"
#include "core/model/objects/points.h"

struct ObjectRecord;

namespace split_merge_parts {

// The commands' working lists, on the core's allocator: memory running out for one of them is
// bad_alloc, caught by the command before it changes anything.
using Objects = CoreVector<ObjectRecord*>;

// Chunk data is a run of pointer-sized words: object references, slot numbers and counts.
using Word = std::uintptr_t;
inline constexpr std::size_t kWord = sizeof(Word);
static_assert(sizeof(double) == kWord, "a coordinate is kept in a word of its own");
inline constexpr std::size_t kPositionSize = 2 * sizeof(double);

inline Word GetWord(const std::uint8_t* data, std::size_t index) {
  Word word = 0;
  std::memcpy(&word, data + index * kWord, kWord);
  return word;
}
inline void SetWord(std::uint8_t* data, std::size_t index, Word word) {
  std::memcpy(data + index * kWord, &word, kWord);
}
inline ObjectRecord* GetObject(const std::uint8_t* data, std::size_t index) {
  return reinterpret_cast<ObjectRecord*>(GetWord(data, index));
}
inline Word ToWord(const ObjectRecord* object) { return reinterpret_cast<Word>(object); }

RealPoint GetPosition(const std::uint8_t* at);
void SetPosition(std::uint8_t* at, RealPoint point);

// The words of a change that a run of chunks of its type holds, however many the change takes,
// by their place in the whole change.
class RunWords {
 public:
  explicit RunWords(const UndoChunkRun& run) : entries_(run, kWord) {}
  bool Whole() const { return entries_.Whole(); }
  std::size_t Count() const { return entries_.Count(); }
  Word Get(std::size_t index) { return GetWord(entries_.At(index), 0); }
  ObjectRecord* Object(std::size_t index) { return reinterpret_cast<ObjectRecord*>(Get(index)); }
  void Set(std::size_t index, Word word) { SetWord(entries_.At(index), 0, word); }

 private:
  UndoRunEntries entries_;
};

// Writes such a change a word at a time, opening the next chunk whenever one is full; the record
// has room for ChangeBytes(words) after the cursor.
class WordWriter {
 public:
  WordWriter(std::uint8_t* cursor, std::uint8_t type, std::size_t words) : writer_(cursor, type, kWord, words) {}
  void Put(Word word) { SetWord(writer_.Next(), 0, word); }
  void Put(const ObjectRecord* object) { Put(ToWord(object)); }
  void Put(RealPoint point) {
    Put(std::bit_cast<Word>(point.h));
    Put(std::bit_cast<Word>(point.v));
  }
  std::uint8_t* End() const { return writer_.End(); }

 private:
  UndoListWriter writer_;
};
inline std::size_t ChangeBytes(std::size_t words) { return UndoListSize(words, kWord); }

bool IsPoint(const ObjectRecord* object);
bool IsFreePoint(const ObjectRecord* object);
bool IsDetachablePoint(const ObjectRecord* object);
bool IsPath(const ObjectRecord* object);
std::uint32_t Flags(const ObjectRecord* object);
// The selection newest first; at most the given number of its objects.
Objects SelectedObjects(std::size_t most = SIZE_MAX);
// The object's children, each once, in the order of their first listing.
Objects UniqueChildren(const ObjectRecord* object);
bool HasParent(const ObjectRecord* object, const ObjectRecord* parent);
void SetParentAt(ObjectRecord* object, std::uint32_t slot, ObjectRecord* parent);
void PutBackInLayer(ObjectRecord* object);
void SelectShown(ObjectRecord* object);
// A relinked point changes how many distinct vertices the polygons on it have: their categories
// and the labels naming them follow.
void RefreshCategoriesAndLabels(ObjectRecord* object);
// Plays a new record forwards and makes it the newest step; a record that could not be played
// (memory ran out, every change already taken back) is freed instead.
ResultCode PlayAndCommit(UndoRecord* record);
std::int16_t CategoryVariant(std::int32_t category, bool plural);

// Splitting (splitting.cpp): whether the point's dependents fall into groups that can each have
// a point of their own, and the two splits.
// Whether Split Point would find at least two groups. Without a coordinate system's pieces among
// the dependents every use of the point is a group of its own, which a look at each dependent's
// construction tells without building the groups.
bool HasSeveralSplitGroups(ObjectRecord* point);
bool GroupsTakeInParents(ObjectRecord* point);
ResultCode SplitApart(ObjectRecord* point);
ResultCode SplitFromParents(ObjectRecord* point);
void RegisterSplittingUndo();

// Merging (merging.cpp).
ResultCode MergePoints(ObjectRecord* merged, ObjectRecord* onto);
ResultCode MergeToPath(ObjectRecord* point, ObjectRecord* path);
void RegisterMergingUndo();

}  // namespace split_merge_parts
