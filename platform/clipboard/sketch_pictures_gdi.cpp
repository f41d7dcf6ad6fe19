/*
 * Turns a rectangle of the current sketch into a picture: a Windows metafile, an enhanced
 * metafile, a 32-bit bitmap or a placeable metafile on disk. Each route first has
 * PrepareSketchMetafileFrame check the area and work out scale, resolution and extents, then makes
 * a device context and lets DrawSketchIntoMetafile draw into it. That drawing step uses the global
 * CurrentSketch and sets up print scaling for its duration, so a route must have found a current
 * sketch before reaching it. Metafile routes can tell why they returned null through a
 * MetafileFailure; the bitmap route gives null alone.
 */
#include "platform/clipboard/sketch_pictures.h"

#include <algorithm>
#include <cstddef>
#include <new>

#include "core/files/streams.h"
#include "core/foundation/core_allocator.h"
#include "core/model/drawing/drawing_passes.h"
#include "core/model/drawing/print_scaling.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/preferences.h"
#include "core/model/sketch/print_layout.h"
#include "core/model/sketch/scaled_coordinates.h"
#include "core/model/sketch/sketch_record.h"
#include "core/services/drawing.h"
#include "platform/clipboard/placeable_header.h"
#include "platform/ports/drawing_port.h"
#include "platform/ports/drawing_ports.h"
#include "platform/textlayer/measurement_fonts.h"

namespace {

constexpr char kDescription[] = "Figurette";

std::int64_t MulDiv64(std::int64_t value, std::int64_t numerator, std::int64_t denominator) {
  // Multiplying first keeps the fraction: 5080 * 3 / 4 is 3810, while 3 / 4 on its own would be 0.
  // A zero denominator leaves the value as it was.
  return denominator != 0 ? value * numerator / denominator : value;
}

// Draws the selected objects of the current sketch's area into the DC at the frame's scale,
// over the page background, interior bases and traces, as on a printed page.
void DrawSketchIntoMetafile(winapi::HDC dc, const ShortRect& area, const SketchPictureFrame& frame) {
  SketchRecord* sketch = CurrentSketch;
  DrawingPort port{};
  // Works on a copy, so the changes below do not reach the sketch's registered port. A sketch
  // without one starts from a zeroed port.
  if (DrawingPort* view = RegisteredSketchPort(sketch)) port = *view;
  port.targetDc = dc;
  port.backBufferSurface = nullptr;
  port.traceSurface = nullptr;
  PrintLayout layout{};
  InitPrintLayout(&layout);
  layout.resolution = frame.scale * frame.resolution;
  // The sides are narrowed to 16 bits, so this relies on the frame's preparation having held them
  // to kLargestPictureSide.
  layout.pageWidth = static_cast<std::int16_t>(frame.size.cx);
  layout.pageHeight = static_cast<std::int16_t>(frame.size.cy);
  layout.noMargin = 1;
  layout.percent = 100.0;
  layout.pageNumber = 1;
  (void)ComputePrintExtent(false);  // the extent only bounds the selection pass below
  BeginPrintScaling(sketch, false, &layout);
  // Moves the area's corner to the picture's origin: an area starting at (100, 50) gives (-100,
  // -50).
  ScaledDrawing.origin = ShortPoint{static_cast<std::int16_t>(-area.left), static_cast<std::int16_t>(-area.top)};
  const bool deviceFonts = SelectPictureMeasurementFonts(layout.resolution);
  SetUpPrintedPage(&port, &layout);
  DrawSelectionPicture(&port);
  EndPrintedPage(layout.pageNumber);
  // The teardown mirrors the setup in reverse: page, then fonts, then scaling. The screen fonts
  // come back only if the picture fonts were really selected.
  if (deviceFonts) RestoreScreenMeasurementFonts();
  EndPrintScaling(sketch);
}

// A metafile DC that cannot be made is memory that ran out.
std::nullptr_t NoRecordingDc(winapi::MetafileFailure* failure) {
  if (failure != nullptr) *failure = winapi::MetafileFailure::kOutOfMemory;
  return nullptr;
}

// False for no current sketch or an area that cannot be pictured, with kTooLarge in *failure
// for one too large to picture.
bool PrepareCurrentPicture(const ShortRect& area, SketchPictureFrame* frame, winapi::MetafileFailure* failure) {
  if (CurrentSketch != nullptr && PrepareSketchMetafileFrame(area, nullptr, frame)) return true;
  // The reason comes from the area alone, so an oversized area reports kTooLarge even with no
  // current sketch, and an empty one reports kNoRecording.
  if (failure != nullptr) {
    *failure = PictureAreaTooLarge(area) ? winapi::MetafileFailure::kTooLarge : winapi::MetafileFailure::kNoRecording;
  }
  return false;
}

winapi::HMETAFILE WindowsMetafileOf(const ShortRect& area, SketchPictureFrame* frame,
                                    winapi::MetafileFailure* failure = nullptr) {
  if (!PrepareCurrentPicture(area, frame, failure)) return nullptr;
  const winapi::HDC dc = winapi::CreateMetaFile(nullptr);
  if (!dc) return NoRecordingDc(failure);
  // Window extents take effect only in a scalable mapping mode, so the mode is set first. No
  // viewport is recorded; whoever plays the metafile supplies it.
  winapi::SetMapMode(dc, winapi::MM_ANISOTROPIC);
  winapi::SetWindowOrgEx(dc, 0, 0, nullptr);
  winapi::SetWindowExtEx(dc, frame->size.cx, frame->size.cy, nullptr);
  DrawSketchIntoMetafile(dc, area, *frame);
  return winapi::CloseMetaFile(dc, failure);
}

}  // namespace

