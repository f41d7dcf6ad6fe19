/*
 * Shows one document's sketch in a widget and passes the user's input on to the core. Drawing goes
 * through a port into the view's own surface, and paintEvent then copies the damaged part of that
 * surface to the screen. The two scales and the two scroll positions form the one mapping used
 * both for drawing and for turning mouse points into sketch points. After a change of size or
 * position UpdateScrollBars must run, since it brings the port's contexts and the sketch's stored
 * rectangles into step with the mapping.
 */
#include "shell/view/fgt_view.h"

#include <QApplication>
#include <QCursor>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QWheelEvent>
#include <algorithm>

#include "core/foundation/short_geometry.h"
#include "core/model/drawing/drawing_passes.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/sketch_record.h"
#include "core/services/deadlines.h"
#include "core/services/views.h"
#include "core/model/sketch/command_groups.h"
#include "core/services/menus.h"
#include "core/tools/interaction/hit_testing.h"
#include "core/tools/interaction/interaction_state.h"
#include "core/tools/interaction/mouse_interaction.h"
#include "core/tools/interaction/object_picking.h"
#include "platform/ports/drawing_ports.h"
#include "platform/services/idle_step.h"
#include "platform/winapi/window_surface_image.h"
#include "shell/document/scribble_doc.h"
#include "shell/framework/frames.h"
#include "shell/view/view_cursors.h"
#include "shell/view/view_keys.h"
#include "shell/view/print_preview.h"

namespace {

// These entries are shared by all views and stay null until their setters are called, so each use
// tests its pointer first.
CFGTView::ToolboxVisibleQuery ToolboxVisible = nullptr;
CFGTView::SpecialKeyEntry SpecialKey = nullptr;
CFGTView::CharacterKeyEntry CharacterKey = nullptr;
CFGTView::KeyReleaseEntry KeyRelease = nullptr;

// Selection marks reach this far beyond an object's bounds.
constexpr std::int16_t kMarkMargin = 7;

std::int16_t GrowEdge(std::int16_t edge, std::int32_t by) {
  // An edge at the limit stands for the end of the range and must not be pulled inwards. Other
  // edges are moved in 32 bits and clamped before the cast, so the short cannot wrap round.
  if (edge <= -kSketchCoordinateLimit || edge >= kSketchCoordinateLimit) return edge;
  return static_cast<std::int16_t>(std::clamp(edge + by, -kSketchCoordinateLimit, kSketchCoordinateLimit));
}

// Grows a rectangle on every side; an edge already at the end of the range stays.
ShortRect Grown(const ShortRect& rect, std::int32_t by) {
  return ShortRect{GrowEdge(rect.left, -by), GrowEdge(rect.top, -by), GrowEdge(rect.right, by),
                   GrowEdge(rect.bottom, by)};
}

std::uint32_t ModifiersOf(Qt::KeyboardModifiers keys, bool rightButton) {
  return MouseModifiers((keys & Qt::ShiftModifier) != 0, (keys & Qt::AltModifier) != 0, rightButton);
}

}  // namespace


void CFGTView::SetToolboxVisibleQuery(ToolboxVisibleQuery query) { ToolboxVisible = query; }
void CFGTView::SetSpecialKeyEntry(SpecialKeyEntry entry) { SpecialKey = entry; }
void CFGTView::SetCharacterKeyEntry(CharacterKeyEntry entry) { CharacterKey = entry; }
void CFGTView::SetKeyReleaseEntry(KeyReleaseEntry entry) { KeyRelease = entry; }

CFGTView::CFGTView(CScribbleDoc* document, QWidget* parent) : QWidget(parent), document_(document) {
  // Qt does not erase the background of an opaque widget, so paintEvent has to cover the whole
  // damaged area, with the surface or with a plain fill.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setFocusPolicy(Qt::StrongFocus);
  setMouseTracking(true);
  InstallCtrlTabGuard();
  surfaceScale_ = DeviceScale();
  // A widget may still have no size here, so the surface is at least one pixel each way. Without a
  // surface there is no port either, and the methods that draw test for that.
  surface_ = winapi::CreateWindowSurface(std::max(1, width()), std::max(1, height()), surfaceScale_);
  if (surface_ != nullptr) port_ = NewDrawingPort(surface_);
  UpdateZoomFactor();
  if (document_ != nullptr) {
    document_->AddView(this);
    if (port_ != nullptr && GetSketch() != nullptr) RegisterSketchPort(GetSketch(), port_);
  }
}

