/*
 * Checks what drag analysis works out for a set of dragged objects: a move list of what shifts
 * with the pointer and an update plan of what to process on each step. The tests build small
 * constructions in a fixture sketch, link the dragged objects through chainLink, run
 * AnalyzeMotionDependencies and read both results as arrays ended by a null object. Several then
 * replay the plan with ApplyUpdatePlan and count recomputations per object. Parents must come
 * before children in the plan, and the motionScratch fields that the analysis borrows must be null
 * again afterwards, also when memory runs out.
 */
#include "core/model/graph/motion_analysis.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <iterator>
#include <map>
#include <random>
#include <set>
#include <utility>
#include <vector>

#include "core/foundation/memory.h"
#include "core/model/drawing/sketch_extents.h"
#include "core/model/graph/object_updates.h"
#include "core/model/sketch/object_record.h"
#include "core/model/sketch/sketch_record.h"
#include "tests/support/drawing_sketch.h"
#include "tests/support/failing_allocator.h"
#include "tests/support/recording_drawing_port.h"
#include "tests/support/sketch_invariants_check.h"

namespace {

using Entry = std::pair<ObjectRecord*, std::uint16_t>;
using Entries = std::vector<Entry>;

// Links the roots through their own chainLink fields in the order given and returns the first, or
// null for an empty list. The link lives in the object, so chaining an object again overwrites its
// earlier chain.
ObjectRecord* Chain(std::initializer_list<ObjectRecord*> roots) {
  ObjectRecord* head = nullptr;
  // Goes from the back, so that the object to link to is already known. The iterator starts one
  // past the end and is therefore stepped down before it is read.
  for (auto it = roots.end(); it != roots.begin();) {
    --it;
    (*it)->chainLink = head;
    head = *it;
  }
  return head;
}

// The outcome of one analysis, freed with it.
struct Analysis {
  // Becomes 1 on success. The tests compare with 1 rather than test for nonzero.
  std::int32_t ok = 0;
  MoveRecord* moves = nullptr;
  UpdatePlanEntry* plan = nullptr;

  Analysis() = default;
  // Both arrays belong to this object, so a copy would free them a second time.
  Analysis(const Analysis&) = delete;
  Analysis& operator=(const Analysis&) = delete;
  ~Analysis() {
    FreeCoreMemory(moves);
    FreeCoreMemory(plan);
  }

  // Copies the plan up to its end marker, so that a test can compare it whole. A failed or unused
  // analysis has a null plan and gives an empty list, just as a plan holding the end marker alone
  // does.
  Entries Plan() const {
    Entries entries;
    for (const UpdatePlanEntry* entry = plan; entry != nullptr && entry->object != nullptr; ++entry) {
      entries.emplace_back(entry->object, entry->flags);
    }
    return entries;
  }
  std::vector<MoveRecord> Moves() const {
    std::vector<MoveRecord> records;
    for (const MoveRecord* move = moves; move != nullptr && move->object != nullptr; ++move) records.push_back(*move);
    return records;
  }
};

// Meant for a fresh Analysis: a second run on the same one would overwrite its two pointers and
// lose the arrays they own.
void Analyze(Analysis* analysis, std::initializer_list<ObjectRecord*> roots, std::int32_t mode = kDragTranslate) {
  analysis->ok = AnalyzeMotionDependencies(Chain(roots), mode, &analysis->moves, &analysis->plan);
}

// Walks the whole sketch rather than the plan, so that a field left set on an object that was
// looked at but not planned is found too.
bool NoScratchLeft(const SketchRecord* sketch) {
  for (const ObjectRecord* object = sketch->firstObject; object != nullptr; object = object->next) {
    if (object->motionScratch != nullptr) return false;
  }
  return true;
}

constexpr std::uint16_t kFreePointDragged = 0x3E;  // rigid, moved directly, carries the motion

class MotionAnalysis : public ::testing::Test {
 protected:
  // A free point with a 6 by 6 box whose first corner is (h, v). The sums are ints, and the braces
  // would refuse to narrow them without the casts.
  ObjectRecord* Point(std::int16_t h, std::int16_t v) {
    return sketch.FreeObject(kPointClass, ShortRect{h, v, static_cast<std::int16_t>(h + 6), static_cast<std::int16_t>(v + 6)});
  }

