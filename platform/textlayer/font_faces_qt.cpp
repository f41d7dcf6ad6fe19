/*
 * Turns a style into a cached face and measures or draws byte runs with it. StyleFace reduces the
 * style to a key and makes a face on the first request, filling tables of glyphs, advances and ink
 * bounds for the 256 codes. FaceRunWidth and DrawFaceRun both step by these advances, so drawn
 * text ends where it was measured to end. Drawing tries BlitGlyphs first, which copies coverage
 * masks straight into an image, and falls back to a Qt glyph run when the painter's state rules
 * that out. Masks and the glyph run are filled in lazily inside the shared faces, even through
 * const pointers.
 */
#include "platform/textlayer/font_faces_qt.h"

#include <QGlyphRun>
#include <QHash>
#include <QPainter>
#include <QPointF>
#include <QVector>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <memory>
#include <vector>

#include "core/text/script_level_font_size.h"
#include "platform/strings_fonts_colours/character_sets.h"
#include "platform/strings_fonts_colours/font_table.h"
#include "platform/strings_fonts_colours/qt_text.h"

namespace {

// What makes two faces the same: the table entry, the size and the shaping fields.
struct FaceKey {
  // The fields hold normalised values, as StyleFace prepares them, because the defaulted
  // comparison and the hash take each one literally.
  const FontEntry* entry;
  std::int32_t pixels;
  std::int16_t bold, italic, underline, width;
  bool symbol;
  bool operator==(const FaceKey&) const = default;
};

// Covers the same fields as the equality; a field added to the key belongs in both, or lookups
// stop telling such faces apart efficiently.
size_t qHash(const FaceKey& key, size_t seed = 0) {
  return qHashMulti(seed, key.entry, key.pixels, key.bold, key.italic, key.underline, key.width, key.symbol);
}

// The cache is built on first use and owns the faces through shared pointers, so a face stays at
// its address when the table grows and rehashes.
QHash<FaceKey, std::shared_ptr<FontFace>>& Faces() {
  static QHash<FaceKey, std::shared_ptr<FontFace>> faces;
  return faces;
}

// Halves go away from zero: 6.5 becomes 7 and -6.5 becomes -7.
std::int32_t Round(double value) { return static_cast<std::int32_t>(std::lround(value)); }

// Fills the tables that measuring and drawing index by byte. It needs the font, raw font, symbol
// flag and horizontal scale to be set already.
void FillCharacterTable(FontFace* face) {
  QString characters;
  if (face->symbolFace) {
    unsigned char codes[256];
    for (int i = 0; i < 256; ++i) codes[i] = static_cast<unsigned char>(i);
    characters = SymbolCodesForFont(face->font, codes, 256);
  } else {
    characters.resize(256);
    for (int i = 0; i < 256; ++i) characters[i] = QChar(Cp1252ToUnicode(static_cast<std::uint8_t>(i)));
  }
  // Glyph index 0 means that the font has no glyph for the character. Entries added by the resize
  // are 0 as well, so they take the same replacement below.
  QVector<quint32> glyphs = face->raw.glyphIndexesForString(characters);
  if (glyphs.size() != 256) glyphs.resize(256);
  // A character the face lacks is drawn and measured as "?", as the face's default would be.
  const quint32 question = face->raw.glyphIndexesForString(QStringLiteral("?")).value(0);
  for (int i = 0; i < 256; ++i) {
    if (glyphs[i] == 0) glyphs[i] = question;
  }
  const QVector<QPointF> advances = face->raw.advancesForGlyphIndexes(glyphs);
  const double scale = face->horizontalScale;
  for (int i = 0; i < 256; ++i) {
    face->glyphs[i] = glyphs[i];
    // The scale is applied before rounding, so a narrow advance of 7.4 becomes 5.92 and then 6,
    // not 7 scaled down. Runs add up these whole pixels, which keeps rounding errors from building
    // up along a line.
    face->advances[i] = i < advances.size() ? Round(advances[i].x() * scale) : 0;
    const QRectF ink = face->raw.boundingRect(glyphs[i]);
    // Left and top round down, right and bottom round up, so the whole-pixel box holds all of the
    // ink. Only the horizontal edges take the scale, because width styles leave heights alone.
    face->inkLeft[i] = static_cast<std::int16_t>(std::floor(ink.left() * scale));
    face->inkRight[i] = static_cast<std::int16_t>(std::ceil(ink.right() * scale));
    face->inkTop[i] = static_cast<std::int16_t>(std::floor(ink.top()));
    face->inkBottom[i] = static_cast<std::int16_t>(std::ceil(ink.bottom()));
  }
}

std::shared_ptr<FontFace> MakeFace(const FaceKey& key, const TextStyle* style) {
  auto face = std::make_shared<FontFace>();
  face->font = EntryFont(key.entry, style, key.pixels);
  // Stretch and underline are taken off the font because the face applies them itself: width
  // through horizontalScale, underline through the glyph run. Left on, they could take effect
  // twice.
  face->font.setStretch(QFont::AnyStretch);
  face->font.setUnderline(false);
  face->raw = QRawFont::fromFont(face->font);
  face->symbolFace = key.symbol;
  face->underline = key.underline == kStyleOn;
  // Width 2 is narrow, 3 and above wide, and 1 is left unscaled.
  face->horizontalScale = key.width == 2 ? 0.8 : key.width >= 3 ? 1.25 : 1.0;
  // Whole pixels that hold the whole of the font's ascent and descent.
  face->ascent = static_cast<std::int32_t>(std::ceil(face->raw.ascent() - 0.01));
  // The 0.01 keeps a tiny excess from costing a whole pixel: 4.005 stays 4, while 4.2 becomes 5.
  face->descent = static_cast<std::int32_t>(std::ceil(face->raw.descent() - 0.01));
  // Height beyond the nominal size counts as leading: ascent 15 and descent 4 at 16 pixels give 3.
  // A font that fits inside its size gets 0, never a negative value.
  const std::int32_t leading = face->ascent + face->descent - key.pixels;
  face->internalLeading = leading > 0 ? leading : 0;
  FillCharacterTable(face.get());
  face->averageWidth = Round(face->raw.averageCharWidth() * face->horizontalScale);
  face->run.setRawFont(face->raw);
  std::fill(std::begin(face->maskMade), std::end(face->maskMade), false);
  face->run.setUnderline(face->underline);
  return face;
}

}  // namespace

