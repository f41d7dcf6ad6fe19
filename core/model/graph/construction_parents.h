// Whether a list of parents fits a construction's recipe: how many parents the construction
// takes and what each parent slot is. Objects are also built from stored constructions (document
// files, pasted data) that may be damaged or hostile; a list that does not fit never reaches an
// update handler, which reads its parents' class data as the recipe says.
#pragma once

#include <cstdint>

#include "core/foundation/pointer_list.h"
#include "core/foundation/result_code.h"

struct ObjectRecord;

// The parent counts a construction takes: the exact counts 1-15 as bits (bit n: n parents), and
// every count from atLeast on when atLeast is not 0.
struct ParentCountRow {
  std::uint16_t exact;
  std::uint16_t atLeast;
};

extern const ParentCountRow ConstructionParentCounts[];

bool ParentCountFits(std::int32_t constructionIndex, std::uint32_t count);

// kResultSuccess when the parents fit the construction, else kResultParentsDoNotFit: an unknown
// construction, a count the construction does not take, or a parent whose category is neither
// its slot's category nor a descendant of it. An empty list always fits (the object becomes an
// independent one). Constructions whose slots are given by a rule are checked per slot by
// CheckParentsByRule, once the object exists.
[[nodiscard]] ResultCode CheckConstructionParents(std::int32_t constructionIndex, PointerList parents);

// The category a parent in the slot is asked to have: the slot's category (for a slot that takes
// either of two, the one the parent fits, else the second). Slots that take the parent's own kind,
// slots of constructions named by a rule and slots not judged answer parentCategory.
std::int32_t ParentSlotCategory(std::int32_t constructionIndex, std::uint32_t count, std::uint32_t slot,
                                std::int32_t parentCategory);

// The per-slot check of a built object whose construction names its slots by a rule; success
// when the construction has no such rule or its routine is absent.
[[nodiscard]] ResultCode CheckParentsByRule(const ObjectRecord* object);
