#include <gtest/gtest.h>

#include <cstring>
#include <utility>
#include <vector>

#include "core/foundation/idle_task.h"
#include "core/foundation/memory.h"
#include "core/model/documents/documents.h"
#include "core/model/graph/construction_batch.h"
#include "core/model/graph/object_creation.h"
#include "core/model/graph/object_updates.h"
#include "core/model/graph/object_visibility.h"
#include "core/model/graph/selection.h"
#include "core/model/graph/sketches.h"
#include "core/model/graph/undo_log.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/sketch_record.h"
#include "core/startup/core_state.h"
#include "core/tools/undo/undo_command.h"
#include "tests/support/abort_key_double.h"
#include "tests/support/failing_allocator.h"
#include "tests/support/page_test.h"
#include "tests/support/recording_drawing_port.h"
#include "tests/support/settable_clock.h"
#include "tests/support/sketch_invariants_check.h"
#include "tests/support/test_constructions.h"

namespace {

using Objects = std::vector<ObjectRecord*>;

class UndoSteps : public PageTest {
 protected:
  void SetUp() override {
    PageTest::SetUp();
    a = CheckedFreePoint(0, 0);
    b = CheckedFreePoint(100, 0);
  }

  // What undo and redo must give back exactly: the objects in order, hidden values, selection.
  struct State {
    Objects objects;
    std::vector<std::int16_t> hidden;
    Objects selection;
    std::uint32_t hiddenCount;
    bool operator==(const State&) const = default;
  };
  State Snapshot() const {
    State state{SketchObjects(), {}, SelectedObjects(), sketch->hiddenCount};
    for (ObjectRecord* each : state.objects) state.hidden.push_back(each->hidden);
    return state;
  }
  // Undoes and redoes the newest step, checking both sides against the states around it.
  void ExpectUndoRedoExact(const State& before, const State& after) {
    ASSERT_EQ(CheckedUndoOrRedo(true), kResultSuccess);
    EXPECT_EQ(Snapshot().objects, before.objects);
    EXPECT_EQ(Snapshot().hidden, before.hidden);
    EXPECT_EQ(Snapshot().hiddenCount, before.hiddenCount);
    ASSERT_EQ(CheckedUndoOrRedo(false), kResultSuccess);
    EXPECT_EQ(Snapshot().objects, after.objects);
    EXPECT_EQ(Snapshot().hidden, after.hidden);
    EXPECT_EQ(Snapshot().hiddenCount, after.hiddenCount);
  }

