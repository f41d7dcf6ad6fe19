// Tables over the fixed-metrics text layer: cell sizes and the table's geometry, value tables
// taking entries, the iteration table of a long iteration, numbers read from cells and the
// stored record both ways, damaged records included.
#include "core/text/objects/table_object.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "core/expr/iteration.h"
#include "core/foundation/memory.h"
#include "core/model/documents/documents.h"
#include "core/model/graph/construction_parents.h"
#include "core/model/graph/object_updates.h"
#include "core/model/objects/construction_tables.h"
#include "core/model/objects/iterations.h"
#include "core/model/objects/measurements.h"
#include "core/model/objects/object_classes.h"
#include "core/model/objects/text_objects.h"
#include "core/model/sketch/label_record.h"
#include "core/model/objects/tables.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/display_metrics.h"
#include "core/model/sketch/object_label_block.h"
#include "core/model/sketch/preferences.h"
#include "core/model/sketch/sketch_record.h"
#include "core/model/transfer/class_data_records.h"
#include "core/model/transfer/class_data_transfer.h"
#include "core/text/markup/markup_text.h"
#include "core/text/objects/table_text.h"
#include "core/text/objects/text_object_markup.h"
#include "tests/support/failing_allocator.h"
#include "tests/support/iteration_classes.h"
#include "tests/support/iteration_figures.h"
#include "tests/support/markup_fixtures.h"
#include "tests/support/page_test.h"
#include "tests/support/program_constructions.h"
#include "tests/support/settable_clock.h"
#include "tests/support/test_constructions.h"
#include "tests/support/transfer_sides.h"

namespace {

// Exercises tables from construction to storage: most tests start from a value table of one
// measured distance, change it or its parent, and read the cells back as plain text. Row 0 and
// column 0 hold nothing that shows, so headings stand in row 1, the first entry in row 2 and the
// first parent's values in column 1. Storage is tested through Written, which turns a table into
// bytes, and Read, which turns bytes into settings. Cells that a reading leaves in the settings
// must either pass to a table made from them or be freed through InitTable.
class Tables : public PageTest {
 protected:
  void SetUp() override {
    InitDisplayMetrics();
    PageTest::SetUp();
  }
  static MarkupNode* Text(const std::string& text) {
    return MarkupFromPlainText(text.c_str(), static_cast<std::int32_t>(text.size()), false);
  }
  // A position outside the table gives "(none)" and an empty cell gives "", so a test can tell a
  // missing cell from one without text.
  static std::string CellText(ObjectRecord* table, std::int32_t row, std::int32_t column) {
    const TableCell* cell = TableCellAt(table, row, column);
    return cell != nullptr ? PlainText(cell->markup) : std::string("(none)");
  }
  // A value table of the distance between two points.
  ObjectRecord* ValueTable() {
    // The points differ by 30 and 40, so they lie 50 apart. The measurement is kept in the fixture
    // because tests change its label or build a second table on it.
    ObjectRecord* a = ProgramFreePoint(0, 0);
    ObjectRecord* b = ProgramFreePoint(30, 40);
    measured = ProgramConstruct(MeasureDistanceConstruction, {a, b});
    return ProgramConstruct(ValueTableConstruction, {measured});
  }

