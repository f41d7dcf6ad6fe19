/*
 * Keeps a widget's picture in a window surface that a caller's drawing function fills. Each paint
 * matches the surface to the screen's density, runs that function and copies the result into the
 * widget. The surface, the port and the text context are made once in the constructor; if the
 * surface fails, Context() gives null and painting fills with the base colour.
 */
#include "shell/dialogs/markup_surface.h"

#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <algorithm>

#include "core/services/default_text_style.h"
#include "platform/ports/drawing_ports.h"
#include "platform/winapi/gdi.h"
#include "platform/winapi/window_surface_image.h"

MarkupSurface::MarkupSurface(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_OpaquePaintEvent);
  surface_ = winapi::CreateWindowSurface(std::max(1, width()), std::max(1, height()), DeviceScale());
  if (surface_ != nullptr) port_ = NewDrawingPort(surface_);
  InitDefaultTextStyle(0, &context_.style);
  context_.port = port_;
}

MarkupSurface::~MarkupSurface() {
  // The port draws on the surface, so it goes first.
  if (port_ != nullptr) DeleteDrawingPort(port_);
  if (surface_ != nullptr) winapi::DestroyWindowSurface(surface_);
}

TextDrawContext* MarkupSurface::Context() {
  if (port_ == nullptr) return nullptr;
  context_.port = port_;
  // The pen returns to the origin, so each drawing starts at the same place however far the last
  // one moved it.
  context_.penH = 0;
  context_.baselineV = 0;
  return &context_;
}

void MarkupSurface::Redraw() {
  TextDrawContext* context = Context();
  if (context != nullptr && draw_) draw_(context);
  // The paint event that follows runs draw_ again, so the function must bear being repeated.
  update();
}

QImage MarkupSurface::Picture() const {
  // A deep copy keeps the image valid after the surface is resized or destroyed.
  return surface_ != nullptr ? winapi::WindowSurfaceImage(surface_).copy() : QImage();
}

// Whole scales only: a ratio of 1.25 gives 1, and 1.5 gives 2.
int MarkupSurface::DeviceScale() const { return std::clamp(qRound(devicePixelRatioF()), 1, winapi::kMaxSurfaceScale); }

void MarkupSurface::paintEvent(QPaintEvent* event) {
  // Moved to a screen of another density: the surface follows it.
  int surfaceWidth = 0;
  if (surface_ != nullptr && winapi::WindowSurfacePixels(surface_, &surfaceWidth, nullptr, nullptr) != nullptr &&
      surfaceWidth != std::max(1, width()) * DeviceScale()) {
    // A widget 200 wide that moves from scale 1 to 2 finds 200 pixels where 400 are due.
    winapi::ResizeWindowSurface(surface_, std::max(1, width()), std::max(1, height()), DeviceScale());
  }
  TextDrawContext* context = Context();
  if (context != nullptr && draw_) draw_(context);
  QPainter painter(this);
  const QImage picture = Picture();
  if (picture.isNull()) {
    painter.fillRect(event->rect(), palette().base());
    return;
  }
  painter.drawImage(QPoint(0, 0), picture);
}

void MarkupSurface::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (surface_ != nullptr) winapi::ResizeWindowSurface(surface_, std::max(1, width()), std::max(1, height()), DeviceScale());
  update();
}
