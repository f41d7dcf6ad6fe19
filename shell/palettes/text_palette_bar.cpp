/*
 * Keeps a toolbar in step with the text style of the front sketch and sends choices made on it
 * back as style changes. A choice ends in Apply, which runs the change with the front sketch made
 * current, updates the views, reads the style again and returns the keyboard. While the bar is
 * shown, a timer repeats SyncWithTextStyle, so the controls follow the selection without being
 * notified. The syncing_ flag and the line edits' modified flags stop text that the sync writes
 * from being applied as if it had been typed.
 */
#include "shell/palettes/text_palette_bar.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QRegularExpressionValidator>
#include <QTimer>
#include <QToolButton>

#include "core/foundation/text_style.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/command_groups.h"
#include "core/services/alerts.h"
#include "core/foundation/colours.h"
#include "core/services/shell_commands.h"
#include "core/services/views.h"
#include "core/text/objects/caption_editing.h"
#include "core/tools/commands/selection_summary.h"
#include "core/tools/commands/text_style_step.h"
#include "platform/menus/menu_manager.h"
#include "platform/strings_fonts_colours/font_table.h"
#include "shell/palettes/floating_palettes.h"

namespace {

// Only the sizes offered in the list; a typed size may be any whole number from kLeastSize to
// kMostSize.
constexpr int kStandardSizes[] = {9, 10, 12, 14, 16, 18, 24, 36, 48};
constexpr int kLeastSize = 1;
constexpr int kMostSize = 1638;
constexpr int kRefreshMilliseconds = 100;
constexpr int kFontNameLength = 31;
constexpr std::int16_t kFontGivenByName = 1;

// Red sits in the lowest byte, then green, then blue: 0xFF8000 gives red 0, green 128 and blue
// 255.
QColor ColourOf(PackedColor colour) {
  return QColor(static_cast<int>(colour & 0xFF), static_cast<int>((colour >> 8) & 0xFF), static_cast<int>((colour >> 16) & 0xFF));
}

QIcon SwatchIcon(const QColor& colour, bool mixed) {
  QPixmap pixmap(16, 16);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  if (mixed) {
    painter.fillRect(pixmap.rect(), QBrush(Qt::gray, Qt::DiagCrossPattern));
  } else {
    painter.fillRect(pixmap.rect(), colour);
  }
  painter.setPen(Qt::black);
  // A one-pixel outline is drawn one pixel wider and taller than the size given, so 15 by 15
  // frames the whole 16 by 16 pixmap.
  painter.drawRect(0, 0, 15, 15);
  return QIcon(pixmap);
}

void Inform(const char* text) {
  (void)ShowCoreAlert("Text Palette", text, kResultSuccess, 0, false, true);  // one button: the answer tells nothing
}

// Reads the key at the moment of the call, so Shift must still be down when Apply runs.
bool Shifted() { return (QApplication::keyboardModifiers() & Qt::ShiftModifier) != 0; }

}  // namespace