  ObjectRecord* measured = nullptr;
  IterationClasses classes;
};

TEST_F(Tables, TheTableIsThreePlusEachColumnAndRowWithItsGap) {
  ObjectRecord* table = ValueTable();
  ASSERT_NE(table, nullptr);
  ASSERT_EQ(TableData(table)->rows, 3);  // headings and the first entry
  EXPECT_EQ(TableData(table)->columns, 2);
  EXPECT_NE(CellText(table, 2, 1), "");  // the entry holds the distance
  SetTableCell(table, 1, 1, Text("abc"));
  SetTableCell(table, 2, 1, Text("abcdef"));
  RelayoutTable(table);
  const ShortRect& b = table->bounds;
  // The widest cell sets the column: "abcdef" is six characters of 6 pixels, plus 12 of padding,
  // which makes 48. With the gap of 1 and the fixed 3 the table is 52 wide. Column 0 adds nothing.
  EXPECT_EQ(b.right - b.left, 3 + (6 * 6 + 12) + 1);
  // Rows 1 and 2 take 16 pixels and a gap of 1 each, which with the fixed 3 makes 37. Row 0 adds
  // no height.
  EXPECT_EQ(b.bottom - b.top, 3 + (16 + 1) + (16 + 1));
  EXPECT_EQ(TableData(table)->width, b.right - b.left);
}

TEST_F(Tables, HeadingsFollowTheLabelsTheyShow) {
  ObjectRecord* table = ValueTable();
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(SetObjectLabelText(measured, "span", 4), kResultSuccess);
  MutableObjectLabel(measured)->level = kLabelTyped;
  Measurement(measured)->captionMode = kCaptionLabel;  // named by its label, not its parents
  const TextObjectRoutines* routines = ObjectClassTable[kTableClass].textRoutines;
  ASSERT_NE(routines, nullptr);
  // A heading shows the parent's label, so the table is stale when that label changes, but not
  // when the change is to the table itself.
  EXPECT_TRUE(routines->needsRefresh(table, kTextChangeParentLabel));
  EXPECT_FALSE(routines->needsRefresh(table, kTextChangeSelf));
  routines->refreshLiveText(table);
  EXPECT_EQ(CellText(table, 1, 1), "span");
  EXPECT_EQ(TableData(table)->rows, 3);  // no entry was taken for it
}

TEST_F(Tables, AValueTableTakesEntriesAndGivesThemBack) {
  ObjectRecord* table = ValueTable();
  ASSERT_NE(table, nullptr);
  // The entry made together with the table cannot be removed, so a fresh table has none to give
  // back. After one is added and removed again the answer is false once more.
  EXPECT_FALSE(TableHasRemovableEntry(table));
  ASSERT_EQ(AddTableEntry(table), kResultSuccess);
  EXPECT_EQ(TableData(table)->rows, 4);
  EXPECT_TRUE(TableHasRemovableEntry(table));
  // Nothing moved between the two entries, so the added row repeats the value of the first.
  EXPECT_EQ(CellText(table, 2, 1), CellText(table, 3, 1));
  EXPECT_TRUE(RemoveTableEntry(table));
  EXPECT_EQ(TableData(table)->rows, 3);
  EXPECT_FALSE(RemoveTableEntry(table));
}

// A long table copies its cells a few times as it grows, not once every ten rows; when the room
// cannot grow, the entry is refused and the table is as it was.
TEST_F(Tables, ALongTableGrowsItsRoomByHalfItsRowsAndRefusesAnEntryWhenMemoryRunsOut) {
  ObjectRecord* table = ValueTable();
  ASSERT_NE(table, nullptr);
  // Holds each distinct room size in the order it was met, beginning with the one the new table
  // got. Its length tells how often the cells were moved to a larger block.
  std::vector<std::int32_t> rooms{TableData(table)->rowsAllocated};
  while (TableData(table)->rows < 1000) {
    const std::int32_t rows = TableData(table)->rows;
    ASSERT_EQ(AddTableEntry(table), kResultSuccess);
    ASSERT_EQ(TableData(table)->rows, rows + 1);
    ASSERT_GE(TableData(table)->rowsAllocated, TableData(table)->rows);
    if (TableData(table)->rowsAllocated != rooms.back()) {
      // The step is checked against the row count before the entry was added. At 100 rows the room
      // must grow by at least 50, while below 20 rows the floor of 10 applies.
      EXPECT_GE(TableData(table)->rowsAllocated - rooms.back(), std::max(10, rows / 2)) << rows;
      rooms.push_back(TableData(table)->rowsAllocated);
    }
  }
  // Growing by the smallest step allowed whenever the room is full, a table goes from 20 through
  // 30, 45, 67, 100, 150, 225, 337, 505 and 757 to 1135. That is eleven sizes, within the bound of
  // 14.
  EXPECT_LE(rooms.size(), 14u);  // ten rows at a time would have been a hundred
  EXPECT_EQ(CellText(table, 999, 1), CellText(table, 2, 1));
  while (TableData(table)->rows < TableData(table)->rowsAllocated) ASSERT_EQ(AddTableEntry(table), kResultSuccess);
  const std::int32_t rows = TableData(table)->rows;
  {
    FailingAllocator failing;
    // The limit is the size of the present cell block, two columns times the full row count. A
    // larger block for one more row is therefore refused, while small requests, such as those for
    // a cell's text, still succeed.
    failing.FailRequestsOfAtLeast(static_cast<std::size_t>(rows) * 2 * sizeof(TableCell));
    EXPECT_EQ(AddTableEntry(table), kResultOutOfMemory);
  }
  EXPECT_EQ(TableData(table)->rows, rows);
  EXPECT_EQ(TableData(table)->rowsAllocated, rows);
  EXPECT_EQ(CellText(table, rows - 1, 1), CellText(table, 2, 1));
  // The failing allocator went out of scope with its block, so the same call now finds memory.
  // That it succeeds shows the refused attempt left the table fit for use.
  ASSERT_EQ(AddTableEntry(table), kResultSuccess);
  EXPECT_EQ(TableData(table)->rows, rows + 1);
}

TEST_F(Tables, AsTextTheCellsOfARowAreTabSeparatedAndEachRowEndsWithCarriageReturnAndLineFeed) {
  ObjectRecord* table = ValueTable();
  ASSERT_NE(table, nullptr);
  ASSERT_EQ(AddTableEntry(table), kResultSuccess);
  ASSERT_EQ(TableData(table)->rows, 4);
  ASSERT_EQ(TableData(table)->columns, 2);
  // Column 0 and the heading row stay empty here: the distance has no label.
  const char* const values[] = {"5 cm", "", "x y"};
  for (std::int32_t row = 1; row < 4; ++row) SetTableCell(table, row, 1, Text(values[row - 1]));
  std::uint32_t length = 0;
  char* text = TableToText(table, &length);
  ASSERT_NE(text, nullptr);
  // Row 0 is written too, so the text opens with two empty cells: a lone tab and a line end. The
  // next three rows are the ones filled above, the middle one again empty. The length of 19 counts
  // tabs and line ends but not the closing zero, which is checked separately.
  const std::string expected = "\t\r\n\t5 cm\r\n\t\r\n\tx y\r\n";
  EXPECT_EQ(std::string(text, length), expected);
  EXPECT_EQ(text[length], '\0');
  FreeCoreMemory(text);
}

TEST_F(Tables, AutomaticEntriesComeAtMostOncePerIntervalAndOnlyAfterAChange) {
  SettableClock clock(5000);
  ObjectRecord* a = ProgramFreePoint(0, 0);
  ObjectRecord* b = ProgramFreePoint(30, 40);
  measured = ProgramConstruct(MeasureDistanceConstruction, {a, b});
  ObjectRecord* table = ProgramConstruct(ValueTableConstruction, {measured});
  ASSERT_NE(table, nullptr);
  ASSERT_EQ(TableData(table)->rows, 3);
  // Asks for three entries at least 2000 ms apart. The count runs down as entries are added, which
  // is why autoCount is 0 at the end and the table has gone from 3 rows to 6.
  StartAutomaticTableEntries(table, 3, 2000);
  // A drag, one step every 100 ms for 10 seconds.
  std::vector<std::uint32_t> addedAt;
  std::int32_t rows = TableData(table)->rows;
  for (int step = 1; step <= 100; ++step) {
    clock.Advance(100);
    // For the first 3 seconds only the table is updated: no value changes, so nothing is added.
    if (step <= 30) {
      UpdateObjectAndRedraw(table);
    } else {
      // The first move comes at step 31, which is clock time 8100, and from then on the distance
      // changes at every step. The earliest times for the next two entries are 10100 and 12100,
      // well before the drag ends at 15000, so the remaining steps also show that no fourth entry
      // is added.
      DragPoint(b, 30 + step, 40);
    }
    if (TableData(table)->rows != rows) {
      addedAt.push_back(clock.Now());
      rows = TableData(table)->rows;
    }
  }
  ASSERT_EQ(addedAt.size(), 3u);
  EXPECT_GE(addedAt[0], 5000u + 3100u);  // the first change after the deadline passed
  EXPECT_GE(addedAt[1] - addedAt[0], 2000u);
  EXPECT_GE(addedAt[2] - addedAt[1], 2000u);
  EXPECT_EQ(TableData(table)->autoCount, 0);
  EXPECT_EQ(TableData(table)->rows, 6);
}

TEST_F(Tables, TheIterationTableOfThirtyImagesShowsTheFirstNineteenAnEllipsisAndTheLast) {
  MidpointIteration figure = BuildMidpointIteration(1, 30);
  ObjectRecord* distance = ProgramConstruct(MeasureDistanceConstruction, {figure.preImage, figure.anchors[0]});
  ASSERT_NE(distance, nullptr);
  EXPECT_EQ(SetObjectLabelText(distance, "d[1]", 4), kResultSuccess);
  MutableObjectLabel(distance)->level = kLabelTyped;
  Measurement(distance)->captionMode = kCaptionLabel;
  // The distance depends on the pre-image, so it joins the chain of the rule built below.
  ObjectRecord* rule = BuildIterationRule({figure.preImage}, figure.images, {figure.segments[0], figure.images[0], distance},
                                          1, {30});
  ASSERT_NE(rule, nullptr);
  ObjectRecord* table = AddIterationTable(rule, {distance});
  ASSERT_NE(table, nullptr);
  UpdateObject(table, nullptr, true);
  const TableRecord* data = TableData(table);
  EXPECT_EQ(data->rows, kMostIterationTableRows);
  // Thirty images and the pre-image make 31 levels. This count is kept apart from the rows shown,
  // which stop at the maximum.
  EXPECT_EQ(data->iterationRows, 31);
  EXPECT_EQ(table->defined, 1);
  EXPECT_EQ(CellText(table, 1, 1), "n");
  EXPECT_EQ(CellText(table, 1, 2), "d[n+1]");  // the label's subscript 1 names the next level
  // Row r shows level r - 2, so rows 2 to 20 carry levels 0 to 18. Row 21 stands for the levels
  // left out, and row 22 shows the last one, 30.
  for (std::int32_t row = 2; row <= 20; ++row) EXPECT_EQ(CellText(table, row, 1), std::to_string(row - 2)) << row;
  EXPECT_EQ(CellText(table, 21, 1), "...");
  EXPECT_EQ(CellText(table, 21, 2), "...");
  EXPECT_EQ(CellText(table, 22, 1), "30");
  double first = 0;
  double second = 0;
  ASSERT_TRUE(ParseCellNumber(table, 2, 2, &first));
  ASSERT_TRUE(ParseCellNumber(table, 3, 2, &second));
  // Both numbers are read back from the text of the cells, so they have only the digits shown
  // there. The tolerance leaves room for that.
  EXPECT_NEAR(first / second, 2.0, 0.05);  // each level halves the distance
}

TEST_F(Tables, CellsParseAsNumbersUpToTheirFirstOtherCharacter) {
  ObjectRecord* table = ValueTable();
  ASSERT_NE(table, nullptr);
  struct Case {
    std::string text;
    bool parses;
    double value;
  };
  // The leading part is evaluated as an expression, not merely scanned for digits: -3*2 gives -6,
  // and 2^3 gives 8 before the space ends it. A text that starts with a name, an empty one and a
  // run of 600 digits give no number at all.
  const Case cases[] = {
      {"12.5 cm", true, 12.5}, {"x = 4", false, 0},           {std::string(600, '1'), false, 0},
      {"-3*2", true, -6},     {"2^3 apples", true, 8},       {"", false, 0},
  };
  for (const Case& c : cases) {
    SetTableCell(table, 2, 1, Text(c.text));
    double value = 0;
    EXPECT_EQ(ParseCellNumber(table, 2, 1, &value), c.parses) << c.text.substr(0, 20);
    if (c.parses) {
      EXPECT_DOUBLE_EQ(value, c.value) << c.text;
    }
  }
  EXPECT_FALSE(ParseCellNumber(table, 9, 1, nullptr));  // no such row
}

// The stored record of a table written from the object.
std::vector<std::uint8_t> Written(ObjectRecord* table) {
  TransferBlock query{kTransferSizeQuery, 0, ObjectTransferSide(table), BufferTransferSide(kTransferSideStream, nullptr, -1)};
  EXPECT_EQ(TransferTableRecord(&query), kResultSuccess);
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(query.destination.length));
  TransferBlock write{kTransferCopy, 0, ObjectTransferSide(table),
                      BufferTransferSide(kTransferSideStream, bytes.data(), static_cast<std::int32_t>(bytes.size()))};
  EXPECT_EQ(TransferTableRecord(&write), kResultSuccess);
  return bytes;
}