  // Tests unpack this with structured bindings, which go by the order of declaration: swapping two
  // fields would silently swap the objects in those tests.
  struct Images {
    ObjectRecord* p;
    ObjectRecord* q;
    ObjectRecord* pImage;
    ObjectRecord* qImage;
  };
  // P and Q with their images under the translation by one vector.
  Images TwoImagesUnderOneTranslation() {
    ObjectRecord* p = Point(0, 0);
    ObjectRecord* q = Point(0, 50);
    ObjectRecord* v1 = Point(200, 0);
    ObjectRecord* v2 = Point(260, 30);
    // Both images name the same v1 and v2, which is what puts them under one translation. Braced
    // initialisers run left to right, so pImage is built before qImage, and the order of the plan
    // and of the moves rests on that.
    return Images{p, q, sketch.Construct(kFixtureTranslation, {p, v1, v2}),
                  sketch.Construct(kFixtureTranslation, {q, v1, v2})};
  }

  DrawingSketch sketch;
  RecordingDrawingPort port;
};

TEST_F(MotionAnalysis, DraggingAFreePointMovesItAndRecomputesOnlyItsDependents) {
  ObjectRecord* p = Point(0, 0);
  ObjectRecord* q = Point(100, 0);
  ObjectRecord* r = Point(0, 100);
  ObjectRecord* pq = sketch.Construct(kFixtureSegment, {p, q});
  ObjectRecord* onPq = sketch.Construct(kFixturePointOnObject, {pq});
  // Shares q with pq but does not depend on p, so it must stay out of the plan.
  ObjectRecord* rq = sketch.Construct(kFixtureSegment, {r, q});

  Analysis analysis;
  Analyze(&analysis, {p});
  ASSERT_EQ(analysis.ok, 1);
  EXPECT_EQ(analysis.Plan(), (Entries{{p, kFreePointDragged}, {pq, kMotionDependent}, {onPq, kMotionDependent}}));
  const std::vector<MoveRecord> moves = analysis.Moves();
  ASSERT_EQ(moves.size(), 1u);
  EXPECT_EQ(moves[0].object, p);
  // A leader index of -1 means that the point moves by itself and not behind another record.
  EXPECT_EQ(moves[0].follows, -1);
  EXPECT_EQ(moves[0].flags, kFreePointDragged);
  EXPECT_TRUE(NoScratchLeft(sketch.sketch()));

  // One replayed step: exactly the dependents are recomputed; the dragged point is redrawn.
  sketch.ResetRecomputations();
  ApplyUpdatePlan(analysis.plan, nullptr, false);
  EXPECT_EQ(sketch.Recomputations(pq), 1);
  EXPECT_EQ(sketch.Recomputations(onPq), 1);
  // A total of two also rules out a recomputation of p or rq.
  EXPECT_EQ(sketch.TotalRecomputations(), 2);
  (void)rq;
}

// A segment has no position of its own to shift. The drag is handed up to its free ends, and the
// segment is then recomputed from them.
TEST_F(MotionAnalysis, DraggingASegmentMovesBothFreeEndsDirectlyAndTheSegmentFollows) {
  ObjectRecord* a = Point(0, 0);
  ObjectRecord* b = Point(100, 0);
  ObjectRecord* ab = sketch.Construct(kFixtureSegment, {a, b});

  Analysis analysis;
  Analyze(&analysis, {ab});
  ASSERT_EQ(analysis.ok, 1);
  const Entries plan = analysis.Plan();
  ASSERT_EQ(plan.size(), 3u);
  EXPECT_EQ(plan[2].first, ab);  // after both parents
  EXPECT_EQ(plan[2].second & (kMotionRigid | kMotionDirect | kMotionCarrier), 0);
  EXPECT_NE(plan[2].second & kMotionRecomputed, 0);
  for (int i = 0; i < 2; ++i) EXPECT_EQ(plan[i].second, kFreePointDragged);
  // The order of the two ends in the move list is left open, so they are looked up instead of
  // compared by index. With two records and both ends found, the segment itself cannot be in the
  // list.
  std::vector<ObjectRecord*> moved;
  for (const MoveRecord& move : analysis.Moves()) {
    moved.push_back(move.object);
    EXPECT_EQ(move.follows, -1);
  }
  EXPECT_EQ(moved.size(), 2u);
  EXPECT_NE(std::find(moved.begin(), moved.end(), a), moved.end());
  EXPECT_NE(std::find(moved.begin(), moved.end(), b), moved.end());
}

TEST_F(MotionAnalysis, ImagesUnderOneTranslationMoveTheirPreImagesRigidlyWithThem) {
  const auto [p, q, pImage, qImage] = TwoImagesUnderOneTranslation();

  Analysis analysis;
  Analyze(&analysis, {pImage, qImage});
  ASSERT_EQ(analysis.ok, 1);
  const Entries plan = analysis.Plan();
  // The pre-images and their images, without v1 and v2: the vector stays where it is, and the
  // pre-images give way instead.
  ASSERT_EQ(plan.size(), 4u);
  EXPECT_EQ(plan[0].first, p);
  EXPECT_EQ(plan[1].first, q);
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(plan[i].second & (kMotionRigid | kMotionDirect), kMotionRigid | kMotionDirect);
  }
  // The images are rigid and carry the motion, but are not moved directly. Their places follow
  // from the pre-images.
  for (int i = 2; i < 4; ++i) {
    EXPECT_EQ(plan[i].second & (kMotionRigid | kMotionCarrier), kMotionRigid | kMotionCarrier);
    EXPECT_EQ(plan[i].second & kMotionDirect, 0);
  }
  // Children first: each pre-image follows its own image, across groups.
  const std::vector<MoveRecord> moves = analysis.Moves();
  // The list runs qImage, pImage, q, p, and follows is an index into it. So q with 0 follows
  // qImage, and p with 1 follows pImage.
  ASSERT_EQ(moves.size(), 4u);
  EXPECT_EQ(moves[0].object, qImage);
  EXPECT_EQ(moves[1].object, pImage);
  EXPECT_EQ(moves[2].object, q);
  EXPECT_EQ(moves[2].follows, 0);
  EXPECT_EQ(moves[3].object, p);
  EXPECT_EQ(moves[3].follows, 1);
  EXPECT_EQ(moves[0].followerCount, 1);
  EXPECT_EQ(moves[3].groupsDiffer, 1);
  EXPECT_TRUE(NoScratchLeft(sketch.sketch()));
}

