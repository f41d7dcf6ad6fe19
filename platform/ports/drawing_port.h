// What a sketch view draws into: the window's DC, an off-screen copy of the client area where
// redraws are composed before the view puts them on screen, and a second off-screen layer that
// holds traces and fades them out. Renderers use targetDc, which is the off-screen copy when
// there is one, else the window, and the trace layer while a trace is being drawn.
#pragma once

#include <cstdint>

#include "core/foundation/short_geometry.h"
#include "platform/winapi/gdi.h"

struct GdiplusSurface;
struct SketchRecord;

struct DrawingPort {
  winapi::HDC targetDc;
  winapi::HDC windowDc;
  winapi::HDC backBufferDc;
  winapi::HDC traceDc;
  winapi::HBITMAP backBufferBitmap;
  winapi::HBITMAP traceBitmap;
  winapi::RECT lineClip;    // the visible area in sketch coordinates, for the straight renderers
  winapi::RECT bufferRect;  // the client rectangle the back buffer was made for
  ShortRect traceRect;      // traces still fading; empty when none
  ShortRect passRect;       // the trace rectangle grown by one, at the start of a banded pass
  winapi::HWND window;
  std::int32_t fadeCount;      // fading passes still to do
  std::int32_t fadeStepIndex;  // band 0-3 (true colour) or dissolve pattern 0-31 (palette)
  std::int32_t fillRop2;       // what the interior renderers fill with
  std::uint32_t contrastColor;
  std::uint32_t toolTargetColor;
  GdiplusSurface* backBufferSurface;
  GdiplusSurface* traceSurface;
  ShortPoint scrollOrigin;     // the sketch's top-left visible pixel
  std::int32_t trueColorDepth; // the trace layer's bits per pixel above 15, else 0
};

// Fading passes after a trace was drawn or the buffers were re-created.
inline constexpr std::int32_t kTrueColorFadePasses = 40;
inline constexpr std::int32_t kPaletteFadePasses = 32;

// PackedColor helpers: the low byte is red, then green, then blue, the same order COLORREF uses.
inline std::int32_t ChannelSum(std::uint32_t packed) {
  return static_cast<std::int32_t>((packed & 0xFF) + ((packed >> 8) & 0xFF) + ((packed >> 16) & 0xFF));
}
// Backgrounds whose channels sum to at most 256 are dark.
inline bool IsDarkBackground(std::uint32_t packed) { return ChannelSum(packed) <= 256; }

// Object draw flags.
inline constexpr std::uint8_t kDrawToolTarget = 0x01;
inline constexpr std::uint8_t kDrawPressedButton = 0x02;
inline constexpr std::uint8_t kDrawGhost = 0x04;
inline constexpr std::uint8_t kDrawFlashing = 0x08;
inline constexpr std::uint8_t kDrawHighlighting = 0x40;
inline constexpr std::uint8_t kDrawTraceCopy = 0x80;

// Floating sketch coordinates reach the device as floor(v + 0.5) clamped to +-30000.
inline constexpr std::int32_t kDeviceCoordinateLimit = 30000;
// Inline, as every point drawn rounds its place twice: within the limit the floor comes from the
// truncation, one less below a negative whole number; not a number gives 0.
inline std::int32_t RoundToDevice(double v) {
  if (!(v == v)) return 0;
  const double t = v + 0.5;
  if (t >= kDeviceCoordinateLimit) return kDeviceCoordinateLimit;
  if (t < -kDeviceCoordinateLimit) return -kDeviceCoordinateLimit;
  const auto truncated = static_cast<std::int32_t>(t);
  return static_cast<double>(truncated) > t ? truncated - 1 : truncated;
}

// Colour slots of a sketch's preference block.
inline constexpr int kSelectionColourGroup = 6;
inline constexpr int kBackgroundColourGroup = 7;
std::uint32_t SketchBackgroundColor(const SketchRecord* sketch);
std::uint32_t SketchSelectionColor(const SketchRecord* sketch);
