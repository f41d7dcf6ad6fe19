// Fuzz target: an enhanced metafile played into a bitmap with a pen of the caller's selected, as
// a picture object (pasted, or read from a document) is drawn at every redraw.
#include <cstddef>
#include <cstdint>

#include "platform/winapi/gdi.h"
#include "platform/winapi/metafiles.h"
#include "tests/fuzz/platform_start.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  StartFuzzedPlatform();
  if (size > 0xFFFFFFFFu) return 0;
  using namespace winapi;
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, 64, 48);
  HBITMAP oldBitmap = SelectObject(dc, bitmap);
  HPEN pen = CreatePen(PS_SOLID, 1, RGB(1, 2, 3));
  HPEN oldPen = SelectObject(dc, pen);
  const RECT rect{2, 3, 60, 45};
  (void)PlayEnhMetaFileBits(dc, data, static_cast<unsigned>(size), &rect);
  SelectObject(dc, oldPen);
  DeleteObject(pen);
  SelectObject(dc, oldBitmap);
  DeleteObject(bitmap);
  DeleteDC(dc);
  ReleaseDC(nullptr, screen);
  return 0;
}
