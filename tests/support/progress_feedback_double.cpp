/*
 * Counts begin, step and end calls in one global double, and hands out a heap record that the
 * matching end call frees. A test sets the controls first, then compares begun with ended.
 */
#include "tests/support/progress_feedback_double.h"

#include "core/services/feedback.h"
#include "tests/support/double_resets.h"

ProgressFeedbackDouble ProgressFeedback;

namespace {
const bool kResetRegistered = RegisterDoubleReset([] { ProgressFeedback.Reset(); });
}  // namespace

struct ProgressRecord {
  std::int32_t message;
};

bool BeginProgressFeedback(std::int32_t message, std::int32_t range, bool cancelButton, ProgressRecord** record) {
  *record = nullptr;
  // A failed begin leaves the record null and counts nothing.
  if (ProgressFeedback.failBegin) return false;
  ++ProgressFeedback.begun;
  ProgressFeedback.message = message;
  ProgressFeedback.range = range;
  ProgressFeedback.cancelButton = cancelButton;
  *record = new ProgressRecord{message};
  return true;
}

bool StepProgressFeedback(std::int32_t, ProgressRecord*) {
  ++ProgressFeedback.steps;
  // With cancelAtStep = 3, steps 1 and 2 go on; step 3 sets cancelled, which stays set.
  if (ProgressFeedback.steps == ProgressFeedback.cancelAtStep) ProgressFeedback.cancelled = true;
  if (ProgressFeedback.onStep) ProgressFeedback.onStep();
  return !ProgressFeedback.cancelled;
}

void EndProgressFeedback(ProgressRecord* record) {
  if (record == nullptr) return;
  ++ProgressFeedback.ended;
  delete record;
}
