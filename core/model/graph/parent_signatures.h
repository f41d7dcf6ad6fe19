// Parent signatures: the category each parent slot of a construction has in its recipe, which
// custom tools use to classify their givens. A construction's signature starts at its
// descriptor's signature index; constructions whose slots depend on the object itself name
// kSignatureByRule and get a routine from ParentCategoryRule.
#pragma once

#include <cstddef>
#include <cstdint>

struct ObjectRecord;

// Entries below 75 are categories; the others are markers:
inline constexpr std::uint32_t kSignatureRepeatRest = 79;      // next entry: this and all later slots
inline constexpr std::uint32_t kSignatureOwnCategory = 80;     // the parent's own canonical category
// Followed by n, a length L and two alternative slot lists, the first L entries long: an object
// with exactly n parents is checked against the first, any other against the second.
inline constexpr std::uint32_t kSignatureByParentCount = 81;
inline constexpr std::uint32_t kSignatureEitherOr = 83;        // 83, A, B: A when is-a A, else B
inline constexpr std::uint32_t kSignatureDerivativeMarker = 84;  // after a derivative's function

inline constexpr std::size_t kParentSignatureEntries = 110;
extern const std::uint32_t ParentSignatureTable[kParentSignatureEntries];

// The category of one parent slot, for constructions whose signature is given by a rule.
using ParentCategoryRoutine = std::int32_t (*)(const ObjectRecord* object, std::int32_t slot);

// The per-slot routine of the object's construction: the iteration rule's for the iteration
// rule constructions, the action button's for action buttons, null for every other construction
// or while the routine is absent.
ParentCategoryRoutine ParentCategoryRule(const ObjectRecord* object);