TEST_F(MotionAnalysis, NoRootsGiveEmptyPlans) {
  Point(0, 0);
  Analysis analysis;
  // An empty chain is a null head. That counts as success with nothing to do, not as a failure,
  // and the undragged point must not turn up in either list.
  Analyze(&analysis, {});
  ASSERT_EQ(analysis.ok, 1);
  EXPECT_TRUE(analysis.Plan().empty());
  EXPECT_TRUE(analysis.Moves().empty());
}

// The button is built on p, but its drag code for that parent is kDragNone, so the dependency does
// not carry the motion on to it.
TEST_F(MotionAnalysis, AnActionButtonNeverEntersEitherPlan) {
  ObjectRecord* p = Point(0, 0);
  ObjectRecord* button = sketch.Construct(kFixtureButton, {p});
  Analysis analysis;
  Analyze(&analysis, {p});
  ASSERT_EQ(analysis.ok, 1);
  EXPECT_EQ(analysis.Plan(), (Entries{{p, kFreePointDragged}}));
  for (const MoveRecord& move : analysis.Moves()) EXPECT_NE(move.object, button);

  // The plan made without a drag has to leave the button out as well: the end marker comes right
  // after p. This plan has no owner object and is freed by hand.
  UpdatePlanEntry* plan = nullptr;
  ASSERT_TRUE(PlanDependentUpdate(Chain({p}), &plan));
  EXPECT_EQ(plan[0].object, p);
  EXPECT_EQ(plan[1].object, nullptr);
  FreeCoreMemory(plan);
}

