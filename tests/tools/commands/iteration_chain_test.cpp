#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "core/model/documents/documents.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/object_record.h"
#include "core/tools/commands/iteration_building.h"
#include "tests/support/page_test.h"
#include "tests/support/test_constructions.h"

namespace {

class IterationChain : public PageTest {
 protected:
  TestConstructions constructions;
  // Three points, the segments ab and bc, and their midpoints m and n, in that list order.
  struct Figure {
    ObjectRecord* a = FreePoint(0, 0);
    ObjectRecord* b = FreePoint(10, 0);
    ObjectRecord* c = FreePoint(0, 10);
    ObjectRecord* ab = Construct(kTestSegment, {a, b});
    ObjectRecord* m = Construct(kTestMidpoint, {ab});
    ObjectRecord* bc = Construct(kTestSegment, {b, c});
    ObjectRecord* n = Construct(kTestMidpoint, {bc});
  };
};

std::vector<ObjectRecord*> ChainOf(ObjectRecord* first) {
  std::vector<ObjectRecord*> chain;
  for (ObjectRecord* object = first; object != nullptr; object = object->chainLink) chain.push_back(object);
  return chain;
}

// The chain is what hangs on the pre-images, in sketch order; a pre-image that hangs on another
// is the conflict, the first such in sketch order.
TEST_F(IterationChain, ListsTheDescendantsInSketchOrderOrNamesTheFirstPreImageThatHangsOnAnother) {
  const Figure figure;
  auto [a, b, c, ab, m, bc, n] = figure;
  struct Case {
    std::vector<ObjectRecord*> preImages;
    std::vector<ObjectRecord*> chain;
    ObjectRecord* conflict;
  };
  const Case cases[] = {
      {{a}, {ab, m}, nullptr},
      {{b, a}, {ab, m, bc, n}, nullptr},
      {{c}, {bc, n}, nullptr},
      {{n}, {}, nullptr},
      {{m, a}, {}, m},
      {{a, n, c, b, m}, {}, m},
      {{n, ab, b}, {}, ab},
      {{a, m, ab}, {}, ab},
  };
  for (const Case& test : cases) {
    ObjectRecord* conflict = a;
    ObjectRecord* first =
        CollectIterationChain(test.preImages.data(), static_cast<std::int32_t>(test.preImages.size()), &conflict);
    EXPECT_EQ(conflict, test.conflict) << test.preImages.size();
    EXPECT_EQ(ChainOf(first), test.chain) << test.preImages.size();
  }
}

// The conflicts found in one walk are the ones that leaving out the first conflict, again and
// again, leaves out.
TEST_F(IterationChain, OneWalkFindsEveryConflictThatLeavingThemOutOneAtATimeWould) {
  const Figure figure;
  auto [a, b, c, ab, m, bc, n] = figure;
  ObjectRecord* mn = Construct(kTestSegment, {m, n});
  ObjectRecord* k = Construct(kTestMidpoint, {mn});
  const std::vector<std::vector<ObjectRecord*>> selections = {
      {a},          {m, a},          {a, m, ab},          {k, mn, n, m, bc, ab, c, b, a},
      {n, ab, b},   {a, n, c, b, m}, {k, a},              {mn, m, k, c},
      {b, n, m},    {c, b, a},       {k, mn, m, n, ab, bc},
  };
  for (const std::vector<ObjectRecord*>& selection : selections) {
    std::vector<ObjectRecord*> left = selection;
    std::vector<ObjectRecord*> expected;
    for (;;) {
      ObjectRecord* conflict = nullptr;
      (void)CollectIterationChain(left.data(), static_cast<std::int32_t>(left.size()), &conflict);
      if (conflict == nullptr) break;
      expected.push_back(conflict);
      left.erase(std::find(left.begin(), left.end(), conflict));
    }
    CoreVector<ObjectRecord*> conflicts;
    ASSERT_TRUE(IterationConflicts(selection.data(), static_cast<std::int32_t>(selection.size()), &conflicts));
    EXPECT_EQ(std::vector<ObjectRecord*>(conflicts.begin(), conflicts.end()), expected) << selection.size();
  }
}

}  // namespace
