// Key commands of the running program, pressed on the sketch view: Shift+Enter stacking captions,
// Shift with the arrows stepping through the toolbox, Escape pressed twice, arrows held down, and
// "+" and "-" on a table, which a copy hands to other programs as text.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QStringList>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <vector>

#include "core/model/graph/selection.h"
#include "core/model/graph/undo_log.h"
#include "core/model/objects/construction_tables.h"
#include "core/model/objects/tables.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/object_record.h"
#include "core/model/sketch/sketch_record.h"
#include "core/tools/commands/command_rows.h"
#include "core/tools/interaction/interaction_state.h"
#include "core/tools/interaction/toolbox.h"
#include "core/tools/motion/motion_drivers.h"
#include "shell/app/main_frame.h"
#include "shell/view/fgt_view.h"
#include "tests/shell/view_under_test.h"

namespace {

struct KeyView : ViewUnderTest {
  // The event goes straight to the view and is handled before this returns, so a test can check
  // the outcome on the next line without keyboard focus. The repeat flag marks events as the
  // keyboard's own auto-repeat.
  void Press(int key, Qt::KeyboardModifiers keys = Qt::NoModifier, bool repeat = false) {
    QKeyEvent press(QEvent::KeyPress, key, keys, QString(), repeat);
    QApplication::sendEvent(view, &press);
  }
  void Release(int key, Qt::KeyboardModifiers keys = Qt::NoModifier, bool repeat = false) {
    QKeyEvent release(QEvent::KeyRelease, key, keys, QString(), repeat);
    QApplication::sendEvent(view, &release);
  }
  // Pressed and let go.
  void Key(int key, Qt::KeyboardModifiers keys = Qt::NoModifier) {
    Press(key, keys);
    Release(key, keys);
  }
  // Characters travel as event text with key code 0, the reverse of Press, which sends a key code
  // and no text. No releases are sent.
  void Type(const char* text) {
    for (const char* c = text; *c != '\0'; ++c) {
      QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(QChar(*c)));
      QApplication::sendEvent(view, &press);
    }
  }
  // A caption typed with the text tool at the client point.
  ObjectRecord* Caption(QPoint at, const char* text) {
    ChooseTool(kToolText);
    Click(at);
    Type(text);
    Key(Qt::Key_Escape);
    const Objects objects = PageObjects();
    // The newest object is taken to be the last on the page. If typing made no caption, this gives
    // back an earlier object, which is why the stacking test also checks that neighbouring
    // captions differ.
    return objects.empty() ? nullptr : objects.back();
  }
  void SelectInOrder(const std::vector<ObjectRecord*>& objects) {
    CurrentSketchScope scope(sketch);
    // Cleared first, so that the selection holds just these objects in just this order.
    DeselectAll();
    for (ObjectRecord* object : objects) SelectObject(object);
  }
};

TEST(SketchViewKeyCommands, ShiftEnterStacksCaptionsAndPressedAgainWidensTheGapsInOneJump) {
  KeyView t;
  ObjectRecord* a = t.Caption(QPoint(40, 30), "first");
  ObjectRecord* b = t.Caption(QPoint(260, 200), "second");
  ObjectRecord* c = t.Caption(QPoint(120, 120), "third");
  ASSERT_TRUE(a != nullptr && b != nullptr && c != nullptr && a != b && b != c);
  t.ChooseTool(kToolTranslateArrow);
  // The stack is expected to run a, b, c as selected, although c starts higher on the page than b.
  t.SelectInOrder({a, b, c});
  const std::int16_t left = a->bounds.left;

  QElapsedTimer slide;
  slide.start();
  t.Key(Qt::Key_Return, Qt::ShiftModifier);
  // No events are pumped between the key and this check, so the slide must run to its end inside
  // the key press. The 400 ms bound leaves slack for timers and stays clear of the 300 ms limit
  // used for the single jump below.
  EXPECT_GE(slide.elapsed(), 400) << "the first stacking slides for half a second";
  EXPECT_EQ(b->bounds.left, left);
  EXPECT_EQ(c->bounds.left, left);
  EXPECT_EQ(b->bounds.top - a->bounds.bottom, 2);
  EXPECT_EQ(c->bounds.top - b->bounds.bottom, 2);

  slide.restart();
  t.Key(Qt::Key_Return, Qt::ShiftModifier);
  EXPECT_LT(slide.elapsed(), 300) << "the second is one jump";
  EXPECT_EQ(b->bounds.top - a->bounds.bottom, 3);
  EXPECT_EQ(c->bounds.top - b->bounds.bottom, 3);
  EXPECT_EQ(b->bounds.left, left);
}