// Moving the box of a measurement does not alter the measured value. So neither its parents nor
// the measurement built on it belongs in the plan, which holds one entry.
TEST_F(MotionAnalysis, DraggingAValueObjectMovesOnlyItsBox) {
  ObjectRecord* a = Point(0, 0);
  ObjectRecord* b = Point(100, 0);
  ObjectRecord* distance = sketch.Construct(kFixtureMeasurement, {a, b});
  ObjectRecord* follower = sketch.Construct(kFixtureMeasurement, {distance});

  Analysis analysis;
  Analyze(&analysis, {distance});
  ASSERT_EQ(analysis.ok, 1);
  const std::uint16_t moved = kMotionDraggedValue | kMotionCarrier | kMotionDirect;
  EXPECT_EQ(analysis.Plan(), (Entries{{distance, moved}}));
  const std::vector<MoveRecord> moves = analysis.Moves();
  ASSERT_EQ(moves.size(), 1u);
  EXPECT_EQ(moves[0].flags, moved);
  (void)follower;
}

TEST_F(MotionAnalysis, AValueDraggedWithItsImageMovesAloneAndTheImageFollowsByRecomputation) {
  ObjectRecord* a = Point(0, 0);
  ObjectRecord* value = sketch.Construct(kFixtureMeasurement, {a});
  ObjectRecord* v1 = Point(200, 0);
  ObjectRecord* v2 = Point(260, 30);
  ObjectRecord* image = sketch.Construct(kFixtureTranslation, {value, v1, v2});

  Analysis analysis;
  // The image is given first although it was built after the value. The plan must still put the
  // value before it.
  Analyze(&analysis, {image, value});
  ASSERT_EQ(analysis.ok, 1);
  const Entries plan = analysis.Plan();
  ASSERT_EQ(plan.size(), 2u);
  // Compared with a value dragged alone, kMotionDependent is added here, and the replay below does
  // recompute the value once.
  EXPECT_EQ(plan[0], (Entry{value, kMotionDraggedValue | kMotionCarrier | kMotionDirect | kMotionDependent}));
  EXPECT_EQ(plan[1].first, image);
  EXPECT_EQ(plan[1].second & (kMotionDirect | kMotionDependent), 0);  // recomputed by the plan
  // The image was driven by its pre-image alone; with the pre-image moving directly nobody
  // follows it, so it leaves the move list.
  const std::vector<MoveRecord> moves = analysis.Moves();
  ASSERT_EQ(moves.size(), 1u);
  EXPECT_EQ(moves[0].object, value);
  EXPECT_EQ(moves[0].follows, -1);
  EXPECT_EQ(moves[0].followerCount, 0);

  sketch.ResetRecomputations();
  ApplyUpdatePlan(analysis.plan, nullptr, false);
  EXPECT_EQ(sketch.Recomputations(value), 1);
  EXPECT_EQ(sketch.Recomputations(image), 1);
}

TEST_F(MotionAnalysis, TheDragModeChoosesTheCodes) {
  ObjectRecord* a = Point(0, 0);
  ObjectRecord* b = Point(100, 0);
  ObjectRecord* ab = sketch.Construct(kFixtureSegment, {a, b});
  // Under a rotation the segment depends on its end points as on a changed direction.
  for (std::uint32_t& code : DrawingSketch::DragCodesOf(kFixtureSegment).codes[kDragRotate]) code = kDragCentre;

  Analysis rotating;
  Analyze(&rotating, {ab}, kDragRotate);
  ASSERT_EQ(rotating.ok, 1);
  // With the changed codes the segment moves as one rigid thing and its ends stay out of the plan:
  // one entry, against three for the same drag as a translation.
  EXPECT_EQ(rotating.Plan(), (Entries{{ab, kMotionRigid | kMotionDirect | kMotionCarrier | kMotionRecomputed}}));

  Analysis translating;
  Analyze(&translating, {ab}, kDragTranslate);
  EXPECT_EQ(translating.Plan().size(), 3u);
}

