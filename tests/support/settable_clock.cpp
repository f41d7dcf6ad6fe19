/*
 * Ties the manual tick count to the lifetime of an object, which stores no time itself: Now reads
 * the same count as the deadlines, and destruction returns to the system's count.
 */
#include "tests/support/settable_clock.h"

#include "core/services/deadlines.h"
#include "platform/services/tick_count.h"

SettableClock::SettableClock(std::uint32_t start) { SetManualTickCount(start); }

SettableClock::~SettableClock() { UseSystemTickCount(); }

void SettableClock::Set(std::uint32_t tick) { SetManualTickCount(tick); }

void SettableClock::Advance(std::uint32_t milliseconds) { AdvanceManualTickCount(milliseconds); }

std::uint32_t SettableClock::Now() const { return CurrentTickCount(); }
