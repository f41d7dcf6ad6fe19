/*
 * Measures and draws math symbols, arc accents and big delimiters through GDI. Three symbols are
 * drawn from lines and ellipses sized by the caller, and the others are characters of the symbol
 * font. Measuring and drawing select the same fonts, so widths match what appears. Small guard
 * objects hold fonts and DCs for one call, and their order of declaration matters, because a font
 * must leave its DC before either is deleted. Drawing does nothing without a DC, while measuring
 * makes a temporary one.
 */
#include "platform/strings_fonts_colours/style_fonts.h"
#include "platform/textlayer/text_layer.h"
#include "platform/textlayer/text_layer_state.h"
#include "platform/winapi/text_out.h"

namespace {

constexpr char kQuestionMark = '?';

// The byte a symbol code is measured and drawn as: codes up to 254 as they are, any other as "?".
char SymbolByte(std::int32_t code) {
  // 254 passes through, while 255 and negative codes become "?".
  return code >= 0 && code <= 254 ? static_cast<char>(static_cast<unsigned char>(code)) : kQuestionMark;
}

bool IsDrawnGlyph(std::int32_t code) {
  return code == kSymbolCircleGlyph || code == kSymbolParallelGlyph || code == kSymbolTriangleGlyph;
}

// A font made for one measurement or drawing, selected while it lives and deleted after.
class SelectedFont {
 public:
  SelectedFont(winapi::HDC dc, winapi::HFONT font) : dc_(dc), font_(font) {
    if (dc_ && font_) previous_ = winapi::SelectObject(dc_, font_);
  }
  ~SelectedFont() {
    // The old font goes back first, since GDI does not properly delete a font that is still
    // selected. previous_ is set only under this same condition, so it is not read otherwise.
    if (dc_ && font_) winapi::SelectObject(dc_, previous_);
    if (font_) winapi::DeleteObject(font_);
  }
  SelectedFont(const SelectedFont&) = delete;
  SelectedFont& operator=(const SelectedFont&) = delete;

 private:
  winapi::HDC dc_;
  winapi::HFONT font_;
  winapi::HFONT previous_;
};

// Big delimiters: the style's font switched to the math symbol face, `height` tall.
winapi::HFONT DelimiterFont(const TextStyle* style, std::int32_t height) {
  winapi::LOGFONT font;
  SymbolStyleLogFont(style, &font);
  // A negative height asks GDI for the height of the characters without internal leading.
  font.lfHeight = -height;
  font.lfPitchAndFamily = 2;  // variable pitch
  return winapi::CreateFontIndirect(&font);
}

// Measuring needs a DC; a context without one measures on a DC of its own.
class MeasuringDc {
 public:
  explicit MeasuringDc(winapi::HDC dc) : dc_(dc), own_(!dc) {
    if (own_) dc_ = winapi::CreateCompatibleDC(nullptr);
  }
  ~MeasuringDc() {
    // A DC that came from the context stays with its owner; only one made here is deleted.
    if (own_ && dc_) winapi::DeleteDC(dc_);
  }
  MeasuringDc(const MeasuringDc&) = delete;
  MeasuringDc& operator=(const MeasuringDc&) = delete;
  winapi::HDC get() const { return dc_; }

