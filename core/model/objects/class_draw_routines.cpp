#include "core/model/objects/class_draw_routines.h"

#include "core/foundation/core_state_registry.h"

namespace {

const ClassDrawRoutines* Installed = nullptr;
CORE_STATE(Installed);

}  // namespace

const ClassDrawRoutines* InstallClassDrawRoutines(const ClassDrawRoutines* routines) {
  const ClassDrawRoutines* previous = Installed;
  Installed = routines;
  return previous;
}

ClassDrawRoutines InstalledClassDrawRoutines(std::int32_t objectClass) {
  if (Installed == nullptr || !IsObjectClass(objectClass)) return ClassDrawRoutines{nullptr, nullptr};
  return Installed[objectClass];
}