TEST(SketchViewKeyCommands, AnArrowHeldDownMovesTheSelectionUntilItIsLetGoAsOneUndoableMove) {
  KeyView t;
  t.ChooseTool(kToolPoint);
  t.Click(QPoint(100, 100));
  t.ChooseTool(kToolTranslateArrow);
  t.Click(QPoint(250, 250));  // on nothing: nothing selected
  t.Click(QPoint(100, 100));
  ASSERT_EQ(t.Selection().size(), 1u);
  ObjectRecord* point = t.Selection().front();
  const std::int16_t start = point->bounds.left;
  // Remembered so that the end of the test can count the undo records the move added.
  const UndoRecord* before = t.sketch->undoHead;

  QElapsedTimer held;
  held.start();
  t.Press(Qt::Key_Right);
  EXPECT_EQ(point->bounds.left, start + 1) << "a pixel at once";
  // The keyboard repeats the held key, with a release and a press each time.
  PumpEvents(150);
  // A release marked as auto-repeat must not end the hold, nor may the repeated press start a new
  // one with another pixel at once.
  t.Release(Qt::Key_Right, Qt::NoModifier, true);
  t.Press(Qt::Key_Right, Qt::NoModifier, true);
  // Checked only if the machine kept pace; on a slow run the second pixel may rightly have arrived
  // already.
  if (held.elapsed() < 280) {
    EXPECT_EQ(point->bounds.left, start + 1) << "the second pixel waits 300 ms";
  }
  PumpEvents(700);
  const std::int16_t moved = point->bounds.left;
  // One pixel at once, two more by 600 ms and at least one tick after that make 4, with about 850
  // ms pumped in all.
  EXPECT_GE(moved, start + 4) << "two more pixels by 600 ms, then one every tick";
  t.Release(Qt::Key_Right);
  PumpEvents(100);
  EXPECT_LE(point->bounds.left, moved + 1) << "it stops when the key is let go";
  ASSERT_NE(t.sketch->undoHead, before);
  // The record just below the new head is the old head, so exactly one was added, however many
  // pixels the point moved.
  EXPECT_EQ(UndoRecordOlder(t.sketch->undoHead), before) << "the whole move is one step";
}

TEST(SketchViewKeyCommands, ShiftDownOnTheLastToolWrapsToTheFirstAndShiftUpBackPassingTheCustomToolEntry) {
  KeyView t;
  std::int32_t last = 0;
  std::int32_t lastTool = 0;
  std::int32_t firstTool = 0;
  // Entries count from 1 up to and including the group's count. The loop leaves in last the final
  // entry that holds a real tool, passing over the custom tool entry.
  for (std::int32_t entry = 1; entry <= ToolboxGroupEntryCount(0); ++entry) {
    std::int32_t tool = 0;
    bool current = false;
    bool choices = false;
    ASSERT_TRUE(GetToolboxEntry(0, entry, &tool, &current, &choices, nullptr));
    if (entry == 1) firstTool = tool;
    if (tool != kToolCustomEntry) {
      last = entry;
      lastTool = tool;
    }
  }
  std::int32_t customTool = 0;
  bool current = false;
  bool choices = false;
  ASSERT_TRUE(GetToolboxEntry(0, ToolboxGroupEntryCount(0), &customTool, &current, &choices, nullptr));
  EXPECT_EQ(customTool, kToolCustomEntry) << "the custom tool entry comes last, after the entry left on";
  {
    CurrentSketchScope scope(t.sketch);
    ASSERT_TRUE(ChooseToolboxEntry(0, last));
  }
  t.Key(Qt::Key_Down, Qt::ShiftModifier);
  EXPECT_EQ(ToolId, firstTool) << "past the custom tool entry, which has no tool to offer, to the first";
  t.Key(Qt::Key_Up, Qt::ShiftModifier);
  EXPECT_EQ(ToolId, lastTool);
}

