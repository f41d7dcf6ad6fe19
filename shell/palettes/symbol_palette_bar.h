// The Symbolic Notation palette: a floating bar whose buttons put mathematical notation (a
// fraction, scripts, a radical, enclosures) into the caption being edited, at its caret or
// around its selection. Its buttons are greyed while no caption is being edited.
#pragma once

#include <QToolBar>

class QTimer;

class SymbolPaletteBar : public QToolBar {
 public:
  explicit SymbolPaletteBar(QWidget* parent);

  // Inserts the notation of an editor structure key into the front sketch's open caption;
  // false when no caption is being edited there.
  bool Insert(int structureKey);
  void Refresh();
  // Until it has been moved once, the palette opens beside the Text palette.
  bool Placed() const { return placed_; }
  void PlaceBeside(const QWidget* palette);

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void moveEvent(QMoveEvent* event) override;

 private:
  QTimer* refresh_ = nullptr;
  bool placed_ = false;
};
