#include "tests/support/platform/pixel_canvas.h"

#include <random>

PixelCanvas::PixelCanvas(int w, int h, COLORREF fill) : width(w), height(h) {
  dc = CreateCompatibleDC(nullptr);
  bitmap = CreateBitmap(w, h, 1, 32, nullptr);
  previous_ = SelectObject(dc, bitmap);
  Fill(fill);
}

PixelCanvas::~PixelCanvas() {
  SelectObject(dc, previous_);
  DeleteObject(bitmap);
  DeleteDC(dc);
}

void PixelCanvas::Fill(COLORREF color) {
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) SetPixel(dc, x, y, color);
  }
}

void PixelCanvas::FillRandom(std::uint32_t seed) {
  std::mt19937 random(seed);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) SetPixel(dc, x, y, random() & 0xFFFFFF);
  }
}

std::vector<COLORREF> PixelCanvas::Pixels() const {
  std::vector<COLORREF> pixels;
  pixels.reserve(static_cast<std::size_t>(width) * height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) pixels.push_back(At(x, y));
  }
  return pixels;
}

std::vector<std::uint8_t> PixelCanvas::NonWhite() const {
  std::vector<std::uint8_t> map;
  for (COLORREF c : Pixels()) map.push_back(c != RGB(255, 255, 255) ? 1 : 0);
  return map;
}