namespace {

// Holds the preference between 1 and kMostPictureScale, so a stored 0 draws at scale 1.
std::int32_t PictureScale() { return std::clamp(Preferences.clipboardImageScale, 1, kMostPictureScale); }

}  // namespace

// Measures the sides after scaling, in 64 bits so that the product cannot overflow. A side exactly
// at the limit still passes, and an inverted area counts as not too large because its sides are
// negative.
bool PictureAreaTooLarge(const ShortRect& area) {
  const std::int64_t width = std::int64_t{area.right} - area.left;
  const std::int64_t height = std::int64_t{area.bottom} - area.top;
  return width * PictureScale() > kLargestPictureSide || height * PictureScale() > kLargestPictureSide;
}

bool PrepareSketchMetafileFrame(const ShortRect& area, winapi::HDC reference, SketchPictureFrame* frame) {
  const std::int32_t width = std::int32_t{area.right} - area.left;
  const std::int32_t height = std::int32_t{area.bottom} - area.top;
  // Refuses empty, inverted and oversized areas before anything is written to *frame.
  if (width <= 0 || height <= 0 || PictureAreaTooLarge(area)) return false;
  const std::int32_t scale = PictureScale();
  // A resolution of zero or less falls back to the default, which also keeps the divisions below
  // valid.
  const std::int32_t resolution = Preferences.screenResolution > 0 ? Preferences.screenResolution : kDefaultScreenResolution;
  frame->scale = scale;
  frame->resolution = resolution;
  frame->size = winapi::SIZE{width * scale, height * scale};
  // The frame is in hundredths of a millimetre, 2540 to the inch: a size of 192 at resolution 96
  // gives 192 * 2540 / 96 = 5080, or 50.8 mm.
  std::int64_t frameWidth = std::int64_t{frame->size.cx} * 2540 / resolution;
  std::int64_t frameHeight = std::int64_t{frame->size.cy} * 2540 / resolution;
  // The reference device's pixels need not be square: the longer side of a pixel stretches the
  // frame that way.
  const winapi::MetafileDeviceSize device = winapi::ReferenceDeviceSize(reference);
  // Compares pixel width with pixel height by cross-multiplying, without fractions. For 320 by 240
  // mm at 1280 by 1024 pixels, a is 327680 and b is 307200, so pixels are wider than tall and a
  // frame width of 2540 becomes 2709.
  const std::int64_t a = std::int64_t{device.horizontalMillimetres} * device.verticalPixels;
  const std::int64_t b = std::int64_t{device.verticalMillimetres} * device.horizontalPixels;
  if (b < a) frameWidth = MulDiv64(frameWidth, a, b);
  if (a < b) frameHeight = MulDiv64(frameHeight, b, a);
  frame->frame = winapi::RECT{0, 0, static_cast<std::int32_t>(frameWidth), static_cast<std::int32_t>(frameHeight)};
  // Converts a length to device pixels, rounded and at least 1. At resolution 96, 960 units are
  // 254 mm, which on a device with 1920 pixels over 508 mm is 960 pixels.
  const auto viewport = [resolution](std::int32_t length, int pixels, int millimetres) {
    return static_cast<std::int32_t>(std::max<double>(1.0, length * pixels * 25.4 / (resolution * millimetres) + 0.5));
  };
  frame->viewportExtent = winapi::SIZE{viewport(frame->size.cx, device.horizontalPixels, device.horizontalMillimetres),
                               viewport(frame->size.cy, device.verticalPixels, device.verticalMillimetres)};
  return true;
}

winapi::HENHMETAFILE CreateSketchEnhMetafile(const ShortRect& area, const char* fileName,
                                             winapi::MetafileFailure* failure) {
  SketchPictureFrame frame{};
  if (!PrepareCurrentPicture(area, &frame, failure)) return nullptr;
  const winapi::HDC dc = winapi::CreateEnhMetaFile(nullptr, fileName, &frame.frame, kDescription);
  if (!dc) return NoRecordingDc(failure);
  winapi::SetMapMode(dc, winapi::MM_ANISOTROPIC);
  winapi::SetWindowExtEx(dc, frame.size.cx, frame.size.cy, nullptr);
  // Window and viewport extents together set the scale: drawing stays in frame units and is mapped
  // to the reference device's pixels.
  winapi::SetViewportExtEx(dc, frame.viewportExtent.cx, frame.viewportExtent.cy, nullptr);
  winapi::SetWindowOrgEx(dc, 0, 0, nullptr);
  winapi::SetViewportOrgEx(dc, 0, 0, nullptr);
  DrawSketchIntoMetafile(dc, area, frame);
  return winapi::CloseEnhMetaFile(dc, failure);
}

