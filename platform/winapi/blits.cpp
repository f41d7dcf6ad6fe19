// Block transfers with ternary raster operations, rectangle fills and single pixels.
#include <algorithm>
#include <climits>
#include <cstdint>
#include <vector>

#include "platform/winapi/gdi.h"
#include "platform/winapi/gdi_internal.h"
#include "platform/winapi/metafile_recorder.h"
#include "platform/winapi/raster_operations.h"

namespace winapi {

using namespace gdi_internal;

namespace {

DcObject* Find(HDC dc) { return DeviceContexts().Find(dc); }

// Sizes are 64-bit: a rectangle's width, its right less its left, may not fit in 32 bits.
RECT DeviceRect(const DcState& state, int x, int y, std::int64_t width, std::int64_t height) {
  // The far edge saturates instead of wrapping: x 2000000000 with width 1000000000 ends at
  // 2147483647.
  auto end = [](int start, std::int64_t size) {
    return static_cast<int>(std::clamp<std::int64_t>(start + size, INT32_MIN, INT32_MAX));
  };
  const POINT a = ToDevice(state, POINT{x, y});
  const POINT b = ToDevice(state, POINT{end(x, width), end(y, height)});
  // The corners are sorted after mapping, so a negative size still gives left <= right. The
  // direction is lost here, which is why Transfer works out mirroring from the signs of the sizes.
  return RECT{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

// The DC's clip as spans over the rectangle (bitmap bounds included).
SpanSet ClippedRect(DcObject& dc, const BitmapObject& bitmap, RECT rect) {
  // Cutting to the bitmap first keeps the row and column indexes of the later pixel loops within
  // its memory.
  rect.left = std::max(rect.left, 0);
  rect.top = std::max(rect.top, 0);
  rect.right = std::min(rect.right, bitmap.width);
  rect.bottom = std::min(rect.bottom, bitmap.height);
  SpanSet spans;
  if (rect.left >= rect.right || rect.top >= rect.bottom) return spans;
  spans.AddRect(rect);
  spans.Normalize();
  if (dc.state.hasClip) return SpanSet::Combine(spans, dc.state.clip, RGN_AND);
  return spans;
}

// The pattern pixel of the brush at a device pixel; brushes in blits always paint their gaps.
struct PatternSource {
  // False when BrushInk gives no ink; Transfer then paints nothing if the operation needs a
  // pattern.
  bool present = false;
  Ink ink;

  // The pattern pixel is chosen from the device position relative to ink.origin, not to the
  // blitted rectangle, so adjoining fills continue one pattern.
  std::uint32_t At(int x, int y) const {
    if (!ink.patterned) return ink.solid;
    const int px = PatternPhase(x, ink.origin.x, ink.patternWidth);
    const int py = PatternPhase(y, ink.origin.y, ink.patternHeight);
    return ink.pattern[static_cast<std::size_t>(py * ink.patternWidth + px)];
  }
};

PatternSource PatternOf(DcObject& dc, HBRUSH brush) {
  PatternSource source;
  const int mode = dc.state.backgroundMode;
  // Lent to the DC for the BrushInk call alone; the caller's mode goes back right after.
  dc.state.backgroundMode = OPAQUE;
  source.present = BrushInk(dc, brush, &source.ink);
  dc.state.backgroundMode = mode;
  return source;
}

// Combines rows of source pixels (already in the destination's form, or null) and the pattern
// with the destination over the spans.
void Combine(BitmapObject& bitmap, const SpanSet& spans, unsigned rop3, const PatternSource& pattern,
             const std::vector<std::uint32_t>* source, RECT sourceArea) {
  const bool monochrome = bitmap.bitsPerPixel == 1;
  const int sourceWidth = sourceArea.right - sourceArea.left;
  for (const Span& s : spans.Spans()) {
    for (int y = s.top; y < s.bottom; ++y) {
      std::uint32_t* row = bitmap.Row(y);
      // The source row is reached by index from its first pixel, column sourceArea.left.
      const std::uint32_t* sourceRow =
          source ? source->data() + static_cast<std::ptrdiff_t>(y - sourceArea.top) * sourceWidth : nullptr;
      for (int x = s.x0; x < s.x1; ++x) {
        // A missing pattern or source reads as 0. Transfer lets that happen only for operations
        // whose result does not depend on the missing operand.
        const std::uint32_t p = pattern.present ? pattern.At(x, y) : 0;
        const std::uint32_t src = sourceRow ? sourceRow[x - sourceArea.left] : 0;
        // The operation may clear the bits of kOpaque, so they are set again on each result.
        std::uint32_t result = ApplyRop3(rop3, p, src, row[x]) | kOpaque;
        // A one-bit bitmap holds just black and white here: only full white stays white, and
        // 0xFFFFFE turns black.
        if (monochrome) result = (result & 0xFFFFFF) == 0xFFFFFF ? 0xFFFFFFFF : kOpaque;
        row[x] = result;
      }
    }
  }
}

// A source pixel as the destination sees it: monochrome sources take the destination's text
// colour for black and background colour for white; colour sources going into a monochrome
// bitmap become white where they equal the source's background colour, else black.
std::uint32_t Convert(std::uint32_t pixel, bool sourceMono, bool destinationMono, std::uint32_t text,
                      std::uint32_t background, std::uint32_t sourceBackground) {
  // The masks leave the top byte out, so pixels are compared by colour alone.
  if (sourceMono && !destinationMono) return (pixel & 0xFFFFFF) ? background : text;
  if (!sourceMono && destinationMono) return (pixel & 0xFFFFFF) == (sourceBackground & 0xFFFFFF) ? 0xFFFFFFFF : kOpaque;
  return pixel;
}

// A copy of colour pixels at the same size from another bitmap (the back buffer reaching the
// window) needs no conversion, scaling or read-ahead: each destination span is one row copy.
bool CopiesRowsUnchanged(unsigned rop3, const BitmapObject& source, const BitmapObject& destination, const RECT& area,
                         const RECT& sourceArea, bool mirrored) {
  // Counted in 64 bits, because a rectangle clamped at both ends of the int range is wider than an
  // int can hold.
  auto width = [](const RECT& r) { return std::int64_t{r.right} - r.left; };
  auto height = [](const RECT& r) { return std::int64_t{r.bottom} - r.top; };
  // The bitmaps must differ because CopyRows reads and writes as it goes: a scroll within one
  // bitmap would pick up rows it had already overwritten.
  return rop3 == Rop3Index(SRCCOPY) && &source != &destination && source.bitsPerPixel != 1 &&
         destination.bitsPerPixel != 1 && !mirrored && width(area) == width(sourceArea) &&
         height(area) == height(sourceArea);
}

// Source pixels outside the source bitmap leave their destination pixels alone.
void CopyRows(const BitmapObject& source, BitmapObject& destination, const SpanSet& spans, const RECT& area,
              const RECT& sourceArea) {
  // Adding dx and dy to a destination pixel gives its source pixel. With area.left 10,
  // sourceArea.left 0 and a source 50 wide, dx is -10, and the spans are cut to columns 10 to 59.
  const std::int64_t dx = static_cast<std::int64_t>(sourceArea.left) - area.left;
  const std::int64_t dy = static_cast<std::int64_t>(sourceArea.top) - area.top;
  for (const Span& s : spans.Spans()) {
    const std::int64_t x0 = std::max<std::int64_t>(s.x0, -dx);
    const std::int64_t x1 = std::min<std::int64_t>(s.x1, source.width - dx);
    if (x0 >= x1) continue;
    for (int y = s.top; y < s.bottom; ++y) {
      const std::int64_t sy = y + dy;
      if (sy < 0 || sy >= source.height) continue;
      std::copy_n(source.Row(static_cast<int>(sy)) + (x0 + dx), x1 - x0, destination.Row(y) + x0);
    }
  }
}

// The common path of the blits and fills. A missing DC or bitmap answers FALSE, while a blit that
// clipping leaves empty answers TRUE. The cheaper cases are tried first: a solid fill, a combine
// without source, a straight row copy, and last the general path, which gathers converted source
// pixels before it writes. Sizes may be negative, which mirrors.
BOOL Transfer(HDC destination, int x, int y, std::int64_t width, std::int64_t height, HDC sourceDc, int xs, int ys,
              std::int64_t sourceWidth, std::int64_t sourceHeight, DWORD rop) {
  DcObject* dst = Find(destination);
  if (dst == nullptr) return FALSE;
  // A recording DC takes the call in the caller's own coordinates and returns before a bitmap is
  // asked for; no pixel is touched.
  if (MetafileRecorder* recorder = RecorderOf(*dst)) {
    const RECT area{x, y, static_cast<int>(x + width), static_cast<int>(y + height)};
    return RecordTransfer(*recorder, *dst, area, sourceDc, xs, ys, static_cast<int>(sourceWidth),
                          static_cast<int>(sourceHeight), rop);
  }
  BitmapObject* dstBitmap = TargetBitmap(*dst);
  if (dstBitmap == nullptr) return FALSE;
  const unsigned rop3 = Rop3Index(rop);
  const RECT area = DeviceRect(dst->state, x, y, width, height);
  const SpanSet spans = ClippedRect(*dst, *dstBitmap, area);
  if (spans.Empty()) return TRUE;
  const PatternSource pattern = Rop3UsesPattern(rop3) ? PatternOf(*dst, dst->state.brush) : PatternSource{};
  // A brush without ink paints nothing, which counts as success.
  if (Rop3UsesPattern(rop3) && !pattern.present) return TRUE;
  if (!Rop3UsesSource(rop3)) {
    // With neither source nor destination in play and a single pattern colour, the result is the
    // same at each pixel. It is worked out once, with zeros for the unused operands, and painted
    // as a plain copy.
    if (!Rop3UsesDestination(rop3) && !pattern.ink.patterned) {
      // A plain fill: through the fast span painter.
      Ink ink = pattern.ink;
      ink.rop2 = R2_COPYPEN;
      ink.solid = ApplyRop3(rop3, pattern.ink.solid, 0, 0) | kOpaque;
      PaintSpans(*dst, spans, ink);
      return TRUE;
    }
    Combine(*dstBitmap, spans, rop3, pattern, nullptr, RECT{});
    return TRUE;
  }
  // Looked up only now, so that operations without a source, such as those from PatternBlit, can
  // pass a null source DC.
  DcObject* src = Find(sourceDc);
  if (src == nullptr) return FALSE;
  BitmapObject* srcBitmap = TargetBitmap(*src);
  if (srcBitmap == nullptr) return FALSE;
  const RECT sourceArea = DeviceRect(src->state, xs, ys, sourceWidth, sourceHeight);
  // Mirrored when just one of the two sizes is negative; with both at -20 the flips cancel and the
  // copy runs straight.
  const bool mirrorX = (sourceWidth < 0) != (width < 0);
  const bool mirrorY = (sourceHeight < 0) != (height < 0);
  if (CopiesRowsUnchanged(rop3, *srcBitmap, *dstBitmap, area, sourceArea, mirrorX || mirrorY)) {
    CopyRows(*srcBitmap, *dstBitmap, spans, area, sourceArea);
    return TRUE;
  }
  // Read every source pixel the destination needs first, so a blit within one bitmap (a
  // scroll) reads pixels before they are overwritten.
  const RECT box = spans.Bounds();
  // The arrays cover only the bounds of the visible spans, row by row, so an index is (row -
  // box.top) * boxWidth + (col - box.left).
  const int boxWidth = box.right - box.left;
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(boxWidth) * (box.bottom - box.top));
  // A separate mark, because a pixel value of 0 cannot tell a missing source from a real one.
  std::vector<std::uint8_t> present(pixels.size(), 0);
  const std::int64_t aw = static_cast<std::int64_t>(area.right) - area.left;
  const std::int64_t ah = static_cast<std::int64_t>(area.bottom) - area.top;
  const std::int64_t sw = static_cast<std::int64_t>(sourceArea.right) - sourceArea.left;
  const std::int64_t sh = static_cast<std::int64_t>(sourceArea.bottom) - sourceArea.top;
  // Keeps the divisions by ah and aw below from dividing by zero; an empty source rectangle draws
  // nothing.
  if (aw <= 0 || ah <= 0 || sw <= 0 || sh <= 0) return TRUE;
  const std::uint32_t text = PixelFromColor(dst->state.textColor);
  const std::uint32_t background = PixelFromColor(dst->state.backgroundColor);
  const std::uint32_t sourceBackground = PixelFromColor(src->state.backgroundColor);
  const bool sourceMono = srcBitmap->bitsPerPixel == 1;
  const bool destinationMono = dstBitmap->bitsPerPixel == 1;
  for (int row = box.top; row < box.bottom; ++row) {
    // Picks one source row by rounding down, without blending. Stretching 10 rows to 30, rows 3, 4
    // and 5 all read source row 1; shrinking 50 to 25, row 3 reads source row 6.
    std::int64_t sy = sourceArea.top + ((static_cast<std::int64_t>(row) - area.top) * sh) / ah;
    // Counts back from the far edge: in source rows 20 to 29, row 20 becomes 30 - 1 - 0 = 29.
    if (mirrorY) sy = sourceArea.bottom - 1 - (sy - sourceArea.top);
    if (sy < 0 || sy >= srcBitmap->height) continue;
    const std::uint32_t* sourceRow = srcBitmap->Row(static_cast<int>(sy));
    for (int col = box.left; col < box.right; ++col) {
      std::int64_t sx = sourceArea.left + ((static_cast<std::int64_t>(col) - area.left) * sw) / aw;
      if (mirrorX) sx = sourceArea.right - 1 - (sx - sourceArea.left);
      if (sx < 0 || sx >= srcBitmap->width) continue;
      const std::size_t at = static_cast<std::size_t>(row - box.top) * boxWidth + (col - box.left);
      pixels[at] = Convert(sourceRow[sx], sourceMono, destinationMono, text, background, sourceBackground);
      present[at] = 1;
    }
  }
  // Pixels whose source lies outside the source bitmap are left alone.
  SpanSet reachable;
  for (const Span& s : spans.Spans()) {
    for (int y = s.top; y < s.bottom; ++y) {
      // Turns the marks into runs with an exclusive end. Marks 1 1 0 1 at columns 5 to 8 add the
      // runs 5 to 7 and 8 to 9.
      int start = s.x0;
      bool in = false;
      for (int col = s.x0; col < s.x1; ++col) {
        const bool p = present[static_cast<std::size_t>(y - box.top) * boxWidth + (col - box.left)] != 0;
        if (p && !in) start = col;
        if (!p && in) reachable.Add(y, start, col);
        in = p;
      }
      // Closes a run that reaches the end of the span, which the loop itself never ends.
      if (in) reachable.Add(y, start, s.x1);
    }
  }
  // The result of SRCCOPY is the source pixel itself, already converted, so whole runs are copied
  // without Combine.
  if (rop3 == Rop3Index(SRCCOPY)) {
    // The reachable spans are one row each.
    for (const Span& s : reachable.Spans()) {
      std::copy_n(pixels.data() + static_cast<std::size_t>(s.top - box.top) * boxWidth + (s.x0 - box.left), s.x1 - s.x0,
                  dstBitmap->Row(s.top) + s.x0);
    }
    return TRUE;
  }
  // The source area is box, not sourceArea, because pixels is laid out over the destination's box.
  Combine(*dstBitmap, reachable, rop3, pattern, &pixels, box);
  return TRUE;
}

BOOL PatternBlit(HDC dc, int x, int y, std::int64_t width, std::int64_t height, DWORD rop) {
  // There is no source DC on this path, so an operation that reads one is refused before anything
  // is painted.
  if (Rop3UsesSource(Rop3Index(rop))) return FALSE;
  return Transfer(dc, x, y, width, height, nullptr, 0, 0, 0, 0, rop);
}

// A rectangle's size as a blit takes it.
std::int64_t Width(const RECT& r) { return std::int64_t{r.right} - r.left; }
std::int64_t Height(const RECT& r) { return std::int64_t{r.bottom} - r.top; }

}  // namespace

BOOL PatBlt(HDC dc, int x, int y, int width, int height, DWORD rop) { return PatternBlit(dc, x, y, width, height, rop); }

// One size serves both sides, each in its own DC's logical units, so DCs with different mappings
// can still make Transfer scale.
BOOL BitBlt(HDC destination, int x, int y, int width, int height, HDC source, int xs, int ys, DWORD rop) {
  return Transfer(destination, x, y, width, height, source, xs, ys, width, height, rop);
}

BOOL StretchBlt(HDC destination, int x, int y, int width, int height, HDC source, int xs, int ys, int sourceWidth,
                int sourceHeight, DWORD rop) {
  return Transfer(destination, x, y, width, height, source, xs, ys, sourceWidth, sourceHeight, rop);
}

int FillRect(HDC handle, const RECT* rect, HBRUSH brush) {
  DcObject* dc = Find(handle);
  if (dc == nullptr || rect == nullptr) return 0;
  // PATCOPY paints with the DC's selected brush, so the caller's brush is lent to the DC and the
  // previous one put back. If it cannot be selected, nothing is painted and the answer is 0.
  const HBRUSH previous = SelectObject(handle, brush);
  if (!previous) return 0;
  PatternBlit(handle, rect->left, rect->top, Width(*rect), Height(*rect), PATCOPY);
  SelectObject(handle, previous);
  return 1;
}

int FrameRect(HDC handle, const RECT* r, HBRUSH brush) {
  if (r == nullptr || r->right <= r->left || r->bottom <= r->top) return 0;
  // Four strips one unit thick; the corners belong to the top and bottom ones. A frame 10 wide and
  // 6 high has full rows 0 and 5, and columns 0 and 9 over rows 1 to 4.
  const RECT sides[] = {{r->left, r->top, r->right, r->top + 1},
                        {r->left, r->bottom - 1, r->right, r->bottom},
                        {r->left, r->top + 1, r->left + 1, r->bottom - 1},
                        {r->right - 1, r->top + 1, r->right, r->bottom - 1}};
  for (const RECT& side : sides) {
    // A rectangle 1 or 2 high has no room for side strips; they are skipped rather than passed on
    // with a zero or negative height.
    if (side.right > side.left && side.bottom > side.top && !FillRect(handle, &side, brush)) return 0;
  }
  return 1;
}

COLORREF SetPixel(HDC handle, int x, int y, COLORREF color) {
  DcObject* dc = Find(handle);
  BitmapObject* bitmap = dc ? TargetBitmap(*dc) : nullptr;
  if (bitmap == nullptr) return CLR_INVALID;
  const POINT p = ToDevice(dc->state, POINT{x, y});
  Ink ink = PenInk(*dc, color);
  // Replaces the DC's drawing mode, so the pixel takes the colour itself and is not mixed with
  // what lies beneath.
  ink.rop2 = R2_COPYPEN;
  // Checked after mapping, in device pixels, because both the painting and the read-back index the
  // bitmap directly.
  if (p.x < 0 || p.y < 0 || p.x >= bitmap->width || p.y >= bitmap->height) return CLR_INVALID;
  PaintSpan(*dc, *bitmap, ink, p.y, p.x, p.x + 1);
  // Read back from the bitmap, so the answer is the colour now stored there, which may differ from
  // the one asked for.
  return ColorFromPixel(bitmap->Row(p.y)[p.x]);
}

COLORREF GetPixel(HDC handle, int x, int y) {
  DcObject* dc = Find(handle);
  BitmapObject* bitmap = dc ? TargetBitmap(*dc) : nullptr;
  if (bitmap == nullptr) return CLR_INVALID;
  const POINT p = ToDevice(dc->state, POINT{x, y});
  // Only the bitmap's bounds count here; the DC's clip is not consulted, so a pixel outside it can
  // still be read.
  if (p.x < 0 || p.y < 0 || p.x >= bitmap->width || p.y >= bitmap->height) return CLR_INVALID;
  return ColorFromPixel(bitmap->Row(p.y)[p.x]);
}

}  // namespace winapi