CFGTView::~CFGTView() {
  // The document lets go of the view first. The port was made on the surface, so it is deleted
  // before the surface is destroyed.
  if (document_ != nullptr) document_->RemoveView(this);
  if (port_ != nullptr) DeleteDrawingPort(port_);
  if (surface_ != nullptr) winapi::DestroyWindowSurface(surface_);
}

SketchRecord* CFGTView::GetSketch() const { return document_ != nullptr ? document_->GetSketch() : nullptr; }

// For a document that goes before its view. Afterwards GetSketch answers null, which the handlers
// test, and the destructor no longer calls the document. The port itself lives on until the
// destructor.
void CFGTView::DetachDocument() {
  if (port_ != nullptr) UnregisterSketchPort(port_);
  document_ = nullptr;
}

ViewMapping CFGTView::Mapping() const {
  return ViewMapping{horizontalScale_, verticalScale_, horizontal_.position, vertical_.position};
}

ShortPoint CFGTView::ClientPointToSketch(const QPoint& point) const {
  return ::ClientPointToSketch(Mapping(), point.x(), point.y());
}

ShortRect CFGTView::VisibleSketchArea() const { return ClientRectToSketch(Mapping(), 0, 0, width(), height()); }

// The surface knows whole densities only: a ratio of 1.25 is drawn at 1, and 1.5 rounds to 2
// before the upper limit applies.
int CFGTView::DeviceScale() const { return std::clamp(qRound(devicePixelRatioF()), 1, winapi::kMaxSurfaceScale); }

void CFGTView::FitSurface() {
  if (surface_ == nullptr) return;
  const int scale = DeviceScale();
  // The comparison needs the old density, so it comes before surfaceScale_ is overwritten below.
  if (scale != surfaceScale_ && port_ != nullptr) {
    // The back buffers were made for the other density: they are made again before the next draw.
    port_->bufferRect = winapi::RECT{0, 0, 0, 0};
  }
  surfaceScale_ = scale;
  winapi::ResizeWindowSurface(surface_, std::max(1, width()), std::max(1, height()), surfaceScale_);
}

void CFGTView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  FitSurface();
  UpdateScrollBars();
  update();
}

void CFGTView::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Only the first showing scrolls to the stored place. Until then StoreVisibleSketchRect writes
  // nothing, so a resize before the first showing cannot overwrite the window rectangle that is
  // read here.
  if (initialized_) return;
  initialized_ = true;
  ScrollToSketchOrigin();
}

void CFGTView::ScrollToSketchOrigin() {
  SketchRecord* sketch = GetSketch();
  // Set before UpdateScrollBars runs, because StoreVisibleSketchRect refuses a sketch that is not
  // the shown page.
  shownPage_ = sketch;
  if (sketch == nullptr) return;
  const ShortRect window = sketch->windowRect;
  // A page that never had a window starts at the sketch's origin.
  const ShortPoint origin = ShortRectIsEmpty(&window) ? ShortPoint{0, 0} : ShortPoint{window.left, window.top};
  // Scroll positions are in pixels, the origin in sketch units: at a scale of 1.5 an origin of 200
  // becomes position 300.
  SetScrollBarPosition(&horizontal_, RoundHalfUpClamped(origin.h * horizontalScale_));
  SetScrollBarPosition(&vertical_, RoundHalfUpClamped(origin.v * verticalScale_));
  UpdateScrollBars();
  if (port_ != nullptr) ClearTraceLayer(port_);
  update();
}