ResultCode MetafileFailureResult(winapi::MetafileFailure failure) {
  switch (failure) {
    case winapi::MetafileFailure::kNone: return kResultSuccess;
    case winapi::MetafileFailure::kTooLarge: return kPictureTooLargeForFormat;
    case winapi::MetafileFailure::kOutOfMemory: return kResultOutOfMemory;
    case winapi::MetafileFailure::kNoRecording:
    case winapi::MetafileFailure::kNotWritten: break;
  }
  // Reached by kNoRecording and kNotWritten, which share the general stream error.
  return kStreamAccessDenied;
}

winapi::HMETAFILE SketchToWindowsMetafile(const ShortRect& area, winapi::RECT* frameOut,
                                          winapi::MetafileFailure* failure) {
  SketchPictureFrame frame{};
  const winapi::HMETAFILE metafile = WindowsMetafileOf(area, &frame, failure);
  // The caller's frame is written only when there is a metafile to go with it.
  if (metafile != nullptr && frameOut != nullptr) *frameOut = frame.frame;
  return metafile;
}

winapi::HBITMAP SketchToBitmap(const ShortRect& area) {
  SketchPictureFrame frame{};
  if (CurrentSketch == nullptr || !PrepareSketchMetafileFrame(area, nullptr, &frame)) return nullptr;
  // Multiplied in 64 bits, since two sides that are each acceptable can still make too many
  // pixels.
  if (std::int64_t{frame.size.cx} * frame.size.cy > kMostBitmapPixels) return nullptr;
  const winapi::HBITMAP bitmap = winapi::CreateBitmap(frame.size.cx, frame.size.cy, 1, 32, nullptr);
  if (!bitmap) return nullptr;
  const winapi::HDC dc = winapi::CreateCompatibleDC(nullptr);
  if (!dc) {
    winapi::DeleteObject(bitmap);
    return nullptr;
  }
  // The DC's own bitmap is kept to be selected back before the DC is deleted, which leaves the
  // finished bitmap free for the caller, who owns it.
  const winapi::HBITMAP own = winapi::SelectObject(dc, bitmap);
  const winapi::RECT whole{0, 0, frame.size.cx, frame.size.cy};
  // A bitmap made without initial bits has undefined contents, so it is painted white before the
  // sketch is drawn.
  winapi::FillRect(dc, &whole, winapi::GetStockObject(winapi::WHITE_BRUSH).As<winapi::GdiObjectKind::kBrush>());
  DrawSketchIntoMetafile(dc, area, frame);
  winapi::SelectObject(dc, own);
  winapi::DeleteDC(dc);
  return bitmap;
}

ResultCode WritePlaceableMetafile(const ShortRect& area, const char* path) {
  SketchPictureFrame frame{};
  winapi::MetafileFailure failure = winapi::MetafileFailure::kNone;
  const winapi::HMETAFILE metafile = WindowsMetafileOf(area, &frame, &failure);
  if (metafile == nullptr) return MetafileFailureResult(failure);
  CoreVector<std::uint8_t> bits;
  try {
    // The first call, with no buffer, only asks for the size; the second one copies the bits.
    bits.resize(winapi::GetMetaFileBitsEx(metafile, 0, nullptr));
  } catch (const std::bad_alloc&) {
    // The handle is released on this path too, as nothing else owns it.
    winapi::DeleteMetaFile(metafile);
    return kResultOutOfMemory;
  }
  winapi::GetMetaFileBitsEx(metafile, static_cast<unsigned>(bits.size()), bits.data());
  // The bits are now held in memory, so the metafile can go before the stream is opened and the
  // returns below need not release it.
  winapi::DeleteMetaFile(metafile);
  std::uint8_t header[kPlaceableHeaderSize];
  PutPlaceableHeader(frame.size.cx, frame.size.cy, winapi::GetDeviceCaps(nullptr, winapi::LOGPIXELSX), header);
  StreamHandle stream{};
  ResultCode result = StreamOpenWrite(path, &stream);
  if (result != kResultSuccess) return result;
  // Each step runs even if an earlier one failed, so the stream is closed in every case once it
  // has been opened.
  RaiseResult(&result, StreamWrite(stream, header, kPlaceableHeaderSize));
  RaiseResult(&result, StreamWrite(stream, bits.data(), static_cast<std::uint32_t>(bits.size())));
  RaiseResult(&result, StreamClose(stream, nullptr));
  return result;
}
