#include "tests/shell/core_command_choice.h"

#include <QApplication>
#include <QTimer>

#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/command_groups.h"
#include "core/tools/commands/menu_bindings.h"

namespace {

constexpr int kPollInterval = 10;
constexpr int kPolls = 300;

}  // namespace

int ChooseCoreCommand(int row) {
  CurrentSketchScope scope(FrontSketch);
  if (!ReserveMenuBindings(1)) return -1;
  const int binding = AddMenuBinding(MenuItemRef{0, 0, static_cast<std::uint32_t>(row)}, row);
  FlushCommandStates();
  if (GetMenuBindingState(binding).enable == 0) return -1;
  return ExecuteMenuBinding(binding);
}

ModalDialogWork::ModalDialogWork(std::function<void(QWidget*)> work) : work_(std::move(work)) {
  QTimer::singleShot(kPollInterval, &timers_, [this] { Poll(); });
}

void ModalDialogWork::Poll() {
  QWidget* dialog = QApplication::activeModalWidget();
  if (dialog == nullptr) {
    if (++tries_ < kPolls) QTimer::singleShot(kPollInterval, &timers_, [this] { Poll(); });
    return;
  }
  done = true;
  work_(dialog);
}
