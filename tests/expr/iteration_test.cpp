// Iterations on the program's own tables: the records an iterated image keeps, their order,
// final-only display, the terminal point, depth limits on the buffers and the sketch left as it
// was.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <tuple>
#include <utility>
#include <vector>

#include "core/expr/iteration.h"
#include "core/model/documents/document_record.h"
#include "core/model/documents/documents.h"
#include "core/model/graph/object_creation.h"
#include "core/model/graph/object_updates.h"
#include "core/model/graph/selection.h"
#include "core/model/objects/class_draw_routines.h"
#include "core/model/objects/construction_tables.h"
#include "core/model/objects/curves.h"
#include "core/model/objects/iteration_counts.h"
#include "core/model/objects/iterations.h"
#include "core/model/objects/object_categories.h"
#include "core/model/objects/object_values.h"
#include "core/model/objects/points.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/preferences.h"
#include "core/model/sketch/scaled_coordinates.h"
#include "core/model/sketch/sketch_record.h"
#include "tests/support/failing_allocator.h"
#include "tests/support/iteration_classes.h"
#include "tests/support/iteration_figures.h"
#include "tests/support/program_objects.h"
#include "tests/support/test_constructions.h"

namespace {

using Positions = std::vector<std::pair<float, float>>;

// Fixture that gives a test a fresh document with one page to build on. The static helpers turn an
// image's raw record bytes into plain values, so a test can compare what is stored (Stored) with
// what the walk shows (Shown); the two differ once the rule is final-only.
class Iterations : public ::testing::Test {
 public:
  void SetUp() override {
    std::tie(document, page) = NewDocumentWithPage();
  }
  void TearDown() override {
    // The current sketch is cleared first, so that it does not point into the document while that
    // is being freed.
    SetCurrentSketch(nullptr, nullptr);
    FreeDocumentRecord(document);
  }

  // Every record the image holds, in buffer order.
  static Positions Stored(ObjectRecord* image) {
    // Reads two floats from the front of each record, which suits images of points. A polygon's
    // record starts with a 4-byte flag and holds shorts, so the polygon test reads its records by
    // hand.
    Positions out;
    const IteratedImageRecord* data = IteratedImageData(image);
    for (std::uint32_t i = 0; i < data->recordCount; ++i) {
      float xy[2];
      // The buffer is plain bytes with records recordSize apart, so the pair is copied out instead
      // of being read through a float pointer.
      std::memcpy(xy, data->records + i * data->recordSize, sizeof xy);
      out.emplace_back(xy[0], xy[1]);
    }
    return out;
  }
  // The indices the walk hands out, and the n it gives with each.
  static std::vector<std::pair<std::uint32_t, std::uint32_t>> Shown(ObjectRecord* image) {
    // State for the callback below. The lambda captures nothing, so all it needs travels through
    // the user pointer.
    struct Walk {
      const std::uint8_t* first;
      std::uint32_t size;
      std::vector<std::pair<std::uint32_t, std::uint32_t>> seen;
    } walk{IteratedImageData(image)->records, IteratedImageData(image)->recordSize, {}};
    ForEachIterationRecord(
        image,
        [](void* user, const std::uint8_t* record, std::uint32_t n) {
          auto* w = static_cast<Walk*>(user);
          // The walk gives an address and not an index. The distance from the first record divided
          // by the record size gives the index: 4 × size bytes past the start is record 4.
          w->seen.emplace_back(static_cast<std::uint32_t>((record - w->first) / w->size), n);
          return true;
        },
        &walk);
    return walk.seen;
  }
  // Writes the flag straight into the rule without a recompute. That is enough for the walk and
  // the hit tests, and the stored records stay as they are.
  static void SetFinalOnly(ObjectRecord* rule, bool on) { IterationData(rule)->finalOnly = on ? 1 : 0; }

