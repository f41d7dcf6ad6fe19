// The resets of the test doubles: a double that keeps state between calls (counts, logs, a
// routine a test put behind a service, settings a test changed) registers how to put it back,
// and the listener that resets the core before each test (core_state_listener.h) runs every
// registered reset first. So whatever a test installed in a double is gone before the next test,
// whichever test ran before.
//
//   const bool kResetRegistered = RegisterDoubleReset([] { ScreenSettings = ScreenSettingsDouble{}; });
#pragma once

using DoubleReset = void (*)();

// Adds a reset; answers true, so that a file-scope constant can hold the registration.
bool RegisterDoubleReset(DoubleReset reset);
// Runs every registered reset, in the order of registration.
void ResetTestDoubles();
