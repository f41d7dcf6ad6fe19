#include "platform/strings_fonts_colours/style_fonts.h"
#include "platform/textlayer/text_layer.h"
#include "platform/textlayer/text_layer_state.h"
#include "platform/winapi/text_out.h"

namespace {

constexpr char kQuestionMark = '?';

// The byte a symbol code is measured and drawn as: codes up to 254 as they are, any other as "?".
char SymbolByte(std::int32_t code) {
  return code >= 0 && code <= 254 ? static_cast<char>(static_cast<unsigned char>(code)) : kQuestionMark;
}

bool IsDrawnGlyph(std::int32_t code) {
  return code == kSymbolCircleGlyph || code == kSymbolParallelGlyph || code == kSymbolTriangleGlyph;
}

// A font made for one measurement or drawing, selected while it lives and deleted after.
class SelectedFont {
 public:
  SelectedFont(HDC dc, HFONT font) : dc_(dc), font_(font) {
    if (dc_ && font_) previous_ = SelectObject(dc_, font_);
  }
  ~SelectedFont() {
    if (dc_ && font_) SelectObject(dc_, previous_);
    if (font_) DeleteObject(font_);
  }
  SelectedFont(const SelectedFont&) = delete;
  SelectedFont& operator=(const SelectedFont&) = delete;

 private:
  HDC dc_;
  HFONT font_;
  HFONT previous_;
};

// Big delimiters: the style's font in the math symbol face at a character height of `height`.
HFONT DelimiterFont(const TextStyle* style, std::int32_t height) {
  LOGFONT font;
  SymbolStyleLogFont(style, &font);
  font.lfHeight = -height;
  font.lfPitchAndFamily = 2;  // variable pitch
  return CreateFontIndirect(&font);
}

// Measuring needs a DC; a context without one measures on a DC of its own.
class MeasuringDc {
 public:
  explicit MeasuringDc(HDC dc) : dc_(dc), own_(!dc) {
    if (own_) dc_ = CreateCompatibleDC(nullptr);
  }
  ~MeasuringDc() {
    if (own_ && dc_) DeleteDC(dc_);
  }
  MeasuringDc(const MeasuringDc&) = delete;
  MeasuringDc& operator=(const MeasuringDc&) = delete;
  HDC get() const { return dc_; }

 private:
  HDC dc_;
  bool own_;
};

void DrawCircleGlyph(HDC dc, std::int32_t h, std::int32_t v, std::int32_t a, std::int32_t w, COLORREF color) {
  const std::int32_t e = a % 2 == 0 ? 1 : 0;
  Ellipse(dc, h + w, v - a + 2 * w + e, h + a - w - e, v);
  const std::int32_t dotH = (a + 2 * h - w - e) / 2;
  const std::int32_t dotV = (e + w + 2 * v - a) / 2;
  if (w < 2) {
    MoveToEx(dc, dotH, dotV, nullptr);
    LineTo(dc, dotH + 1, dotV);
    return;
  }
  const HBRUSH brush = CreateSolidBrush(color);
  if (!brush) return;
  const HBRUSH previous = SelectObject(dc, brush);
  const std::int32_t radius = (w + 1) / 2;
  Ellipse(dc, dotH - radius, dotV - radius, dotH - radius + w + 1, dotV - radius + w + 1);
  SelectObject(dc, previous);
  DeleteObject(brush);
}

void DrawParallelGlyph(HDC dc, std::int32_t h, std::int32_t v, std::int32_t a, std::int32_t w) {
  const std::int32_t bottom = v - (w + 1) / 2;
  const std::int32_t top = bottom + 3 * w - a;
  const std::int32_t inset = 7 * a / 32;
  const std::int32_t left = h + w + inset;
  const std::int32_t right = h + 7 * a / 8 - w - inset;
  MoveToEx(dc, left, bottom, nullptr);
  LineTo(dc, left, top);
  MoveToEx(dc, right, bottom, nullptr);
  LineTo(dc, right, top);
}

void DrawTriangleGlyph(HDC dc, std::int32_t h, std::int32_t v, std::int32_t a, std::int32_t w) {
  const std::int32_t base = v - (w + 1) / 2;
  const std::int32_t left = h + 2 * w;
  std::int32_t right = h + a - 2 * w;
  if ((left + right) % 2 != 0) right -= 1;
  const POINT corners[] = {{left, base}, {right, base}, {(left + right) / 2, base + 3 * w - a}, {left, base}};
  Polyline(dc, corners, 4);
}

}  // namespace

std::uint8_t CharCodeToByte(std::int32_t code) {
  return code >= 0 && code <= 254 ? static_cast<std::uint8_t>(code) : 0;
}

