/*
 * Builds an enhanced metafile in memory as one run of little records behind a header. The
 * constructor writes the header with zeros where totals are not yet known, and each later drawing
 * or state call appends one record, opened by Begin and closed by End, which fills in its length
 * and counts it. Calls that paint also pass their bounds to Grow, which gathers them for the
 * header. Finish must come last: it appends the end record, patches the totals into the header and
 * gives the buffer away.
 */
#include "platform/winapi/enhanced_metafile_writer.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "platform/winapi/character_sets.h"
#include "platform/winapi/enhanced_metafile_records.h"
#include "platform/winapi/metafile_bytes.h"

namespace winapi {

namespace gdi_internal {
namespace {


constexpr std::uint32_t kSignature = 0x464D4520;  // " EMF"
constexpr std::uint32_t kVersion = 0x00010000;
// Also the offset of the description, which directly follows the fixed fields. A field added to
// the header moves this value and the offsets patched in Finish.
constexpr std::uint32_t kHeaderFixedSize = 108;
constexpr std::uint32_t kCompatibleGraphicsMode = 1;
constexpr std::uint32_t kTextClipped = 0x0004;

// Indexed by the numeric value of MetafileMode in SetMode, so the order must stay that of the
// enumeration.
constexpr std::uint32_t kModeRecords[] = {kEmrSetMapMode, kEmrSetRop2, kEmrSetBkMode, kEmrSetPolyFillMode,
                                          kEmrSetBkColor, kEmrSetTextColor};

// True when each coordinate survives being stored as a signed 16-bit value; a single 32768 makes
// it false. An empty run fits.
bool FitsIn16(const POINT* points, int count) {
  return std::all_of(points, points + count, [](const POINT& p) {
    return p.x >= -32768 && p.x <= 32767 && p.y >= -32768 && p.y <= 32767;
  });
}

class EnhancedMetafileWriter final : public MetafileSink {
 public:
  EnhancedMetafileWriter(const RECT& frame, const MetafileReference& reference, const char* description)
      : frame_(frame), reference_(reference) {
    // A null description is treated like an empty one: length and offset are both written as 0.
    const std::size_t length = description != nullptr ? std::strlen(description) : 0;
    out_.U32(kEmrHeader);
    out_.U32(0);  // size, below
    out_.Rect(RECT{0, 0, -1, -1});
    out_.Rect(frame_);
    out_.U32(kSignature);
    out_.U32(kVersion);
    out_.U32(0);  // bytes
    out_.U32(0);  // records
    out_.U16(0);  // handles
    out_.U16(0);
    // Counted in 16-bit characters, with both terminators: "abc" gives 5, which is 10 bytes, so
    // the header ends at 118 and is padded to 120.
    out_.U32(length > 0 ? static_cast<std::uint32_t>(length + 2) : 0);
    out_.U32(length > 0 ? kHeaderFixedSize : 0);
    out_.U32(0);  // palette entries
    out_.I32(reference_.horizontalPixels);
    out_.I32(reference_.verticalPixels);
    out_.I32(reference_.horizontalMillimetres);
    out_.I32(reference_.verticalMillimetres);
    out_.U32(0);  // pixel format
    out_.U32(0);
    out_.U32(0);  // no OpenGL
    // The same size again in micrometres: 320 mm becomes 320000.
    out_.I32(reference_.horizontalMillimetres * 1000);
    out_.I32(reference_.verticalMillimetres * 1000);
    // The description: the name then an empty string, both ended by a zero character.
    for (std::size_t i = 0; i < length; ++i) out_.U16(static_cast<std::uint8_t>(description[i]));
    if (length > 0) {
      out_.U16(0);
      out_.U16(0);
    }
    out_.PadTo(4);
    // Patched only after the padding, since the header's size includes the description and its
    // fill bytes.
    out_.PatchU32(4, static_cast<std::uint32_t>(out_.Size()));
    // The header counts as a record but does not pass through End.
    records_ = 1;
  }

