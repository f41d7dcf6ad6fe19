/*
 * Appends floats, raw blocks and whole bitmaps at the end of the byte buffer, so the order of
 * calls is the order of the bytes.
 */
#include "platform/winapi/metafile_bytes.h"

#include <bit>
#include <cstring>

namespace winapi {

namespace gdi_internal {

void MetafileBytes::F32(float value) { U32(std::bit_cast<std::uint32_t>(value)); }

void MetafileBytes::Raw(const void* data, std::size_t size) {
  if (size == 0) return;
  // Growing may move the storage, so data must not point into this same buffer.
  const std::size_t at = Grow(size);
  std::memcpy(bytes_.data() + at, data, size);
}

void AppendPackedBitmap(MetafileBytes* out, int width, int height, const std::uint32_t* pixels) {
  // Four bytes a pixel keep each row on whole words without padding: a width of 3 gives 12 bytes.
  const std::uint32_t rowBytes = static_cast<std::uint32_t>(width) * 4;
  out->U32(kPackedBitmapHeaderSize);
  out->I32(width);
  out->I32(height);
  out->U16(1);
  out->U16(32);
  out->U32(BI_RGB);
  out->U32(rowBytes * static_cast<std::uint32_t>(height));
  out->I32(0);
  out->I32(0);
  out->U32(0);
  out->U32(0);
  for (int y = height - 1; y >= 0; --y) {
    const std::uint32_t* row = pixels + static_cast<std::ptrdiff_t>(y) * width;
    for (int x = 0; x < width; ++x) {
      // Blue, green, red and a zero byte.
      out->U8(static_cast<std::uint8_t>(row[x]));
      out->U8(static_cast<std::uint8_t>(row[x] >> 8));
      out->U8(static_cast<std::uint8_t>(row[x] >> 16));
      out->U8(0);
    }
  }
}

}  // namespace gdi_internal

}  // namespace winapi
