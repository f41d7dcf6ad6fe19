// Test fixture: picture images as a clipboard or document brings them: packed bitmaps of a size
// and depth with a recognisable pixel pattern, and the bytes of an enhanced metafile header
// with a frame, and free pictures that hold them.
//
//   std::vector<std::uint8_t> dib = PackedDib(10, 10, 24);
//   ObjectRecord* picture = FreePictureWithImage(20, 20, dib, {});
#pragma once

#include <cstdint>
#include <vector>

struct ObjectRecord;

// A bottom-up bitmap with a 40-byte header; depths of 8 bits or less get a grey colour table.
std::vector<std::uint8_t> PackedDib(std::int32_t width, std::int32_t height, std::uint16_t bitsPerPixel);
// A metafile header (and nothing more) whose frame is width x height hundredths of a millimetre.
std::vector<std::uint8_t> MetafileBits(std::int32_t frameWidth, std::int32_t frameHeight);
// A free picture in the current sketch at (left, top) holding copies of the images (an empty
// vector holds none), sized by them.
ObjectRecord* FreePictureWithImage(std::int16_t left, std::int16_t top, const std::vector<std::uint8_t>& dib,
                                   const std::vector<std::uint8_t>& metafile);