 private:
  winapi::HDC dc_;
  bool own_;
};

void DrawCircleGlyph(winapi::HDC dc, std::int32_t h, std::int32_t v, std::int32_t a, std::int32_t w,
                     winapi::COLORREF color) {
  // Makes the box side odd, so that the circle has a middle pixel. With a = 20 and w = 1 the box
  // is 17 by 17; with a = 21 it is 19 by 19.
  const std::int32_t e = a % 2 == 0 ? 1 : 0;
  winapi::Ellipse(dc, h + w, v - a + 2 * w + e, h + a - w - e, v);
  // GDI leaves out the right and bottom edges. At h = v = 0, a = 20, w = 1 the circle covers
  // columns 1 to 17 and rows -17 to -1, and the dot falls on (9, -9).
  const std::int32_t dotH = (a + 2 * h - w - e) / 2;
  const std::int32_t dotV = (e + w + 2 * v - a) / 2;
  if (w < 2) {
    winapi::MoveToEx(dc, dotH, dotV, nullptr);
    // LineTo leaves out its end point, so this sets a single pixel.
    winapi::LineTo(dc, dotH + 1, dotV);
    return;
  }
  const winapi::HBRUSH brush = winapi::CreateSolidBrush(color);
  // Without a brush the ring already drawn stays and the dot is left out.
  if (!brush) return;
  const winapi::HBRUSH previous = winapi::SelectObject(dc, brush);
  const std::int32_t radius = (w + 1) / 2;
  winapi::Ellipse(dc, dotH - radius, dotV - radius, dotH - radius + w + 1, dotV - radius + w + 1);
  winapi::SelectObject(dc, previous);
  winapi::DeleteObject(brush);
}

void DrawParallelGlyph(winapi::HDC dc, std::int32_t h, std::int32_t v, std::int32_t a, std::int32_t w) {
  // Raised by half the pen's width so that the stroke rests on the baseline.
  const std::int32_t bottom = v - (w + 1) / 2;
  const std::int32_t top = bottom + 3 * w - a;
  const std::int32_t inset = 7 * a / 32;
  const std::int32_t left = h + w + inset;
  // Mirrors the left line within the 7/8 width that SymbolCharWidth reports. With a = 32, w = 1
  // and h = 0 the lines stand at 8 and 20 in a width of 28.
  const std::int32_t right = h + 7 * a / 8 - w - inset;
  winapi::MoveToEx(dc, left, bottom, nullptr);
  winapi::LineTo(dc, left, top);
  winapi::MoveToEx(dc, right, bottom, nullptr);
  winapi::LineTo(dc, right, top);
}

void DrawTriangleGlyph(winapi::HDC dc, std::int32_t h, std::int32_t v, std::int32_t a, std::int32_t w) {
  const std::int32_t base = v - (w + 1) / 2;
  const std::int32_t left = h + 2 * w;
  std::int32_t right = h + a - 2 * w;
  // An even sum puts the apex exactly halfway: left 2 and right 19 become 2 and 18, with the apex
  // at 10.
  if ((left + right) % 2 != 0) right -= 1;
  // The first corner is repeated because Polyline does not close the figure itself.
  const winapi::POINT corners[] = {{left, base}, {right, base}, {(left + right) / 2, base + 3 * w - a}, {left, base}};
  winapi::Polyline(dc, corners, 4);
}

}  // namespace

std::int32_t SymbolCharWidth(TextDrawContext* context, std::int32_t code, std::int32_t size) {
  // Line-drawn symbols take their width from size alone, so no DC or font is needed; 16 gives 14
  // for the parallel sign.
  if (code == kSymbolCircleGlyph || code == kSymbolTriangleGlyph) return size;
  if (code == kSymbolParallelGlyph) return size * 7 / 8;
  const MeasuringDc dc(ContextDc(context));
  // Declared after the DC, so it is destroyed first and the font is out before a temporary DC
  // goes.
  const SelectedFont font(dc.get(), CreateSymbolStyleFont(&context->style, nullptr));
  const char byte = SymbolByte(code);
  winapi::SIZE extent{0, 0};
  winapi::GetTextExtentPoint32(dc.get(), &byte, 1, &extent);
  return extent.cx;
}

