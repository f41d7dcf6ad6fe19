// The undo record of a motion (a drag, a nudge, an animation): the moved objects' states at its
// start, kept in a move chunk, or in a run of them when one cannot hold them all. Replaying the
// run exchanges saved and present states, which lets it do both undo and redo, and then
// recomputes what depends on the moved objects once.
//
// Move chunk layout (in memory only): the moved objects' references, a null reference, then
// sub-chunks: one state snapshot (the listed objects' class data in list order) and one object
// data chunk for each object that stores a parameter of its own on a parent that moves (the
// object's reference, then the words of its data block).
#pragma once

#include <cstdint>
#include <span>

#include "core/foundation/result_code.h"
#include "core/model/graph/undo_log.h"

struct ObjectRecord;
struct UndoRecord;

inline constexpr std::uint8_t kUndoStateSnapshot = 22;
inline constexpr std::uint8_t kUndoObjectData = 23;

// Plans the newly moved objects and commits one record of their states without playing it;
// reselect is a chain of objects to select in both directions. 100 when out of memory. record,
// when given, receives the committed record.
[[nodiscard]] ResultCode RecordMotionUndo(const UndoNameSpec& name, ObjectRecord* reselect, UndoRecord** record);
// A move record holding the objects' present states, before the caller moves them in some way of
// its own and commits the record (CommitUndoRecord); reselect as above. Null when out of memory.
UndoRecord* PrepareMoveUndo(const UndoNameSpec& name, std::span<ObjectRecord* const> objects, ObjectRecord* reselect);
// One move chunk on its own; a damaged chunk, or one without memory to read it, changes nothing.
[[nodiscard]] ResultCode ReplayMoveRecord(std::uint32_t length, std::uint8_t* data);
void RegisterMoveUndoChunk();
