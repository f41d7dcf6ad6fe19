// Pens, brushes, fonts, bitmaps and regions: their tables, creation and deletion.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

#if defined(__linux__)
#include <sys/mman.h>
#endif

#include "platform/winapi/gdi.h"
#include "platform/winapi/gdi_internal.h"

namespace winapi {

using namespace gdi_internal;

namespace gdi_internal {

// The seven tables are function-local statics, so each is built on the first call to its accessor,
// even if that call comes from another static's initialiser. The reference returned is the same
// for the whole run, but a pointer from Find is not: a later Add to that table may grow its slot
// vector and move the objects.
HandleTable<PenObject, GdiObjectKind::kPen>& Pens() {
  static HandleTable<PenObject, GdiObjectKind::kPen> table;
  return table;
}
HandleTable<BrushObject, GdiObjectKind::kBrush>& Brushes() {
  static HandleTable<BrushObject, GdiObjectKind::kBrush> table;
  return table;
}
HandleTable<FontObject, GdiObjectKind::kFont>& Fonts() {
  static HandleTable<FontObject, GdiObjectKind::kFont> table;
  return table;
}
HandleTable<BitmapObject, GdiObjectKind::kBitmap>& Bitmaps() {
  static HandleTable<BitmapObject, GdiObjectKind::kBitmap> table;
  return table;
}
HandleTable<RegionObject, GdiObjectKind::kRegion>& Regions() {
  static HandleTable<RegionObject, GdiObjectKind::kRegion> table;
  return table;
}
HandleTable<DcObject, GdiObjectKind::kDeviceContext>& DeviceContexts() {
  static HandleTable<DcObject, GdiObjectKind::kDeviceContext> table;
  return table;
}
HandleTable<WindowObject, GdiObjectKind::kWindow>& Windows() {
  static HandleTable<WindowObject, GdiObjectKind::kWindow> table;
  return table;
}

namespace {
// 2 << 20 is 2,097,152 bytes (2 MiB). It serves as alignment, rounding unit and the threshold
// between the two allocators, so AllocatePixelMemory and FreePixelMemory must compare against the
// same value.
constexpr std::size_t kHugePage = std::size_t{2} << 20;
}  // namespace

// Requests below kHugePage come from operator new, larger ones from aligned_alloc. Failure is
// thrown as std::bad_alloc in both cases, which is what a standard container expects of its
// allocator and what AddBitmap catches.
void* AllocatePixelMemory(std::size_t bytes) {
  if (bytes < kHugePage) return ::operator new(bytes);
  // Rounds up to whole huge pages, since aligned_alloc wants a size that is a multiple of the
  // alignment. A 1920 by 1080 bitmap needs 8,294,400 bytes and gets 4 pages, 8,388,608 bytes.
  const std::size_t rounded = (bytes + kHugePage - 1) / kHugePage * kHugePage;
  // Near the top of the size_t range the addition above wraps round and gives a small result;
  // without this test a tiny block would be returned for a huge request.
  if (rounded < bytes) throw std::bad_alloc();
  void* memory = std::aligned_alloc(kHugePage, rounded);
  if (memory == nullptr) throw std::bad_alloc();
#if defined(__linux__) && defined(MADV_HUGEPAGE)
  // Only advice: where the system declines, ordinary pages serve as well.
  madvise(memory, rounded, MADV_HUGEPAGE);
#endif
  return memory;
}

// The byte count alone tells which allocator the block came from, so it must be the count given to
// AllocatePixelMemory, before rounding. PixelAllocator keeps to this by passing n * sizeof(T) both
// ways.
void FreePixelMemory(void* memory, std::size_t bytes) noexcept {
  if (bytes < kHugePage) ::operator delete(memory);
  else std::free(memory);
}

}  // namespace gdi_internal

namespace {

// How many more AddBitmap calls with valid arguments are to fail; each such call takes one off.
int FailingBitmapCreations = 0;

// Stock objects by their number; made on first use and never deleted.
struct StockObjects {
  // Indexed directly by stock number, with NULL_PEN as the highest.
  HGDIOBJ objects[NULL_PEN + 1];
  // Stock objects are ordinary entries of the brush and pen tables, so Find and GetObject work on
  // them as on any other. They also count as live: the first use of the stock raises
  // LiveGdiObjectCount by nine, six brushes and three pens.
  StockObjects() {
    const COLORREF grays[] = {RGB(255, 255, 255), RGB(192, 192, 192), RGB(128, 128, 128), RGB(64, 64, 64),
                              RGB(0, 0, 0)};
    // The stock number is also the index into grays, so the brush numbers from WHITE_BRUSH to
    // BLACK_BRUSH must run from 0 to 4 in the order of that array.
    for (int i = WHITE_BRUSH; i <= BLACK_BRUSH; ++i) {
      BrushObject brush;
      brush.color = grays[i];
      objects[i] = Brushes().Add(brush);
    }
    BrushObject nullBrush;
    nullBrush.style = BS_NULL;
    objects[NULL_BRUSH] = Brushes().Add(nullBrush);
    objects[WHITE_PEN] = Pens().Add(PenObject{PS_SOLID, 0, RGB(255, 255, 255)});
    objects[BLACK_PEN] = Pens().Add(PenObject{PS_SOLID, 0, RGB(0, 0, 0)});
    objects[NULL_PEN] = Pens().Add(PenObject{PS_NULL, 0, 0});
  }
};

StockObjects& Stock() {
  static StockObjects stock;
  return stock;
}

// Whether some device context has the object selected; only the slot of the object's kind can.
bool SelectedAnywhere(HGDIOBJ object) {
  bool selected = false;
  // Runs one predicate over every live device context. ForEach cannot stop early, so after a hit
  // the || merely skips the remaining predicates.
  auto any = [&](auto&& holds) {
    DeviceContexts().ForEach([&](HDC, DcObject& dc) { selected = selected || holds(dc); });
  };
  switch (object.kind) {
    case GdiObjectKind::kPen: any([pen = object.As<GdiObjectKind::kPen>()](const DcObject& dc) { return dc.state.pen == pen; }); break;
    case GdiObjectKind::kBrush: any([brush = object.As<GdiObjectKind::kBrush>()](const DcObject& dc) { return dc.state.brush == brush; }); break;
    case GdiObjectKind::kFont: any([font = object.As<GdiObjectKind::kFont>()](const DcObject& dc) { return dc.state.font == font; }); break;
    case GdiObjectKind::kBitmap: any([bitmap = object.As<GdiObjectKind::kBitmap>()](const DcObject& dc) { return dc.bitmap == bitmap; }); break;
    // Regions end here and count as not selected: a DC's state holds its clip as a SpanSet and
    // keeps no region handle that a deletion could leave dangling.
    default: break;
  }
  return selected;
}

// The common path of CreateBitmap, CreateCompatibleBitmap and CreateDIBSection. Each pixel takes
// 32 bits of storage even in a monochrome bitmap, rows run top first without padding, and all
// pixels start as opaque black. A null handle means a bad size or depth, a forced failure or lack
// of memory.
HBITMAP AddBitmap(int width, int height, int bitsPerPixel) {
  // Tested before the forced failures, so an invalid request does not use one up.
  if (width <= 0 || height <= 0 || (bitsPerPixel != 1 && bitsPerPixel != 32)) return nullptr;
  if (FailingBitmapCreations > 0) {
    --FailingBitmapCreations;
    return nullptr;
  }
  BitmapObject bitmap;
  bitmap.width = width;
  bitmap.height = height;
  bitmap.bitsPerPixel = bitsPerPixel;
  try {
    // The factors are widened first because an int product can overflow: 50,000 by 50,000 is
    // 2,500,000,000 pixels. A count beyond what the vector can hold throws length_error, failed
    // memory throws bad_alloc, and both become a null handle.
    bitmap.storage.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), kOpaque);
  } catch (const std::bad_alloc&) {
    return nullptr;
  } catch (const std::length_error&) {
    return nullptr;
  }
  bitmap.firstRow = bitmap.storage.data();
  bitmap.rowStep = width;
  HBITMAP handle = Bitmaps().Add(std::move(bitmap));
  // The table moved the storage; the row pointer follows it.
  BitmapObject* added = Bitmaps().Find(handle);
  added->firstRow = added->storage.data();
  return handle;
}

}  // namespace

