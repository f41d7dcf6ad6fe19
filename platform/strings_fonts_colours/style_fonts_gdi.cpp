#include <cstring>

#include "core/text/markup/script_level_font_size.h"
#include "platform/strings_fonts_colours/font_table.h"
#include "platform/strings_fonts_colours/style_fonts.h"
#include "platform/winapi/text_out.h"

namespace {

void CopyFaceName(LOGFONT* font, const char* name) {
  const std::size_t length = strnlen(name, LF_FACESIZE - 1);
  std::memcpy(font->lfFaceName, name, length);
  font->lfFaceName[length] = '\0';
}

// The average character width of a font, measured on a memory DC.
std::int32_t AverageCharWidth(const LOGFONT& font) {
  const HDC dc = CreateCompatibleDC(nullptr);
  const HFONT made = CreateFontIndirect(&font);
  TEXTMETRIC metrics{};
  if (dc && made) {
    const HFONT previous = SelectObject(dc, made);
    GetTextMetrics(dc, &metrics);
    SelectObject(dc, previous);
  }
  if (made) DeleteObject(made);
  if (dc) DeleteDC(dc);
  return metrics.tmAveCharWidth;
}

// A style's LOGFONT in a face and character set.
void FillLogFont(const TextStyle* style, const char* faceName, std::uint8_t charSet, LOGFONT* font) {
  *font = LOGFONT{};
  const std::int32_t size = ScriptLevelFontSize(style);
  font->lfHeight = size > 1 ? -size : -1;
  font->lfWeight = style->fields[kStyleBold] == kStyleOn ? 700 : 400;
  font->lfItalic = style->fields[kStyleItalic] == kStyleOn ? 1 : 0;
  font->lfUnderline = style->fields[kStyleUnderline] == kStyleOn ? 1 : 0;
  font->lfCharSet = charSet;
  CopyFaceName(font, faceName);
  // Narrow is four fifths of the average character width, wide five fourths.
  const std::int16_t width = style->fields[kStyleWidth];
  if (width != 0 && width != 1) {
    const std::int32_t average = AverageCharWidth(*font);
    font->lfWidth = width == 2 ? (average * 8 + 5) / 10 : (average * 5 + 2) / 4;
  }
}

}  // namespace

void StyleToLogFont(const TextStyle* style, LOGFONT* font) {
  const FontEntry* entry = FontEntryForNumber(style->fields[kStyleFont]);
  FillLogFont(style, entry != nullptr ? entry->faceName : "", entry != nullptr ? entry->charSet : kAnsiCharSet, font);
}

void SymbolStyleLogFont(const TextStyle* style, LOGFONT* font) {
  FillLogFont(style, SymbolFaceName(), kSymbolCharSet, font);
}

HFONT CreateStyleFont(const TextStyle* style, LOGFONT* font) {
  LOGFONT made;
  StyleToLogFont(style, &made);
  if (font != nullptr) *font = made;
  return CreateFontIndirect(&made);
}

HFONT CreateSymbolStyleFont(const TextStyle* style, LOGFONT* font) {
  LOGFONT made;
  SymbolStyleLogFont(style, &made);
  if (font != nullptr) *font = made;
  return CreateFontIndirect(&made);
}
