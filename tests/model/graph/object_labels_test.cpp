// Object labels on the program's own constructions: alphabets and counters, labels joined from
// parents, images and polygons, typed labels that others follow, axis names and descriptions'
// category names.
#include "core/model/graph/object_labels.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "core/model/documents/document_record.h"
#include "core/model/documents/documents.h"
#include "core/foundation/idle_task.h"
#include "core/model/drawing/label_drawing.h"
#include "core/model/graph/label_drag.h"
#include "core/model/graph/label_placement.h"
#include "core/model/graph/object_creation.h"
#include "core/model/graph/object_updates.h"
#include "core/model/graph/sketch_invariants.h"
#include "core/model/graph/sketches.h"
#include "core/model/objects/category_names.h"
#include "core/model/objects/construction_tables.h"
#include "core/model/objects/object_categories.h"
#include "core/model/objects/object_classes.h"
#include "core/model/objects/points.h"
#include "core/model/sketch/auto_label_counters.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/label_hooks.h"
#include "core/model/sketch/label_text_extent.h"
#include "core/model/sketch/object_label_block.h"
#include "core/model/sketch/scaled_coordinates.h"
#include "core/model/sketch/sketch_activity_hooks.h"
#include "core/model/sketch/sketch_record.h"
#include "tests/support/failing_allocator.h"
#include "tests/support/fixed_text_layer.h"
#include "tests/support/labelled_sketch.h"
#include "tests/support/recording_alerts.h"
#include "tests/support/small_stack.h"

