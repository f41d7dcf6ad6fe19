#include "platform/winapi/font_faces_qt.h"

#include <QGlyphRun>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QPointF>
#include <QTransform>
#include <QVector>

#include <algorithm>
#include <array>
#include <cstring>
#include <cmath>
#include <iterator>
#include <memory>
#include <vector>

#include "platform/winapi/character_sets.h"
#include "platform/winapi/qt_text.h"

namespace winapi {

namespace {

// What makes two faces the same: the fields of the description that shape the glyphs.
struct FaceKey {
  std::array<char, LF_FACESIZE> faceName;  // zero-filled after the name
  std::int32_t height, width, weight;
  std::uint8_t italic, underline, charSet;
  bool operator==(const FaceKey&) const = default;
};

size_t qHash(const FaceKey& key, size_t seed = 0) {
  return qHashMulti(seed, qHashBits(key.faceName.data(), key.faceName.size()), key.height, key.width, key.weight,
                    key.italic, key.underline, key.charSet);
}

FaceKey KeyOf(const LOGFONT& font) {
  FaceKey key{{},
              font.lfHeight,
              font.lfWidth,
              font.lfWeight,
              static_cast<std::uint8_t>(font.lfItalic != 0),
              static_cast<std::uint8_t>(font.lfUnderline != 0),
              font.lfCharSet};
  std::memcpy(key.faceName.data(), font.lfFaceName, strnlen(font.lfFaceName, LF_FACESIZE - 1));
  return key;
}

QHash<FaceKey, std::shared_ptr<FontFace>>& Faces() {
  static QHash<FaceKey, std::shared_ptr<FontFace>> faces;
  return faces;
}

// The bytes accounted to the faces kept: each face's own record and the masks it keeps.
constexpr std::size_t kFaceRecordBytes = sizeof(FontFace);
std::size_t gFaceBytes = 0;
std::uint64_t gUseClock = 0;

void Touch(const FontFace* face) { face->lastUse = ++gUseClock; }

// Faces of recently used font handles, by the handle's slot; a slot remembers the generation
// it was filled for, so a later font in the same slot is not taken for the earlier one, and the
// description, so that a font made again just like the one before finds its face at once.
struct HandleFace {
  std::uint32_t index = 0;
  std::uint32_t generation = 0;
  FaceKey key{};
  const FontFace* face = nullptr;
};
HandleFace gFacesByHandle[256];

FaceFamilyResolver gResolveFamily = nullptr;

// The family to ask Qt for: what the resolver answers, else the face name itself.
QString PlatformFamily(const char* faceName) {
  if (gResolveFamily != nullptr) {
    QString family = gResolveFamily(faceName);
    if (!family.isEmpty()) return family;
  }
  return QStringFromCp1252(faceName, static_cast<qsizetype>(strnlen(faceName, LF_FACESIZE)));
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

QFont QtFontOf(const LOGFONT& font, std::int32_t pixels) {
  QFont qtFont;
  const QString family = PlatformFamily(font.lfFaceName);
  if (!family.isEmpty()) qtFont.setFamily(family);
  qtFont.setPixelSize(pixels);
  qtFont.setWeight(font.lfWeight > 550 ? QFont::Bold : font.lfWeight > 0 && font.lfWeight < 350 ? QFont::Light
                                                                                                   : QFont::Normal);
  qtFont.setItalic(font.lfItalic != 0);
  qtFont.setKerning(false);
  qtFont.setHintingPreference(QFont::PreferNoHinting);
  return qtFont;
}

// A negative height is the character height, a positive one the cell height (with the internal
// leading); 0 asks for the default size.
std::int32_t CharacterPixels(const LOGFONT& font) {
  constexpr std::int32_t kDefaultPixels = 12;
  if (font.lfHeight < 0) return -font.lfHeight;
  if (font.lfHeight == 0) return kDefaultPixels;
  const QRawFont raw = QRawFont::fromFont(QtFontOf(font, font.lfHeight));
  const double cell = raw.ascent() + raw.descent();
  return cell > 0 ? std::max(1, Round(font.lfHeight * font.lfHeight / cell)) : font.lfHeight;
}

std::shared_ptr<FontFace> MakeFace(const LOGFONT& font) {
  auto face = std::make_shared<FontFace>();
  const std::int32_t pixels = CharacterPixels(font);
  face->font = QtFontOf(font, pixels);
  face->raw = QRawFont::fromFont(face->font);
  face->symbolFace = font.lfCharSet == SYMBOL_CHARSET;
  face->underline = font.lfUnderline != 0;
  face->horizontalScale = 1.0;
  // Whole pixels that hold the whole of the font's ascent and descent.
  face->ascent = static_cast<std::int32_t>(std::ceil(face->raw.ascent() - 0.01));
  face->descent = static_cast<std::int32_t>(std::ceil(face->raw.descent() - 0.01));
  const std::int32_t leading = face->ascent + face->descent - pixels;
  face->internalLeading = leading > 0 ? leading : 0;
  const double average = face->raw.averageCharWidth();
  // A width narrows or widens the glyphs to that average character width.
  if (font.lfWidth > 0 && average > 0) face->horizontalScale = font.lfWidth / average;
  FillCharacterTable(face.get());
  face->averageWidth = Round(average * face->horizontalScale);
  face->maxAdvance = *std::max_element(std::begin(face->advances), std::end(face->advances));
  std::fill(std::begin(face->maskMade), std::end(face->maskMade), false);
  face->maskBytes = 0;
  face->lastUse = 0;
  return face;
}

// Lets the face go; the handle slots that remember it forget it.
void LetFaceGo(QHash<FaceKey, std::shared_ptr<FontFace>>::iterator found) {
  const FontFace* face = found->get();
  for (HandleFace& slot : gFacesByHandle) {
    if (slot.face == face) slot = HandleFace{};
  }
  gFaceBytes -= kFaceRecordBytes + face->maskBytes;
  Faces().erase(found);
}

// Lets the faces unused longest go, never `keep`, until there are at most `mostFaces` and `more`
// bytes fit beside the rest; false when they cannot be made to fit.
bool MakeRoom(std::size_t more, std::size_t mostFaces, const FontFace* keep) {
  auto& faces = Faces();
  while (static_cast<std::size_t>(faces.size()) > mostFaces || FontFaceCacheNow().bytes + more > kMostFontFaceBytes) {
    auto oldest = faces.end();
    for (auto each = faces.begin(); each != faces.end(); ++each) {
      if (each->get() != keep && (oldest == faces.end() || (*each)->lastUse < (*oldest)->lastUse)) oldest = each;
    }
    if (oldest == faces.end()) return false;
    LetFaceGo(oldest);
  }
  return true;
}

}  // namespace

FontFaceCacheUse FontFaceCacheNow() { return FontFaceCacheUse{static_cast<std::size_t>(Faces().size()), gFaceBytes}; }

void SetFaceFamilyResolver(FaceFamilyResolver resolver) {
  gResolveFamily = resolver;
  FreeFontFaces();
}

const FontFace* FaceForLogFont(const LOGFONT& font) {
  const FaceKey key = KeyOf(font);
  auto& faces = Faces();
  const auto found = faces.constFind(key);
  if (found != faces.constEnd()) {
    Touch(found->get());
    return found->get();
  }
  std::shared_ptr<FontFace> face = MakeFace(font);
  const FontFace* made = face.get();
  (void)MakeRoom(kFaceRecordBytes, kMostFontFaces - 1, nullptr);  // with no face kept, room is always made
  faces.insert(key, std::move(face));
  gFaceBytes += kFaceRecordBytes;
  Touch(made);
  return made;
}

const FontFace* FaceForFont(HFONT font, const LOGFONT& description) {
  HandleFace& slot = gFacesByHandle[font.index % std::size(gFacesByHandle)];
  if (slot.face != nullptr && slot.index == font.index && slot.generation == font.generation) {
    Touch(slot.face);
    return slot.face;
  }
  const FaceKey key = KeyOf(description);
  if (slot.face == nullptr || !(slot.key == key)) {
    slot.face = FaceForLogFont(description);
  } else {
    Touch(slot.face);
  }
  slot.index = font.index;
  slot.generation = font.generation;
  slot.key = key;
  return slot.face;
}

const FontFace* DefaultFace() {
  LOGFONT font{};
  font.lfHeight = -12;
  font.lfWeight = 400;
  return FaceForLogFont(font);
}

namespace {

// A glyph's coverage: a pixel's coverage repeated in four bytes, the top-left corner at (left,
// top) from the origin on the baseline; width 0 when the glyph has no ink.
struct GlyphMask {
  std::vector<std::uint8_t> coverage;
  int left = 0, top = 0, width = 0, height = 0;
};

// The coverage mask of a character's glyph, rendered by Qt with the glyph at a whole-pixel
// origin; only the pixels with coverage are kept.
GlyphMask RenderGlyphMask(const FontFace* face, unsigned char byte) {
  GlyphMask mask;
  const int left = face->inkLeft[byte] - 1;
  const int top = face->inkTop[byte] - 1;
  const int width = face->inkRight[byte] - face->inkLeft[byte] + 2;
  const int height = face->inkBottom[byte] - face->inkTop[byte] + 2;
  if (width <= 2 || height <= 2) return mask;
  QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
  if (image.isNull()) return mask;
  image.fill(Qt::transparent);
  {
    QPainter painter(&image);
    painter.setPen(Qt::black);
    const quint32 glyph = face->glyphs[byte];
    const QPointF origin(-left, -top);
    QGlyphRun run;
    run.setRawFont(face->raw);
    run.setRawData(&glyph, &origin, 1);
    const QTransform scale = QTransform::fromTranslate(-left, -top).scale(face->horizontalScale, 1.0);
    if (face->horizontalScale != 1.0) {
      const QPointF atOrigin(0, 0);
      run.setRawData(&glyph, &atOrigin, 1);
      painter.setTransform(scale);
    }
    painter.drawGlyphRun(QPointF(0, 0), run);
  }
  QRect covered;
  for (int y = 0; y < height; ++y) {
    const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    for (int x = 0; x < width; ++x) {
      if (qAlpha(row[x]) != 0) covered |= QRect(x, y, 1, 1);
    }
  }
  if (covered.isEmpty()) return mask;
  mask.coverage.resize(static_cast<std::size_t>(covered.width()) * static_cast<std::size_t>(covered.height()) * 4);
  for (int y = 0; y < covered.height(); ++y) {
    const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(covered.top() + y));
    for (int x = 0; x < covered.width(); ++x) {
      const auto coverage = static_cast<std::uint8_t>(qAlpha(row[covered.left() + x]));
      std::fill_n(mask.coverage.begin() + 4 * (static_cast<std::ptrdiff_t>(y) * covered.width() + x), 4, coverage);
    }
  }
  mask.left = left + covered.left();
  mask.top = top + covered.top();
  mask.width = covered.width();
  mask.height = covered.height();
  return mask;
}

// Keeps a rendered mask in its face when the cache has room for it (other faces may go to make
// it); false when it does not fit, and the mask is then the caller's for this one use.
bool KeepGlyphMask(const FontFace* face, unsigned char byte, GlyphMask* mask) {
  const std::size_t bytes = mask->coverage.size();
  if (!MakeRoom(bytes, kMostFontFaces, face)) return false;
  face->masks[byte] = std::move(mask->coverage);
  face->maskLeft[byte] = static_cast<std::int16_t>(mask->left);
  face->maskTop[byte] = static_cast<std::int16_t>(mask->top);
  face->maskWidth[byte] = static_cast<std::int16_t>(mask->width);
  face->maskHeight[byte] = static_cast<std::int16_t>(mask->height);
  face->maskMade[byte] = true;
  face->maskBytes += bytes;
  gFaceBytes += bytes;
  return true;
}

// source * a / 255 + destination * (255 - a) / 255 in each byte of four pixels, rounded as Qt's
// raster blending rounds: each byte in a 16-bit lane, where c = s a + d (255 - a) is at most
// 255 * 255 and c + (c >> 8) + 128 still fits.
using FourPixelBytes = std::uint8_t __attribute__((vector_size(16)));
using FourPixelLanes = std::uint16_t __attribute__((vector_size(32)));

// The source lanes come by reference: a 32-byte vector passed by value is passed differently
// with and without AVX, which the compiler warns of; inlined, the two forms are the same code.
inline void BlendFourPixels(std::uint32_t* pixels, const std::uint8_t* coverage, const FourPixelLanes& source) {
  FourPixelBytes bytes;
  std::memcpy(&bytes, pixels, sizeof bytes);
  FourPixelBytes weights;
  std::memcpy(&weights, coverage, sizeof weights);
  const FourPixelLanes destination = __builtin_convertvector(bytes, FourPixelLanes);
  const FourPixelLanes a = __builtin_convertvector(weights, FourPixelLanes);
  const FourPixelLanes sum = source * a + destination * (255 - a);
  const FourPixelLanes blended = (sum + (sum >> 8) + 0x80) >> 8;
  bytes = __builtin_convertvector(blended, FourPixelBytes);
  std::memcpy(pixels, &bytes, sizeof bytes);
}

// Blends rows of pixels toward one colour, its lanes made once for all of them.
class CoverageBlender {
 public:
  explicit CoverageBlender(std::uint32_t opaque) : opaque_(opaque) {
    const std::uint32_t colour[4] = {opaque, opaque, opaque, opaque};
    FourPixelBytes bytes;
    std::memcpy(&bytes, colour, sizeof bytes);
    source_ = __builtin_convertvector(bytes, FourPixelLanes);
  }

