#include "platform/services/dialogs_by_kind.h"

#include <QApplication>
#include <QPointer>
#include <QWidget>

namespace {

DialogRunner Runner = nullptr;

}  // namespace

DialogRunner SetDialogRunner(DialogRunner runner) {
  DialogRunner previous = Runner;
  Runner = runner;
  return previous;
}

std::int32_t RunDialogByKind(std::int32_t kind, void* record, DialogApplyCallback apply, std::int32_t helpTopic,
                             std::uint32_t flags) {
  if (Runner == nullptr || record == nullptr) return 0;
  // A dialog asked for from inside another's modal loop runs over it; the outer one takes input
  // again, and becomes the active window, once the inner one has ended.
  QPointer<QWidget> outer = QApplication::activeModalWidget();
  if (outer != nullptr) outer->setEnabled(false);
  const std::int32_t answer = Runner(kind, record, apply, helpTopic, flags != 0) == 1 ? 1 : 0;
  if (outer != nullptr) {
    outer->setEnabled(true);
    outer->activateWindow();
  }
  return answer;
}
