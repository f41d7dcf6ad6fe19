// Result codes, passed back up through every caller of the core. 0: success. 1 to 16: a notice,
// the work was done and a message follows it. From 17 (kFirstFatalResult): fatal, the work was
// cut short. 100 is kept for out of memory everywhere.
#pragma once

#include <cstdint>

using ResultCode = std::int32_t;

inline constexpr ResultCode kResultSuccess = 0;
inline constexpr ResultCode kFirstFatalResult = 17;
inline constexpr ResultCode kResultOutOfMemory = 100;
// A silent abandon: the operation stopped and nothing is shown.
inline constexpr ResultCode kResultAbandoned = 104;

bool IsFatalResult(ResultCode code);

// Keeps the largest code seen in *running; answers whether the stored code is fatal, so that
// callers chain their steps and stop at the first fatal one.
bool RaiseResult(ResultCode* running, ResultCode code);
