/*
 * Wraps a window surface's pixels in a QImage, turning the row step from pixels into the bytes Qt
 * expects.
 */
#include "platform/winapi/window_surface_image.h"

#include <cstdint>

#include "platform/winapi/gdi.h"

namespace winapi {

QImage WindowSurfaceImage(HWND window) {
  int width = 0;
  int height = 0;
  std::ptrdiff_t rowStep = 0;
  const std::uint32_t* pixels = WindowSurfacePixels(window, &width, &height, &rowStep);
  if (pixels == nullptr) return QImage();
  QImage image(reinterpret_cast<const uchar*>(pixels), width, height,
               static_cast<qsizetype>(rowStep * static_cast<std::ptrdiff_t>(sizeof(std::uint32_t))), QImage::Format_RGB32);
  RECT client{};
  // A surface 800 pixels wide over a client width of 400 gives 2.0; the check avoids dividing by
  // zero.
  if (GetClientRect(window, &client) && client.right > 0) image.setDevicePixelRatio(static_cast<double>(width) / client.right);
  return image;
}

}  // namespace winapi
