// A value table at the most rows its stored record can count, in the running program: Add Table
// Data, a double click, the "+" key and automatic entries stop there with the table unchanged and
// say the table is full (a table whose room cannot grow says memory ran out), told once, a full
// table is saved and
// reopened with every row, and Tabulate of more measurements than a table can have columns is
// refused with nothing built, while Tabulate of as many builds the widest table.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QString>
#include <string>
#include <vector>

#include "core/model/graph/object_updates.h"
#include "core/model/graph/selection.h"
#include "core/model/objects/construction_tables.h"
#include "core/model/objects/measurements.h"
#include "core/model/objects/points.h"
#include "core/model/objects/tables.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/object_record.h"
#include "core/model/sketch/sketch_record.h"
#include "core/text/markup/markup_node.h"
#include "core/text/markup/markup_text.h"
#include "core/text/objects/table_object.h"
#include "core/tools/commands/command_rows.h"
#include "core/tools/commands/menu_bindings.h"
#include "core/tools/interaction/interaction_state.h"
#include "shell/app/main_frame.h"
#include "shell/app/shell_rows.h"
#include "shell/dialogs/fgt_dialog.h"
#include "shell/dialogs/table_data_dialogs.h"
#include "shell/view/fgt_view.h"
#include "tests/shell/core_command_choice.h"  // ModalDialogWork
#include "tests/shell/shell_fixture.h"
#include "tests/shell/view/sketch_view_driver.h"
#include "tests/support/failing_allocator.h"
#include "tests/support/markup_fixtures.h"
#include "tests/support/program_constructions.h"
#include "tests/support/temporary_folder.h"

namespace {

constexpr char kMemoryText[] = "There's not enough memory available to complete that operation.";
constexpr char kFullText[] =
    "That table already holds as many entries as a table can. Remove some of its entries before adding more.";

template <typename T>
T* ControlOf(QWidget* dialog, int id) {
  return dynamic_cast<T*>(static_cast<CFGTDialog*>(dialog)->Control(id));
}

void SelectOnly(SketchRecord* sketch, const std::vector<ObjectRecord*>& objects) {
  CurrentSketchScope scope(sketch);
  DeselectAll();
  for (ObjectRecord* object : objects) (void)SelectObject(object);
}

struct TableProgram {
  explicit TableProgram(const std::vector<std::string>& files = {}) : started(program.Start(files) == CFGTApp::StartResult::kStarted) {}
  ~TableProgram() { FreeMenuBindings(); }
  RunningProgram program;
  bool started;
  SketchViewDriver view{program};

