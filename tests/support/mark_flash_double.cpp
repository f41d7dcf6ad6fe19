// Test double of the mark flash: records the last flash asked for.
#include "tests/support/mark_flash_double.h"

#include "core/services/feedback.h"
#include "tests/support/double_resets.h"

MarkFlash LastMarkFlash;

namespace {
const bool kResetRegistered = RegisterDoubleReset([] { LastMarkFlash = MarkFlash{}; });
}  // namespace

void FlashMarkAnimation(ObjectRecord* const* objects, std::int32_t count, std::int32_t role) {
  LastMarkFlash.role = role;
  LastMarkFlash.objects.assign(objects, objects + count);
  ++LastMarkFlash.calls;
}