// The settings are filled in place through a raw field address. Cells that were read belong to
// them afterwards, so after a reading that yields cells the caller has to hand these on or free
// them.
[[nodiscard]] ResultCode Read(std::vector<std::uint8_t> bytes, TableSettings* settings) {
  TransferSide into{};
  into.kind = kTransferSideObject;
  into.addressingMode = kAddressGiven;
  into.fieldAddress = reinterpret_cast<std::uint8_t*>(settings);
  into.length = -1;
  TransferBlock read{kTransferCopy, 0,
                     BufferTransferSide(kTransferSideStream, bytes.data(), static_cast<std::int32_t>(bytes.size())), into};
  return TransferTableRecord(&read);
}

TEST_F(Tables, TheStoredRecordRoundTripsItsCells) {
  ObjectRecord* table = ValueTable();
  ASSERT_NE(table, nullptr);
  SetTableCell(table, 1, 1, Text("d"));
  SetTableCell(table, 2, 1, Text("5 cm"));
  const std::vector<std::uint8_t> bytes = Written(table);
  ASSERT_GE(bytes.size(), 28u);
  EXPECT_EQ(bytes.size() % 4, 0u);
  // The two lowest bytes hold the record's tag with the low byte first: 2317 is 0x0D followed by
  // 0x09. The saved row and column counts at 16 and 18 are put together the same way.
  EXPECT_EQ(bytes[0] | bytes[1] << 8, 2317);
  EXPECT_EQ(bytes[16] | bytes[17] << 8, 3);  // saved rows
  EXPECT_EQ(bytes[18] | bytes[19] << 8, 2);  // saved columns

  TableSettings settings{};
  ASSERT_EQ(Read(bytes, &settings), kResultSuccess);
  EXPECT_EQ(settings.rows, 3);
  EXPECT_EQ(settings.columns, 2);
  EXPECT_EQ(settings.left, table->bounds.left);
  EXPECT_EQ(settings.tracksLastRow, 1u);
  ASSERT_NE(settings.cells, nullptr);
  EXPECT_EQ(settings.cells[0].markup, nullptr);
  // Cells lie row after row, so the index is row times columns plus column: 3 for the heading and
  // 5 for the entry.
  EXPECT_EQ(PlainText(settings.cells[1 * 2 + 1].markup), "d");
  EXPECT_EQ(PlainText(settings.cells[2 * 2 + 1].markup), "5 cm");

  // A table made from the record has its cells.
  ObjectRecord* copy = ProgramConstruct(ValueTableConstruction, {measured}, 0, &settings);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(CellText(copy, 1, 1), "d");
  EXPECT_EQ(settings.cells, nullptr);  // they passed to the table
}

