/*
 * Proves that the invariant checker accepts a sound sketch and names the first thing wrong in a
 * damaged one. The main case walks a table: each entry damages the fixture's small sketch
 * directly, compares the report with an expected text, and repairs the damage before the next
 * entry runs. The damage covers the object list, drawing rings, parent and child lists, the
 * pointer list pool and the selection. Since all entries share one sketch, every repair has to
 * restore it exactly.
 */
#include "core/model/graph/sketch_invariants.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "core/foundation/pointer_list.h"
#include "core/model/documents/documents.h"
#include "core/model/graph/object_membership.h"
#include "core/model/graph/selection.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/sketch_record.h"
#include "tests/support/page_test.h"
#include "tests/support/test_constructions.h"

namespace {

// A page with two free points a and b, their segment ab and its midpoint m, in that list order,
// with a selected.
class SketchInvariants : public PageTest {
 public:  // the cases below reach the fixture through a reference
  // The build order fixes the numbers in the expected reports: a is object 0, b is 1, ab is 2 and
  // m is 3. Selecting a gives the selection cases one real entry to work against.
  void SetUp() override {
    PageTest::SetUp();
    a = FreePoint(0, 0);
    b = FreePoint(100, 0);
    ab = Construct(kTestSegment, {a, b});
    m = Construct(kTestMidpoint, {ab});
    ASSERT_NE(m, nullptr);
    SelectObject(a);
  }

  // Moves ab after m in the object list, or back.
  void SwapSegmentAndMidpoint(bool back) {
    // Works only while ab and m are the last two objects and b stands before them. Swapping gives
    // a, b, m, ab, so m at 2 precedes its parent ab at 3; both link directions and lastObject are
    // kept right, leaving the dependency order as the sole fault.
    ObjectRecord* first = back ? m : ab;
    ObjectRecord* second = back ? ab : m;
    b->next = second;
    second->previous = b;
    second->next = first;
    first->previous = second;
    first->next = nullptr;
    sketch->lastObject = first;
  }

