// Raster operations computed exactly, bit by bit. A binary operation's code minus one is its truth
// table over (pen, destination); a ternary operation's index is its truth table over (pattern,
// source, destination), read with the pattern as the high bit of the row number. Both work on any
// number of bits at once, so one call combines a whole pixel.
#pragma once

#include <cstdint>

namespace winapi {

// rop2 in 1..16 (R2_BLACK to R2_WHITE).
constexpr std::uint32_t ApplyRop2(int rop2, std::uint32_t pen, std::uint32_t destination) {
  const unsigned table = static_cast<unsigned>(rop2 - 1) & 0xF;
  std::uint32_t result = 0;
  // Row (p, d) = p * 2 + d of the truth table.
  if (table & 1) result |= ~pen & ~destination;
  if (table & 2) result |= ~pen & destination;
  if (table & 4) result |= pen & ~destination;
  if (table & 8) result |= pen & destination;
  return result;
}

// rop3 is the operation's index byte 0..255 (bits 16-23 of a raster-operation code).
constexpr std::uint32_t ApplyRop3(unsigned rop3, std::uint32_t pattern, std::uint32_t source,
                                  std::uint32_t destination) {
  std::uint32_t result = 0;
  for (unsigned row = 0; row < 8; ++row) {
    if (((rop3 >> row) & 1) == 0) continue;
    const std::uint32_t p = (row & 4) ? pattern : ~pattern;
    const std::uint32_t s = (row & 2) ? source : ~source;
    const std::uint32_t d = (row & 1) ? destination : ~destination;
    result |= p & s & d;
  }
  return result;
}

constexpr unsigned Rop3Index(std::uint32_t code) { return (code >> 16) & 0xFF; }

// Whether the operation reads the source, the pattern or the destination at all.
constexpr bool Rop3UsesSource(unsigned rop3) { return ((rop3 >> 2) & 0x33) != (rop3 & 0x33); }
constexpr bool Rop3UsesPattern(unsigned rop3) { return ((rop3 >> 4) & 0x0F) != (rop3 & 0x0F); }
constexpr bool Rop3UsesDestination(unsigned rop3) { return ((rop3 >> 1) & 0x55) != (rop3 & 0x55); }

// Calls draw(combine) with the combination of a binary operation as a function object, so that
// the common operations get loops of their own.
template <class Draw>
void WithRop2(int rop2, Draw&& draw) {
  switch (rop2) {
    case 13: draw([](std::uint32_t p, std::uint32_t) { return p; }); break;           // copy
    case 7: draw([](std::uint32_t p, std::uint32_t d) { return p ^ d; }); break;      // xor
    case 6: draw([](std::uint32_t, std::uint32_t d) { return ~d; }); break;           // not
    case 9: draw([](std::uint32_t p, std::uint32_t d) { return p & d; }); break;      // mask
    case 15: draw([](std::uint32_t p, std::uint32_t d) { return p | d; }); break;     // merge
    case 11: break;                                                                   // nop
    default: draw([rop2](std::uint32_t p, std::uint32_t d) { return ApplyRop2(rop2, p, d); });
  }
}

}  // namespace winapi