// The pointer belongs to the cache and must not be deleted by the caller.
const FontFace* StyleFace(const TextStyle* style, bool symbolFace, std::int32_t pixels) {
  const FontEntry* entry = nullptr;
  if (symbolFace) {
    entry = SymbolFontEntry();
    // Without a ready symbol entry, the face is looked up in the font table by name.
    if (entry == nullptr) entry = FontTableEntry(FindFontEntry(SymbolFaceName()));
  } else {
    entry = FontEntryForNumber(style->fields[kStyleFont]);
  }
  // The size is settled before the key is made, so asking with 0 and asking with the same
  // effective size find one face. At least one pixel is kept.
  if (pixels <= 0) pixels = ScriptLevelFontSize(style);
  if (pixels < 1) pixels = 1;
  // On/off fields collapse to two values and widths below 2 become 1, so styles that differ only
  // in other values of these fields share a face. Widths of 3 and more keep their own number, and
  // so their own faces, although they scale alike.
  const FaceKey key{entry,
                    pixels,
                    style->fields[kStyleBold] == kStyleOn ? kStyleOn : kStyleOff,
                    style->fields[kStyleItalic] == kStyleOn ? kStyleOn : kStyleOff,
                    style->fields[kStyleUnderline] == kStyleOn ? kStyleOn : kStyleOff,
                    style->fields[kStyleWidth] >= 2 ? style->fields[kStyleWidth] : std::int16_t{1},
                    symbolFace};
  auto& faces = Faces();
  auto found = faces.constFind(key);
  if (found != faces.constEnd()) return found->get();
  std::shared_ptr<FontFace> face = MakeFace(key, style);
  // The raw pointer is taken before the move empties the shared one.
  const FontFace* made = face.get();
  faces.insert(key, std::move(face));
  return made;
}