  TestConstructions constructions;
  ObjectRecord* a = nullptr;
  ObjectRecord* b = nullptr;
  ObjectRecord* ab = nullptr;
  ObjectRecord* m = nullptr;
  // These three carry what a breaking step saw over to the steps that follow it, as the lambdas in
  // the table capture nothing.
  PointerList freedList = 0;
  PointerListPool* pool = nullptr;
  PoolWord firstFree = 0;
};

TEST_F(SketchInvariants, ASoundSketchHolds) {
  const SketchInvariantReport report = CheckSketchInvariants();
  EXPECT_TRUE(report.holds) << report.firstBroken;
  EXPECT_STREQ(report.firstBroken, "");
}

// Each case breaks one invariant by hand, expects the report to name it, and mends it again so
// that the sketch can be freed.
TEST_F(SketchInvariants, EachBrokenInvariantIsReported) {
  using Step = std::function<void(SketchInvariants&)>;
  // The steps take the fixture as an argument, so they can be written without captures. The text
  // in reported need only occur somewhere in the report, which may put more around it.
  struct Case {
    const char* what;
    Step breakIt;
    Step mendIt;
    const char* reported;
  };
  // A fault is reported where the walk meets it, not where it was planted: with m's previous link
  // wrong, the report names object 2, ab, whose next object is m. In the unlisted link case b gets
  // a null link, which reads as the end of a selection chain, so a and b make 2 linked objects
  // against 1 selected.
  const Case cases[] = {
      {"a previous link", [](auto& t) { t.m->previous = t.a; }, [](auto& t) { t.m->previous = t.ab; },
       "object 2: the next object's previous link is not this object"},
      {"the last object", [](auto& t) { t.sketch->lastObject = t.ab; }, [](auto& t) { t.sketch->lastObject = t.m; },
       "object 3: the list ends before the sketch's last object"},
      {"a cycle in the list", [](auto& t) { t.m->next = t.a; }, [](auto& t) { t.m->next = nullptr; },
       "the object list runs in a cycle"},
      {"a ring link", [](auto& t) { t.a->ringNext->ringPrevious = t.a->ringNext; },
       [](auto& t) { t.a->ringNext->ringPrevious = t.a; }, "the next entry's previous link is not this entry"},
      {"ring membership", [](auto& t) { RemoveFromDrawLayer(t.ab); }, [](auto& t) { InsertInDrawLayer(t.ab); },
       "object 2: the object of a drawing layer is in no ring"},
      {"a child missing from its parent", [](auto& t) { PointerListRemove(t.a->children, t.ab, true); },
       [](auto& t) { PointerListAppend(&t.a->children, t.ab); },
       "object 2: parent 0 does not list it as a child as often as it lists the parent"},
      {"a child that does not name the parent", [](auto& t) { PointerListAppend(&t.b->children, t.m); },
       [](auto& t) { PointerListRemove(t.b->children, t.m, true); },
       "object 1: child 1 does not list it as a parent as often as it lists the child"},
      {"dependency order", [](auto& t) { t.SwapSegmentAndMidpoint(false); },
       [](auto& t) { t.SwapSegmentAndMidpoint(true); }, "object 2: parent 0 comes after its child"},
      {"a list outside the pool", [](auto& t) { t.ab->data = 0x7FFFFFF0; }, [](auto& t) { t.ab->data = 0; },
       "object 2, data list: the list lies outside the pool"},
      {"a list already freed",
       [](auto& t) {
         PointerListNew(2, 0, &t.freedList);
         // The handle is copied first because PointerListFree receives the address of freedList
         // and may change it; the copy still names the freed block.
         const PointerList stale = t.freedList;
         PointerListFree(&t.freedList);
         t.ab->data = stale;
       },
       [](auto& t) { t.ab->data = 0; }, "object 2, data list: the list overlaps a free block"},
      {"the pool's free lists",
       [](auto& t) {
         t.pool = CurrentPointerListPool();
         t.firstFree = t.pool->words[2];
         // Inverting the word changes every bit, so it disagrees with the lists whatever it held
         // before.
         t.pool->words[2] = ~t.firstFree;
       },
       [](auto& t) { t.pool->words[2] = t.firstFree; }, "pool: the map of size classes disagrees with their lists"},
      {"an unlisted selection link", [](auto& t) { t.b->selectionLink = nullptr; },
       [](auto& t) { t.b->selectionLink = kNotLinked; },
       "2 objects of the sketch carry a selection link, the selection holds 1"},
      {"a cycle in the selection", [](auto& t) { t.a->selectionLink = t.a; },
       [](auto& t) { t.a->selectionLink = nullptr; }, "the selection runs in a cycle"},
      {"a selected object outside the sketch",
       [](auto& t) {
         RemoveObjectFromSketch(t.m);
         // m is put at the head of the chain by hand, so the selection runs m, a and the stray
         // object is entry 0.
         t.m->selectionLink = t.sketch->selectionHead;
         t.sketch->selectionHead = t.m;
       },
       [](auto& t) {
         // The head must be taken back from m's link before that link is overwritten, or the way
         // to a is lost. m was the last object, so inserting it at the end restores the original
         // order.
         t.sketch->selectionHead = t.m->selectionLink;
         t.m->selectionLink = kNotLinked;
         InsertObjectInSketch(t.m, kInsertAtEnd);
       },
       "selection entry 0: a selected object is not in the sketch"},
  };
  for (const Case& each : cases) {
    SCOPED_TRACE(each.what);
    // Checked before each break, so that damage left over from an earlier case is not blamed on
    // this one.
    ASSERT_TRUE(CheckSketchInvariants().holds);
    each.breakIt(*this);
    const SketchInvariantReport report = CheckSketchInvariants();
    // These expectations do not end the test when they fail, so the repair below still runs.
    EXPECT_FALSE(report.holds);
    EXPECT_NE(std::string(report.firstBroken).find(each.reported), std::string::npos) << report.firstBroken;
    each.mendIt(*this);
    const SketchInvariantReport mended = CheckSketchInvariants();
    // A failed repair ends the loop, because each later case would report the old damage instead
    // of its own.
    ASSERT_TRUE(mended.holds) << mended.firstBroken;
  }
}

// Having no sketch counts as a failure, so a caller cannot take a check that looked at nothing for
// a pass.
TEST_F(SketchInvariants, ThereIsNothingToCheckWithoutACurrentSketch) {
  SetCurrentSketch(nullptr, nullptr);
  const SketchInvariantReport report = CheckSketchInvariants();
  EXPECT_FALSE(report.holds);
  EXPECT_STREQ(report.firstBroken, "there is no current sketch");
}

}  // namespace
