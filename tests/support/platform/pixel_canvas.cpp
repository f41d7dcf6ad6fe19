/*
 * Owns a device context with a 32-bit bitmap selected into it, and reads and writes that bitmap
 * one pixel at a time through the context.
 */
#include "tests/support/platform/pixel_canvas.h"

#include <random>

PixelCanvas::PixelCanvas(int w, int h, winapi::COLORREF fill) : width(w), height(h) {
  dc = winapi::CreateCompatibleDC(nullptr);
  bitmap = winapi::CreateBitmap(w, h, 1, 32, nullptr);
  previous_ = winapi::SelectObject(dc, bitmap);
  Fill(fill);
}

PixelCanvas::~PixelCanvas() {
  // The bitmap has to leave the context before it is deleted, as GDI does not delete a selected
  // bitmap.
  winapi::SelectObject(dc, previous_);
  winapi::DeleteObject(bitmap);
  winapi::DeleteDC(dc);
}

void PixelCanvas::Fill(winapi::COLORREF color) {
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) winapi::SetPixel(dc, x, y, color);
  }
}

void PixelCanvas::FillRandom(std::uint32_t seed) {
  // The generator's sequence is fixed by the C++ standard, so a seed gives the same picture on
  // each run.
  std::mt19937 random(seed);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) winapi::SetPixel(dc, x, y, random() & 0xFFFFFF);
  }
}

std::vector<winapi::COLORREF> PixelCanvas::Pixels() const {
  std::vector<winapi::COLORREF> pixels;
  pixels.reserve(static_cast<std::size_t>(width) * height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) pixels.push_back(At(x, y));
  }
  return pixels;
}

std::vector<std::uint8_t> PixelCanvas::NonWhite() const {
  std::vector<std::uint8_t> map;
  for (winapi::COLORREF c : Pixels()) map.push_back(c != winapi::RGB(255, 255, 255) ? 1 : 0);
  return map;
}
