// Playing an enhanced metafile into a rectangle of a DC: the records this program writes, and
// those of other programs that draw with the same calls, become the stand-in's drawing calls
// with every coordinate taken through the metafile's own mapping and from its frame onto the
// rectangle. Records of other kinds are passed over; the outline of the file is read as the
// paste check reads it (metafile_checks.h), and a record that does not fit ends the playing.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "core/foundation/little_endian.h"
#include "platform/winapi/character_sets.h"
#include "platform/winapi/enhanced_metafile_records.h"
#include "platform/winapi/font_faces_qt.h"
#include "platform/winapi/gdi.h"
#include "platform/winapi/gdi_internal.h"
#include "platform/winapi/metafile_checks.h"
#include "platform/winapi/metafiles.h"
#include "platform/winapi/text_out.h"

namespace winapi {

using namespace gdi_internal;

namespace {

constexpr std::uint32_t kStockFlag = 0x80000000;
constexpr std::uint32_t kMostObjects = 4096;
constexpr std::uint32_t kFontRecordSize = 104;
constexpr int kLongestLength = 2000;
// The tallest font a picture may ask for, in the target's pixels: every face is kept with masks
// of its glyphs, and one of this size already takes megabytes a glyph.
constexpr int kTallestFont = 1000;
// What one play may allocate in all: bitmaps, point lists, saved states and the glyph masks its
// text may need (a cell's square a character). Its text may need no more masks than the font
// cache holds, so that a play's glyphs are rendered once and drawn from the cache next time.
// Records that would go beyond either are passed over.
constexpr std::uint64_t kPlayBudgetBytes = std::uint64_t{256} << 20;
constexpr std::uint64_t kPlayGlyphBytes = kMostFontFaceBytes;

using Mapping = gdi_internal::MappingState;

class Player {
 public:
  Player(HDC dc, const std::uint8_t* bits, std::uint32_t size, const EnhancedMetafileHeader& header, const RECT& rect)
      : dc_(dc), bits_(bits), size_(size), header_(header) {
    // The frame (hundredths of a millimetre) in the reference device's pixels.
    const double perMmX = static_cast<double>(header.devicePixels[0]) / std::max(1, header.deviceMillimetres[0]);
    const double perMmY = static_cast<double>(header.devicePixels[1]) / std::max(1, header.deviceMillimetres[1]);
    const double left = header.frame[0] * perMmX / 100, top = header.frame[1] * perMmY / 100;
    const double right = (header.frame[2] + 1.0) * perMmX / 100, bottom = (header.frame[3] + 1.0) * perMmY / 100;
    scaleX_ = (rect.right - rect.left) / std::max(1e-9, right - left);
    scaleY_ = (rect.bottom - rect.top) / std::max(1e-9, bottom - top);
    offsetX_ = rect.left - left * scaleX_;
    offsetY_ = rect.top - top * scaleY_;
  }

  // Playing ends with the DC's state as it was before (its own pen, brush and font selected), so
  // that none of the picture's objects is selected any more and all of them can go.
  ~Player() {
    for (HGDIOBJ object : objects_) {
      if (object) DeleteObject(object);
    }
    for (HGDIOBJ object : retired_) DeleteObject(object);
  }

  bool Play() {
    const int level = SaveDC(dc_);
    const bool ended = WalkEnhancedMetafileRecords(bits_, size_, header_,
                                                   [this](std::uint32_t type, const std::uint8_t* record, std::uint32_t length) {
                                                     record_ = record;
                                                     length_ = length;
                                                     Record(type);
                                                   });
    RestoreDC(dc_, level);
    return ended;
  }

 private:
  std::uint32_t U32(std::size_t at) const { return at + 4 <= length_ ? GetLittleU32(record_ + at) : 0; }
  std::int32_t I32(std::size_t at) const { return static_cast<std::int32_t>(U32(at)); }
  std::int16_t I16(std::size_t at) const {
    return at + 2 <= length_ ? static_cast<std::int16_t>(GetLittleU16(record_ + at)) : 0;
  }

