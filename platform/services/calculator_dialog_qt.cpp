#include <QApplication>
#include <QPointer>
#include <QWidget>

#include "core/services/calculator_dialog.h"
#include "platform/services/calculator_dialog.h"

namespace {

CalculatorDialogRunner Runner = nullptr;

}  // namespace

CalculatorDialogRunner SetCalculatorDialogRunner(CalculatorDialogRunner runner) {
  CalculatorDialogRunner previous = Runner;
  Runner = runner;
  return previous;
}

std::int32_t RunCalculatorDialog(std::int32_t helpTopic, std::int32_t captionIndex) {
  if (Runner == nullptr) return 0;
  // Over another modal window, that one takes input again once the calculator has ended.
  QPointer<QWidget> outer = QApplication::activeModalWidget();
  if (outer != nullptr) outer->setEnabled(false);
  const std::int32_t answer = Runner(helpTopic, captionIndex) == 1 ? 1 : 0;
  if (outer != nullptr) {
    outer->setEnabled(true);
    outer->activateWindow();
  }
  return answer;
}
