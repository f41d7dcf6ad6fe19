// The sketch view, as far as showing a page goes: a window surface of the platform's device
// contexts the size of the widget, the drawing port with its back buffer, and a paint that has the
// core draw the damaged area into the back buffer and puts the buffer on the screen. Scrolling
// and the mouse come with the full view.
#pragma once

#include <QWidget>

#include "platform/winapi/gdi.h"
#include "shell/document/document_view.h"

class CScribbleDoc;
struct DrawingPort;

class CFGTView : public QWidget, public DocumentView {
 public:
  explicit CFGTView(CScribbleDoc* document, QWidget* parent = nullptr);
  ~CFGTView() override;

  CScribbleDoc* GetDocument() const { return document_; }
  void DetachDocument() override;
  void InvalidateWhole() override { update(); }
  DrawingPort* Port() const override { return port_; }
  // Paints the page's update rectangle now (force) or at the next paint.
  void FlushUpdateRect(bool force) override;
  void ClearTraces() override;
  // The visible area of the page in sketch coordinates.
  ShortRect VisibleSketchArea() const override;
  // Redraws the area into the back buffer and onto the window surface; what the paint shows.
  void RedrawArea(const QRect& area);
  // The pixels of the window surface as an image (a copy).
  QImage SurfaceImage() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;

 private:
  // The window surface's pixels without a copy, valid until the surface changes.
  QImage SurfaceView() const;

  CScribbleDoc* document_;
  HWND surface_ = nullptr;
  DrawingPort* port_ = nullptr;
};