  // Logical units of the metafile to pixels of the target.
  // Coordinates come from outside: the arithmetic is done in doubles, never in 32 bits.
  POINT Map(std::int64_t x, std::int64_t y) const {
    const Mapping& m = mapping_;
    double dx = static_cast<double>(x) - m.windowOrigin.x, dy = static_cast<double>(y) - m.windowOrigin.y;
    if (m.mode == MM_ANISOTROPIC || m.mode == MM_ISOTROPIC) {
      dx = dx * m.viewportExtent.cx / (m.windowExtent.cx != 0 ? m.windowExtent.cx : 1);
      dy = dy * m.viewportExtent.cy / (m.windowExtent.cy != 0 ? m.windowExtent.cy : 1);
    }
    const double px = (dx + m.viewportOrigin.x) * scaleX_ + offsetX_;
    const double py = (dy + m.viewportOrigin.y) * scaleY_ + offsetY_;
    return POINT{static_cast<std::int32_t>(std::clamp(std::floor(px + 0.5), -1e9, 1e9)),
                 static_cast<std::int32_t>(std::clamp(std::floor(py + 0.5), -1e9, 1e9))};
  }
  // A length along x, kept to what a pen or a font can sensibly be.
  int MapLength(std::int32_t length) const {
    const POINT a = Map(0, 0), b = Map(length, 0);
    return std::min(std::abs(b.x - a.x), kLongestLength);
  }
  // Takes bytes from the play's budget; false, taking nothing, when they are not left.
  bool Spend(std::uint64_t bytes) {
    if (bytes > kPlayBudgetBytes - spent_) return false;
    spent_ += bytes;
    return true;
  }
  bool SpendOnGlyphs(std::uint64_t bytes) {
    if (bytes > kPlayGlyphBytes - spentOnGlyphs_ || !Spend(bytes)) return false;
    spentOnGlyphs_ += bytes;
    return true;
  }
  RECT MapRect(std::size_t at) const {
    const POINT a = Map(I32(at), I32(at + 4)), b = Map(I32(at + 8), I32(at + 12));
    return RECT{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
  }

  void Store(std::uint32_t index, HGDIOBJ object) {
    if (index == 0 || index >= kMostObjects || !object) {
      if (object) DeleteObject(object);
      return;
    }
    if (objects_.size() <= index) objects_.resize(index + 1);
    Retire(objects_[index]);
    objects_[index] = object;
  }

  // An object the picture no longer names goes at once, or, while it is selected and in use, as
  // soon as something else takes its place (at the latest when playing ends).
  void Retire(HGDIOBJ object) {
    if (object && !DeleteObject(object) && !IsStockObject(object)) retired_.push_back(object);
  }
  void DeleteDeselected() {
    std::erase_if(retired_, [](HGDIOBJ object) { return DeleteObject(object) != FALSE; });
  }

  std::vector<POINT> Points(std::size_t countAt, bool small) {
    const std::uint32_t count = U32(countAt);
    const std::size_t each = small ? 4 : 8;
    std::vector<POINT> points;
    if (countAt + 4 + std::uint64_t{count} * each > length_ || !Spend(std::uint64_t{count} * sizeof(POINT))) {
      return points;
    }
    points.reserve(count);
    for (std::uint32_t i = 0; i < count; ++i) {
      const std::size_t at = countAt + 4 + i * each;
      points.push_back(small ? Map(I16(at), I16(at + 2)) : Map(I32(at), I32(at + 4)));
    }
    return points;
  }

  void StretchBits() {
    const std::uint32_t bmiAt = U32(48), bmiSize = U32(52), bitsAt = U32(56), bitsSize = U32(60);
    if (bmiSize < 40 || std::uint64_t{bmiAt} + 40 > length_ || std::uint64_t{bitsAt} + bitsSize > length_) return;
    const std::int32_t width = I32(bmiAt + 4), height = I32(bmiAt + 8);
    const int depth = GetLittleU16(record_ + bmiAt + 14);
    if (width <= 0 || height == 0 || width > 30000 || height > 30000 || height < -30000 || (depth != 32 && depth != 24) ||
        U32(bmiAt + 16) != BI_RGB) {
      return;
    }
    const std::int32_t rows = std::abs(height);
    const std::uint64_t rowBytes = (std::uint64_t(width) * depth + 31) / 32 * 4;
    if (rowBytes * rows > bitsSize || !Spend(std::uint64_t(width) * rows * 4)) return;
    BITMAPINFO info{};
    info.bmiHeader.biSize = 40;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -rows;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* pixels = nullptr;
    HBITMAP section = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &pixels, nullptr, 0);
    if (!section || pixels == nullptr) {
      if (section) DeleteObject(section);
      return;
    }
    auto* out = static_cast<std::uint32_t*>(pixels);
    for (std::int32_t y = 0; y < rows; ++y) {
      const std::uint8_t* row = record_ + bitsAt + rowBytes * static_cast<std::uint64_t>(height > 0 ? rows - 1 - y : y);
      for (std::int32_t x = 0; x < width; ++x) {
        const std::uint8_t* p = row + x * (depth / 8);
        out[static_cast<std::size_t>(y) * width + x] = 0xFF000000u | std::uint32_t{p[2]} << 16 | std::uint32_t{p[1]} << 8 | p[0];
      }
    }
    HDC memory = CreateCompatibleDC(nullptr);
    if (memory) {
      const HBITMAP old = SelectObject(memory, section);
      const POINT a = Map(I32(24), I32(28));
      const POINT b = Map(std::int64_t{I32(24)} + I32(72), std::int64_t{I32(28)} + I32(76));
      StretchBlt(dc_, a.x, a.y, b.x - a.x, b.y - a.y, memory, I32(32), I32(36), I32(40), I32(44), U32(68));
      SelectObject(memory, old);
      DeleteDC(memory);
    }
    DeleteObject(section);
  }