void CFGTView::StoreVisibleSketchRect() {
  SketchRecord* sketch = GetSketch();
  // Three cases must not write to the sketch: a view not yet shown, a page changed but not yet
  // scrolled to its own place, and a view beside another active one. If the document has no active
  // view, this one may write.
  if (!initialized_ || sketch == nullptr || sketch != shownPage_) return;
  if (document_ == nullptr || (document_->GetActiveView() != nullptr && document_->GetActiveView() != this)) return;
  sketch->visibleArea = VisibleSketchArea();
  sketch->windowRect = sketch->visibleArea;
}

void CFGTView::focusInEvent(QFocusEvent* event) {
  QWidget::focusInEvent(event);
  if (document_ != nullptr) document_->SetActiveView(this);
}

void CFGTView::focusOutEvent(QFocusEvent* event) {
  QWidget::focusOutEvent(event);
  // The release of a key still held will go to another widget, so the entry is told now, with code
  // 0, which keyReleaseEvent never passes.
  if (KeyRelease != nullptr) KeyRelease(0);
}

void CFGTView::MakeActiveView() {
  if (document_ == nullptr || document_->GetActiveView() == this) return;
  // The view must be the active one before it stores its rectangle, since StoreVisibleSketchRect
  // does nothing while another view is active.
  document_->SetActiveView(this);
  StoreVisibleSketchRect();
}

void CFGTView::FlushUpdateRect(bool force) {
  SketchRecord* sketch = GetSketch();
  // A forced repaint paints before it returns, and that may lead back here; the guard makes such a
  // nested call return at once.
  if (updateGuard_ || sketch == nullptr || ShortRectIsEmpty(&sketch->updateRect)) return;
  updateGuard_ = true;
  // The sketch's damage is widened for the marks, so edges at 10 and 50 become 3 and 57, and is
  // then cut to what the view shows. Damage wholly out of view asks for no painting.
  ShortRect area = Grown(sketch->updateRect, kMarkMargin);
  const ShortRect visible = VisibleSketchArea();
  if (ShortRectIntersect(&visible, &area)) {
    const ClientRect client = SketchRectToClient(Mapping(), area);
    const QRect damaged(client.left, client.top, client.right - client.left, client.bottom - client.top);
    // repaint draws before returning, while update only queues the area and lets Qt join it with
    // others.
    if (force) {
      repaint(damaged);
    } else {
      update(damaged);
    }
  }
  updateGuard_ = false;
}

void CFGTView::ClearTraces() {
  if (port_ != nullptr) ClearTraceLayer(port_);
}

void CFGTView::ApplyScrollOrigin() {
  if (port_ == nullptr) return;
  port_->scrollOrigin = ShortPoint{RoundHalfUpClamped(horizontal_.position), RoundHalfUpClamped(vertical_.position)};
  for (winapi::HDC dc : {port_->windowDc, port_->backBufferDc, port_->traceDc}) {
    // The origin is the negated position: at position 100, pixel 130 of the page lands at 30 in
    // the window. All three contexts need the same origin, or copies between them would be
    // displaced.
    if (dc != nullptr) winapi::SetViewportOrgEx(dc, -horizontal_.position, -vertical_.position, nullptr);
  }
}

void CFGTView::RedrawArea(const QRect& area) {
  SketchRecord* sketch = GetSketch();
  if (port_ == nullptr || sketch == nullptr || area.isEmpty()) return;
  CurrentSketchScope scope(sketch);
  sketch->visibleArea = VisibleSketchArea();
  // The straight renderers clip lines to what the view shows.
  port_->lineClip = winapi::RECT{0, 0, width(), height()};
  // The back buffer keeps the page as drawn; it is made (and erased whole) only when it is
  // missing or the window changed size, and otherwise only the area is drawn again.
  if (!PortBuffersFitWindow(port_)) PreparePortBuffers(port_);
  // Comes after the buffers are made, so that new buffer contexts get the scroll origin too.
  ApplyScrollOrigin();
  // QRect's right and bottom are the last pixels inside it, so one is added to get the outer
  // edges: an area 100 wide from 0 has right 99 and ends at 100.
  const ShortRect sketchArea =
      ClientRectToSketch(Mapping(), area.left(), area.top(), area.right() + 1, area.bottom() + 1);
  BeginPortUpdate(port_, &sketchArea, nullptr);
  DrawSketchArea(port_, &sketchArea);
  EndPortUpdate(port_, &sketchArea);
  if (port_->backBufferDc) {
    // Both contexts carry the scroll origin, so the copy is addressed in sketch pixels.
    winapi::BitBlt(port_->windowDc, sketchArea.left, sketchArea.top, sketchArea.right - sketchArea.left,
                   sketchArea.bottom - sketchArea.top, port_->backBufferDc, sketchArea.left, sketchArea.top,
                   winapi::SRCCOPY);
  }
}

