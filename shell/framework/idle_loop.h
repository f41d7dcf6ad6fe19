// Idle time: whenever the event loop is about to wait, the application's idle routine runs with
// a count that starts at 0 after each input event and rises with every call, and it runs again
// after every input event. While the routine asks for more, it is called again as soon as the
// queue is empty.
#pragma once

#include <QObject>
#include <QTimer>
#include <functional>

class IdleLoop : public QObject {
 public:
  using IdleRoutine = std::function<bool(int count)>;

  explicit IdleLoop(IdleRoutine routine);
  ~IdleLoop() override;
  // Runs the routine once now, as the event loop would when it turns idle.
  bool RunOnce();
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