TextPaletteBar::TextPaletteBar(QWidget* parent) : QToolBar(parent) {
  setWindowTitle("Text Palette");
  setObjectName("TextPalette");
  // Shown as a caption opens, the palette leaves the keyboard with the caption.
  setAttribute(Qt::WA_ShowWithoutActivating);

  font_ = new QComboBox(this);
  font_->setEditable(true);
  font_->setMinimumWidth(186);
  font_->lineEdit()->setMaxLength(32);
  font_->setInsertPolicy(QComboBox::NoInsert);
  // The activated signal comes from a person's choice and not from setCurrentIndex, so this
  // handler needs no test of syncing_.
  connect(font_, QOverload<int>::of(&QComboBox::activated), this, [this](int) { ApplyChosenFont(font_->currentText()); });
  // Leaving the box applies only what was typed there: the keyboard handed back to the sketch
  // must not apply the font shown.
  connect(font_->lineEdit(), &QLineEdit::editingFinished, this, [this] {
    if (syncing_ || !font_->lineEdit()->isModified()) return;
    // Cleared before applying, because the alert or the return of the keyboard can take the focus
    // from the box, and a second editingFinished would then apply the same text again.
    font_->lineEdit()->setModified(false);
    ApplyChosenFont(font_->currentText());
  });
  addWidget(font_);
  addSeparator();
  size_ = new QComboBox(this);
  size_->setEditable(true);
  size_->setInsertPolicy(QComboBox::NoInsert);
  // Only digits can be typed.
  size_->lineEdit()->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]{0,4}"), size_));
  for (int points : kStandardSizes) size_->addItem(QString::number(points));
  connect(size_, QOverload<int>::of(&QComboBox::activated), this, [this](int) { ApplyTypedSize(size_->currentText()); });
  connect(size_->lineEdit(), &QLineEdit::editingFinished, this, [this] {
    if (syncing_ || !size_->lineEdit()->isModified()) return;
    size_->lineEdit()->setModified(false);
    ApplyTypedSize(size_->currentText());
  });
  addWidget(size_);
  addSeparator();
  bold_ = addAction("B", this, [this] { ToggleField(kStyleBold); });
  italic_ = addAction("I", this, [this] { ToggleField(kStyleItalic); });
  underline_ = addAction("U", this, [this] { ToggleField(kStyleUnderline); });
  // A click flips the check before ToggleField runs; the sync afterwards sets it from the style
  // that really holds.
  for (QAction* action : {bold_, italic_, underline_}) action->setCheckable(true);
  bold_->setToolTip("Bold");
  italic_->setToolTip("Italic");
  underline_->setToolTip("Underline");
  colourMenu_ = new QToolButton(this);
  colourMenu_->setArrowType(Qt::DownArrow);
  colourMenu_->setToolTip("Colour");
  connect(colourMenu_, &QToolButton::clicked, this, [this] { DropColourMenu(); });
  addWidget(colourMenu_);
  swatch_ = new QToolButton(this);
  swatch_->setToolTip("Colour");
  connect(swatch_, &QToolButton::clicked, this, [this] { ChooseColour(); });
  addWidget(swatch_);
  addSeparator();
  // The palette's real visibility decides which way to switch, since the click has already flipped
  // this action's own check.
  symbols_ = addAction("Symbolic Notation", this, [this] {
    (void)ShowFloatingPalette(kPaletteSymbolicNotation, !FloatingPaletteVisible(kPaletteSymbolicNotation));  // the previous state is shown by the check
    SyncWithTextStyle();
  });
  symbols_->setCheckable(true);

  FillFonts();
  refresh_ = new QTimer(this);
  refresh_->setInterval(kRefreshMilliseconds);
  connect(refresh_, &QTimer::timeout, this, [this] { SyncWithTextStyle(); });
}

TextPaletteBar::~TextPaletteBar() {
  // Losing the focus while going would otherwise commit into a palette that is half gone.
  font_->lineEdit()->disconnect(this);
  size_->lineEdit()->disconnect(this);
}

QAction* TextPaletteBar::FieldAction(int field) const {
  switch (field) {
    case kStyleBold: return bold_;
    case kStyleItalic: return italic_;
    case kStyleUnderline: return underline_;
    default: return nullptr;
  }
}

// The order of the items carries meaning: item i is taken as font number i + 2 when applying and
// when syncing, so the first item, from table row 1, is font 2. Sorting the list would select
// wrong fonts.
void TextPaletteBar::FillFonts() {
  font_->clear();
  for (std::int32_t row = 1; row < FontTableCount(); ++row) {
    const FontEntry* entry = FontTableEntry(row);
    if (entry != nullptr) font_->addItem(QString::fromUtf8(entry->faceName));
  }
}