QImage CFGTView::SurfaceView() const { return surface_ != nullptr ? winapi::WindowSurfaceImage(surface_) : QImage(); }

// The copy has its own pixels, so later drawing or resizing of the surface does not change an
// image already handed out.
QImage CFGTView::SurfaceImage() const { return SurfaceView().copy(); }

void CFGTView::paintEvent(QPaintEvent* event) {
  const QRect area = event->rect().intersected(rect());
  if (area.isEmpty()) return;
  // Widened before multiplying, so the product is formed in 64 bits.
  paintedPixels_ += static_cast<std::int64_t>(area.width()) * area.height();
  // Moved to a screen of another density: the surface follows it.
  if (DeviceScale() != surfaceScale_) FitSurface();
  // The surface must be up to date before its image is taken below, since the painter only copies
  // what is already drawn there.
  RedrawArea(area);
  if (document_ != nullptr && GetSketch() != nullptr) document_->NoteRedraw(GetSketch()->tick.tickCount);
  QPainter painter(this);
  const QImage image = SurfaceView();
  if (image.isNull()) {
    painter.fillRect(area, palette().window());
    return;
  }
  const int scale = surfaceScale_;
  // The target is in widget units and the source in device pixels: at density 2, an area at (10,
  // 20) of 30 by 40 is read from (20, 40) at 60 by 80.
  painter.drawImage(QRectF(area), image,
                    QRectF(area.x() * scale, area.y() * scale, area.width() * scale, area.height() * scale));
  ++paintCount_;
}

// Scrolling.

void CFGTView::UpdateScrollBars() {
  SketchRecord* sketch = GetSketch();
  ShortRect extent = sketch != nullptr ? sketch->contentExtent : kEmptyShortRect;
  if (ShortRectIsEmpty(&extent)) extent = ShortRect{0, 0, 0, 0};
  // The extent is mapped with both positions at 0, as the range describes the whole page and not
  // the part scrolled into view.
  const ClientRect pixels = SketchRectToClient(ViewMapping{horizontalScale_, verticalScale_, 0, 0}, extent);
  // The range takes in the sketch's origin even when the content begins beyond it: content
  // starting at 50 gives a range from 0, content starting at -80 a range from -80.
  SetScrollBarRange(&horizontal_, std::min(0, pixels.left), pixels.right, width());
  SetScrollBarRange(&vertical_, std::min(0, pixels.top), pixels.bottom, height());
  // Both this call and the next read the scroll positions, so they follow the setting of the
  // ranges.
  ApplyScrollOrigin();
  StoreVisibleSketchRect();
  if (scrollBarsChanged_) scrollBarsChanged_();
}

void CFGTView::PagesChanged() {
  // Another page shows from where it was left.
  if (initialized_ && GetSketch() != shownPage_) ScrollToSketchOrigin();
  UpdateScrollBars();
  if (pagesChanged_) pagesChanged_();
  update();
}

