#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QKeyEvent>
#include <QMainWindow>
#include <QProgressDialog>
#include <algorithm>
#include <cstring>
#include <new>

#include "core/foundation/memory.h"
#include "core/services/feedback.h"
#include "core/services/status_text.h"
#include "core/strings/indexed_strings.h"
#include "platform/services/idle_step.h"
#include "platform/services/tick_count.h"
#include "platform/winapi/qt_text.h"

namespace {

StatusLine TheStatusLine = nullptr;

constexpr std::int32_t kProgressTextGroup = 19;
constexpr std::uint32_t kWaitCursorAfter = 500;
constexpr std::uint32_t kDialogAfter = 1000;
// The dialog is brought up to date, and the events waiting handled, at most this often: a read
// tells its progress every few bytes, and handling the events each time cost more than the read.
constexpr std::uint32_t kDialogRefreshInterval = 20;

QMainWindow* MainWindow() {
  for (QWidget* top : QApplication::topLevelWidgets()) {
    if (auto* main = qobject_cast<QMainWindow*>(top)) return main;
  }
  return nullptr;
}

// Takes the awaited key presses and clicks from the queue while the events waiting are handled.
class AbortFilter : public QObject {
 public:
  explicit AbortFilter(std::int32_t flags) : flags_(flags) {}
  bool taken = false;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    switch (event->type()) {
      case QEvent::KeyPress: {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->isAutoRepeat()) return true;
        if ((flags_ & kAbortOnKey) != 0 || ((flags_ & kAbortOnEscape) != 0 && key->key() == Qt::Key_Escape)) {
          taken = true;
          return true;
        }
        break;
      }
      case QEvent::MouseButtonPress:
        if ((flags_ & kAbortOnClick) != 0 && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
          taken = true;
          return true;
        }
        break;
      default:
        break;
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  std::int32_t flags_;
};

}  // namespace

struct ProgressRecord {
  std::uint32_t startTick;
  std::int32_t message;
  std::int32_t range;
  std::int32_t done;  // the steps told so far: each call tells how many more are done
  bool cancelAllowed;
  bool waitCursorShown;
  bool keepGoing;
  QProgressDialog* dialog;
  std::uint32_t refreshedTick;  // when the dialog was last brought up to date
};

void SetStatusLine(StatusLine line) { TheStatusLine = line; }

void ShowStatusBarText(const char* text) {
  if (TheStatusLine == nullptr) return;
  TheStatusLine(text != nullptr ? winapi::QStringFromCp1252(text, static_cast<qsizetype>(std::strlen(text)))
                                : QString());
}

std::int32_t PollAbortEvent(std::int32_t flags) {
  if (QCoreApplication::instance() == nullptr) return 0;
  AbortFilter filter(flags);
  QCoreApplication::instance()->installEventFilter(&filter);
  QCoreApplication::processEvents(QEventLoop::ExcludeSocketNotifiers);
  QCoreApplication::instance()->removeEventFilter(&filter);
  return filter.taken ? 1 : 0;
}

bool BeginProgressFeedback(std::int32_t message, std::int32_t range, bool cancelButton, ProgressRecord** record) {
  *record = static_cast<ProgressRecord*>(AllocCoreMemory(sizeof(ProgressRecord), kMemoryZeroFill));
  if (*record == nullptr) return false;
  **record = ProgressRecord{CoarseTickCount(), message, range, 0, cancelButton, false, true, nullptr, 0};
  return true;
}

namespace {

void ShowWaitCursor(ProgressRecord* record) {
  QApplication::setOverrideCursor(Qt::WaitCursor);
  record->waitCursorShown = true;
  char text[256];
  GetIndexedString(kProgressTextGroup, record->message, text, sizeof text);
  ShowStatusBarText(text);
}

}  // namespace

bool BeginBusyFeedback(std::int32_t message, ProgressRecord** record) {
  if (!BeginProgressFeedback(message, 0, false, record)) return false;
  if (QApplication::instance() == nullptr) return true;
  ShowWaitCursor(*record);
  // The dialog that asked for the work has closed: its place is painted again, and the text
  // shown, before the work holds the event loop.
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  return true;
}

bool StepProgressFeedback(std::int32_t step, ProgressRecord* record) {
  if (record == nullptr) return true;
  // Long reads tell their progress every few objects: the coarse clock keeps that from costing
  // as much as the reading.
  const std::uint32_t now = CoarseTickCount();
  const std::uint32_t elapsed = now - record->startTick;
  bool refresh = false;
  if (record->dialog == nullptr && elapsed >= kDialogAfter && QApplication::instance() != nullptr) {
    refresh = true;
    char caption[256];
    GetIndexedString(kProgressTextGroup, record->message, caption, sizeof caption);
    record->dialog = new (std::nothrow)
        QProgressDialog(winapi::QStringFromCp1252(caption, static_cast<qsizetype>(std::strlen(caption))),
                        record->cancelAllowed ? QObject::tr("Cancel") : QString(), 0,
                        record->range > 0 ? record->range : 0, MainWindow());
    if (record->dialog != nullptr) {
      record->dialog->setWindowModality(Qt::ApplicationModal);
      record->dialog->setMinimumDuration(0);
      record->dialog->show();
    }
  } else if (!record->waitCursorShown && elapsed >= kWaitCursorAfter && QApplication::instance() != nullptr) {
    ShowWaitCursor(record);
  }
  if (step > 0) record->done = step < record->range - record->done ? record->done + step : std::max(record->range, 0);
  // Steps told between refreshes add up and show at the next; the last step of a range shows
  // at once.
  if (record->dialog != nullptr && (refresh || now - record->refreshedTick >= kDialogRefreshInterval ||
                                    (record->range > 0 && record->done == record->range &&
                                     record->dialog->value() != record->range))) {
    record->refreshedTick = now;
    if (record->range > 0) record->dialog->setValue(record->done);
    QCoreApplication::processEvents();
  }
  if (record->dialog != nullptr && record->cancelAllowed && record->dialog->wasCanceled()) record->keepGoing = false;
  return record->keepGoing;
}

void EndProgressFeedback(ProgressRecord* record) {
  if (record == nullptr) return;
  if (record->waitCursorShown) {
    QApplication::restoreOverrideCursor();
    ShowStatusBarText(nullptr);
  }
  delete record->dialog;
  FreeCoreMemory(record);
}