// Pointers obtained from StyleFace dangle after this; callers have to ask for their faces again.
void FreeFontFaces() { Faces().clear(); }

// Adds the advances with no kerning, so advances of 7 and 6 give 13. A count of zero or less gives
// 0.
std::int32_t FaceRunWidth(const FontFace* face, const unsigned char* bytes, std::int32_t count) {
  std::int32_t width = 0;
  for (std::int32_t i = 0; i < count; ++i) width += face->advances[bytes[i]];
  return width;
}

namespace {

// Whether some ink of the run at (h, v) falls outside the clip.
bool InkLeavesClip(const FontFace* face, const unsigned char* bytes, std::int32_t count, std::int32_t h,
                   std::int32_t v, const QRect& clip) {
  std::int32_t x = h;
  for (std::int32_t i = 0; i < count; ++i) {
    const unsigned char byte = bytes[i];
    // Characters without ink cannot leave the clip, but still move x. QRect's right and bottom are
    // the last pixels inside, while the ink's are one past the end: a clip from 0 that is 100 wide
    // has right() 99, and ink ending at 100 still fits.
    if (face->inkRight[byte] > face->inkLeft[byte] &&
        (x + face->inkLeft[byte] < clip.left() || x + face->inkRight[byte] > clip.right() + 1 ||
         v + face->inkTop[byte] < clip.top() || v + face->inkBottom[byte] > clip.bottom() + 1)) {
      return true;
    }
    x += face->advances[byte];
  }
  return false;
}

// The coverage mask of a character's glyph, rendered by Qt once with the glyph at a whole-pixel
// origin, as every run draws it.
void MakeGlyphMask(const FontFace* face, unsigned char byte) {
  // Marked before any early return, so a character that yields no mask is not rendered again on
  // every draw.
  face->maskMade[byte] = true;
  // One spare pixel on each side catches antialiasing beyond the ink box: ink from 1 to 7 gives
  // left 0 and width 8.
  const int left = face->inkLeft[byte] - 1;
  const int top = face->inkTop[byte] - 1;
  const int width = face->inkRight[byte] - face->inkLeft[byte] + 2;
  const int height = face->inkBottom[byte] - face->inkTop[byte] + 2;
  face->maskLeft[byte] = static_cast<std::int16_t>(left);
  face->maskTop[byte] = static_cast<std::int16_t>(top);
  // A zero size stands for "nothing to draw"; BlitGlyphs then gets an empty rectangle and only
  // advances.
  face->maskWidth[byte] = 0;
  face->maskHeight[byte] = 0;
  if (width <= 2 || height <= 2) return;
  QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  {
    QPainter painter(&image);
    painter.setPen(Qt::black);
    const quint32 glyph = face->glyphs[byte];
    // Moves the glyph so that the box corner (left, top) lands on image pixel (0, 0). Both are
    // whole numbers, so the origin stays on a pixel boundary.
    const QPointF origin(-left, -top);
    QGlyphRun run;
    run.setRawFont(face->raw);
    run.setRawData(&glyph, &origin, 1);
    painter.drawGlyphRun(QPointF(0, 0), run);
  }
  // The mask keeps only the pixels that have coverage.
  QRect covered;
  for (int y = 0; y < height; ++y) {
    const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    for (int x = 0; x < width; ++x) {
      if (qAlpha(row[x]) != 0) covered |= QRect(x, y, 1, 1);
    }
  }
  if (covered.isEmpty()) return;
  // The mask is stored row by row with no padding, so its stride is the covered width.
  std::vector<std::uint8_t>& mask = face->masks[byte];
  mask.resize(static_cast<std::size_t>(covered.width()) * static_cast<std::size_t>(covered.height()));
  for (int y = 0; y < covered.height(); ++y) {
    const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(covered.top() + y));
    for (int x = 0; x < covered.width(); ++x) {
      mask[static_cast<std::size_t>(y * covered.width() + x)] = static_cast<std::uint8_t>(qAlpha(row[covered.left() + x]));
    }
  }
  // The trimmed margin is added back to keep the mask in place relative to the origin: left -1
  // with coverage starting at column 1 gives maskLeft 0.
  face->maskLeft[byte] = static_cast<std::int16_t>(left + covered.left());
  face->maskTop[byte] = static_cast<std::int16_t>(top + covered.top());
  face->maskWidth[byte] = static_cast<std::int16_t>(covered.width());
  face->maskHeight[byte] = static_cast<std::int16_t>(covered.height());
}