namespace {

using Objects = std::vector<ObjectRecord*>;

// Runs the sketch invariant check after each test, so that a label change that damages the sketch
// fails the test that made it, even if the labels themselves came out right.
class ObjectLabels : public LabelledSketchTest {
 protected:
  void TearDown() override {
    // Has to come before the base class's TearDown, while the sketch under test is still in place.
    const SketchInvariantReport report = CheckSketchInvariants();
    EXPECT_TRUE(report.holds) << report.firstBroken;
    LabelledSketchTest::TearDown();
  }
  // Asks for a label and so derives one if need be. ObjectLabelText, by contrast, reads the text
  // held at the moment, and tests use it to show that a text was already there.
  static std::string Label(ObjectRecord* object, std::int32_t level = kLabelFromParents) {
    return GetLabelText(object, level, nullptr);
  }
};

TEST_F(ObjectLabels, ANewObjectHoldsANumberedPlaceholderUntilItsLabelIsNeeded) {
  ObjectRecord* a = Point(0, 0);
  ObjectRecord* b = Point(10, 0);
  // Read without asking for a label, so the placeholders are still in place. Their numbers do
  // follow the order of creation.
  EXPECT_EQ(ObjectLabel(a)->level, kLabelNumbered);
  EXPECT_EQ(std::string(ObjectLabelText(a)), "#1");
  EXPECT_EQ(std::string(ObjectLabelText(b)), "#2");
  // The alphabet goes by the order of need, not of creation.
  EXPECT_EQ(Label(b), "A");
  EXPECT_EQ(Label(a), "B");
  EXPECT_EQ(ObjectLabel(a)->level, kLabelFromAlphabet);
}

TEST_F(ObjectLabels, AlphabetsRunThroughAndThenCountInBrackets) {
  std::vector<std::string> points;
  // Each label is asked for right after its point is made, so here the order of need is the order
  // of creation.
  for (int i = 0; i < 28; ++i) points.push_back(Label(Point(i, 0)));
  EXPECT_EQ(points[0], "A");
  EXPECT_EQ(points[25], "Z");
  // Position 26 is one full round of 26 letters plus 0, hence A with the number 1. The first round
  // goes without a number.
  EXPECT_EQ(points[26], "A[1]");
  EXPECT_EQ(points[27], "B[1]");
  struct Case {
    std::int32_t category;
    std::vector<std::string> labels;
  };
  // Each category has a counter of its own, untouched by the 28 points above. Circles, texts and
  // measurements have a number from the first label on, while calculations go from h straight to
  // q.
  const Case cases[] = {
      {kCircleClass, {"c[1]", "c[2]"}},
      {kStraightObjectClass, {"j", "k", "l"}},
      {kCalculationClass, {"f", "g", "h", "q", "r"}},
      {kTextObjectClass, {"t[1]", "t[2]", "t[3]"}},
      {kMeasurementClass, {"m[1]"}},
  };
  for (const Case& c : cases) {
    for (const std::string& expected : c.labels) {
      char label[32];
      // Each call uses a label up, so the expected ones must be listed in the order they are given
      // out.
      NextAutoLabel(page, c.category, label, sizeof label);
      EXPECT_EQ(std::string(label), expected) << c.category;
    }
  }
  // A label longer than the room for it is cut there, ended, and its length is what was kept.
  char cut[4] = {'x', 'x', 'x', 'x'};
  // The third circle label, c[3], needs five bytes with its terminator. Four leave room for three
  // characters.
  EXPECT_EQ(NextAutoLabel(page, kCircleClass, cut, sizeof cut), 3);
  EXPECT_STREQ(cut, "c[3");
  char one[1] = {'x'};
  // Room for the terminator alone gives an empty text, but c[4] is used up all the same. That is
  // why the next call gives c[5].
  EXPECT_EQ(NextAutoLabel(page, kCircleClass, one, sizeof one), 0);
  EXPECT_EQ(one[0], '\0');
  char wide[32];
  EXPECT_EQ(NextAutoLabel(page, kCircleClass, wide, sizeof wide), 4);
  EXPECT_STREQ(wide, "c[5]");
}

// Counting labels found in a sketch read without its counters: the next automatic label comes
// after the furthest one counted, whatever order they come in; labels passed already, and labels
// that are no automatic ones, change nothing.
TEST_F(ObjectLabels, CountedLabelsMoveTheCounterPastTheFurthestOfThem) {
  struct Case {
    std::vector<const char*> counted;
    const char* next;
  };
  // Worked through for C[2]: it stands at 2 * 26 + 2 = 54, so the next label is number 55, D[2].
  // A[0] is not an automatic label because the numbers in brackets start at 1.
  const Case cases[] = {
      {{}, "A"},
      {{"B", "A", "C"}, "D"},
      {{"C", "B"}, "D"},
      {{"Z"}, "A[1]"},
      {{"C[2]", "A"}, "D[2]"},
      {{"Pa", "a", "A[0]", "j"}, "A"},
  };
  for (const Case& c : cases) {
    // The cases share one sketch, so without the reset each would go on from the counter of the
    // one before.
    ResetAutoLabelCounters(page);
    for (const char* text : c.counted) CountAutoLabelGivenOut(page, kPointClass, text);
    char label[32];
    NextAutoLabel(page, kPointClass, label, sizeof label);
    EXPECT_EQ(std::string(label), c.next) << (c.counted.empty() ? "" : c.counted.front());
  }
}

TEST_F(ObjectLabels, ObjectsOfParentsJoinTheirParentsLabels) {
  ObjectRecord* a = Point(0, 0);
  ObjectRecord* b = Point(100, 0);
  ObjectRecord* c = Point(0, 100);
  ObjectRecord* ab = Build(SegmentThroughTwoPointsConstruction, {a, b});
  ObjectRecord* line = Build(LineThroughTwoPointsConstruction, {b, c});
  ObjectRecord* circle = Build(CircleByCentreAndPointConstruction, {a, c});
  ASSERT_NE(ab, nullptr);
  // Joining needs the labels of the parents, so this call is what gives a and b their letters.
  // Point c gets C when the line below is asked for its label.
  EXPECT_EQ(Label(ab), "AB");
  EXPECT_EQ(ObjectLabel(ab)->level, kLabelFromParents);
  EXPECT_EQ(Label(line), "BC");
  EXPECT_EQ(Label(circle), "AC");
  // A midpoint is no join: it takes the next point letter.
  EXPECT_EQ(Label(Build(MidpointConstruction, {ab})), "D");
}

TEST_F(ObjectLabels, AFirstLineLabelledOnItsOwnIsJ) {
  ObjectRecord* a = Point(0, 0);
  ObjectRecord* b = Point(100, 0);
  ObjectRecord* line = Build(LineThroughTwoPointsConstruction, {a, b});
  // Asking for the alphabet level passes over the joined label AB that the default level would
  // give.
  EXPECT_EQ(Label(line, kLabelFromAlphabet), "j");
}

TEST_F(ObjectLabels, ImagesTakeAPrimeBeforeTheSubscriptAndRelabelASegmentFromItsAlphabet) {
  std::vector<ObjectRecord*> points;
  // The 27th point goes past Z to A[1], which gives the test a point with a subscript to reflect.
  for (int i = 0; i < 27; ++i) points.push_back(Point(i, 5));
  // Done before the mirror's points exist, so that the letters go to these points in order.
  for (ObjectRecord* point : points) Label(point);
  ObjectRecord* m1 = Point(50, 0);
  ObjectRecord* m2 = Point(50, 100);
  ObjectRecord* mirror = Build(LineThroughTwoPointsConstruction, {m1, m2});
  ObjectRecord* imageOfA = Build(ReflectInMirrorConstruction, {points[0], mirror});
  ObjectRecord* imageOfA1 = Build(ReflectInMirrorConstruction, {points[26], mirror});
  ASSERT_NE(imageOfA, nullptr);
  EXPECT_EQ(Label(imageOfA), "A'");
  EXPECT_EQ(ObjectLabel(imageOfA)->level, kLabelFromParents);
  EXPECT_EQ(Label(imageOfA1), "A'[1]");
  // The bracket is the third character of A'[1], at index 2. The prime has moved it one place on.
  EXPECT_EQ(ObjectLabel(imageOfA1)->subscriptStart, 2);

  ObjectRecord* segment = Build(SegmentThroughTwoPointsConstruction, {points[1], points[2]});
  EXPECT_EQ(Label(segment), "BC");
  ObjectRecord* imageOfSegment = Build(ReflectInMirrorConstruction, {segment, mirror});
  // A joined name such as BC takes no prime. The segment is first given a label from the alphabet
  // of straight objects, and the image is primed from that.
  EXPECT_EQ(Label(imageOfSegment), "j'");  // the mirror's label was never needed
  // Labelling the image has thus changed the label of the pre-image, which was BC a moment ago.
  EXPECT_EQ(Label(segment), "j");
  EXPECT_EQ(ObjectLabel(segment)->level, kLabelFromAlphabet);
}

// Labels joined down a chain of images far deeper than the call stack allows: deriving the last
// one derives all those before it, and a new label for the first runs down to the last.
TEST_F(ObjectLabels, LabelsFollowAChainOfAHundredThousandImagesBothWays) {
  ObjectRecord* a = Point(10, 10);
  Objects chain{a};
  // Each image is built from the one before it, so the last label depends on 100000 others.
  for (int i = 0; i < 100000; ++i) {
    chain.push_back(Build(TranslateFixedRectangularConstruction, {chain.back()}));
    ASSERT_NE(chain.back(), nullptr);
  }
  std::string last;
  // On a small stack, one nested call per image would overflow. Passing shows that the walk is a
  // loop.
  OnSmallStack([&] { last = Label(chain.back()); });
  // Just the beginning is compared, which leaves open how many of the 100000 primes the label
  // keeps.
  EXPECT_EQ(last.substr(0, 4), "A'''");
  EXPECT_EQ(Label(chain[3]), "A'''");
  ResultCode renamed = kResultSuccess;
  OnSmallStack([&] { renamed = SetLabelText(a, "Q", true); });
  ASSERT_EQ(renamed, kResultSuccess);
  // Read with ObjectLabelText, so the renaming itself must have brought the new text here. Asking
  // through Label could have hidden a missed update by deriving it late.
  EXPECT_EQ(std::string(ObjectLabelText(chain[3])), "Q'''");
  EXPECT_EQ(std::string(ObjectLabelText(chain.back())).substr(0, 3), "Q''");
}

// The same chain with memory failing, for the walk down it (its list of pending images) or for
// every request: deriving the last label on a small stack nests nothing, the labels not derived
// lend the texts they have, and the refusal is told once.
TEST_F(ObjectLabels, AChainOfImagesWithMemoryFailingIsJoinedWithoutNestingAndToldOnce) {
  struct Case {
    const char* what;
    std::size_t failingFrom;  // 0: every request
  };
  // The first case refuses requests of 65536 bytes and more, so small ones still succeed while a
  // list that has grown large does not. The second refuses everything from the first request on.
  for (const Case& c : {Case{"the walk", std::size_t{1} << 16}, Case{"every request", 0}}) {
    SCOPED_TRACE(c.what);
    ObjectRecord* a = Point(10, 10);
    Objects chain{a};
    for (int i = 0; i < 100000; ++i) {
      chain.push_back(Build(TranslateFixedRectangularConstruction, {chain.back()}));
      ASSERT_NE(chain.back(), nullptr);
    }
    RecordingAlerts alerts;
    std::string last;
    {
      // Lives in this block alone, so the idle tasks and the second attempt below have memory
      // again.
      FailingAllocator allocator;
      if (c.failingFrom != 0) {
        allocator.FailRequestsOfAtLeast(c.failingFrom);
      } else {
        allocator.FailFromRequest(1);
      }
      OnSmallStack([&] { last = Label(chain.back()); });
      // Makes sure that the case did meet a refusal. Without one, the checks below would pass for
      // the wrong reason.
      EXPECT_GT(allocator.Failures(), 0);
    }
    // The alert is shown from an idle task and not on the spot. The loop ends when RunIdleTasks
    // returns false, after ten passes at the latest.
    for (int pass = 0; pass < 10 && RunIdleTasks(); ++pass) {
    }
    ASSERT_EQ(alerts.Calls().size(), 1u);
    EXPECT_EQ(alerts.Calls()[0].code, kResultOutOfMemory);
    // The label may be wrong while memory fails, but it must not be empty.
    EXPECT_FALSE(last.empty());
    // With memory back the whole chain is joined from the point's letter.
    OnSmallStack([&] { last = Label(chain.back()); });
    // Compared with the point's own letter because both cases build in the same sketch, so the
    // second point is not the first to ask for one.
    EXPECT_EQ(last.substr(0, 4), Label(a) + "'''");
  }
}

TEST_F(ObjectLabels, PolygonsNameTheirVerticesOnceOrTakeAnAlphabetLabelFromSevenVertices) {
  Objects vertices;
  for (int i = 0; i < 7; ++i) vertices.push_back(Point(10 * i, (i % 2) * 10));
  // The first vertex is given again at the end to close the polygon. It is named once, so the
  // label is ABC and not ABCA.
  ObjectRecord* triangle = Build(PolygonInteriorConstruction, {vertices[0], vertices[1], vertices[2], vertices[0]});
  ASSERT_NE(triangle, nullptr);
  EXPECT_EQ(Label(triangle), "ABC");
  Objects seven = vertices;
  seven.push_back(vertices[0]);
  // Eight parents but seven different vertices. Their names are not joined, and the label comes
  // from the alphabet for polygons.
  ObjectRecord* heptagon = Build(PolygonInteriorConstruction, seven);
  EXPECT_EQ(Label(heptagon), "P[1]");
  EXPECT_EQ(ObjectLabel(heptagon)->level, kLabelFromAlphabet);
}

TEST_F(ObjectLabels, ATypedLabelIsFollowedByTheLabelsBuiltFromIt) {
  ObjectRecord* a = Point(0, 0);
  ObjectRecord* b = Point(100, 0);
  ObjectRecord* ab = Build(SegmentThroughTwoPointsConstruction, {a, b});
  EXPECT_EQ(Label(ab), "AB");
  ASSERT_EQ(SetLabelText(a, "Q", true), kResultSuccess);
  EXPECT_EQ(ObjectLabel(a)->level, kLabelTyped);
  // Read straight from the object: setting the label of a must already have renewed the label
  // joined from it.
  EXPECT_EQ(std::string(ObjectLabelText(ab)), "QB");
  // The segment has not become a typed label itself, so it goes on following, as the second
  // renaming shows.
  EXPECT_EQ(ObjectLabel(ab)->level, kLabelFromParents);
  // A long typed label lives on the heap and is followed the same way.
  ASSERT_EQ(SetLabelText(b, "a rather long point name", true), kResultSuccess);
  EXPECT_EQ(std::string(ObjectLabelText(ab)), "Qa rather long point name");
}

TEST_F(ObjectLabels, AxesAreNamedXAndYUnlessTyped) {
  ObjectRecord* origin = Point(0, 0);
  ObjectRecord* unit = Point(40, 0);
  std::int32_t horizontal = 1;
  // The number passed along tells the two axes apart: 1 gives the x axis and 0 the y axis.
  ObjectRecord* xAxis = Build(AxisThroughOriginConstruction, {origin, unit}, &horizontal);
  std::int32_t vertical = 0;
  ObjectRecord* unitUp = Point(0, -40);
  ObjectRecord* yAxis = Build(AxisThroughOriginConstruction, {origin, unitUp}, &vertical);
  ASSERT_NE(xAxis, nullptr);
  ASSERT_NE(yAxis, nullptr);
  EXPECT_EQ(Label(xAxis), "x");
  EXPECT_EQ(Label(yAxis), "y");
  // The name counts as typed although nobody typed it, so it stands at the same level as a label
  // set by the user.
  EXPECT_EQ(ObjectLabel(xAxis)->level, kLabelTyped);
}

TEST_F(ObjectLabels, AShownLabelHangsAFixedShareAlongItsObjectAndStaysNearItsAnchor) {
  ObjectRecord* a = Point(0, 0);
  ObjectRecord* b = Point(100, 0);
  ObjectRecord* ab = Build(SegmentThroughTwoPointsConstruction, {a, b});
  ASSERT_EQ(SetLabelShown(ab, true, true), kResultSuccess);
  EXPECT_TRUE(IsLabelShown(ab));
  // For a segment the anchor is a share of its length: 0.25 of 100 is 25 pixels from a, which is
  // where the box is measured from below.
  EXPECT_DOUBLE_EQ(ObjectLabel(ab)->anchor, 0.25);
  ShortRect box;
  ASSERT_TRUE(GetLabelRect(ab, &box));
  EXPECT_EQ(box.left, 25 + kDefaultLabelOffsetH);
  EXPECT_EQ(box.top, kDefaultLabelOffsetV);
  const std::int16_t width = static_cast<std::int16_t>(box.right - box.left);
  const std::int16_t height = static_cast<std::int16_t>(box.bottom - box.top);
  EXPECT_GT(width, 0);
  // Dragged far away, the box stays within 8 pixels across and 5 down of its anchor.
  SetLabelOffsetFromPoint(ab, ShortPoint{60, 300});
  // The point (60, 300) is nearest the segment at 60 of 100, so the anchor slides there. What is
  // left of the distance is cut to 5 downwards.
  EXPECT_DOUBLE_EQ(ObjectLabel(ab)->anchor, 0.6);
  EXPECT_EQ(ObjectLabel(ab)->offsetV, 5);
  SetLabelOffsetFromPoint(ab, ShortPoint{-400, -400});
  // The offset goes to the box's near corner, so on this side the size of the box counts too: its
  // right edge ends up 8 pixels left of the anchor.
  EXPECT_EQ(ObjectLabel(ab)->offsetH, -width - 8);
  EXPECT_EQ(ObjectLabel(ab)->offsetV, -height - 5);
  // Moving the segment carries the label along.
  SetPointPosition(b, RealPoint{100, 100}, 1, nullptr);
  UpdateObject(ab, nullptr, true);
  ASSERT_TRUE(GetLabelRect(ab, &box));
  // The last drag slid the anchor to the start of the segment, at a. Since a has not moved, the
  // box is still measured from (0, 0) although b has gone elsewhere.
  EXPECT_EQ(box.left, 0 - width - 8);
  EXPECT_EQ(box.top, 0 - height - 5);
}

TEST_F(ObjectLabels, ASubscriptedLabelDrawsItsNumberSmallerAThirdOfTheBoxLower) {
  ObjectRecord* p = Point(40, 40);
  EXPECT_EQ(SetLabelText(p, "P[12]", false), kResultSuccess);
  MutableObjectTextStyle(p)->style = PlainStyle(20);
  ASSERT_EQ(SetLabelShown(p, true, true), kResultSuccess);
  // The style was set directly in the object, so the label is measured again before its sizes are
  // read.
  MeasureLabel(p);
  // Size 20: ascent 15, descent 5; the box a third taller than the text.
  EXPECT_EQ(ObjectTextStyle(p)->labelBoxHeight, 20 + 20 / 3);
  EXPECT_EQ(ObjectLabel(p)->baseWidth, 10);
  ResetFixedTextLayer();
  DrawLabel(nullptr, p);
  const std::vector<FixedTextRun>& drawn = FixedTextLog().drawn;
  // Two runs, the letter and the number. The brackets mark the subscript in the text and are not
  // drawn.
  ASSERT_EQ(drawn.size(), 2u);
  EXPECT_EQ(drawn[0].text, "P");
  EXPECT_EQ(drawn[0].size, 20);
  EXPECT_EQ(drawn[1].text, "12");
  // Four fifths of the label's size: 20 * 4 / 5 = 16.
  EXPECT_EQ(drawn[1].size, 16);
  EXPECT_EQ(drawn[1].h, drawn[0].h + 10);
  // With a box 26 high the number sits 26 / 3 = 8 pixels lower, and it begins where the letter's
  // 10 pixels end.
  EXPECT_EQ(drawn[1].top, drawn[0].top + ObjectTextStyle(p)->labelBoxHeight / 3);
}

TEST_F(ObjectLabels, ACircleLabelHangsSevenEighthsAround) {
  ObjectRecord* centre = Point(0, 0);
  ObjectRecord* rim = Point(50, 0);
  ObjectRecord* circle = Build(CircleByCentreAndPointConstruction, {centre, rim});
  ASSERT_EQ(SetLabelShown(circle, true, true), kResultSuccess);
  // Showing a circle's label gives it one of its own from the alphabet, where asking through Label
  // would join the names of its two points.
  EXPECT_EQ(std::string(ObjectLabelText(circle)), "c[1]");
  // On a circle the anchor is an angle in radians and not a share as on a segment: 0.875 of a full
  // turn is about 5.498.
  EXPECT_NEAR(ObjectLabel(circle)->anchor, 0.875 * 2 * 3.1415926535898, 1e-9);
}

TEST_F(ObjectLabels, ShowingAPlainPolygonShowsItsVertexLabels) {
  ObjectRecord* a = Point(0, 0);
  ObjectRecord* b = Point(100, 0);
  ObjectRecord* c = Point(0, 100);
  ObjectRecord* triangle = Build(PolygonInteriorConstruction, {a, b, c, a});
  EXPECT_FALSE(IsLabelShown(triangle));
  // A polygon with a joined name hands the request on to its vertices, and whether its label
  // counts as shown is then answered by theirs.
  ASSERT_EQ(SetLabelShown(triangle, true, true), kResultSuccess);
  EXPECT_EQ(ObjectLabelShown(a), 1);
  EXPECT_EQ(ObjectLabelShown(c), 1);
  EXPECT_TRUE(IsLabelShown(triangle));
}

TEST_F(ObjectLabels, ShowingParentLabelsPassesThroughJoinedLabels) {
  ObjectRecord* a = Point(0, 0);
  ObjectRecord* b = Point(100, 0);
  ObjectRecord* ab = Build(SegmentThroughTwoPointsConstruction, {a, b});
  ObjectRecord* m = Build(MidpointConstruction, {ab});
  // The parent of m is the segment, whose name is joined from a and b. Showing it would repeat
  // their letters, so the request goes up to the two points and the segment stays unlabelled.
  ShowParentLabels(m);
  EXPECT_EQ(ObjectLabelShown(ab), 0);
  EXPECT_EQ(ObjectLabelShown(a), 1);
  EXPECT_EQ(ObjectLabelShown(b), 1);
  page->preferences.autoLabelPoints = 0;
  // With the preference off the call does nothing. The same call shows the label once the
  // preference is on.
  AutoShowNewPointLabel(m);
  EXPECT_EQ(ObjectLabelShown(m), 0);
  page->preferences.autoLabelPoints = 1;
  AutoShowNewPointLabel(m);
  EXPECT_EQ(ObjectLabelShown(m), 1);
}

TEST_F(ObjectLabels, CategoryAndLabelTextMeasuresAndCuts) {
  ObjectRecord* a = Point(0, 0);
  char buffer[64];
  // The result counts the terminator when the last argument is true: seven characters and one
  // more.
  EXPECT_EQ(CategoryAndLabelText(a, kNameField, kLabelFromParents, buffer, sizeof buffer, true), 8);
  EXPECT_STREQ(buffer, "Point A");
  // The result is the room that the whole text needs, "a point A" with its terminator, and not
  // what fitted. A caller can see from it that five bytes were too few.
  EXPECT_EQ(CategoryAndLabelText(a, kNameWithArticleField, kLabelFromParents, buffer, 5, true), 10);
  EXPECT_STREQ(buffer, "a po");
  // A null buffer of size 0 just measures, here without the terminator.
  EXPECT_EQ(CategoryAndLabelText(a, kNameField, kLabelFromParents, nullptr, 0, false), 7);
}

TEST(CategoryNames, FieldsWithAndWithoutArticlesAndMissingFields) {
  InitCategoryNameFields();
  struct Case {
    std::int32_t category;
    std::int32_t form;
    std::int32_t field;
    const char* name;
  };
  // A field that a name does not have falls back to field 0, as with the plural and with field 4
  // of the segment. The categories 0 and 75 give an empty name.
  const Case cases[] = {
      {kPointCategory, kCategorySingular, kNameField, "Point"},
      {kPointCategory, kCategorySingular, kNameWithArticleField, "a point"},
      {kPointCategory, kCategoryPlural, kNameWithArticleField, "Points"},  // no field 1: field 0
      {kActionButtonCategory, kCategorySingular, kNameWithArticleField, "an action button"},
      {kSegmentCategory, kCategorySingular, 4, "Segment"},
      {kPointCategory, kCategorySingular, 9, "Point"},  // beyond the table, split on the spot
      {0, kCategorySingular, kNameField, ""},
      {75, kCategorySingular, kNameField, ""},
  };
  for (const Case& c : cases) {
    char buffer[64];
    CategoryNameField(c.category, c.form, c.field, buffer, sizeof buffer);
    EXPECT_STREQ(buffer, c.name) << c.category << " " << c.form << " " << c.field;
  }
  char small[4];
  // Here the result is the number of characters kept, unlike CategoryAndLabelText, which returns
  // the room needed for the whole text.
  EXPECT_EQ(CategoryNameField(kPointCategory, kCategorySingular, kNameField, small, sizeof small), 3);
  EXPECT_STREQ(small, "Poi");
}

}  // namespace

