// Fonts as the text layer measures and draws them: one face per family, pixel size and
// weight, slant, underline and width, with whole-pixel advances for the 256 character codes so
// that a run measures as the sum of its characters and is drawn at exactly those positions.
#pragma once

#include <QColor>
#include <QFont>
#include <QGlyphRun>
#include <QRawFont>

#include <cstdint>
#include <vector>

#include "core/text/text_style.h"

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
  quint32 glyphs[256];
  std::int32_t advances[256];
  // Where each character's ink reaches from its origin on the baseline, in whole pixels (top
  // and bottom grow downward).
  std::int16_t inkLeft[256], inkRight[256], inkTop[256], inkBottom[256];
  // The face's glyph run, given each run's glyphs and positions as it is drawn.
  mutable QGlyphRun run;
  // Coverage of each character's glyph as Qt renders it, made on first use: one byte a pixel,
  // the mask's top-left corner at (maskLeft, maskTop) from the origin.
  mutable std::vector<std::uint8_t> masks[256];
  mutable std::int16_t maskLeft[256], maskTop[256], maskWidth[256], maskHeight[256];
  mutable bool maskMade[256];
};

// The face of a style at its effective size, in its font table family or in the math symbol
// face; `pixels` of 0 takes the style's effective size. Faces live until FreeFontFaces.
const FontFace* StyleFace(const TextStyle* style, bool symbolFace, std::int32_t pixels = 0);
void FreeFontFaces();

std::int32_t FaceRunWidth(const FontFace* face, const unsigned char* bytes, std::int32_t count);
// Draws the run with its left edge at h and its baseline at v; with a clip, ink outside it is
// cut off (the clip is set only when some ink would fall outside).
class QPainter;
class QRect;
void DrawFaceRun(QPainter* painter, const FontFace* face, const unsigned char* bytes, std::int32_t count,
                 std::int32_t h, std::int32_t v, const QColor& color, const QRect* clip = nullptr);
