/*
 * Turns drawing calls into the bytes of a 16-bit Windows metafile, held in memory. Each drawing
 * call appends one or more records: Begin writes a blank size and the function number, the caller
 * adds the parameters, and End pads the record and fills in its size. The constructor reserves the
 * file header, which Finish fills once the total size and largest record are known, so Finish must
 * be the last call. Coordinates are mostly clamped to 16 bits, and a picture the format cannot
 * count comes out empty.
 */
#include "platform/winapi/windows_metafile_writer.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "platform/winapi/metafile_bytes.h"

namespace winapi {

namespace gdi_internal {
namespace {

// Record functions.
enum : std::uint16_t {
  kMetaEof = 0x0000,
  kMetaSaveDc = 0x001E,
  kMetaSetBkMode = 0x0102,
  kMetaSetMapMode = 0x0103,
  kMetaSetRop2 = 0x0104,
  kMetaSetPolyFillMode = 0x0106,
  kMetaRestoreDc = 0x0127,
  kMetaSelectObject = 0x012D,
  kMetaDibCreatePatternBrush = 0x0142,
  kMetaDeleteObject = 0x01F0,
  kMetaSetBkColor = 0x0201,
  kMetaSetTextColor = 0x0209,
  kMetaSetWindowOrg = 0x020B,
  kMetaSetWindowExt = 0x020C,
  kMetaLineTo = 0x0213,
  kMetaMoveTo = 0x0214,
  kMetaCreatePenIndirect = 0x02FA,
  kMetaCreateFontIndirect = 0x02FB,
  kMetaCreateBrushIndirect = 0x02FC,
  kMetaPolygon = 0x0324,
  kMetaPolyline = 0x0325,
  kMetaIntersectClipRect = 0x0416,
  kMetaEllipse = 0x0418,
  kMetaRectangle = 0x041B,
  kMetaPatBlt = 0x061D,
  kMetaEscape = 0x0626,
  kMetaArc = 0x0817,
  kMetaPie = 0x081A,
  kMetaChord = 0x0830,
  kMetaExtTextOut = 0x0A32,
  kMetaStretchDib = 0x0F43,
};

constexpr std::uint16_t kMemoryMetafile = 1;
constexpr std::uint16_t kHeaderWords = 9;
constexpr std::uint16_t kVersion = 0x0300;
constexpr std::uint16_t kCommentEscape = 15;
constexpr std::uint16_t kTextClipped = 0x0004;
constexpr std::uint16_t kBrushDibPattern = 6;
// A polyline longer than this goes out in pieces that share their end points.
constexpr int kMostPolyPoints = 16000;
// A filled polygon cannot be cut into pieces without changing what it fills: it goes out whole
// in one record, whose point count has 16 bits; a picture with a longer one is refused.
constexpr int kMostPolygonPoints = 0xFFFF;
constexpr int kMostTextCharacters = 0xFFFF;
constexpr std::int64_t kLeastCoordinate = -32768;
constexpr std::int64_t kMostCoordinate = 32767;

// Clamping holds a far point at the edge of the range, where plain truncation would move it to the
// other side: 40000 becomes 32767 rather than -25536.
std::int32_t Clamp16(std::int32_t v) { return std::clamp(v, -32768, 32767); }

class WindowsMetafileWriter final : public MetafileSink {
 public:
  WindowsMetafileWriter() {
    // Nine zero words, 18 bytes, hold the header's place so that the first record starts right
    // after it.
    for (int i = 0; i < kHeaderWords; ++i) out_.U16(0);
  }

