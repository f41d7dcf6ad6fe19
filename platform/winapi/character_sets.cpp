#include "platform/winapi/character_sets.h"

#include <array>
#include <iterator>

namespace winapi {

namespace {

// Windows-1252 bytes 0x80 to 0x9F, the only ones that differ from Latin-1; the unassigned five
// keep their C1 control points.
constexpr char16_t kCp1252HighControls[32] = {
    /* 0x80 */ 0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    /* 0x88 */ 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    /* 0x90 */ 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    /* 0x98 */ 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// The symbol face, codes 0x20 to 0xFF; 0 where the face has no character. Codes below 0x20 are
// empty too. Pieces of big delimiters and integrals map to the Unicode bracket pieces.
constexpr char16_t kSymbolFace[224] = {
    /* 0x20 */ 0x0020, 0x0021, 0x2200, 0x0023, 0x2203, 0x0025, 0x0026, 0x220B,  // space ! forall # exists % & suchthat
    /* 0x28 */ 0x0028, 0x0029, 0x2217, 0x002B, 0x002C, 0x2212, 0x002E, 0x002F,  // ( ) asterisk + , minus . /
    /* 0x30 */ 0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037,  // digits
    /* 0x38 */ 0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F,  // 8 9 : ; < = > ?
    /* 0x40 */ 0x2245, 0x0391, 0x0392, 0x03A7, 0x0394, 0x0395, 0x03A6, 0x0393,  // congruent Alpha Beta Chi Delta Epsilon Phi Gamma
    /* 0x48 */ 0x0397, 0x0399, 0x03D1, 0x039A, 0x039B, 0x039C, 0x039D, 0x039F,  // Eta Iota theta1 Kappa Lambda Mu Nu Omicron
    /* 0x50 */ 0x03A0, 0x0398, 0x03A1, 0x03A3, 0x03A4, 0x03A5, 0x03C2, 0x03A9,  // Pi Theta Rho Sigma Tau Upsilon sigma1 Omega
    /* 0x58 */ 0x039E, 0x03A8, 0x0396, 0x005B, 0x2234, 0x005D, 0x22A5, 0x005F,  // Xi Psi Zeta [ therefore ] perpendicular _
    /* 0x60 */ 0x203E, 0x03B1, 0x03B2, 0x03C7, 0x03B4, 0x03B5, 0x03C6, 0x03B3,  // radical extender alpha beta chi delta epsilon phi gamma
    /* 0x68 */ 0x03B7, 0x03B9, 0x03D5, 0x03BA, 0x03BB, 0x03BC, 0x03BD, 0x03BF,  // eta iota phi1 kappa lambda mu nu omicron
    /* 0x70 */ 0x03C0, 0x03B8, 0x03C1, 0x03C3, 0x03C4, 0x03C5, 0x03D6, 0x03C9,  // pi theta rho sigma tau upsilon omega1 omega
    /* 0x78 */ 0x03BE, 0x03C8, 0x03B6, 0x007B, 0x007C, 0x007D, 0x223C, 0x0000,  // xi psi zeta { | } similar
    /* 0x80 */ 0, 0, 0, 0, 0, 0, 0, 0,
    /* 0x88 */ 0, 0, 0, 0, 0, 0, 0, 0,
    /* 0x90 */ 0, 0, 0, 0, 0, 0, 0, 0,
    /* 0x98 */ 0, 0, 0, 0, 0, 0, 0, 0,
    /* 0xA0 */ 0x20AC, 0x03D2, 0x2032, 0x2264, 0x2044, 0x221E, 0x0192, 0x2663,  // euro Upsilon1 minute lessequal fraction infinity florin club
    /* 0xA8 */ 0x2666, 0x2665, 0x2660, 0x2194, 0x2190, 0x2191, 0x2192, 0x2193,  // diamond heart spade arrows: both left up right down
    /* 0xB0 */ 0x00B0, 0x00B1, 0x2033, 0x2265, 0x00D7, 0x221D, 0x2202, 0x2022,  // degree plusminus second greaterequal multiply proportional partial bullet
    /* 0xB8 */ 0x00F7, 0x2260, 0x2261, 0x2248, 0x2026, 0x23D0, 0x23AF, 0x21B5,  // divide notequal equivalence approxequal ellipsis arrow extenders return
    /* 0xC0 */ 0x2135, 0x2111, 0x211C, 0x2118, 0x2297, 0x2295, 0x2205, 0x2229,  // aleph Ifraktur Rfraktur weierstrass otimes oplus emptyset intersection
    /* 0xC8 */ 0x222A, 0x2283, 0x2287, 0x2284, 0x2282, 0x2286, 0x2208, 0x2209,  // union superset supersetequal notsubset subset subsetequal element notelement
    /* 0xD0 */ 0x2220, 0x2207, 0x00AE, 0x00A9, 0x2122, 0x220F, 0x221A, 0x22C5,  // angle gradient registered copyright trademark product radical dotmath
    /* 0xD8 */ 0x00AC, 0x2227, 0x2228, 0x21D4, 0x21D0, 0x21D1, 0x21D2, 0x21D3,  // not and or double arrows: both left up right down
    /* 0xE0 */ 0x25CA, 0x2329, 0x00AE, 0x00A9, 0x2122, 0x2211, 0x239B, 0x239C,  // lozenge angleleft registered copyright trademark summation paren pieces
    /* 0xE8 */ 0x239D, 0x23A1, 0x23A2, 0x23A3, 0x23A7, 0x23A8, 0x23A9, 0x23AA,  // paren, bracket and left brace pieces, brace extender
    /* 0xF0 */ 0x0000, 0x232A, 0x222B, 0x2320, 0x23AE, 0x2321, 0x239E, 0x239F,  // (empty) angleright integral and its pieces, right paren pieces
    /* 0xF8 */ 0x23A0, 0x23A4, 0x23A5, 0x23A6, 0x23AB, 0x23AC, 0x23AD, 0x0000,  // right paren, bracket and brace pieces
};
static_assert(std::size(kSymbolFace) == 256 - 0x20);

// Code points 0x0100 and above that Windows-1252 holds, with their bytes, sorted by code point.
struct HighCodePoint {
  char16_t codePoint;
  std::uint8_t byte;
};

constexpr std::array<HighCodePoint, 27> SortedHighCodePoints() {
  std::array<HighCodePoint, 27> rows{};
  std::size_t count = 0;
  for (std::uint8_t i = 0; i < 32; ++i) {
    if (kCp1252HighControls[i] >= 0x100) rows[count++] = {kCp1252HighControls[i], static_cast<std::uint8_t>(0x80 + i)};
  }
  for (std::size_t i = 1; i < count; ++i) {
    for (std::size_t j = i; j > 0 && rows[j - 1].codePoint > rows[j].codePoint; --j) {
      const HighCodePoint swap = rows[j];
      rows[j] = rows[j - 1];
      rows[j - 1] = swap;
    }
  }
  return rows;
}

constexpr std::array<HighCodePoint, 27> kHighCodePoints = SortedHighCodePoints();

}  // namespace

char16_t Cp1252ToUnicode(std::uint8_t byte) {
  if (byte >= 0x80 && byte < 0xA0) return kCp1252HighControls[byte - 0x80];
  return byte;
}

std::int32_t UnicodeToCp1252(char32_t codePoint) {
  if (codePoint < 0x80 || (codePoint >= 0xA0 && codePoint < 0x100)) return static_cast<std::int32_t>(codePoint);
  if (codePoint < 0xA0) {
    // The C1 points that stand for the unassigned bytes.
    const std::uint8_t byte = static_cast<std::uint8_t>(codePoint);
    return kCp1252HighControls[byte - 0x80] == codePoint ? byte : -1;
  }
  std::size_t low = 0;
  std::size_t high = kHighCodePoints.size();
  while (low < high) {
    const std::size_t middle = (low + high) / 2;
    if (kHighCodePoints[middle].codePoint < codePoint) {
      low = middle + 1;
    } else {
      high = middle;
    }
  }
  if (low < kHighCodePoints.size() && kHighCodePoints[low].codePoint == codePoint) return kHighCodePoints[low].byte;
  return -1;
}

char16_t SymbolCodeToUnicode(std::uint8_t code) { return code < 0x20 ? 0 : kSymbolFace[code - 0x20]; }

}  // namespace winapi
