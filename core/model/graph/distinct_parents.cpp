/*
 * Judges a list of parents by the distinctRule of its construction, comparing pointers only, so
 * two separate objects with equal data count as distinct. CheckDistinctParents takes the three
 * whole-value rules first, since 1 and 0xFF would otherwise be read as bit strings. What remains
 * goes byte by byte to SatisfiesByteRule, and both bytes must hold.
 */
#include "core/model/graph/distinct_parents.h"

#include <algorithm>

#include "core/model/objects/construction_tables.h"

namespace {

constexpr std::uint16_t kNoCondition = 0;
constexpr std::uint16_t kAtLeastThreeDistinct = 1;
constexpr std::uint16_t kAllPairwiseDistinct = 0xFF;
constexpr std::int32_t kByteRuleParents = 8;

bool AllPairwiseDistinct(ObjectRecord* const* parents, std::int32_t count) {
  for (std::int32_t i = 0; i < count; ++i) {
    for (std::int32_t j = i + 1; j < count; ++j) {
      if (parents[i] == parents[j]) return false;
    }
  }
  return true;
}

// Keeps two differing parents and succeeds at one equal to neither: A, B, A, C passes at C, while
// A, B, A, B fails.
bool AtLeastThreeDistinct(ObjectRecord* const* parents, std::int32_t count) {
  if (count == 0) return false;
  ObjectRecord* first = parents[0];
  ObjectRecord* second = nullptr;
  for (std::int32_t i = 1; i < count; ++i) {
    ObjectRecord* parent = parents[i];
    if (parent == first) continue;
    if (second == nullptr) {
      second = parent;
    } else if (parent != second) {
      return true;
    }
  }
  return false;
}

// Bit j + 1 makes parent j an anchor; bit j + 2 + m then asks parent j + 1 + m to differ from it.
bool SatisfiesByteRule(std::uint32_t bits, ObjectRecord* const* parents, std::int32_t count) {
  const std::int32_t considered = std::min(count, kByteRuleParents);
  for (std::int32_t anchor = 0; anchor < considered - 1; ++anchor) {
    if ((bits & (1u << (anchor + 1))) == 0) continue;
    for (std::int32_t other = anchor + 1; other < considered; ++other) {
      const std::int32_t bit = other + 1;
      if ((bits & (1u << bit)) != 0 && parents[other] == parents[anchor]) return false;
    }
  }
  return true;
}

}  // namespace

bool CheckDistinctParents(std::int32_t constructionIndex, ObjectRecord* const* parents,
                          std::int32_t count) {
  if (!IsConstructionIndex(constructionIndex)) return false;
  const std::uint16_t rule = ConstructionDescriptorTable[constructionIndex].distinctRule;
  if (rule == kNoCondition) return true;
  // Comes after the no-condition rule, which therefore accepts even a null list. An empty list
  // passes the pairwise rule but fails the three-distinct one.
  if (count < 0 || (count > 0 && parents == nullptr)) return false;
  if (rule == kAllPairwiseDistinct) return AllPairwiseDistinct(parents, count);
  if (rule == kAtLeastThreeDistinct) return AtLeastThreeDistinct(parents, count);
  if (!SatisfiesByteRule(rule & 0xFFu, parents, count)) return false;
  // A second byte allows separate groups: 0x0C06 asks parents 0 and 1 to differ, then 1 and 2, yet
  // lets 0 equal 2.
  const std::uint32_t high = rule >> 8;
  return high == 0 || SatisfiesByteRule(high, parents, count);
}