// source * a / 255 + destination * (255 - a) / 255 in each of the four bytes, two bytes a
// multiplication, rounded as Qt's raster blending rounds.
inline std::uint32_t InterpolatePixel(std::uint32_t source, std::uint32_t a, std::uint32_t destination) {
  // Each 16-bit lane holds one product sum. The largest, 255 * 255 plus the rounding terms, is
  // 65407, so no lane carries into its neighbour. Black over 255 at a = 128 gives 255 * 127 =
  // 32385, then (32385 + 126 + 128) >> 8 = 127.
  const std::uint32_t rest = 255 - a;
  std::uint32_t low = (source & 0xFF00FF) * a + (destination & 0xFF00FF) * rest;
  low = ((low + ((low >> 8) & 0xFF00FF) + 0x800080) >> 8) & 0xFF00FF;
  std::uint32_t high = ((source >> 8) & 0xFF00FF) * a + ((destination >> 8) & 0xFF00FF) * rest;
  high = (high + ((high >> 8) & 0xFF00FF) + 0x800080) & 0xFF00FF00;
  return high | low;
}

// Draws the run's glyph masks straight into the painter's 32-bit image in the text colour: the
// common case of an unclipped, untransformed painter. False, with nothing drawn, when the painter
// is in another state (Qt then draws the run).
bool BlitGlyphs(QPainter* painter, const FontFace* face, const unsigned char* bytes, std::int32_t count,
                std::int32_t h, std::int32_t v, const QColor& color, const QRect* clip) {
  QPaintDevice* device = painter->device();
  // Masks hold unscaled glyphs without underlines and are blended as opaque colour at device
  // pixels, so any scale, underline, translucency, painter clip, transform or other composition
  // mode is left to Qt.
  if (device == nullptr || device->devType() != QInternal::Image || face->horizontalScale != 1.0 || face->underline ||
      color.alpha() != 255 || painter->hasClipping() || !painter->deviceTransform().isIdentity() ||
      painter->compositionMode() != QPainter::CompositionMode_SourceOver || painter->opacity() != 1.0) {
    return false;
  }
  auto* image = static_cast<QImage*>(device);
  // In these two formats an opaque pixel is the same 32-bit word, so one blend serves both.
  if (image->format() != QImage::Format_RGB32 && image->format() != QImage::Format_ARGB32_Premultiplied) return false;
  QRect bounds = image->rect();
  // The caller's clip is honoured by narrowing the bounds, without touching the painter's state.
  if (clip != nullptr) bounds &= *clip;
  // The painter writes into the image's pixels as they were when it began; so do these blits
  // (bits() would detach a shared image from the painter's buffer).
  auto* pixels = const_cast<uchar*>(image->constBits());
  const qsizetype stride = image->bytesPerLine();
  const std::uint32_t opaque = 0xFF000000u | color.rgb();
  std::int32_t x = h;
  for (std::int32_t i = 0; i < count; ++i) {
    const unsigned char byte = bytes[i];
    if (!face->maskMade[byte]) MakeGlyphMask(face, byte);
    const int width = face->maskWidth[byte];
    const int height = face->maskHeight[byte];
    const QRect glyph(x + face->maskLeft[byte], v + face->maskTop[byte], width, height);
    const QRect visible = glyph.intersected(bounds);
    // The advance comes before the skip, so characters that are invisible or outside the bounds
    // still move the following ones.
    x += face->advances[byte];
    if (visible.isEmpty()) continue;
    const std::uint8_t* mask = face->masks[byte].data();
    for (int row = visible.top(); row <= visible.bottom(); ++row) {
      auto* line = reinterpret_cast<std::uint32_t*>(pixels + row * stride);
      // Shifted by the glyph's left edge so that image columns index it directly: with the glyph
      // at 10, column 12 reads the third byte of the mask row.
      const std::uint8_t* coverage = mask + (row - glyph.top()) * width - glyph.left();
      for (int column = visible.left(); column <= visible.right(); ++column) {
        const std::uint32_t a = coverage[column];
        if (a == 0) continue;
        if (a == 255) {
          line[column] = opaque;
          continue;
        }
        line[column] = InterpolatePixel(opaque, a, line[column]);
      }
    }
  }
  return true;
}

}  // namespace

