// A growing little-endian byte buffer for metafile records: fields appended one by one, and
// patched in place once a record's or the file's size is known.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "core/foundation/core_allocator.h"
#include "core/foundation/little_endian.h"
#include "platform/winapi/gdi_types.h"

namespace winapi {

namespace gdi_internal {

// A metafile's bytes, over the core's allocator: a picture too large for memory throws
// std::bad_alloc, which the recorder catches and tells as out of memory.
using MetafileByteVector = CoreVector<std::uint8_t>;

class MetafileBytes {
 public:
  std::size_t Size() const { return bytes_.size(); }
  void U8(std::uint8_t value) { bytes_.push_back(value); }
  void U16(std::uint32_t value) {
    const std::size_t at = Grow(2);
    PutLittleU16(bytes_.data() + at, static_cast<std::uint16_t>(value));
  }
  void I16(std::int32_t value) { U16(static_cast<std::uint16_t>(static_cast<std::int16_t>(value))); }
  void U32(std::uint32_t value) {
    const std::size_t at = Grow(4);
    PutLittleU32(bytes_.data() + at, value);
  }
  void I32(std::int32_t value) { U32(static_cast<std::uint32_t>(value)); }
  void F32(float value);
  void Rect(const RECT& r) {
    I32(r.left);
    I32(r.top);
    I32(r.right);
    I32(r.bottom);
  }
  void Raw(const void* data, std::size_t size);
  void PadTo(std::size_t multiple) {
    while (bytes_.size() % multiple != 0) bytes_.push_back(0);
  }
  void PatchU16(std::size_t at, std::uint32_t value) { PutLittleU16(bytes_.data() + at, static_cast<std::uint16_t>(value)); }
  void PatchU32(std::size_t at, std::uint32_t value) { PutLittleU32(bytes_.data() + at, value); }
  MetafileByteVector Take() { return std::move(bytes_); }

 private:
  std::size_t Grow(std::size_t count) {
    const std::size_t at = bytes_.size();
    bytes_.resize(at + count);
    return at;
  }
  MetafileByteVector bytes_;
};

// A packed bottom-up bitmap of the pixels (top row first, 0xFFRRGGBB): a 40-byte header at 32
// bits a pixel, then the rows.
void AppendPackedBitmap(MetafileBytes* out, int width, int height, const std::uint32_t* pixels);
inline constexpr std::uint32_t kPackedBitmapHeaderSize = 40;

}  // namespace gdi_internal

}  // namespace winapi
