// The fonts of the device-context stand-in as Qt renders them: one face per LOGFONT (family,
// height, weight, slant, underline, width, character set), with whole-pixel advances for the 256
// character codes, so that a run measures as the sum of its characters and is drawn at exactly
// those positions. A face of the symbol character set reads its codes as symbol-face codes.
#pragma once

#include <QColor>
#include <QFont>
#include <QRawFont>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/winapi/gdi_handles.h"
#include "platform/winapi/gdi_types.h"
#include "platform/winapi/span_set.h"

namespace winapi {

struct FontFace {
  QFont font;
  QRawFont raw;
  double horizontalScale;  // narrow and wide widths
  bool symbolFace;         // codes are symbol-face codes, not Windows-1252
  bool underline;
  std::int32_t ascent;
  std::int32_t descent;
  std::int32_t internalLeading;
  std::int32_t averageWidth;
  std::int32_t maxAdvance;
  quint32 glyphs[256];
  std::int32_t advances[256];
  // Where each character's ink reaches from its origin on the baseline, in whole pixels (top
  // and bottom grow downward).
  std::int16_t inkLeft[256], inkRight[256], inkTop[256], inkBottom[256];
  // Coverage of each character's glyph as Qt renders it, made on first use: a pixel's coverage
  // repeated in four bytes, one for each byte of the pixel it weighs, the mask's top-left corner
  // at (maskLeft, maskTop) from the origin.
  mutable std::vector<std::uint8_t> masks[256];
  mutable std::int16_t maskLeft[256], maskTop[256], maskWidth[256], maskHeight[256];
  mutable bool maskMade[256];
  // The bytes of the masks kept, and when the face was last asked for: the cache of faces
  // lets the longest unused go first when it is full.
  mutable std::size_t maskBytes;
  mutable std::uint64_t lastUse;
};

// Face names as documents and styles give them may stand for another installed family (or, when
// empty, for the default one): the font table answers the Qt family of a face name, or an empty
// text for the name itself. Setting it forgets the faces made so far.
using FaceFamilyResolver = QString (*)(const char* faceName);
void SetFaceFamilyResolver(FaceFamilyResolver resolver);

inline constexpr std::uint8_t ANSI_CHARSET = 0;
inline constexpr std::uint8_t SYMBOL_CHARSET = 2;

// The face of a font description. Faces are kept in a cache bounded by count and by bytes (the
// faces and their glyph masks); when it is full the face unused longest goes. A face answered
// here lives at least until another face is asked for or draws glyphs, or until FreeFontFaces.
const FontFace* FaceForLogFont(const LOGFONT& font);
// The face of a font object, remembered by its handle (handles are never reused for another
// font), so that measuring in the same font finds its face at once.
const FontFace* FaceForFont(HFONT font, const LOGFONT& description);
// The face a device context uses when no font was selected into it.
const FontFace* DefaultFace();
void FreeFontFaces();
// What the cache holds now: its faces and the bytes accounted to them.
struct FontFaceCacheUse {
  std::size_t faces;
  std::size_t bytes;
};
FontFaceCacheUse FontFaceCacheNow();
// The cache's bounds: faces, and bytes of faces and kept masks together. A glyph whose mask
// finds no room is drawn from a mask made for that one drawing and let go after it.
inline constexpr std::size_t kMostFontFaces = 64;
inline constexpr std::size_t kMostFontFaceBytes = std::size_t{64} << 20;

std::int32_t FaceRunWidth(const FontFace* face, const unsigned char* bytes, std::int32_t count);

// Where glyphs are blended: 32-bit pixel rows (0xFFRRGGBB), the device rectangle that may be
// painted and, when the device context clips, its spans.
struct GlyphTarget {
  std::uint32_t* firstRow;
  std::ptrdiff_t rowStep;
  RECT bounds;
  const SpanSet* clip;  // normalized; null: no clip
};

// Blends the run's glyphs in a COLORREF colour with the left edge at h and the baseline at v
// (device pixels, wide: a run may start near the end of the range and reach past it).
// With a spacing face, glyph i starts at h plus scale times the spacing face's advances before
// it: glyphs of a face at a dense screen's resolution then stand where the layout, which
// measured with the face at one pixel per logical pixel, put them.
void BlendFaceRun(const FontFace* face, const unsigned char* bytes, std::int32_t count, std::int64_t h,
                  std::int64_t v, std::uint32_t color, const GlyphTarget& target, const FontFace* spacing = nullptr,
                  int scale = 1);

}  // namespace winapi
