/*
 * Turns axis values into label text and measures that text in the fonts it is drawn with. A value
 * goes out either as a plain decimal with an empty exponent, or as a mantissa joined to a power of
 * ten with the exponent in its own buffer. That empty exponent is the signal measuring relies on
 * to leave the exponent width at zero. The fonts are created as a pair, passed to measuring, and
 * must be handed back for deletion by whoever created them.
 */
#include "platform/render/axis_numbers.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/model/drawing/print_scaling.h"
#include "core/services/numbers.h"
#include "platform/winapi/text_out.h"
#include "resources/string_groups.h"

namespace {

// The resource string that joins a mantissa to its power of ten.
constexpr std::uint16_t kTimesTenString = 1426;
constexpr double kSmallestPlain = 9.9e-7;
constexpr double kLargestPlain = 9999999;

// Drops trailing zero digits after the decimal separator, then a separator left last.
void TrimFraction(char* text) {
  // "2.500000" becomes "2.5" and "3.000000" becomes "3". Text without a separator is left alone,
  // since stripping zeros there would turn "100" into "1".
  const char separator = DecimalSeparator();
  if (std::strchr(text, separator) == nullptr) return;
  std::size_t length = std::strlen(text);
  while (length > 0 && text[length - 1] == '0') text[--length] = '\0';
  if (length > 0 && text[length - 1] == separator) text[--length] = '\0';
}

// Line heights of the two fonts on the screen; scaled passes grow them with the drawing.
constexpr double kLargerFontPixels = 11;
constexpr double kSmallerFontPixels = 8;

winapi::HFONT CreateAxisFont(double pixels) {
  winapi::LOGFONT font{};
  const double scale = ScaledDrawing.scaledDrawing ? ScaledDrawing.scale : 1.0;
  // A negative height asks GDI for that character height rather than a cell height. At scale 2.5
  // the larger font is 11 * 2.5 = 27.5, rounded to 28 and passed as -28.
  font.lfHeight = -static_cast<std::int32_t>(std::lround(pixels * scale));
  font.lfWeight = 400;
  font.lfPitchAndFamily = 34;  // variable pitch, sans-serif
  return winapi::CreateFontIndirect(&font);
}

// DT_CALCRECT makes DrawText size the box without drawing. A null font measures in whatever font
// the context holds, and height may be null when the caller needs only the width.
void MeasureIn(winapi::HDC dc, winapi::HFONT font, const char* text, std::int32_t* width, std::int32_t* height) {
  winapi::RECT box{0, 0, 1, 1};
  winapi::HFONT previous = font ? winapi::SelectObject(dc, font) : nullptr;
  winapi::DrawText(dc, text, static_cast<int>(std::strlen(text)), &box,
                   winapi::DT_CALCRECT | winapi::DT_SINGLELINE | winapi::DT_NOPREFIX);
  if (previous) winapi::SelectObject(dc, previous);
  *width = box.right - box.left;
  if (height) *height = box.bottom - box.top;
}

}  // namespace

// 12345678 lies above the plain range: "%e" gives "1.234568e+07", which ends as the mantissa
// "1.234568" with the times-ten string and the exponent "7". 1.5e-10 gives "1.5" and "-10".
void FormatAxisNumber(char text[kAxisTextSize], char exponent[kAxisExponentSize], double value) {
  exponent[0] = '\0';
  const double magnitude = std::fabs(value);
  if (magnitude >= kSmallestPlain && magnitude <= kLargestPlain) {
    std::snprintf(text, kAxisTextSize, "%f", value);
    TrimFraction(text);
    return;
  }
  char scientific[kAxisTextSize];
  std::snprintf(scientific, sizeof scientific, "%e", value);
  char* letter = std::strchr(scientific, 'e');
  if (letter == nullptr) {  // infinities and NaNs have no exponent
    std::snprintf(text, kAxisTextSize, "%s", scientific);
    return;
  }
  *letter = '\0';
  TrimFraction(scientific);
  const char* timesTen = FindResourceString(kTimesTenString);
  std::snprintf(text, kAxisTextSize, "%s%s", scientific, timesTen ? timesTen : "");

  const char* digits = letter + 1;
  const bool negative = *digits == '-';
  // The sign was noted above and is skipped here so that the zero stripping below starts at the
  // digits. That loop keeps the last digit, so "00" ends as "0" and not as an empty exponent,
  // which would read as a plain number.
  if (*digits == '+' || *digits == '-') ++digits;
  while (*digits == '0' && digits[1] != '\0') ++digits;
  std::snprintf(exponent, kAxisExponentSize, "%s%s", negative ? "-" : "", digits);
}

AxisLabelFonts CreateAxisLabelFonts() { return AxisLabelFonts{CreateAxisFont(kLargerFontPixels), CreateAxisFont(kSmallerFontPixels)}; }

void DeleteAxisLabelFonts(const AxisLabelFonts& fonts) {
  if (fonts.larger) winapi::DeleteObject(fonts.larger);
  if (fonts.smaller) winapi::DeleteObject(fonts.smaller);
}

AxisLabelSize MeasureAxisLabel(winapi::HDC dc, const AxisLabelFonts& fonts, const char* text, const char* exponent) {
  AxisLabelSize size{0, 0, 0};
  MeasureIn(dc, fonts.larger, text, &size.width, &size.height);
  if (exponent[0] != '\0') MeasureIn(dc, fonts.smaller, exponent, &size.exponentWidth, nullptr);
  return size;
}
