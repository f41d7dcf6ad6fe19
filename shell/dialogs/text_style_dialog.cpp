/*
 * Edits one text style through a font list, an editable size list, three tristate boxes and a
 * colour, and shows the result in a sample label. LoadStyle fills the controls from the style;
 * SaveStyle writes them back, either to the style itself on saving or to a scratch copy for the
 * sample. The colour takes another path: ApplyColour puts it into the style at once, so the copy
 * already carries it. An unset field shows as no selection, an empty size or a partly checked box,
 * and saving skips it.
 */
#include "shell/dialogs/text_style_dialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>
#include <array>
#include <cmath>

#include "core/services/alerts.h"
#include "core/services/fonts.h"
#include "core/services/shell_commands.h"
#include "core/strings/indexed_strings.h"
#include "core/text/descriptions/number_text.h"
#include "platform/menus/menu_manager.h"
#include "core/foundation/colours.h"
#include "platform/strings_fonts_colours/font_table.h"
#include "platform/winapi/qt_text.h"
#include "shell/dialogs/dialog_values.h"
#include "shell/dialogs/popup_menu_button.h"

namespace {

// Must stay in ascending order: LoadStyle inserts an unlisted size before the first larger one.
constexpr std::array<int, 9> kOfferedSizes = {9, 10, 12, 14, 16, 18, 24, 36, 48};
constexpr int kSampleTextGroup = 3;
constexpr int kSampleTextItem = 27;
constexpr int kNumberTextSize = 40;

// Box of each style attribute, in the order of the boxes' ids.
constexpr std::array<int, 3> kBoxFields = {kStyleBold, kStyleItalic, kStyleUnderline};

RememberedDialogPosition TextStylePosition;

// Red sits in the lowest byte: 0x102030 gives red 0x30, green 0x20 and blue 0x10.
QColor ColourOf(PackedColor colour) {
  return QColor(static_cast<int>(colour & 0xFF), static_cast<int>((colour >> 8) & 0xFF),
                static_cast<int>((colour >> 16) & 0xFF));
}

// A value that is neither on nor off, such as the 0 of a mixed selection, shows as partly checked.
Qt::CheckState BoxStateOf(std::int16_t value) {
  if (value == kStyleOn) return Qt::Checked;
  if (value == kStyleOff) return Qt::Unchecked;
  return Qt::PartiallyChecked;
}

QString SampleText() {
  char text[256];
  if (GetIndexedString(kSampleTextGroup, kSampleTextItem, text, sizeof text) <= 0) return "Example";
  return CoreText(text);
}

}  // namespace

TextStyleDialog::TextStyleDialog(TextStyle* style) : CFGTDialog(nullptr, false), style_(style) {
  setWindowTitle("Text Style");
  fonts_ = new QComboBox(this);
  SetControlId(fonts_, kTextStyleFontList);
  sizes_ = new QComboBox(this);
  sizes_->setEditable(true);
  sizes_->setInsertPolicy(QComboBox::NoInsert);
  SetControlId(sizes_, kTextStyleSizeList);
  const char* captions[3] = {"&Bold", "&Italic", "&Underline"};
  auto* boxRow = new QHBoxLayout;
  for (int i = 0; i < 3; ++i) {
    boxes_[i] = new QCheckBox(captions[i], this);
    // The third state stands for an attribute the style does not set.
    boxes_[i]->setTristate(true);
    SetControlId(boxes_[i], kTextStyleBoldBox + i);
    boxRow->addWidget(boxes_[i]);
    const int field = kBoxFields[static_cast<std::size_t>(i)];
    QCheckBox* box = boxes_[i];
    // The dialog drives the boxes itself: the cycle depends on whether the style sets the field.
    connect(box, &QCheckBox::clicked, this, [this, box, field] { CycleStyleBox(box, field); });
  }
  auto* colourRow = new QHBoxLayout;
  colourRow->setSpacing(0);
  swatch_ = new QPushButton(this);
  swatch_->setMinimumWidth(48);
  swatch_->setToolTip("Other colour...");
  SetControlId(swatch_, kTextStyleColourSwatch);
  auto* arrow = new PopupMenuButton("&Colour", kTextStyleColourArrow, this);
  arrow->SetChoiceHandler([this](int command) { OnPopupChoice(command); });
  colourArrow_ = arrow;
  colourRow->addWidget(swatch_);
  colourRow->addWidget(colourArrow_);
  colourRow->addStretch();
  connect(swatch_, &QPushButton::clicked, this, [this] { PickColour(); });
  sample_ = new QLabel(this);
  sample_->setAlignment(Qt::AlignCenter);
  sample_->setMinimumSize(160, 48);
  sample_->setAutoFillBackground(true);
  SetControlId(sample_, kTextStyleSample);
  QDialogButtonBox* buttons = MakeOkCancelButtons();

  auto* form = new QFormLayout;
  form->addRow("&Font:", fonts_);
  form->addRow("&Size:", sizes_);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addLayout(boxRow);
  layout->addLayout(colourRow);
  layout->addWidget(sample_);
  layout->addWidget(buttons);

  // Connected last, because RefreshSample uses the boxes and the sample label, which must exist by
  // then.
  connect(sizes_, &QComboBox::editTextChanged, this, [this] { FilterSize(); });
  connect(fonts_, &QComboBox::currentIndexChanged, this, [this] { RefreshSample(); });
  connect(sizes_, &QComboBox::currentIndexChanged, this, [this] { RefreshSample(); });
}

