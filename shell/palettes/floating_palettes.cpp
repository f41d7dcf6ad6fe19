#include "shell/palettes/floating_palettes.h"

#include <QElapsedTimer>
#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QScreen>
#include <algorithm>
#include <QToolBar>
#include <QWidget>

#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/sketch_record.h"
#include "platform/services/shell_command_hooks.h"
#include "shell/document/document_view.h"
#include "shell/document/scribble_doc.h"
#include "shell/palettes/motion_controller_bar.h"
#include "shell/palettes/symbol_palette_bar.h"
#include "shell/palettes/text_palette_bar.h"

namespace {

QPointer<QWidget> Owner;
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

QToolBar* Make(std::int32_t palette) {
  QToolBar* bar = MakeBar(palette);
  if (bar != nullptr) bar->installEventFilter(new HandBackOnShow(bar));
  return bar;
}

constexpr char kPlacedProperty[] = "figurettePlaced";
// Where a palette first opens, from the main window's bottom-left corner: the Text palette just
// inside it, the Motion Controller 43 pixels in and 45 pixels above.
constexpr int kTextPaletteInset = 8;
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

// The first time a palette shows, it is put on the screen by the main window; after that it
// opens where it was last.
void PlaceFirstTime(std::int32_t palette, QToolBar* bar) {
  if (Owner.isNull() || bar->property(kPlacedProperty).toBool()) return;
  if (palette != kPaletteText && palette != kPaletteMotionController) return;
  bar->setProperty(kPlacedProperty, true);
  bar->adjustSize();
  const QRect main = Owner->frameGeometry();
  const QSize size = bar->frameGeometry().size();
  const QPoint place = palette == kPaletteText
                           ? QPoint(main.left() + kTextPaletteInset, main.bottom() + 1 - kTextPaletteInset - size.height())
                           : QPoint(main.left() + kMotionControllerLeft, main.bottom() + 1 - kMotionControllerAbove - size.height());
  bar->move(OnScreen(place, size));
}

}  // namespace

void SetFloatingPaletteOwner(QWidget* frame) { Owner = frame; }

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
  // The Symbolic Notation palette opens below the Text palette until it has been placed.
  auto* symbols = dynamic_cast<SymbolPaletteBar*>(bar);
  QToolBar* text = FloatingPalette(kPaletteText, false);
  const bool below = show && !before && symbols != nullptr && !symbols->Placed() && text != nullptr && text->isVisible();
  if (show && !before) PlaceFirstTime(palette, bar);
  if (below) symbols->PlaceBelow(text);
  bar->setVisible(show);
  // Shown, its frame has the height it takes on the screen, which may ask for more room.
  if (below) symbols->PlaceBelow(text);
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
