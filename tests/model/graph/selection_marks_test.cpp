/*
 * Checks what a sketch records about its selected objects, its marked objects and the stamps by
 * which caches recognise it. Every case starts from three points and two segments on one page,
 * calls the graph functions on the current sketch, then reads the outcome from the sketch's own
 * fields and the objects' links and bits. Selected objects are chained newest first through
 * selectionLink. Marks sit in slots numbered by role; some slots stand for a group of roles and
 * count as set only once the group is complete.
 */
#include <gtest/gtest.h>

#include <vector>

#include "core/model/documents/documents.h"
#include "core/model/graph/marks.h"
#include "core/model/graph/object_visibility.h"
#include "core/model/graph/selection.h"
#include "core/model/graph/undo_log.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/sketch_record.h"
#include "tests/support/mark_flash_double.h"
#include "tests/support/page_test.h"
#include "tests/support/test_constructions.h"

namespace {

using Objects = std::vector<ObjectRecord*>;

class SelectionAndMarks : public PageTest {
 protected:
  // The two segments share the end a, which later cases use both as a center and as the vertex of
  // an angle.
  void SetUp() override {
    PageTest::SetUp();
    a = FreePoint(0, 0);
    b = FreePoint(100, 0);
    c = FreePoint(0, 100);
    ab = Construct(kTestSegment, {a, b});
    ac = Construct(kTestSegment, {a, c});
  }
  // An object of the given category for the mark roles that want measurements.
  ObjectRecord* Value(std::int32_t category) {
    // A plain free point with its category overwritten is enough, since the mark roles judge it by
    // that number. The cast keeps eight bits, so category must lie between 0 and 255.
    ObjectRecord* value = FreePoint(0, 0);
    value->category = static_cast<std::uint8_t>(category);
    return value;
  }
  MarkSlot& Slot(int role) { return sketch->marks.roles[role]; }

