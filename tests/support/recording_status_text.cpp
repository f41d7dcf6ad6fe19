#include "tests/support/recording_status_text.h"

#include "core/services/status_text.h"
#include "tests/support/double_resets.h"

namespace {

std::vector<std::int32_t>& Requests() {
  static std::vector<std::int32_t> requests;
  return requests;
}

const bool kResetRegistered = RegisterDoubleReset([] { Requests().clear(); });

}  // namespace

const std::vector<std::int32_t>& StatusTextRequests() { return Requests(); }

void ClearStatusTextRequests() { Requests().clear(); }

void RequestStatusText(std::int32_t when) { Requests().push_back(when); }
