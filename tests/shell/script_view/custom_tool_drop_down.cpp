/*
 * Drives the toolbox's custom tool button with synthetic mouse events and answers the menu and the
 * dialog that follow. UseDropDown finds the button, presses it, waits for the menu choice and
 * releases it. When the chosen item asks for a tool name, AnswerToolName has to be called first.
 */
#include "tests/shell/script_view/custom_tool_drop_down.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QToolButton>
#include <cstdint>

#include "core/tools/interaction/interaction_state.h"
#include "core/tools/interaction/toolbox.h"
#include "shell/app/main_frame.h"
#include "shell/bars/toolbox_bar.h"
#include "shell/dialogs/new_tool_name_dialog.h"
#include "tests/shell/popup_menu_choice.h"
#include "tests/shell/shell_fixture.h"
#include "tests/support/platform/shown_window_work.h"

QToolButton* CustomToolButton(CMainFrame* frame) {
  std::int32_t group = 0;
  std::int32_t entry = 0;
  EXPECT_TRUE(FindToolboxEntryOfTool(kToolCustomEntry, &group, &entry));
  return frame->Toolbox()->ButtonOf(entry);
}

void SendMouse(QWidget* widget, QEvent::Type type) {
  const QPointF at(widget->width() / 2.0, widget->height() / 2.0);
  // Qt reports the buttons still down after the event, so a release carries none.
  const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
  QMouseEvent event(type, at, widget->mapToGlobal(at), Qt::LeftButton, held, Qt::NoModifier);
  QApplication::sendEvent(widget, &event);
}

QStringList UseDropDown(CMainFrame* frame, const QString& path) {
  QToolButton* button = CustomToolButton(frame);
  EXPECT_NE(button, nullptr);
  // Set up before the press, so that it is ready when the menu opens.
  PopupMenuChoice choice(path);
  SendMouse(button, QEvent::MouseButtonPress);
  PumpUntil([&] { return choice.chosen; }, kShownWindowWait);
  SendMouse(button, QEvent::MouseButtonRelease);
  PumpEvents(5);
  EXPECT_TRUE(choice.chosen) << path.toStdString() << " in " << choice.offered.join(", ").toStdString();
  return choice.offered;
}

void AnswerToolName(const QString& name) {
  // The work runs after this function has returned, so the lambda keeps its own copy of the name.
  ShownWindowWork::Detached("the new tool's name question", ActiveModal<NewToolDialog>, [name](NewToolDialog* dialog) {
    dialog->SetName(name);
    dialog->accept();
  });
}