  void SetMode(MetafileMode mode, std::uint32_t value) override {
    const std::size_t at = Begin(kModeRecords[static_cast<int>(mode)]);
    out_.U32(value);
    End(at);
  }
  void SetWindowOrigin(POINT p) override { PointRecord(kEmrSetWindowOrgEx, p); }
  // An extent record has the same layout as an origin record, two 32-bit values, so the size
  // travels as a point.
  void SetWindowExtent(SIZE s) override { PointRecord(kEmrSetWindowExtEx, POINT{s.cx, s.cy}); }
  void SetViewportOrigin(POINT p) override { PointRecord(kEmrSetViewportOrgEx, p); }
  void SetViewportExtent(SIZE s) override { PointRecord(kEmrSetViewportExtEx, POINT{s.cx, s.cy}); }
  void SaveDc() override { End(Begin(kEmrSaveDc)); }
  void RestoreDc() override {
    const std::size_t at = Begin(kEmrRestoreDc);
    // A negative value is relative to the current state: -1 restores the one saved last.
    out_.I32(-1);
    End(at);
  }
  void IntersectClip(const RECT& rect) override {
    const std::size_t at = Begin(kEmrIntersectClipRect);
    out_.Rect(rect);
    End(at);
  }

  void CreateObject(int slot, const MetafileObject& object) override {
    // Index 0 in a metafile stands for the picture itself, so slot 0 is written as 1. IndexRecord
    // applies the same shift, and the two must agree.
    const auto index = static_cast<std::uint32_t>(slot + 1);
    if (object.kind == MetafileObject::Kind::kPen) {
      const std::size_t at = Begin(kEmrCreatePen);
      out_.U32(index);
      out_.U32(static_cast<std::uint32_t>(object.style));
      out_.I32(object.width);
      // The pen width is stored as a point whose y is unused.
      out_.I32(0);
      out_.U32(object.color);
      End(at);
    } else if (object.kind == MetafileObject::Kind::kFont) {
      const std::size_t at = Begin(kEmrExtCreateFontIndirectW);
      out_.U32(index);
      const LOGFONT& f = object.font;
      out_.I32(f.lfHeight);
      out_.I32(f.lfWidth);
      out_.I32(f.lfEscapement);
      out_.I32(f.lfOrientation);
      out_.I32(f.lfWeight);
      for (std::uint8_t b : {f.lfItalic, f.lfUnderline, f.lfStrikeOut, f.lfCharSet, f.lfOutPrecision, f.lfClipPrecision,
                             f.lfQuality, f.lfPitchAndFamily}) {
        out_.U8(b);
      }
      // Once the name ends, the rest of the fixed-size field is zeros, whatever the source holds
      // there. The last character is forced to zero, so a name that fills the field is cut by one
      // and still terminated.
      bool ended = false;
      for (int i = 0; i < LF_FACESIZE; ++i) {
        ended = ended || i == LF_FACESIZE - 1 || f.lfFaceName[i] == '\0';
        out_.U16(ended ? 0 : Cp1252ToUnicode(static_cast<std::uint8_t>(f.lfFaceName[i])));
      }
      End(at);
    } else if (object.style == BS_PATTERN) {
      const std::size_t at = Begin(kEmrCreateDibPatternBrushPt);
      out_.U32(index);
      out_.U32(DIB_RGB_COLORS);
      // Type and size take 8 bytes and the six fields from the index to the bitmap size take 24.
      // The offsets below count from the start of the record, so the header lies at 32 and the
      // pixels right after it.
      const std::size_t fixed = 8 + 24;
      // Four bytes for each pixel: an 8 by 8 pattern takes 256. AppendPackedBitmap must write
      // exactly the header size and this many bytes for the offsets to hold.
      const std::uint32_t bitsSize = static_cast<std::uint32_t>(object.patternWidth * object.patternHeight * 4);
      out_.U32(fixed);
      out_.U32(kPackedBitmapHeaderSize);
      out_.U32(fixed + kPackedBitmapHeaderSize);
      out_.U32(bitsSize);
      AppendPackedBitmap(&out_, object.patternWidth, object.patternHeight, object.pattern.data());
      End(at);
    } else {
      const std::size_t at = Begin(kEmrCreateBrushIndirect);
      out_.U32(index);
      out_.U32(static_cast<std::uint32_t>(object.style));
      out_.U32(object.color);
      out_.U32(static_cast<std::uint32_t>(object.hatch));
      End(at);
    }
  }
  void SelectSlot(int slot) override { IndexRecord(kEmrSelectObject, slot); }
  void DeleteSlot(int slot) override { IndexRecord(kEmrDeleteObject, slot); }

