// Core menu commands in tests: chosen through a binding of their row as the main frame runs them
// (the front sketch current), and the modal dialog a command opens worked on while it is up.
#pragma once

#include <QObject>
#include <functional>

class QWidget;

// The command's result, or -1 when its item is disabled.
int ChooseCoreCommand(int row);

// Made before the command runs: once a modal dialog is up, work runs on it (once).
class ModalDialogWork {
 public:
  explicit ModalDialogWork(std::function<void(QWidget*)> work);
  bool done = false;

 private:
  std::function<void(QWidget*)> work_;
  int tries_ = 0;
  QObject timers_;
  void Poll();
};
