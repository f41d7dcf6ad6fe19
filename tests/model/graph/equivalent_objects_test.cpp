#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "core/model/documents/documents.h"
#include "core/model/graph/object_creation.h"
#include "core/model/graph/object_updates.h"
#include "core/model/graph/object_visibility.h"
#include "core/model/graph/undo_log.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/sketch_record.h"
#include "tests/support/test_constructions.h"

namespace {

class EquivalentObjects : public ::testing::Test {
 protected:
  void SetUp() override {
    std::tie(document, sketch) = NewDocumentWithPage();
    a = FreePoint(0, 0);
    b = FreePoint(100, 0);
    c = FreePoint(0, 100);
    ab = Construct(kTestSegment, {a, b});
  }
  void TearDown() override {
    SetCurrentSketch(nullptr, nullptr);
    FreeDocumentRecord(document);
  }

  TestConstructions constructions;
  DocumentRecord* document = nullptr;
  SketchRecord* sketch = nullptr;
  ObjectRecord* a = nullptr;
  ObjectRecord* b = nullptr;
  ObjectRecord* c = nullptr;
  ObjectRecord* ab = nullptr;
};

TEST_F(EquivalentObjects, EachDuplicateRuleFindsTheExistingObjectWithItsStatus) {
  ObjectRecord* m = Construct(kTestMidpoint, {ab});
  ObjectRecord* ac = Construct(kTestSegment, {a, c});
  ObjectRecord* on = Construct(kTestPointOn, {ab}, nullptr, {0.25});
  ObjectRecord* offset = Construct(kTestOffsetPoint, {c}, nullptr, {5, 5});
  const double third = 2.0943951023932;  // 120 degrees
  ObjectRecord* turned = Construct(kTestRotation, {c, a}, nullptr, {std::sin(third), std::cos(third)});
  ObjectRecord* mirrored = Construct(kTestReflection, {c, ab});
  ASSERT_NE(mirrored, nullptr);

  struct Case {
    const char* what;
    std::int32_t construction;
    std::vector<ObjectRecord*> parents;
    std::vector<double> data;
    ObjectRecord* expected;
    CreationStatus status;
  };
  const double full = 6.2831853071796;
  const Case cases[] = {
      {"same segment", kTestSegment, {a, b}, {}, ab, kReusedExisting},
      {"reversed segment", kTestSegment, {b, a}, {}, ab, kReusedExisting | kReusedReversedParents},
      {"same midpoint", kTestMidpoint, {ab}, {}, m, kReusedExisting},
      {"segments with a common end meet there", kTestIntersection, {ab, ac}, {}, a, kReusedExisting},
      {"point on the same path, other place", kTestPointOn, {ab}, {0.75}, on, kReusedExisting},
      {"same offset", kTestOffsetPoint, {c}, {5, 5}, offset, kReusedExisting},
      {"whole turn is the pre-image", kTestRotation, {c, a}, {std::sin(full), std::cos(full)}, c, kReusedExisting},
      {"turns adding up to a whole turn", kTestRotation, {turned, a}, {std::sin(2 * third), std::cos(2 * third)}, c,
       kReusedExisting},
      {"reflection back", kTestReflection, {mirrored, ab}, {}, c, kReusedExisting},
  };
  for (const Case& each : cases) {
    PointerList parents = 0;
    for (ObjectRecord* parent : each.parents) PointerListAppend(&parents, parent);
    PointerList data = 0;
    if (!each.data.empty()) {
      PointerListNew(static_cast<std::uint32_t>(each.data.size()), static_cast<std::uint32_t>(each.data.size()), &data);
      for (std::size_t i = 0; i < each.data.size(); ++i) std::memcpy(&PointerListData(data)[i], &each.data[i], 8);
    }
    const std::size_t objects = SketchObjects().size();
    const CreatedObject found = ConstructObject(each.construction, nullptr, parents, data, {.insert = true, .record = true});
    EXPECT_EQ(found.object, each.expected) << each.what;
    EXPECT_EQ(found.status, each.status) << each.what;
    EXPECT_EQ(SketchObjects().size(), objects) << each.what;
  }
}

TEST_F(EquivalentObjects, DifferentDataOrAnotherConstructionBuildsANewObject) {
  ObjectRecord* offset = Construct(kTestOffsetPoint, {c}, nullptr, {5, 5});
  CreationStatus status = 99;
  ObjectRecord* other = Construct(kTestOffsetPoint, {c}, &status, {5, 6});
  EXPECT_NE(other, offset);
  EXPECT_EQ(status, kCreatedNew);
  ObjectRecord* quarter = Construct(kTestRotation, {c, a}, &status, {1, 0});
  EXPECT_NE(quarter, c);
  EXPECT_EQ(status, kCreatedNew);
}

// Reuse with reversed parents is no creation: undo must not take away the segment the user had.
TEST_F(EquivalentObjects, ReusingWithReversedParentsRecordsNoStep) {
  UndoRecord* before = sketch->undoHead;
  CreationStatus status = 0;
  EXPECT_EQ(Construct(kTestSegment, {b, a}, &status), ab);
  EXPECT_EQ(status, kReusedExisting | kReusedReversedParents);
  EXPECT_EQ(Construct(kTestSegment, {a, b}, &status), ab);
  EXPECT_EQ(sketch->undoHead, before);
  ASSERT_EQ(UndoOrRedo(true), kResultSuccess);  // undoes the segment's own creation step
  EXPECT_FALSE(IsInSketch(ab));
  ASSERT_EQ(UndoOrRedo(false), kResultSuccess);
  EXPECT_TRUE(IsInSketch(ab));
}

TEST_F(EquivalentObjects, HelpersHiddenByCommandsAreOnlyReusedOnRequest) {
  auto helper = [&](std::int32_t hidden, CreationStatus* status) {
    ObjectTemplate objectTemplate{};
    objectTemplate.constructionIndex = kTestHelperPoint;
    objectTemplate.hidden = hidden;
    PointerList parents = 0;
    PointerListAppend(&parents, c);
    const CreatedObject made = ConstructObjectFromTemplate(&objectTemplate, nullptr, parents, 0, nullptr, true);
    *status = made.status;
    return made.object;
  };
  CreationStatus status = 0;
  ObjectRecord* first = helper(2, &status);
  EXPECT_EQ(status, kCreatedNew);
  EXPECT_EQ(helper(2, &status), first);
  EXPECT_EQ(status, kReusedExisting);
  ObjectRecord* shown = helper(0, &status);
  EXPECT_NE(shown, first);
  EXPECT_EQ(status, kCreatedNew);
}

TEST_F(EquivalentObjects, AHiddenMatchIsShownAgainRecomputedAndRecordedAsShown) {
  ObjectRecord* m = Construct(kTestMidpoint, {ab});
  SetObjectHidden(m, kHiddenByUser, false);
  MovePoint(b, 200, 0);
  UpdateObject(ab, nullptr, true);
  CreationStatus status = 0;
  EXPECT_EQ(Construct(kTestMidpoint, {ab}, &status), m);
  EXPECT_EQ(status, kReusedExisting | kReusedShownAgain);
  EXPECT_EQ(m->hidden, kShown);
  EXPECT_DOUBLE_EQ(PointAt(m).h, 100);  // up to date when it appears
  EXPECT_EQ(sketch->hiddenCount, 0u);
  ASSERT_EQ(UndoOrRedo(true), kResultSuccess);
  EXPECT_EQ(m->hidden, kHiddenByUser);
  EXPECT_TRUE(IsInSketch(m));
  EXPECT_EQ(sketch->hiddenCount, 1u);
}

}  // namespace
