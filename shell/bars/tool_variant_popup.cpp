/*
 * Shows a strip of tool cells and runs its own event loop until a choice is made. Mouse moves
 * update hovered_, painting shows that cell pressed, and a key or button press hides the window.
 * Hiding ends the loop in Run, which returns the last hovered_, so the pressed-looking cell and
 * the result agree.
 */
#include "shell/bars/tool_variant_popup.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QStyle>
#include <qdrawutil.h>

#include "core/model/sketch/sketch_tick.h"
#include "core/services/views.h"
#include "core/tools/interaction/toolbox.h"
#include "shell/bars/tool_glyphs.h"

ToolVariantPopup::ToolVariantPopup(int group, QPoint anchor, VariantOrientation orientation, QWidget* owner)
    : QWidget(owner, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      group_(group),
      anchor_(anchor),
      orientation_(orientation),
      count_(ToolboxGroupEntryCount(group)) {
  // Without tracking, Qt reports moves only while a button is held, and hovering would not select
  // a cell.
  setMouseTracking(true);
  setFocusPolicy(Qt::StrongFocus);
}

void ToolVariantPopup::ComputeLayout() {
  const int frame = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, this);
  const QScreen* screen = QGuiApplication::screenAt(anchor_);
  // An anchor outside every screen falls back to the primary screen, then to a fixed area.
  if (screen == nullptr) screen = QGuiApplication::primaryScreen();
  const QRect work = screen != nullptr ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
  setGeometry(VariantPopupGeometry(orientation_, anchor_, count_, QSize(frame, frame), work));
  show();
  raise();
  activateWindow();
  setFocus();
  // The grabs come after show() because Qt lets only a visible widget grab input.
  grabMouse();
  grabKeyboard();
  // A press before any move therefore returns 0, the group's own cell.
  hovered_ = 0;
}

int ToolVariantPopup::Run() {
  ComputeLayout();
  bool idleRunning = true;
  while (isVisible()) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    // Motions go on while the strip is open.
    if (idleRunning) {
      // Once an idle pass returns false, no further pass runs while this popup is open.
      idleRunning = RunIdlePass();
      UpdateSketchViews(true);
    } else {
      QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    }
  }
  return hovered_;
}

void ToolVariantPopup::Close() {
  // Both grabs end before the window hides, so input can reach other widgets again.
  releaseMouse();
  releaseKeyboard();
  hide();
}

void ToolVariantPopup::mouseMoveEvent(QMouseEvent* event) {
  const int cell = VariantCellAt(orientation_, count_, event->position().toPoint());
  if (cell == hovered_) return;
  // Leaving the cells stores -1 here, so no cell is drawn pressed and a press then chooses none.
  hovered_ = cell;
  repaint();
}

void ToolVariantPopup::mousePressEvent(QMouseEvent*) { Close(); }
void ToolVariantPopup::keyPressEvent(QKeyEvent*) { Close(); }

void ToolVariantPopup::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QPalette& colours = palette();
  painter.fillRect(rect(), colours.button());
  qDrawWinPanel(&painter, rect(), colours, false);
  for (int cell = 0; cell <= count_; ++cell) {
    std::int32_t toolId = 0;
    bool current = false;
    bool choices = false;
    std::int32_t custom = 0;
    // Cell 0 is looked up as entry group_ of group 0; the other cells are entries 1 to count_ of
    // the group itself.
    if (cell == 0) {
      GetToolboxEntry(0, group_, &toolId, &current, &choices, &custom);
    } else {
      GetToolboxEntry(group_, cell, &toolId, &current, &choices, &custom);
    }
    DrawToolCell(&painter, VariantCellPosition(orientation_, count_, cell), toolId, cell == hovered_, colours);
  }
}
