/*
 * Stands in for RunCalculatorDialog by handing each call to the one live ScriptedCalculator, which
 * gives its answers in the order they were queued.
 */
#include "tests/support/scripted_calculator.h"

#include "core/services/calculator_dialog.h"

namespace {

ScriptedCalculator* Current = nullptr;

}  // namespace

ScriptedCalculator::ScriptedCalculator() { Current = this; }
ScriptedCalculator::~ScriptedCalculator() { Current = nullptr; }

void ScriptedCalculator::Answer(std::int32_t answer, std::function<void()> work) {
  script_.push_back(Scripted{answer, std::move(work)});
}

std::int32_t RunCalculatorDialog(std::int32_t, std::int32_t captionIndex) {
  if (Current == nullptr) return 0;
  Current->captions.push_back(captionIndex);
  if (Current->script_.empty()) return 0;
  // The entry leaves the queue before its work runs, so a calculator opened from inside that work
  // takes the following entry.
  ScriptedCalculator::Scripted next = std::move(Current->script_.front());
  Current->script_.pop_front();
  if (next.work) next.work();
  return next.answer;
}