RememberedDialogPosition& TextStyleDialog::RememberedPosition() { return TextStylePosition; }

bool TextStyleDialog::DoDataExchange(bool save) {
  if (save) return SaveStyle(style_, true);
  LoadStyle();
  return true;
}

void TextStyleDialog::LoadStyle() {
  // Filling the size list changes its edit text; the flag keeps FilterSize from reacting to
  // half-filled controls. Index changes still refresh the sample, which is harmless since that
  // works on a copy.
  changingSize_ = true;
  fonts_->clear();
  QStringList names;
  for (std::int32_t row = 1; row < FontTableCount(); ++row) {
    if (const FontEntry* entry = FontTableEntry(row)) names << CoreText(entry->faceName);
  }
  names.sort(Qt::CaseInsensitive);
  fonts_->addItems(names);
  // Qt selects the first item added to an empty list. Without this reset a style with no font
  // would show that face, and SaveStyle would store it.
  fonts_->setCurrentIndex(-1);
  const std::int16_t font = style_->fields[kStyleFont];
  if (font > 0) {
    if (const FontEntry* entry = FontEntryForNumber(font)) {
      fonts_->setCurrentIndex(fonts_->findText(CoreText(entry->faceName), Qt::MatchFixedString));
    }
  }
  sizes_->clear();
  const int current = style_->fields[kStyleSize] > 0 ? style_->fields[kStyleSize] : 0;
  int selected = -1;
  int insertAt = -1;
  // Finds the current size or the place where it belongs. For 20 nothing matches and the first
  // larger size is 24, so "20" goes in at index 6 and is selected; 60 has no larger size and goes
  // to the end.
  for (const int size : kOfferedSizes) {
    if (size == current) selected = sizes_->count();
    if (size > current && insertAt < 0) insertAt = sizes_->count();
    sizes_->addItem(QString::number(size));
  }
  if (current != 0 && selected < 0) {
    if (insertAt < 0) insertAt = sizes_->count();
    sizes_->insertItem(insertAt, QString::number(current));
    selected = insertAt;
  }
  sizes_->setCurrentIndex(selected);
  // SaveStyle takes an empty size as not set, so no leftover number may stand here.
  if (selected < 0) sizes_->setEditText(QString());
  changingSize_ = false;
  for (int i = 0; i < 3; ++i) boxes_[i]->setCheckState(BoxStateOf(style_->fields[kBoxFields[static_cast<std::size_t>(i)]]));
  PaintSwatch();
  RefreshSample();
}

// Writes only what the controls state; fields without an answer keep the value they had in the
// given style. The font and the boxes are stored before the size is checked, so they are already
// written when a bad size makes the answer false.
bool TextStyleDialog::SaveStyle(TextStyle* style, bool report) {
  if (fonts_->currentIndex() >= 0) {
    const QByteArray name = winapi::Cp1252FromQString(fonts_->currentText());
    const std::int32_t row = FindFontEntry(name.constData());
    // Font numbers are one above the table row: row 3 is stored as 4. Row 0 is not offered in the
    // list, and a face that is not found leaves the font alone.
    if (row > 0) style->fields[kStyleFont] = static_cast<std::int16_t>(row + 1);
  }
  for (int i = 0; i < 3; ++i) {
    const Qt::CheckState state = boxes_[i]->checkState();
    if (state == Qt::PartiallyChecked) continue;
    style->fields[kBoxFields[static_cast<std::size_t>(i)]] = state == Qt::Checked ? kStyleOn : kStyleOff;
  }
  const QString sizeText = sizes_->currentText().trimmed();
  if (sizeText.isEmpty()) return true;
  const QByteArray bytes = winapi::Cp1252FromQString(sizeText.left(kNumberTextSize));
  double size = 0;
  // The lower limit keeps out 0, which would mean "not set"; the upper one, 32767, is the largest
  // value the 16-bit field holds. A size of 99999 is therefore refused.
  if (EvaluateNumberText(bytes.constData(), &size) == 0 || size < 1 || size > 0x7FFF) {
    if (!report) return true;
    (void)ShowCoreAlert(winapi::Cp1252FromQString(windowTitle()).constData(), "You must enter a valid number.",
                        kResultSuccess, 0, false, true);  // one button: the answer tells nothing
    sizes_->setFocus();
    return false;
  }
  style->fields[kStyleSize] = static_cast<std::int16_t>(std::trunc(size));
  return true;
}