  void SetMode(MetafileMode mode, std::uint32_t value) override {
    switch (mode) {
      case MetafileMode::kBackgroundColor:
      case MetafileMode::kTextColor: {
        // Colours take 32 bits and so cannot go through Word, which the other modes use for their
        // single 16-bit value.
        const std::size_t at = Begin(mode == MetafileMode::kTextColor ? kMetaSetTextColor : kMetaSetBkColor);
        out_.U32(value);
        End(at);
        return;
      }
      case MetafileMode::kMapMode: return Word(kMetaSetMapMode, value);
      case MetafileMode::kRop2: return Word(kMetaSetRop2, value);
      case MetafileMode::kBackgroundMode: return Word(kMetaSetBkMode, value);
      case MetafileMode::kPolyFillMode: return Word(kMetaSetPolyFillMode, value);
    }
  }
  void SetWindowOrigin(POINT p) override { YX(kMetaSetWindowOrg, p); }
  // The extent is passed as a point so that YX writes its height before its width, as the record
  // wants.
  void SetWindowExtent(SIZE s) override { YX(kMetaSetWindowExt, POINT{s.cx, s.cy}); }
  // The viewport belongs to the program that plays the metafile.
  void SetViewportOrigin(POINT) override {}
  void SetViewportExtent(SIZE) override {}
  void SaveDc() override { End(Begin(kMetaSaveDc)); }
  void RestoreDc() override {
    const std::size_t at = Begin(kMetaRestoreDc);
    // A negative number counts back from the current state, so -1 restores the one saved last.
    out_.I16(-1);
    End(at);
  }
  void IntersectClip(const RECT& r) override { BoxRecord(kMetaIntersectClipRect, r); }

  // The slot number is not written, because the format has no field for it: a player puts each new
  // object in the lowest free slot. The caller's slot numbers must follow the same rule, or later
  // SelectSlot and DeleteSlot records would name the wrong objects.
  void CreateObject(int, const MetafileObject& object) override {
    if (object.kind == MetafileObject::Kind::kPen) {
      const std::size_t at = Begin(kMetaCreatePenIndirect);
      out_.U16(static_cast<std::uint32_t>(object.style));
      out_.I16(Clamp16(object.width));
      // The pen's width is stored as a point, of which only x counts; this is its y.
      out_.I16(0);
      out_.U32(object.color);
      End(at);
    } else if (object.kind == MetafileObject::Kind::kFont) {
      const std::size_t at = Begin(kMetaCreateFontIndirect);
      const LOGFONT& f = object.font;
      for (std::int32_t v : {f.lfHeight, f.lfWidth, f.lfEscapement, f.lfOrientation, f.lfWeight}) out_.I16(Clamp16(v));
      for (std::uint8_t b : {f.lfItalic, f.lfUnderline, f.lfStrikeOut, f.lfCharSet, f.lfOutPrecision, f.lfClipPrecision,
                             f.lfQuality, f.lfPitchAndFamily}) {
        out_.U8(b);
      }
      char face[LF_FACESIZE] = {};
      // At most LF_FACESIZE - 1 bytes are copied into a zeroed buffer, so the name ends in a zero
      // even when it is cut, and the unused bytes of the fixed-size field are zero too.
      std::memcpy(face, f.lfFaceName, strnlen(f.lfFaceName, LF_FACESIZE - 1));
      out_.Raw(face, sizeof face);
      End(at);
    } else if (object.style == BS_PATTERN) {
      const std::size_t at = Begin(kMetaDibCreatePatternBrush);
      out_.U16(kBrushDibPattern);
      out_.U16(DIB_RGB_COLORS);
      AppendPackedBitmap(&out_, object.patternWidth, object.patternHeight, object.pattern.data());
      End(at);
    } else {
      const std::size_t at = Begin(kMetaCreateBrushIndirect);
      out_.U16(static_cast<std::uint32_t>(object.style));
      out_.U32(object.color);
      out_.U16(static_cast<std::uint32_t>(object.hatch));
      End(at);
    }
  }
  void SelectSlot(int slot) override { Word(kMetaSelectObject, static_cast<std::uint32_t>(slot)); }
  void DeleteSlot(int slot) override { Word(kMetaDeleteObject, static_cast<std::uint32_t>(slot)); }

