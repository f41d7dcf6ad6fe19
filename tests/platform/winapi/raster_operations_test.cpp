#include <gtest/gtest.h>

#include <cstdint>

#include "platform/winapi/gdi_types.h"
#include "platform/winapi/raster_operations.h"

using namespace winapi;

namespace {

// With the pattern, source and destination bytes 0xF0, 0xCC and 0xAA every bit position holds
// one row of the truth table, so the result byte spells the operation's index.
TEST(RasterOperations, EveryTernaryOperationGivesItsIndexFromTheCanonicalBytes) {
  for (unsigned rop3 = 0; rop3 < 256; ++rop3) {
    EXPECT_EQ(ApplyRop3(rop3, 0xF0, 0xCC, 0xAA) & 0xFF, rop3) << "operation " << rop3;
  }
}

// Pen 0xC and destination 0xA spell the binary operation's code minus one.
TEST(RasterOperations, EveryBinaryOperationGivesItsTableFromTheCanonicalNibbles) {
  for (int rop2 = R2_BLACK; rop2 <= R2_WHITE; ++rop2) {
    EXPECT_EQ(ApplyRop2(rop2, 0xC, 0xA) & 0xF, static_cast<std::uint32_t>(rop2 - 1)) << "operation " << rop2;
  }
}

TEST(RasterOperations, NamedCodesCombineWholePixelsAsTheirNamesSay) {
  const std::uint32_t p = 0x00FF00F0, s = 0x0012345F, d = 0x00ABCDEF;
  EXPECT_EQ(ApplyRop3(Rop3Index(SRCCOPY), p, s, d), s);
  EXPECT_EQ(ApplyRop3(Rop3Index(SRCPAINT), p, s, d), s | d);
  EXPECT_EQ(ApplyRop3(Rop3Index(SRCAND), p, s, d), s & d);
  EXPECT_EQ(ApplyRop3(Rop3Index(SRCINVERT), p, s, d), s ^ d);
  EXPECT_EQ(ApplyRop3(Rop3Index(PATCOPY), p, s, d), p);
  EXPECT_EQ(ApplyRop3(Rop3Index(PATINVERT), p, s, d), p ^ d);
  EXPECT_EQ(ApplyRop3(Rop3Index(DSTINVERT), p, s, d), ~d);
  EXPECT_EQ(ApplyRop3(0xA0, p, s, d), p & d);   // destination AND pattern
  EXPECT_EQ(ApplyRop3(0x0A, p, s, d), ~p & d);  // destination AND NOT pattern
  EXPECT_EQ(ApplyRop3(0xFA, p, s, d), p | d);   // destination OR pattern
  EXPECT_EQ(ApplyRop2(R2_MERGENOTPEN, p, d), ~p | d);
  EXPECT_EQ(ApplyRop2(R2_NOTXORPEN, p, d), ~(p ^ d));
}

TEST(RasterOperations, KnowWhichOperandsTheyRead) {
  EXPECT_FALSE(Rop3UsesSource(Rop3Index(PATCOPY)));
  EXPECT_TRUE(Rop3UsesPattern(Rop3Index(PATCOPY)));
  EXPECT_FALSE(Rop3UsesDestination(Rop3Index(PATCOPY)));
  EXPECT_TRUE(Rop3UsesSource(Rop3Index(SRCAND)));
  EXPECT_FALSE(Rop3UsesPattern(Rop3Index(SRCAND)));
  EXPECT_TRUE(Rop3UsesDestination(Rop3Index(SRCAND)));
  EXPECT_FALSE(Rop3UsesDestination(Rop3Index(BLACKNESS)));
}

}  // namespace
