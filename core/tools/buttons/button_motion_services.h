// Animate and Move buttons run their motions through the animation engine: the buttons' motion
// services start and stop the engine's drivers, and the engine tells a button when the last of
// its drivers stopped.
#pragma once

// With false, the buttons have no motion services again and the point drivers are removed.
void InstallButtonMotions(bool install);
bool ButtonMotionsInstalled();
