/*
 * Puts the core's alerts and questions on screen and answers which button bit was pressed. Alerts
 * and questions are packed into an AlertRequest and pass through Present, which calls the
 * installed presenter or else the Qt message box. Present also keeps the flag that
 * IsAlertInProgress reports.
 */
#include <QApplication>
#include <cstring>
#include <QMessageBox>
#include <QPushButton>
#include <QWidget>

#include "core/services/alerts.h"
#include "core/strings/indexed_strings.h"
#include "platform/services/alert_presenter.h"
#include "platform/winapi/qt_text.h"

namespace {

AlertPresenter Presenter = nullptr;
bool AlertInProgress = false;

QWidget* OwnerWindow() {
  QWidget* owner = QApplication::activeModalWidget();
  if (owner == nullptr) owner = QApplication::activeWindow();
  if (owner == nullptr) {
    for (QWidget* top : QApplication::topLevelWidgets()) {
      // With no active window, the first visible main window owns the box; failing that, owner
      // stays null and the box has no parent.
      if (top->isVisible() && top->inherits("QMainWindow")) return top;
    }
  }
  return owner;
}

QString Text(const char* bytes) {
  return bytes != nullptr ? winapi::QStringFromCp1252(bytes, static_cast<qsizetype>(std::strlen(bytes))) : QString();
}

std::int32_t ShowMessageBox(const AlertRequest& request) {
  QMessageBox box(OwnerWindow());
  box.setIcon(QMessageBox::Warning);
  box.setWindowTitle(Text(request.caption));
  box.setText(Text(request.text));
  struct Choice {
    std::int32_t bit;
    QMessageBox::StandardButton button;
  };
  constexpr Choice kChoices[] = {{kAlertButtonOk, QMessageBox::Ok},
                                 {kAlertButtonYes, QMessageBox::Yes},
                                 {kAlertButtonNo, QMessageBox::No},
                                 {kAlertButtonCancel, QMessageBox::Cancel}};
  for (const Choice& choice : kChoices) {
    if ((request.buttons & choice.bit) != 0) box.addButton(choice.button);
  }
  box.exec();
  const QMessageBox::StandardButton pressed = box.standardButton(box.clickedButton());
  for (const Choice& choice : kChoices) {
    // The bit is tested again because Qt adds an OK button of its own to a box given none; that
    // press matches nothing here and the answer ends up 0.
    if (choice.button == pressed && (request.buttons & choice.bit) != 0) return choice.bit;
  }
  // Closed without a button: the answer of Escape, Cancel when shown, else the one button there is.
  if ((request.buttons & kAlertButtonCancel) != 0) return kAlertButtonCancel;
  if ((request.buttons & kAlertButtonNo) != 0) return kAlertButtonNo;
  return request.buttons & (kAlertButtonOk | kAlertButtonYes);
}

std::int32_t Present(const AlertRequest& request, bool keepIdle) {
  // The old value is put back rather than false, so an alert shown from inside another leaves the
  // flag raised for the outer one.
  const bool saved = AlertInProgress;
  // With keepIdle the flag is left as it was, not cleared: an outer alert that holds idle work
  // back goes on doing so.
  if (!keepIdle) AlertInProgress = true;
  const std::int32_t pressed = Presenter != nullptr ? Presenter(request) : ShowMessageBox(request);
  AlertInProgress = saved;
  return pressed;
}

}  // namespace

AlertPresenter SetAlertPresenter(AlertPresenter presenter) {
  AlertPresenter previous = Presenter;
  Presenter = presenter;
  return previous;
}

bool IsAlertInProgress() { return AlertInProgress; }

std::int32_t ShowCoreAlert(const char* caption, const char* text, ResultCode code, std::int32_t helpTopic,
                           bool keepIdle, bool okButton) {
  const AlertRequest request{caption, text, code, helpTopic, okButton ? kAlertButtonOk : kAlertButtonCancel};
  return Present(request, keepIdle);
}

bool AskCoreQuestion(const char* caption, const char* text, std::uint32_t questionFlags, ResultCode code,
                     bool keepIdle) {
  const AlertRequest request{caption, text, code, 0, QuestionButtonSet(questionFlags)};
  const std::int32_t pressed = Present(request, keepIdle);
  // No, Cancel and an answer of 0 all count as refusal.
  return pressed == kAlertButtonOk || pressed == kAlertButtonYes;
}

bool AskCoreQuestionIndexed(std::int32_t group, std::int32_t index, const char* text, std::uint32_t questionFlags,
                            bool keepIdle) {
  // The request carries just a pointer to this buffer, which lives until the question has been
  // answered.
  char caption[256];
  GetIndexedString(group, index, caption, sizeof caption);
  return AskCoreQuestion(caption, text, questionFlags, 0, keepIdle);
}

void SystemBeep() { QApplication::beep(); }