  TestConstructions constructions;
  ObjectRecord *a = nullptr, *b = nullptr, *c = nullptr, *ab = nullptr, *ac = nullptr;
};

// What caches key on a sketch (the menus' selection summary, the locus search, paste places)
// must not take a new sketch for one freed before it: no stamp is ever given twice.
TEST_F(SelectionAndMarks, SketchStampsAreNeverSharedByTwoSketches) {
  const std::uint32_t firstSerial = sketch->serial;
  const std::uint32_t firstCounter = sketch->selectionCounter;
  auto [otherDocument, other] = NewDocumentWithPage();
  EXPECT_NE(other->serial, firstSerial);
  EXPECT_NE(other->selectionCounter, firstCounter);
  // Serials and selection counters must not collide with each other either, so the two stamps of
  // one sketch differ too.
  EXPECT_NE(other->serial, other->selectionCounter);
  // A selection change in one sketch gives it a stamp the other never had.
  SetCurrentSketch(sketch, nullptr);
  SelectObject(a);
  EXPECT_GT(sketch->selectionCounter, other->selectionCounter);
  EXPECT_GT(sketch->selectionCounter, other->serial);
  FreeDocumentRecord(otherDocument);
  auto [thirdDocument, third] = NewDocumentWithPage();
  // The third sketch may land in the memory just freed, so its address proves nothing; its serial
  // has to lie above the stamp that selecting a produced.
  EXPECT_GT(third->serial, sketch->selectionCounter);
  FreeDocumentRecord(thirdDocument);
  SetCurrentSketch(sketch, nullptr);
}

TEST_F(SelectionAndMarks, SelectionKeepsOrderCountsChangesAndConvertsToLists) {
  const std::uint32_t counter = sketch->selectionCounter;
  // A successful selection returns a nonzero number by kind of object, 11 for a point and 6 for a
  // segment; 11 is also the index at which layerLastSelected holds the latest point.
  EXPECT_EQ(SelectObject(a), 11);
  EXPECT_EQ(SelectObject(ab), 6);
  EXPECT_EQ(SelectObject(a), 0);  // already selected: nothing changes
  // Three calls but two real changes, so the counter moves by 2 and not by 3.
  EXPECT_EQ(sketch->selectionCounter, counter + 2);
  SelectObject(c);
  EXPECT_EQ(SelectedObjects(), (Objects{c, ab, a}));
  EXPECT_EQ(sketch->layerLastSelected[11], c);

  std::uint32_t count = 0;
  PointerList list = 0;
  // The list reverses the selection chain: c, ab, a becomes a, ab, c. The caller owns it and has
  // to free it.
  ASSERT_TRUE(SelectionToPointerList(&count, &list, 1));
  EXPECT_EQ(count, 3u);
  EXPECT_EQ(PointerListAt(list, 0), a);  // oldest first
  EXPECT_EQ(PointerListAt(list, 2), c);
  PointerListFree(&list);

  DeselectObject(ab);
  EXPECT_EQ(SelectedObjects(), (Objects{c, a}));
  // kNotLinked, not null, means unselected: the oldest selected object ends the chain with a null
  // link and is still selected.
  EXPECT_EQ(ab->selectionLink, kNotLinked);
  EXPECT_EQ(ChainSelection(), c);
  EXPECT_EQ(c->chainLink, a);
  DeselectAll();
  EXPECT_EQ(SelectedObjects(), Objects{});
  EXPECT_EQ(sketch->layerLastSelected[11], nullptr);
  EXPECT_EQ(a->selectionLink, kNotLinked);
}

TEST_F(SelectionAndMarks, AnEmptySelectionGivesNoListOrAListOfTheExtraCapacity) {
  // The nonzero starting values show that the call itself writes the zeros on an empty selection,
  // which counts as success.
  std::uint32_t count = 9;
  PointerList list = 7;
  ASSERT_TRUE(SelectionToPointerList(&count, &list, 0));
  EXPECT_EQ(count, 0u);
  EXPECT_EQ(list, 0u);
  ASSERT_TRUE(SelectionToPointerList(&count, &list, 2));
  ASSERT_NE(list, 0u);
  EXPECT_EQ(PointerListLength(list), 0);
  PointerListFree(&list);
}

// The last argument of SetMarkedRole asks for the flash that LastMarkFlash records. Roles 12 and
// 13 are the members of the group in slot 11; marking ab and then ac completes it, and only then
// do the rival ratios in slots 10 and 15 give way.
TEST_F(SelectionAndMarks, MarksRefuseTheWrongCategoryAndCompleteGroups) {
  EXPECT_FALSE(SetMarkedRole(0, ab, false));  // a segment is no center
  EXPECT_EQ(Slot(0).object, nullptr);
  EXPECT_TRUE(SetMarkedRole(0, a, true));
  EXPECT_EQ(Slot(0).state, kMarkSet);
  EXPECT_NE(a->markBits & kMarkedBit, 0u);
  EXPECT_EQ(LastMarkFlash.role, 0);

  // A ratio of two segments clears a marked ratio of points and a marked ratio measurement.
  ObjectRecord* ratio = Value(46);
  ASSERT_TRUE(SetMarkedRole(10, ratio, false));
  ASSERT_TRUE(SetMarkedRole(15, a, false));
  ASSERT_TRUE(SetMarkedRole(12, ab, false));
  EXPECT_EQ(Slot(11).state, kMarkEmpty);  // incomplete until its last role
  ASSERT_TRUE(SetMarkedRole(13, ac, true));
  EXPECT_EQ(Slot(11).state, kMarkSet);
  EXPECT_EQ(Slot(11).object, ab);
  EXPECT_EQ(Slot(10).object, nullptr);
  EXPECT_EQ(Slot(15).object, nullptr);
  EXPECT_EQ(ratio->markBits & kMarkedBit, 0u);
  // The flash runs through slots 11, 12 and 13 in turn, so ab comes twice: once for the group and
  // once as its first member.
  EXPECT_EQ(LastMarkFlash.objects, (Objects{ab, ab, ac}));
  EXPECT_EQ(sketch->transformSettings.values[10].value.integer, 1);
}

TEST_F(SelectionAndMarks, AnAngleMeasurementClearsAThreePointAngleButNotRatios) {
  // Roles 6, 7 and 8 form the group of slot 5, with a as the vertex in role 7. The same point b
  // may fill both outer roles.
  for (int role : {6, 7, 8}) ASSERT_TRUE(SetMarkedRole(role, role == 7 ? a : b, false));
  EXPECT_EQ(Slot(5).state, kMarkSet);
  ASSERT_TRUE(SetMarkedRole(12, ab, false));
  ASSERT_TRUE(SetMarkedRole(13, ac, false));
  ObjectRecord* angle = Value(44);
  ASSERT_TRUE(SetMarkedRole(9, angle, false));
  for (int role : {5, 6, 7, 8}) EXPECT_EQ(Slot(role).state, kMarkEmpty) << role;
  EXPECT_EQ(Slot(11).state, kMarkSet);
  EXPECT_EQ(Slot(9).object, angle);
}

TEST_F(SelectionAndMarks, DistancesKeepTheLastTwoMarkedAndFlagRolesCount) {
  ObjectRecord* d1 = Value(43);
  ObjectRecord* d2 = Value(43);
  ObjectRecord* d3 = Value(43);
  // Each new distance goes into slot 19 and moves the earlier one down to slot 18. After d1, d2
  // and d3 the slots hold d2 and d3, and d1 has lost its marked bit.
  for (ObjectRecord* d : {d1, d2, d3}) ASSERT_TRUE(SetMarkedRole(19, d, false));
  EXPECT_EQ(Slot(18).object, d2);
  EXPECT_EQ(Slot(19).object, d3);
  EXPECT_EQ(d1->markBits & kMarkedBit, 0u);

  // Role 22 flags any number of objects instead of holding one in a slot; marking a twice still
  // counts it once, so a, a, b gives 2.
  EXPECT_TRUE(SetMarkedRole(22, a, false));
  EXPECT_TRUE(SetMarkedRole(22, a, false));
  EXPECT_TRUE(SetMarkedRole(22, b, false));
  EXPECT_EQ(CountMarkedRole(22), 2u);
  EXPECT_TRUE(HasMarkFlag(22, a));
  UnmarkRole(22);
  EXPECT_EQ(CountMarkedRole(22), 0u);
  EXPECT_FALSE(HasMarkFlag(22, b));
}

TEST_F(SelectionAndMarks, AVertexThatIsAlsoTheCenterKeepsItsMarkWhenTheCenterIsCleared) {
  ASSERT_TRUE(SetMarkedRole(0, a, false));
  for (int role : {6, 7, 8}) ASSERT_TRUE(SetMarkedRole(role, role == 7 ? a : b, false));
  // The marked bit is shared by all roles of an object, so clearing role 0 may drop it only if no
  // other role still holds a. Here role 7 does.
  ClearMarkedRole(&sketch->marks, 0, a);
  EXPECT_NE(a->markBits & kMarkedBit, 0u);
  EXPECT_EQ(MarkedPointFromRole(5, 0), a);
  EXPECT_EQ(MarkedPointFromRole(0, 0), nullptr);
}

TEST_F(SelectionAndMarks, MarksFollowTheirObjectOutOfTheSketchAndBack) {
  // Constructing m is the newest undo step, as marking adds none, so the undo below takes out
  // exactly m.
  ObjectRecord* m = Construct(kTestMidpoint, {ab});
  ASSERT_TRUE(SetMarkedRole(0, m, false));
  ASSERT_TRUE(SetMarkedRole(23, m, false));
  ASSERT_EQ(UndoOrRedo(true), kResultSuccess);  // m leaves for undo
  // The slot keeps its pointer while m is out and only its state changes, which lets redo restore
  // the mark. The flag role 23 does not count an object that is out.
  EXPECT_EQ(Slot(0).object, m);
  EXPECT_EQ(Slot(0).state, kMarkOutForUndo);
  EXPECT_EQ(CountMarkedRole(23), 0u);
  ASSERT_EQ(UndoOrRedo(false), kResultSuccess);
  EXPECT_EQ(Slot(0).state, kMarkSet);

  SelectObject(m);
  DeleteSketchObject(m, true, true);  // deletion empties its slots and the selection
  EXPECT_EQ(Slot(0).object, nullptr);
  EXPECT_EQ(SelectedObjects(), Objects{});
}

}  // namespace
