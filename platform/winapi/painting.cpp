// Painting spans of pixels with a pen's colour or a brush, through a binary raster operation,
// inside the clip of the device context.
#include <algorithm>

#include "platform/winapi/gdi.h"
#include "platform/winapi/gdi_internal.h"
#include "platform/winapi/raster_operations.h"

namespace winapi {

namespace gdi_internal {

namespace {

// The 8x8 hatches, one byte a row, bit 7 the leftmost pixel; set bits take the hatch colour.
constexpr std::uint8_t kHatches[6][8] = {
    /* HS_HORIZONTAL */ {0xFF, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00},
    /* HS_VERTICAL   */ {0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80},
    /* HS_FDIAGONAL  */ {0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01},
    /* HS_BDIAGONAL  */ {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80},
    /* HS_CROSS      */ {0xFF, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80},
    /* HS_DIAGCROSS  */ {0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81},
};

bool IsMonochromeTarget(const DcObject& dc) {
  const BitmapObject* b = Bitmaps().Find(dc.bitmap);
  return b != nullptr && b->bitsPerPixel == 1;
}

// A colour drawn on a monochrome bitmap becomes black or white, whichever is nearer.
std::uint32_t ForTarget(std::uint32_t pixel, bool monochrome) {
  if (!monochrome) return pixel;
  const int sum = static_cast<int>((pixel >> 16) & 0xFF) + static_cast<int>((pixel >> 8) & 0xFF) +
                  static_cast<int>(pixel & 0xFF);
  return sum >= 384 ? 0xFFFFFFFF : kOpaque;
}

template <class Combine>
void PaintRun(std::uint32_t* row, int x0, int x1, const Ink& ink, int y, Combine combine) {
  if (!ink.patterned) {
    // A local copy: the pixels written could otherwise alias the ink's colour.
    const std::uint32_t solid = ink.solid;
    for (int x = x0; x < x1; ++x) row[x] = combine(solid, row[x]) | kOpaque;
    return;
  }
  const int pw = ink.patternWidth;
  const int ph = ink.patternHeight;
  const int py = PatternPhase(y, ink.origin.y, ph);
  const std::uint32_t* patternRow = ink.pattern.data() + static_cast<std::ptrdiff_t>(py) * pw;
  const std::uint8_t* maskRow = ink.mask.data() + static_cast<std::ptrdiff_t>(py) * pw;
  int px = PatternPhase(x0, ink.origin.x, pw);
  for (int x = x0; x < x1; ++x) {
    if (maskRow[px]) row[x] = combine(patternRow[px], row[x]) | kOpaque;
    if (++px == pw) px = 0;
  }
}

void PaintRunWithRop(std::uint32_t* row, int x0, int x1, const Ink& ink, int y) {
  WithRop2(ink.rop2, [&](auto combine) { PaintRun(row, x0, x1, ink, y, combine); });
}

// Outlines touch a new row for every few pixels: asking for the rows a few spans ahead lets
// their memory arrive while the current ones are painted.
constexpr std::size_t kPrefetchAhead = 8;

void Prefetch(const BitmapObject& bitmap, const std::vector<Span>& spans, std::size_t i) {
  if (i + kPrefetchAhead >= spans.size()) return;
  const Span& next = spans[i + kPrefetchAhead];
  if (next.top >= 0 && next.top < bitmap.height && next.x0 >= 0 && next.x0 < bitmap.width) {
    __builtin_prefetch(bitmap.Row(next.top) + next.x0, 1);
  }
}

// The rows of a span that lie in the bitmap, as [*first, *end).
bool RowsInBitmap(const BitmapObject& bitmap, const Span& s, int* first, int* end) {
  *first = std::max(s.top, 0);
  *end = std::min(s.bottom, bitmap.height);
  return *first < *end;
}

// Unclipped spans of one colour: the operation is chosen once for all of them.
void PaintSolidSpans(BitmapObject& bitmap, const std::vector<Span>& spans, const Ink& ink) {
  const std::uint32_t solid = ink.solid;
  WithRop2(ink.rop2, [&](auto combine) {
    for (std::size_t i = 0; i < spans.size(); ++i) {
      Prefetch(bitmap, spans, i);
      const Span& s = spans[i];
      int first = 0, end = 0;
      if (!RowsInBitmap(bitmap, s, &first, &end)) continue;
      const int x0 = std::max(s.x0, 0);
      const int x1 = std::min(s.x1, bitmap.width);
      for (int y = first; y < end; ++y) {
        std::uint32_t* row = bitmap.Row(y);
        for (int x = x0; x < x1; ++x) row[x] = combine(solid, row[x]) | kOpaque;
      }
    }
  });
}

}  // namespace

Ink PenInk(const DcObject& dc, COLORREF color) {
  Ink ink;
  ink.rop2 = dc.state.rop2;
  ink.monochromeTarget = IsMonochromeTarget(dc);
  ink.solid = ForTarget(PixelFromColor(color), ink.monochromeTarget);
  return ink;
}

std::uint32_t SolidPixel(const BitmapObject& target, COLORREF color) {
  return ForTarget(PixelFromColor(color), target.bitsPerPixel == 1);
}

bool BrushInk(const DcObject& dc, HBRUSH handle, Ink* ink) {
  const BrushObject* brush = Brushes().Find(handle);
  if (brush == nullptr || brush->style == BS_NULL) return false;
  *ink = PenInk(dc, brush->color);
  if (brush->style == BS_SOLID) return true;
  ink->patterned = true;
  ink->origin = dc.state.brushOrigin;
  const std::uint32_t background = ForTarget(PixelFromColor(dc.state.backgroundColor), ink->monochromeTarget);
  if (brush->style == BS_HATCHED) {
    ink->patternWidth = ink->patternHeight = 8;
    ink->pattern.resize(64);
    ink->mask.resize(64);
    const bool opaque = dc.state.backgroundMode == OPAQUE;
    for (int y = 0; y < 8; ++y) {
      for (int x = 0; x < 8; ++x) {
        const bool hatch = (kHatches[brush->hatch][y] & (0x80 >> x)) != 0;
        ink->pattern[y * 8 + x] = hatch ? ink->solid : background;
        ink->mask[y * 8 + x] = hatch || opaque ? 1 : 0;
      }
    }
    return true;
  }
  ink->patternWidth = brush->patternWidth;
  ink->patternHeight = brush->patternHeight;
  ink->pattern = brush->pattern;
  ink->mask.assign(brush->pattern.size(), 1);
  if (brush->monochromePattern) {
    const std::uint32_t text = ForTarget(PixelFromColor(dc.state.textColor), ink->monochromeTarget);
    for (std::uint32_t& p : ink->pattern) p = (p & 0xFFFFFF) != 0 ? background : text;
  } else {
    for (std::uint32_t& p : ink->pattern) p = ForTarget(p, ink->monochromeTarget);
  }
  return true;
}

void PaintSpan(DcObject& dc, BitmapObject& bitmap, const Ink& ink, int y, int x0, int x1) {
  if (y < 0 || y >= bitmap.height) return;
  x0 = std::max(x0, 0);
  x1 = std::min(x1, bitmap.width);
  if (x0 >= x1) return;
  std::uint32_t* row = bitmap.Row(y);
  if (!dc.state.hasClip) {
    PaintRunWithRop(row, x0, x1, ink, y);
    return;
  }
  for (const Span& clip : dc.state.clip.RowSpans(y)) {
    const int a = std::max(x0, clip.x0);
    const int b = std::min(x1, clip.x1);
    if (a < b) PaintRunWithRop(row, a, b, ink, y);
  }
}

void PaintSpans(DcObject& dc, const SpanSet& spans, const Ink& ink) {
  BitmapObject* bitmap = TargetBitmap(dc);
  if (bitmap == nullptr) return;
  const std::vector<Span>& all = spans.Spans();
  if (!dc.state.hasClip && !ink.patterned) {
    PaintSolidSpans(*bitmap, all, ink);
    return;
  }
  for (std::size_t i = 0; i < all.size(); ++i) {
    Prefetch(*bitmap, all, i);
    int first = 0, end = 0;
    if (!RowsInBitmap(*bitmap, all[i], &first, &end)) continue;
    for (int y = first; y < end; ++y) PaintSpan(dc, *bitmap, ink, y, all[i].x0, all[i].x1);
  }
}

}  // namespace gdi_internal

}  // namespace winapi
