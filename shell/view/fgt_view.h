// The sketch view: one page in a window. The core draws the damaged part of the page into the
// view's back buffer and the paint puts the buffer on the screen; window points become sketch
// points through the view's scale and scroll origin (view_geometry.h); every mouse event goes to
// the core's mouse entries with the view's sketch made current around the call.
#pragma once

#include <QWidget>
#include <cstdint>
#include <functional>

#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/print_layout.h"
#include "platform/winapi/gdi.h"
#include "shell/document/document_view.h"
#include "shell/framework/printing.h"
#include "shell/view/view_geometry.h"

class CScribbleDoc;
class QPagedPaintDevice;
struct DrawingPort;
struct SketchRecord;

class CFGTView : public QWidget, public DocumentView, public PrintingView {
 public:
  explicit CFGTView(CScribbleDoc* document, QWidget* parent = nullptr);
  ~CFGTView() override;

  CScribbleDoc* GetDocument() const { return document_; }
  SketchRecord* GetSketch() const;
  void DetachDocument() override;
  void InvalidateWhole() override { update(); }
  DrawingPort* Port() const override { return port_; }
  // Hands the page's update rectangle, grown by the width of selection marks, to this view:
  // invalidated now and, with force, drawn at once.
  void FlushUpdateRect(bool force) override;
  void ClearTraces() override;
  // The visible area of the page in sketch coordinates.
  ShortRect VisibleSketchArea() const override;
  // Redraws the area (client coordinates) into the back buffer and onto the window surface.
  void RedrawArea(const QRect& area);
  // Device pixels a client pixel spans on the view's screen (its device pixel ratio, rounded):
  // the window surface and its back buffers are made at that resolution.
  int DeviceScale() const;
  // The pixels of the window surface as an image (a copy), at the screen's resolution: on a
  // dense screen each client pixel is a block of DeviceScale() by DeviceScale() of them.
  QImage SurfaceImage() const;
  // How many times the view was painted on the screen.
  int PaintCount() const { return paintCount_; }
  // How many client pixels the paints so far have drawn again.
  std::int64_t PaintedPixels() const { return paintedPixels_; }

  ViewMapping Mapping() const;
  ShortPoint ClientPointToSketch(const QPoint& point) const;
  const ScrollBarState& HorizontalBar() const { return horizontal_; }
  const ScrollBarState& VerticalBar() const { return vertical_; }
  // A scroll-bar action on one bar (horizontal or not), as the bars of the frame report them.
  void ScrollAction(bool horizontalBar, ::ScrollAction action, std::int32_t thumb = 0);
  // Scrolls so that the sketch point is at the client's top-left.
  void ScrollToSketchPoint(ShortPoint point) override;
  // The bars' ranges follow the document's extent (the page's content with the visible area).
  void UpdateScrollBars();
  // Sets the cursor the core asks for.
  void SetToolCursor();
  // What holds the view's bars and page tabs hears of changes to them here.
  void SetScrollBarsChanged(std::function<void()> changed) { scrollBarsChanged_ = std::move(changed); }
  void SetPagesChanged(std::function<void()> changed) { pagesChanged_ = std::move(changed); }
  void PagesChanged() override;
  void UpdateScrollRanges() override { UpdateScrollBars(); }

  // Whether the wheel goes to the tools, and where its steps go: the toolbox answers the first,
  // the key handling takes the second (code 4 up, 5 down; answers whether it used the key).
  using ToolboxVisibleQuery = bool (*)();
  using SpecialKeyEntry = bool (*)(std::int32_t code, bool shift);
  static void SetToolboxVisibleQuery(ToolboxVisibleQuery query);
  static void SetSpecialKeyEntry(SpecialKeyEntry entry);
  // Typed characters (Windows-1252 bytes) go here; answers whether it used the key.
  using CharacterKeyEntry = bool (*)(char character);
  static void SetCharacterKeyEntry(CharacterKeyEntry entry);
  // A special key came up (held keys' repeats are not releases); code 0: every key counts as up,
  // the view lost the keyboard.
  using KeyReleaseEntry = void (*)(std::int32_t code);
  static void SetKeyReleaseEntry(KeyReleaseEntry entry);

  // Printing (view_printing.cpp): the page is printed in tiles at the scale of its print
  // settings. Whether the page shows anything that prints; the print command, with the print
  // dialog; and printing onto a device without asking, answering the pages printed or -1.
  bool HasAnythingToPrint();
  void OnFilePrint();
  int PrintTo(QPagedPaintDevice* device);
  const PrintLayout& Layout() const { return printLayout_; }
  bool OnPreparePrinting(CPrintInfo* info) override;
  void OnBeginPrinting(winapi::HDC dc, CPrintInfo* info) override;
  void OnPrepareDC(winapi::HDC dc, CPrintInfo* info) override;
  void OnPrint(winapi::HDC dc, CPrintInfo* info) override;
  void OnEndPrinting(winapi::HDC dc, CPrintInfo* info) override;

  // The scale comes from the zoom of the container the page is edited in; 1/1 (the program
  // edits in no container). The window context's mapping follows the scale.
  void UpdateZoomFactor();
  void SetPrintMapping();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  // The window surface's pixels without a copy, valid until the surface changes.
  QImage SurfaceView() const;
  void TrackMouseDown(ShortPoint point, std::uint32_t modifiers);
  void TrackMouseMove(ShortPoint point, std::uint32_t modifiers);
  // While the core picks objects for a dialog, the mouse goes to the picking: a move offers the
  // object under it, a click picks it (click false: a move).
  void PickAt(const QPoint& at, bool click);
  // A secondary press: the core settles the selection, then the context menu opens.
  void OpenContextMenu(ShortPoint point, bool shift);
  void SetScrollPosition(bool horizontalBar, std::int32_t position);
  // Moves the contents by (dx, dy) pixels on the screen and in the buffers; only what that
  // uncovers is drawn again.
  void ScrollContents(std::int32_t dx, std::int32_t dy);
  void ShiftPixels(winapi::HDC dc, std::int32_t dx, std::int32_t dy);
  void ApplyScrollOrigin();
  void MakeActiveView();
  // Scrolls so that the page's window, as it was saved, starts at the top-left corner.
  void ScrollToSketchOrigin();
  // The active view's client area becomes the page's visible area and its window, which a save
  // keeps; nothing before the view first showed its page where it was saved.
  void StoreVisibleSketchRect();

  CScribbleDoc* document_;
  // Makes the window surface again when the view's size or its screen's density changed.
  void FitSurface();

  winapi::HWND surface_ = nullptr;
  int surfaceScale_ = 1;
  DrawingPort* port_ = nullptr;
  double horizontalScale_ = 1.0;
  double verticalScale_ = 1.0;
  ScrollBarState horizontal_{0, 0, 0, 0};
  ScrollBarState vertical_{0, 0, 0, 0};
  bool altPress_ = false;
  bool updateGuard_ = false;
  bool initialized_ = false;
  SketchRecord* shownPage_ = nullptr;
  std::uint32_t lastPressTick_ = 0;
  ShortPoint lastPressPoint_{0, 0};
  std::function<void()> scrollBarsChanged_;
  std::function<void()> pagesChanged_;
  int paintCount_ = 0;
  std::int64_t paintedPixels_ = 0;
  PrintLayout printLayout_{};
};