TEST_F(Tables, DamagedRecordsGiveTheirCodesWithoutReadingPastTheEnd) {
  ObjectRecord* table = ValueTable();
  ASSERT_NE(table, nullptr);
  SetTableCell(table, 2, 1, Text("7"));
  const std::vector<std::uint8_t> good = Written(table);
  TableSettings settings{};

  // Twenty bytes end inside the fixed part, which is 28 bytes long, so there is not even a
  // complete header to read.
  std::vector<std::uint8_t> shortRecord(good.begin(), good.begin() + 20);
  EXPECT_EQ(Read(shortRecord, &settings), kStoredRecordDamaged);

  std::vector<std::uint8_t> wrongTag = good;
  // Changes the tag from 2317 to 2318 and leaves everything else intact, so the tag alone is the
  // reason for the refusal.
  wrongTag[0] = 0x0E;
  EXPECT_EQ(Read(wrongTag, &settings), kStoredRecordDamaged);

  // The header claims more than the bytes there are.
  std::vector<std::uint8_t> cut(good.begin(), good.end() - 4);
  EXPECT_EQ(Read(cut, &settings), kStoredRecordDamaged);

  // Cells that run past the end of the texts.
  std::vector<std::uint8_t> fewCells = good;
  // With two columns, 40 rows call for 80 cells where the record has the texts of six. The refused
  // reading must not leave a partly filled block in the settings.
  fewCells[16] = 40;  // 40 rows claimed
  EXPECT_EQ(Read(fewCells, &settings), kStoredRecordDamaged);
  EXPECT_EQ(settings.cells, nullptr);

  // Counts far beyond the texts are damage before any room is asked for their cells.
  std::vector<std::uint8_t> hugeCounts = good;
  // Both counts become 65535, which multiplied is more than four thousand million cells.
  for (int at : {16, 17, 18, 19}) hugeCounts[at] = 0xFF;
  EXPECT_EQ(Read(hugeCounts, &settings), kStoredRecordDamaged);
  EXPECT_EQ(settings.cells, nullptr);

  // Rows without columns: no table the writer stores has them, and a reading that dropped the
  // rows would save another table than the one read.
  for (const std::uint8_t rows : {1, 2, 0xFF}) {
    std::vector<std::uint8_t> noColumns = good;
    noColumns[16] = rows;
    noColumns[17] = 0;
    noColumns[18] = noColumns[19] = 0;
    EXPECT_EQ(Read(noColumns, &settings), kStoredRecordDamaged) << int{rows};
    EXPECT_EQ(settings.cells, nullptr);
  }

  // A cell that does not parse.
  std::vector<std::uint8_t> badCell = good;
  // The cell texts start right after the 28 bytes of the fixed part, so this spoils the first
  // cell.
  badCell[28] = '<';
  badCell[29] = 'Q';
  EXPECT_EQ(Read(badCell, &settings), kStoredRecordDamaged);

  // Bytes left over beyond the padding.
  std::vector<std::uint8_t> longer = good;
  longer.insert(longer.end(), {'0', '0', '0', '0', '0', '0', '0', '0'});
  const std::uint32_t total = static_cast<std::uint32_t>(longer.size());
  // The total length at offset 4 has to grow with the bytes added. Otherwise the header would
  // disagree with the size of the buffer, and the test would no longer be about left-over bytes.
  std::memcpy(longer.data() + 4, &total, 4);
  EXPECT_EQ(Read(longer, &settings), kStoredRecordLonger);
  // Unlike damage, a longer record still delivers its cells together with the notice, so the
  // settings own them here.
  ASSERT_NE(settings.cells, nullptr);
  InitTable(nullptr, &settings);  // frees the cells read
  EXPECT_EQ(settings.cells, nullptr);
}

