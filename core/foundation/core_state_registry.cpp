#include "core/foundation/core_state_registry.h"

namespace {

// The registrations, newest first. A plain pointer, set before any registration is made, since
// registrations are made while the program's globals are constructed, in no fixed file order.
// The reset reads it, so it has no registration of its own.
CoreStateRegistration* Registrations = nullptr;

constexpr CoreStatePhase kPhases[] = {CoreStatePhase::kQueues, CoreStatePhase::kOwnedMemory,
                                      CoreStatePhase::kRecords, CoreStatePhase::kAllocator};

}  // namespace

CoreStateRegistration::CoreStateRegistration(CoreStatePhase phase) noexcept : phase_(phase), next_(Registrations) {
  Registrations = this;
}

void ResetRegisteredCoreState() {
  for (const CoreStatePhase phase : kPhases) {
    for (CoreStateRegistration* each = Registrations; each != nullptr; each = each->next_) {
      if (each->phase_ == phase) each->Reset();
    }
  }
}