  TestConstructions constructions;
  ObjectRecord* a = nullptr;
  ObjectRecord* b = nullptr;
};

TEST_F(UndoSteps, UndoOfAConstructionRestoresTheSelectionAndRedoSelectsTheNewObject) {
  SelectObject(a);
  SelectObject(b);
  const State before = Snapshot();
  ObjectRecord* ab = CheckedConstruct(kTestSegment, {a, b});
  ASSERT_NE(ab, nullptr);
  ASSERT_EQ(CheckedUndoOrRedo(true), kResultSuccess);
  EXPECT_EQ(Snapshot(), before);
  EXPECT_FALSE(IsInSketch(ab));
  ASSERT_EQ(CheckedUndoOrRedo(false), kResultSuccess);
  EXPECT_EQ(SketchObjects(), (Objects{a, b, ab}));
  EXPECT_EQ(SelectedObjects(), (Objects{ab}));
  EXPECT_EQ(CheckedUndoOrRedo(false), kResultNothingToUndo);
}

TEST_F(UndoSteps, StepsUndoneAndRedoneInTurnGiveBackTheSameObjectsInTheSameOrder) {
  ObjectRecord* ab = CheckedConstruct(kTestSegment, {a, b});
  ObjectRecord* m = CheckedConstruct(kTestMidpoint, {ab});
  ObjectRecord* p = CheckedConstruct(kTestPerpendicular, {ab, m});
  ObjectRecord* c = CheckedFreePoint(5, 5);
  const Objects all{a, b, ab, m, p, c};
  EXPECT_EQ(SketchObjects(), all);
  for (int i = 0; i < 3; ++i) ASSERT_EQ(CheckedUndoOrRedo(true), kResultSuccess);
  EXPECT_EQ(SketchObjects(), (Objects{a, b, c}));
  EXPECT_EQ(CheckedUndoOrRedo(true), kResultNothingToUndo);
  for (int i = 0; i < 3; ++i) ASSERT_EQ(CheckedUndoOrRedo(false), kResultSuccess);
  EXPECT_EQ(SketchObjects(), all);
  // The graph works again: moving a recomputes the restored dependents.
  MovePoint(a, -100, 0);
  ObjectRecord* chain = a;
  a->chainLink = nullptr;
  EXPECT_EQ(CollectDescendants(&chain, true), 4);
}

struct BatchContext {
  ObjectRecord* a;
  ObjectRecord* b;
  ObjectRecord* made[2];
};

ObjectRecord* MakeSegmentThenMidpoint(std::int32_t index, void* context, CreationStatus* status) {
  auto* batch = static_cast<BatchContext*>(context);
  PointerList parents = 0;
  if (index == 0) {
    PointerListAppend(&parents, batch->a);
    PointerListAppend(&parents, batch->b);
  } else {
    PointerListAppend(&parents, batch->made[0]);
  }
  const std::int32_t construction = index == 0 ? kTestSegment : kTestMidpoint;
  const CreatedObject made = ConstructObject(construction, nullptr, parents, 0, {.insert = true});
  *status = made.status;
  batch->made[index] = made.object;
  return made.object;
}

// A step that made a segment and its midpoint comes back parents first.
TEST_F(UndoSteps, RedoOfABatchRestoresParentsBeforeChildren) {
  BatchContext context{a, b, {}};
  ObjectRecord* last = ConstructObjectBatch(true, false, 2, MakeSegmentThenMidpoint, UndoBatchItem, &context,
                                            kBatchNameFromSelection);
  EXPECT_TRUE(SketchInvariantsHold());
  ASSERT_EQ(last, context.made[1]);
  const Objects after{a, b, context.made[0], context.made[1]};
  EXPECT_EQ(SketchObjects(), after);
  EXPECT_EQ(SelectedObjects(), (Objects{context.made[1], context.made[0]}));
  ASSERT_EQ(CheckedUndoOrRedo(true), kResultSuccess);
  EXPECT_EQ(SketchObjects(), (Objects{a, b}));
  ASSERT_EQ(CheckedUndoOrRedo(false), kResultSuccess);
  EXPECT_EQ(SketchObjects(), after);
  EXPECT_DOUBLE_EQ(PointAt(context.made[1]).h, 50);
}

ObjectRecord* MakeOffsetImage(std::int32_t, void* context, CreationStatus* status) {
  auto* batch = static_cast<BatchContext*>(context);
  PointerList parents = 0;
  PointerListAppend(&parents, batch->a);
  const CreatedObject made = ConstructObject(kTestTranslation, nullptr, parents, 0, {.insert = true});
  *status = made.status;
  batch->made[0] = made.object;
  return made.object;
}

TEST_F(UndoSteps, ABatchThatReplacesItsPreImageHidesItWithItsOwnValueAndUndoShowsIt) {
  BatchContext context{a, b, {}};
  const State before = Snapshot();
  ASSERT_NE(ConstructObjectBatch(true, true, 1, MakeOffsetImage, UndoBatchItem, &context, kUndoNameConstruct), nullptr);
  EXPECT_TRUE(SketchInvariantsHold());
  EXPECT_EQ(a->hidden, kHiddenReplacedByImage);
  const State after = Snapshot();
  EXPECT_EQ(after.hiddenCount, 0u);
  ExpectUndoRedoExact(before, after);
  EXPECT_EQ(a->hidden, kHiddenReplacedByImage);
}

TEST_F(UndoSteps, HideAndShowStepsSwapTheHiddenValueAndTheHiddenCount) {
  ObjectRecord* ab = CheckedConstruct(kTestSegment, {a, b});
  const State shown = Snapshot();
  EXPECT_EQ(SetObjectHiddenAsStep(ab, kHiddenByUser), kResultSuccess);
  EXPECT_TRUE(SketchInvariantsHold());
  const State hidden = Snapshot();
  EXPECT_EQ(hidden.hiddenCount, 1u);
  ExpectUndoRedoExact(shown, hidden);
  EXPECT_EQ(SetObjectHiddenAsStep(ab, kShown), kResultSuccess);
  EXPECT_TRUE(SketchInvariantsHold());
  ExpectUndoRedoExact(hidden, shown);
  ASSERT_EQ(CheckedUndoOrRedo(true), kResultSuccess);
  EXPECT_EQ(SelectedObjects(), Objects{});  // an undone show leaves nothing selected
}

TEST_F(UndoSteps, DeletingTakesDependentsFirstAndCompanionsAlongAndUndoRestoresThemInPlace) {
  ObjectRecord* ab = CheckedConstruct(kTestSegment, {a, b});
  ObjectRecord* m = CheckedConstruct(kTestMidpoint, {ab});
  ObjectRecord* anchor = CheckedFreePoint(7, 7);
  ObjectRecord* companion = CheckedConstruct(kTestCompanion, {anchor});
  ObjectRecord* c = CheckedFreePoint(1, 1);
  const State before = Snapshot();

  ObjectRecord* first = nullptr;
  ObjectRecord* last = nullptr;
  ASSERT_TRUE(CollectObjectsToDelete(a, &first, &last));
  ASSERT_TRUE(CollectObjectsToDelete(companion, &first, &last));
  Objects chain;
  for (ObjectRecord* each = first; each != nullptr; each = each->chainLink) chain.push_back(each);
  EXPECT_EQ(chain, (Objects{m, ab, a, companion, anchor}));
  UndoNameSpec name{kUndoNameDelete, kUndoVariantDerived, false, nullptr};
  ASSERT_EQ(RecordObjectsUndo(&name, first, kUndoDeleted, false), kResultSuccess);
  EXPECT_TRUE(SketchInvariantsHold());
  const State after = Snapshot();
  EXPECT_EQ(after.objects, (Objects{b, c}));
  EXPECT_EQ(PointerListLength(b->children), 0);
  ExpectUndoRedoExact(before, after);
  ASSERT_EQ(CheckedUndoOrRedo(true), kResultSuccess);
  EXPECT_EQ(SketchObjects(), before.objects);
  EXPECT_EQ(PointerListLength(ab->children), 1);
}

// Undone steps are dropped by a new one: what they created is freed, what they deleted stays.
TEST_F(UndoSteps, ANewStepAfterTwoUndosFreesBothUndoneRecords) {
  ObjectRecord* ab = CheckedConstruct(kTestSegment, {a, b});
  ObjectRecord* first = nullptr;
  ObjectRecord* last = nullptr;
  ASSERT_TRUE(CollectObjectsToDelete(ab, &first, &last));
  UndoNameSpec name{kUndoNameDelete, kUndoVariantDerived, false, nullptr};
  ASSERT_EQ(RecordObjectsUndo(&name, first, kUndoDeleted, false), kResultSuccess);
  EXPECT_TRUE(SketchInvariantsHold());
  ObjectRecord* m = CheckedConstruct(kTestSegment, {b, a});
  ASSERT_NE(m, nullptr);
  ASSERT_EQ(CheckedUndoOrRedo(true), kResultSuccess);
  ASSERT_EQ(CheckedUndoOrRedo(true), kResultSuccess);
  EXPECT_EQ(SketchObjects(), (Objects{a, b, ab}));
  ObjectRecord* c = CheckedFreePoint(3, 3);
  EXPECT_EQ(SetObjectHiddenAsStep(c, kHiddenByUser), kResultSuccess);
  EXPECT_TRUE(SketchInvariantsHold());
  EXPECT_EQ(sketch->redoHead, nullptr);
  EXPECT_EQ(SketchObjects(), (Objects{a, b, ab, c}));
  EXPECT_EQ(CheckedUndoOrRedo(false), kResultNothingToUndo);
}

TEST_F(UndoSteps, UndoRecordsAreFramedByHeaderAndEndChunksWithTheirName) {
  UndoNameSpec name{kUndoNameConstruct, 5, true, "My Tool"};
  std::uint8_t* cursor = nullptr;
  UndoRecord* record = NewUndoRecord(&name, 1, sizeof(ObjectRecord*), &cursor);
  ASSERT_NE(record, nullptr);
  EXPECT_STREQ(UndoRecordNameText(record), "My Tool");
  EXPECT_EQ(UndoRecordNameId(record), kUndoNameConstruct | kUndoNameAlternate);
  EXPECT_EQ(UndoRecordVariant(record), 5);
  a->chainLink = nullptr;
  cursor = PutUndoObjectList(cursor, 1, a, kUndoReselectBoth);
  std::uint32_t word = 0;
  std::memcpy(&word, UndoRecordChunks(record), 4);
  EXPECT_EQ(word, (static_cast<std::uint32_t>(kUndoReselectBoth) << 24) | sizeof(ObjectRecord*));
  std::memcpy(&word, cursor, 4);
  EXPECT_EQ(word, 0x1D000000u);
  EXPECT_EQ(cursor + 4, reinterpret_cast<std::uint8_t*>(record) + UndoRecordSize(record));
  std::memcpy(&word, record, 4);
  EXPECT_EQ(word >> 24, kUndoHeader);
  EXPECT_EQ(CommitAndPerformUndoRecord(record), kResultSuccess);  // replayed at once: selects a
  EXPECT_EQ(SelectedObjects(), (Objects{a}));
  EXPECT_TRUE(SketchInvariantsHold());
  EXPECT_EQ(sketch->undoHead, record);
}

TEST_F(UndoSteps, AStepThatFailsToPerformIsAnsweredAndLeftOffBothLists) {
  EXPECT_EQ(SetObjectHiddenAsStep(a, kHiddenByUser), kResultSuccess);
  UndoRecord* hiding = sketch->undoHead;
  ASSERT_NE(hiding, nullptr);
  EXPECT_EQ(SetObjectHiddenAsStep(b, kHiddenByUser), kResultSuccess);
  ASSERT_EQ(CheckedUndoOrRedo(true), kResultSuccess);  // hiding b waits on the redo list
  ASSERT_NE(sketch->redoHead, nullptr);

  UndoNameSpec name{kUndoNameConstruct, kUndoVariantNone, false, nullptr};
  std::uint8_t* cursor = nullptr;
  UndoRecord* failing = NewUndoRecord(&name, 1, 0, &cursor);
  ASSERT_NE(failing, nullptr);
  PutUndoChunkHeader(cursor, 18, 0);  // no routine replays this type
  EXPECT_EQ(CommitAndPerformUndoRecord(failing), kResultDamagedUndoRecord);
  EXPECT_TRUE(SketchInvariantsHold());
  EXPECT_EQ(sketch->undoHead, hiding);
  EXPECT_EQ(sketch->redoHead, nullptr);
  EXPECT_EQ(UndoRecordNewer(hiding), nullptr);
  EXPECT_EQ(CheckedUndoOrRedo(false), kResultNothingToUndo);
  EXPECT_EQ(CheckedUndoOrRedo(true), kResultSuccess);
  EXPECT_EQ(a->hidden, kShown);
}

TEST_F(UndoSteps, AnUnknownChunkTypeStopsTheReplayAndLeavesTheHeads) {
  UndoNameSpec name{kUndoNameConstruct, kUndoVariantNone, false, nullptr};
  std::uint8_t* cursor = nullptr;
  UndoRecord* record = NewUndoRecord(&name, 1, 0, &cursor);
  ASSERT_NE(record, nullptr);
  constexpr std::uint8_t kFreeType = 28;
  PutUndoChunkHeader(cursor, kFreeType, 0);
  CommitUndoRecord(record);
  EXPECT_TRUE(SketchInvariantsHold());
  EXPECT_EQ(CheckedUndoOrRedo(true), kResultDamagedUndoRecord);
  EXPECT_EQ(sketch->undoHead, record);
  EXPECT_FALSE(RegisterUndoChunkType(kUndoCreated, nullptr, nullptr));
  const UndoReplayRoutine replay = [](bool, std::uint32_t, std::uint8_t*) { return kResultSuccess; };
  ASSERT_TRUE(RegisterUndoChunkType(kFreeType, replay, nullptr));
  // Taken, the type is refused to any other routine.
  EXPECT_FALSE(RegisterUndoChunkType(kFreeType, [](bool, std::uint32_t, std::uint8_t*) { return kResultOutOfMemory; },
                                     nullptr));
  EXPECT_EQ(CheckedUndoOrRedo(true), kResultSuccess);
  EXPECT_EQ(sketch->redoHead, record);
  EXPECT_TRUE(RegisterUndoChunkType(kFreeType, nullptr, nullptr));
}

// A chunk that fails part-way through a step: the chunks played before it are taken back, so the
// sketch is as it was and the heads stay; the next try plays the whole step.
int ReplaysToFail = 0;
TEST_F(UndoSteps, AFailingChunkTakesBackThoseBeforeItAndARetryWorks) {
  constexpr std::uint8_t kFreeType = 28;
  ASSERT_TRUE(RegisterUndoChunkType(kFreeType, [](bool, std::uint32_t, std::uint8_t*) {
    return ReplaysToFail-- > 0 ? kResultOutOfMemory : kResultSuccess;
  }, nullptr));
  // The step hid a and showed b: a hidden chunk, the failing one, a shown chunk.
  SetObjectHidden(a, kHiddenByUser);
  UndoNameSpec name{kUndoNameChange, kUndoVariantNone, false, nullptr};
  std::uint8_t* cursor = nullptr;
  UndoRecord* record = NewUndoRecord(&name, 3, 2 * kUndoHiddenEntrySize, &cursor);
  ASSERT_NE(record, nullptr);
  a->chainLink = nullptr;
  b->chainLink = nullptr;
  cursor = PutUndoObjectList(cursor, 1, a, kUndoHidden);
  cursor = PutUndoChunkHeader(cursor, kFreeType, 0);
  PutUndoObjectList(cursor, 1, b, kUndoShown);
  CommitUndoRecord(record);
  UndoRecord* const older = UndoRecordOlder(record);
  const State after = Snapshot();
  for (const bool undo : {true, false}) {
    SCOPED_TRACE(undo ? "undo" : "redo");
    const State before = Snapshot();
    ReplaysToFail = 1;
    EXPECT_EQ(CheckedUndoOrRedo(undo), kResultOutOfMemory);
    EXPECT_EQ(Snapshot().objects, before.objects);
    EXPECT_EQ(Snapshot().hidden, before.hidden);
    EXPECT_EQ(Snapshot().hiddenCount, before.hiddenCount);
    EXPECT_EQ(sketch->undoHead, undo ? record : older);
    EXPECT_TRUE(SketchInvariantsHold());
    ASSERT_EQ(CheckedUndoOrRedo(undo), kResultSuccess);
    EXPECT_EQ(a->hidden == kShown, undo);
    EXPECT_EQ(b->hidden == kShown, !undo);
    EXPECT_EQ(sketch->undoHead, undo ? older : record);
  }
  EXPECT_EQ(Snapshot().hidden, after.hidden);
  EXPECT_TRUE(RegisterUndoChunkType(kFreeType, nullptr, nullptr));
}

// A record being written is freed with its chunks released once, unless it is committed.
int PendingReleases = 0;
TEST_F(UndoSteps, APendingRecordIsReleasedOnceUnlessCommitted) {
  constexpr std::uint8_t kFreeType = 28;
  PendingReleases = 0;
  const UndoReplayRoutine replay = [](bool, std::uint32_t, std::uint8_t*) { return kResultSuccess; };
  ASSERT_TRUE(RegisterUndoChunkType(kFreeType, replay, [](std::uint32_t, std::uint8_t*, bool) { ++PendingReleases; }));
  UndoRecord* const before = sketch->undoHead;
  UndoNameSpec name{kUndoNameConstruct, kUndoVariantNone, false, nullptr};
  std::uint8_t* cursor = nullptr;
  {
    PendingUndoRecord dropped(NewUndoRecord(&name, 1, 0, &cursor));
    ASSERT_TRUE(dropped);
    PutUndoChunkHeader(cursor, kFreeType, 0);
    PendingUndoRecord moved(std::move(dropped));  // the failure path: the record goes uncommitted
  }
  EXPECT_EQ(PendingReleases, 1);
  EXPECT_EQ(sketch->undoHead, before);
  {
    PendingUndoRecord kept(NewUndoRecord(&name, 1, 0, &cursor));
    ASSERT_TRUE(kept);
    PutUndoChunkHeader(cursor, kFreeType, 0);
    CommitUndoRecord(kept.release());
  }
  EXPECT_EQ(PendingReleases, 1);
  EXPECT_NE(sketch->undoHead, before);
  EXPECT_TRUE(SketchInvariantsHold());
  EXPECT_TRUE(RegisterUndoChunkType(kFreeType, nullptr, nullptr));
}

// Saved before the oldest step, the document reads as modified once that step is purged, even
// with every step left undone; a mark on a step that stays keeps working.
TEST_F(UndoSteps, PurgingAStepDoneSinceTheSaveLeavesTheDocumentModified) {
  sketch->savedMark = nullptr;
  for (int i = 0; i < 3; ++i) ASSERT_EQ(SetObjectHiddenAsStep(a, i % 2 == 0 ? kHiddenByUser : kShown), kResultSuccess);
  UndoRecord* const newest = sketch->undoHead;
  EXPECT_GE(PurgeUndoHistory(sketch, 1), 1u);
  while (sketch->undoHead != nullptr) ASSERT_EQ(CheckedUndoOrRedo(true), kResultSuccess);
  EXPECT_TRUE(SketchHasUnsavedChanges(sketch));
  while (sketch->redoHead != nullptr) ASSERT_EQ(CheckedUndoOrRedo(false), kResultSuccess);
  // Saved now: purging older steps leaves the mark where it is.
  sketch->savedMark = newest;
  EXPECT_FALSE(SketchHasUnsavedChanges(sketch));
  EXPECT_GE(PurgeUndoHistory(sketch, 1), 1u);
  EXPECT_EQ(sketch->savedMark, newest);
  EXPECT_FALSE(SketchHasUnsavedChanges(sketch));
  ASSERT_EQ(CheckedUndoOrRedo(true), kResultSuccess);
  EXPECT_TRUE(SketchHasUnsavedChanges(sketch));
  EXPECT_TRUE(SketchInvariantsHold());
}

TEST_F(UndoSteps, PurgingTheHistoryFreesOldestFirstAndStopsAtTheAskedSize) {
  for (int i = 0; i < 4; ++i) EXPECT_EQ(SetObjectHiddenAsStep(a, i % 2 == 0 ? kHiddenByUser : kShown), kResultSuccess);
  EXPECT_TRUE(SketchInvariantsHold());
  const std::size_t one = UndoRecordSize(sketch->undoHead);
  EXPECT_GE(PurgeUndoHistory(sketch, one), one);
  EXPECT_TRUE(SketchInvariantsHold());
  int left = 0;
  for (UndoRecord* each = sketch->undoHead; each != nullptr; each = UndoRecordOlder(each)) ++left;
  EXPECT_EQ(left, 3);
  PurgeUndoHistory(sketch, 0);
  EXPECT_TRUE(SketchInvariantsHold());
  EXPECT_EQ(sketch->undoHead, nullptr);
  EXPECT_EQ(CheckedUndoOrRedo(true), kResultNothingToUndo);
}

}  // namespace

