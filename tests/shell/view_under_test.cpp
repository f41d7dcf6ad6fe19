/*
 * Drives the running program's first document with tools, mouse and keys, and reads back what came
 * of it. The constructor starts the program and finds the document, view and sketch that the other
 * methods rely on. Clicks and drags go through Send, while tools are chosen through the toolbox's
 * tables and commands through their menu items. Results are read from the sketch's two linked
 * lists, one of its objects and one of its selection.
 */
#include "tests/shell/view_under_test.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <algorithm>

#include "core/model/objects/action_buttons.h"
#include "core/model/objects/object_categories.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/object_record.h"
#include "core/model/sketch/sketch_record.h"
#include "core/tools/commands/command_rows.h"
#include "core/tools/interaction/interaction_state.h"
#include "core/tools/interaction/toolbox.h"
#include "shell/app/main_frame.h"
#include "shell/dialogs/properties_sheet.h"
#include "shell/document/scribble_doc.h"
#include "shell/view/fgt_view.h"
#include "tests/support/platform/shown_window_work.h"

ViewUnderTest::ViewUnderTest() {
  EXPECT_EQ(program.Start(), CFGTApp::StartResult::kStarted);
  document = OpenScribbleDocs().front();
  view = dynamic_cast<CFGTView*>(document->Views().front());
  sketch = document->GetSketch();
  // The sketch has to be the front one before the tests act on it.
  PumpUntil([&] { return FrontSketch == sketch; });
}

void ViewUnderTest::ChooseTool(std::int32_t toolId) {
  CurrentSketchScope scope(sketch);
  std::int32_t group = 0;
  std::int32_t entry = 0;
  // The toolbox is worked by group and entry, so the tool's id is looked up first.
  ASSERT_TRUE(FindToolboxEntryOfTool(toolId, &group, &entry));
  ChooseToolboxEntry(group, entry);
}

void ViewUnderTest::Send(QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::KeyboardModifiers keys) {
  // Qt reports the buttons still held after the event: none on a release, the button itself on a
  // press or a drag's move.
  const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
  QMouseEvent event(type, QPointF(at), view->mapToGlobal(QPointF(at)), button, held, keys);
  QApplication::sendEvent(view, &event);
}

void ViewUnderTest::Click(QPoint at, Qt::KeyboardModifiers keys, Qt::MouseButton button) {
  Send(QEvent::MouseButtonPress, at, button, keys);
  Send(QEvent::MouseButtonRelease, at, button, keys);
}

void ViewUnderTest::Command(int row) {
  QAction* action = program.app.MainFrame()->CoreItemOfRow(row);
  ASSERT_NE(action, nullptr);
  // Updates the items for the present selection; without it isEnabled could reflect an earlier
  // one.
  program.app.MainFrame()->OnInitMenu(nullptr);
  ASSERT_TRUE(action->isEnabled()) << row << " " << action->text().toStdString();
  action->trigger();
}

ViewUnderTest::Objects ViewUnderTest::PointsClickedAt(const std::vector<QPoint>& places) {
  ChooseTool(kToolPoint);
  for (const QPoint& place : places) Click(place);
  // With the Point tool still chosen, a later click would make another point.
  ChooseTool(kToolTranslateArrow);
  return PageObjects();
}

ObjectRecord* ViewUnderTest::AnimationButtonOfSelection() {
  {
    // In place before the command runs, because the sheet opens in the course of it.
    ShownWindowWork accept("the new button's Properties sheet", VisibleWindow<CPropDlg>,
                           [](CPropDlg* sheet) { sheet->accept(); });
    Command(kAnimationButtonRow);
    PumpEvents(5);
  }
  const Objects selected = Selection();
  return selected.size() == 1 && IsActionButton(selected[0]) ? selected[0] : nullptr;
}

ViewUnderTest::Objects ViewUnderTest::PageObjects() const {
  Objects objects;
  for (ObjectRecord* object = sketch->firstObject; object != nullptr; object = object->next) objects.push_back(object);
  return objects;
}

ViewUnderTest::Objects ViewUnderTest::Selection() const {
  Objects objects;
  for (ObjectRecord* o = sketch->selectionHead; o != nullptr; o = o->selectionLink) objects.push_back(o);
  return objects;
}

ObjectRecord* ViewUnderTest::TypeCaption(QPoint at, const std::string& text) {
  // Lets the search below pass over captions that were already on the page.
  const Objects before = PageObjects();
  view->activateWindow();
  view->setFocus();
  ChooseTool(kToolText);
  Click(at);
  PumpUntil([this] { return QApplication::focusWidget() == static_cast<QWidget*>(view); }, 1000);
  for (const char c : text) {
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(QChar(c)));
    QApplication::sendEvent(view, &press);
  }
  // Ends the editing, so it has to fall outside the new caption.
  Click(QPoint(500, 400));
  ChooseTool(kToolTranslateArrow);
  for (ObjectRecord* object : PageObjects()) {
    if (object->category == kCaptionCategory && std::find(before.begin(), before.end(), object) == before.end()) {
      return object;
    }
  }
  return nullptr;
}

void ViewUnderTest::DragSelection(QPoint from) {
  Send(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::ShiftModifier);
  for (int step = 1; step <= 3; ++step) {
    Send(QEvent::MouseMove, from + QPoint(10 * step, 5 * step), Qt::LeftButton, Qt::ShiftModifier);
    PumpEvents(20);
  }
  // Released where the last move ended, so the release adds no travel.
  Send(QEvent::MouseButtonRelease, from + QPoint(30, 15), Qt::LeftButton, Qt::ShiftModifier);
  PumpEvents(20);
}