  void Row(std::uint32_t* pixels, const std::uint8_t* coverage, int count) const {
    int x = 0;
    for (; x + 4 <= count; x += 4) {
      // Four pixels a glyph does not touch stay as they are, and four it covers wholly take the
      // colour: the blend gives exactly that, and a glyph's mask is mostly one or the other.
      std::uint64_t weights[2];
      std::memcpy(weights, coverage + 4 * x, sizeof weights);
      if ((weights[0] | weights[1]) == 0) continue;
      if ((weights[0] & weights[1]) == ~std::uint64_t{0}) {
        std::fill_n(pixels + x, 4, opaque_);
        continue;
      }
      BlendFourPixels(pixels + x, coverage + 4 * x, source_);
    }
    // The last one to three pixels one at a time, with the same rounding: most glyph rows end
    // in such a tail, and gathering it into a four-pixel buffer made each row wait for its
    // stores to reach the wide load. Coverage 0 leaves a pixel exactly as it was.
    for (; x < count; ++x) {
      const std::uint8_t* weights = coverage + 4 * x;
      if ((weights[0] | weights[1] | weights[2] | weights[3]) == 0) continue;
      std::uint32_t pixel = pixels[x];
      std::uint32_t blended = 0;
      for (int byte = 0; byte < 4; ++byte) {
        const std::uint32_t a = weights[byte];
        const std::uint32_t s = opaque_ >> (8 * byte) & 0xFF;
        const std::uint32_t d = pixel >> (8 * byte) & 0xFF;
        const std::uint32_t sum = s * a + d * (255 - a);
        blended |= ((sum + (sum >> 8) + 0x80) >> 8 & 0xFF) << (8 * byte);
      }
      pixels[x] = blended;
    }
  }

