#include "shell/palettes/floating_palettes.h"

#include <QElapsedTimer>
#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QScreen>
#include <algorithm>
#include <QMainWindow>
#include <QToolBar>
#include <QWidget>
#include <QWindow>

#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/sketch_record.h"
#include "platform/services/shell_command_hooks.h"
#include "shell/framework/frames.h"
#include "shell/document/document_view.h"
#include "shell/document/scribble_doc.h"
#include "shell/palettes/motion_controller_bar.h"
#include "shell/palettes/symbol_palette_bar.h"
#include "shell/palettes/text_palette_bar.h"

namespace {

QPointer<QMainWindow> Owner;
QPointer<QToolBar> MotionController;
QPointer<QToolBar> TextPalette;
QPointer<QToolBar> SymbolPalette;

QPointer<QToolBar>* Slot(std::int32_t palette) {
  switch (palette) {
    case kPaletteMotionController: return &MotionController;
    case kPaletteText: return &TextPalette;
    case kPaletteSymbolicNotation: return &SymbolPalette;
    default: return nullptr;
  }
}

// A palette that opens does not keep the keyboard: a window system that activates it as it
// shows has the activation handed back to the sketch at once. Activated later, by a click
// into the palette, it keeps it (its font and size boxes take typing).
class HandBackOnShow : public QObject {
 public:
  explicit HandBackOnShow(QObject* parent) : QObject(parent) {}

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Show) shown_.start();
    if (event->type() == QEvent::WindowActivate && shown_.isValid() && shown_.elapsed() < kShowActivationMilliseconds) {
      shown_.invalidate();
      QTimer::singleShot(0, this, [] { ReturnKeyboardToSketch(); });
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  static constexpr int kShowActivationMilliseconds = 500;
  QElapsedTimer shown_;
};

QToolBar* MakeBar(std::int32_t palette) {
  switch (palette) {
    case kPaletteMotionController: return new MotionControllerBar(Owner.data());
    case kPaletteText: return new TextPaletteBar(Owner.data());
    case kPaletteSymbolicNotation: return new SymbolPaletteBar(Owner.data());
    default: return nullptr;
  }
}

// The Text palette and the Symbolic Notation palette dock in the main window (the Text palette
// at its top or bottom edge, the Symbolic Notation palette at any edge) and open hidden; the
// Motion Controller floats, and hands the keyboard back when a window system activates it as
// it shows.
QToolBar* Make(std::int32_t palette) {
  QToolBar* bar = MakeBar(palette);
  if (bar == nullptr) return nullptr;
  if (palette == kPaletteMotionController) {
    bar->installEventFilter(new HandBackOnShow(bar));
    return bar;
  }
  bar->setMovable(true);
  bar->setFloatable(true);
  bar->setAllowedAreas(palette == kPaletteText ? Qt::TopToolBarArea | Qt::BottomToolBarArea : Qt::AllToolBarAreas);
  if (palette == kPaletteText) Owner->addToolBar(Qt::BottomToolBarArea, bar);
  bar->hide();
  return bar;
}

// The Symbolic Notation palette, shown the first time, docks at the bottom edge just right of
// the Text palette when that is docked there and the row has room for both, else at the start
// of a row of its own below it.
void DockSymbolsFirstTime(SymbolPaletteBar* symbols) {
  QMainWindow* main = Owner.data();
  if (main == nullptr || symbols->Placed()) return;
  symbols->MarkPlaced();
  QToolBar* text = FloatingPalette(kPaletteText, false);
  const bool besideText = text != nullptr && text->isVisible() && !text->isWindow() &&
                          main->toolBarArea(text) == Qt::BottomToolBarArea;
  if (!besideText) {
    main->addToolBar(Qt::BottomToolBarArea, symbols);
    return;
  }
  // A bar that ends its row is stretched to the row's end: its own length is its size hint.
  const int left = text->mapTo(main, QPoint(0, 0)).x();
  if (left + text->sizeHint().width() + symbols->sizeHint().width() <= main->width()) {
    main->addToolBar(Qt::BottomToolBarArea, symbols);
    return;
  }
  // The bottom edge's rows run upwards from the edge: a row before the Text palette's is below it.
  main->insertToolBar(text, symbols);
  main->insertToolBarBreak(text);
}

constexpr char kPlacedProperty[] = "figurettePlaced";
// Where the Motion Controller first opens: 43 pixels in from the main window's left edge and
// 45 pixels above its bottom edge.
constexpr int kMotionControllerLeft = 43;
constexpr int kMotionControllerAbove = 45;

// The top-left corner that keeps a window of the size whole on the owner's screen.
QPoint OnScreen(QPoint place, QSize size) {
  const QScreen* screen = Owner.isNull() ? nullptr : Owner->screen();
  if (screen == nullptr) return place;
  const QRect room = screen->availableGeometry();
  return QPoint(std::clamp(place.x(), room.left(), std::max(room.left(), room.right() + 1 - size.width())),
                std::clamp(place.y(), room.top(), std::max(room.top(), room.bottom() + 1 - size.height())));
}

// The first time the Motion Controller shows, it is put on the screen by the main window; after
// that it opens where it was last.
void PlaceFirstTime(std::int32_t palette, QToolBar* bar) {
  if (Owner.isNull() || palette != kPaletteMotionController || bar->property(kPlacedProperty).toBool()) return;
  bar->setProperty(kPlacedProperty, true);
  bar->adjustSize();
  const QRect main = Owner->frameGeometry();
  // Its own frame comes with its first showing: the corner is set from the frame it will have.
  const QSize size = FramedSize(bar);
  bar->move(OnScreen(QPoint(main.left() + kMotionControllerLeft, main.bottom() + 1 - kMotionControllerAbove - size.height()), size));
}

}  // namespace

void SetFloatingPaletteOwner(QMainWindow* frame) { Owner = frame; }

QToolBar* FloatingPalette(std::int32_t palette, bool make) {
  QPointer<QToolBar>* slot = Slot(palette);
  if (slot == nullptr) return nullptr;
  if (slot->isNull() && make && !Owner.isNull()) *slot = Make(palette);
  return slot->data();
}

bool FloatingPaletteVisible(std::int32_t palette) {
  QToolBar* bar = FloatingPalette(palette, false);
  return bar != nullptr && bar->isVisible();
}

bool ShowFloatingPalette(std::int32_t palette, bool show) {
  QToolBar* bar = FloatingPalette(palette, show);
  if (bar == nullptr) return false;
  const bool before = bar->isVisible();
  if (show && !before) {
    PlaceFirstTime(palette, bar);
    if (auto* symbols = dynamic_cast<SymbolPaletteBar*>(bar)) DockSymbolsFirstTime(symbols);
  }
  bar->setVisible(show);
  return before;
}

void ReturnKeyboardToSketch() {
  if (FrontSketch == nullptr) return;
  CScribbleDoc* document = CScribbleDoc::FromShell(FrontSketch->shellDocument);
  auto* view = document != nullptr ? dynamic_cast<QWidget*>(document->GetActiveView()) : nullptr;
  if (view == nullptr) return;
  if (!Owner.isNull()) Owner->activateWindow();
  view->setFocus(Qt::OtherFocusReason);
}
