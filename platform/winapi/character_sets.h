// The two 8-bit character sets the core's text is written in, as tables of Unicode code points:
// Windows-1252 for every ordinary face, and the symbol face's own set for "Symbol" texts (Greek
// letters, operators, arrows and delimiter pieces). Text meets Unicode only at the window
// system's boundary, through these tables.
#pragma once

#include <cstdint>

namespace winapi {

// The Unicode code point of a Windows-1252 byte. The five bytes that Windows-1252 leaves
// unassigned (0x81, 0x8D, 0x8F, 0x90, 0x9D) keep their C1 control code points, so that every
// byte survives a trip to Unicode and back.
char16_t Cp1252ToUnicode(std::uint8_t byte);
// The Windows-1252 byte of a code point, or -1 when the set has none.
std::int32_t UnicodeToCp1252(char32_t codePoint);

// The Unicode code point of a symbol-face code, 0 for codes the face leaves empty.
char16_t SymbolCodeToUnicode(std::uint8_t code);

}  // namespace winapi
