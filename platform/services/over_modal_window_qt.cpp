/*
 * Disables the active modal widget while run executes.
 */
#include "platform/services/over_modal_window.h"

#include <QApplication>
#include <QPointer>
#include <QWidget>

std::int32_t RunOverModalWindow(const std::function<std::int32_t()>& run) {
  // QPointer becomes null if the widget is destroyed during run, so it is not touched afterwards.
  QPointer<QWidget> outer = QApplication::activeModalWidget();
  if (outer != nullptr) outer->setEnabled(false);
  const std::int32_t answer = run();
  if (outer != nullptr) {
    outer->setEnabled(true);
    outer->activateWindow();
  }
  return answer;
}
