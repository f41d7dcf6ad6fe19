// Keeps the sketches moving while a modal loop of the shell runs (a dialog, a popup menu): every
// 20 ms one idle step, and after a step that took longer than that one tick is skipped.
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

class IdleStepTimer : public QObject {
 public:
  IdleStepTimer();
  void Start();
  void Stop();

 private:
  void Tick();
  QTimer timer_;
  QElapsedTimer sinceTick_;
};