namespace {

TEST_F(UndoSteps, TheUndoAndRedoMenuTextsNameTheirSteps) {
  char text[kUndoMenuTextSize] = "Undo ^A^B";
  EXPECT_FALSE(UndoMenuItemText(text, kUndoCommandRow));
  EXPECT_STREQ(text, "Undo ^A^B");
  EXPECT_EQ(SetObjectHiddenAsStep(a, kHiddenByUser), kResultSuccess);
  EXPECT_TRUE(SketchInvariantsHold());
  ASSERT_TRUE(UndoMenuItemText(text, kUndoCommandRow));
  EXPECT_STREQ(text, "Undo Hide");
  UndoNameSpec named{kUndoNameConstruct, kUndoVariantNone, true, "Square"};
  a->chainLink = nullptr;
  ASSERT_EQ(RecordObjectsUndo(&named, a, kUndoReselectBoth, false), kResultSuccess);
  EXPECT_TRUE(SketchInvariantsHold());
  std::strcpy(text, "Undo ^A^B");
  ASSERT_TRUE(UndoMenuItemText(text, kUndoCommandRow));
  EXPECT_STREQ(text, "Undo Square Hidden");
  ASSERT_EQ(CheckedUndoOrRedo(true), kResultSuccess);
  std::strcpy(text, "Redo ^A");
  ASSERT_TRUE(UndoMenuItemText(text, 52));
  EXPECT_STREQ(text, "Redo Square");
}

}  // namespace

