// What value tables and iteration tables show, built in the running program through the
// toolbox, the menus and the Iterate dialog: every kind of value a table takes (a measurement,
// a coordinate pair, an equation, a merged text) shows in its cells the text it shows elsewhere,
// and an iteration whose only values are coordinates can be tabulated.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPoint>
#include <string>

#include "core/model/graph/selection.h"
#include "core/model/objects/construction_tables.h"
#include "core/model/objects/tables.h"
#include "core/model/objects/text_objects.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/object_record.h"
#include "core/tools/commands/command_rows.h"
#include "core/tools/commands/iterate_command.h"
#include "core/tools/interaction/interaction_state.h"
#include "shell/dialogs/fgt_dialog.h"
#include "shell/dialogs/iterate_dialog.h"
#include "tests/shell/view_picks.h"
#include "tests/shell/view_under_test.h"
#include "tests/support/markup_fixtures.h"
#include "tests/support/platform/shown_window_work.h"

namespace {

// Cells are addressed from 1 here: row 1 holds the headings and row 2 the first entry. An absent
// cell gives a placeholder instead of a null dereference, so a wrong table shape shows up as a
// readable mismatch.
std::string CellText(ObjectRecord* table, std::int32_t row, std::int32_t column) {
  const TableCell* cell = TableCellAt(table, row, column);
  return cell != nullptr ? PlainText(cell->markup) : std::string("(no cell)");
}

// Reads the text from the object's own markup, so a cell can be compared with what the object
// itself displays.
std::string ObjectText(ViewUnderTest& t, ObjectRecord* object) {
  CurrentSketchScope scope(t.sketch);
  return PlainText(TextData(object)->markup);
}

// The value objects tabulated one at a time from the Graph and Measure menus: the cell of the
// new table's first entry.
std::string TabulatedCell(ViewUnderTest& t, ObjectRecord* value) {
  SelectOnly(t, {value});
  t.Command(kTabulateRow);
  ObjectRecord* table = LastOf(t, ValueTableConstruction);
  CurrentSketchScope scope(t.sketch);
  // Checking the parent as well as null matters because a test tabulates several values in turn:
  // if the command made no table, an earlier value's table could be found and its cell read by
  // mistake.
  if (table == nullptr || ObjectParent(table, 0) != value) return "(no table)";
  return CellText(table, 2, 1);
}

// A segment drawn with the segment tool from (300, 120) to (460, 120); the arrow is chosen after.
struct DrawnSegment {
  ObjectRecord* segment = nullptr;
  ObjectRecord* firstEnd = nullptr;
};
// The scope opens only after the clicks have built the segment, for the parent lookup. If no
// segment was made, both pointers stay null and the caller has to check.
DrawnSegment Segment(ViewUnderTest& t) {
  t.ChooseTool(kToolSegment);
  t.Click(QPoint(300, 120));
  t.Click(QPoint(460, 120));
  t.ChooseTool(kToolTranslateArrow);
  DrawnSegment drawn;
  drawn.segment = LastOf(t, SegmentThroughTwoPointsConstruction);
  CurrentSketchScope scope(t.sketch);
  if (drawn.segment != nullptr) drawn.firstEnd = ObjectParent(drawn.segment, 0);
  return drawn;
}

// Each case starts in a new program with that segment drawn.
class TableValues : public ::testing::Test {
 protected:
  void SetUp() override {
    drawn = Segment(t);
    // A fatal failure in SetUp keeps the test body from running, so the cases use both pointers
    // without checking them again.
    ASSERT_NE(drawn.segment, nullptr);
  }
  ViewUnderTest t;
  DrawnSegment drawn;
};

TEST_F(TableValues, EachKindOfValueShowsInItsCellTheTextItShowsElsewhere) {
  ObjectRecord* segment = drawn.segment;
  ObjectRecord* end = drawn.firstEnd;
  SelectOnly(t, {segment});
  t.Command(kLengthRow);
  ObjectRecord* length = LastOf(t, MeasureLengthConstruction);
  ASSERT_NE(length, nullptr);
  const std::string lengthCell = TabulatedCell(t, length);
  EXPECT_NE(lengthCell.find(" cm"), std::string::npos) << lengthCell;
  EXPECT_EQ(lengthCell.find("  "), std::string::npos) << "one space before the unit: " << lengthCell;
  // The object's text may carry more than the value, such as a name in front, so the cell need
  // only occur within it.
  EXPECT_NE(ObjectText(t, length).find(lengthCell), std::string::npos) << "the measurement shows " << ObjectText(t, length);

  SelectOnly(t, {end});
  t.Command(kCoordinatesRow);
  ObjectRecord* coordinates = LastOf(t, MeasureCoordinatesConstruction);
  ASSERT_NE(coordinates, nullptr);
  const std::string pair = TabulatedCell(t, coordinates);
  EXPECT_EQ(pair.front(), '(') << pair;
  // This is the check that rejects the "(no table)" and "(no cell)" placeholders, which also begin
  // and end with parentheses.
  EXPECT_NE(pair.find(", "), std::string::npos) << "both coordinates: " << pair;
  EXPECT_EQ(pair.back(), ')') << pair;
  EXPECT_NE(ObjectText(t, coordinates).find(pair), std::string::npos) << "the text after the point's name";

  t.ChooseTool(kToolLine);
  t.Click(QPoint(300, 260));
  // The line runs 160 pixels across and 40 down, so it is neither vertical nor horizontal and its
  // equation has both the "y = " form and an x term.
  t.Click(QPoint(460, 300));
  t.ChooseTool(kToolTranslateArrow);
  ObjectRecord* line = t.PageObjects().back();
  SelectOnly(t, {line});
  t.Command(kEquationRow);
  ObjectRecord* equation = LastOf(t, LinearEquationConstruction);
  ASSERT_NE(equation, nullptr);
  const std::string equationCell = TabulatedCell(t, equation);
  // Searching backwards from position 0 can match only at the start, so this tests for a prefix.
  EXPECT_EQ(equationCell.rfind("y = ", 0), 0u) << equationCell;
  EXPECT_NE(equationCell.find('x'), std::string::npos) << equationCell;

  ObjectRecord* side = t.TypeCaption(QPoint(420, 30), "Side");
  SelectOnly(t, {side, length});
  t.Command(kSplitMergeRow);
  // Two objects were selected for the merge, so a selection of exactly one shows that the command
  // replaced it with its result; otherwise the null stops the test.
  ObjectRecord* merged = t.Selection().size() == 1 ? t.Selection()[0] : nullptr;
  ASSERT_NE(merged, nullptr);
  const std::string mergedCell = TabulatedCell(t, merged);
  EXPECT_NE(mergedCell.find("Side"), std::string::npos) << mergedCell;
  EXPECT_NE(mergedCell.find(lengthCell), std::string::npos) << mergedCell;
}

TEST_F(TableValues, AnIterationWhoseOnlyValuesAreCoordinatesIsTabulated) {
  ObjectRecord* segment = drawn.segment;
  ObjectRecord* end = drawn.firstEnd;
  SelectOnly(t, {segment});
  // The midpoint must exist before the dialog opens, since it is picked there as the image: (300 +
  // 460) / 2 = 380, at height 120.
  t.Command(kMidpointRow);
  SelectOnly(t, {end});
  t.Command(kCoordinatesRow);
  ObjectRecord* coordinates = LastOf(t, MeasureCoordinatesConstruction);
  ASSERT_NE(coordinates, nullptr);

  SelectOnly(t, {end});
  bool offered = false;
  bool chosen = false;
  // Prepared before the command that opens the dialog, because the work has to run while the
  // dialog is up. The outcomes go into locals so that they can be checked after it is accepted.
  ShownWindowWork dialogUp("the Iterate dialog", OpenIterateDialog, [&](IterateDialog* dialog) {
    t.Click(QPoint(380, 120));  // the midpoint, the first image
    offered = (dialog->Record()->values[kIterateTabulateValue].flags & kDialogValueEnabled) != 0;
    ChooseStructureItem(dialog, Qt::Key_T, "t");  // Tabulate Iterated Values
    chosen = dialog->Record()->values[kIterateTabulateValue].value.integer == 1;
    dialog->accept();
  });
  t.Command(kIterateRow);
  PumpEvents(5);
  EXPECT_TRUE(offered) << "the coordinates are a value to tabulate";
  ASSERT_TRUE(chosen);
  ObjectRecord* table = LastOf(t, IterationTableConstruction);
  ASSERT_NE(table, nullptr);
  CurrentSketchScope scope(t.sketch);
  // The tabulated value is the table's parent at index 1; this ties column 2 to the coordinates
  // before its cells are read.
  ASSERT_EQ(ObjectParent(table, 1), coordinates);
  const TableRecord* data = TableData(table);
  ASSERT_EQ(data->columns, 3);
  ASSERT_GE(data->rows, 4);
  EXPECT_EQ(CellText(table, 1, 1), "n");
  EXPECT_EQ(CellText(table, 2, 1), "0");
  // Rows 2 and 3 are levels 0 and 1: the end at 300 and its image, the midpoint at 380, so their
  // pairs must differ.
  for (std::int32_t row = 2; row < 4; ++row) {
    const std::string pair = CellText(table, row, 2);
    EXPECT_EQ(pair.front(), '(') << pair;
    EXPECT_NE(pair.find(", "), std::string::npos) << pair;
  }
  EXPECT_NE(CellText(table, 2, 2), CellText(table, 3, 2)) << "each level's own coordinates";
}

}  // namespace