void CFGTView::SetScrollPosition(bool horizontalBar, std::int32_t position) {
  ScrollBarState* bar = horizontalBar ? &horizontal_ : &vertical_;
  const std::int32_t before = bar->position;
  if (SetScrollBarPosition(bar, std::clamp(position, -kSketchCoordinateLimit, kSketchCoordinateLimit)) == 0) return;
  // The shift is taken from where the bar ended, not from what was asked for. Its sign is that of
  // the contents: moving from 100 to 130 gives -30, so the picture goes 30 pixels to the left or
  // up.
  const std::int32_t moved = before - bar->position;
  ScrollContents(horizontalBar ? moved : 0, horizontalBar ? 0 : moved);
}

void CFGTView::ShiftPixels(winapi::HDC dc, std::int32_t dx, std::int32_t dy) {
  if (dc == nullptr) return;
  // The shift is in device pixels: the scroll origin is taken off for the copy.
  winapi::POINT origin{0, 0};
  winapi::SetViewportOrgEx(dc, 0, 0, &origin);
  winapi::BitBlt(dc, dx, dy, width(), height(), dc, 0, 0, winapi::SRCCOPY);
  // The old origin is put back here; the new one comes from UpdateScrollBars, which ScrollContents
  // calls after the shifts.
  winapi::SetViewportOrgEx(dc, origin.x, origin.y, nullptr);
}

void CFGTView::ScrollContents(std::int32_t dx, std::int32_t dy) {
  SketchRecord* sketch = GetSketch();
  // Pixels are reused only if some of them stay in view: a shift as wide or as high as the view
  // leaves nothing to keep.
  const bool shifts = port_ != nullptr && port_->backBufferDc != nullptr && sketch != nullptr &&
                      std::abs(dx) < width() && std::abs(dy) < height();
  if (shifts) {
    // What stays in view moves with the page, traces included; only the uncovered strips are
    // drawn, and the screen moves its own pixels.
    for (winapi::HDC dc : {port_->windowDc, port_->backBufferDc, port_->traceDc}) ShiftPixels(dc, dx, dy);
    scroll(dx, dy);
  }
  // The contexts need the new origin before ScrollPortContents draws, and the shifts above had to
  // be done before it changed.
  UpdateScrollBars();
  if (sketch == nullptr) return;
  CurrentSketchScope scope(sketch);
  // With a nonzero answer the shifted picture stands. Otherwise the traces are cleared, as they no
  // longer fit the new position, and the whole view is painted again.
  if (shifts && ScrollPortContents(sketch, port_, dx, dy) != 0) return;
  if (port_ != nullptr) ClearTraceLayer(port_);
  update();
}

void CFGTView::ScrollAction(bool horizontalBar, ::ScrollAction action, std::int32_t thumb) {
  const ScrollBarState& bar = horizontalBar ? horizontal_ : vertical_;
  SetScrollPosition(horizontalBar, ScrollActionTarget(bar, action, thumb));
}

void CFGTView::ScrollToSketchPoint(ShortPoint point) {
  // Brings the point to the view's top left corner as far as the bars go. Each axis is scrolled by
  // itself, so a slanting move makes two shifts.
  SetScrollPosition(true, RoundHalfUpClamped(point.h * horizontalScale_));
  SetScrollPosition(false, RoundHalfUpClamped(point.v * verticalScale_));
}

// The mouse. Every entry into the core runs with this view's sketch current.

void CFGTView::TrackMouseDown(ShortPoint point, std::uint32_t modifiers) {
  SketchRecord* sketch = GetSketch();
  if (sketch == nullptr) return;
  {
    CurrentSketchScope scope(sketch);
    // The core gets the position as a move first, so its idea of what lies under the pointer is
    // current when the press arrives.
    SketchMouseMove(modifiers, point);
    SketchMouseDown(modifiers, point);
  }
  RunIdleStep(0);
  lastPressTick_ = CurrentTickCount();
  lastPressPoint_ = point;
  MakeActiveView();
  SetToolCursor();
}

void CFGTView::TrackMouseMove(ShortPoint point, std::uint32_t modifiers) {
  SketchRecord* sketch = GetSketch();
  // Moves over a view whose sketch is not the front one are dropped, and its cursor is left alone
  // too.
  if (sketch == nullptr || sketch != FrontSketch) return;
  CurrentSketchScope scope(sketch);
  if (ToolId != kToolInformation) SketchMouseMove(modifiers, point);
  RunIdleStep(0);
  UpdateSketchViews(true);
  SetToolCursor();
}