  void MoveTo(POINT to) override { YX(kMetaMoveTo, to); }
  void LineTo(POINT to, const RECT&) override { YX(kMetaLineTo, to); }
  void Poly(bool closed, const POINT* points, int count, const RECT&) override {
    if (closed && count > kMostPolygonPoints) {
      // Nothing is written for this polygon, but the flag makes Finish return no bytes at all, so
      // the picture is never passed on without it.
      tooLarge_ = true;
      return;
    }
    const int most = closed ? kMostPolygonPoints : kMostPolyPoints;
    // Each step goes forward by one point less than a full piece, so the next piece begins where
    // the last one ended. A polyline of 20000 points gives one record for points 0 to 15999 and
    // one of 4001 points from 15999 on. With exactly 16000 points the loop stops after one record,
    // and the test for first == 0 still lets a single point through.
    for (int first = 0; first < count - 1 || first == 0; first += most - 1) {
      const int pieceCount = std::min(most, count - first);
      const std::size_t at = Begin(closed ? kMetaPolygon : kMetaPolyline);
      out_.U16(static_cast<std::uint32_t>(pieceCount));
      for (int i = first; i < first + pieceCount; ++i) {
        out_.I16(Clamp16(points[i].x));
        out_.I16(Clamp16(points[i].y));
      }
      End(at);
      if (closed) break;
    }
  }
  void Shape(MetafileShape shape, const RECT& box, POINT start, POINT end, const RECT&) override {
    if (shape == MetafileShape::kRectangle) return BoxRecord(kMetaRectangle, box);
    if (shape == MetafileShape::kEllipse) return BoxRecord(kMetaEllipse, box);
    const std::size_t at = Begin(shape == MetafileShape::kArc ? kMetaArc : shape == MetafileShape::kPie ? kMetaPie : kMetaChord);
    // Parameters run backwards compared with the drawing call: end point before start point, y
    // before x, and the box from bottom to left.
    for (std::int32_t v : {end.y, end.x, start.y, start.x, box.bottom, box.right, box.top, box.left}) out_.I16(Clamp16(v));
    End(at);
  }
  void PatternBlit(const RECT& r, DWORD rop, const RECT&) override {
    const std::size_t at = Begin(kMetaPatBlt);
    out_.U32(rop);
    // The size comes before the position, height before width and top before left.
    for (std::int32_t v : {r.bottom - r.top, r.right - r.left, r.top, r.left}) out_.I16(Clamp16(v));
    End(at);
  }
  void StretchPixels(const RECT& d, int width, int height, const std::uint32_t* pixels, DWORD rop, const RECT&) override {
    const std::size_t at = Begin(kMetaStretchDib);
    out_.U32(rop);
    out_.U16(DIB_RGB_COLORS);
    // The source comes first, as height, width and a zero origin, so the whole bitmap is used; the
    // destination's size and corner follow.
    for (std::int32_t v : {height, width, 0, 0, d.bottom - d.top, d.right - d.left, d.top, d.left}) out_.I16(Clamp16(v));
    AppendPackedBitmap(&out_, width, height, pixels);
    End(at);
  }
  // A text record counts its characters with 16 bits: a longer run goes out as several records,
  // each starting where the advances before it end. A character placed beyond the 16-bit
  // coordinates no Windows metafile can address is left out, and the run goes on after it.
  void Text(const MetafileText& text, const RECT&) override {
    // The position is summed in 64 bits, since the advances of a long run can carry it beyond 32.
    std::int64_t x = text.at.x;
    int first = 0;
    std::int32_t firstX = 0;  // where the record being gathered starts
    // The loop makes one pass beyond the last character: there placeable is false, which flushes
    // the record still being gathered.
    for (int i = 0; i <= text.count; ++i) {
      const bool placeable = i < text.count && x >= kLeastCoordinate && x <= kMostCoordinate;
      if (!placeable || i - first == kMostTextCharacters) {
        if (i > first) TextRecord(text, first, i - first, firstX);
        // A character that cannot be placed is skipped by starting after it; one that merely finds
        // the record full starts the next. From x = 32760 with advances of 5, the characters at
        // 32760 and 32765 share a record and the one at 32770 is left out.
        first = placeable ? i : i + 1;
      }
      if (i == first) firstX = static_cast<std::int32_t>(x);
      if (i < text.count) x += text.advances[i];
    }
  }
  void Comment(const std::uint8_t* data, unsigned size) override {
    const std::size_t at = Begin(kMetaEscape);
    out_.U16(kCommentEscape);
    // The byte count is the unpadded one, so a reader can tell the data from the padding byte End
    // adds after an odd size.
    out_.U16(size);
    out_.Raw(data, size);
    End(at);
  }

