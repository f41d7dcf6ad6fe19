// The Symbolic Notation palette: a bar, docked in the main window or floating, whose buttons put mathematical notation into the
// caption being edited, at its caret or around its selection: the four overbars (segment, ray,
// line, arc), which switch on and off like a style; a fraction, a radical and the two scripts;
// the four enclosures; the angle, pi and degree signs; and the Symbol popup of 31 glyphs. Its
// buttons are greyed while no caption is being edited, and after each the keyboard goes back to
// the sketch, so that typing goes on in the caption.
#pragma once

#include <QToolBar>

class QAction;
class QMenu;
class QTimer;

class SymbolPaletteBar : public QToolBar {
 public:
  explicit SymbolPaletteBar(QWidget* parent);

  // Inserts the notation of an editor key into the front sketch's open caption; false when no
  // caption is being edited there.
  bool Insert(int editorKey);
  // Switches the overbar of the kind (the style's overline values) on the open caption's
  // selection, or off when it has it; false when no caption is being edited.
  bool ToggleOverbar(int overline);
  // Opens the Symbol popup below its button; the glyph chosen goes into the open caption.
  void OpenSymbolMenu();
  QMenu* SymbolMenu() const { return symbolMenu_; }
  QAction* SymbolAction() const { return symbolAction_; }
  void Refresh();
  // Whether the palette has been given its place: it is docked beside the Text palette the
  // first time it shows, and keeps the place a person gives it after that.
  bool Placed() const { return placed_; }
  void MarkPlaced() { placed_ = true; }

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  // A floating palette's window takes no keyboard from the window system.
  void KeepKeyboardAway(bool floating);

  QTimer* refresh_ = nullptr;
  QMenu* symbolMenu_ = nullptr;
  QAction* symbolAction_ = nullptr;
  bool placed_ = false;
};