  DocumentRecord* document = nullptr;
  SketchRecord* page = nullptr;
  IterationClasses classes;
};

TEST_F(Iterations, LabelsAndDescriptionsReadTheRulesCounts) {
  MidpointIteration figure = BuildMidpointIteration(2, 4);
  IterationCounts counts{};
  ASSERT_TRUE(GetIterationCounts(figure.rule, &counts));
  EXPECT_EQ(counts.preImages, 1);
  EXPECT_EQ(counts.maps, 2);
  EXPECT_EQ(counts.depth, 4);
  // The map's image is an ordinary midpoint and not a rule, so it has no counts to give.
  EXPECT_FALSE(GetIterationCounts(figure.images[0], &counts));
}

TEST_F(Iterations, OneMapAtDepthFiveRecordsTheOrbitAndFinalOnlyShowsTheFifth) {
  MidpointIteration figure = BuildMidpointIteration(1, 5);
  ASSERT_NE(figure.rule, nullptr);
  ObjectRecord* image = AddIteratedImage(figure.rule, figure.images[0]);
  ASSERT_NE(image, nullptr);
  // One map adds one record per level, so the count equals the depth.
  EXPECT_EQ(IterationData(figure.rule)->imageCount, 5u);
  // The source is the map's image itself: each record is the image once the pre-image took its
  // place, (128 → 64) → 32 and so on.
  EXPECT_EQ(Stored(image), (Positions{{32, 0}, {16, 0}, {8, 0}, {4, 0}, {2, 0}}));
  EXPECT_EQ(image->defined, 1);
  EXPECT_EQ(figure.rule->defined, 0);  // the rule itself is never drawn

  using Shown_t = std::vector<std::pair<std::uint32_t, std::uint32_t>>;
  EXPECT_EQ(Shown(image), (Shown_t{{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}}));
  SetFinalOnly(figure.rule, true);
  // With one map the final-only walk hands out the last record alone, and n stays its own index 4.
  // With several maps n counts from 0 over the shown records, as the next test checks.
  EXPECT_EQ(Shown(image), (Shown_t{{4, 4}}));

  // The sketch is shown un-iterated afterwards.
  EXPECT_DOUBLE_EQ(PointPosition(figure.preImage).h, 128);
  EXPECT_DOUBLE_EQ(PointPosition(figure.images[0]).h, 64);
}

TEST_F(Iterations, TwoMapsAtDepthThreeRecordFourteenImagesInPreOrder) {
  MidpointIteration figure = BuildMidpointIteration(2, 3);
  ObjectRecord* image = AddIteratedImage(figure.rule, figure.images[0]);
  ASSERT_NE(image, nullptr);
  // The levels have 2, 4 and 8 branches, which add up to 14.
  ASSERT_EQ(IterationData(figure.rule)->imageCount, 14u);
  // Map 1 halves toward (0, 0), map 2 toward (0, 128); the source is map 1's image, so each record
  // is map 1 applied once more to the branch's point, in the order of branches 1, then 1.1, then
  // 1.1.1 and 1.1.2, then 1.2 and on.
  auto map1 = [](std::pair<float, float> p) { return std::pair<float, float>{p.first / 2, p.second / 2}; };
  auto map2 = [](std::pair<float, float> p) {
    return std::pair<float, float>{p.first / 2, (p.second + 128) / 2};
  };
  Positions expected;
  const std::pair<float, float> start{128, 0};
  for (int a = 0; a < 2; ++a) {
    const auto p1 = a == 0 ? map1(start) : map2(start);
    // A branch is stored before its children, which makes the list pre-order. For a = 0, p1 is
    // (64, 0) and the record (32, 0); for a = 1, p1 is (64, 64) and the record (32, 32).
    expected.push_back(map1(p1));
    for (int b = 0; b < 2; ++b) {
      const auto p2 = b == 0 ? map1(p1) : map2(p1);
      expected.push_back(map1(p2));
      for (int c = 0; c < 2; ++c) expected.push_back(map1(c == 0 ? map1(p2) : map2(p2)));
    }
  }
  EXPECT_EQ(Stored(image), expected);

  SetFinalOnly(figure.rule, true);
  using Shown_t = std::vector<std::pair<std::uint32_t, std::uint32_t>>;
  // Each first-level branch takes seven places, 0 to 6 and 7 to 13. In the first, 0, 1 and 4 are
  // inner branches, which leaves 2, 3, 5 and 6 as the deepest; adding 7 gives the other four.
  EXPECT_EQ(Shown(image), (Shown_t{{2, 0}, {3, 1}, {5, 2}, {6, 3}, {9, 4}, {10, 5}, {12, 6}, {13, 7}}));
}

TEST_F(Iterations, FinalOnlyAtDepthOneWithSeveralMapsShowsTheFirstLevelAndStops) {
  MidpointIteration figure = BuildMidpointIteration(3, 1, true);
  ObjectRecord* image = AddIteratedImage(figure.rule, figure.images[0]);
  ASSERT_NE(image, nullptr);
  using Shown_t = std::vector<std::pair<std::uint32_t, std::uint32_t>>;
  // The first level is also the last here, so there are no inner records to pass over and all
  // three are shown.
  EXPECT_EQ(Shown(image), (Shown_t{{0, 0}, {1, 1}, {2, 2}}));
}

TEST_F(Iterations, HitsAndRectanglesFindTheShownRecordsOnly) {
  MidpointIteration figure = BuildMidpointIteration(1, 3);
  ObjectRecord* image = AddIteratedImage(figure.rule, figure.images[0]);
  ASSERT_NE(image, nullptr);
  EXPECT_TRUE(HitTestIteratedImage(ShortPoint{32, 0}, image));
  EXPECT_TRUE(HitTestIteratedImage(ShortPoint{8, 1}, image));
  // (24, 0) lies 8 away from the records at 32 and at 16, too far for a hit, while (8, 1) is one
  // unit off its record and still counts.
  EXPECT_FALSE(HitTestIteratedImage(ShortPoint{24, 0}, image));
  // Spans 28 to 36 across and -4 to 4 down, so it takes in the record at (32, 0) and leaves out
  // those at 16 and 8.
  const ShortRect aroundFirst{28, -4, 36, 4};
  EXPECT_TRUE(IteratedImageInRect(&aroundFirst, image));
  SetFinalOnly(figure.rule, true);
  // The record at 32 is still in the buffer but no longer shown, so it cannot be hit.
  EXPECT_FALSE(HitTestIteratedImage(ShortPoint{32, 0}, image));
  EXPECT_TRUE(HitTestIteratedImage(ShortPoint{8, 0}, image));
  // A recompute the image has not taken over yet is never hit.
  UpdateObject(figure.rule, nullptr, true);
  EXPECT_FALSE(HitTestIteratedImage(ShortPoint{8, 0}, image));
  // The image is updated after its rule, which brings the two back in step, and the same point
  // hits again.
  UpdateObject(image, nullptr, true);
  EXPECT_TRUE(HitTestIteratedImage(ShortPoint{8, 0}, image));
}

TEST_F(Iterations, ParentSlotsAskForPointsOrValuesAndTheChainForAnything) {
  MidpointIteration figure = BuildMidpointIteration(2, 1);
  // P, M1, M2, then the chain S1, M1, S2, M2.
  const std::int32_t expected[] = {kPointCategory, kPointCategory, kPointCategory, kObjectCategory,
                                   kObjectCategory, kObjectCategory, kObjectCategory};
  // One pre-image, two images and a chain of four make seven slots. Chain slots take any object
  // because segments stand there beside the midpoints.
  for (std::int32_t slot = 0; slot < 7; ++slot) {
    EXPECT_EQ(IterationParentCategory(figure.rule, slot), expected[slot]) << slot;
  }
  ObjectRecord* p = ProgramPoint(128, 0);
  ObjectRecord* o = ProgramPoint(0, 0);
  ObjectRecord* po = ProgramObject(SegmentThroughTwoPointsConstruction, {p, o});
  ObjectRecord* m = ProgramObject(MidpointConstruction, {po});
  ObjectRecord* length = ProgramObject(MeasureLengthConstruction, {po});
  // A depth parameter takes slot 0 and pushes the others up by one: p is slot 1, m slot 2, and the
  // chain starts at slot 3.
  ObjectRecord* rule = BuildIterationRule({p}, {m}, {po, m}, 1, {1, false, length});
  ASSERT_NE(rule, nullptr);
  EXPECT_EQ(IterationParentCategory(rule, 0), kMeasurementCategory);  // the depth parameter: a value
  EXPECT_EQ(IterationParentCategory(rule, 1), kPointCategory);
  EXPECT_EQ(IterationParentCategory(rule, 3), kObjectCategory);
}

TEST_F(Iterations, ThreeMapsAskedForDepthTwentyKeepDepthSeven) {
  MidpointIteration figure = BuildMidpointIteration(3, 20);
  // Seven levels of three maps give 3 + 9 + 27 + 81 + 243 + 729 + 2187 = 3279 records; an eighth
  // would add 6561. The lowered depth is kept in the rule itself, so later readers see 7 and not
  // 20.
  EXPECT_EQ(IterationData(figure.rule)->depth, 7);
  EXPECT_EQ(IterationData(figure.rule)->imageCount, 3279u);
  ObjectRecord* image = AddIteratedImage(figure.rule, figure.images[0]);
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(IteratedImageData(image)->recordCount, 3279u);
  SetFinalOnly(figure.rule, true);
  EXPECT_EQ(Shown(image).size(), 2187u);  // 3^7
  // In pre-order the last branch ends in a deepest record, so the final-only walk finishes on the
  // last index, 3279 - 1.
  EXPECT_EQ(Shown(image).back().first, 3278u);
}

TEST_F(Iterations, DepthZeroRecordsAndShowsNothing) {
  MidpointIteration figure = BuildMidpointIteration(2, 0, true);
  ObjectRecord* image = AddIteratedImage(figure.rule, figure.images[0]);
  // An image is still made at depth 0, only empty and undefined. Both display modes are tried,
  // since final-only looks for a last level and here there is none.
  ASSERT_NE(image, nullptr);
  EXPECT_TRUE(Shown(image).empty());
  SetFinalOnly(figure.rule, false);
  EXPECT_TRUE(Shown(image).empty());
  EXPECT_EQ(image->defined, 0);
}

TEST_F(Iterations, TheTerminalPointStandsWhereTheLastLevelLeftTheSource) {
  MidpointIteration figure = BuildMidpointIteration(1, 4);
  ObjectRecord* image = AddIteratedImage(figure.rule, figure.images[0]);
  ASSERT_TRUE(IsSingleMapPointImage(image));
  ObjectRecord* terminal = ProgramObject(IterationTerminalPointConstruction, {image});
  ASSERT_NE(terminal, nullptr);
  EXPECT_EQ(terminal->defined, 1);
  EXPECT_DOUBLE_EQ(PointPosition(terminal).h, 4);  // 128 → 64 → 32 → 16 → 8, midpoint 4
  EXPECT_DOUBLE_EQ(PointPosition(terminal).v, 0);

  MidpointIteration two = BuildMidpointIteration(2, 2);
  ObjectRecord* branching = AddIteratedImage(two.rule, two.images[0]);
  EXPECT_FALSE(IsSingleMapPointImage(branching));
  ObjectRecord* none = ProgramObject(IterationTerminalPointConstruction, {branching});
  ASSERT_NE(none, nullptr);
  // With two maps the last level holds four points and no single end, so the terminal point is
  // created but stays undefined.
  EXPECT_EQ(none->defined, 0);
}

TEST_F(Iterations, ImagesThatRepeatEarlierPreImagesIterateFromTheirOldStates) {
  // Pre-images (A, B), images (M, A) with M the midpoint of A and B: A := M and B := the old A,
  // which entry 0 has already moved when entry 1 reads it.
  ObjectRecord* a = ProgramPoint(0, 0);
  ObjectRecord* b = ProgramPoint(64, 0);
  ObjectRecord* ab = ProgramObject(SegmentThroughTwoPointsConstruction, {a, b});
  ObjectRecord* m = ProgramObject(MidpointConstruction, {ab});
  // Pre-images and images pair up by position: a goes to m, b goes to a. The chain lists ab before
  // m, as m is computed from it.
  ObjectRecord* rule = BuildIterationRule({a, b}, {m, a}, {ab, m}, 1, {3});
  ObjectRecord* image = AddIteratedImage(rule, m);
  ASSERT_NE(image, nullptr);
  // (A, B) = (0, 64), M 32 → (32, 0), M 16 → (16, 32), M 24 → (24, 16), M 20.
  EXPECT_EQ(Stored(image), (Positions{{16, 0}, {24, 0}, {20, 0}}));
  EXPECT_DOUBLE_EQ(PointPosition(a).h, 0);
  EXPECT_DOUBLE_EQ(PointPosition(b).h, 64);
}

TEST_F(Iterations, ADepthParameterSetsTheDepth) {
  ObjectRecord* p = ProgramPoint(128, 0);
  ObjectRecord* o = ProgramPoint(0, 0);
  ObjectRecord* po = ProgramObject(SegmentThroughTwoPointsConstruction, {p, o});
  ObjectRecord* m = ProgramObject(MidpointConstruction, {po});
  ObjectRecord* length = ProgramObject(MeasureLengthConstruction, {po});
  ASSERT_NE(length, nullptr);
  ASSERT_EQ(length->defined, 1);
  ObjectRecord* rule = BuildIterationRule({p}, {m}, {po, m}, 1, {1, false, length});
  ASSERT_NE(rule, nullptr);
  ObjectRecord* image = AddIteratedImage(rule, m);
  ASSERT_NE(image, nullptr);
  double value = 0;
  ASSERT_TRUE(GetObjectValue(length, &value));
  // The expected depth goes through the same conversion as the rule, so the test does not depend
  // on the unit in which the length is measured.
  EXPECT_EQ(IterationData(rule)->depth, IterationDepthFromValue(true, value, 1));
  // A depth above 1 shows that the length decides it and not the 1 given in the options.
  EXPECT_GT(IterationData(rule)->depth, 1);
}

TEST_F(Iterations, AnImageBufferThatCannotGrowLowersTheDepth) {
  MidpointIteration figure = BuildMidpointIteration(1, 3);
  ObjectRecord* image = AddIteratedImage(figure.rule, figure.images[0]);
  ASSERT_NE(image, nullptr);
  {
    FailingAllocator failing;
    // Only the first request is refused, so one level is given up and the next try, for 2999,
    // succeeds. The depth is passed by address and comes back as what was obtained.
    failing.FailOnlyRequest(1);
    std::int32_t depth = 3000;
    EXPECT_TRUE(LowerIterationDepth(figure.rule, &depth));
    EXPECT_EQ(depth, 2999);
  }
  EXPECT_EQ(IteratedImageData(image)->recordCount, 2999u);
  {
    // Memory exhausted: from the third failure on the depth drops to 2 at once, and then not even
    // depth 0 can be had; the rule keeps depth 0.
    FailingAllocator failing;
    failing.FailFromRequest(1);
    std::int32_t depth = 4000;
    EXPECT_FALSE(LowerIterationDepth(figure.rule, &depth));
    EXPECT_EQ(depth, 0);
    EXPECT_EQ(IterationData(figure.rule)->depth, 0);
    EXPECT_TRUE(Shown(image).empty());
    // Without a work buffer the recompute stops and the image keeps what it had.
    RecomputeRuleAndChildren(figure.rule);
    // The stored records survive although the rule now has depth 0, so an empty walk does not mean
    // an empty buffer.
    EXPECT_EQ(IteratedImageData(image)->recordCount, 2999u);
  }
  // The failing allocators have left their scopes, so the depth can be raised from 0 again and the
  // image recovers with three records.
  SetIterationProperty(figure.rule, kIterationDepthProperty, 3);
  UpdateObject(image, nullptr, true);
  EXPECT_EQ(Stored(image), (Positions{{32, 0}, {16, 0}, {8, 0}}));
}

TEST_F(Iterations, RandomPlacesRepeatWithTheSeedAndChangeWithANewOne) {
  ObjectRecord* p = ProgramPoint(128, 0);
  ObjectRecord* a = ProgramPoint(0, 0);
  ObjectRecord* pa = ProgramObject(SegmentThroughTwoPointsConstruction, {p, a});
  // Parameter 0.5 puts Q at (64, 0), where a midpoint would stand, so without random places this
  // rule would halve just like the midpoint figures.
  ObjectRecord* q = ProgramObject(PointOnObjectConstruction, {pa}, nullptr, {0.5});
  ASSERT_NE(q, nullptr);
  ObjectRecord* rule = BuildIterationRule({p}, {q}, {pa, q}, 1, {6});
  ASSERT_NE(rule, nullptr);
  IterationData(rule)->randomLocations = 1;
  ObjectRecord* image = AddIteratedImage(rule, q);
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(IterationData(rule)->pathParametersSize, sizeof(double));  // Q's one stored parameter
  const Positions first = Stored(image);
  // The seed has not changed, so a full recompute must come to the same places again.
  RecomputeRuleAndChildren(rule);
  EXPECT_EQ(Stored(image), first);
  // Not the halving a fixed parameter of 0.5 would give.
  EXPECT_NE(first, (Positions{{32, 0}, {16, 0}, {8, 0}, {4, 0}, {2, 0}, {1, 0}}));
  EXPECT_DOUBLE_EQ(PointPosition(q).h, 64);  // put back afterwards

  SelectObject(image);
  // Naming the seed property is enough to bring new places; the amount passed with it is 0. The
  // image is what is selected, and the change reaches it through its rule.
  EXPECT_TRUE(AdjustSelectedIterations(kIterationSeedProperty, 0));  // the '!' key
  UpdateObject(image, nullptr, true);
  EXPECT_NE(Stored(image), first);
  EXPECT_DOUBLE_EQ(PointPosition(q).h, 64);

  // With random places off, the stored 0.5 is used at each level again and the plain halving
  // returns.
  SetIterationProperty(rule, kIterationRandomProperty, 0);
  UpdateObject(image, nullptr, true);
  EXPECT_EQ(Stored(image), (Positions{{32, 0}, {16, 0}, {8, 0}, {4, 0}, {2, 0}, {1, 0}}));
}

// Filled by the draw routine below, whose arguments are only a port and an image, so it needs a
// variable outside itself to pass the records on.
Positions DrawnRecords;
void RecordDrawnImage(DrawingPort*, ObjectRecord* image) { DrawnRecords = Iterations::Stored(image); }

TEST_F(Iterations, AScaledDrawMakesScaledRecordsAndLeavesTheScreenOnesBehind) {
  MidpointIteration figure = BuildMidpointIteration(1, 3);
  ObjectRecord* image = AddIteratedImage(figure.rule, figure.images[0]);
  ASSERT_NE(image, nullptr);
  ClassDrawRoutines routines[kObjectClassCount] = {};
  routines[kIteratedImageClass].draw = RecordDrawnImage;
  // The new table is a local array, so the previous one has to be put back before the test
  // returns.
  const ClassDrawRoutines* previous = InstallClassDrawRoutines(routines);
  const ScaledDrawState saved = ScaledDrawing;
  // The offset of 10 is added before the scale of 2 applies: 32 becomes 84, 16 becomes 52 and 8
  // becomes 36.
  ScaledDrawing = ScaledDrawState{1, 0, 2.0, ShortPoint{10, 0}};
  // Cleared so that a draw which never reaches the routine cannot pass on old contents.
  DrawnRecords.clear();
  ScaledDrawIteratedImage(nullptr, image);
  ScaledDrawing = saved;
  InstallClassDrawRoutines(previous);
  EXPECT_EQ(DrawnRecords, (Positions{{84, 0}, {52, 0}, {36, 0}}));  // (x + 10) × 2
  EXPECT_EQ(Stored(image), (Positions{{32, 0}, {16, 0}, {8, 0}}));
}

TEST_F(Iterations, PropertiesChangeOnlyWhatTheyName) {
  MidpointIteration figure = BuildMidpointIteration(1, 2);
  ObjectRecord* image = AddIteratedImage(figure.rule, figure.images[0]);
  ASSERT_NE(image, nullptr);
  SetIterationProperty(figure.rule, kIterationDepthProperty, 6);
  EXPECT_EQ(IterationData(figure.rule)->depth, 6);
  // The record count already follows the new depth here, while the positions are checked only
  // after the update below.
  EXPECT_EQ(IteratedImageData(image)->recordCount, 6u);
  UpdateObject(image, nullptr, true);
  // The sixth record is 128 halved seven times, which is 1.
  EXPECT_EQ(Stored(image).back(), (std::pair<float, float>{1, 0}));

  // The final-only change made between begin and end marks batchRedraw. The end then closes the
  // batch and leaves the new value in place.
  SetIterationProperty(figure.rule, kIterationBeginBatch, 0);
  SetIterationProperty(figure.rule, kIterationFinalOnlyProperty, 1);
  EXPECT_EQ(IterationData(figure.rule)->batchRedraw, 1u);
  SetIterationProperty(figure.rule, kIterationEndBatch, 0);
  EXPECT_EQ(IterationData(figure.rule)->finalOnly, 1u);
  EXPECT_EQ(IterationData(figure.rule)->batchOpen, 0u);

  SelectObject(image);
  EXPECT_TRUE(AdjustSelectedIterations(kIterationDepthProperty, -2));
  EXPECT_EQ(IterationData(figure.rule)->depth, 4);
  // From 4, a step of -4 would reach 0. The adjustment refuses it as a whole and does not stop at
  // 1.
  EXPECT_FALSE(AdjustSelectedIterations(kIterationDepthProperty, -4));  // not to 0
  EXPECT_EQ(IterationData(figure.rule)->depth, 4);
}

}  // namespace