TEST(SketchViewKeyCommands, EscapeWithTheArrowCurrentClearsTheSelectionAndPressedAgainStopsTheMotion) {
  KeyView t;
  t.ChooseTool(kToolCompass);
  // Centre (200, 200) and a rim point at (260, 200) give a radius of 60, so the later click at
  // (200, 140) falls exactly on the circle.
  t.Click(QPoint(200, 200));
  t.Click(QPoint(260, 200));
  t.ChooseTool(kToolPoint);
  t.Click(QPoint(200, 140));  // on the circle
  t.ChooseTool(kToolTranslateArrow);
  t.Click(QPoint(400, 400));
  t.Click(QPoint(200, 140));
  ASSERT_EQ(t.Selection().size(), 1u);
  {
    // The point runs round its circle, as an animation button would start it.
    CurrentSketchScope scope(t.sketch);
    ObjectRecord* point = t.Selection().front();
    // The point was made on the circle, so its parent 0 is the path to run along.
    MotionDriver* driver = NewMotionDriver(point, ObjectParent(point, 0), kDriveAlongPath, 0, 1, 1.0);
    ASSERT_NE(driver, nullptr);
    bool newlyAnimated = false;
    ASSERT_EQ(StartMotionDriver(driver, nullptr, &newlyAnimated), kResultSuccess);
  }
  PumpEvents(50);
  // Makes sure a motion is running, as otherwise the final check for an empty driver list would
  // pass without proving anything.
  ASSERT_NE(t.sketch->tick.motion.driverList, nullptr);

  t.Key(Qt::Key_Escape);
  EXPECT_TRUE(t.Selection().empty());
  EXPECT_NE(t.sketch->tick.motion.driverList, nullptr) << "the first Escape leaves the motion running";
  t.Key(Qt::Key_Escape);
  EXPECT_EQ(t.sketch->tick.motion.driverList, nullptr);
}

TEST(SketchViewKeyCommands, PlusAndMinusOnATableChangeItsEntriesAndACopyGivesItsCellsAsText) {
  KeyView t;
  t.ChooseTool(kToolPoint);
  t.Click(QPoint(100, 100));
  t.Click(QPoint(200, 150));
  const ViewUnderTest::Objects points = t.PageObjects();
  ASSERT_EQ(points.size(), 2u);
  t.SelectInOrder(points);
  // The distance needs both points selected, and it leaves its measurement as the selection, which
  // the tabulate command then works on.
  t.Command(kDistanceRow);
  ASSERT_EQ(t.Selection().size(), 1u) << "the new measurement";
  t.Command(kTabulateRow);
  ObjectRecord* table = t.PageObjects().back();
  ASSERT_EQ(table->constructionIndex, ValueTableConstruction);
  t.SelectInOrder({table});
  const std::int32_t rows = TableData(table)->rows;
  struct Press {
    const char* key;
    std::int32_t rows;
  };
  // Counts are relative to the rows the new table starts with. The last minus finds the table back
  // at that count and must leave it there.
  const Press presses[] = {{"+", rows + 1}, {"+", rows + 2}, {"-", rows + 1}, {"-", rows}, {"-", rows}};
  for (const Press& press : presses) {
    SCOPED_TRACE(press.key);
    t.Type(press.key);
    EXPECT_EQ(TableData(table)->rows, press.rows);
  }
  // Copied by itself, the table goes to other programs as lines of tab-separated cells.
  t.Command(kCopyRow);
  const QStringList lines = QApplication::clipboard()->text().split(QStringLiteral("\r\n"));
  // Every row ends with a line break, so splitting gives one extra, empty piece at the end. The
  // check is fatal because the lines are indexed by row below.
  ASSERT_EQ(lines.size(), rows + 1) << "each row ends its line";
  EXPECT_TRUE(lines.back().isEmpty());
  for (int row = 0; row < rows; ++row) EXPECT_EQ(lines[row].count(QChar('\t')), 1) << row;
}

}  // namespace
