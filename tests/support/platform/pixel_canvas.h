// A memory device context over a 32-bit bitmap, for tests that look at the pixels drawn:
//
//   PixelCanvas canvas(40, 30);            // white
//   canvas.FillRandom(7);
//   Ellipse(canvas.dc, 2, 2, 20, 12);
//   EXPECT_EQ(canvas.At(2, 7), RGB(0, 0, 0));
#pragma once

#include <cstdint>
#include <vector>

#include "platform/winapi/gdi.h"

class PixelCanvas {
 public:
  PixelCanvas(int width, int height, winapi::COLORREF fill = winapi::RGB(255, 255, 255));
  ~PixelCanvas();
  PixelCanvas(const PixelCanvas&) = delete;
  PixelCanvas& operator=(const PixelCanvas&) = delete;

  void Fill(winapi::COLORREF color);
  void FillRandom(std::uint32_t seed);
  winapi::COLORREF At(int x, int y) const { return winapi::GetPixel(dc, x, y); }
  // Every pixel, row by row, as colours.
  std::vector<winapi::COLORREF> Pixels() const;
  // The pixels that differ from white, as a row-major 0/1 map.
  std::vector<std::uint8_t> NonWhite() const;

  const int width;
  const int height;
  winapi::HDC dc;
  winapi::HBITMAP bitmap;

 private:
  winapi::HBITMAP previous_;
};
