#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "core/model/documents/documents.h"
#include "core/model/graph/equivalent_objects.h"
#include "core/model/graph/object_creation.h"
#include "core/model/graph/object_updates.h"
#include "core/model/graph/object_visibility.h"
#include "core/model/graph/undo_log.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/sketch_record.h"
#include "tests/support/page_test.h"
#include "tests/support/test_constructions.h"

namespace {

class EquivalentObjects : public PageTest {
 protected:
  void SetUp() override {
    PageTest::SetUp();
    a = FreePoint(0, 0);
    b = FreePoint(100, 0);
    c = FreePoint(0, 100);
    ab = Construct(kTestSegment, {a, b});
  }

  TestConstructions constructions;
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
  SetObjectHidden(m, kHiddenByUser);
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



// Many objects compared by their data on one parent: the search answers as a walk of the
// parent's children in list order would, while new children join what it keeps of the list and
// edits, removals and other sketches make it look again.
class ManyOnOneParent : public EquivalentObjects {
 protected:
  static constexpr int kChildren = 200;  // far more than a parent searched child by child

  void SetUp() override {
    EquivalentObjects::SetUp();
    for (int i = 0; i < kChildren; ++i) offsets.push_back(Construct(kTestOffsetPoint, {c}, nullptr, {double(i), 0}));
  }
  // An offset point of c built with or without reuse.
  static CreatedObject Offset(ObjectRecord* parent, double dh, bool reuse) {
    PointerList parents = 0;
    PointerList block = 0;
    if (!PointerListAppend(&parents, parent) || !PointerListNew(2, 2, &block)) return {};
    const double values[2] = {dh, 0};
    std::memcpy(PointerListData(block), values, sizeof values);
    return ConstructObject(kTestOffsetPoint, nullptr, parents, block, {.insert = true, .record = true, .allowReuse = reuse});
  }
  static void SetOffset(ObjectRecord* point, double dh) {
    const double values[2] = {dh, 0};
    std::memcpy(PointerListData(point->data), values, sizeof values);
  }

  std::vector<ObjectRecord*> offsets;
};

TEST_F(ManyOnOneParent, TheFirstMatchInListOrderIsFoundAsTheListChanges) {
  EXPECT_EQ(Offset(c, 77, true).object, offsets[77]);
  // A second object of the same data, built without reuse, comes after the first in the list.
  const CreatedObject twin = Offset(c, 77, false);
  ASSERT_EQ(twin.status, kCreatedNew);
  EXPECT_EQ(Offset(c, 77, true).object, offsets[77]);
  // A new child is found at once by the next search, and a free object built meanwhile changes
  // nothing of c's children.
  const CreatedObject fresh = Offset(c, 1000, true);
  ASSERT_EQ(fresh.status, kCreatedNew);
  EXPECT_EQ(Offset(c, 1000, true).object, fresh.object);
  ASSERT_NE(FreePoint(5, 5), nullptr);
  EXPECT_EQ(Offset(c, 1000, true).object, fresh.object);
  // Undone, the newest child is gone: the same data builds anew.
  ASSERT_EQ(UndoOrRedo(true), kResultSuccess);
  EXPECT_EQ(Offset(c, 1000, true).status, kCreatedNew);
  EXPECT_EQ(Offset(c, 77, true).object, offsets[77]);
  // Data changed in place, told: the edited child is found by its new data.
  SetOffset(offsets[5], 5000);
  NoteObjectsChanged();
  EXPECT_EQ(Offset(c, 5000, true).object, offsets[5]);
  EXPECT_EQ(Offset(c, 5, true).status, kCreatedNew) << "nothing has the old data any more";
  // Another parent's children, then c's again.
  ObjectRecord* other = Construct(kTestOffsetPoint, {a}, nullptr, {77, 0});
  for (int i = 0; i < kChildren; ++i) ASSERT_NE(Construct(kTestOffsetPoint, {a}, nullptr, {double(-i - 1), 0}), nullptr);
  EXPECT_EQ(Offset(a, 77, true).object, other);
  EXPECT_EQ(Offset(c, 77, true).object, offsets[77]);
  EXPECT_NE(twin.object, offsets[77]);
}

// The rules read per construction, counted: building many children of one parent reads each
// child's row a bounded number of times, where looking over the parent's children anew for each
// would read every child's.
const ConstructionRules* CountedRules = nullptr;
std::uint64_t RowsRead = 0;
ConstructionRow CountedConstruction(std::int32_t index) {
  ++RowsRead;
  return CountedRules->construction(index);
}

TEST_F(ManyOnOneParent, BuildingManyChildrenOfOneParentReadsEachChildOnce) {
  ConstructionRules counting = *ActiveRules;
  counting.construction = CountedConstruction;
  CountedRules = SetConstructionRules(&counting);
  ASSERT_EQ(Offset(c, -1, true).status, kCreatedNew);  // the search looks over c's children once
  constexpr int kMore = 2000;
  RowsRead = 0;
  for (int i = 0; i < kMore; ++i) ASSERT_EQ(Offset(c, kChildren + i, true).status, kCreatedNew);
  EXPECT_LE(RowsRead, 10u * kMore);
  SetConstructionRules(CountedRules);
}

}  // namespace
