/*
 * Turns a text style into a LOGFONT and, on request, into a GDI font. The style's own face and the
 * symbol face share one filling routine and differ only in face name and character set. Narrow and
 * wide styles need a trial font to be measured first. The caller owns the returned font.
 */
#include <cstring>

#include "core/text/markup/script_level_font_size.h"
#include "platform/strings_fonts_colours/font_table.h"
#include "platform/strings_fonts_colours/style_fonts.h"
#include "platform/winapi/text_out.h"

namespace {

void CopyFaceName(winapi::LOGFONT* font, const char* name) {
  const std::size_t length = strnlen(name, winapi::LF_FACESIZE - 1);
  std::memcpy(font->lfFaceName, name, length);
  font->lfFaceName[length] = '\0';
}

// The average character width of a font, measured on a memory DC.
std::int32_t AverageCharWidth(const winapi::LOGFONT& font) {
  const winapi::HDC dc = winapi::CreateCompatibleDC(nullptr);
  const winapi::HFONT made = winapi::CreateFontIndirect(&font);
  winapi::TEXTMETRIC metrics{};
  if (dc && made) {
    const winapi::HFONT previous = winapi::SelectObject(dc, made);
    winapi::GetTextMetrics(dc, &metrics);
    // The font must be out of the DC before it is deleted.
    winapi::SelectObject(dc, previous);
  }
  if (made) winapi::DeleteObject(made);
  if (dc) winapi::DeleteDC(dc);
  // Stays 0 when the DC or font could not be made; both width formulas then round to 0, which
  // leaves the natural width.
  return metrics.tmAveCharWidth;
}

// A style's LOGFONT in a face and character set.
void FillLogFont(const TextStyle* style, const char* faceName, std::uint8_t charSet, winapi::LOGFONT* font) {
  *font = winapi::LOGFONT{};
  const std::int32_t size = ScriptLevelFontSize(style);
  // A negative height asks GDI for character height without internal leading. Zero would mean a
  // default size, so the smallest request is -1.
  font->lfHeight = size > 1 ? -size : -1;
  font->lfWeight = style->fields[kStyleBold] == kStyleOn ? 700 : 400;
  font->lfItalic = style->fields[kStyleItalic] == kStyleOn ? 1 : 0;
  font->lfUnderline = style->fields[kStyleUnderline] == kStyleOn ? 1 : 0;
  font->lfCharSet = charSet;
  CopyFaceName(font, faceName);
  // Narrow is four fifths of the average character width, wide five fourths.
  const std::int16_t width = style->fields[kStyleWidth];
  if (width != 0 && width != 1) {
    // Measured only now, with face, weight and slant set and lfWidth still 0. An average of 10
    // gives 85 / 10 = 8 for narrow and 52 / 4 = 13 for wide.
    const std::int32_t average = AverageCharWidth(*font);
    font->lfWidth = width == 2 ? (average * 8 + 5) / 10 : (average * 5 + 2) / 4;
  }
}

}  // namespace

void StyleToLogFont(const TextStyle* style, winapi::LOGFONT* font) {
  const FontEntry* entry = FontEntryForNumber(style->fields[kStyleFont]);
  // Without a font table the face name is empty, which leaves the choice of face to GDI.
  FillLogFont(style, entry != nullptr ? entry->faceName : "", entry != nullptr ? entry->charSet : kAnsiCharSet, font);
}

void SymbolStyleLogFont(const TextStyle* style, winapi::LOGFONT* font) {
  FillLogFont(style, SymbolFaceName(), kSymbolCharSet, font);
}

winapi::HFONT CreateStyleFont(const TextStyle* style, winapi::LOGFONT* font) {
  // Filled locally so that a caller may pass null for the LOGFONT.
  winapi::LOGFONT made;
  StyleToLogFont(style, &made);
  if (font != nullptr) *font = made;
  return winapi::CreateFontIndirect(&made);
}

winapi::HFONT CreateSymbolStyleFont(const TextStyle* style, winapi::LOGFONT* font) {
  winapi::LOGFONT made;
  SymbolStyleLogFont(style, &made);
  if (font != nullptr) *font = made;
  return winapi::CreateFontIndirect(&made);
}