namespace {

int CountSteps(UndoRecord* head, bool older) {
  int count = 0;
  for (UndoRecord* each = head; each != nullptr; each = older ? UndoRecordOlder(each) : UndoRecordNewer(each)) ++count;
  return count;
}

TEST_F(UndoSteps, UndoAllReplaysEveryStepFiftyMillisecondsApartUntilEscape) {
  SettableClock clock(1000);
  RecordingDrawingPort views;
  for (int i = 0; i < 10; ++i) EXPECT_EQ(SetObjectHiddenAsStep(a, i % 2 == 0 ? kHiddenByUser : kShown), kResultSuccess);
  EXPECT_TRUE(SketchInvariantsHold());
  AbortKey = AbortKeyDouble{};
  ASSERT_EQ(UndoCommand(kUndoCommandAll), kResultSuccess);
  EXPECT_TRUE(SketchInvariantsHold());
  EXPECT_EQ(sketch->undoHead, nullptr);
  EXPECT_EQ(a->hidden, kShown);
  EXPECT_GE(clock.Now(), 1000u + 9 * 50);

  AbortKey = AbortKeyDouble{};
  AbortKey.escapeAtPoll = 12;  // during the third pause
  ASSERT_EQ(UndoCommand(kUndoCommandAll | kUndoCommandRedo), kResultSuccess);
  EXPECT_TRUE(SketchInvariantsHold());
  EXPECT_EQ(CountSteps(sketch->undoHead, true), 3);
  EXPECT_EQ(CountSteps(sketch->redoHead, false), 7);

  ASSERT_EQ(UndoCommand(0), kResultSuccess);
  EXPECT_TRUE(SketchInvariantsHold());
  EXPECT_EQ(CountSteps(sketch->undoHead, true), 2);
}

}  // namespace

