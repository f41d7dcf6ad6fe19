// Animate and Move buttons run their motions through the animation engine: the buttons' motion
// services start and stop the engine's drivers, and the engine tells a button when the last of
// its drivers stopped. The window, flash and link services of the buttons are the platform's;
// they join the motion services whichever of the two is installed first.
#pragma once

struct ButtonActionServices;

// With false, the buttons have no motion services again and the point and parameter drivers are
// removed.
void InstallButtonMotions(bool install);
bool ButtonMotionsInstalled();

// The platform's part: flashTargets, windowArea, scrollWindowTo, linkPlaces and openAddress are
// taken from the table (the motion members are ignored); null removes them.
void SetButtonPlatformServices(const ButtonActionServices* platform);
bool ButtonPlatformServicesInstalled();
