// Undoable changes of a calculation's definition. One undo chunk (type 16) holds, per object, the
// definition, code, parents and category the object does not have now; undo and redo swap them
// with the object's, so the same record plays either way.
#pragma once

#include <cstdint>

#include "core/expr/expression_tokens.h"
#include "core/foundation/pointer_list.h"
#include "core/foundation/result_code.h"

struct ObjectRecord;

inline constexpr std::uint8_t kUndoCalculationEdit = 16;
inline constexpr std::uint16_t kUndoNameEdit = 16;
inline constexpr std::uint16_t kUndoNameAnimate = 21;

// Gives the object the new definition, code, parents and category as one undoable step, and
// brings its dependents up to date. On success (0) the object owns them and they are emptied; on
// failure (100) nothing changed and the caller owns what is left in them: a step that was made
// but could not be played takes them with it, and empties them too.
[[nodiscard]] ResultCode ApplyCalculationEdit(ObjectRecord* object, ExpressionDefinition* definition,
                                              CompiledExpression* code, PointerList* parents, std::int32_t category);

// One object's new state in an edit of several objects.
struct CalculationEditPart {
  ObjectRecord* object;
  ExpressionDefinition definition;
  CompiledExpression code;
  PointerList parents;
  std::int32_t category;
};
// The edits of several objects as one undoable step named after the first; the record takes what
// the parts own (they are emptied once it is made); when it cannot be made (100) the caller still
// owns it all.
[[nodiscard]] ResultCode ApplyCalculationEdits(CalculationEditPart* parts, std::uint32_t count);

// After a calculation's or function's dimension changed: the calculation's precision becomes the
// default for its new units, and every calculation and function built on it whose units change
// with it is refreshed the same way. Whether the change reached an object that takes a value
// with its dimension (a circle by radius, a dilation by a marked ratio, a calculation...).
bool RefreshDependentUnits(ObjectRecord* object);

// Records the definitions of a chain of calculations (linked through their chain links) as one
// undoable step named by nameId and the chain's category, so that changes made to them in place
// afterwards are undone together. 0, or 100 with nothing recorded.
[[nodiscard]] ResultCode RecordCalculationSnapshot(ObjectRecord* chain, std::uint16_t nameId);

// Registers the chunk's replay and release with the undo player.
void RegisterCalculationEditChunk();
