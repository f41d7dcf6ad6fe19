/*
 * The running code only rises, so a later notice cannot hide an earlier fatal one.
 */
#include "core/foundation/result_code.h"

bool IsFatalResult(ResultCode code) { return code >= kFirstFatalResult; }

bool RaiseResult(ResultCode* running, ResultCode code) {
  if (code > *running) *running = code;
  return IsFatalResult(*running);
}
