// Starting and stopping the platform layer once the core runs: the locale's number format now,
// and on the way out the font table and what the drawing layer still holds.
#pragma once

bool StartPlatformLayer();
void StopPlatformLayer();