// A record of rows × 2 empty cells with the fixed part of a written one.
std::vector<std::uint8_t> EmptyCellsRecord(const std::vector<std::uint8_t>& written, std::uint32_t rows,
                                           std::uint32_t columns) {
  std::vector<std::uint8_t> record(written.begin(), written.begin() + 28);
  record[16] = static_cast<std::uint8_t>(rows);
  record[17] = static_cast<std::uint8_t>(rows >> 8);
  record[18] = static_cast<std::uint8_t>(columns);
  record[19] = static_cast<std::uint8_t>(columns >> 8);
  record.insert(record.end(), std::size_t{rows} * columns, '0');
  // An empty cell is stored as the single character 0, and the whole is padded with zero bytes to
  // a multiple of four. Three rows of two cells give 28 + 6 = 34 bytes, padded to 36.
  record.resize((record.size() + 3) & ~std::size_t{3}, 0);
  const auto total = static_cast<std::uint32_t>(record.size());
  std::memcpy(record.data() + 4, &total, 4);
  return record;
}

TEST_F(Tables, StoredCountsBeyondWhatATableHoldsAreCutOrRefused) {
  ObjectRecord* table = ValueTable();
  ASSERT_NE(table, nullptr);
  const std::vector<std::uint8_t> written = Written(table);
  struct Case {
    std::uint32_t rows;
    std::uint32_t columns;
    ResultCode result;
    std::int32_t rowsRead;
  };
  const Case cases[] = {
      {0x7FFF, 2, kResultSuccess, 0x7FFF},       // the most a table holds reads whole
      {0x8000, 2, kStoredRecordLonger, 0x7FFF},  // the rows past it are left, with a notice
      {0xFFFF, 1, kStoredRecordLonger, 0x7FFF},
      {1, 0x8000, kStoredRecordDamaged, 0},      // more columns than a table can have parents
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rows);
    TableSettings settings{};
    EXPECT_EQ(Read(EmptyCellsRecord(written, c.rows, c.columns), &settings), c.result);
    // A refused record leaves no cells behind, so there is nothing to compare or free for it.
    if (c.result == kStoredRecordDamaged) {
      EXPECT_EQ(settings.cells, nullptr);
      continue;
    }
    EXPECT_EQ(settings.rows, c.rowsRead);
    EXPECT_EQ(settings.columns, static_cast<std::int32_t>(c.columns));
    InitTable(nullptr, &settings);  // frees the cells read
  }
}

