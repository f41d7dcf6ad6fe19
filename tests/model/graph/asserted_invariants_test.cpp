// The invariants the core asserts stop a test build where they break, naming the condition: a
// pointer list's count past its room (set, or made so) or a handle that names no list, an undo
// record whose chunk runs past its end, a stream put back at a position past its data, a selected object taken out of the sketch, an object of no sketch selected, a
// child put in the sketch while a parent of it is not.
#include <gtest/gtest.h>

#include <functional>

#include "core/files/streams.h"
#include "core/model/documents/documents.h"
#include "core/model/graph/object_membership.h"
#include "core/model/graph/selection.h"
#include "core/model/graph/undo_log.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/object_record.h"
#include "tests/support/page_test.h"
#include "tests/support/sketch_invariants_check.h"
#include "tests/support/test_constructions.h"

namespace {

class AssertedInvariants : public PageTest {
 protected:
  void SetUp() override {
#if !defined(FIGURETTE_ASSERTIONS)
    GTEST_SKIP() << "this build checks no assertion";
#endif
    PageTest::SetUp();
    point = CheckedFreePoint(10, 20);
  }

 public:
  ObjectRecord* point = nullptr;
};

TEST_F(AssertedInvariants, EachBreakStopsTheProgramNamingTheCondition) {
  struct Case {
    const char* what;
    std::function<void(AssertedInvariants&)> breakIt;
    const char* condition;  // a piece of the condition's text that the message names
  };
  const Case cases[] = {
      {"a count past the list's room",
       [](auto&) {
         PointerList list = 0;
         ASSERT_TRUE(PointerListNew(2, 0, &list));
         PointerListSetCount(list, 40);
       },
       "count <= BlockCapacity"},
      {"a list made with a count past its room",
       [](auto&) {
         PointerList list = 0;
         (void)PointerListNew(2, 40, &list);
       },
       "count <= capacity"},
      {"a handle that names no list", [](auto&) { (void)PointerListLength(3); }, "IsListBlock"},
      {"an undo chunk that runs past its record",
       [](auto&) {
         const UndoNameSpec name{kUndoNameConstruct, kUndoVariantNone, false, nullptr};
         std::uint8_t* cursor = nullptr;
         UndoRecord* record = NewUndoRecord(&name, 1, 0, &cursor);
         ASSERT_NE(record, nullptr);
         PutUndoChunkHeader(cursor, 18, 64);
         FreeUndoRecord(record, false, nullptr);
       },
       "length <= end"},
      {"a stream put back past the end of its data",
       [](auto&) {
         static std::uint8_t bytes[8] = {};
         StreamHandle stream = 0;
         ASSERT_TRUE(StreamsInit());
         ASSERT_EQ(StreamOpenMemoryBlock(bytes, sizeof bytes, &stream), kResultSuccess);
         StreamRestore(FindStreamSlot(stream), 12, sizeof bytes);
       },
       "PositionWithinSize"},
      {"a selected object taken out of the sketch",
       [](auto& t) {
         SelectObject(t.point);
         RemoveObjectFromSketch(t.point);
       },
       "!IsSelected"},
      {"an object of no sketch selected",
       [](auto&) {
         ObjectRecord loose{};
         loose.previous = kNotLinked;
         loose.next = kNotLinked;
         loose.selectionLink = kNotLinked;
         SelectObject(&loose);
       },
       "IsInSketch"},
      {"a child put in the sketch while its parent is out of it",
       [](auto& t) {
         ObjectRecord* child = CheckedFreePoint(30, 40);
         RemoveObjectFromSketch(child);
         RemoveObjectFromSketch(t.point);
         ASSERT_TRUE(PointerListNew(1, 0, &child->parents));
         ASSERT_TRUE(PointerListAppend(&child->parents, t.point));
         InsertObjectInSketch(child, kInsertAtEnd);
       },
       "IsInSketch.ObjectParent"},
  };
  for (const Case& each : cases) {
    EXPECT_DEATH(each.breakIt(*this), std::string("the condition .*") + each.condition + ".* does not hold")
        << each.what;
  }
  // Unbroken, the same calls go through.
  SelectObject(point);
  DeselectObject(point);
  RemoveObjectFromSketch(point);
  InsertObjectInSketch(point, kInsertAtEnd);
  EXPECT_TRUE(SketchInvariantsHold());
}

}  // namespace
