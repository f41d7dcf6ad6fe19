// The objects behind the stand-in's handles and the helpers its drawing files share. Only files
// of platform/winapi include this; everything else goes through gdi.h.
#pragma once

#include <array>
#include <climits>
#include <cstdint>
#include <cstddef>
#include <memory>
#include <new>
#include <vector>

#include "platform/winapi/gdi_handles.h"
#include "platform/winapi/gdi_types.h"
#include "platform/winapi/span_set.h"

namespace winapi {

namespace gdi_internal {

// Pixels are 0xFFRRGGBB, the byte order of a 32-bit DIB with the fourth byte kept at 0xFF, so
// that the same memory can be painted on by QPainter.
constexpr std::uint32_t kOpaque = 0xFF000000;
constexpr std::uint32_t PixelFromColor(COLORREF c) {
  return kOpaque | (static_cast<std::uint32_t>(GetRValue(c)) << 16) | (static_cast<std::uint32_t>(GetGValue(c)) << 8) |
         GetBValue(c);
}
constexpr COLORREF ColorFromPixel(std::uint32_t p) {
  return RGB(static_cast<std::uint8_t>(p >> 16), static_cast<std::uint8_t>(p >> 8), static_cast<std::uint8_t>(p));
}

struct PenObject {
  int style = PS_SOLID;
  int width = 0;
  COLORREF color = 0;
};

struct BrushObject {
  int style = BS_SOLID;
  COLORREF color = 0;
  int hatch = 0;
  // A pattern brush's pixels, row by row; a monochrome pattern takes the text colour for its
  // black pixels and the background colour for its white ones where it is used.
  int patternWidth = 0;
  int patternHeight = 0;
  bool monochromePattern = false;
  std::vector<std::uint32_t> pattern;
};

struct FontObject {
  LOGFONT font{};
};

// Pixel memory. A big bitmap is given huge pages where the system offers them: a shape walks its
// rows one page or more apart, and without them most rows of an outline cost an address
// translation miss before the pixel is touched.
void* AllocatePixelMemory(std::size_t bytes);
void FreePixelMemory(void* memory, std::size_t bytes) noexcept;

template <class T>
struct PixelAllocator {
  using value_type = T;
  PixelAllocator() = default;
  template <class U>
  PixelAllocator(const PixelAllocator<U>&) noexcept {}
  T* allocate(std::size_t n) {
    if (n > static_cast<std::size_t>(-1) / sizeof(T)) throw std::bad_array_new_length();
    return static_cast<T*>(AllocatePixelMemory(n * sizeof(T)));
  }
  void deallocate(T* p, std::size_t n) noexcept { FreePixelMemory(p, n * sizeof(T)); }
  friend bool operator==(const PixelAllocator&, const PixelAllocator&) { return true; }
};

struct BitmapObject {
  int width = 0;
  int height = 0;
  int bitsPerPixel = 32;  // 32, or 1 for a monochrome bitmap (kept as black and white pixels)
  std::vector<std::uint32_t, PixelAllocator<std::uint32_t>> storage;
  std::uint32_t* firstRow = nullptr;  // the top row
  std::ptrdiff_t rowStep = 0;         // pixels from one row to the next one down
  void* dibBits = nullptr;            // a DIB section's memory, as handed out
  HDC selectedInto;
  // Device pixels one logical pixel spans along each axis: above 1 for a window surface on a
  // dense screen and the buffers made compatible with it, so that what is drawn into it is drawn
  // at the screen's own resolution.
  int scale = 1;