TEST_F(MotionAnalysis, CodesOfAParentComeFromItsFirstSlotThatHasOne) {
  ObjectRecord* p = Point(0, 0);
  ObjectRecord* v = Point(50, 50);
  // Here p fills slots 0 and 2 and v fills slot 1. The code found for p must be the pre-image code
  // of slot 0, whatever slot 2 says.
  ObjectRecord* image = sketch.Construct(kFixtureTranslation, {p, v, p});
  ObjectRecord* button = sketch.Construct(kFixtureButton, {p});
  EXPECT_EQ(DragCodeForParent(p, image, kDragTranslate), kDragPreImage);
  EXPECT_EQ(DragCodeForParent(v, image, kDragTranslate), kDragSometimes);
  // A real parent without a code gives the same answer as an object that is no parent at all, so
  // kDragNone alone does not tell the two apart.
  EXPECT_EQ(DragCodeForParent(p, button, kDragTranslate), kDragNone);
  EXPECT_EQ(DragCodeForParent(button, image, kDragTranslate), kDragNone);  // not a parent
  // Slot 9 must answer as slot 4 does, so a high slot number shares its code with a lower one.
  EXPECT_EQ(DragPropagationCode(image, 9, kDragTranslate), DragPropagationCode(image, 4, kDragTranslate));
}

TEST_F(MotionAnalysis, ALocusFollowsEveryParentButThePathOfAPointOnAnObject) {
  ObjectRecord* a = Point(0, 0);
  ObjectRecord* b = Point(100, 0);
  ObjectRecord* path = sketch.Construct(kFixtureSegment, {a, b});
  ObjectRecord* free = Point(30, 30);
  ObjectRecord* onPath = sketch.Construct(kFixturePointOnObject, {path});
  ObjectRecord* traced = sketch.Construct(kFixtureSegment, {onPath, free});
  // The two loci differ in their last parent alone. The point free has nothing to do with the
  // path, while onPath lies on it, and that weakens the path's code from kDragFollows to
  // kDragSometimes.
  ObjectRecord* freeLocus = sketch.Construct(kFixtureLocus, {traced, path, free});
  ObjectRecord* locus = sketch.Construct(kFixtureLocus, {traced, path, onPath});
  EXPECT_EQ(DragCodeForParent(path, freeLocus, kDragTranslate), kDragFollows);
  EXPECT_EQ(DragCodeForParent(path, locus, kDragTranslate), kDragSometimes);
}

TEST_F(MotionAnalysis, PlanDependentUpdateListsRootsAndDescendantsInObjectOrder) {
  ObjectRecord* p = Point(0, 0);
  ObjectRecord* q = Point(100, 0);
  ObjectRecord* pq = sketch.Construct(kFixtureSegment, {p, q});
  ObjectRecord* onPq = sketch.Construct(kFixturePointOnObject, {pq});
  ObjectRecord* unrelated = Point(300, 300);

  UpdatePlanEntry* plan = nullptr;
  // Here pq is a root and also a descendant of the root p, yet it must be listed once.
  ASSERT_TRUE(PlanDependentUpdate(Chain({p, pq}), &plan));
  Entries entries;
  for (const UpdatePlanEntry* entry = plan; entry->object != nullptr; ++entry) entries.emplace_back(entry->object, entry->flags);
  // The flags add up: p has 0x0C as a root, onPq has 0x01 as a descendant, and pq, being both, has
  // 0x0C | 0x01 = 0x0D. The replay below recomputes the two entries with 0x01 and leaves p alone.
  EXPECT_EQ(entries, (Entries{{p, 0x0C}, {pq, 0x0D}, {onPq, 0x01}}));
  EXPECT_TRUE(NoScratchLeft(sketch.sketch()));

  sketch.ResetRecomputations();
  ApplyUpdatePlan(plan, nullptr, false);
  EXPECT_EQ(sketch.Recomputations(pq), 1);
  EXPECT_EQ(sketch.Recomputations(onPq), 1);
  EXPECT_EQ(sketch.Recomputations(p), 0);
  FreeCoreMemory(plan);
  (void)unrelated;
}

