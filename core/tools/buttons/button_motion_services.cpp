#include "core/tools/buttons/button_motion_services.h"

#include "core/tools/buttons/button_actions.h"
#include "core/tools/motion/button_motions.h"
#include "core/tools/motion/motion_drivers.h"
#include "core/tools/motion/point_drivers.h"

namespace {

// The window and link services are the platform's; a button without them does nothing.
constexpr ButtonActionServices kMotionServices{StartButtonAnimation, StartButtonMove, StopButtonMotion,
                                               StopEveryMotion,      nullptr,         nullptr,
                                               nullptr,              nullptr,         nullptr};

bool Installed = false;

}  // namespace

void InstallButtonMotions(bool install) {
  SetButtonActionServices(install ? &kMotionServices : nullptr);
  SetButtonMotionEnded(install ? ButtonLeaveRunning : nullptr);
  InstallPointDrivers(install);
  Installed = install;
}

bool ButtonMotionsInstalled() { return Installed; }
