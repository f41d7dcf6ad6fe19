// The Text palette: a bar docked in the main window with the font and size of the selected text or objects, their
// bold, italic and underline, their colour, and the switch of the Symbolic Notation palette.
// Every change goes to the core as a style with only that field set, one undoable step.
#pragma once

#include <QToolBar>

class QAction;
class QComboBox;
class QTimer;
class QToolButton;

class TextPaletteBar : public QToolBar {
 public:
  explicit TextPaletteBar(QWidget* parent);
  ~TextPaletteBar() override;

  // Shows the current style of the front sketch (or greys the controls without one).
  void SyncWithTextStyle();
  // Applies the size text as typed (in points); false when it is no valid size.
  bool ApplyTypedSize(const QString& text);
  // Applies the font whose name is the text, or the first one it begins; a name no listed font
  // has is applied as the font given by name (the table's default face). False for no text.
  bool ApplyChosenFont(const QString& text);
  // Toggles bold, italic or underline (a style field index), as the palette's buttons do.
  void ToggleField(int field);
  // Applies the colour chosen from the drop-down's list (0 to 15).
  void ApplyMenuColour(int index);
  QComboBox* FontCombo() const { return font_; }
  QComboBox* SizeCombo() const { return size_; }
  QAction* FieldAction(int field) const;
  QToolButton* ColourMenuButton() const { return colourMenu_; }

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  void FillFonts();
  void ChooseColour();
  void DropColourMenu();
  void Apply(const struct TextStyle& change);

  QComboBox* font_ = nullptr;
  QComboBox* size_ = nullptr;
  QAction* bold_ = nullptr;
  QAction* italic_ = nullptr;
  QAction* underline_ = nullptr;
  QToolButton* colourMenu_ = nullptr;
  QToolButton* swatch_ = nullptr;
  QAction* symbols_ = nullptr;
  QTimer* refresh_ = nullptr;
  bool syncing_ = false;
};
