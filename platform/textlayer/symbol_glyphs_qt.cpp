/*
 * Measures and draws a text's symbols and big delimiters through Qt. Three symbol codes are
 * stroked as shapes scaled to a given size; other codes are bytes drawn in the face StyleFace
 * returns. Drawing starts at the context's penH and baselineV, which are not advanced here. Each
 * measuring call must use the same face or size as its drawing partner, or what follows is
 * misplaced.
 */
#include <QPainterPath>

#include <cmath>

#include "core/text/script_level_font_size.h"
#include "platform/textlayer/text_layer.h"
#include "platform/textlayer/text_layer_state_qt.h"

namespace {

constexpr unsigned char kQuestionMark = '?';

// The byte a symbol code is measured and drawn as: codes up to 254 as they are, any other as "?".
unsigned char SymbolByte(std::int32_t code) {
  return code >= 0 && code <= 254 ? static_cast<unsigned char>(code) : kQuestionMark;
}

// DrawSymbolChar takes a code that passes here and is neither circle nor parallel for the
// triangle, so a new code also needs a branch there.
bool IsDrawnGlyph(std::int32_t code) {
  return code == kSymbolCircleGlyph || code == kSymbolParallelGlyph || code == kSymbolTriangleGlyph;
}

// The angle of the radial through a point of the rectangle's ellipse, in Qt's 1/16 degrees.
int ArcAngle(const QRectF& box, double h, double v) {
  // Dividing by the half axes turns the ellipse into the unit circle on which Qt counts arc
  // angles; v is negated because it grows downwards. The top centre gives x 0 and y 1, so 90 * 16
  // = 1440. The box must not be empty.
  const double x = (h - box.center().x()) / (box.width() / 2);
  const double y = (box.center().y() - v) / (box.height() / 2);
  return static_cast<int>(std::lround(std::atan2(y, x) * 180.0 / M_PI * 16.0));
}

// GDI's Arc, counterclockwise from the radial through the first point to that through the second.
void DrawArcBetween(TextTarget* target, const ShortRect* rect, double fromH, double fromV, double toH, double toV) {
  if (target->painter == nullptr || rect->right <= rect->left || rect->bottom <= rect->top) return;
  const QRectF box(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top);
  const int start = ArcAngle(box, fromH, fromV);
  int span = ArcAngle(box, toH, toV) - start;
  // An arc across the left end of the ellipse has a negative difference: from 2400 to -2400 is
  // -4800, and adding 5760 makes 960, or 60 degrees. Equal angles give the whole ellipse.
  if (span <= 0) span += 360 * 16;
  target->painter->setPen(StrokePen(target));
  target->painter->setBrush(Qt::NoBrush);
  target->painter->drawArc(box, start, span);
}

void DrawCircleGlyph(QPainter* painter, std::int32_t h, std::int32_t v, std::int32_t a, std::int32_t w,
                     const QColor& color) {
  // e keeps the rectangle's side, a - 2 * w - e, odd so that it has a middle pixel. With a = 12
  // and w = 1 the columns run from h + 1 to h + 9 and dotH is h + 5.
  const std::int32_t e = a % 2 == 0 ? 1 : 0;
  painter->drawEllipse(QRect(QPoint(h + w, v - a + 2 * w + e), QPoint(h + a - w - e - 1, v - 1)));
  const std::int32_t dotH = (a + 2 * h - w - e) / 2;
  const std::int32_t dotV = (e + w + 2 * v - a) / 2;
  if (w < 2) {
    painter->drawPoint(dotH, dotV);
    return;
  }
  // An outline would widen the dot, so it is only filled. The pen stays off afterwards, so later
  // strokes must set their own.
  painter->setPen(Qt::NoPen);
  painter->setBrush(color);
  const std::int32_t radius = (w + 1) / 2;
  painter->drawEllipse(QRect(dotH - radius, dotV - radius, w + 1, w + 1));
  painter->setBrush(Qt::NoBrush);
}

void DrawParallelGlyph(QPainter* painter, std::int32_t h, std::int32_t v, std::int32_t a, std::int32_t w) {
  // Half the line width, rounded up, keeps the stroke above the baseline. With a = 32 and w = 1
  // the lines stand at h + 8 and h + 20, evenly inside the width of 28 from SymbolCharWidth.
  const std::int32_t bottom = v - (w + 1) / 2;
  const std::int32_t top = bottom + 3 * w - a;
  const std::int32_t inset = 7 * a / 32;
  const std::int32_t left = h + w + inset;
  const std::int32_t right = h + 7 * a / 8 - w - inset;
  painter->drawLine(left, bottom, left, top);
  painter->drawLine(right, bottom, right, top);
}

void DrawTriangleGlyph(QPainter* painter, std::int32_t h, std::int32_t v, std::int32_t a, std::int32_t w) {
  const std::int32_t base = v - (w + 1) / 2;
  const std::int32_t left = h + 2 * w;
  std::int32_t right = h + a - 2 * w;
  // An even sum puts the apex exactly midway: with a = 13 and w = 1, left is h + 2, right drops
  // from h + 11 to h + 10, and the apex is at h + 6.
  if ((left + right) % 2 != 0) right -= 1;
  const QPoint corners[] = {{left, base}, {right, base}, {(left + right) / 2, base + 3 * w - a}, {left, base}};
  painter->drawPolyline(corners, 4);
}

}  // namespace