namespace gdi_internal {

bool IsStockObject(HGDIOBJ object) {
  // The stock objects are brushes and pens, in two runs of the table.
  int first = 0, last = -1;
  if (object.kind == GdiObjectKind::kBrush) {
    first = WHITE_BRUSH;
    last = NULL_BRUSH;
  } else if (object.kind == GdiObjectKind::kPen) {
    first = WHITE_PEN;
    last = NULL_PEN;
  }
  // Kinds other than brush and pen leave last at -1 and return here, so asking about a bitmap or
  // font does not create the stock objects.
  if (first > last) return false;
  const StockObjects& stock = Stock();
  for (int i = first; i <= last; ++i) {
    if (stock.objects[i] == object) return true;
  }
  return false;
}

}  // namespace gdi_internal

HPEN CreatePen(int style, int width, COLORREF color) {
  if (style < PS_SOLID || style > PS_INSIDEFRAME) return nullptr;
  // A negative width becomes 0, and the mask keeps only the three colour bytes, so 0x01123456 is
  // stored as 0x00123456.
  return Pens().Add(PenObject{style, std::max(0, width), color & 0xFFFFFF});
}

HBRUSH CreateSolidBrush(COLORREF color) {
  BrushObject brush;
  brush.color = color & 0xFFFFFF;
  return Brushes().Add(brush);
}