// The common end of the font, size, style and colour changes; without a front sketch the change is
// dropped. When the step fails it beeps and still goes on, so that the controls return to the
// style in force.
void TextPaletteBar::Apply(const TextStyle& change) {
  if (FrontSketch == nullptr) return;
  {
    CurrentSketchScope scope(FrontSketch);
    if (ApplyTextStyleAsStep(&change, 0, Shifted()) != kResultSuccess) SystemBeep();
  }
  UpdateSketchViews(true);
  // A box that still has the focus is passed over here; once the keyboard has left it, a later
  // timer tick fills it in.
  SyncWithTextStyle();
  ReturnKeyboardToSketch();
}

// True means that the size was in range and handed to Apply, not that the step succeeded.
bool TextPaletteBar::ApplyTypedSize(const QString& text) {
  const QString trimmed = text.trimmed();
  if (trimmed.isEmpty()) return false;
  bool ok = false;
  const int points = trimmed.toInt(&ok);
  if (!ok) {
    Inform("This is not a valid number.");
    return false;
  }
  // Still needed behind the validator, which lets through up to four digits and so 0 or 9999.
  if (points < kLeastSize || points > kMostSize) {
    Inform("The number must be between 1 and 1638.");
    return false;
  }
  TextStyle change{};
  TextStyleInit(&change, 0);
  change.fields[kStyleSize] = static_cast<std::int16_t>(points);
  Apply(change);
  return true;
}

bool TextPaletteBar::ApplyChosenFont(const QString& text) {
  const QString name = text.left(kFontNameLength);
  if (name.isEmpty()) return false;
  // The exact match goes first, so that a full name is not lost to an earlier, longer name
  // beginning with it. The second search ignores case and takes the first item that begins with
  // the text. An item found at index 3 goes out as font 5.
  int index = font_->findText(name, Qt::MatchExactly);
  if (index < 0) index = font_->findText(name, Qt::MatchStartsWith);
  TextStyle change{};
  TextStyleInit(&change, 0);
  // A name that no listed font has goes as font number 1, the font given by name, which the
  // font table answers with its default face.
  change.fields[kStyleFont] = static_cast<std::int16_t>(index >= 0 ? index + 2 : kFontGivenByName);
  Apply(change);
  return true;
}

// The field must be a valid index into the style's fields. It is switched off only when it reads
// exactly kStyleOn; any other value switches it on.
void TextPaletteBar::ToggleField(int field) {
  if (FrontSketch == nullptr) return;
  TextStyle current{};
  {
    CurrentSketchScope scope(FrontSketch);
    if (!CurrentTextStyle(&current)) return;
  }
  TextStyle change{};
  TextStyleInit(&change, 0);
  change.fields[field] = current.fields[field] == kStyleOn ? kStyleOff : kStyleOn;
  Apply(change);
}

// The colour buttons' popup, with the colour of the text to be styled checked (none while it has
// no colour of its own, or mixed ones).
void TextPaletteBar::DropColourMenu() {
  if (FrontSketch == nullptr) return;
  TextStyle style{};
  {
    CurrentSketchScope scope(FrontSketch);
    if (!CurrentTextStyle(&style)) return;
  }
  PackedColor current = kNoColor;
  // A red field of 0 or less counts as having no single colour, and the menu then gets kNoColor.
  if (style.fields[kStyleRed] > 0) RgbTripletToColor(&style, &current);
  const int index = TrackColorPopupMenu(colourMenu_->mapToGlobal(QPoint(0, colourMenu_->height())), current);
  if (index >= 0) ApplyMenuColour(index);
}

void TextPaletteBar::ApplyMenuColour(int index) {
  if (FrontSketch == nullptr || index < 0 || index >= kColorMenuColorCount) return;
  TextStyle change{};
  TextStyleInit(&change, 0);
  ColorToRgbTriplet(ActiveMenuColors()[index], &change);
  Apply(change);
}

