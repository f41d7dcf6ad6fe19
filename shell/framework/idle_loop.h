// Idle time: whenever the event loop is about to wait, the application's idle routine runs with
// a count that starts at 0 after each input event and rises with every call, and it runs again
// after every input event. The routine answers when it wants to run next: at once (0), after a
// wait in milliseconds (the deadline of a tick), or not before the next event (negative), so
// that the loop sleeps between the steps of a drag or an animation and while nothing moves.
#pragma once

#include <QObject>
#include <QTimer>
#include <functional>

class IdleLoop : public QObject {
 public:
  using IdleRoutine = std::function<int(int count)>;

  explicit IdleLoop(IdleRoutine routine);
  ~IdleLoop() override;
  // Runs the routine once now, as the event loop would when it turns idle; answers its wait.
  int RunOnce();
  // The routine runs once the events waiting now are handled, whatever it last answered.
  void Wake() { again_.start(0); }
  int Count() const { return count_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  IdleRoutine routine_;
  QTimer again_;
  QMetaObject::Connection blockConnection_;
  int count_ = 0;
  bool running_ = false;
};
