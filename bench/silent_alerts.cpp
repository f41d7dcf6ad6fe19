// The benchmarks run without a person: an alert the core raises is answered at once, as if its
// first button were pressed, and a question as if it were declined.
#include "core/services/alerts.h"

std::int32_t ShowCoreAlert(const char*, const char*, ResultCode, std::int32_t, bool, bool okButton) {
  return okButton ? kAlertButtonOk : kAlertButtonCancel;
}

bool AskCoreQuestion(const char*, const char*, std::uint32_t, ResultCode, bool) { return false; }

bool AskCoreQuestionIndexed(std::int32_t, std::int32_t, const char*, std::uint32_t, bool) { return false; }

// No one hears the benchmarks: a refusal's beep makes no sound.
void SystemBeep() {}