HBRUSH CreateHatchBrush(int hatch, COLORREF color) {
  if (hatch < HS_HORIZONTAL || hatch > HS_DIAGCROSS) return nullptr;
  BrushObject brush;
  brush.style = BS_HATCHED;
  brush.hatch = hatch;
  brush.color = color & 0xFFFFFF;
  return Brushes().Add(brush);
}

// The brush takes a copy of the pixels, so the bitmap may be changed or deleted afterwards without
// affecting it.
HBRUSH CreatePatternBrush(HBITMAP bitmap) {
  const BitmapObject* source = Bitmaps().Find(bitmap);
  if (source == nullptr) return nullptr;
  BrushObject brush;
  brush.style = BS_PATTERN;
  brush.patternWidth = source->width;
  brush.patternHeight = source->height;
  brush.monochromePattern = source->bitsPerPixel == 1;
  brush.pattern.reserve(static_cast<std::size_t>(source->width) * source->height);
  for (int y = 0; y < source->height; ++y) {
    // Going through Row puts the pattern top row first even when the source is a bottom-up DIB
    // section.
    const std::uint32_t* row = source->Row(y);
    brush.pattern.insert(brush.pattern.end(), row, row + source->width);
  }
  return Brushes().Add(std::move(brush));
}

HBRUSH CreateBrushIndirect(const LOGBRUSH* brush) {
  if (brush == nullptr) return nullptr;
  switch (brush->lbStyle) {
    case BS_SOLID: return CreateSolidBrush(brush->lbColor);
    // This is the shared stock brush and not a new one; DeleteObject on it returns FALSE and
    // leaves it in place.
    case BS_NULL: return GetStockObject(NULL_BRUSH).As<GdiObjectKind::kBrush>();
    case BS_HATCHED: return CreateHatchBrush(static_cast<int>(brush->lbHatch), brush->lbColor);
    default: return nullptr;
  }
}

HFONT CreateFontIndirect(const LOGFONT* font) {
  if (font == nullptr) return nullptr;
  FontObject object;
  object.font = *font;
  // The caller's face name may fill the whole array without a terminator; ending it here lets
  // later readers treat it as a C string, at most LF_FACESIZE - 1 characters long.
  object.font.lfFaceName[LF_FACESIZE - 1] = '\0';
  return Fonts().Add(object);
}

HGDIOBJ GetStockObject(int object) {
  if (object < WHITE_BRUSH || object > NULL_PEN) return nullptr;
  return Stock().objects[object];
}

BOOL DeleteObject(HGDIOBJ object) {
  // A stale handle passes these tests, but its generation no longer matches the slot, so Remove
  // returns false below. Device contexts and windows convert to HGDIOBJ too and fall to the
  // default case.
  if (!object || IsStockObject(object) || SelectedAnywhere(object)) return FALSE;
  switch (object.kind) {
    case GdiObjectKind::kPen: return Pens().Remove(object.As<GdiObjectKind::kPen>());
    case GdiObjectKind::kBrush: return Brushes().Remove(object.As<GdiObjectKind::kBrush>());
    case GdiObjectKind::kFont: return Fonts().Remove(object.As<GdiObjectKind::kFont>());
    case GdiObjectKind::kBitmap: return Bitmaps().Remove(object.As<GdiObjectKind::kBitmap>());
    case GdiObjectKind::kRegion: return Regions().Remove(object.As<GdiObjectKind::kRegion>());
    default: return FALSE;
  }
}

