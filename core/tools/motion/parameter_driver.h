// The motion driver that changes a parameter's value: continuously a little on every tick, or in
// jumps at an interval, round and round its domain, back and forth, once around, or at random.
// Values are in the sketch's display units, as the parameter shows them.
#pragma once

#include <cstdint>

struct MotionDriver;

// What a parameter's motion does; the parameter's own settings give one at the driver's init,
// an Animate button's settings may give another before the start.
struct ParameterMotion {
  double low;
  double high;
  double rate;    // change per period
  double period;  // seconds
  bool continuous;
  bool once;
  std::int32_t direction;  // 0 increasing, 1 decreasing, 2 back and forth, 3 random
};
void ConfigureParameterDriver(MotionDriver* driver, const ParameterMotion& motion);
// Whether the parameter's value jumps at random (such a motion has no way to turn round).
bool ParameterDriverIsRandom(MotionDriver* driver);

// Installs the class into the driver class table (and, with false, removes it).
void InstallParameterDriver(bool install);