void DrawFaceRun(QPainter* painter, const FontFace* face, const unsigned char* bytes, std::int32_t count,
                 std::int32_t h, std::int32_t v, const QColor& color, const QRect* clip) {
  if (count <= 0) return;
  const bool leaves = clip != nullptr && InkLeavesClip(face, bytes, count, h, v, *clip);
  // Clipped blits are tried first, because setting a clip on the painter would make BlitGlyphs
  // refuse.
  if (leaves && BlitGlyphs(painter, face, bytes, count, h, v, color, clip)) return;
  if (leaves) {
    painter->save();
    painter->setClipRect(*clip, Qt::IntersectClip);
    // Called without a clip, so it goes one level deep only. The painter now has clipping, so Qt
    // draws this run.
    DrawFaceRun(painter, face, bytes, count, h, v, color);
    painter->restore();
    return;
  }
  // The glyphs and positions are handed over in place, without copies: the buffers grow to the
  // longest run drawn and are reused.
  static std::vector<quint32> glyphs;
  static std::vector<QPointF> positions;
  if (glyphs.size() < static_cast<std::size_t>(count)) {
    glyphs.resize(static_cast<std::size_t>(count));
    positions.resize(static_cast<std::size_t>(count));
  }
  // Unscaled runs are placed where they are; narrow and wide ones are drawn scaled about their
  // origin, their positions divided back.
  // Glyphs without ink (spaces) are left out, unless the run is underlined across them.
  const bool scaled = face->horizontalScale != 1.0;
  double x = scaled ? 0 : h;
  const double y = scaled ? 0 : v;
  std::size_t inked = 0;
  for (std::int32_t i = 0; i < count; ++i) {
    const unsigned char byte = bytes[i];
    if (face->underline || face->inkRight[byte] > face->inkLeft[byte]) {
      glyphs[inked] = face->glyphs[byte];
      // Dividing cancels the painter's scale: a pen at 12 with scale 0.8 is placed at 15 and lands
      // on 12 again.
      positions[inked] = QPointF(scaled ? x / face->horizontalScale : x, y);
      ++inked;
    }
    x += face->advances[byte];
  }
  if (inked == 0) return;
  if (BlitGlyphs(painter, face, bytes, count, h, v, color, clip)) return;

  QGlyphRun& run = face->run;
  // The run points into the static buffers, so they must stay unchanged until drawGlyphRun has
  // finished.
  run.setRawData(glyphs.data(), positions.data(), static_cast<int>(inked));
  // The pen is replaced only when it differs, and the new pen is left on the painter afterwards.
  if (painter->pen().color() != color || painter->pen().style() != Qt::SolidLine) painter->setPen(color);
  if (!scaled) {
    painter->drawGlyphRun(QPointF(0, 0), run);
    return;
  }
  const QTransform previous = painter->transform();
  // Translating first puts the run's origin at (h, v), so the scale changes distances from that
  // point and not h itself.
  painter->translate(h, v);
  painter->scale(face->horizontalScale, 1.0);
  painter->drawGlyphRun(QPointF(0, 0), run);
  painter->setTransform(previous);
}