// Sizes are in stored pixels: a bitmap made compatible with a surface of scale 2 reports twice the
// width and height it was asked for.
int GetObject(HBITMAP bitmap, int size, BITMAP* out) {
  const BitmapObject* b = Bitmaps().Find(bitmap);
  if (b == nullptr || out == nullptr || size < static_cast<int>(sizeof(BITMAP))) return 0;
  out->bmType = 0;
  out->bmWidth = b->width;
  out->bmHeight = b->height;
  // Describes the rows that GetBitmapBits writes, not the storage. A monochrome row is padded to
  // 16 bits: a width of 17 gives (32 / 16) * 2 = 4 bytes.
  out->bmWidthBytes = b->bitsPerPixel == 1 ? ((b->width + 15) / 16) * 2 : b->width * 4;
  out->bmPlanes = 1;
  out->bmBitsPixel = static_cast<std::uint16_t>(b->bitsPerPixel);
  // Null for everything but a DIB section.
  out->bmBits = b->dibBits;
  return sizeof(BITMAP);
}

int GetObject(HPEN pen, int size, LOGPEN* out) {
  const PenObject* p = Pens().Find(pen);
  if (p == nullptr || out == nullptr || size < static_cast<int>(sizeof(LOGPEN))) return 0;
  *out = LOGPEN{static_cast<unsigned>(p->style), POINT{p->width, 0}, p->color};
  return sizeof(LOGPEN);
}

int GetObject(HBRUSH brush, int size, LOGBRUSH* out) {
  const BrushObject* b = Brushes().Find(brush);
  if (b == nullptr || out == nullptr || size < static_cast<int>(sizeof(LOGBRUSH))) return 0;
  *out = LOGBRUSH{static_cast<unsigned>(b->style), b->color, static_cast<std::uintptr_t>(b->hatch)};
  return sizeof(LOGBRUSH);
}

int GetObject(HFONT font, int size, LOGFONT* out) {
  const FontObject* f = Fonts().Find(font);
  if (f == nullptr || out == nullptr || size < static_cast<int>(sizeof(LOGFONT))) return 0;
  *out = f->font;
  return sizeof(LOGFONT);
}

HBITMAP CreateBitmap(int width, int height, unsigned planes, unsigned bitsPerPixel, const void* bits) {
  if (planes != 1) return nullptr;
  HBITMAP handle = AddBitmap(width, height, static_cast<int>(bitsPerPixel));
  if (handle && bits != nullptr) {
    // The bytes that bits must hold, in the layout SetBitmapBits reads. For 10 by 3 pixels that is
    // 1 * 2 * 3 = 6 bytes in monochrome and 120 at 32 bits.
    const long size = bitsPerPixel == 1 ? ((width + 15) / 16) * 2 * height : static_cast<long>(width) * height * 4;
    SetBitmapBits(handle, static_cast<DWORD>(size), bits);
  } else if (handle && bitsPerPixel == 1) {
    BitmapObject* b = Bitmaps().Find(handle);
    std::fill(b->storage.begin(), b->storage.end(), kOpaque);
  }
  return handle;
}

// Depth and scale come from the bitmap selected into the DC. With a null or stale DC the result
// has 32 bits per pixel and scale 1.
HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height) {
  int bits = 32;
  int scale = 1;
  if (DcObject* object = DeviceContexts().Find(dc)) {
    if (const BitmapObject* selected = Bitmaps().Find(object->bitmap)) {
      bits = selected->bitsPerPixel;
      scale = std::max(1, selected->scale);
    }
  }
  // A buffer for a window on a dense screen has the window's resolution: its size is given in
  // logical pixels, as the window's is.
  const std::int64_t pixelsWide = std::int64_t{width} * scale;
  const std::int64_t pixelsHigh = std::int64_t{height} * scale;
  // The products are 64-bit so that this test sees the true size: a width of 1,000,000,000 at
  // scale 4 would not fit an int.
  if (pixelsWide > INT_MAX || pixelsHigh > INT_MAX) return nullptr;
  HBITMAP made = AddBitmap(static_cast<int>(pixelsWide), static_cast<int>(pixelsHigh), bits);
  // When AddBitmap failed, Find returns null for the null handle, and that handle is returned as
  // it is.
  if (BitmapObject* bitmap = Bitmaps().Find(made)) bitmap->scale = scale;
  return made;
}