void CFGTView::PickAt(const QPoint& at, bool click) {
  SketchRecord* sketch = GetSketch();
  if (sketch == nullptr) return;
  CurrentSketchScope scope(sketch);
  const ShortPoint point = ClientPointToSketch(at);
  if (click) {
    (void)PickObjectClick(point, nullptr);  // the dialog heard of the click, if anyone did
  } else {
    (void)PickObjectAt(point);  // the highlight shows the candidate
  }
  UpdateSketchViews(true);
}

void CFGTView::mousePressEvent(QMouseEvent* event) {
  event->accept();
  // While an object is being picked, presses go to the picking alone: no tool sees them, no menu
  // opens and the mouse is not grabbed.
  if (ObjectPickingActive()) {
    if (event->button() == Qt::LeftButton) PickAt(event->position().toPoint(), true);
    return;
  }
  const ShortPoint point = ClientPointToSketch(event->position().toPoint());
  if (event->button() == Qt::LeftButton) {
    // The grab brings moves and the release here even when the pointer has left the view, so a
    // drag is sure to get its end.
    grabMouse();
    altPress_ = (event->modifiers() & Qt::AltModifier) != 0;
    if (ToolId != kToolInformation) TrackMouseDown(point, ModifiersOf(event->modifiers(), false));
    RunIdleStep(0);
  } else if (event->button() == Qt::RightButton) {
    OpenContextMenu(point, (event->modifiers() & Qt::ShiftModifier) != 0);
  } else if (event->button() == Qt::MiddleButton) {
    // The middle button steps to the next tool of the group, as Shift+Right does.
    if (SpecialKey != nullptr && SpecialKey(kSpecialKeyRight, true)) SetToolCursor();
  }
}

void CFGTView::OpenContextMenu(ShortPoint point, bool shift) {
  SketchRecord* sketch = GetSketch();
  if (sketch == nullptr) return;
  CurrentSketchScope scope(sketch);
  // The press settles the selection the menu acts on; what it hit decides the menu's context.
  SketchMouseDown(MouseModifiers(shift, false, true), point);
  std::uint8_t part = 0;
  const ObjectRecord* hit = HitTestObjects(point, nullptr, true, &part);
  // A hit on a label or on axis labels counts as no object. The two flags passed to the menu are
  // therefore always opposites.
  const bool object = hit != nullptr && part != kHitLabel && part != kHitAxisLabels;
  // The press may have changed the selection, so the views and the command states are brought up
  // to date before the menu shows them.
  UpdateSketchViews(false);
  FlushCommandStates();
  ShowCoreContextMenu(!object, object);
  RunIdleStep(0);
  SetToolCursor();
}

void CFGTView::mouseMoveEvent(QMouseEvent* event) {
  if (ObjectPickingActive()) {
    PickAt(event->position().toPoint(), false);
    event->accept();
    return;
  }
  TrackMouseMove(ClientPointToSketch(event->position().toPoint()), ModifiersOf(event->modifiers(), false));
  event->accept();
}

void CFGTView::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  if (ObjectPickingActive()) {
    // Picking may have begun after the press that grabbed the mouse, so the grab is let go on this
    // path as well.
    releaseMouse();
    return;
  }
  SketchRecord* sketch = GetSketch();
  const ShortPoint point = ClientPointToSketch(event->position().toPoint());
  // The grab ends before the core hears of the release, so a window opened in answer to it can
  // receive the mouse.
  releaseMouse();
  altPress_ = false;
  if (sketch != nullptr) {
    CurrentSketchScope scope(sketch);
    SketchMouseUp((event->modifiers() & Qt::ShiftModifier) != 0 ? kViewShiftBits : 0, point);
    RunIdleStep(0);
  }
  MakeActiveView();
  SetToolCursor();
  event->accept();
}