namespace {

// The rules of the test constructions with every object's freeing counted.
const ConstructionRules* CountedRules = nullptr;
int ObjectsFreed = 0;

ClassRow CountingObjectClass(std::int32_t objectClass) {
  ClassRow row = CountedRules->objectClass(objectClass);
  row.destroy = [](ObjectRecord*) { ++ObjectsFreed; };
  return row;
}

// Undone steps of many objects, discarded by a new step: their objects are freed at idle.
class DiscardedUndoSteps : public UndoSteps {
 protected:
  void SetUp() override {
    UndoSteps::SetUp();
    CountedRules = ActiveRules;
    counting = *ActiveRules;
    counting.objectClass = CountingObjectClass;
    SetConstructionRules(&counting);
    ObjectsFreed = 0;
  }
  void TearDown() override {
    UndoSteps::TearDown();
    SetConstructionRules(CountedRules);
  }

  // One created step of the triples (two free points and their segment, as a paste makes them:
  // parents and children in one chunk), undone: its objects wait on the redo list.
  static int UndoneCreation(int triples) {
    ObjectRecord* first = nullptr;
    ObjectRecord* last = nullptr;
    const auto chain = [&](ObjectRecord* object) {
      object->chainLink = nullptr;
      if (last != nullptr) last->chainLink = object; else first = object;
      last = object;
    };
    for (int i = 0; i < triples; ++i) {
      ObjectRecord* p = FreePoint(i, 0);
      ObjectRecord* q = FreePoint(i, 10);
      chain(p);
      chain(q);
      PointerList parents = 0;
      EXPECT_TRUE(PointerListAppend(&parents, p) && PointerListAppend(&parents, q));
      chain(ConstructObject(kTestSegment, nullptr, parents, 0, {.insert = true, .allowReuse = false}).object);
    }
    const UndoNameSpec name{kUndoNameConstruct, kUndoVariantNone, false, nullptr};
    EXPECT_EQ(RecordObjectsUndo(&name, first, kUndoCreated, false), kResultSuccess);
    EXPECT_EQ(CheckedUndoOrRedo(true), kResultSuccess);
    return 3 * triples;
  }
  // Runs idle passes until no task is left.
  static void IdleUntilDone() {
    for (int pass = 0; pass < 1000 && RunIdleTasks(); ++pass) {
    }
  }
  // Runs idle passes until some waiting object is freed.
  static void IdleUntilSomeFreed() {
    const int before = ObjectsFreed;
    for (int pass = 0; pass < 10 && ObjectsFreed == before; ++pass) ASSERT_TRUE(RunIdleTasks());
  }
  // A new step: a is hidden, with its undo step.
  void NewStep() { EXPECT_EQ(SetObjectHiddenAsStep(a, a->hidden == kShown ? kHiddenByUser : kShown), kResultSuccess); }