namespace {

// Changes that no undo step holds mark the document modified through the installed routine.
class LabelChanges : public ObjectLabels {
 protected:
  void SetUp() override {
    ObjectLabels::SetUp();
    // The hook is shared by the whole program, so the routine found here is put back in TearDown.
    // Otherwise later tests would go on marking documents.
    previous_ = ActivityHooks.sketchModified;
    ActivityHooks.sketchModified = MarkSketchDocumentModified;
    // Built after the hook is in place, so the document may already be marked when a test starts.
    // The tests clear the mark themselves before the step they look at.
    a = Point(0, 0);
    b = Point(100, 0);
    ab = Build(SegmentThroughTwoPointsConstruction, {a, b});
  }
  void TearDown() override {
    ActivityHooks.sketchModified = previous_;
    ObjectLabels::TearDown();
  }
  ObjectRecord* a = nullptr;
  ObjectRecord* b = nullptr;
  ObjectRecord* ab = nullptr;
  void (*previous_)(SketchRecord*) = nullptr;
};

TEST_F(LabelChanges, ShowingOrHidingALabelModifiesTheDocumentOnlyWhenTheFlagChanges) {
  document->modified = 0;
  ASSERT_EQ(SetLabelShown(a, true, true), kResultSuccess);
  EXPECT_EQ(document->modified, 1);
  document->modified = 0;
  // The label is shown already, so the call succeeds without a change and must leave the document
  // unmarked.
  ASSERT_EQ(SetLabelShown(a, true, true), kResultSuccess);
  EXPECT_EQ(document->modified, 0);
  ASSERT_EQ(SetLabelShown(a, false, true), kResultSuccess);
  EXPECT_EQ(document->modified, 1);
}

TEST_F(LabelChanges, ALabelIsHitInsideItsBoxAndOnItsEdgesOnlyWhileShown) {
  ASSERT_EQ(SetLabelShown(ab, true, true), kResultSuccess);
  ShortRect box;
  ASSERT_TRUE(GetLabelRect(ab, &box));
  struct Case {
    ShortPoint point;
    bool hit;
  };
  // The right and bottom edges belong to the box, and a miss begins one pixel outside. A test that
  // leaves those two edges out would fail the second case.
  const Case cases[] = {
      {{box.left, box.top}, true},
      {{box.right, box.bottom}, true},
      {{static_cast<std::int16_t>((box.left + box.right) / 2), static_cast<std::int16_t>(box.top + 1)}, true},
      {{static_cast<std::int16_t>(box.left - 1), box.top}, false},
      {{box.left, static_cast<std::int16_t>(box.bottom + 1)}, false},
  };
  for (const Case& c : cases) EXPECT_EQ(HitObjectLabel(c.point, ab), c.hit) << c.point.h << "," << c.point.v;
  ASSERT_EQ(SetLabelShown(ab, false, true), kResultSuccess);
  // The same corner was a hit above, so here it is the hidden label alone that turns it into a
  // miss.
  EXPECT_FALSE(HitObjectLabel(ShortPoint{box.left, box.top}, ab));
}

TEST_F(LabelChanges, ADraggedLabelKeepsItsGripAndStaysNearItsAnchor) {
  ASSERT_EQ(SetLabelShown(ab, true, true), kResultSuccess);
  ShortRect box;
  ASSERT_TRUE(GetLabelRect(ab, &box));
  const std::int16_t width = static_cast<std::int16_t>(box.right - box.left);
  const std::int16_t height = static_cast<std::int16_t>(box.bottom - box.top);
  document->modified = 0;
  // Grabbed 2 pixels inside its corner and moved 3 pixels along the segment.
  BeginLabelDrag(ab, ShortPoint{static_cast<std::int16_t>(box.left + 2), static_cast<std::int16_t>(box.top + 2)});
  EXPECT_EQ(DraggedLabelObject(), ab);
  // The pointer goes from left + 2 to left + 5. The box moves by that difference of 3 and keeps
  // the pointer 2 pixels inside its corner.
  DragLabel(ShortPoint{static_cast<std::int16_t>(box.left + 5), static_cast<std::int16_t>(box.top + 2)});
  ShortRect moved;
  ASSERT_TRUE(GetLabelRect(ab, &moved));
  EXPECT_EQ(moved.left, box.left + 3);
  EXPECT_EQ(moved.top, box.top);
  // Marked during the drag, before the label is let go.
  EXPECT_EQ(document->modified, 1);
  // Let go far below: the box stays 5 pixels below its anchor on the segment.
  EndLabelDrag(ShortPoint{60, 400});
  EXPECT_EQ(DraggedLabelObject(), nullptr);
  ASSERT_TRUE(GetLabelRect(ab, &moved));
  EXPECT_EQ(ObjectLabel(ab)->offsetV, kDefaultLabelOffsetV);
  EXPECT_EQ(moved.top, kDefaultLabelOffsetV);
  // Just the limit is checked across, because the offset depends on where the anchor has slid to.
  EXPECT_LE(std::abs(ObjectLabel(ab)->offsetH), width + 8);
  EXPECT_EQ(moved.bottom - moved.top, height);
  // A drag that does not move the box changes nothing.
  document->modified = 0;
  // Grabbed and let go at the same point, which makes it a plain click on the label. That must not
  // mark the document as changed.
  BeginLabelDrag(ab, ShortPoint{moved.left, moved.top});
  EndLabelDrag(ShortPoint{moved.left, moved.top});
  EXPECT_EQ(document->modified, 0);
}

TEST_F(LabelChanges, ANewTextMeasuresAShownLabelAtOnceAndLeavesAHiddenOneUnmeasured) {
  MutableObjectTextStyle(a)->style = PlainStyle(12);
  ASSERT_EQ(SetLabelShown(a, true, true), kResultSuccess);
  ASSERT_EQ(SetLabelText(a, "ABC", false), kResultSuccess);
  // In the test's text layer a letter is half the size wide: 3 letters of 6 pixels at size 12.
  // Without a subscript the box is as high as the text, with no third added.
  EXPECT_EQ(ObjectTextStyle(a)->labelBoxWidth, 3 * 6);
  EXPECT_EQ(ObjectTextStyle(a)->labelBoxHeight, 12);
  MutableObjectTextStyle(b)->style = PlainStyle(12);
  ASSERT_EQ(SetLabelText(b, "LONGER", false), kResultSuccess);
  // A negative width means not measured yet. The hidden label is left so, since the new text has
  // made the old measure worthless.
  EXPECT_LT(ObjectTextStyle(b)->labelBoxWidth, 0);
}

// Inside a measuring scope a label is measured once per text, style and port: the same letters
// in the same style give the kept extent, and anything that differs is measured afresh, with
// the extents a measure outside any scope gives.
TEST_F(LabelChanges, AMeasuringScopeKeepsOnlyExtentsOfTheSameTextAndStyle) {
  ASSERT_EQ(SetLabelShown(a, true, true), kResultSuccess);
  ASSERT_EQ(SetLabelShown(b, true, true), kResultSuccess);
  // Sets the style before the text, because a shown label is measured as soon as its text changes.
  // The width of -1 then has MeasureLabel look again rather than trust the width it has.
  const auto widthOf = [](ObjectRecord* object, const char* text, std::int16_t size) {
    MutableObjectTextStyle(object)->style = PlainStyle(size);
    EXPECT_EQ(SetLabelText(object, text, false), kResultSuccess);
    MutableObjectTextStyle(object)->labelBoxWidth = -1;
    MeasureLabel(object);
    return ObjectTextStyle(object)->labelBoxWidth;
  };
  const struct {
    bool onA;
    const char* text;
    std::int16_t size;
    bool measured;  // whether the port is asked
  } cases[] = {
      {true, "AB", 12, true},   {false, "AB", 12, false}, {true, "AB", 20, true},
      {false, "AB", 20, false}, {true, "AC", 20, true},   {true, "A", 20, true},
      // Longer than the texts kept: measured every time.
      {true, "ABCDEFGHIJKLMNOPQRS", 12, true}, {false, "ABCDEFGHIJKLMNOPQRS", 12, true},
  };
  // The expected widths come from a first round outside any scope. The first case must still ask
  // the port inside the scope, so nothing may be carried over from this round.
  std::vector<std::int32_t> unscoped;
  for (const auto& c : cases) unscoped.push_back(widthOf(c.onA ? a : b, c.text, c.size));
  const LabelMeasureScope scope;
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const auto& c = cases[i];
    const std::size_t before = FixedTextLog().measured.size();
    EXPECT_EQ(widthOf(c.onA ? a : b, c.text, c.size), unscoped[i]) << c.text << " " << c.size;
    // The second case uses the other object with the same letters and size and must not ask the
    // port: what is kept goes by text and style, not by object.
    EXPECT_EQ(FixedTextLog().measured.size() != before, c.measured) << c.text << " " << c.size;
  }
}