// Cuts the size text at the first character that is not a digit: "12pt" becomes "12" and "pt"
// becomes empty. Setting the shortened text signals another change, which the flag stops, so the
// sample is refreshed once.
void TextStyleDialog::FilterSize() {
  if (changingSize_) return;
  const QString text = sizes_->currentText();
  qsizetype end = 0;
  while (end < text.size() && text[end] >= '0' && text[end] <= '9') ++end;
  if (end < text.size()) {
    changingSize_ = true;
    sizes_->setEditText(text.left(end));
    changingSize_ = false;
  }
  RefreshSample();
}

void TextStyleDialog::CycleStyleBox(QCheckBox* box, int field) {
  // The click has already stepped the box through Qt's cycle (unchecked, partly, checked); the
  // state before it tells the dialog's own next state.
  const Qt::CheckState stepped = box->checkState();
  const Qt::CheckState before = stepped == Qt::PartiallyChecked ? Qt::Unchecked
                                : stepped == Qt::Checked        ? Qt::PartiallyChecked
                                                                : Qt::Checked;
  Qt::CheckState next = Qt::Unchecked;
  // With the field set, a click only switches between on and off: from unchecked, Qt steps to
  // partly checked and this turns it into checked. With the field at 0 the cycle is unchecked,
  // checked, partly checked, so the user can get back to "leave as it is". The style's own field
  // is not touched by the click, so the cycle stays the same from one click to the next.
  if (style_->fields[field] != 0) {
    next = before == Qt::Checked ? Qt::Unchecked : Qt::Checked;
  } else if (before == Qt::Unchecked) {
    next = Qt::Checked;
  } else if (before == Qt::Checked) {
    next = Qt::PartiallyChecked;
  }
  // Setting the state in code does not emit clicked, so this does not call itself again.
  box->setCheckState(next);
  RefreshSample();
}

void TextStyleDialog::OnPopupChoice(int command) {
  if (command == kPopupButtonCommandBase + kTextStyleColourArrow) DropColourMenu();
}

// The colour menu marks the style's colour while it is open, and nothing when the style has none;
// the colour chosen is the dialog's alone.
void TextStyleDialog::DropColourMenu() {
  PackedColor current = kNoColor;
  if (style_->fields[kStyleRed] > 0) RgbTripletToColor(style_, &current);
  const int index = TrackColorPopupMenu(colourArrow_->mapToGlobal(QPoint(0, colourArrow_->height())), current);
  // A negative index means no swatch was chosen, and the colour stays as it is.
  if (index >= 0) ApplyColour(ActiveMenuColors()[index]);
}

void TextStyleDialog::PickColour() {
  // Without a colour in the style the picker starts from 0, which is black.
  PackedColor colour = 0;
  if (style_->fields[kStyleRed] > 0) RgbTripletToColor(style_, &colour);
  if (ChooseColorWithPicker(&colour)) ApplyColour(colour);
}

void TextStyleDialog::ApplyColour(PackedColor colour) {
  // The change is a separate style that is given nothing but the colour before it is applied to
  // the edited one.
  TextStyle change{};
  TextStyleInit(&change, 0);
  ColorToRgbTriplet(colour, &change);
  TextStyleApply(style_, &change);
  PaintSwatch();
  RefreshSample();
}

void TextStyleDialog::PaintSwatch() {
  QPalette palette = swatch_->palette();
  if (style_->fields[kStyleRed] > 0) {
    PackedColor colour = 0;
    RgbTripletToColor(style_, &colour);
    palette.setColor(QPalette::Button, ColourOf(colour));
    swatch_->setText(QString());
  } else {
    // A fresh palette drops the colour painted before.
    palette = QPalette();
    swatch_->setText("-");  // no colour set
  }
  swatch_->setAutoFillBackground(true);
  swatch_->setPalette(palette);
}

// The sample is drawn from a copy of the style with the controls' present answers laid over it, so
// looking at a choice does not store it. Font, size and colour are touched only when set;
// otherwise the label keeps what it showed last.
void TextStyleDialog::RefreshSample() {
  TextStyle shown = *style_;
  (void)SaveStyle(&shown, false);  // an unreadable size is left out of the sample
  QFont font = sample_->font();
  if (shown.fields[kStyleFont] > 0) {
    if (const FontEntry* entry = FontEntryForNumber(shown.fields[kStyleFont])) {
      font.setFamily(QString::fromUtf8(EntryPlatformFamily(entry)));
    }
  }
  if (shown.fields[kStyleSize] > 0) font.setPixelSize(shown.fields[kStyleSize]);
  font.setBold(shown.fields[kStyleBold] == kStyleOn);
  font.setItalic(shown.fields[kStyleItalic] == kStyleOn);
  font.setUnderline(shown.fields[kStyleUnderline] == kStyleOn);
  sample_->setFont(font);
  if (shown.fields[kStyleRed] > 0) {
    PackedColor colour = 0;
    RgbTripletToColor(&shown, &colour);
    QPalette palette = sample_->palette();
    palette.setColor(QPalette::WindowText, ColourOf(colour));
    sample_->setPalette(palette);
  }
  sample_->setText(SampleText());
}