// Every object that depends on the dragged point by a motion dependency, found by a walk of
// the object list (which is in dependency order).
std::set<ObjectRecord*> AffectedBy(ObjectRecord* dragged, const SketchRecord* sketch) {
  std::set<ObjectRecord*> affected{dragged};
  // One forward pass is enough: parents stand before their children in the list, so by the time an
  // object is reached its parents have been decided.
  for (ObjectRecord* object = sketch->firstObject; object != nullptr; object = object->next) {
    const std::uint32_t count = PointerListLength(object->parents);
    for (std::uint32_t i = 0; i < count; ++i) {
      ObjectRecord* parent = ObjectParent(object, i);
      // A dependency with the code kDragNone does not pass the motion on, which keeps buttons out
      // of the set.
      if (affected.count(parent) != 0 && DragCodeForParent(parent, object, kDragTranslate) != kDragNone) {
        affected.insert(object);
        break;
      }
    }
  }
  return affected;
}

TEST_F(MotionAnalysis, InRandomConstructionsTheReplayedPlanLeavesNothingStale) {
  // The fixed seed, and taking remainders instead of using a library distribution, give the same
  // constructions on each run, so a failure can be repeated.
  std::mt19937 random(20261218);
  std::vector<ObjectRecord*> objects;  // buttons are not among them: nothing is built on a button
  std::vector<ObjectRecord*> buttons;
  std::vector<ObjectRecord*> freePoints;
  for (int i = 0; i < 12; ++i) {
    freePoints.push_back(Point(static_cast<std::int16_t>(i * 20), static_cast<std::int16_t>(i * 7 % 50)));
    objects.push_back(freePoints.back());
  }
  // Segments stand here twice and are drawn two times in seven.
  const std::int32_t kinds[] = {kFixtureSegment,     kFixtureSegment,     kFixturePointOnObject, kFixtureMeasurement,
                                kFixtureTranslation, kFixtureRotation, kFixtureButton};
  for (int i = 0; i < 300; ++i) {
    const std::int32_t kind = kinds[random() % std::size(kinds)];
    // Parents are drawn from everything built so far, so the constructions grow deep, and one
    // object may fill several parent slots.
    ObjectRecord* a = objects[random() % objects.size()];
    ObjectRecord* b = objects[random() % objects.size()];
    ObjectRecord* c = objects[random() % objects.size()];
    ObjectRecord* made = nullptr;
    if (kind == kFixtureTranslation) {
      made = sketch.Construct(kind, {a, b, c});
    } else if (kind == kFixtureSegment || kind == kFixtureRotation) {
      made = sketch.Construct(kind, {a, b});
    } else {
      made = sketch.Construct(kind, {a});
    }
    ASSERT_NE(made, nullptr);
    ASSERT_TRUE(SketchInvariantsHold()) << "after construction " << i;
    (kind == kFixtureButton ? buttons : objects).push_back(made);
  }

  for (ObjectRecord* dragged : freePoints) {
    Analysis analysis;
    Analyze(&analysis, {dragged});
    ASSERT_EQ(analysis.ok, 1);
    // Found from the structure alone, independently of the analysis, so it can serve as the
    // expected answer.
    const std::set<ObjectRecord*> affected = AffectedBy(dragged, sketch.sketch());
    std::set<ObjectRecord*> planned;
    for (const auto& [object, flags] : analysis.Plan()) {
      EXPECT_TRUE(planned.insert(object).second) << "an object planned twice";
      const std::uint32_t count = PointerListLength(object->parents);
      for (std::uint32_t i = 0; i < count; ++i) {
        ObjectRecord* parent = ObjectParent(object, i);
        // The set planned holds just the entries read so far, so finding the parent in it means
        // that the parent came earlier. Parents that the motion does not reach are not in the plan
        // and are skipped.
        if (affected.count(parent) != 0) {
          EXPECT_EQ(planned.count(parent), 1u) << "a parent planned after its child";
        }
      }
    }
    // Equality works both ways: a missing object would go stale, and an extra one would be
    // recomputed for nothing.
    EXPECT_EQ(planned, affected);

    // Move the point as the drag engine would, replay one step, and compare with a full
    // recomputation: nothing the motion reaches may be left stale.
    dragged->bounds.left = static_cast<std::int16_t>(dragged->bounds.left + 3);
    // Both edges shift by the same 3, so the box moves without changing its width.
    dragged->bounds.right = static_cast<std::int16_t>(dragged->bounds.right + 3);
    sketch.ResetRecomputations();
    ApplyUpdatePlan(analysis.plan, nullptr, false);
    // One less than the affected objects, because the dragged point is moved and not recomputed.
    EXPECT_EQ(sketch.TotalRecomputations(), static_cast<int>(affected.size()) - 1);
    std::vector<ShortRect> replayed;
    for (ObjectRecord* object : objects) replayed.push_back(object->bounds);
    EXPECT_TRUE(SketchInvariantsHold()) << "after the replayed step";
    // Serves as the reference: had the replay missed an object or taken it too early, its bounds
    // would now differ from those saved.
    RecomputeAllObjects(false);
    EXPECT_TRUE(SketchInvariantsHold()) << "after the full recomputation";
    for (std::size_t i = 0; i < objects.size(); ++i) EXPECT_EQ(objects[i]->bounds, replayed[i]) << "object " << i;
    for (ObjectRecord* button : buttons) EXPECT_EQ(planned.count(button), 0u);
    for (ObjectRecord* object : objects) ASSERT_EQ(object->motionScratch, nullptr);
  }
}

