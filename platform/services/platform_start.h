// Starting and stopping the platform layer once the core runs: the locale's number format and
// the object classes' draw routines, which are taken back on the way out.
#pragma once

bool StartPlatformLayer();
void StopPlatformLayer();