// A polygon of 20,000 vertices, one of them the map's image: each record of its iterated image
// holds every vertex (a record longer than 65,535 bytes), the moved one where the level left it.
TEST_F(Iterations, APolygonOfTwentyThousandVerticesIteratesWithEveryVertexInEachRecord) {
  constexpr std::uint32_t kVertices = 20000;
  ObjectRecord* p = FreePoint(128, 0);
  ObjectRecord* anchor = FreePoint(0, 0);
  ObjectRecord* segment = Construct(SegmentThroughTwoPointsConstruction, {p, anchor});
  ObjectRecord* midpoint = Construct(MidpointConstruction, {segment});
  std::vector<ObjectRecord*> corners{midpoint};
  // Corners 1 and up lie on a grid with h from 200 to 399 and v from 10 to 109, well within 16
  // bits. Corner 0, the midpoint, is the one that depends on the pre-image.
  for (std::uint32_t i = 1; i < kVertices; ++i) corners.push_back(FreePoint(200 + i % 200, 10 + i / 200));
  ObjectRecord* polygon = ProgramObject(PolygonInteriorConstruction, corners);
  ASSERT_NE(polygon, nullptr);
  // The polygon is in the chain because it is the source being recorded and must follow the
  // midpoint at each level.
  ObjectRecord* rule = BuildIterationRule({p}, {midpoint}, {segment, midpoint, polygon}, 1, {3});
  ASSERT_NE(rule, nullptr);
  ObjectRecord* image = AddIteratedImage(rule, polygon);
  ASSERT_NE(image, nullptr);
  const IteratedImageRecord* data = IteratedImageData(image);
  ASSERT_EQ(data->recordCount, 3u);
  // A 4-byte defined flag, then two 16-bit coordinates for each vertex: 4 + 80,000 = 80,004 bytes.
  ASSERT_EQ(data->recordSize, 4 + 4 * kVertices);
  std::uint32_t count = 0;
  std::memcpy(&count, data->samplerState, sizeof count);
  EXPECT_EQ(count, kVertices);
  const std::int16_t firstH[] = {32, 16, 8};
  for (std::uint32_t level = 0; level < 3; ++level) {
    const std::uint8_t* record = data->records + std::size_t{level} * data->recordSize;
    std::int32_t defined = 0;
    std::memcpy(&defined, record, sizeof defined);
    ShortPoint first{};
    ShortPoint last{};
    std::memcpy(&first, record + 4, sizeof first);
    // The last vertex starts at byte 80,000 of the record, so an offset cut to 16 bits would read
    // another place.
    std::memcpy(&last, record + 4 + 4 * (kVertices - 1), sizeof last);
    EXPECT_EQ(defined, 1) << level;
    EXPECT_EQ(first.h, firstH[level]) << level;
    // Vertex 19,999 was built at (200 + 199, 10 + 99) = (399, 109) and does not hang on the
    // pre-image, so it is the same at all levels.
    EXPECT_EQ(last.h, 200 + (kVertices - 1) % 200) << level;
    EXPECT_EQ(last.v, 10 + (kVertices - 1) / 200) << level;
  }
}
