/*
 * Counts each abort poll, advances the manual clock, and returns 1 at the single poll numbered
 * escapeAtPoll, counting from 1, otherwise 0.
 */
#include "tests/support/abort_key_double.h"

#include "core/services/feedback.h"
#include "platform/services/tick_count.h"
#include "tests/support/double_resets.h"

AbortKeyDouble AbortKey;

namespace {
const bool kResetRegistered = RegisterDoubleReset([] { AbortKey = AbortKeyDouble{}; });
}  // namespace

std::int32_t PollAbortEvent(std::int32_t) {
  ++AbortKey.polls;
  AdvanceManualTickCount(AbortKey.millisecondsPerPoll);
  return AbortKey.polls == AbortKey.escapeAtPoll ? 1 : 0;
}