 private:
  std::uint32_t opaque_;
  FourPixelLanes source_;
};

}  // namespace

void FreeFontFaces() {
  std::fill(std::begin(gFacesByHandle), std::end(gFacesByHandle), HandleFace{});
  Faces().clear();
  gFaceBytes = 0;
}

std::int32_t FaceRunWidth(const FontFace* face, const unsigned char* bytes, std::int32_t count) {
  std::int64_t width = 0;
  for (std::int32_t i = 0; i < count; ++i) width += face->advances[bytes[i]];
  return static_cast<std::int32_t>(std::min<std::int64_t>(width, INT32_MAX));
}

void BlendFaceRun(const FontFace* face, const unsigned char* bytes, std::int32_t count, std::int64_t h,
                  std::int64_t v, std::uint32_t color, const GlyphTarget& target, const FontFace* spacing, int scale) {
  const FontFace* stepping = spacing != nullptr ? spacing : face;
  const std::int64_t step = spacing != nullptr ? scale : 1;
  const std::uint32_t opaque = 0xFF000000u | (color & 0xFF) << 16 | (color & 0xFF00) | (color >> 16 & 0xFF);
  const CoverageBlender blender(opaque);
  std::int64_t x = h;
  for (std::int32_t i = 0; i < count; ++i) {
    const unsigned char byte = bytes[i];
    const std::int64_t origin = x;
    x += stepping->advances[byte] * step;
    // A mask lies within the glyph's ink box and a pixel around it: a glyph wholly outside the
    // bounds is neither rendered nor drawn.
    if (origin + face->inkRight[byte] + 1 <= target.bounds.left || origin + face->inkLeft[byte] - 1 >= target.bounds.right ||
        v + face->inkBottom[byte] + 1 <= target.bounds.top || v + face->inkTop[byte] - 1 >= target.bounds.bottom) {
      continue;
    }
    GlyphMask passing;
    if (!face->maskMade[byte]) {
      passing = RenderGlyphMask(face, byte);
      if (KeepGlyphMask(face, byte, &passing)) passing = GlyphMask{};
    }
    const bool kept = face->maskMade[byte];
    const int width = kept ? face->maskWidth[byte] : passing.width;
    const int height = kept ? face->maskHeight[byte] : passing.height;
    if (width == 0) continue;
    const std::int64_t glyphLeft = origin + (kept ? face->maskLeft[byte] : passing.left);
    const std::int64_t glyphTop = v + (kept ? face->maskTop[byte] : passing.top);
    if (glyphTop >= target.bounds.bottom || glyphTop + height <= target.bounds.top ||
        glyphLeft >= target.bounds.right || glyphLeft + width <= target.bounds.left) {
      continue;
    }
    // The glyph's box meets the bounds, so it lies within 32 bits.
    const int left = static_cast<int>(glyphLeft);
    const int top = static_cast<int>(glyphTop);
    const int top0 = std::max(top, target.bounds.top);
    const int bottom = std::min(top + height, target.bounds.bottom);
    const int x0 = std::max(left, target.bounds.left);
    const int x1 = std::min(left + width, target.bounds.right);
    const std::uint8_t* mask = kept ? face->masks[byte].data() : passing.coverage.data();
    for (int y = top0; y < bottom; ++y) {
      std::uint32_t* row = target.firstRow + target.rowStep * y;
      // The mask's row, its first pixel's four bytes at column left.
      const std::uint8_t* coverage = mask + static_cast<std::ptrdiff_t>(y - top) * width * 4;
      if (target.clip == nullptr) {
        blender.Row(row + x0, coverage + 4 * (x0 - left), x1 - x0);
        continue;
      }
      for (const Span& span : target.clip->RowSpans(y)) {
        const int a = std::max(x0, span.x0);
        const int b = std::min(x1, span.x1);
        if (a < b) blender.Row(row + a, coverage + 4 * (a - left), b - a);
      }
    }
  }
}

}  // namespace winapi
