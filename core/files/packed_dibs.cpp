/*
 * Finds the pixel rows inside a packed bitmap and can reverse their order in place. ReadLayout
 * works out from the header where the rows begin, and RowsFit then checks that uncompressed rows
 * end within the block. Both public functions need these two checks to pass, in that order, before
 * they form a pointer to the rows. The caller's block is the only storage involved, apart from one
 * spare row during the swap.
 */
#include "core/files/packed_dibs.h"

#include <cstdint>
#include <cstring>

#include "core/foundation/memory.h"

namespace {

std::uint32_t Read16(const std::uint8_t* at) { return at[0] | (std::uint32_t{at[1]} << 8); }

std::uint32_t Read32(const std::uint8_t* at) { return Read16(at) | (Read16(at + 2) << 16); }

void Write32(std::uint8_t* at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// What the header says about the layout; sizes in 64 bits so that no field can overflow them.
struct DibLayout {
  std::uint32_t headerSize;
  std::int64_t width;
  std::int64_t height;  // negative for top-down rows
  std::uint32_t planes;
  std::uint32_t bitsPerPixel;
  std::uint32_t compression;
  std::uint64_t bitsOffset;
};

// Each group of fields is read only after the size is known to cover it: 12 bytes first, then the
// whole of a larger header. Header sizes between 13 and 39, or below 12, are refused.
bool ReadLayout(const std::uint8_t* dib, std::size_t size, DibLayout* layout) {
  if (dib == nullptr || size < kDibCoreHeaderSize) return false;
  layout->headerSize = Read32(dib);
  std::uint64_t colours = 0;
  if (layout->headerSize == kDibCoreHeaderSize) {
    layout->width = Read16(dib + 4);
    layout->height = Read16(dib + 6);
    layout->planes = Read16(dib + 8);
    layout->bitsPerPixel = Read16(dib + 10);
    layout->compression = kDibCompressionRgb;
    // Core colour entries take 3 bytes: at 8 bits there are 256, or 768 bytes, so the rows begin
    // at 780.
    if (layout->bitsPerPixel <= 8) colours = (std::uint64_t{1} << layout->bitsPerPixel) * 3;
    layout->bitsOffset = kDibCoreHeaderSize + colours;
  } else {
    if (layout->headerSize < kDibInfoHeaderSize || size < layout->headerSize) return false;
    // The cast to a signed value keeps a negative height negative, which is how top-down rows are
    // recognised.
    layout->width = static_cast<std::int32_t>(Read32(dib + 4));
    layout->height = static_cast<std::int32_t>(Read32(dib + 8));
    layout->planes = Read16(dib + 12);
    layout->bitsPerPixel = Read16(dib + 14);
    layout->compression = Read32(dib + 16);
    const std::uint32_t coloursUsed = Read32(dib + 32);
    const std::uint64_t depth = std::uint64_t{layout->bitsPerPixel} * layout->planes;
    // A stated colour count is used at any depth. Without one, a depth of 4 means 16 entries of 4
    // bytes, which puts the rows at 40 + 64 = 104.
    if (coloursUsed != 0) {
      colours = std::uint64_t{coloursUsed} * 4;
    } else if (depth <= 8) {
      colours = (std::uint64_t{1} << depth) * 4;
    }
    layout->bitsOffset = layout->headerSize + colours;
    // Larger headers hold the masks themselves.
    if (layout->compression == kDibCompressionBitFields &&
        layout->headerSize == kDibInfoHeaderSize) {
      // Three masks of 4 bytes each lie between a 40-byte header and the rows.
      layout->bitsOffset += 12;
    }
  }
  // RowsFit subtracts this offset from the size, so it must not be called after a false result
  // here.
  return layout->bitsOffset <= size;
}

std::uint64_t RowStride(const DibLayout& layout) {
  const std::uint64_t width = layout.width < 0 ? 0 : static_cast<std::uint64_t>(layout.width);
  // Rows are padded to whole 4-byte units: 5 pixels of 24 bits are 120 bits, and (120 + 31) / 32 *
  // 4 gives 16 bytes.
  return (layout.bitsPerPixel * width + 31) / 32 * 4;
}

std::uint64_t RowCount(const DibLayout& layout) {
  return static_cast<std::uint64_t>(layout.height < 0 ? -layout.height : layout.height);
}

bool RowsFit(const DibLayout& layout, std::size_t size) {
  if (layout.compression != kDibCompressionRgb && layout.compression != kDibCompressionBitFields) {
    return true;  // compressed rows have no fixed size
  }
  const std::uint64_t room = size - layout.bitsOffset;
  const std::uint64_t stride = RowStride(layout);
  // Dividing the room avoids the product of rows and stride, which could overflow. Rows of no
  // bytes fit anywhere.
  return stride == 0 || RowCount(layout) <= room / stride;
}

}  // namespace

std::uint8_t* DibBitsOf(std::uint8_t* dib, std::size_t size) {
  DibLayout layout;
  if (!ReadLayout(dib, size, &layout) || !RowsFit(layout, size)) return nullptr;
  return dib + layout.bitsOffset;
}

[[nodiscard]] ResultCode MakeDibBottomUp(std::uint8_t* dib, std::size_t size) {
  DibLayout layout;
  if (!ReadLayout(dib, size, &layout) || !RowsFit(layout, size)) return kResultBadBitmap;
  // Core heights are read as unsigned and cannot mean top-down, and a height of zero or more needs
  // no turning.
  if (layout.headerSize == kDibCoreHeaderSize || layout.height >= 0 || layout.planes != 1) {
    return kResultSuccess;
  }
  if (layout.height == INT32_MIN) return kResultBadBitmap;  // no positive height to turn it into
  if (layout.compression != kDibCompressionRgb && layout.compression != kDibCompressionBitFields) {
    return kResultSuccess;  // compressed rows cannot be reordered; such bitmaps stay as they are
  }
  // With at least one row, RowsFit has already bounded the stride by the block's size, so
  // narrowing it loses nothing.
  const auto stride = static_cast<std::size_t>(RowStride(layout));
  const auto rows = static_cast<std::size_t>(RowCount(layout));
  std::uint8_t* bits = dib + layout.bitsOffset;
  if (stride != 0 && rows > 1) {
    auto* spare = static_cast<std::uint8_t*>(AllocCoreMemory(stride, 0));
    // Failure comes before any row has moved, so the bitmap is unchanged.
    if (spare == nullptr) return kResultOutOfMemory;
    // Half the rows are enough, as each step places two: of 5 rows, 0 swaps with 4 and 1 with 3,
    // while row 2 stays.
    for (std::size_t i = 0; i < rows / 2; ++i) {
      std::uint8_t* top = bits + i * stride;
      std::uint8_t* bottom = bits + (rows - 1 - i) * stride;
      std::memcpy(spare, top, stride);
      std::memcpy(top, bottom, stride);
      std::memcpy(bottom, spare, stride);
    }
    FreeCoreMemory(spare);
  }
  // The height changes sign only once the rows are in their new order, so -5 becomes 5 and a
  // second call finds nothing to do.
  Write32(dib + 8, static_cast<std::uint32_t>(-layout.height));
  return kResultSuccess;
}
