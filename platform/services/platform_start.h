// Starting and stopping the platform layer once the core runs: the locale's number format,
// smoothed drawing where the system allows it, and the object classes' draw routines, which are
// taken back on the way out.
#pragma once

bool StartPlatformLayer();
void StopPlatformLayer();