TEST_F(Tables, AValueTableTakesNoMoreParentsThanItsRecordCountsColumns) {
  // Column 0 belongs to no parent, so a table has one column more than it has parents. The largest
  // parent count is therefore one less than the largest column count.
  EXPECT_TRUE(ParentCountFits(ValueTableConstruction, kMostValueTableColumns - 1));
  EXPECT_FALSE(ParentCountFits(ValueTableConstruction, kMostValueTableColumns));
  EXPECT_TRUE(ParentCountFits(IterationTableConstruction, kMostValueTableColumns)) << "an iteration table saves no cells";
}

TEST_F(Tables, AStoredTableWithoutItsHeadingRowIsGrownToTwoRows) {
  ObjectRecord* a = ProgramFreePoint(0, 0);
  ObjectRecord* b = ProgramFreePoint(3, 4);
  ObjectRecord* distance = ProgramConstruct(MeasureDistanceConstruction, {a, b});
  for (std::int32_t rows : {0, 1}) {
    // The settings claim two columns but bring no cells, so the table has to make its own room.
    // Row 1 must exist afterwards because the headings go there.
    TableSettings settings{10, 20, rows, 2, nullptr, 0};
    ObjectRecord* table = ProgramConstruct(ValueTableConstruction, {distance}, 0, &settings);
    ASSERT_NE(table, nullptr) << rows;
    EXPECT_GE(TableData(table)->rows, 2) << rows;
    EXPECT_GE(TableData(table)->rowsAllocated, TableData(table)->rows);
    EXPECT_NE(CellText(table, 1, 1), "(none)");
  }
}