TEST_F(MotionAnalysis, RecordsComeSixtyFourToABlock) {
  ObjectRecord* p = Point(0, 0);
  ObjectRecord* q = Point(50, 0);
  // p with 63 dependents makes 64 records; q with 64 makes 65.
  for (int i = 0; i < 63; ++i) sketch.Construct(kFixturePointOnObject, {p});
  for (int i = 0; i < 64; ++i) sketch.Construct(kFixturePointOnObject, {q});
  ObjectRecord* lone = Point(90, 90);

  int requests[3] = {};
  ObjectRecord* roots[3] = {lone, p, q};
  for (int i = 0; i < 3; ++i) {
    // With no failure set this allocator just counts requests. It is declared before the analysis
    // and so outlives it, and the arrays are freed while it is still in place.
    FailingAllocator counting;
    Analysis analysis;
    analysis.ok = AnalyzeMotionDependencies(Chain({roots[i]}), kDragTranslate, &analysis.moves, &analysis.plan);
    ASSERT_EQ(analysis.ok, 1);
    requests[i] = counting.Requests();
  }
  // Equality also demands that the two result lists grow in size and not in the number of
  // requests. Otherwise the one extra request below could not be put down to the second block.
  EXPECT_EQ(requests[1], requests[0]);      // 1 and 64 records: one block
  EXPECT_EQ(requests[2], requests[1] + 1);  // 65 records: a second block
}

TEST_F(MotionAnalysis, OutOfMemoryAnywhereGivesNoPlansAndClearsEveryScratchField) {
  const auto [p, q, pImage, qImage] = TwoImagesUnderOneTranslation();
  // The 70 dependents bring the records past 64, so the failures also strike when a second block
  // is requested.
  for (int i = 0; i < 70; ++i) sketch.Construct(kFixturePointOnObject, {pImage});

  bool succeeded = false;
  // Each round lets one more request through before memory fails, until a run succeeds. That way
  // each request in turn is the first to fail, and the limit of 40 keeps the loop from running on
  // if success does not come.
  for (int failing = 1; failing < 40 && !succeeded; ++failing) {
    FailingAllocator allocator;
    allocator.FailFromRequest(failing);
    Analysis analysis;
    Analyze(&analysis, {pImage, qImage});
    allocator.Heal();
    succeeded = analysis.ok == 1;
    if (!succeeded) {
      EXPECT_EQ(analysis.plan, nullptr) << "request " << failing;
      EXPECT_EQ(analysis.moves, nullptr) << "request " << failing;
    }
    EXPECT_TRUE(NoScratchLeft(sketch.sketch())) << "request " << failing;
  }
  EXPECT_TRUE(succeeded);

  FailingAllocator allocator;
  allocator.FailFromRequest(1);
  // The plan pointer starts at a local entry, so the test can tell a null written on failure from
  // a pointer left as it was.
  UpdatePlanEntry stale{};
  UpdatePlanEntry* plan = &stale;
  EXPECT_FALSE(PlanDependentUpdate(Chain({p}), &plan));
  EXPECT_EQ(plan, nullptr);
  EXPECT_TRUE(NoScratchLeft(sketch.sketch()));
}

}  // namespace

