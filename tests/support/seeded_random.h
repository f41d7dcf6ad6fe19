// Test helper: a small linear congruential generator, so that a randomised test draws the same
// cases on every run and machine.
//
//   SeededRandom random(12345);
//   const std::uint32_t pick = random.Next(100);  // 0 to 99
#pragma once

#include <cstdint>

class SeededRandom {
 public:
  explicit SeededRandom(std::uint32_t seed) : state_(seed) {}
  // A number below range (which is above 0).
  std::uint32_t Next(std::uint32_t range) {
    state_ = state_ * 1103515245u + 12345u;
    return (state_ >> 8) % range;
  }

 private:
  std::uint32_t state_;
};