  void MoveTo(POINT to) override { PointRecord(kEmrMoveToEx, to); }
  void LineTo(POINT to, const RECT& bounds) override {
    PointRecord(kEmrLineTo, to);
    // The line record has no bounds field, so the rectangle reaches only the header's total.
    Grow(bounds);
  }
  void Poly(bool closed, const POINT* points, int count, const RECT& bounds) override {
    // One point out of range puts the whole run in the 32-bit form. The short form halves the
    // points: 100 take 400 bytes instead of 800. The record type and the loop below must use the
    // same choice.
    const bool small = FitsIn16(points, count);
    const std::size_t at = Begin(small ? (closed ? kEmrPolygon16 : kEmrPolyline16) : (closed ? kEmrPolygon : kEmrPolyline));
    out_.Rect(bounds);
    out_.U32(static_cast<std::uint32_t>(count));
    for (int i = 0; i < count; ++i) {
      if (small) {
        out_.I16(points[i].x);
        out_.I16(points[i].y);
      } else {
        out_.I32(points[i].x);
        out_.I32(points[i].y);
      }
    }
    End(at);
    Grow(bounds);
  }
  void Shape(MetafileShape shape, const RECT& box, POINT start, POINT end, const RECT& bounds) override {
    // Indexed by MetafileShape, so the order must follow that enumeration.
    constexpr std::uint32_t kTypes[] = {kEmrRectangle, kEmrEllipse, kEmrArc, kEmrPie, kEmrChord};
    const std::size_t at = Begin(kTypes[static_cast<int>(shape)]);
    out_.Rect(box);
    // Rectangles and ellipses are complete with their box; the other shapes also carry the points
    // that set where the curve starts and ends.
    if (shape != MetafileShape::kRectangle && shape != MetafileShape::kEllipse) {
      out_.I32(start.x);
      out_.I32(start.y);
      out_.I32(end.x);
      out_.I32(end.y);
    }
    End(at);
    Grow(bounds);
  }
  void PatternBlit(const RECT& rect, DWORD rop, const RECT& bounds) override {
    const std::size_t at = Begin(kEmrBitBlt);
    out_.Rect(bounds);
    out_.I32(rect.left);
    out_.I32(rect.top);
    // The record holds a width and a height, not corners: left 10 and right 30 give 20.
    out_.I32(rect.right - rect.left);
    out_.I32(rect.bottom - rect.top);
    out_.U32(rop);
    out_.I32(0);
    out_.I32(0);
    // The source transform: identity.
    for (float f : {1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f}) out_.F32(f);
    out_.U32(0);  // source background colour
    out_.U32(DIB_RGB_COLORS);
    for (int i = 0; i < 4; ++i) out_.U32(0);  // no source bitmap
    End(at);
    Grow(bounds);
  }
  void StretchPixels(const RECT& destination, int width, int height, const std::uint32_t* pixels, DWORD rop,
                     const RECT& bounds) override {
    const std::size_t at = Begin(kEmrStretchDiBits);
    // The bytes before the bitmap header: 8 for type and size, 16 for the bounds and fourteen
    // 32-bit fields, 56 in all. A field added or dropped here changes it.
    constexpr std::uint32_t kFixed = 80;
    out_.Rect(bounds);
    out_.I32(destination.left);
    out_.I32(destination.top);
    out_.I32(0);
    out_.I32(0);
    out_.I32(width);
    out_.I32(height);
    out_.U32(kFixed);
    out_.U32(kPackedBitmapHeaderSize);
    out_.U32(kFixed + kPackedBitmapHeaderSize);
    out_.U32(static_cast<std::uint32_t>(width) * static_cast<std::uint32_t>(height) * 4);
    out_.U32(DIB_RGB_COLORS);
    out_.U32(rop);
    // The destination size comes last among the fixed fields, apart from its origin. Where it
    // differs from the source's width and height, the picture is stretched.
    out_.I32(destination.right - destination.left);
    out_.I32(destination.bottom - destination.top);
    AppendPackedBitmap(&out_, width, height, pixels);
    End(at);
    Grow(bounds);
  }
  void Text(const MetafileText& text, const RECT& bounds) override {
    const std::size_t at = Begin(kEmrExtTextOutW);
    constexpr std::uint32_t kFixed = 76;
    const auto count = static_cast<std::uint32_t>(text.count);
    // Rounded up to a multiple of 4 so that the advances start aligned: 5 characters take 10
    // bytes, stored as 12, and the advances begin at 76 + 12 = 88.
    const std::uint32_t stringBytes = (count * 2 + 3) / 4 * 4;
    out_.Rect(bounds);
    out_.U32(kCompatibleGraphicsMode);
    out_.F32(0.0f);
    out_.F32(0.0f);
    out_.I32(text.at.x);
    out_.I32(text.at.y);
    out_.U32(count);
    out_.U32(kFixed);
    out_.U32(text.clip != nullptr ? kTextClipped : 0);
    // Without a clip the field is still present, holding an empty rectangle, because the layout is
    // fixed.
    out_.Rect(text.clip != nullptr ? *text.clip : RECT{0, 0, -1, -1});
    out_.U32(kFixed + stringBytes);
    for (int i = 0; i < text.count; ++i) {
      out_.U16(text.symbolFont ? SymbolCodeToUnicode(text.bytes[i]) : Cp1252ToUnicode(text.bytes[i]));
    }
    // Must add just the fill counted in stringBytes. It does because each record starts at a
    // multiple of 4 and the fixed part is 76 bytes.
    out_.PadTo(4);
    for (int i = 0; i < text.count; ++i) out_.I32(text.advances[i]);
    End(at);
    Grow(bounds);
  }
  void Comment(const std::uint8_t* data, unsigned size) override {
    const std::size_t at = Begin(kEmrGdiComment);
    // The size without padding, so a reader can tell data from fill: 5 bytes give 17, and End pads
    // the record to 20.
    out_.U32(size);
    out_.Raw(data, size);
    End(at);
  }