  // What a saved state of the DC holds: its fields and the spans of its clip.
  std::uint64_t SavedStateBytes() const {
    const DcObject* dc = DeviceContexts().Find(dc_);
    return sizeof(DcState) + sizeof(Mapping) + (dc != nullptr ? dc->state.clip.Spans().size() * sizeof(Span) : 0);
  }

  void Text() {
    const std::uint32_t count = U32(44), stringAt = U32(48);
    if (count == 0 || std::uint64_t{stringAt} + 2ull * count > length_) return;
    TEXTMETRIC metrics{};
    if (!GetTextMetrics(dc_, &metrics)) return;
    // The caller's own font may be of any size: the square is taken of a height kept to 2^20.
    const std::uint64_t cell = static_cast<std::uint64_t>(std::clamp(metrics.tmHeight, 1, 1 << 20));
    const std::uint64_t each = cell * cell * 4;
    if (count > kPlayGlyphBytes / each || !SpendOnGlyphs(each * count)) return;
    std::string text;
    for (std::uint32_t i = 0; i < count; ++i) {
      const std::int32_t byte = UnicodeToCp1252(GetLittleU16(record_ + stringAt + 2 * i));
      text.push_back(static_cast<char>(byte >= 0 ? byte : '?'));
    }
    const POINT at = Map(I32(36), I32(40));
    TextOut(dc_, at.x, at.y, text.data(), static_cast<int>(text.size()));
  }