  std::uint32_t* Row(int y) const { return firstRow + rowStep * y; }
};

struct RegionObject {
  SpanSet area;  // device pixels, as rows of spans
};

struct MappingState {
  int mode = MM_TEXT;
  // The scale of the bitmap the DC draws into (BitmapObject::scale), applied after the mapping
  // mode's own: the mapping functions neither see nor change it.
  int deviceScale = 1;
  POINT windowOrigin{0, 0};
  SIZE windowExtent{1, 1};
  POINT viewportOrigin{0, 0};
  SIZE viewportExtent{1, 1};
};

struct DcState {
  HPEN pen;
  HBRUSH brush;
  HFONT font;
  int rop2 = R2_COPYPEN;
  COLORREF backgroundColor = RGB(255, 255, 255);
  COLORREF textColor = 0;
  int backgroundMode = OPAQUE;
  int polyFillMode = ALTERNATE;
  POINT brushOrigin{0, 0};
  POINT currentPosition{0, 0};
  MappingState mapping;
  bool hasClip = false;
  SpanSet clip;  // device pixels; only read when hasClip
  // When the clip is one rectangle (the usual update rectangle), its bounds: shapes that can be
  // limited to a rectangle then skip combining their spans with the clip.
  bool clipIsRect = false;
  RECT clipRect{0, 0, 0, 0};
};

enum class DcKind { kMemory, kWindow, kPrinter };

// A printer DC's document: the Qt device its pages go to (printer_dc_qt.cpp).
struct PrinterJob;
// A metafile DC's recorder (metafile_recorder.h).
class MetafileRecorder;
int PrinterResolution(const PrinterJob& job);

struct DcObject {
  DcKind kind = DcKind::kMemory;
  HBITMAP bitmap;         // the selected bitmap (a memory DC's own 1x1 one at first)
  HBITMAP defaultBitmap;  // created with the DC, selected back when others leave
  HWND window;
  DcState state;
  std::vector<DcState> saved;
  std::shared_ptr<PrinterJob> printer;  // printer DCs only
  std::shared_ptr<MetafileRecorder> recorder;  // metafile DCs only
};

struct WindowObject {
  HBITMAP surface;
  HDC dc;  // made on the first GetDC
};

HandleTable<PenObject, GdiObjectKind::kPen>& Pens();
HandleTable<BrushObject, GdiObjectKind::kBrush>& Brushes();
HandleTable<FontObject, GdiObjectKind::kFont>& Fonts();
HandleTable<BitmapObject, GdiObjectKind::kBitmap>& Bitmaps();
HandleTable<RegionObject, GdiObjectKind::kRegion>& Regions();
HandleTable<DcObject, GdiObjectKind::kDeviceContext>& DeviceContexts();
HandleTable<WindowObject, GdiObjectKind::kWindow>& Windows();

// The DC's bitmap, or null when it has none that can be drawn on.
BitmapObject* TargetBitmap(DcObject& dc);
// Whether a stock object (never deleted, never given to a table's free list).
bool IsStockObject(HGDIOBJ object);

// Logical to device coordinates, and lengths along x. The screen's case, one to one and unscaled
// (a shift by the origins), is worked out inline: every shape drawn maps its coordinates.
POINT ToDeviceMapped(const DcState& state, POINT logical);
inline std::int32_t SaturateCoordinate(std::int64_t v) {
  return static_cast<std::int32_t>(v < INT32_MIN ? INT32_MIN : v > INT32_MAX ? INT32_MAX : v);
}
__attribute__((always_inline)) inline POINT ToDevice(const DcState& state, POINT logical) {
  const MappingState& m = state.mapping;
  if (m.mode != MM_TEXT || m.deviceScale != 1) return ToDeviceMapped(state, logical);
  return POINT{SaturateCoordinate(std::int64_t{logical.x} - m.windowOrigin.x + m.viewportOrigin.x),
               SaturateCoordinate(std::int64_t{logical.y} - m.windowOrigin.y + m.viewportOrigin.y)};
}
POINT ToLogical(const DcState& state, POINT device);
int WidthToDevice(const DcState& state, int width);
// Takes on the scale of the DC's bitmap, whenever another is selected or its state restored.
void FollowBitmapScale(DcObject* dc);
// A region's area (kept in the pixels of a DC without scale, as callers give them) in the
// device pixels of the DC.
SpanSet ScaledArea(const DcState& state, const SpanSet& area);

// What a span is painted with: a solid pixel or an 8x8-or-larger pattern anchored at the brush
// origin, through a binary raster operation. Pattern pixels outside the mask are left alone
// (the gaps of a hatch on a transparent background).
struct Ink {
  int rop2 = R2_COPYPEN;
  std::uint32_t solid = kOpaque;
  bool patterned = false;
  int patternWidth = 8;
  int patternHeight = 8;
  POINT origin{0, 0};
  std::vector<std::uint32_t> pattern;
  std::vector<std::uint8_t> mask;  // one per pattern pixel; 1: painted
  bool monochromeTarget = false;
};

// Where a device coordinate falls in a pattern of the given size anchored at origin, in wider
// arithmetic: the two may lie at opposite ends of the integer range.
inline int PatternPhase(std::int32_t coordinate, std::int32_t origin, int size) {
  const std::int64_t phase = (std::int64_t{coordinate} - origin) % size;
  return static_cast<int>(phase < 0 ? phase + size : phase);
}

Ink PenInk(const DcObject& dc, COLORREF color);
// The pixel a solid colour paints on the bitmap, as its ink's solid pixel: the colour, or on a
// monochrome bitmap the nearer of black and white. For the shapes that paint one solid colour
// straight into the bitmap they already hold, without making an ink.
std::uint32_t SolidPixel(const BitmapObject& target, COLORREF color);
// Null when the brush paints nothing (a null brush or a stale handle).
bool BrushInk(const DcObject& dc, HBRUSH brush, Ink* ink);

// Paints [x0, x1) of row y (device pixels) inside the DC's clip and bitmap.
void PaintSpan(DcObject& dc, BitmapObject& bitmap, const Ink& ink, int y, int x0, int x1);
void PaintSpans(DcObject& dc, const SpanSet& spans, const Ink& ink);

}  // namespace gdi_internal

}  // namespace winapi
