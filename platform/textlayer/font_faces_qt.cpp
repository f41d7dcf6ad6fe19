#include "platform/textlayer/font_faces_qt.h"

#include <QGlyphRun>
#include <QHash>
#include <QPainter>
#include <QPointF>
#include <QVector>

#include <cmath>
#include <memory>

#include "core/text/script_level_font_size.h"
#include "platform/strings_fonts_colours/character_sets.h"
#include "platform/strings_fonts_colours/font_table.h"
#include "platform/strings_fonts_colours/qt_text.h"

namespace {

// What makes two faces the same: the table entry, the size and the shaping fields.
struct FaceKey {
  const FontEntry* entry;
  std::int32_t pixels;
  std::int16_t bold, italic, underline, width;
  bool symbol;
  bool operator==(const FaceKey&) const = default;
};

size_t qHash(const FaceKey& key, size_t seed = 0) {
  return qHashMulti(seed, key.entry, key.pixels, key.bold, key.italic, key.underline, key.width, key.symbol);
}

QHash<FaceKey, std::shared_ptr<FontFace>>& Faces() {
  static QHash<FaceKey, std::shared_ptr<FontFace>> faces;
  return faces;
}

std::int32_t Round(double value) { return static_cast<std::int32_t>(std::lround(value)); }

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
    face->advances[i] = i < advances.size() ? Round(advances[i].x() * scale) : 0;
    const QRectF ink = face->raw.boundingRect(glyphs[i]);
    face->inkLeft[i] = static_cast<std::int16_t>(std::floor(ink.left() * scale));
    face->inkRight[i] = static_cast<std::int16_t>(std::ceil(ink.right() * scale));
    face->inkTop[i] = static_cast<std::int16_t>(std::floor(ink.top()));
    face->inkBottom[i] = static_cast<std::int16_t>(std::ceil(ink.bottom()));
  }
}

std::shared_ptr<FontFace> MakeFace(const FaceKey& key, const TextStyle* style) {
  auto face = std::make_shared<FontFace>();
  face->font = EntryFont(key.entry, style, key.pixels);
  face->font.setStretch(QFont::AnyStretch);
  face->font.setUnderline(false);
  face->raw = QRawFont::fromFont(face->font);
  face->symbolFace = key.symbol;
  face->underline = key.underline == kStyleOn;
  face->horizontalScale = key.width == 2 ? 0.8 : key.width >= 3 ? 1.25 : 1.0;
  // Whole pixels that hold the whole of the font's ascent and descent.
  face->ascent = static_cast<std::int32_t>(std::ceil(face->raw.ascent() - 0.01));
  face->descent = static_cast<std::int32_t>(std::ceil(face->raw.descent() - 0.01));
  const std::int32_t leading = face->ascent + face->descent - key.pixels;
  face->internalLeading = leading > 0 ? leading : 0;
  FillCharacterTable(face.get());
  face->averageWidth = Round(face->raw.averageCharWidth() * face->horizontalScale);
  return face;
}

}  // namespace

const FontFace* StyleFace(const TextStyle* style, bool symbolFace, std::int32_t pixels) {
  const FontEntry* entry = nullptr;
  if (symbolFace) {
    entry = SymbolFontEntry();
    if (entry == nullptr) entry = FontTableEntry(FindFontEntry(SymbolFaceName()));
  } else {
    entry = FontEntryForNumber(style->fields[kStyleFont]);
  }
  if (pixels <= 0) pixels = ScriptLevelFontSize(style);
  if (pixels < 1) pixels = 1;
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
  const FontFace* made = face.get();
  faces.insert(key, std::move(face));
  return made;
}

void FreeFontFaces() { Faces().clear(); }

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
    if (face->inkRight[byte] > face->inkLeft[byte] &&
        (x + face->inkLeft[byte] < clip.left() || x + face->inkRight[byte] > clip.right() + 1 ||
         v + face->inkTop[byte] < clip.top() || v + face->inkBottom[byte] > clip.bottom() + 1)) {
      return true;
    }
    x += face->advances[byte];
  }
  return false;
}

}  // namespace

void DrawFaceRun(QPainter* painter, const FontFace* face, const unsigned char* bytes, std::int32_t count,
                 std::int32_t h, std::int32_t v, const QColor& color, const QRect* clip) {
  if (count <= 0) return;
  if (clip != nullptr && InkLeavesClip(face, bytes, count, h, v, *clip)) {
    painter->save();
    painter->setClipRect(*clip, Qt::IntersectClip);
    DrawFaceRun(painter, face, bytes, count, h, v, color);
    painter->restore();
    return;
  }
  QVector<quint32> glyphs(count);
  QVector<QPointF> positions(count);
  // Unscaled runs are placed where they are; narrow and wide ones are drawn scaled about their
  // origin, their positions divided back.
  const bool scaled = face->horizontalScale != 1.0;
  double x = scaled ? 0 : h;
  const double y = scaled ? 0 : v;
  for (std::int32_t i = 0; i < count; ++i) {
    glyphs[i] = face->glyphs[bytes[i]];
    positions[i] = QPointF(scaled ? x / face->horizontalScale : x, y);
    x += face->advances[bytes[i]];
  }
  QGlyphRun run;
  run.setRawFont(face->raw);
  run.setGlyphIndexes(glyphs);
  run.setPositions(positions);
  run.setUnderline(face->underline);
  painter->setPen(color);
  if (!scaled) {
    painter->drawGlyphRun(QPointF(0, 0), run);
    return;
  }
  const QTransform previous = painter->transform();
  painter->translate(h, v);
  painter->scale(face->horizontalScale, 1.0);
  painter->drawGlyphRun(QPointF(0, 0), run);
  painter->setTransform(previous);
}
