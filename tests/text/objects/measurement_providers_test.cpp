// What measurements offer to texts that show them (value with unit, own text, template name,
// label), the text refresh of labelled classes, and tables laid out through the object text
// layout like every other text kind.
#include "core/text/objects/measurement_providers.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/expr/calculation_objects.h"
#include "core/model/documents/documents.h"
#include "core/model/graph/object_labels.h"
#include "core/model/graph/object_text_layout.h"
#include "core/model/objects/construction_tables.h"
#include "core/model/objects/default_class_routines.h"
#include "core/model/objects/measurements.h"
#include "core/model/objects/object_classes.h"
#include "core/model/objects/tables.h"
#include "core/model/objects/text_objects.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/display_metrics.h"
#include "core/model/sketch/object_label_block.h"
#include "core/model/sketch/sketch_record.h"
#include "core/model/sketch/units.h"
#include "core/text/markup/markup_node.h"
#include "core/text/objects/live_references.h"
#include "core/text/markup/markup_text.h"
#include "core/text/objects/table_object.h"
#include "core/text/objects/text_object_markup.h"
#include "tests/support/calculation_sketch.h"
#include "tests/support/failing_allocator.h"
#include "tests/support/markup_fixtures.h"
#include "tests/support/measurement_page.h"
#include "tests/support/program_constructions.h"
#include "tests/support/test_constructions.h"

