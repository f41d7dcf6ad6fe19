// Text on the device-context stand-in: measuring and drawing 8-bit runs in the font selected
// into a DC, with the fonts Qt renders (font_faces_qt.h). Runs are Windows-1252 bytes, or
// symbol-face codes in a font of the symbol character set; positions are logical coordinates,
// text is drawn in the DC's text colour, on its background colour when the mode is OPAQUE, and
// only inside the DC's clip and bitmap.
#pragma once

#include <cstdint>

#include "platform/winapi/gdi.h"

namespace winapi {

struct TEXTMETRIC {
  std::int32_t tmHeight;
  std::int32_t tmAscent;
  std::int32_t tmDescent;
  std::int32_t tmInternalLeading;
  std::int32_t tmExternalLeading;
  std::int32_t tmAveCharWidth;
  std::int32_t tmMaxCharWidth;
  std::int32_t tmWeight;
  std::int32_t tmOverhang;
  std::uint8_t tmItalic;
  std::uint8_t tmUnderlined;
  std::uint8_t tmCharSet;
  std::uint8_t tmPitchAndFamily;
};

// DrawText formats.
enum : unsigned {
  DT_TOP = 0,
  DT_LEFT = 0,
  DT_SINGLELINE = 0x20,
  DT_NOCLIP = 0x100,
  DT_CALCRECT = 0x400,
  DT_NOPREFIX = 0x800,
};

BOOL GetTextMetrics(HDC dc, TEXTMETRIC* metrics);
BOOL GetTextExtentPoint32(HDC dc, const char* text, int count, SIZE* size);
// The characters that fit within maxExtent and, when dx is given, the width of each prefix.
BOOL GetTextExtentExPoint(HDC dc, const char* text, int count, int maxExtent, int* fit, int* dx, SIZE* size);
// The reference point is the top-left corner of the run's cell.
BOOL TextOut(HDC dc, int x, int y, const char* text, int count);
// One line from the rectangle's top-left corner, cut to the rectangle unless DT_NOCLIP; with
// DT_CALCRECT nothing is drawn and the rectangle becomes the run's box. Answers the height.
int DrawText(HDC dc, const char* text, int count, RECT* rect, unsigned format);
// The face name of the selected font; answers its length.
int GetTextFace(HDC dc, int size, char* faceName);

}  // namespace winapi
