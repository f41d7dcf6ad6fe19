// What a metafile device context hands its writer: one call per record kind, with the DC's
// state already turned into the objects and modes the record needs. The enhanced and the
// Windows metafile writers each turn these into their own records; the recorder
// (metafile_recorder.cpp) keeps the object slots and decides what has to be written.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/winapi/gdi_internal.h"
#include "platform/winapi/metafile_bytes.h"

namespace winapi {

namespace gdi_internal {

// A pen, brush or font as a metafile object table holds it.
struct MetafileObject {
  enum class Kind : std::uint8_t { kPen, kBrush, kFont };
  Kind kind = Kind::kPen;
  int style = 0;  // pen or brush style
  int width = 0;  // pen width
  COLORREF color = 0;
  int hatch = 0;
  // A pattern brush: its pixels top row first, as 0xFFRRGGBB, with a monochrome pattern's
  // colours already put in.
  int patternWidth = 0;
  int patternHeight = 0;
  std::vector<std::uint32_t> pattern;
  LOGFONT font{};

  friend bool operator==(const MetafileObject& a, const MetafileObject& b);
};

// Modes that one record with one value sets.
enum class MetafileMode : std::uint8_t { kMapMode, kRop2, kBackgroundMode, kPolyFillMode, kBackgroundColor, kTextColor };

enum class MetafileShape : std::uint8_t { kRectangle, kEllipse, kArc, kPie, kChord };

// Text as drawn: the bytes in the DC's font's character set, each character's advance, and
// the rectangle it is cut to when there is one.
struct MetafileText {
  POINT at;
  const std::uint8_t* bytes;
  int count;
  bool symbolFont;
  const int* advances;
  const RECT* clip;
};

class MetafileSink {
 public:
  virtual ~MetafileSink() = default;

  virtual void SetMode(MetafileMode mode, std::uint32_t value) = 0;
  virtual void SetWindowOrigin(POINT origin) = 0;
  virtual void SetWindowExtent(SIZE extent) = 0;
  virtual void SetViewportOrigin(POINT origin) = 0;
  virtual void SetViewportExtent(SIZE extent) = 0;
  virtual void SaveDc() = 0;
  // Back to the state of the newest SaveDc.
  virtual void RestoreDc() = 0;
  virtual void IntersectClip(const RECT& rect) = 0;

  virtual void CreateObject(int slot, const MetafileObject& object) = 0;
  virtual void SelectSlot(int slot) = 0;
  virtual void DeleteSlot(int slot) = 0;

  // Every drawing call gets the device bounds of what it may touch, edges inclusive.
  virtual void MoveTo(POINT to) = 0;
  virtual void LineTo(POINT to, const RECT& bounds) = 0;
  virtual void Poly(bool closed, const POINT* points, int count, const RECT& bounds) = 0;
  // Arc, pie and chord ends run counterclockwise from start to end.
  virtual void Shape(MetafileShape shape, const RECT& box, POINT start, POINT end, const RECT& bounds) = 0;
  virtual void PatternBlit(const RECT& rect, DWORD rop, const RECT& bounds) = 0;
  // Pixels top row first, 0xFFRRGGBB, stretched onto the destination rectangle.
  virtual void StretchPixels(const RECT& destination, int width, int height, const std::uint32_t* pixels, DWORD rop,
                             const RECT& bounds) = 0;
  virtual void Text(const MetafileText& text, const RECT& bounds) = 0;
  virtual void Comment(const std::uint8_t* data, unsigned size) = 0;

  // The whole file, header first; the sink is spent. Empty when the format cannot count it.
  virtual MetafileByteVector Finish(int slotsUsed) = 0;
};

}  // namespace gdi_internal

}  // namespace winapi
