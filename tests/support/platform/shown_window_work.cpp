/*
 * Polls with a timer from inside whatever event loop is running until a window turns up or the
 * wait ends. ShownWindowWork gives PollWhile a step that finds the window and works on it, and a
 * give-up action that may fail the test. Both finish in Ended, which frees a detached watch.
 */
#include "tests/support/platform/shown_window_work.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QMenu>
#include <QTimer>
#include <memory>

namespace {
constexpr int kPollInterval = 10;
}  // namespace

void PollWhile(QObject* context, std::function<bool()> step, std::function<void()> gaveUp, int waitMilliseconds) {
  auto* poll = new QTimer(context);
  auto waited = std::make_shared<QElapsedTimer>();
  waited->start();
  QObject::connect(poll, &QTimer::timeout, poll,
                   [poll, waited, waitMilliseconds, step = std::move(step), gaveUp = std::move(gaveUp)] {
                     // Stopped before the step runs: a step may run a loop of its own, in which the
                     // poll must not come again.
                     poll->stop();
                     // The step comes before the time check, so it runs at least once however
                     // short the wait.
                     if (!step()) {
                       // Deferred because this closure belongs to the timer: deleting the timer
                       // here would destroy the captures while they are in use.
                       poll->deleteLater();
                     } else if (waited->elapsed() > waitMilliseconds) {
                       poll->deleteLater();
                       gaveUp();
                     } else {
                       poll->start();
                     }
                   });
  poll->start(kPollInterval);
}

ShownWindowWork::ShownWindowWork(Untyped, std::string what, std::function<QWidget*()> find,
                                 std::function<void(QWidget*)> work, WindowExpected expected, int waitMilliseconds)
    : what_(std::move(what)) {
  PollWhile(
      &timers_,
      [this, find = std::move(find), work = std::move(work)] {
        QWidget* window = find();
        if (window == nullptr) return true;
        // Set ahead of the work, so it is already true if the work runs a nested loop.
        done = true;
        work(window);
        Ended();
        return false;
      },
      [this, expected, waitMilliseconds] {
        if (expected == WindowExpected::kShown) {
          ADD_FAILURE() << what_ << " never came up in " << waitMilliseconds << " ms";
        }
        Ended();
      },
      waitMilliseconds);
}

// Deleting at once would destroy timers_, and with it the poll whose callback is still running.
void ShownWindowWork::Ended() {
  if (!endsItself_) return;
  // Deleted once the poll that called this has returned.
  QTimer::singleShot(0, [this] { delete this; });
}

QMenu* ActivePopupMenu() { return qobject_cast<QMenu*>(QApplication::activePopupWidget()); }

QMenu* ShownPopupMenu() {
  QMenu* menu = ActivePopupMenu();
  return menu != nullptr && menu->isVisible() ? menu : nullptr;
}
