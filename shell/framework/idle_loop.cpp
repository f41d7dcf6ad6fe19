#include "shell/framework/idle_loop.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEvent>
#include <utility>

IdleLoop::IdleLoop(IdleRoutine routine) : routine_(std::move(routine)) {
  again_.setSingleShot(true);
  // A tick's deadline is 16 ms away: a coarse timer could miss it by a frame.
  again_.setTimerType(Qt::PreciseTimer);
  QObject::connect(&again_, &QTimer::timeout, this, [this] { RunOnce(); });
  if (auto* dispatcher = QAbstractEventDispatcher::instance()) {
    // Work queued by any event since the last run is seen before the loop sleeps; the run then
    // sets the timer to what it waits for.
    blockConnection_ = QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, [this] { RunOnce(); });
  }
  QCoreApplication::instance()->installEventFilter(this);
}

IdleLoop::~IdleLoop() {
  QObject::disconnect(blockConnection_);
  if (QCoreApplication::instance() != nullptr) QCoreApplication::instance()->removeEventFilter(this);
}

int IdleLoop::RunOnce() {
  if (running_) return 0;
  running_ = true;
  const int wait = routine_(count_);
  ++count_;
  running_ = false;
  if (wait >= 0) {
    again_.start(wait);
  } else {
    again_.stop();
  }
  return wait;
}

bool IdleLoop::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseMove:
      // Idle time follows every input event even when the loop never waits between events:
      // a drag step waits here for the sketch tick that draws it.
      count_ = 0;
      again_.start(0);
      break;
    default:
      break;
  }
  return QObject::eventFilter(watched, event);
}