namespace {

// Exercises the provider table through which a measurement hands its texts to other objects, then
// the text refresh and relayout of labelled classes, tables and calculations. An item number
// selects the value, the displayed text, the template name or the label. Ownership travels with
// the answer: a fresh tree belongs to the caller, while the displayed text stays with the
// measurement. The later tests change labels, boxes or cells directly, then go through the class
// table or RelayoutObjectText and compare the resulting boxes, definition and value.
constexpr std::int32_t kValueItem = 0;
constexpr std::int32_t kDisplayItem = 1;
constexpr std::int32_t kTemplateNameItem = 2;
constexpr std::int32_t kLabelItem = 3;

class ValueProviders : public MeasurementPageTest {
 protected:
  // The flags start at -1, so one the provider leaves unwritten matches neither 0 nor 1 in the
  // checks.
  struct Item {
    MarkupNode* tree = nullptr;
    std::int32_t dropFont = -1, oneLine = -1, wrap = -1, fresh = -1;
    TextStyle style{};
  };
  // The caller must look at fresh before freeing: 1 means the tree was built for this call, 0 that
  // the object still uses it.
  static Item ItemOf(ObjectRecord* object, std::int32_t item) {
    Item result;
    result.tree = MeasurementTextProviders()->itemMarkup(object, item, &result.dropFont, &result.oneLine, &result.wrap,
                                                      &result.style, &result.fresh);
    return result;
  }
  // The item's plain text; a fresh tree is freed.
  static std::string TextOf(ObjectRecord* object, std::int32_t item) {
    Item got = ItemOf(object, item);
    if (got.tree == nullptr) return "(null)";
    std::string text = PlainText(got.tree, kMarkupWriteChosenOnly);
    // The text is already copied out here. Freeing a tree that is not fresh would leave the
    // measurement pointing at released memory.
    if (got.fresh == 1) MarkupNodeFree(got.tree);
    return text;
  }
};

TEST_F(ValueProviders, AMeasurementOffersItsValueItsTextItsTemplateNameAndItsLabel) {
  ObjectRecord* a = Labelled(0, 0, "A");
  ObjectRecord* b = Labelled(30, 40, "B");
  ObjectRecord* distance = ProgramConstruct(MeasureDistanceConstruction, {a, b});
  ASSERT_NE(distance, nullptr);
  EXPECT_EQ(SetLabelText(distance, "d[1]", false), kResultSuccess);
  ASSERT_EQ(ObjectTextProviders(distance), MeasurementTextProviders());
  EXPECT_TRUE(MeasurementTextProviders()->hasItems(distance));
  EXPECT_EQ(MeasurementTextProviders()->itemCount(distance), 4);

  // The points lie 30 across and 40 down from each other, so the distance is the root of 900 +
  // 1600, which is 50.
  EXPECT_EQ(TextOf(distance, kValueItem), "50.00 pixels");
  // The template name comes from the parents' labels A and B, even though the measurement has a
  // label of its own, d[1].
  EXPECT_EQ(TextOf(distance, kTemplateNameItem), "AB");

  // The displayed text is the object's own: not fresh, wrapped in the returned style.
  for (std::int32_t item : {kDisplayItem, 7}) {
    // Item 7 lies beyond the four offered items and is answered like the displayed text.
    Item own = ItemOf(distance, item);
    EXPECT_EQ(own.tree, Measurement(distance)->text.markup);
    EXPECT_EQ(own.fresh, 0);
    EXPECT_EQ(own.wrap, 1);
    EXPECT_EQ(own.dropFont, 0);
    EXPECT_EQ(own.oneLine, 0);
    EXPECT_EQ(std::memcmp(&own.style, &ObjectTextStyle(distance)->style, sizeof own.style), 0);
  }
  Item value = ItemOf(distance, kValueItem);
  // The value is built anew for the caller, so the test has to free it, unlike the displayed text
  // above.
  EXPECT_EQ(value.fresh, 1);
  EXPECT_EQ(value.wrap, 0);
  MarkupNodeFree(value.tree);
}

TEST_F(ValueProviders, AnUndefinedOrUnitlessValueShowsWithoutUnit) {
  ObjectRecord* a = Labelled(0, 0, "A");
  ObjectRecord* b = Labelled(30, 40, "B");
  ObjectRecord* c = Labelled(60, 0, "C");
  ObjectRecord* ab = ProgramConstruct(SegmentThroughTwoPointsConstruction, {a, b});
  ObjectRecord* ac = ProgramConstruct(SegmentThroughTwoPointsConstruction, {a, c});
  ObjectRecord* ratio = ProgramConstruct(MeasureRatioConstruction, {ab, ac});
  ASSERT_NE(ratio, nullptr);
  // AB is 50 long and AC is 60, so the ratio 0.8333 shows as 0.83, with no unit after it.
  EXPECT_EQ(TextOf(ratio, kValueItem), "0.83");
  // The flag is cleared without a recompute, so the provider has to consult it when asked and not
  // rely on a number written earlier.
  Measurement(ratio)->valueDefined = 0;
  EXPECT_EQ(TextOf(ratio, kValueItem), "undefined");
}

TEST_F(ValueProviders, ItemFlagsTellWhatFollowsRecomputesAndInvalidation) {
  ObjectRecord* a = Labelled(0, 0, "A");
  ObjectRecord* b = Labelled(30, 40, "B");
  ObjectRecord* distance = ProgramConstruct(MeasureDistanceConstruction, {a, b});
  struct Case {
    std::int32_t item, refresh, drop;
  };
  // The value and the displayed text ask for a refresh, while the two names do not. The value
  // alone is not to be dropped. Numbers outside the range, 4 and -1, get the flags of the
  // displayed text, in line with item 7 above.
  for (const Case& c : {Case{0, 1, 0}, Case{1, 1, 1}, Case{2, 0, 1}, Case{3, 0, 1}, Case{4, 1, 1}, Case{-1, 1, 1}}) {
    // Starting from -1 makes an output that was never written fail the comparison.
    std::int32_t refresh = -1;
    std::int32_t drop = -1;
    MeasurementTextProviders()->itemInfo(distance, c.item, &refresh, &drop);
    EXPECT_EQ(refresh, c.refresh) << c.item;
    EXPECT_EQ(drop, c.drop) << c.item;
  }
}

TEST_F(ValueProviders, ShortMemoryGivesNoItemAndLeaksNothing) {
  ObjectRecord* a = Labelled(0, 0, "A");
  ObjectRecord* b = Labelled(30, 40, "B");
  ObjectRecord* distance = ProgramConstruct(MeasureDistanceConstruction, {a, b});
  // The displayed text is left out because the loop frees what it gets, and that tree belongs to
  // the measurement.
  for (std::int32_t item : {kValueItem, kTemplateNameItem, kLabelItem}) {
    bool built = false;
    // Each round fails one request, one later than the round before, until a build finishes
    // without reaching it. If a build took five requests, rounds 1 to 5 would fail and round 6
    // would complete. The limit of 64 ends the search if no round completes.
    for (int failAt = 1; failAt < 64 && !built; ++failAt) {
      FailingAllocator failing;
      failing.FailOnlyRequest(failAt);
      Item got = ItemOf(distance, item);
      built = failing.Failures() == 0;
      if (built) {
        EXPECT_NE(got.tree, nullptr);
      }
      // The tree is released within the round, while the allocator it was built under still
      // exists.
      if (got.tree != nullptr) MarkupNodeFree(got.tree);
    }
    EXPECT_TRUE(built) << item;
  }
}

TEST_F(ValueProviders, LabelledClassesLayOutTheirLabelOnATextRefresh) {
  // Comparing function pointers checks the wiring of each listed class; the call on a point below
  // checks the effect.
  for (std::int32_t objectClass : {1, 2, 3, 4, 5, 6, 9, 10, 12, 13}) {
    EXPECT_EQ(ObjectClassTable[objectClass].textRefresh, DefaultTextRefresh) << objectClass;
  }
  ObjectRecord* a = Labelled(0, 0, "A");
  ASSERT_EQ(SetLabelShown(a, true, false), kResultSuccess);
  MutableObjectTextStyle(a)->labelBoxWidth = -1;  // not measured yet
  // Calling through the class table tests the entry itself. A positive width can then come from
  // this refresh alone, since -1 was stored just before.
  ObjectClassTable[kPointClass].textRefresh(a);
  EXPECT_GT(ObjectTextStyle(a)->labelBoxWidth, 0);
  EXPECT_GT(ObjectTextStyle(a)->labelBoxHeight, 0);
}

TEST_F(ValueProviders, ATableIsLaidOutThroughTheObjectTextLayout) {
  InstallTableClass();
  ObjectRecord* a = Labelled(0, 0, "A");
  ObjectRecord* b = Labelled(30, 40, "B");
  ObjectRecord* distance = ProgramConstruct(MeasureDistanceConstruction, {a, b});
  ObjectRecord* table = ProgramConstruct(ValueTableConstruction, {distance});
  ASSERT_NE(table, nullptr);
  // The bounds are copied by value because the relayout rewrites them in the table.
  const ShortRect before = table->bounds;
  // A longer heading put in place behind the table's back is measured by the relayout.
  TableCell* heading = TableCellAt(table, 1, 1);
  ASSERT_NE(heading, nullptr);
  // The cell holds the only pointer to its old heading, so the tree is freed before the pointer is
  // replaced.
  if (heading->markup != nullptr) MarkupNodeFree(heading->markup);
  const char wide[] = "a much wider heading than before";
  heading->markup = MarkupFromPlainText(wide, static_cast<std::int32_t>(std::strlen(wide)), false);
  RelayoutObjectText(table, false);
  EXPECT_GT(table->bounds.right - table->bounds.left, before.right - before.left);
  const ShortRect laidOut = table->bounds;
  // A second layout, called directly on the table, must reproduce the same right and bottom edges:
  // the general route gives the table's own layout, and repeating it does not let the box grow.
  RelayoutTable(table);
  EXPECT_EQ(table->bounds.right, laidOut.right);
  EXPECT_EQ(table->bounds.bottom, laidOut.bottom);
  UninstallTableClass();
}

// A calculation's text part comes before its definition: labelling it, or the parameter it shows,
// and laying its text out again must leave the definition and the value alone.
TEST(CalculationTexts, LabellingACalculationOrItsParameterLeavesItsDefinitionAlone) {
  CalculationSketch sketch;
  ObjectRecord* a = sketch.Parameter(3);
  // The tokens read as first parent times 2, so the parameter's 3 gives 6.
  ObjectRecord* c = sketch.Calculation({kClassParentValue | 0, kTokenTimes, 2}, {a});
  ASSERT_NE(c, nullptr);
  EXPECT_TRUE(HasTextPart(c));
  // The tokens are copied, not pointed at, so that a later overwrite of the definition shows up as
  // a difference.
  const std::vector<ExpressionToken> tokens(::Calculation(c)->definition.tokens,
                                            ::Calculation(c)->definition.tokens + 3);
  EXPECT_EQ(SetLabelText(a, "t", true), kResultSuccess);
  EXPECT_EQ(SetLabelText(c, "q", true), kResultSuccess);
  RelayoutObjectText(c, false);
  ObjectClassTable[kCalculationClass].textRefresh(c);
  // The style routine must return the address inside the text part; one that pointed elsewhere
  // could write over the definition behind it.
  EXPECT_EQ(ObjectClassTable[kCalculationClass].textRoutines->styleField(c), &TextData(c)->style);
  EXPECT_GT(ObjectClassTable[kCalculationClass].textRoutines->markupText(c, nullptr, nullptr), 0);
  EXPECT_TRUE(ObjectClassTable[kCalculationClass].textRoutines->needsRefresh(c, 0));
  // The recompute starts at the parameter and has to reach the calculation, whose value is still 3
  // times 2.
  sketch.Recompute(a);
  EXPECT_EQ(CalculationSketch::Value(c), 6);
  // This check stops the test on a changed count, because the next line reads exactly three
  // tokens.
  ASSERT_EQ(::Calculation(c)->definition.tokenCount, 3);
  EXPECT_EQ(std::vector<ExpressionToken>(::Calculation(c)->definition.tokens, ::Calculation(c)->definition.tokens + 3),
            tokens);
}

}  // namespace
