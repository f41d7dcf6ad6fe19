// The toolbox of the running program: a group's button opens its variants when it is held, and
// the buttons follow a tool chosen from the keyboard.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimer>
#include <QStatusBar>
#include <QToolButton>
#include <QToolTip>
#include <iterator>

#include "core/model/sketch/current_sketch.h"
#include "core/tools/interaction/interaction_state.h"
#include "core/tools/interaction/toolbox.h"
#include "shell/app/main_frame.h"
#include "shell/bars/tool_variant_popup.h"
#include "shell/bars/toolbox_bar.h"
#include "shell/document/scribble_doc.h"
#include "shell/view/fgt_view.h"
#include "tests/shell/shell_fixture.h"

namespace {

struct Entry {
  int entry = 0;
  bool current = false;
  bool choices = false;
};

Entry EntryOf(int entry) {
  Entry facts{entry};
  std::int32_t toolId = 0;
  std::int32_t custom = 0;
  GetToolboxEntry(0, entry, &toolId, &facts.current, &facts.choices, &custom);
  return facts;
}

// The first top-level entry with variants whose tool is not the current one.
int IdleGroup() {
  for (int entry = 1; entry <= ToolboxGroupEntryCount(0); ++entry) {
    const Entry facts = EntryOf(entry);
    if (facts.choices && !facts.current) return entry;
  }
  return 0;
}

ToolVariantPopup* OpenPopup() {
  for (QWidget* top : QApplication::topLevelWidgets()) {
    if (auto* popup = dynamic_cast<ToolVariantPopup*>(top); popup != nullptr && popup->isVisible()) return popup;
  }
  return nullptr;
}

void SendMouse(QWidget* widget, QEvent::Type type) {
  const QPoint at(widget->width() / 2, widget->height() / 2);
  const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
  QMouseEvent event(type, QPointF(at), widget->mapToGlobal(QPointF(at)), Qt::LeftButton, held, Qt::NoModifier);
  QApplication::sendEvent(widget, &event);
}

struct RunningToolbox {
  RunningProgram program;
  ToolboxBar* toolbox = nullptr;
  RunningToolbox() {
    EXPECT_EQ(program.Start(), CFGTApp::StartResult::kStarted);
    toolbox = program.app.MainFrame()->Toolbox();
    PumpUntil([&] { return FrontSketch != nullptr && toolbox->isVisible(); });
  }
};

TEST(ToolboxBar, HoldingAGroupsButtonOpensItsVariantsAfterFourHundredMilliseconds) {
  RunningToolbox t;
  ASSERT_NE(t.toolbox, nullptr);
  const int group = IdleGroup();
  ASSERT_GT(group, 0);
  QToolButton* button = t.toolbox->ButtonOf(group);
  ASSERT_NE(button, nullptr);
  int plain = 0;
  for (int entry = 1; entry <= ToolboxGroupEntryCount(0) && plain == 0; ++entry) {
    if (!EntryOf(entry).choices) plain = entry;
  }
  ASSERT_GT(plain, 0);

  // Watches for the strip: when it opened after the press, and closes it with Escape.
  QElapsedTimer held;
  qint64 openedAfter = -1;
  QTimer watch;
  watch.setInterval(20);
  QObject::connect(&watch, &QTimer::timeout, [&] {
    ToolVariantPopup* popup = OpenPopup();
    if (popup == nullptr) return;
    if (openedAfter < 0) openedAfter = held.elapsed();
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(popup, &escape);
  });
  watch.start();
  auto press = [&](int holdFor) {
    openedAfter = -1;
    held.restart();
    SendMouse(button, QEvent::MouseButtonPress);
    PumpUntil([&] { return held.elapsed() >= holdFor && OpenPopup() == nullptr; }, 1500);
    SendMouse(button, QEvent::MouseButtonRelease);
    PumpEvents(50);
  };

  // A quick click opens nothing and chooses the group's current variant.
  press(100);
  EXPECT_LT(openedAfter, 0) << "a click opened the variants";
  EXPECT_TRUE(EntryOf(group).current);
  EXPECT_TRUE(button->isChecked());

  // Pressed while its tool is current: the strip opens at once.
  press(300);
  EXPECT_GE(openedAfter, 0);
  EXPECT_LT(openedAfter, 200);

  // Another tool chosen, the group's button held: nothing before 400 ms, the strip after.
  t.toolbox->ButtonOf(plain)->click();
  ASSERT_FALSE(EntryOf(group).current);
  press(800);
  EXPECT_GE(openedAfter, 400);
  EXPECT_LT(openedAfter, 800);
}

TEST(ToolboxBar, TheButtonsFollowAToolChosenFromTheKeyboard) {
  RunningToolbox t;
  CScribbleDoc* document = OpenScribbleDocs().front();
  auto* view = dynamic_cast<CFGTView*>(document->Views().front());
  ASSERT_NE(view, nullptr);
  auto key = [&](int code, Qt::KeyboardModifiers modifiers) {
    QKeyEvent press(QEvent::KeyPress, code, modifiers);
    QApplication::sendEvent(view, &press);
    PumpEvents(30);
  };
  auto checkedEntry = [&] {
    for (int entry = 1; entry <= ToolboxGroupEntryCount(0); ++entry) {
      if (t.toolbox->ButtonOf(entry)->isChecked()) return entry;
    }
    return 0;
  };
  auto currentEntry = [&] {
    for (int entry = 1; entry <= ToolboxGroupEntryCount(0); ++entry) {
      if (EntryOf(entry).current) return entry;
    }
    return 0;
  };
  const int start = currentEntry();
  ASSERT_GT(start, 0);
  EXPECT_EQ(checkedEntry(), start);
  key(Qt::Key_Down, Qt::ShiftModifier);
  ASSERT_NE(currentEntry(), start);
  EXPECT_EQ(checkedEntry(), currentEntry());
  const std::int32_t stepped = ToolId;
  key(Qt::Key_Escape, Qt::NoModifier);
  EXPECT_EQ(checkedEntry(), currentEntry());
  if (ToolId == stepped) key(Qt::Key_Up, Qt::ShiftModifier);
  EXPECT_EQ(checkedEntry(), currentEntry());
  EXPECT_EQ(checkedEntry(), start);
}

// With the mouse over each button, its tip names the tool the button shows (and a group's tip says
// that it has variants) and the status line says what the tool does; off the toolbox the prompt
// goes.
TEST(ToolboxBar, EachButtonNamesItsToolInItsTipAndSaysWhatItDoesInTheStatusLine) {
  RunningToolbox t;
  ASSERT_NE(t.toolbox, nullptr);
  CMainFrame* frame = t.program.app.MainFrame();
  frame->show();
  ASSERT_TRUE(PumpUntil([&] { return t.toolbox->isVisible(); }));
  struct Texts {
    std::int32_t toolId;
    const char* tip;
    const char* prompt;
  };
  const Texts texts[] = {
      {kToolTranslateArrow, "Translate Selection Arrow\nRight-click for the variants", "Select objects and drag them"},
      {kToolPoint, "Point", "Construct points"},
      {kToolCompass, "Compass", "Construct circles"},
      {kToolSegment, "Segment Straightedge\nRight-click for the variants", "Construct segments"},
      {kToolText, "Text", "Create captions, and show or hide labels"},
      {kToolCustomEntry, "Custom Tool", "Choose a custom tool"},
  };
  const auto statusLine = [&] { return frame->statusBar()->currentMessage().toStdString(); };
  ASSERT_EQ(ToolboxGroupEntryCount(0), static_cast<std::int32_t>(std::size(texts)));
  // The mouse comes in over the sketch first.
  QWidget* view = frame->centralWidget();
  SystemMouse(view, QEvent::MouseMove, QPoint(view->width() - 5, view->height() - 5));
  PumpEvents(20);
  for (int entry = 1; entry <= ToolboxGroupEntryCount(0); ++entry) {
    const Texts& expected = texts[entry - 1];
    SCOPED_TRACE(expected.tip);
    std::int32_t toolId = 0;
    bool current = false;
    bool choices = false;
    std::int32_t custom = 0;
    GetToolboxEntry(0, entry, &toolId, &current, &choices, &custom);
    ASSERT_EQ(toolId, expected.toolId);
    QToolButton* button = t.toolbox->ButtonOf(entry);
    SystemMouse(button, QEvent::MouseMove, QPoint(button->width() / 2, button->height() / 2));
    EXPECT_TRUE(PumpUntil([&] { return statusLine() == expected.prompt; }, 500)) << statusLine();
    EXPECT_TRUE(PumpUntil([&] { return QToolTip::isVisible() && QToolTip::text() == expected.tip; }, 2500))
        << QToolTip::text().toStdString();
  }
  SystemMouse(view, QEvent::MouseMove, QPoint(view->width() - 5, view->height() - 5));
  EXPECT_TRUE(PumpUntil([&] { return statusLine().empty(); }, 500)) << statusLine();
}

}  // namespace
