/*
 * Passes calculator requests to the installed runner, through RunOverModalWindow.
 */
#include "core/services/calculator_dialog.h"
#include "platform/services/calculator_dialog.h"
#include "platform/services/over_modal_window.h"

namespace {

CalculatorDialogRunner Runner = nullptr;

}  // namespace

CalculatorDialogRunner SetCalculatorDialogRunner(CalculatorDialogRunner runner) {
  CalculatorDialogRunner previous = Runner;
  Runner = runner;
  return previous;
}

std::int32_t RunCalculatorDialog(std::int32_t helpTopic, std::int32_t captionIndex) {
  if (Runner == nullptr) return 0;
  // Just an answer of exactly 1 counts as success; whatever else the runner returns becomes 0.
  return RunOverModalWindow([&] { return Runner(helpTopic, captionIndex) == 1 ? 1 : 0; });
}