void DrawSymbolChar(TextDrawContext* context, std::int32_t code, std::int32_t size) {
  const winapi::HDC dc = ContextDc(context);
  if (!dc) return;
  const winapi::COLORREF color = ColorRefOf(TextStyleColor(&context->style));
  const std::int32_t h = context->penH;
  const std::int32_t v = context->baselineV;
  if (!IsDrawnGlyph(code)) {
    const SelectedFont font(dc, CreateSymbolStyleFont(&context->style, nullptr));
    winapi::TEXTMETRIC metrics{};
    winapi::GetTextMetrics(dc, &metrics);
    const winapi::COLORREF previousColor = winapi::SetTextColor(dc, color);
    const int mode = winapi::SetBkMode(dc, winapi::TRANSPARENT);
    const char byte = SymbolByte(code);
    // With GDI's default top alignment, text is placed by its top edge, so the ascent is taken off
    // to put the baseline at v.
    winapi::TextOut(dc, h, v - metrics.tmAscent, &byte, 1);
    winapi::SetBkMode(dc, mode);
    winapi::SetTextColor(dc, previousColor);
    return;
  }
  const std::int32_t w = GlyphLineWidth(context);
  // The saved state brings back the caller's pen and brush in one step, after the helpers have
  // changed them.
  const int saved = winapi::SaveDC(dc);
  SelectSolidPen(dc, color, w);
  // The empty brush keeps Ellipse from filling the circle's inside.
  winapi::SelectObject(dc, winapi::GetStockObject(winapi::NULL_BRUSH).As<winapi::GdiObjectKind::kBrush>());
  if (code == kSymbolCircleGlyph) {
    DrawCircleGlyph(dc, h, v, size, w, color);
  } else if (code == kSymbolParallelGlyph) {
    DrawParallelGlyph(dc, h, v, size, w);
  } else {
    DrawTriangleGlyph(dc, h, v, size, w);
  }
  winapi::RestoreDC(dc, saved);
}

void DrawArcAccent(TextDrawContext* context, const ShortRect* rect) {
  const winapi::HDC dc = ContextDc(context);
  if (!dc) return;
  // Sets how far in from the corners the two points that bound the arc lie. A width of 100 gives
  // 14, and by GDI's default counterclockwise direction the arc runs from the right point over the
  // top to the left one.
  const std::int32_t c = static_cast<std::int32_t>((rect->right - rect->left) * 0.1464461);
  winapi::Arc(dc, rect->left, rect->top, rect->right, rect->bottom, rect->right - c, rect->top + c, rect->left + c,
              rect->top + c);
}

void MeasureBigDelimiters(TextDrawContext* context, char opening, char closing, std::int32_t height,
                          std::int32_t* openingWidth, std::int32_t* closingWidth, std::int32_t* ascentLessLeading,
                          std::int32_t* descent) {
  const MeasuringDc dc(ContextDc(context));
  const SelectedFont font(dc.get(), DelimiterFont(&context->style, height));
  winapi::SIZE extent{0, 0};
  // The two delimiters are measured separately, as their widths may differ.
  winapi::GetTextExtentPoint32(dc.get(), &opening, 1, &extent);
  *openingWidth = extent.cx;
  winapi::GetTextExtentPoint32(dc.get(), &closing, 1, &extent);
  *closingWidth = extent.cx;
  winapi::TEXTMETRIC metrics{};
  winapi::GetTextMetrics(dc.get(), &metrics);
  *ascentLessLeading = metrics.tmAscent - metrics.tmInternalLeading;
  *descent = metrics.tmDescent;
}

void DrawBigDelimiters(TextDrawContext* context, char opening, char closing, std::int32_t height,
                       std::int32_t distance) {
  const winapi::HDC dc = ContextDc(context);
  if (!dc) return;
  const SelectedFont font(dc, DelimiterFont(&context->style, height));
  winapi::TEXTMETRIC metrics{};
  winapi::GetTextMetrics(dc, &metrics);
  const winapi::COLORREF previousColor = winapi::SetTextColor(dc, ColorRefOf(TextStyleColor(&context->style)));
  const int mode = winapi::SetBkMode(dc, winapi::TRANSPARENT);
  // The top lies one ascent above the baseline, where DrawText starts its line. DrawText clips to
  // this box, so its width is the full height and its bottom reaches two descents down.
  winapi::RECT box{context->penH, context->baselineV - metrics.tmAscent, context->penH + height,
           context->baselineV + 2 * metrics.tmDescent};
  winapi::DrawText(dc, &opening, 1, &box, 0);
  // The distance runs from the opening delimiter's left edge to the closing one's, so it has to
  // include the opening width.
  box.left += distance;
  box.right += distance;
  winapi::DrawText(dc, &closing, 1, &box, 0);
  winapi::SetBkMode(dc, mode);
  winapi::SetTextColor(dc, previousColor);
}