std::uint8_t CharCodeToByte(std::int32_t code) {
  return code >= 0 && code <= 254 ? static_cast<std::uint8_t>(code) : 0;
}

std::int32_t SymbolCharWidth(TextDrawContext* context, std::int32_t code, std::int32_t size) {
  if (code == kSymbolCircleGlyph || code == kSymbolTriangleGlyph) return size;
  if (code == kSymbolParallelGlyph) return size * 7 / 8;
  return StyleFace(&context->style, true)->advances[SymbolByte(code)];
}

void DrawSymbolChar(TextDrawContext* context, std::int32_t code, std::int32_t size) {
  TextTarget* target = ContextTarget(context);
  if (target == nullptr || target->painter == nullptr) return;
  QPainter* painter = target->painter;
  const QColor color = ToQColor(TextStyleColor(&context->style));
  const std::int32_t h = context->penH;
  const std::int32_t v = context->baselineV;
  if (!IsDrawnGlyph(code)) {
    const unsigned char byte = SymbolByte(code);
    DrawFaceRun(painter, StyleFace(&context->style, true), &byte, 1, h, v, color);
    return;
  }
  const std::int32_t w = GlyphLineWidth(context);
  painter->setPen(w <= 1 ? QPen(color, 0) : QPen(color, w, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  painter->setBrush(Qt::NoBrush);
  if (code == kSymbolCircleGlyph) {
    DrawCircleGlyph(painter, h, v, size, w, color);
  } else if (code == kSymbolParallelGlyph) {
    DrawParallelGlyph(painter, h, v, size, w);
  } else {
    DrawTriangleGlyph(painter, h, v, size, w);
  }
}

void DrawArcAccent(TextDrawContext* context, const ShortRect* rect) {
  TextTarget* target = ContextTarget(context);
  if (target == nullptr) return;
  // The factor is (1 - cos 45°) / 2, so in a square rect the points lie at about 45 and 135
  // degrees and the arc is the circle's top quarter. A width of 100 gives c = 14.
  const std::int32_t c = static_cast<std::int32_t>((rect->right - rect->left) * 0.1464461);
  DrawArcBetween(target, rect, rect->right - c, rect->top + c, rect->left + c, rect->top + c);
}

void DrawParenthesisArc(TextDrawContext* context, const ShortRect* rect, bool opening) {
  TextTarget* target = ContextTarget(context);
  if (target == nullptr) return;
  const std::int32_t width = rect->right - rect->left;
  // The factor is (1 - cos 30°) / 2; with q, it puts the points of a square rect about 30 degrees
  // above and below the middle. The closing arc takes them in the opposite order because arcs run
  // counterclockwise.
  const std::int32_t c = static_cast<std::int32_t>(width * 0.066987298);
  const std::int32_t q = width / 4;
  if (opening) {
    DrawArcBetween(target, rect, rect->left + c, rect->top + q, rect->left + c, rect->bottom - q);
  } else {
    DrawArcBetween(target, rect, rect->right - c, rect->bottom - q, rect->right - c, rect->top + q);
  }
}

void MeasureBigDelimiters(TextDrawContext* context, char opening, char closing, std::int32_t height,
                          std::int32_t* openingWidth, std::int32_t* closingWidth, std::int32_t* ascentLessLeading,
                          std::int32_t* descent) {
  const FontFace* face = StyleFace(&context->style, true, height);
  *openingWidth = face->advances[static_cast<unsigned char>(opening)];
  *closingWidth = face->advances[static_cast<unsigned char>(closing)];
  *ascentLessLeading = face->ascent - face->internalLeading;
  *descent = face->descent;
}

void DrawBigDelimiters(TextDrawContext* context, char opening, char closing, std::int32_t height,
                       std::int32_t distance) {
  TextTarget* target = ContextTarget(context);
  if (target == nullptr || target->painter == nullptr) return;
  const FontFace* face = StyleFace(&context->style, true, height);
  const QColor color = ToQColor(TextStyleColor(&context->style));
  // Each character sits at the top-left of its box, the box's top the baseline less the ascent.
  const unsigned char first = static_cast<unsigned char>(opening);
  const unsigned char second = static_cast<unsigned char>(closing);
  DrawFaceRun(target->painter, face, &first, 1, context->penH, context->baselineV, color);
  // The distance runs from origin to origin, so it has to include the opening character's width.
  DrawFaceRun(target->painter, face, &second, 1, context->penH + distance, context->baselineV, color);
}
