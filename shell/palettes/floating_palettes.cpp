#include "shell/palettes/floating_palettes.h"

#include <QPointer>
#include <QToolBar>
#include <QWidget>

#include "platform/services/shell_command_hooks.h"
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

QToolBar* Make(std::int32_t palette) {
  switch (palette) {
    case kPaletteMotionController: return new MotionControllerBar(Owner.data());
    case kPaletteText: return new TextPaletteBar(Owner.data());
    case kPaletteSymbolicNotation: return new SymbolPaletteBar(Owner.data());
    default: return nullptr;
  }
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
  // The Symbolic Notation palette opens beside the Text palette until it has been placed.
  auto* symbols = dynamic_cast<SymbolPaletteBar*>(bar);
  QToolBar* text = FloatingPalette(kPaletteText, false);
  if (show && !before && symbols != nullptr && !symbols->Placed() && text != nullptr && text->isVisible()) {
    symbols->PlaceBeside(text);
  }
  bar->setVisible(show);
  return before;
}
