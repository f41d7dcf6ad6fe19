// A checksum of a bitmap's pixels as a benchmark label, so that a faster run can be seen to draw
// exactly the same picture as an earlier one.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/winapi/gdi.h"

// FNV-1a over the bitmap's bytes, as "pixels" and eight hex digits.
inline std::string PixelChecksumLabel(winapi::HBITMAP bitmap, int width, int height) {
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
  winapi::GetBitmapBits(bitmap, static_cast<long>(bytes.size()), bytes.data());
  std::uint32_t hash = 2166136261u;
  for (const std::uint8_t b : bytes) hash = (hash ^ b) * 16777619u;
  char label[24];
  std::snprintf(label, sizeof label, "pixels %08x", static_cast<unsigned>(hash));
  return label;
}
