// A window surface's pixels as a Qt image that shows them in place (no copy), for painting a
// widget from its surface; its device pixel ratio is the surface's scale.
#pragma once

#include <QImage>

#include "platform/winapi/gdi_handles.h"

namespace winapi {

// A null image for a stale window. The image is valid until the surface is resized or destroyed.
QImage WindowSurfaceImage(HWND window);

}  // namespace winapi
