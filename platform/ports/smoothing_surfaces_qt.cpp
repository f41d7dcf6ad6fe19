/*
 * Paints shapes with QPainter straight onto a DC's pixels. GdiplusSurfaceNew wraps those pixels in
 * an image with an open painter, and the drawing functions go through WithPainter, which applies
 * the smoothing mode and records failures. StartGdiplus has to succeed first; until then no
 * surface is made and drawing calls do nothing. The caller owns a surface and ends it with
 * GdiplusSurfaceFree, while the smoothing level is shared by all surfaces.
 */
#include "platform/ports/smoothing_surfaces.h"

#include "core/model/sketch/preferences.h"

#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <algorithm>
#include <memory>
#include <numbers>
#include <vector>

std::int32_t GdiplusAvailable = 0;

std::int32_t SmoothingPreference() { return std::clamp(Preferences.antiAliasingMode, 0, 2); }

struct GdiplusSurface {
  winapi::HDC dc;
  // The image borrows the pixels without owning them, so they must stay valid until the surface is
  // freed.
  QImage image;  // over the DC's own pixels
  // Declared after the image and so destroyed before it: a painter must not outlive its device.
  std::unique_ptr<QPainter> painter;
  // Set to 1 when a drawing call throws; later successes do not clear it.
  std::int32_t lastStatus = 0;
};

namespace {

float SmoothingLevel = 1.0f;

// A dashed pen: 6 on, 4 off, in pen widths.
const QList<qreal> kDashPattern{6, 4};

// Red sits in the lowest byte: 0x0000FF is pure red, 0xFF0000 pure blue.
QColor ColorOf(std::uint32_t packed) {
  return QColor(static_cast<int>(packed & 0xFF), static_cast<int>((packed >> 8) & 0xFF), static_cast<int>((packed >> 16) & 0xFF));
}

// Runs one drawing call with the painter set up for the current smoothing mode.
template <class Draw>
void WithPainter(GdiplusSurface* s, Draw&& draw) {
  // A null surface is accepted, so callers can draw without checking what GdiplusSurfaceNew
  // answered.
  if (!GdiplusAvailable || s == nullptr || !s->painter) return;
  // Set anew for each call, so a changed level takes effect from the next shape.
  s->painter->setRenderHint(QPainter::Antialiasing, GdiplusSmoothingMode(0.5f) == kSmoothingAntiAlias);
  try {
    draw(*s->painter);
  } catch (...) {
    s->lastStatus = 1;
  }
}

void StrokeWith(QPainter& painter, float width, std::uint32_t color, bool dashed) {
  QPen pen(ColorOf(color), width);
  // Flat caps stop a stroke at its end points; Qt's default square caps would lengthen it by half
  // the width at each end.
  pen.setCapStyle(Qt::FlatCap);
  if (dashed) pen.setDashPattern(kDashPattern);
  painter.setPen(pen);
  // Clears the brush an earlier fill left in the painter, which would otherwise fill an ellipse's
  // outline. FillWith clears the pen for the same reason.
  painter.setBrush(Qt::NoBrush);
}

void FillWith(QPainter& painter, std::uint32_t color) {
  painter.setPen(Qt::NoPen);
  painter.setBrush(ColorOf(color));
}

QPolygonF PolygonOf(const GdiplusPointF* points, std::int32_t count) {
  QPolygonF polygon;
  polygon.reserve(count);
  for (std::int32_t i = 0; i < count; ++i) polygon.append(QPointF(points[i].x, points[i].y));
  return polygon;
}

constexpr double kDegreesPerRadian = 180.0 / std::numbers::pi;

}  // namespace

void StartGdiplus(const SystemVersion& version) {
  // Off until proven, so each early return leaves smoothing unavailable.
  GdiplusAvailable = 0;
  if (!SystemAllowsSmoothing(version)) return;
  // Proof that painting works here: a painter on a one-pixel image.
  QImage proof(1, 1, QImage::Format_RGB32);
  QPainter painter;
  if (!painter.begin(&proof)) return;
  painter.end();
  GdiplusAvailable = 1;
}

void StopGdiplus() { GdiplusAvailable = 0; }

// Answers the old level so a caller can put it back; 1.5 is stored as 1.
float SetSmoothingLevel(float level) { return std::exchange(SmoothingLevel, std::clamp(level, 0.0f, 1.0f)); }

std::int32_t GdiplusSmoothingMode(float threshold) {
  return SmoothingLevel >= threshold ? kSmoothingAntiAlias : kSmoothingNone;
}