  MetafileByteVector Finish(int slotsUsed) override {
    // The end record is written before the header is filled in, so that it counts towards the file
    // size and the largest record.
    End(Begin(kMetaEof));
    // The header counts the file in 16-bit words with 32 bits, and the bits are handed on (to the
    // clipboard, to a placeable file) with a 32-bit byte count: a longer picture is refused whole
    // rather than passed on cut short.
    if (tooLarge_ || out_.Size() > std::numeric_limits<std::uint32_t>::max()) return {};
    // Offsets here are in bytes, while the sizes stored are in words. The 32-bit file size at 6
    // takes four bytes, which is why the slot count follows at 10; likewise the largest record at
    // 12 is followed by the last word at 16.
    out_.PatchU16(0, kMemoryMetafile);
    out_.PatchU16(2, kHeaderWords);
    out_.PatchU16(4, kVersion);
    out_.PatchU32(6, static_cast<std::uint32_t>(out_.Size() / 2));
    out_.PatchU16(10, static_cast<std::uint32_t>(slotsUsed));
    out_.PatchU32(12, largestRecord_);
    out_.PatchU16(16, 0);
    return out_.Take();
  }

 private:
  // Returns the record's offset for End, which needs it to fill in the size. One record must be
  // ended before the next begins, since End measures up to the end of the buffer.
  std::size_t Begin(std::uint16_t function) {
    const std::size_t at = out_.Size();
    out_.U32(0);
    out_.U16(function);
    return at;
  }
  void End(std::size_t at) {
    out_.PadTo(2);
    // The size includes the size field and function number. A LineTo record has 4 + 2 + 4 bytes,
    // so 5 words; one without parameters has 3.
    const auto words = static_cast<std::uint32_t>((out_.Size() - at) / 2);
    out_.PatchU32(at, words);
    largestRecord_ = std::max(largestRecord_, words);
  }
  void Word(std::uint16_t function, std::uint32_t value) {
    const std::size_t at = Begin(function);
    out_.U16(value);
    End(at);
  }
  void YX(std::uint16_t function, POINT p) {
    const std::size_t at = Begin(function);
    out_.I16(Clamp16(p.y));
    out_.I16(Clamp16(p.x));
    End(at);
  }
  void TextRecord(const MetafileText& text, int first, int count, std::int32_t x) {
    const std::size_t at = Begin(kMetaExtTextOut);
    out_.I16(Clamp16(text.at.y));
    // This x needs no clamping, because Text starts records only at positions within 16 bits; y
    // has had no such check.
    out_.I16(x);
    out_.U16(static_cast<std::uint32_t>(count));
    out_.U16(text.clip != nullptr ? kTextClipped : 0);
    // The rectangle is present only when the flag before it says so, and unlike the box records it
    // runs left, top, right, bottom.
    if (text.clip != nullptr) {
      for (std::int32_t v : {text.clip->left, text.clip->top, text.clip->right, text.clip->bottom}) out_.I16(Clamp16(v));
    }
    out_.Raw(text.bytes + first, static_cast<std::size_t>(count));
    // The advances are 16-bit values and must start on a word: five characters are followed by one
    // padding byte, then ten bytes of advances.
    out_.PadTo(2);
    for (int i = first; i < first + count; ++i) out_.I16(Clamp16(text.advances[i]));
    End(at);
  }
  void BoxRecord(std::uint16_t function, const RECT& r) {
    const std::size_t at = Begin(function);
    for (std::int32_t v : {r.bottom, r.right, r.top, r.left}) out_.I16(Clamp16(v));
    End(at);
  }

  MetafileBytes out_;
  std::uint32_t largestRecord_ = 0;
  bool tooLarge_ = false;  // something was drawn that the format cannot count
};

}  // namespace

std::unique_ptr<MetafileSink> NewWindowsMetafileWriter() { return std::make_unique<WindowsMetafileWriter>(); }

}  // namespace gdi_internal

}  // namespace winapi
