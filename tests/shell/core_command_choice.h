// Core menu commands in tests: chosen through a binding of their row as the main frame runs them
// (the front sketch current), and the modal dialog a command opens worked on while it is up.
#pragma once

#include <functional>

#include "tests/support/platform/shown_window_work.h"

// The command's result, or -1 when its item is disabled.
int ChooseCoreCommand(int row);

// Made before the command runs: once a modal dialog is up, work runs on it (once); kMayStayAway
// for a command that should ask nothing.
class ModalDialogWork : public ShownWindowWork {
 public:
  explicit ModalDialogWork(std::function<void(QWidget*)> work, WindowExpected expected = WindowExpected::kShown)
      : ShownWindowWork("a modal dialog", ActiveModal<QWidget>, std::move(work), expected) {}
};