void CFGTView::mouseDoubleClickEvent(QMouseEvent* event) {
  // Qt sends this event in place of the second press, so SketchMouseDown does not run for it; the
  // release that follows still goes through mouseReleaseEvent.
  if (event->button() != Qt::LeftButton || ObjectPickingActive()) return;
  if (SketchRecord* sketch = GetSketch()) {
    CurrentSketchScope scope(sketch);
    SketchDoubleClick((event->modifiers() & Qt::ShiftModifier) != 0 ? kViewShiftBits : 0,
                      ClientPointToSketch(event->position().toPoint()));
  }
  RunIdleStep(0);
  event->accept();
}

void CFGTView::wheelEvent(QWheelEvent* event) {
  // The wheel steps through the tools; with the toolbox hidden it does nothing at all, so that
  // the tool cannot change unseen.
  event->accept();
  if (ToolboxVisible == nullptr || !ToolboxVisible() || ObjectPickingActive()) return;
  const std::int32_t steps = WheelSteps(event->angleDelta().y());
  // One call is made for each step: three steps up send the Up key three times, with Shift as for
  // the middle button, and no steps send nothing.
  for (std::int32_t i = 0; i < std::abs(steps); ++i) {
    if (SpecialKey != nullptr) SpecialKey(steps > 0 ? kSpecialKeyUp : kSpecialKeyDown, true);
  }
  SetToolCursor();
}

void CFGTView::keyPressEvent(QKeyEvent* event) {
  const Qt::KeyboardModifiers keys = event->modifiers();
  const bool control = (keys & Qt::ControlModifier) != 0;
  const bool alt = (keys & Qt::AltModifier) != 0;
  bool used = false;
  // Special keys are tried before typed characters, so a key that has a special code never reaches
  // the character entry. A negative byte means that the event carries no character to pass on.
  if (const std::int32_t code = SpecialKeyCode(event->key(), control, alt); code != 0) {
    used = SpecialKey != nullptr && SpecialKey(code, (keys & Qt::ShiftModifier) != 0);
  } else if (const std::int32_t byte = TypedCharacterByte(event->text(), control || alt); byte >= 0) {
    used = CharacterKey != nullptr && CharacterKey(static_cast<char>(byte));
  }
  if (!used) {
    // The base class lets an unused key go on to the parent widget.
    QWidget::keyPressEvent(event);
    return;
  }
  event->accept();
  RunIdleStep(0);
  SetToolCursor();
}

void CFGTView::keyReleaseEvent(QKeyEvent* event) {
  const Qt::KeyboardModifiers keys = event->modifiers();
  const std::int32_t code =
      SpecialKeyCode(event->key(), (keys & Qt::ControlModifier) != 0, (keys & Qt::AltModifier) != 0);
  // A key held down can produce repeated release events. They are left to the base class, so the
  // entry hears only of the real release.
  if (code == 0 || event->isAutoRepeat() || KeyRelease == nullptr) {
    QWidget::keyReleaseEvent(event);
    return;
  }
  KeyRelease(code);
  event->accept();
  RunIdleStep(0);
}

void CFGTView::enterEvent(QEnterEvent* event) {
  QWidget::enterEvent(event);
  SetToolCursor();
}

void CFGTView::leaveEvent(QEvent* event) {
  QWidget::leaveEvent(event);
  if (!ObjectPickingActive() || GetSketch() == nullptr) return;
  CurrentSketchScope scope(GetSketch());
  // Without this the last candidate would stay highlighted after the pointer had left, as no
  // further move arrives here to replace it.
  ClearPickCandidate();
  UpdateSketchViews(true);
}

void CFGTView::SetToolCursor() {
  bool buttonDown = false;
  GetDragState(&buttonDown);
  // A view that is not in front shows the plain arrow, since CursorKind follows the front sketch
  // and moves over this view do not reach the core.
  if (GetSketch() == nullptr || GetSketch() != FrontSketch) {
    setCursor(Qt::ArrowCursor);
    return;
  }
  setCursor(CursorOfKind(CursorForKind(CursorKind)));
}