// Leaving the picker without a colour changes nothing.
void TextPaletteBar::ChooseColour() {
  std::uint32_t colour = 0;
  if (!ChooseColorWithPicker(&colour)) return;
  TextStyle change{};
  TextStyleInit(&change, 0);
  ColorToRgbTriplet(colour, &change);
  Apply(change);
}

// Runs about ten times a second while the bar is shown, and after each change. When there is no
// front sketch or no current style, the controls are greyed and show blank values.
void TextPaletteBar::SyncWithTextStyle() {
  TextStyle style{};
  bool enabled = false;
  if (FrontSketch != nullptr) {
    CurrentSketchScope scope(FrontSketch);
    enabled = CurrentTextStyle(&style);
  }
  // Raised before the controls are disabled: disabling a box that has the focus makes it lose it,
  // and its editingFinished would otherwise apply half-typed text.
  syncing_ = true;
  for (QWidget* control : std::initializer_list<QWidget*>{font_, size_, colourMenu_, swatch_}) control->setEnabled(enabled);
  for (QAction* action : {bold_, italic_, underline_}) action->setEnabled(enabled);
  const std::int16_t font = enabled ? style.fields[kStyleFont] : 0;
  // A box being typed in is left alone, or the next tick would overwrite the typing.
  if (!font_->hasFocus()) {
    if (font >= 2 && font - 2 < font_->count()) {
      font_->setCurrentIndex(font - 2);
    } else {
      // Font number 1 is the default face: its name shows, selected in the list when listed.
      const FontEntry* entry = font == kFontGivenByName ? FontEntryForNumber(font) : nullptr;
      const QString name = entry != nullptr ? QString::fromUtf8(entry->faceName) : QString();
      const int listed = name.isEmpty() ? -1 : font_->findText(name, Qt::MatchFixedString);
      // Selecting index -1 empties the edit text, so the name has to be written after it.
      font_->setCurrentIndex(listed);
      if (listed < 0) font_->setEditText(name);
    }
  }
  if (!size_->hasFocus()) {
    const std::int16_t points = enabled ? style.fields[kStyleSize] : 0;
    const QString text = points > 0 ? QString::number(points) : QString();
    // Size 12 selects item 2, while 11 is not in the list and is shown as plain text with no item
    // selected.
    const int item = size_->findText(text, Qt::MatchExactly);
    if (item >= 0) {
      size_->setCurrentIndex(item);
    } else {
      size_->setCurrentIndex(-1);
      size_->setEditText(text);
    }
  }
  // Setting a check from code emits toggled but not triggered, so ToggleField is not run by the
  // sync.
  bold_->setChecked(enabled && style.fields[kStyleBold] == kStyleOn);
  italic_->setChecked(enabled && style.fields[kStyleItalic] == kStyleOn);
  underline_->setChecked(enabled && style.fields[kStyleUnderline] == kStyleOn);
  PackedColor colour = kNoColor;
  if (enabled && style.fields[kStyleRed] > 0) RgbTripletToColor(&style, &colour);
  swatch_->setIcon(SwatchIcon(ColourOf(colour), !enabled || colour == kNoColor));
  symbols_->setChecked(FloatingPaletteVisible(kPaletteSymbolicNotation));
  syncing_ = false;
}

void TextPaletteBar::showEvent(QShowEvent* event) {
  QToolBar::showEvent(event);
  // Fills the list now if the font table gave no names when the bar was built.
  if (font_->count() == 0) FillFonts();
  SyncWithTextStyle();
  refresh_->start();
  InvalidateSelectionSummary();
  MarkCommandGroupDirty(kGroupTextPalette);
}

void TextPaletteBar::hideEvent(QHideEvent* event) {
  // Nothing polls the style while the bar is hidden; showEvent syncs at once and starts the timer
  // again.
  refresh_->stop();
  QToolBar::hideEvent(event);
  // Closed from its title bar, the menu item follows.
  InvalidateSelectionSummary();
  MarkCommandGroupDirty(kGroupTextPalette);
}