  ConstructionRules counting{};
};

TEST_F(DiscardedUndoSteps, AStepOfManyObjectsIsFreedWholeAtIdleASliceAtATime) {
  const int made = UndoneCreation(1000);
  ASSERT_GT(made, static_cast<int>(kUndoObjectsFreedPerSlice));
  EXPECT_EQ(SketchObjects(), (Objects{a, b}));
  NewStep();
  EXPECT_EQ(ObjectsFreed, 0);  // the new step frees nothing itself
  EXPECT_EQ(sketch->redoHead, nullptr);
  EXPECT_EQ(CheckedUndoOrRedo(false), kResultNothingToUndo);
  EXPECT_TRUE(SketchInvariantsHold());
  // More urgent tasks (the menus' refresh) may take the first pass.
  IdleUntilSomeFreed();
  EXPECT_EQ(ObjectsFreed, static_cast<int>(kUndoObjectsFreedPerSlice));
  IdleUntilDone();
  EXPECT_EQ(ObjectsFreed, made);
  EXPECT_TRUE(SketchInvariantsHold());
  // The new step is whole: undone and redone, the sketch keeps its two points.
  ASSERT_EQ(CheckedUndoOrRedo(true), kResultSuccess);
  EXPECT_EQ(a->hidden, kShown);
  ASSERT_EQ(CheckedUndoOrRedo(false), kResultSuccess);
  EXPECT_EQ(SketchObjects(), (Objects{a, b}));
}

// The front sketch's change still to be painted goes first: a pass that finds one leaves its
// slice to the next pass, which frees it even when a paint is due again.
TEST_F(DiscardedUndoSteps, APassLeavesItsSliceToTheNextWhenAChangeWaitsToBePainted) {
  SketchRecord* const front = FrontSketch;
  FrontSketch = sketch;
  const int made = UndoneCreation(3000);
  ASSERT_GT(made, static_cast<int>(4 * kUndoObjectsFreedPerSlice));
  NewStep();
  IdleUntilSomeFreed();
  ASSERT_EQ(ObjectsFreed, static_cast<int>(kUndoObjectsFreedPerSlice));
  for (const int expected : {1, 2, 2, 3}) {
    sketch->updateRect = ShortRect{0, 0, 10, 10};  // as a command leaves it, until the pass paints
    ASSERT_TRUE(RunIdleTasks());
    EXPECT_EQ(ObjectsFreed, expected * static_cast<int>(kUndoObjectsFreedPerSlice));
  }
  // With nothing to paint every pass frees a slice.
  sketch->updateRect = kEmptyShortRect;
  ASSERT_TRUE(RunIdleTasks());
  EXPECT_EQ(ObjectsFreed, 4 * static_cast<int>(kUndoObjectsFreedPerSlice));
  IdleUntilDone();
  EXPECT_EQ(ObjectsFreed, made);
  EXPECT_TRUE(SketchInvariantsHold());
  FrontSketch = front;
}

TEST_F(DiscardedUndoSteps, AStepOfFewObjectsIsFreedByTheNewStep) {
  for (const int triples : {1, static_cast<int>(kUndoObjectsFreedPerSlice / 3)}) {
    ObjectsFreed = 0;
    const int made = UndoneCreation(triples);
    NewStep();
    EXPECT_EQ(ObjectsFreed, made) << triples;
    EXPECT_FALSE(RunIdleTasks()) << triples;
  }
}

TEST_F(DiscardedUndoSteps, ASecondDiscardFreesWhatTheFirstLeftBeforeItsOwnWait) {
  const int first = UndoneCreation(1000);
  NewStep();
  IdleUntilSomeFreed();
  ASSERT_GT(ObjectsFreed, 0);
  ASSERT_LT(ObjectsFreed, first);
  // A step recorded with nothing to discard leaves the wait as it is.
  ObjectRecord* c = CheckedFreePoint(5, 5);
  EXPECT_EQ(SetObjectHiddenAsStep(c, kHiddenByUser), kResultSuccess);
  EXPECT_LT(ObjectsFreed, first);
  const int second = UndoneCreation(1000);
  NewStep();
  EXPECT_EQ(ObjectsFreed, first);
  EXPECT_TRUE(SketchInvariantsHold());
  IdleUntilDone();
  EXPECT_EQ(ObjectsFreed, first + second);
  EXPECT_EQ(SketchObjects(), (Objects{a, b, c}));
}

TEST_F(DiscardedUndoSteps, FreeingTheDocumentFreesWhatWaits) {
  const int made = UndoneCreation(1000);
  NewStep();
  IdleUntilSomeFreed();
  SetCurrentSketch(nullptr, nullptr);
  FreeDocumentRecord(document);
  document = nullptr;
  EXPECT_EQ(ObjectsFreed, made + 2);  // the waiting objects, then a and b
  EXPECT_FALSE(RunIdleTasks());
}

TEST_F(DiscardedUndoSteps, PurgingTheHistoryFreesWhatWaits) {
  const int made = UndoneCreation(1000);
  NewStep();
  PurgeUndoHistory(sketch, 0);
  EXPECT_EQ(ObjectsFreed, made);
  EXPECT_FALSE(RunIdleTasks());
  EXPECT_EQ(sketch->undoHead, nullptr);
  EXPECT_TRUE(SketchInvariantsHold());
}

// Each test starts from a reset core: what waits is freed by the reset, while the sketch that
// holds it is whole.
TEST_F(DiscardedUndoSteps, TheCoreResetFreesWhatWaits) {
  const int made = UndoneCreation(1000);
  NewStep();
  SetCurrentSketch(nullptr, nullptr);  // the page keeps its pool, which the reset forgets
  ResetCoreState();
  EXPECT_EQ(ObjectsFreed, made);
  // The fixture's rules and page again, for the rest of the test and its end.
  SetConstructionRules(&counting);
  SetCurrentSketch(sketch, nullptr);
  EXPECT_TRUE(SketchInvariantsHold());
  EXPECT_EQ(SketchObjects(), (Objects{a, b}));
  const int again = UndoneCreation(1000);
  NewStep();
  IdleUntilDone();
  EXPECT_EQ(ObjectsFreed, made + again);
}

// Low memory, found as the cushion is made again before a command, frees what waits at once.
TEST_F(DiscardedUndoSteps, LowMemoryFreesWhatWaits) {
  const int made = UndoneCreation(1000);
  NewStep();
  FailingAllocator allocator;  // the cushion is given up
  allocator.FailFromRequest(1);
  EXPECT_TRUE(RestoreMemoryCushion());
  allocator.Heal();
  EXPECT_EQ(ObjectsFreed, made);
  EXPECT_FALSE(RunIdleTasks());
  EXPECT_TRUE(SketchInvariantsHold());
}

// The new step finds no memory for its record: it is refused, the undone step stays on the redo
// list whole and comes back; with a discard waiting, the wait goes on and finishes.
TEST_F(DiscardedUndoSteps, ANewStepWithoutMemoryDiscardsNothing) {
  const int made = UndoneCreation(1000);
  const Objects before = SketchObjects();
  UndoRecord* redo = sketch->redoHead;
  a->chainLink = nullptr;
  const UndoNameSpec name{kUndoNameHide, kUndoVariantDerived, false, nullptr};
  {
    FailingAllocator allocator;
    allocator.FailFromRequest(1);
    EXPECT_EQ(RecordObjectsUndo(&name, a, kUndoHidden, true), kResultOutOfMemory);
  }
  EXPECT_EQ(ObjectsFreed, 0);
  EXPECT_EQ(sketch->redoHead, redo);
  EXPECT_EQ(SketchObjects(), before);
  EXPECT_FALSE(RunIdleTasks());
  ASSERT_EQ(CheckedUndoOrRedo(false), kResultSuccess);
  EXPECT_EQ(SketchObjects().size(), before.size() + made);
  ASSERT_EQ(CheckedUndoOrRedo(true), kResultSuccess);
  NewStep();
  IdleUntilSomeFreed();
  {
    FailingAllocator allocator;
    allocator.FailFromRequest(1);
    EXPECT_EQ(RecordObjectsUndo(&name, a, kUndoHidden, true), kResultOutOfMemory);
  }
  EXPECT_LT(ObjectsFreed, made);
  IdleUntilDone();
  EXPECT_EQ(ObjectsFreed, made);
  EXPECT_TRUE(SketchInvariantsHold());
}

}  // namespace
