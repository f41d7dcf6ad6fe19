// Key commands of the running program, pressed on the sketch view: Shift+Enter stacking captions,
// Shift with the arrows stepping through the toolbox, Escape pressed twice, and arrows held down.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <vector>

#include "core/model/graph/selection.h"
#include "core/model/graph/undo_log.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/object_record.h"
#include "core/model/sketch/sketch_record.h"
#include "core/tools/interaction/interaction_state.h"
#include "core/tools/interaction/toolbox.h"
#include "shell/view/fgt_view.h"
#include "tests/shell/view_under_test.h"

namespace {

struct KeyView : ViewUnderTest {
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
    return objects.empty() ? nullptr : objects.back();
  }
  void SelectInOrder(const std::vector<ObjectRecord*>& objects) {
    CurrentSketchScope scope(sketch);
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
  t.SelectInOrder({a, b, c});
  const std::int16_t left = a->bounds.left;

  QElapsedTimer slide;
  slide.start();
  t.Key(Qt::Key_Return, Qt::ShiftModifier);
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
  const UndoRecord* before = t.sketch->undoHead;

  QElapsedTimer held;
  held.start();
  t.Press(Qt::Key_Right);
  EXPECT_EQ(point->bounds.left, start + 1) << "a pixel at once";
  // The keyboard repeats the held key, with a release and a press each time.
  PumpEvents(150);
  t.Release(Qt::Key_Right, Qt::NoModifier, true);
  t.Press(Qt::Key_Right, Qt::NoModifier, true);
  if (held.elapsed() < 280) {
    EXPECT_EQ(point->bounds.left, start + 1) << "the second pixel waits 300 ms";
  }
  PumpEvents(700);
  const std::int16_t moved = point->bounds.left;
  EXPECT_GE(moved, start + 4) << "two more pixels by 600 ms, then one every tick";
  t.Release(Qt::Key_Right);
  PumpEvents(100);
  EXPECT_LE(point->bounds.left, moved + 1) << "it stops when the key is let go";
  ASSERT_NE(t.sketch->undoHead, before);
  EXPECT_EQ(UndoRecordOlder(t.sketch->undoHead), before) << "the whole move is one step";
}

}  // namespace
