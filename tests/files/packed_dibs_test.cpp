/*
 * Checks how the rows of a packed bitmap are found and how top-down rows are turned bottom-up.
 * Small builders write header fields into zeroed byte blocks, and the tests hand those blocks to
 * DibBitsOf and MakeDibBottomUp together with their length. The first test covers where the rows
 * start and which blocks are refused; the later ones use a three-row bitmap whose bytes tell its
 * rows apart. MakeDibBottomUp works in place, so those tests keep or rebuild the original to
 * compare with.
 */
#include "core/files/packed_dibs.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "tests/support/failing_allocator.h"

namespace {

// Low byte first, and bits above the sixteenth are dropped: 24 is stored as 18 00 in hexadecimal.
// The block must already reach past at + 1, as nothing here grows it.
void Put16(std::vector<std::uint8_t>& block, std::size_t at, std::uint32_t value) {
  block[at] = static_cast<std::uint8_t>(value);
  block[at + 1] = static_cast<std::uint8_t>(value >> 8);
}

// The low half goes first, so 0x12345678 becomes 78 56 34 12.
void Put32(std::vector<std::uint8_t>& block, std::size_t at, std::uint32_t value) {
  Put16(block, at, value & 0xFFFF);
  Put16(block, at + 2, value >> 16);
}

// A packed bitmap with an info header (or a larger one) and room for `extra` bytes after it.
std::vector<std::uint8_t> InfoDib(std::uint32_t headerSize, std::int32_t width, std::int32_t height,
                                  std::uint32_t bits, std::uint32_t compression,
                                  std::uint32_t coloursUsed, std::size_t extra) {
  // Fields not set below stay zero. The last one set ends at byte 36, so header size and extra
  // bytes together must come to at least that; the smallest header passed in is 40.
  std::vector<std::uint8_t> block(headerSize + extra, 0);
  Put32(block, 0, headerSize);
  Put32(block, 4, static_cast<std::uint32_t>(width));
  // A negative height keeps its two's complement bits, which is how top-down rows are marked: -3
  // is stored as FD FF FF FF.
  Put32(block, 8, static_cast<std::uint32_t>(height));
  Put16(block, 12, 1);
  Put16(block, 14, bits);
  Put32(block, 16, compression);
  Put32(block, 32, coloursUsed);
  return block;
}

std::vector<std::uint8_t> CoreDib(std::uint32_t width, std::uint32_t height, std::uint32_t bits,
                                  std::size_t extra) {
  // Width and height take two bytes each in this header, so the planes and the bit count sit at 8
  // and 10 instead of 12 and 14.
  std::vector<std::uint8_t> block(12 + extra, 0);
  Put32(block, 0, 12);
  Put16(block, 4, width);
  Put16(block, 6, height);
  Put16(block, 8, 1);
  Put16(block, 10, bits);
  return block;
}

TEST(PackedDibs, RowsFollowTheHeaderTheColourTableAndTheMasks) {
  struct Case {
    const char* what;
    std::vector<std::uint8_t> dib;
    std::ptrdiff_t bitsOffset;  // -1: refused
    std::uint32_t headerSizeField = 0;  // written over the header's size field when not 0
  };
  // The extra bytes are mostly colour table plus rows, with each row padded to four bytes. At 4
  // bits, 16 colours of 4 bytes make 64, and two rows of 8 pixels make 2 * 4 = 8. The row overrun
  // is a single byte: 2 pixels of 3 bytes pad to 8, two rows need 16, and 15 are there. The
  // compressed case has only 8 bytes for 100 by 100 pixels and is accepted, with its bits after 40
  // + 2 * 4 = 48.
  const Case cases[] = {
      {"core header, 8 bits: 256 three-byte colours", CoreDib(4, 2, 8, 768 + 8), 12 + 768},
      {"core header, 24 bits: no colour table", CoreDib(1, 1, 24, 4), 12},
      {"4 bits, no colour count: 16 colours", InfoDib(40, 8, 2, 4, 0, 0, 64 + 8), 40 + 64},
      {"8 bits, 5 colours used", InfoDib(40, 4, 1, 8, 0, 5, 20 + 4), 40 + 20},
      {"24 bits: no colour table", InfoDib(40, 1, 1, 24, 0, 0, 4), 40},
      {"16 bits with bit fields: 12 bytes of masks", InfoDib(40, 2, 1, 16, 3, 0, 12 + 4), 52},
      {"a larger header holds its masks itself", InfoDib(124, 2, 1, 16, 3, 0, 4), 124},
      {"top-down rows count by their magnitude", InfoDib(40, 1, -3, 32, 0, 0, 12), 40},
      {"compressed rows are not measured", InfoDib(40, 100, 100, 8, 1, 2, 8), 48},
      {"rows reaching past the block", InfoDib(40, 2, 2, 24, 0, 0, 15), -1},
      {"a colour count past the block", InfoDib(40, 1, 1, 8, 0, 0xFFFFFFFF, 64), -1},
      {"a header size below the info header", InfoDib(40, 1, 1, 24, 0, 0, 4), -1, 39},
      {"a header size past the block", InfoDib(40, 1, 1, 24, 0, 0, 4), -1, 48},
      {"a block shorter than any header", std::vector<std::uint8_t>(11, 0), -1},
      {"huge dimensions", InfoDib(40, 0x7FFFFFFF, 0x7FFFFFFF, 32, 0, 0, 64), -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::uint8_t> dib = c.dib;
    // Only the field changes, not the block: a 44-byte block then claims a header of 39 bytes, or
    // of 48, which is more than it holds.
    if (c.headerSizeField != 0) Put32(dib, 0, c.headerSizeField);
    std::uint8_t* bits = DibBitsOf(dib.data(), dib.size());
    if (c.bitsOffset < 0) {
      EXPECT_EQ(bits, nullptr);
      // A block without usable rows must be refused by both functions, with a null pointer from
      // one and an error from the other.
      EXPECT_EQ(MakeDibBottomUp(dib.data(), dib.size()), kResultBadBitmap);
    } else {
      EXPECT_EQ(bits, dib.data() + c.bitsOffset);
    }
  }
  EXPECT_EQ(DibBitsOf(nullptr, 100), nullptr);
}

// Three rows of two 24-bit pixels: a stride of 8 bytes, row r filled with r + 1.
std::vector<std::uint8_t> ThreeRows(std::int32_t height, std::uint32_t planes = 1) {
  std::vector<std::uint8_t> dib = InfoDib(40, 2, height, 24, 0, 0, 24);
  // This replaces the single plane that InfoDib wrote, so a test can ask for a plane count other
  // than one.
  Put16(dib, 12, planes);
  for (std::size_t row = 0; row < 3; ++row) {
    for (std::size_t i = 0; i < 8; ++i) dib[40 + row * 8 + i] = static_cast<std::uint8_t>(row + 1);
  }
  return dib;
}

// With three rows the outer two change places and the middle one stays, so the fill values 1, 2, 3
// become 3, 2, 1. The height's low byte turns from FD to 3 and its upper three bytes from FF to 0.
TEST(PackedDibs, TopDownRowsAreSwappedAndTheHeightMadePositive) {
  std::vector<std::uint8_t> dib = ThreeRows(-3);
  ASSERT_EQ(MakeDibBottomUp(dib.data(), dib.size()), kResultSuccess);
  EXPECT_EQ(dib[8], 3);
  EXPECT_EQ(dib[9] | dib[10] | dib[11], 0);
  for (std::size_t i = 0; i < 8; ++i) {
    EXPECT_EQ(dib[40 + i], 3);
    EXPECT_EQ(dib[48 + i], 2);
    EXPECT_EQ(dib[56 + i], 1);
  }
}

TEST(PackedDibs, OtherBitmapsAreLeftAsTheyAre) {
  // These are a height that is already positive, a top-down bitmap with two planes, and a core
  // header. Each returns success with every byte as before, so success alone does not tell a
  // caller that rows were moved.
  const std::vector<std::uint8_t> cases[] = {ThreeRows(3), ThreeRows(-3, 2), CoreDib(2, 3, 24, 24)};
  for (const std::vector<std::uint8_t>& original : cases) {
    std::vector<std::uint8_t> dib = original;
    EXPECT_EQ(MakeDibBottomUp(dib.data(), dib.size()), kResultSuccess);
    EXPECT_EQ(dib, original);
  }
}

TEST(PackedDibs, WithoutMemoryForTheSpareRowNothingChanges) {
  const std::vector<std::uint8_t> original = ThreeRows(-3);
  std::vector<std::uint8_t> dib = original;
  FailingAllocator allocator;
  allocator.FailNext(100);
  EXPECT_EQ(MakeDibBottomUp(dib.data(), dib.size()), kResultOutOfMemory);
  // The whole block is compared, header included. Were the height made positive before the spare
  // row was obtained, a failure would leave top-down rows under a bottom-up header.
  EXPECT_EQ(dib, original);
}

}  // namespace
