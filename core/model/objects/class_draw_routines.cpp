/*
 * Holds a borrowed pointer to the installed table, which must therefore stay alive until another
 * replaces it.
 */
#include "core/model/objects/class_draw_routines.h"

#include "core/foundation/core_state_registry.h"

namespace {

const ClassDrawRoutines* Installed = nullptr;
CORE_STATE(Installed);
std::uint32_t Revision = 1;
CORE_STATE(Revision);

}  // namespace

const ClassDrawRoutines* InstallClassDrawRoutines(const ClassDrawRoutines* routines) {
  const ClassDrawRoutines* previous = Installed;
  Installed = routines;
  // On wraparound the count skips 0, so a keeper can use 0 for "nothing made yet".
  if (++Revision == 0) Revision = 1;
  return previous;
}

std::uint32_t ClassDrawRoutinesRevision() { return Revision; }

ClassDrawRoutines InstalledClassDrawRoutines(std::int32_t objectClass) {
  // Both tests must pass before the class is used as an index.
  if (Installed == nullptr || !IsObjectClass(objectClass)) return ClassDrawRoutines{nullptr, nullptr};
  return Installed[objectClass];
}
