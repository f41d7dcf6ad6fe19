// Test helper: puts the tick count behind the deadlines into manual mode for the lifetime of the
// object, so that a test decides what time it is. The clock stands still between calls.
//
//   SettableClock clock(1000);        // the tick count is 1000 until moved
//   clock.Advance(50);                // 1050
//   clock.Set(0xFFFFFFF0);            // just before the count wraps
#pragma once

#include <cstdint>

class SettableClock {
 public:
  explicit SettableClock(std::uint32_t start = 1000);
  ~SettableClock();
  SettableClock(const SettableClock&) = delete;
  SettableClock& operator=(const SettableClock&) = delete;

  void Set(std::uint32_t tick);
  void Advance(std::uint32_t milliseconds);
  std::uint32_t Now() const;
};
