// Result codes: how failures and notices travel back through every caller of the core.
// 0 is success, 1 to 16 are notices (the operation completed, the user is told afterwards),
// 17 and above are fatal (the operation stopped); 100 always means out of memory.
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