// A damaged style can make a label wider than a box field holds: the box keeps the widest
// measure, and measuring again (as every save and redraw does) leaves the offset where it was.
TEST_F(LabelChanges, ALabelTooWideForItsBoxKeepsItsOffsetWhenMeasuredAgain) {
  struct Case {
    std::int16_t size;
    const char* text;
    std::int16_t offsetH;
    std::int16_t offsetV;
    std::int32_t width;
  } const cases[] = {
      {12, "ABC", 6, 8, 18},
      {21913, "A", 6, 8, 10956},
      {21913, "ABC", 6, 8, 32767},
      {21913, "ABC", -30000, -30000, 32767},
  };
  for (const Case& c : cases) {
    MutableObjectTextStyle(a)->style = PlainStyle(c.size);
    ASSERT_EQ(SetLabelText(a, c.text, false), kResultSuccess);
    ASSERT_EQ(SetLabelShown(a, true, true), kResultSuccess);
    // Set directly, past the routines that keep a label near its anchor, so that measuring has to
    // pull the far offsets of the last case back itself.
    MutableObjectLabel(a)->offsetH = c.offsetH;
    MutableObjectLabel(a)->offsetV = c.offsetV;
    MeasureLabel(a);
    EXPECT_EQ(ObjectTextStyle(a)->labelBoxWidth, c.width) << c.size << " " << c.text;
    const std::int16_t h = ObjectLabel(a)->offsetH;
    const std::int16_t v = ObjectLabel(a)->offsetV;
    EXPECT_LE(h, 8) << c.size << " " << c.text;
    // Worked out in int: for the widest box the limit is -32767 - 8 = -32775, which no 16-bit
    // number holds. Taken in 16 bits it would wrap round to a positive one.
    EXPECT_GE(h, -ObjectTextStyle(a)->labelBoxWidth - 8) << c.size << " " << c.text;
    EXPECT_LE(v, 5) << c.size << " " << c.text;
    EXPECT_GE(v, -ObjectTextStyle(a)->labelBoxHeight - 5) << c.size << " " << c.text;
    for (int again = 0; again < 3; ++again) {
      // Without this the loop might measure nothing, and the unchanged offset would prove nothing.
      MutableObjectTextStyle(a)->labelBoxWidth = -1;
      MeasureLabel(a);
      EXPECT_EQ(ObjectLabel(a)->offsetH, h) << c.size << " " << c.text;
      EXPECT_EQ(ObjectLabel(a)->offsetV, v) << c.size << " " << c.text;
    }
  }
}