TEST_F(Tables, AStoredTableWithOtherColumnsThanItsParentsKeepsTheCellsThatFit) {
  ObjectRecord* a = ProgramFreePoint(0, 0);
  ObjectRecord* b = ProgramFreePoint(3, 4);
  ObjectRecord* distance = ProgramConstruct(MeasureDistanceConstruction, {a, b});
  // The block comes from the core allocator because the table takes it over. Zero filling leaves
  // the cells that get no text below with a null markup, which counts as empty.
  auto* cells = static_cast<TableCell*>(AllocCoreMemory(3 * 3 * sizeof(TableCell), kMemoryZeroFill));
  ASSERT_NE(cells, nullptr);
  // The stored table is three columns wide, so indexes are counted in threes. One parent gives a
  // table of two columns: column 1 survives and column 2 has no place.
  cells[1 * 3 + 1].markup = Text("kept");
  cells[1 * 3 + 2].markup = Text("dropped");
  TableSettings settings{0, 0, 3, 3, cells, 0};
  ObjectRecord* table = ProgramConstruct(ValueTableConstruction, {distance}, 0, &settings);
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(TableData(table)->columns, 2);
  EXPECT_EQ(CellText(table, 1, 1), "kept");
}

TEST_F(Tables, TheRoomOfATableIsCheckedForOverflow) {
  std::size_t cells = 0;
  EXPECT_TRUE(TableCellRoom(23, 5, &cells));
  EXPECT_EQ(cells, 115u);
  // The product is about 4.6 times ten to the eighteenth cells, before the size of a cell is even
  // counted. The negative count below must be refused too, since it would turn into a huge number
  // once made unsigned.
  EXPECT_FALSE(TableCellRoom(0x7FFFFFFF, 0x7FFFFFFF, &cells));
  EXPECT_FALSE(TableCellRoom(-1, 3, &cells));
  ObjectRecord* table = ValueTable();
  ASSERT_NE(table, nullptr);
  EXPECT_FALSE(ResizeTableCells(table, 0x7FFFFFFF, 0x7FFFFFFF));
  EXPECT_EQ(TableData(table)->columns, 2);  // unchanged
}

}  // namespace
