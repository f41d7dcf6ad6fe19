// Test double of the progress feedback (core/services/feedback.h): records every begin, step and
// end, and the Cancel button is pressed at a chosen step (after which every step answers stop).
// A hook may run on every step, as the platform's dialog runs the event loop while it is up.
//
//   ProgressFeedback.Reset();
//   ProgressFeedback.cancelAtStep = 3;   // the third step answers stop
#pragma once

#include <cstdint>
#include <functional>

struct ProgressFeedbackDouble {
  std::int32_t cancelAtStep = -1;  // -1: never
  bool failBegin = false;          // BeginProgressFeedback cannot make a record
  std::function<void()> onStep;

  std::int32_t begun = 0;
  std::int32_t ended = 0;
  std::int32_t steps = 0;
  std::int32_t message = -1;
  std::int32_t range = -1;
  bool cancelButton = false;
  bool cancelled = false;

  void Reset() { *this = ProgressFeedbackDouble{}; }
};

extern ProgressFeedbackDouble ProgressFeedback;
