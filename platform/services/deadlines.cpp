#include "core/services/deadlines.h"

#include <algorithm>

Deadline DeadlineStart(Deadline* deadline, std::uint32_t milliseconds) {
  Deadline result = kNoDeadline;
  if (milliseconds != 0) {
    result = CurrentTickCount() + std::min(milliseconds, kLongestWait);
    if (result == kNoDeadline) result = 1;
  }
  if (deadline != nullptr) *deadline = result;
  return result;
}

bool DeadlinePassed(Deadline deadline) {
  if (deadline == kNoDeadline) return true;
  // The difference read as signed is the time since the deadline, correct across the wrap of
  // the count for waits up to kLongestWait.
  const std::uint32_t since = CurrentTickCount() - deadline;
  return since <= kLongestWait;
}
