/*
 * Merges two halves of the button service table, the engine's motions and the platform's window,
 * flash and link calls, and installs the result. Each setter stores its own half and calls
 * Publish, which rebuilds the table from both, so they can come and go in either order.
 */
#include "core/tools/buttons/button_motion_services.h"

#include "core/foundation/core_state_registry.h"
#include "core/tools/buttons/button_actions.h"
#include "core/tools/motion/button_motions.h"
#include "core/tools/motion/destination_driver.h"
#include "core/tools/motion/jump_and_swing_drivers.h"
#include "core/tools/motion/motion_drivers.h"
#include "core/tools/motion/parameter_driver.h"
#include "core/tools/motion/point_drivers.h"

namespace {

bool Installed = false;
CORE_STATE(Installed);
// Borrowed: the table must outlive its use here, since each Publish reads it again.
const ButtonActionServices* Platform = nullptr;
CORE_STATE(Platform);
ButtonActionServices Combined{};
CORE_STATE(Combined);

// The buttons see one table: the engine's motions when installed, the platform's window, flash
// and link services when given.
void Publish() {
  // Clearing first removes the members of a half that was withdrawn.
  Combined = ButtonActionServices{};
  if (Installed) {
    Combined.startAnimation = StartButtonAnimation;
    Combined.startMove = StartButtonMove;
    Combined.stopButtonMotion = StopButtonMotion;
    Combined.stopAllMotions = StopEveryMotion;
  }
  if (Platform != nullptr) {
    Combined.flashTargets = Platform->flashTargets;
    Combined.windowArea = Platform->windowArea;
    Combined.scrollWindowTo = Platform->scrollWindowTo;
    Combined.linkPlaces = Platform->linkPlaces;
    Combined.openAddress = Platform->openAddress;
  }
  // With neither half present, null is installed instead of a table of null members.
  SetButtonActionServices(Installed || Platform != nullptr ? &Combined : nullptr);
}

}  // namespace

void InstallButtonMotions(bool install) {
  Installed = install;
  Publish();
  SetButtonMotionEnded(install ? ButtonLeaveRunning : nullptr);
  InstallPointDrivers(install);
  InstallDestinationDriver(install);
  InstallJumpAndSwingDrivers(install);
  InstallParameterDriver(install);
}

bool ButtonMotionsInstalled() { return Installed; }

void SetButtonPlatformServices(const ButtonActionServices* platform) {
  Platform = platform;
  Publish();
}

bool ButtonPlatformServicesInstalled() { return Platform != nullptr; }
