#include "core/model/graph/parent_signatures.h"

#include <iterator>

#include "core/model/objects/action_buttons.h"
#include "core/model/objects/construction_tables.h"
#include "core/model/objects/iterations.h"
#include "core/model/sketch/object_record.h"

// ParentSignatureTable. Each line starts at an index that some construction's signature names
// and runs to the next such start; 108, inside the last line, is never read as a start.
constexpr std::uint32_t ParentSignatureTable[] = {
    /*   0 */ 0,
    /*   1 */ 14,
    /*   2 */ 79, 4,
    /*   4 */ 4, 68,
    /*   6 */ 4, 7,
    /*   8 */ 7, 7,
    /*  10 */ 22,
    /*  11 */ 7, 8,
    /*  13 */ 8, 8,
    /*  15 */ 5,
    /*  16 */ 71, 79, 4,
    /*  19 */ 71,
    /*  20 */ 71, 79, 43,
    /*  23 */ 71, 44,
    /*  25 */ 71, 4, 4, 4, 43,
    /*  30 */ 71, 44, 43,
    /*  33 */ 71, 4, 44,
    /*  36 */ 71, 4, 14, 14,
    /*  40 */ 71, 4, 46,
    /*  43 */ 71, 7,
    /*  45 */ 80, 5, 4, 79, 80,
    /*  50 */ 79, 80, 15,
    /*  53 */ 81, 1, 1, 23, 22, 79, 4,
    /*  60 */ 7,
    /*  61 */ 79, 83, 28, 54,
    /*  65 */ 4, 34,
    /*  67 */ 12, 34,
    /*  69 */ 22, 34,
    /*  71 */ 79, 33,
    /*  73 */ 81, 2, 2, 14, 14, 79, 4,
    /*  80 */ 69, 73,
    /*  82 */ 34,
    /*  83 */ 28, 28, 34,
    /*  86 */ 54, 34,
    /*  88 */ 79, 1,
    /*  90 */ 71, 79, 28,
    /*  93 */ 54, 84,
    /*  95 */ 22, 4, 4,
    /*  98 */ 72,
    /*  99 */ 74,
    /* 100 */ 73,
    /* 101 */ 24,
    /* 102 */ 4, 4, 34,
    /* 105 */ 7, 34,
    /* 107 */ 4, 17, 0,
};
static_assert(std::size(ParentSignatureTable) == kParentSignatureEntries);

namespace {

// The per-slot routines of the iteration rule and the action button.
constexpr ParentCategoryRoutine kIterationRuleParentCategory = IterationParentCategory;
constexpr ParentCategoryRoutine kActionButtonParentCategory = ButtonParentCategory;

}  // namespace

ParentCategoryRoutine ParentCategoryRule(const ObjectRecord* object) {
  if (object == nullptr) return nullptr;
  switch (object->constructionIndex) {
    case IterationRuleConstruction:
    case IterationRuleToDepthConstruction:
      return kIterationRuleParentCategory;
    case ActionButtonConstruction:
      return kActionButtonParentCategory;
    default:
      return nullptr;
  }
}
