#include "core/startup/core_state.h"

#include "core/foundation/core_state_registry.h"

// Every record registers its own reset where it is declared (core_state_registry.h); the phases
// there give the order: queues unlinked, owned memory freed, records restored, allocator last.
void ResetCoreState() { ResetRegisteredCoreState(); }