  void Record(std::uint32_t type) {
    switch (type) {
      case kEmrSetMapMode: mapping_.mode = I32(8); break;
      case kEmrSetWindowExtEx: mapping_.windowExtent = SIZE{I32(8), I32(12)}; break;
      case kEmrSetWindowOrgEx: mapping_.windowOrigin = POINT{I32(8), I32(12)}; break;
      case kEmrSetViewportExtEx: mapping_.viewportExtent = SIZE{I32(8), I32(12)}; break;
      case kEmrSetViewportOrgEx: mapping_.viewportOrigin = POINT{I32(8), I32(12)}; break;
      case kEmrSaveDc:
        if (!Spend(SavedStateBytes())) break;
        saved_.push_back(mapping_);
        SaveDC(dc_);
        break;
      case kEmrRestoreDc:
        if (!saved_.empty()) {
          mapping_ = saved_.back();
          saved_.pop_back();
          RestoreDC(dc_, -1);
        }
        break;
      case kEmrIntersectClipRect: {
        const RECT r = MapRect(8);
        IntersectClipRect(dc_, r.left, r.top, r.right, r.bottom);
        break;
      }
      case kEmrSetRop2: SetROP2(dc_, I32(8)); break;
      case kEmrSetBkMode: SetBkMode(dc_, I32(8)); break;
      case kEmrSetPolyFillMode: SetPolyFillMode(dc_, I32(8)); break;
      case kEmrSetTextColor: SetTextColor(dc_, U32(8)); break;
      case kEmrSetBkColor: SetBkColor(dc_, U32(8)); break;
      case kEmrCreatePen: Store(U32(8), CreatePen(I32(12), MapLength(I32(16)), U32(24))); break;
      case kEmrCreateBrushIndirect: {
        const LOGBRUSH brush{U32(12), U32(16), U32(20)};
        Store(U32(8), CreateBrushIndirect(&brush));
        break;
      }
      case kEmrExtCreateFontIndirectW: {
        if (length_ < kFontRecordSize) break;
        LOGFONT font{};
        // A height of the least int has no negative: it is taken as the largest.
        const std::int32_t height = I32(12);
        const int pixels = std::min(MapLength(height == INT32_MIN ? INT32_MAX : std::abs(height)), kTallestFont);
        font.lfHeight = height < 0 ? -pixels : pixels;
        font.lfWeight = I32(28);
        font.lfItalic = record_[32];
        font.lfUnderline = record_[33];
        font.lfCharSet = record_[35];
        for (int i = 0; i < LF_FACESIZE - 1; ++i) {
          const std::int32_t byte = UnicodeToCp1252(GetLittleU16(record_ + 40 + 2 * i));
          font.lfFaceName[i] = static_cast<char>(byte > 0 ? byte : 0);
          if (byte <= 0) break;
        }
        Store(U32(8), CreateFontIndirect(&font));
        break;
      }
      case kEmrSelectObject: {
        const std::uint32_t index = U32(8);
        if ((index & kStockFlag) != 0) {
          if (HGDIOBJ stock = GetStockObject(static_cast<int>(index & ~kStockFlag))) SelectObject(dc_, stock);
        } else if (index < objects_.size() && objects_[index]) {
          SelectObject(dc_, objects_[index]);
        }
        if (!retired_.empty()) DeleteDeselected();
        break;
      }
      case kEmrDeleteObject: {
        const std::uint32_t index = U32(8);
        if (index < objects_.size() && objects_[index]) {
          Retire(objects_[index]);
          objects_[index] = nullptr;
        }
        break;
      }
      case kEmrMoveToEx: {
        const POINT p = Map(I32(8), I32(12));
        MoveToEx(dc_, p.x, p.y, nullptr);
        break;
      }
      case kEmrLineTo: {
        const POINT p = Map(I32(8), I32(12));
        LineTo(dc_, p.x, p.y);
        break;
      }
      case kEmrPolyline16:
      case kEmrPolygon16:
      case kEmrPolyline:
      case kEmrPolygon: {
        const std::vector<POINT> points = Points(24, type == kEmrPolyline16 || type == kEmrPolygon16);
        if (points.size() < 2) break;
        if (type == kEmrPolygon16 || type == kEmrPolygon) {
          Polygon(dc_, points.data(), static_cast<int>(points.size()));
        } else {
          Polyline(dc_, points.data(), static_cast<int>(points.size()));
        }
        break;
      }
      case kEmrRectangle:
      case kEmrEllipse: {
        const RECT r = MapRect(8);
        if (type == kEmrRectangle) {
          Rectangle(dc_, r.left, r.top, r.right, r.bottom);
        } else {
          Ellipse(dc_, r.left, r.top, r.right, r.bottom);
        }
        break;
      }
      case kEmrArc:
      case kEmrChord:
      case kEmrPie: {
        const RECT r = MapRect(8);
        const POINT s = Map(I32(24), I32(28)), e = Map(I32(32), I32(36));
        auto shape = type == kEmrArc ? Arc : type == kEmrChord ? Chord : Pie;
        shape(dc_, r.left, r.top, r.right, r.bottom, s.x, s.y, e.x, e.y);
        break;
      }
      case kEmrBitBlt:
        if (U32(88) == 0) {  // no source bitmap
          const POINT a = Map(I32(24), I32(28));
          const POINT b = Map(std::int64_t{I32(24)} + I32(32), std::int64_t{I32(28)} + I32(36));
          PatBlt(dc_, a.x, a.y, b.x - a.x, b.y - a.y, U32(40));
        }
        break;
      case kEmrStretchDiBits: StretchBits(); break;
      case kEmrExtTextOutW: Text(); break;
      default: break;
    }
  }

  HDC dc_;
  const std::uint8_t* bits_;
  std::uint32_t size_;
  EnhancedMetafileHeader header_;
  const std::uint8_t* record_ = nullptr;
  std::uint32_t length_ = 0;
  double scaleX_ = 1, scaleY_ = 1, offsetX_ = 0, offsetY_ = 0;
  Mapping mapping_;
  std::vector<Mapping> saved_;
  std::uint64_t spent_ = 0;
  std::uint64_t spentOnGlyphs_ = 0;
  std::vector<HGDIOBJ> objects_;
  // Objects taken out of the table while selected: at most one of each kind.
  std::vector<HGDIOBJ> retired_;
};

}  // namespace

BOOL PlayEnhMetaFileBits(HDC dc, const std::uint8_t* bits, unsigned size, const RECT* rect) {
  EnhancedMetafileHeader header{};
  if (rect == nullptr || !ReadEnhancedMetafileHeader(bits, size, &header)) return FALSE;
  Player player(dc, bits, size, header, *rect);
  return player.Play() ? TRUE : FALSE;
}

}  // namespace winapi
