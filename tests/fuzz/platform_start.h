// What the fuzz targets of the platform share besides the core: a Qt application on the offscreen
// platform, the font table the program builds at start, and alerts answered at once.
#pragma once

void StartFuzzedPlatform();
