// Test helper: runs a step on a thread with a small stack (256 KB), so that a walk which nests a
// call for each object of a long chain overflows it at once, however large the main thread's
// stack is.
//
//   ResultCode result = kResultSuccess;
//   OnSmallStack([&result] { result = DeleteSelection(); });
#pragma once

#include <functional>

void OnSmallStack(const std::function<void()>& step);