// More groups of images than a 16-bit number counts, each translation with two images: every
// pre-image still follows its own image rigidly, as with one translation, and the analysis
// does not compare each new group with every older one.
TEST_F(MotionAnalysis, ImagesUnderMoreThan32767TranslationsEachMoveTheirPreImagesRigidly) {
  // Just above 32767, the largest signed 16-bit number. Two images and two pre-images for each
  // translation make 132000 objects in the plan.
  constexpr int kTranslations = 33000;
  std::vector<ObjectRecord*> images;
  std::vector<ObjectRecord*> preImages;
  for (int i = 0; i < kTranslations; ++i) {
    // Columns 0 to 999 and rows 10 apart, at most 320, keep the coordinates well within 16 bits.
    const auto h = static_cast<std::int16_t>(i % 1000);
    const auto v = static_cast<std::int16_t>(i / 1000 * 10);
    ObjectRecord* p = Point(h, v);
    ObjectRecord* q = Point(h, static_cast<std::int16_t>(v + 5));
    ObjectRecord* v1 = Point(0, 0);
    // The 1 keeps the vector from being zero. Its values repeat after 97 * 89 = 8633 translations,
    // but each translation still has point objects of its own.
    ObjectRecord* v2 = Point(static_cast<std::int16_t>(1 + i % 97), static_cast<std::int16_t>(i % 89));
    preImages.push_back(p);
    preImages.push_back(q);
    images.push_back(sketch.Construct(kFixtureTranslation, {p, v1, v2}));
    images.push_back(sketch.Construct(kFixtureTranslation, {q, v1, v2}));
  }
  ObjectRecord* roots = nullptr;
  // An initializer list cannot be made from a vector, so the chain is linked here in the same way
  // as in Chain, back to front.
  for (auto it = images.rbegin(); it != images.rend(); ++it) {
    (*it)->chainLink = roots;
    roots = *it;
  }
  Analysis analysis;
  analysis.ok = AnalyzeMotionDependencies(roots, kDragTranslate, &analysis.moves, &analysis.plan);
  ASSERT_EQ(analysis.ok, 1);
  std::map<ObjectRecord*, std::uint16_t> flags;
  for (const auto& [object, flag] : analysis.Plan()) flags[object] = flag;
  ASSERT_EQ(flags.size(), 2u * images.size());
  for (ObjectRecord* image : images) {
    EXPECT_EQ(flags[image] & (kMotionRigid | kMotionCarrier | kMotionDirect), kMotionRigid | kMotionCarrier);
  }
  for (ObjectRecord* preImage : preImages) {
    EXPECT_EQ(flags[preImage] & (kMotionRigid | kMotionDirect), kMotionRigid | kMotionDirect);
  }
  const std::vector<MoveRecord> moves = analysis.Moves();
  ASSERT_EQ(moves.size(), 2u * images.size());
  std::size_t followers = 0;
  for (const MoveRecord& move : moves) {
    if (move.follows < 0) continue;
    ++followers;
    EXPECT_EQ(move.groupsDiffer, 1);
    // The leader's first parent is its pre-image, so this checks that each follower is tied to its
    // own image and not to the image of another translation.
    EXPECT_EQ(ObjectParent(moves[static_cast<std::size_t>(move.follows)].object, 0), move.object) << "follows its image";
  }
  // All 66000 pre-images must have a leader, including those whose leader's index is too large for
  // 16 bits.
  EXPECT_EQ(followers, preImages.size());
  EXPECT_TRUE(NoScratchLeft(sketch.sketch()));
}
