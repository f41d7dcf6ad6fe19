#include "shell/view/fgt_view.h"

#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <algorithm>

#include "core/foundation/short_geometry.h"
#include "core/model/drawing/drawing_passes.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/sketch_record.h"
#include "platform/ports/drawing_ports.h"
#include "shell/document/scribble_doc.h"

namespace {

ShortRect ToShortRect(const QRect& rect) {
  auto clamp = [](int v) { return static_cast<std::int16_t>(std::clamp(v, -30000, 30000)); };
  return ShortRect{clamp(rect.left()), clamp(rect.top()), clamp(rect.right() + 1), clamp(rect.bottom() + 1)};
}

}  // namespace

CFGTView::CFGTView(CScribbleDoc* document, QWidget* parent) : QWidget(parent), document_(document) {
  setAttribute(Qt::WA_OpaquePaintEvent);
  setFocusPolicy(Qt::StrongFocus);
  surface_ = CreateWindowSurface(std::max(1, width()), std::max(1, height()));
  if (surface_ != nullptr) port_ = NewDrawingPort(surface_);
  if (document_ != nullptr) {
    document_->AddView(this);
    if (port_ != nullptr && document_->GetSketch() != nullptr) RegisterSketchPort(document_->GetSketch(), port_);
  }
}

CFGTView::~CFGTView() {
  if (document_ != nullptr) document_->RemoveView(this);
  if (port_ != nullptr) DeleteDrawingPort(port_);
  if (surface_ != nullptr) DestroyWindowSurface(surface_);
}

void CFGTView::DetachDocument() {
  if (port_ != nullptr) UnregisterSketchPort(port_);
  document_ = nullptr;
}

ShortRect CFGTView::VisibleSketchArea() const { return ToShortRect(rect()); }

void CFGTView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (surface_ != nullptr) ResizeWindowSurface(surface_, std::max(1, width()), std::max(1, height()));
  if (document_ != nullptr && document_->GetSketch() != nullptr) document_->GetSketch()->visibleArea = VisibleSketchArea();
  update();
}

void CFGTView::focusInEvent(QFocusEvent* event) {
  QWidget::focusInEvent(event);
  if (document_ != nullptr) document_->SetActiveView(this);
}

void CFGTView::FlushUpdateRect(bool force) {
  SketchRecord* sketch = document_ != nullptr ? document_->GetSketch() : nullptr;
  if (sketch == nullptr || ShortRectIsEmpty(&sketch->updateRect)) return;
  const ShortRect area = sketch->updateRect;
  sketch->updateRect = kEmptyShortRect;
  const QRect damaged(area.left, area.top, area.right - area.left, area.bottom - area.top);
  if (force) {
    repaint(damaged);
  } else {
    update(damaged);
  }
}

void CFGTView::ClearTraces() {
  if (port_ != nullptr) ClearTraceLayer(port_);
}

void CFGTView::RedrawArea(const QRect& area) {
  SketchRecord* sketch = document_ != nullptr ? document_->GetSketch() : nullptr;
  if (port_ == nullptr || sketch == nullptr) return;
  SketchRecord* previous = nullptr;
  SetCurrentSketch(sketch, &previous);
  sketch->visibleArea = VisibleSketchArea();
  PreparePortBuffers(port_);
  const ShortRect shortArea = ToShortRect(area);
  BeginPortUpdate(port_, &shortArea, nullptr);
  DrawSketchArea(port_, &shortArea);
  EndPortUpdate(port_, &shortArea);
  if (port_->backBufferDc) {
    BitBlt(port_->windowDc, area.left(), area.top(), area.width(), area.height(), port_->backBufferDc, area.left(),
           area.top(), SRCCOPY);
  }
  SetCurrentSketch(previous, nullptr);
}

QImage CFGTView::SurfaceView() const {
  int surfaceWidth = 0;
  int surfaceHeight = 0;
  std::ptrdiff_t rowStep = 0;
  const std::uint32_t* pixels =
      surface_ != nullptr ? WindowSurfacePixels(surface_, &surfaceWidth, &surfaceHeight, &rowStep) : nullptr;
  if (pixels == nullptr) return QImage();
  return QImage(reinterpret_cast<const uchar*>(pixels), surfaceWidth, surfaceHeight,
                static_cast<qsizetype>(rowStep * static_cast<std::ptrdiff_t>(sizeof(std::uint32_t))),
                QImage::Format_RGB32);
}

QImage CFGTView::SurfaceImage() const { return SurfaceView().copy(); }

void CFGTView::paintEvent(QPaintEvent* event) {
  const QRect area = event->rect().intersected(rect());
  RedrawArea(area);
  QPainter painter(this);
  const QImage image = SurfaceView();
  if (image.isNull()) {
    painter.fillRect(area, palette().window());
    return;
  }
  painter.drawImage(area.topLeft(), image, area);
}
