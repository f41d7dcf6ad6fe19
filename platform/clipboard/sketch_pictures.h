// Pictures of a sketch area: the selected objects over the page background and traces, drawn at
// the preferences' picture scale into an enhanced metafile, a Windows metafile (in memory, or
// as a placeable metafile file) or a bitmap. The area is in sketch pixels.
#pragma once

#include <cstdint>

#include "core/foundation/result_code.h"
#include "core/foundation/short_geometry.h"
#include "platform/winapi/metafiles.h"

// The picture's geometry for an area: its size in metafile units, its frame in hundredths of a
// millimetre, and the enhanced metafile's viewport extent on the reference device.
struct SketchPictureFrame {
  std::int32_t scale;       // the picture scale, 1 to kMostPictureScale
  std::int32_t resolution;  // the preferences' screen resolution, pixels per inch
  winapi::SIZE size;        // area width and height times the scale
  winapi::RECT frame;
  winapi::SIZE viewportExtent;
};
inline constexpr std::int32_t kMostPictureScale = 8;
// Pictures stop at this many units a side, so that a copy of a huge area cannot exhaust memory.
inline constexpr std::int32_t kLargestPictureSide = 16000;
// A bitmap of more pixels than this (128 MB) is not made; the metafiles still are.
inline constexpr std::int64_t kMostBitmapPixels = 32 * 1024 * 1024;

// Whether the area's picture at the preferences' scale is wider or taller than kLargestPictureSide.
bool PictureAreaTooLarge(const ShortRect& area);
// False for an empty area or one too large to picture.
bool PrepareSketchMetafileFrame(const ShortRect& area, winapi::HDC reference, SketchPictureFrame* frame);

// The current sketch's picture; null (or no bitmap) when there is no current sketch, the area
// cannot be pictured or the metafile cannot be made, with the reason in *failure when it is
// given (kTooLarge for an area too large to picture as well). A file name writes the enhanced
// metafile there as well.
winapi::HENHMETAFILE CreateSketchEnhMetafile(const ShortRect& area, const char* fileName,
                                             winapi::MetafileFailure* failure = nullptr);
winapi::HMETAFILE SketchToWindowsMetafile(const ShortRect& area, winapi::RECT* frame,
                                          winapi::MetafileFailure* failure = nullptr);
// The result a failure to make a metafile file is told by: kPictureTooLargeForFormat,
// kResultOutOfMemory, or kStreamAccessDenied when it could not be written.
[[nodiscard]] ResultCode MetafileFailureResult(winapi::MetafileFailure failure);
// A 32-bit bitmap of the picture's size on white; null beyond kMostBitmapPixels.
winapi::HBITMAP SketchToBitmap(const ShortRect& area);
// kPictureTooLargeForFormat for a picture the format cannot hold, kResultOutOfMemory when memory
// runs out for the metafile; else the file's result.
[[nodiscard]] ResultCode WritePlaceableMetafile(const ShortRect& area, const char* path);
