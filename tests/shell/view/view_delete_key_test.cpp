// Delete and Backspace on the sketch view of the running program do what the Edit menu's Delete
// item would, and only while it could: nothing selected leaves the sketch and the undo list as
// they are, without a word; a selection made since the menus were last brought up to
// date is deleted all the same.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>

#include "core/model/graph/selection.h"
#include "core/model/graph/undo_log.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/object_record.h"
#include "core/model/sketch/sketch_record.h"
#include "core/tools/interaction/interaction_state.h"
#include "shell/view/fgt_view.h"
#include "tests/shell/view_under_test.h"

namespace {

void Press(ViewUnderTest& t, int key) {
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
  QApplication::sendEvent(t.view, &press);
}

int UndoSteps(const SketchRecord* sketch) {
  int steps = 0;
  for (UndoRecord* record = sketch->undoHead; record != nullptr; record = UndoRecordOlder(record)) ++steps;
  return steps;
}

TEST(SketchViewDeleteKey, DeletesOnlyWhatTheDeleteItemWould) {
  for (int key : {Qt::Key_Delete, Qt::Key_Backspace}) {
    SCOPED_TRACE(key);
    ViewUnderTest t;
    t.ChooseTool(kToolPoint);
    t.Click(QPoint(100, 100));
    t.Click(QPoint(200, 100));
    t.ChooseTool(kToolTranslateArrow);
    {
      CurrentSketchScope scope(t.sketch);
      DeselectAll();
    }
    const int steps = UndoSteps(t.sketch);
    t.program.alerts.Clear();
    Press(t, key);
    EXPECT_EQ(t.PageObjects().size(), 2u) << "nothing deletable";
    EXPECT_EQ(UndoSteps(t.sketch), steps);
    EXPECT_TRUE(t.program.alerts.Alerts().empty());

    ObjectRecord* first = t.PageObjects()[0];
    {
      CurrentSketchScope scope(t.sketch);
      (void)SelectObject(first);  // the layer is not needed; the menus have not seen it yet
    }
    Press(t, key);
    EXPECT_EQ(t.PageObjects().size(), 1u);
    EXPECT_EQ(UndoSteps(t.sketch), steps + 1);
    EXPECT_TRUE(t.program.alerts.Alerts().empty());
  }
}

}  // namespace
