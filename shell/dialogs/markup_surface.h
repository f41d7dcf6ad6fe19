// A widget whose picture the core draws: a window surface with its own drawing port, a text draw
// context over it in the dialog font, and painting that shows the surface as it stands.
#pragma once

#include <QWidget>
#include <functional>

#include "core/services/text_drawing.h"
#include "platform/winapi/gdi_handles.h"

struct DrawingPort;

class MarkupSurface : public QWidget {
 public:
  // draw paints the whole surface through the context; it runs on every repaint.
  explicit MarkupSurface(QWidget* parent = nullptr);
  ~MarkupSurface() override;
  MarkupSurface(const MarkupSurface&) = delete;
  MarkupSurface& operator=(const MarkupSurface&) = delete;

  void SetDrawing(std::function<void(TextDrawContext*)> draw) { draw_ = std::move(draw); }
  // A context on the surface in the dialog font; null while the surface could not be made.
  TextDrawContext* Context();
  // Draws at once through the context, then shows the surface.
  void Redraw();
  // The picture as it stands (tests look at it).
  QImage Picture() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  // Device pixels a widget pixel spans on its screen: the surface is drawn at that resolution.
  int DeviceScale() const;

  winapi::HWND surface_{};
  DrawingPort* port_ = nullptr;
  TextDrawContext context_{};
  std::function<void(TextDrawContext*)> draw_;
};