  MetafileByteVector Finish(int slotsUsed) override {
    const std::size_t at = Begin(kEmrEof);
    out_.U32(0);
    out_.U32(16);
    // The record's own length repeated as its last field: 8 bytes of type and size and three
    // 32-bit values.
    out_.U32(20);
    End(at);
    // The header counts the file's bytes with 32 bits: a longer picture is no metafile.
    if (out_.Size() > std::numeric_limits<std::uint32_t>::max()) return {};
    // If nothing was painted, the header keeps the empty rectangle the constructor wrote.
    if (bounds_.left <= bounds_.right) {
      for (int i = 0; i < 4; ++i) out_.PatchU32(8 + 4 * static_cast<std::size_t>(i), static_cast<std::uint32_t>((&bounds_.left)[i]));
    }
    // The totals are patched after the end record is closed, so that it is counted in both bytes
    // and records.
    out_.PatchU32(48, static_cast<std::uint32_t>(out_.Size()));
    out_.PatchU32(52, records_);
    // One more than the slots, for the reserved index 0.
    out_.PatchU16(56, static_cast<std::uint32_t>(slotsUsed + 1));
    return out_.Take();
  }

 private:
  // Returns the record's start, which End needs to find the size field 4 bytes in. Close each
  // record before opening the next.
  std::size_t Begin(std::uint32_t type) {
    const std::size_t at = out_.Size();
    out_.U32(type);
    out_.U32(0);
    return at;
  }
  void End(std::size_t at) {
    // Padding comes before the size is taken, so the size includes it and the next record starts
    // aligned.
    out_.PadTo(4);
    out_.PatchU32(at + 4, static_cast<std::uint32_t>(out_.Size() - at));
    ++records_;
  }
  void PointRecord(std::uint32_t type, POINT p) {
    const std::size_t at = Begin(type);
    out_.I32(p.x);
    out_.I32(p.y);
    End(at);
  }
  void IndexRecord(std::uint32_t type, int slot) {
    const std::size_t at = Begin(type);
    out_.U32(static_cast<std::uint32_t>(slot + 1));
    End(at);
  }
  void Grow(const RECT& r) {
    // Edges are inclusive: equal left and right is one pixel wide, and only an inverted rectangle
    // is empty and ignored.
    if (r.left > r.right || r.top > r.bottom) return;
    // The first rectangle replaces the empty start value. Merging with it would pull in the
    // origin: a first left edge of 50 would become 0.
    if (bounds_.left > bounds_.right) {
      bounds_ = r;
      return;
    }
    bounds_.left = std::min(bounds_.left, r.left);
    bounds_.top = std::min(bounds_.top, r.top);
    bounds_.right = std::max(bounds_.right, r.right);
    bounds_.bottom = std::max(bounds_.bottom, r.bottom);
  }

  MetafileBytes out_;
  RECT frame_;
  MetafileReference reference_;
  RECT bounds_{0, 0, -1, -1};
  std::uint32_t records_ = 0;
};

}  // namespace

std::unique_ptr<MetafileSink> NewEnhancedMetafileWriter(const RECT& frame, const MetafileReference& reference,
                                                        const char* description) {
  return std::make_unique<EnhancedMetafileWriter>(frame, reference, description);
}

}  // namespace gdi_internal

}  // namespace winapi