  // A core command's item in the menu bar, brought up to date and triggered as a click does.
  void Command(int row) {
    QAction* action = program.app.MainFrame()->CoreItemOfRow(row);
    ASSERT_NE(action, nullptr);
    program.app.MainFrame()->OnInitMenu(nullptr);
    ASSERT_TRUE(action->isEnabled()) << row;
    action->trigger();
  }
};

// Two points, their distance and a table of it, all from the toolbox and the menus.
ObjectRecord* TableOfADistance(TableProgram& t) {
  t.view.ChooseTool(kToolPoint);
  t.view.Click({100, 100});
  t.view.Click({130, 100});
  t.view.ChooseTool(kToolTranslateArrow);
  SelectOnly(t.view.sketch, t.view.PageObjects());
  t.Command(kDistanceRow);
  t.Command(kTabulateRow);
  ObjectRecord* table = t.view.PageObjects().back();
  EXPECT_EQ(table->constructionIndex, ValueTableConstruction);
  return table;
}

// The table as it would stand after rows - 3 more entries: entry rows numbered by their row,
// the last row tracking the distance. Filled directly, since taking tens of thousands of entries
// one by one through the program is not what these cases are about.
void FillTable(SketchRecord* sketch, ObjectRecord* table, std::int32_t rows) {
  CurrentSketchScope scope(sketch);
  TableRecord* data = TableData(table);
  ASSERT_TRUE(ResizeTableCells(table, rows, data->columns));
  data->rows = rows;
  for (std::int32_t r = 2; r < rows - 1; ++r) {
    const std::string text = std::to_string(r);
    TableCell* cell = TableCellAt(table, r, 1);
    if (cell->markup != nullptr) MarkupNodeFree(cell->markup);
    cell->markup = MarkupFromPlainText(text.c_str(), static_cast<std::int32_t>(text.size()), false);
  }
  RelayoutTable(table);
  UpdateObjectAndRedraw(table);
}

std::vector<std::string> RowTexts(ObjectRecord* table) {
  std::vector<std::string> texts;
  for (std::int32_t r = 1; r < TableData(table)->rows; ++r) texts.push_back(PlainText(TableCellAt(table, r, 1)->markup));
  return texts;
}

// Add Table Data with OK clicked: "Add One Entry Now" chosen, or with an automatic count, "Add N
// Entries As Values Change", one at most every 0 seconds.
void AddTableData(ObjectRecord* table, TableProgram& t, const char* automaticCount) {
  SelectOnly(t.view.sketch, {table});
  ModalDialogWork modal([automaticCount](QWidget* dialog) {
    ASSERT_NE(dynamic_cast<AddTableDataDialog*>(dialog), nullptr);
    if (automaticCount == nullptr) {
      ControlOf<QRadioButton>(dialog, kAddOneEntryNow)->click();
    } else {
      ControlOf<QRadioButton>(dialog, kAddEntriesAsValuesChange)->click();
      ControlOf<QLineEdit>(dialog, kAutomaticEntryCount)->setText(automaticCount);
      ControlOf<QLineEdit>(dialog, kAutomaticEntrySeconds)->setText("0");
    }
    ControlOf<QPushButton>(dialog, kOkButtonId)->click();
  });
  t.Command(kAddTableDataRow);
  EXPECT_TRUE(modal.done);
}

void AddOneEntryNow(ObjectRecord* table, TableProgram& t) { AddTableData(table, t, nullptr); }

TEST(TableAtItsLimit, AddTableDataTakesTheLastEntryTheRecordCanSaveAndThenRefuses) {
  TableProgram t;
  ASSERT_TRUE(t.started);
  ObjectRecord* table = TableOfADistance(t);
  FillTable(t.view.sketch, table, kMostValueTableRows - 1);
  AddOneEntryNow(table, t);
  ASSERT_EQ(TableData(table)->rows, kMostValueTableRows);
  EXPECT_TRUE(t.program.alerts.Alerts().empty());
  const std::vector<std::string> full = RowTexts(table);

  AddOneEntryNow(table, t);
  EXPECT_EQ(TableData(table)->rows, kMostValueTableRows) << "no row past what the record counts";
  EXPECT_EQ(RowTexts(table), full) << "the refused entry leaves the table as it was";
  ASSERT_EQ(t.program.alerts.Alerts().size(), 1u);
  EXPECT_EQ(t.program.alerts.Alerts()[0].text, kFullText);
  EXPECT_EQ(t.program.alerts.Alerts()[0].code, kTableFull);
}

// A double click on the table.
void DoubleClickTable(ObjectRecord* table, TableProgram& t) {
  const ShortPoint at{static_cast<std::int16_t>((table->bounds.left + table->bounds.right) / 2),
                      static_cast<std::int16_t>((table->bounds.top + table->bounds.bottom) / 2)};
  t.view.Click(at);
  t.view.Press(at);
  t.view.Release(at);
  const ShortPoint origin = t.view.view->ClientPointToSketch(QPoint(0, 0));
  const QPointF client(at.h - origin.h, at.v - origin.v);
  QMouseEvent twice(QEvent::MouseButtonDblClick, client, t.view.view->mapToGlobal(client), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(t.view.view, &twice);
  t.view.Release(at);
  PumpEvents(5);
}

// "+" typed with the table selected.
void PlusKey(ObjectRecord* table, TableProgram& t) {
  SelectOnly(t.view.sketch, {table});
  QKeyEvent press(QEvent::KeyPress, Qt::Key_Plus, Qt::NoModifier, QStringLiteral("+"));
  QApplication::sendEvent(t.view.view, &press);
  QKeyEvent release(QEvent::KeyRelease, Qt::Key_Plus, Qt::NoModifier, QStringLiteral("+"));
  QApplication::sendEvent(t.view.view, &release);
  PumpEvents(5);
}

// Every way a person adds an entry, to a full table and to one whose room cannot grow: the
// table is as it was and the refusal is told once, in its own words.
TEST(TableAtItsLimit, EachWayOfAddingAnEntryTellsARefusalOnceAndLeavesTheTableAsItWas) {
  struct Way {
    const char* what;
    void (*add)(ObjectRecord*, TableProgram&);
  };
  const Way ways[] = {{"Add Table Data", AddOneEntryNow}, {"a double click", DoubleClickTable}, {"the + key", PlusKey}};
  struct Cause {
    const char* what;
    bool full;
    ResultCode code;
    const char* text;
  };
  const Cause causes[] = {{"full", true, kTableFull, kFullText}, {"no memory for more room", false, kResultOutOfMemory, kMemoryText}};
  for (const Way& way : ways) {
    for (const Cause& cause : causes) {
      SCOPED_TRACE(std::string(way.what) + ", " + cause.what);
      TableProgram t;
      ASSERT_TRUE(t.started);
      ObjectRecord* table = TableOfADistance(t);
      // A full table, or one whose every row of room is in use.
      FillTable(t.view.sketch, table, cause.full ? kMostValueTableRows : 1000);
      const std::vector<std::string> before = RowTexts(table);
      const std::int32_t rows = TableData(table)->rows;
      {
        FailingAllocator allocator(FailingAllocator::Cushion::kFull);
        // Only the table's new room is refused: its cells for a thousand rows and more.
        if (!cause.full) allocator.FailRequestsOfAtLeast(static_cast<std::size_t>(rows) * sizeof(TableCell));
        way.add(table, t);
      }
      PumpEvents(5);
      EXPECT_EQ(TableData(table)->rows, rows);
      EXPECT_EQ(RowTexts(table), before);
      ASSERT_EQ(t.program.alerts.Alerts().size(), 1u);
      EXPECT_EQ(t.program.alerts.Alerts()[0].code, cause.code);
      EXPECT_EQ(t.program.alerts.Alerts()[0].text, cause.text);
    }
  }
}

TEST(TableAtItsLimit, AutomaticEntriesStopAtTheLimitAndAreGivenUp) {
  TableProgram t;
  ASSERT_TRUE(t.started);
  ObjectRecord* table = TableOfADistance(t);
  FillTable(t.view.sketch, table, kMostValueTableRows - 1);
  AddTableData(table, t, "3");
  std::int16_t h = 130;
  for (int drag = 0; drag < 4; ++drag, h += 20) {
    t.view.Drag({h, 100}, {static_cast<std::int16_t>(h + 20), 100});
    PumpEvents(5);
  }
  EXPECT_EQ(TableData(table)->rows, kMostValueTableRows) << "one entry, then the table is full";
  EXPECT_EQ(TableData(table)->autoCount, 0) << "the entries that cannot come are given up";
  PumpEvents(20);
  ASSERT_EQ(t.program.alerts.Alerts().size(), 1u) << "told once, not at every change";
  EXPECT_EQ(t.program.alerts.Alerts()[0].text, kFullText);
}

// Automatic entries while an animation moves the point, each refused for want of memory: the
// first refusal gives up the rest and is told once, not at every tick of the animation.
TEST(TableAtItsLimit, AnAnimationWhoseAutomaticEntriesAreRefusedStopsThemAndTellsItOnce) {
  TableProgram t;
  ASSERT_TRUE(t.started);
  ObjectRecord* table = TableOfADistance(t);
  FillTable(t.view.sketch, table, 1000);
  AddTableData(table, t, "25");
  const std::int32_t rows = TableData(table)->rows;
  // The second point, selected alone, animated from the menu.
  ObjectRecord* moved = t.view.PageObjects()[1];
  ASSERT_EQ(moved->objectClass, kPointClass);
  SelectOnly(t.view.sketch, {moved});
  {
    FailingAllocator allocator(FailingAllocator::Cushion::kFull);
    allocator.FailRequestsOfAtLeast(static_cast<std::size_t>(rows) * sizeof(TableCell));
    t.Command(kAnimateRow);
    for (int tick = 0; tick < 20; ++tick) PumpEvents(20);
    t.Command(kStopAnimationRow);
  }
  PumpEvents(20);
  EXPECT_EQ(TableData(table)->rows, rows) << "no entry could be added";
  EXPECT_EQ(TableData(table)->autoCount, 0) << "the rest were given up at the first refusal";
  ASSERT_EQ(t.program.alerts.Alerts().size(), 1u) << "told once";
  EXPECT_EQ(t.program.alerts.Alerts()[0].text, kMemoryText);
}

TEST(TableAtItsLimit, AFullTableIsSavedAndReopenedWithEveryRow) {
  TemporaryFolder folder;
  const QString saved = QString::fromStdString(folder.PathOf("full table.fgt"));
  std::vector<std::string> before;
  {
    TableProgram t;
    ASSERT_TRUE(t.started);
    ObjectRecord* table = TableOfADistance(t);
    FillTable(t.view.sketch, table, kMostValueTableRows);
    before = RowTexts(table);
    ASSERT_EQ(before.size(), static_cast<std::size_t>(kMostValueTableRows - 1));
    t.program.saveNames.push_back(saved);
    ASSERT_TRUE(RunShellRow(kShellSaveAsRow));
    EXPECT_TRUE(t.program.alerts.Alerts().empty());
    t.program.app.ExitInstance();
  }
  TableProgram again({saved.toStdString()});
  ASSERT_TRUE(again.started);
  EXPECT_TRUE(again.program.alerts.Alerts().empty()) << "no notice: nothing was cut";
  ObjectRecord* table = nullptr;
  for (ObjectRecord* object : again.view.PageObjects()) {
    if (object->constructionIndex == ValueTableConstruction) table = object;
  }
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(TableData(table)->rows, kMostValueTableRows);
  EXPECT_EQ(RowTexts(table), before);
}

TEST(TableAtItsLimit, TabulateOfMoreMeasurementsThanATableHasColumnsIsRefusedAndOfAsManyIsBuilt) {
  TableProgram t;
  ASSERT_TRUE(t.started);
  std::vector<ObjectRecord*> distances;
  {
    CurrentSketchScope scope(t.view.sketch);
    ObjectRecord* from = ProgramFreePoint(10, 10);
    // One measurement more than the columns a table can have besides its heading column, each
    // text given its place (as a document read gives it) rather than searched for among all the others.
    for (std::int32_t i = 0; i < kMostValueTableColumns; ++i) {
      ObjectRecord* to = ProgramFreePoint(20 + i % 400, 20 + i / 400);
      MeasurementSettings settings;
      InitUnplacedMeasurementSettings(&settings, ConstructionDescriptorTable[MeasureDistanceConstruction].measureType);
      settings.text.h = static_cast<std::int16_t>(20 + i % 100);
      settings.text.v = static_cast<std::int16_t>(20 + i / 100);
      distances.push_back(ProgramConstruct(MeasureDistanceConstruction, {from, to}, 0, &settings));
    }
  }
  SelectOnly(t.view.sketch, distances);
  const std::size_t objects = t.view.PageObjects().size();
  t.Command(kTabulateRow);
  EXPECT_EQ(t.view.PageObjects().size(), objects) << "no table is built";
  ASSERT_EQ(t.program.alerts.Alerts().size(), 1u);
  EXPECT_EQ(t.program.alerts.Alerts()[0].text, "That operation could not complete because an error occurred.");

  // One fewer is the widest table there is.
  distances.pop_back();
  SelectOnly(t.view.sketch, distances);
  t.Command(kTabulateRow);
  ObjectRecord* table = t.view.PageObjects().back();
  ASSERT_EQ(table->constructionIndex, ValueTableConstruction);
  EXPECT_EQ(TableData(table)->columns, kMostValueTableColumns);
  EXPECT_EQ(TableData(table)->rows, 3) << "headings and the first entry";
  EXPECT_EQ(t.program.alerts.Alerts().size(), 1u);
}

}  // namespace