HBITMAP CreateDIBSection(HDC, const BITMAPINFO* info, unsigned usage, void** bits, void*, DWORD) {
  // Cleared before any test, so that every failure leaves the caller with a null pointer.
  if (bits != nullptr) *bits = nullptr;
  if (info == nullptr || usage != DIB_RGB_COLORS) return nullptr;
  const BITMAPINFOHEADER& header = info->bmiHeader;
  if (header.biBitCount != 32 || header.biPlanes != 1 || header.biCompression != BI_RGB || header.biHeight == 0) {
    return nullptr;
  }
  const int height = header.biHeight < 0 ? -header.biHeight : header.biHeight;
  HBITMAP handle = AddBitmap(header.biWidth, height, 32);
  if (!handle) return nullptr;
  BitmapObject* b = Bitmaps().Find(handle);
  // Points into the storage vector's own buffer, so it holds only while the bitmap lives and its
  // storage is not resized. Growth of the bitmap table does no harm, since moving a vector keeps
  // its buffer.
  b->dibBits = b->storage.data();
  // For 4 by 3 pixels firstRow becomes data + 8 and rowStep -4, so Row(2), the bottom row, is data
  // + 0. A negative height keeps the top-first layout set by AddBitmap.
  if (header.biHeight > 0) {
    // Bottom-up: the top row is the last in memory.
    b->firstRow = b->storage.data() + static_cast<std::ptrdiff_t>(height - 1) * b->width;
    b->rowStep = -b->width;
  }
  if (bits != nullptr) *bits = b->dibBits;
  return handle;
}

// Copies whole rows, top row first, and stops before one that would pass size; the result is the
// number of bytes written.
long GetBitmapBits(HBITMAP bitmap, long size, void* bits) {
  const BitmapObject* b = Bitmaps().Find(bitmap);
  if (b == nullptr || bits == nullptr) return 0;
  auto* out = static_cast<std::uint8_t*>(bits);
  long written = 0;
  if (b->bitsPerPixel == 1) {
    const int rowBytes = ((b->width + 15) / 16) * 2;
    for (int y = 0; y < b->height && written + rowBytes <= size; ++y) {
      // Clears the padding bits too, and lets the loop below only set bits.
      std::memset(out + written, 0, static_cast<std::size_t>(rowBytes));
      for (int x = 0; x < b->width; ++x) {
        // The leftmost pixel is the highest bit: x = 10 is bit 0x80 >> 2 = 0x20 of byte 1. Any
        // colour but black gives a set bit.
        if ((b->Row(y)[x] & 0xFFFFFF) != 0) out[written + x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
      }
      written += rowBytes;
    }
  } else {
    for (int y = 0; y < b->height && written + b->width * 4 <= size; ++y) {
      std::memcpy(out + written, b->Row(y), static_cast<std::size_t>(b->width) * 4);
      written += b->width * 4;
    }
  }
  return written;
}

// The reverse of GetBitmapBits, with the same row layout. Rows that size does not fully cover keep
// their old pixels, and the result is the number of bytes used.
long SetBitmapBits(HBITMAP bitmap, DWORD size, const void* bits) {
  BitmapObject* b = Bitmaps().Find(bitmap);
  if (b == nullptr || bits == nullptr) return 0;
  const auto* in = static_cast<const std::uint8_t*>(bits);
  long read = 0;
  if (b->bitsPerPixel == 1) {
    const int rowBytes = ((b->width + 15) / 16) * 2;
    for (int y = 0; y < b->height && read + rowBytes <= static_cast<long>(size); ++y) {
      for (int x = 0; x < b->width; ++x) {
        const bool set = (in[read + x / 8] & (0x80 >> (x % 8))) != 0;
        b->Row(y)[x] = set ? 0xFFFFFFFF : kOpaque;
      }
      read += rowBytes;
    }
  } else {
    for (int y = 0; y < b->height && read + b->width * 4 <= static_cast<long>(size); ++y) {
      std::uint32_t* row = b->Row(y);
      std::memcpy(row, in + read, static_cast<std::size_t>(b->width) * 4);
      // The caller's fourth byte may hold anything; setting it to 0xFF keeps the pixels opaque, so
      // 0x00123456 is stored as 0xFF123456.
      for (int x = 0; x < b->width; ++x) row[x] |= kOpaque;
      read += b->width * 4;
    }
  }
  return read;
}

// Replaces what is left of an earlier count instead of adding to it; a negative count means none.
void FailBitmapCreations(int count) { FailingBitmapCreations = std::max(0, count); }

// Windows are not in the sum themselves, but their surface bitmaps and DCs are counted in the
// tables of those kinds.
std::size_t LiveGdiObjectCount() {
  return Pens().LiveCount() + Brushes().LiveCount() + Fonts().LiveCount() + Bitmaps().LiveCount() +
         Regions().LiveCount() + DeviceContexts().LiveCount();
}

}  // namespace winapi
