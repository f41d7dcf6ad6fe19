#include "tests/shell/script_view/custom_tool_drop_down.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QTimer>
#include <QToolButton>
#include <cstdint>

#include "core/tools/interaction/interaction_state.h"
#include "core/tools/interaction/toolbox.h"
#include "shell/app/main_frame.h"
#include "shell/bars/toolbox_bar.h"
#include "shell/dialogs/new_tool_name_dialog.h"
#include "tests/shell/popup_menu_choice.h"
#include "tests/shell/shell_fixture.h"

QToolButton* CustomToolButton(CMainFrame* frame) {
  std::int32_t group = 0;
  std::int32_t entry = 0;
  EXPECT_TRUE(FindToolboxEntryOfTool(kToolCustomEntry, &group, &entry));
  return frame->Toolbox()->ButtonOf(entry);
}

void SendMouse(QWidget* widget, QEvent::Type type) {
  const QPointF at(widget->width() / 2.0, widget->height() / 2.0);
  const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
  QMouseEvent event(type, at, widget->mapToGlobal(at), Qt::LeftButton, held, Qt::NoModifier);
  QApplication::sendEvent(widget, &event);
}

QStringList UseDropDown(CMainFrame* frame, const QString& path) {
  QToolButton* button = CustomToolButton(frame);
  EXPECT_NE(button, nullptr);
  PopupMenuChoice choice(path);
  SendMouse(button, QEvent::MouseButtonPress);
  PumpUntil([&] { return choice.chosen; }, 1500);
  SendMouse(button, QEvent::MouseButtonRelease);
  PumpEvents(5);
  EXPECT_TRUE(choice.chosen) << path.toStdString() << " in " << choice.offered.join(", ").toStdString();
  return choice.offered;
}

// The question is looked for every 20 ms, for as long as a loaded machine may take to show it.
void AnswerToolName(const QString& name) {
  auto* poll = new QTimer;
  auto* waited = new QElapsedTimer;
  waited->start();
  QObject::connect(poll, &QTimer::timeout, [poll, waited, name] {
    auto* dialog = dynamic_cast<NewToolDialog*>(QApplication::activeModalWidget());
    const bool gaveUp = dialog == nullptr && waited->elapsed() > 20000;
    if (dialog == nullptr && !gaveUp) return;
    poll->stop();
    poll->deleteLater();
    delete waited;
    ASSERT_NE(dialog, nullptr) << "the new tool's name question never came up";
    dialog->SetName(name);
    dialog->accept();
  });
  poll->start(20);
}