std::int32_t SymbolCharWidth(TextDrawContext* context, std::int32_t code, std::int32_t size) {
  if (code == kSymbolCircleGlyph || code == kSymbolTriangleGlyph) return size;
  if (code == kSymbolParallelGlyph) return size * 7 / 8;
  const MeasuringDc dc(ContextDc(context));
  const SelectedFont font(dc.get(), CreateSymbolStyleFont(&context->style, nullptr));
  const char byte = SymbolByte(code);
  SIZE extent{0, 0};
  GetTextExtentPoint32(dc.get(), &byte, 1, &extent);
  return extent.cx;
}

void DrawSymbolChar(TextDrawContext* context, std::int32_t code, std::int32_t size) {
  const HDC dc = ContextDc(context);
  if (!dc) return;
  const COLORREF color = ColorRefOf(TextStyleColor(&context->style));
  const std::int32_t h = context->penH;
  const std::int32_t v = context->baselineV;
  if (!IsDrawnGlyph(code)) {
    const SelectedFont font(dc, CreateSymbolStyleFont(&context->style, nullptr));
    TEXTMETRIC metrics{};
    GetTextMetrics(dc, &metrics);
    const COLORREF previousColor = SetTextColor(dc, color);
    const int mode = SetBkMode(dc, TRANSPARENT);
    const char byte = SymbolByte(code);
    TextOut(dc, h, v - metrics.tmAscent, &byte, 1);
    SetBkMode(dc, mode);
    SetTextColor(dc, previousColor);
    return;
  }
  const std::int32_t w = GlyphLineWidth(context);
  const int saved = SaveDC(dc);
  SelectSolidPen(dc, color, w);
  SelectObject(dc, GetStockObject(NULL_BRUSH).As<GdiObjectKind::kBrush>());
  if (code == kSymbolCircleGlyph) {
    DrawCircleGlyph(dc, h, v, size, w, color);
  } else if (code == kSymbolParallelGlyph) {
    DrawParallelGlyph(dc, h, v, size, w);
  } else {
    DrawTriangleGlyph(dc, h, v, size, w);
  }
  RestoreDC(dc, saved);
}

void DrawArcAccent(TextDrawContext* context, const ShortRect* rect) {
  const HDC dc = ContextDc(context);
  if (!dc) return;
  const std::int32_t c = static_cast<std::int32_t>((rect->right - rect->left) * 0.1464461);
  Arc(dc, rect->left, rect->top, rect->right, rect->bottom, rect->right - c, rect->top + c, rect->left + c,
      rect->top + c);
}

void DrawParenthesisArc(TextDrawContext* context, const ShortRect* rect, bool opening) {
  const HDC dc = ContextDc(context);
  if (!dc) return;
  const std::int32_t width = rect->right - rect->left;
  const std::int32_t c = static_cast<std::int32_t>(width * 0.066987298);
  const std::int32_t q = width / 4;
  if (opening) {
    Arc(dc, rect->left, rect->top, rect->right, rect->bottom, rect->left + c, rect->top + q, rect->left + c,
        rect->bottom - q);
  } else {
    Arc(dc, rect->left, rect->top, rect->right, rect->bottom, rect->right - c, rect->bottom - q, rect->right - c,
        rect->top + q);
  }
}

void MeasureBigDelimiters(TextDrawContext* context, char opening, char closing, std::int32_t height,
                          std::int32_t* openingWidth, std::int32_t* closingWidth, std::int32_t* ascentLessLeading,
                          std::int32_t* descent) {
  const MeasuringDc dc(ContextDc(context));
  const SelectedFont font(dc.get(), DelimiterFont(&context->style, height));
  SIZE extent{0, 0};
  GetTextExtentPoint32(dc.get(), &opening, 1, &extent);
  *openingWidth = extent.cx;
  GetTextExtentPoint32(dc.get(), &closing, 1, &extent);
  *closingWidth = extent.cx;
  TEXTMETRIC metrics{};
  GetTextMetrics(dc.get(), &metrics);
  *ascentLessLeading = metrics.tmAscent - metrics.tmInternalLeading;
  *descent = metrics.tmDescent;
}

void DrawBigDelimiters(TextDrawContext* context, char opening, char closing, std::int32_t height,
                       std::int32_t distance) {
  const HDC dc = ContextDc(context);
  if (!dc) return;
  const SelectedFont font(dc, DelimiterFont(&context->style, height));
  TEXTMETRIC metrics{};
  GetTextMetrics(dc, &metrics);
  const COLORREF previousColor = SetTextColor(dc, ColorRefOf(TextStyleColor(&context->style)));
  const int mode = SetBkMode(dc, TRANSPARENT);
  RECT box{context->penH, context->baselineV - metrics.tmAscent, context->penH + height,
           context->baselineV + 2 * metrics.tmDescent};
  DrawText(dc, &opening, 1, &box, 0);
  box.left += distance;
  box.right += distance;
  DrawText(dc, &closing, 1, &box, 0);
  SetBkMode(dc, mode);
  SetTextColor(dc, previousColor);
}
