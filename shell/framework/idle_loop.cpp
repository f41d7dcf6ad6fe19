#include "shell/framework/idle_loop.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEvent>
#include <utility>

IdleLoop::IdleLoop(IdleRoutine routine) : routine_(std::move(routine)) {
  again_.setSingleShot(true);
  again_.setInterval(0);
  QObject::connect(&again_, &QTimer::timeout, this, [this] { RunOnce(); });
  if (auto* dispatcher = QAbstractEventDispatcher::instance()) {
    blockConnection_ = QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, [this] {
      if (!again_.isActive()) RunOnce();
    });
  }
  QCoreApplication::instance()->installEventFilter(this);
}

IdleLoop::~IdleLoop() {
  QObject::disconnect(blockConnection_);
  if (QCoreApplication::instance() != nullptr) QCoreApplication::instance()->removeEventFilter(this);
}

bool IdleLoop::RunOnce() {
  if (running_) return true;
  running_ = true;
  const bool more = routine_(count_);
  ++count_;
  running_ = false;
  if (more) again_.start();
  return more;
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
      if (!again_.isActive()) again_.start();
      break;
    default:
      break;
  }
  return QObject::eventFilter(watched, event);
}