TEST_F(LabelChanges, APrintedLabelIsDrawnAtTheScaledCornerInTheScaledFont) {
  EXPECT_EQ(SetLabelText(a, "P[12]", false), kResultSuccess);
  MutableObjectTextStyle(a)->style = PlainStyle(20);
  ASSERT_EQ(SetLabelShown(a, true, true), kResultSuccess);
  MeasureLabel(a);
  ShortRect box;
  ASSERT_TRUE(GetLabelRect(a, &box));
  const ScaledDrawState saved = ScaledDrawing;
  // A scale of 2 with a shift of (5, 7): the shift is added first and the sum is then doubled, as
  // the expected places below show.
  ScaledDrawing = ScaledDrawState{1, 1, 2.0, ShortPoint{5, 7}};
  ResetFixedTextLayer();
  DrawLabel(nullptr, a);
  // Put back before the first check: ASSERT_EQ leaves the test at once on failure, and the scaled
  // state would then carry over into later tests.
  ScaledDrawing = saved;
  const std::vector<FixedTextRun>& drawn = FixedTextLog().drawn;
  ASSERT_EQ(drawn.size(), 2u);
  EXPECT_EQ(drawn[0].h, (box.left + 5) * 2);
  EXPECT_EQ(drawn[0].top, (box.top + 7) * 2);
  EXPECT_EQ(drawn[0].size, 40);
  // The letter's width is added in unscaled pixels and doubled with the rest, so the number stays
  // right behind the letter at this scale.
  EXPECT_EQ(drawn[1].h, (box.left + ObjectLabel(a)->baseWidth + 5) * 2);
  EXPECT_EQ(drawn[1].top, (box.top + ObjectTextStyle(a)->labelBoxHeight / 3 + 7) * 2);
  // The subscript keeps its share of the doubled size: four fifths of 40 is 32.
  EXPECT_EQ(drawn[1].size, 32);
}

}  // namespace