GdiplusSurface* GdiplusSurfaceNew(winapi::HDC dc) {
  if (!GdiplusAvailable) return nullptr;
  winapi::DcPixels pixels{};
  // Rows must follow each other forward in memory; a zero or negative step is refused.
  if (!winapi::GetDcPixels(dc, &pixels) || pixels.rowStep <= 0) return nullptr;
  auto surface = std::make_unique<GdiplusSurface>();
  surface->dc = dc;
  // The row step counts 32-bit pixels, hence the factor of 4: 800 pixels are 3200 bytes.
  surface->image = QImage(reinterpret_cast<uchar*>(pixels.firstRow), pixels.width, pixels.height,
                          static_cast<qsizetype>(pixels.rowStep * 4), QImage::Format_RGB32);
  surface->painter = std::make_unique<QPainter>();
  // On failure the unique pointer frees the half-built surface.
  if (!surface->painter->begin(&surface->image)) return nullptr;
  // Translating before scaling keeps the offset in buffer pixels: with an offset of 10 and a scale
  // of 2, x = 5 lands at 20.
  surface->painter->translate(pixels.deviceOffset.x, pixels.deviceOffset.y);
  // On a dense screen's buffer the shapes are drawn at its own resolution.
  if (pixels.scale > 1) surface->painter->scale(pixels.scale, pixels.scale);
  return surface.release();
}

void GdiplusSurfaceFree(GdiplusSurface* surface) {
  if (surface == nullptr) return;
  // The painter is ended while its image still exists.
  if (surface->painter) surface->painter->end();
  delete surface;
}

std::int32_t GdiplusSurfaceStatus(const GdiplusSurface* surface) { return surface ? surface->lastStatus : 0; }

void GdiplusDrawLine(GdiplusSurface* s, float x1, float y1, float x2, float y2, float width, std::uint32_t color, bool dashed) {
  WithPainter(s, [&](QPainter& p) {
    StrokeWith(p, width, color, dashed);
    p.drawLine(QPointF(x1, y1), QPointF(x2, y2));
  });
}

void GdiplusDrawLines(GdiplusSurface* s, const GdiplusPointF* points, std::int32_t count, float width, std::uint32_t color,
                      bool dashed) {
  // A polyline needs two points; fewer draw nothing and leave the status alone.
  if (points == nullptr || count < 2) return;
  WithPainter(s, [&](QPainter& p) {
    StrokeWith(p, width, color, dashed);
    p.drawPolyline(PolygonOf(points, count));
  });
}

void GdiplusDrawEllipse(GdiplusSurface* s, float x, float y, float width, float height, float penWidth, std::uint32_t color,
                        bool dashed) {
  WithPainter(s, [&](QPainter& p) {
    StrokeWith(p, penWidth, color, dashed);
    p.drawEllipse(QRectF(x, y, width, height));
  });
}

void GdiplusDrawArc(GdiplusSurface* s, float x, float y, float width, float height, float start, float sweep, float penWidth,
                    std::uint32_t color, bool dashed) {
  WithPainter(s, [&](QPainter& p) {
    StrokeWith(p, penWidth, color, dashed);
    // Angles grow clockwise on the screen (downward y); the painter's grow counter-clockwise.
    QPainterPath path;
    const QRectF box(x, y, width, height);
    // Moving to the start first keeps arcTo from joining the arc to the path's origin with a line.
    // A start of pi/2 becomes -90 degrees, the bottom of the box.
    path.arcMoveTo(box, -start * kDegreesPerRadian);
    path.arcTo(box, -start * kDegreesPerRadian, -sweep * kDegreesPerRadian);
    p.drawPath(path);
  });
}

void GdiplusFillEllipse(GdiplusSurface* s, float x, float y, float width, float height, std::uint32_t color) {
  WithPainter(s, [&](QPainter& p) {
    FillWith(p, color);
    p.drawEllipse(QRectF(x, y, width, height));
  });
}

void GdiplusFillRectangle(GdiplusSurface* s, float x, float y, float width, float height, std::uint32_t color) {
  WithPainter(s, [&](QPainter& p) {
    FillWith(p, color);
    p.drawRect(QRectF(x, y, width, height));
  });
}

void GdiplusFillPolygon(GdiplusSurface* s, const GdiplusPointF* points, std::int32_t count, std::uint32_t color) {
  if (points == nullptr || count < 3) return;
  WithPainter(s, [&](QPainter& p) {
    FillWith(p, color);
    // Odd-even filling leaves areas enclosed twice empty, such as the centre of a five-pointed
    // star drawn in one stroke.
    p.drawPolygon(PolygonOf(points, count), Qt::OddEvenFill);
  });
}
