/*
 * Edits a parameter record through a value field, a name field and three unit buttons. The
 * constructor builds the controls, words the units after the current sketch's preferences and
 * loads the record; DoDataExchange(true) carries the fields back. A button's index is at once its
 * caption, its control id offset and the record's unitKind, so the order none, angle, length must
 * hold in all three.
 */
#include "shell/dialogs/parameter_dialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>
#include <cstring>

#include "core/expr/parameter_dialog.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/sketch_record.h"
#include "core/strings/indexed_strings.h"
#include "platform/winapi/qt_text.h"
#include "shell/dialogs/dialog_values.h"

namespace {

constexpr int kUnitGroup = 7;
constexpr int kPixelsItem = 3;
constexpr int kRadiansItem = 6;
constexpr int kDegreesItem = 7;
constexpr std::int32_t kUnitKindChoosable = 3;

RememberedDialogPosition ParameterPosition;

QString UnitName(int item) {
  char text[64];
  GetIndexedString(kUnitGroup, item, text, sizeof text);
  return CoreText(text);
}

}  // namespace

ParameterDialog::ParameterDialog(ParameterDialogRecord* record) : CFGTDialog(nullptr, false), record_(record) {
  setWindowTitle(CoreText(record->title));
  value_ = new SmartEdit(nullptr, false, this);
  SetControlId(value_, kParameterValueField);
  unitLabel_ = new QLabel(this);
  SetControlId(unitLabel_, kParameterUnitLabel);
  name_ = new QLineEdit(this);
  // One byte of the record's name is left for the terminator.
  name_->setMaxLength(kParameterNameSize - 1);
  SetControlId(name_, kParameterNameField);

  const SketchRecord* sketch = CurrentSketch;
  // Without a sketch the units are degrees and pixels.
  const int angleItem = sketch != nullptr && sketch->preferences.angleUnit == 0 ? kRadiansItem : kDegreesItem;
  // Length names follow one another from the pixels item: lengthUnit 0 gives item 3 and 2 gives
  // item 5. A value of 3 would reach the radians item.
  const int lengthItem = kPixelsItem + (sketch != nullptr ? sketch->preferences.lengthUnit : 0);
  const QString captions[3] = {"none", UnitName(angleItem), UnitName(lengthItem)};
  auto* group = new QGroupBox("Units", this);
  SetControlId(group, kParameterUnitGroup);
  auto* groupLayout = new QVBoxLayout(group);
  for (int i = 0; i < 3; ++i) {
    units_[static_cast<std::size_t>(i)] = new QRadioButton(captions[i], group);
    SetControlId(units_[static_cast<std::size_t>(i)], kParameterNoUnit + i);
    groupLayout->addWidget(units_[static_cast<std::size_t>(i)]);
    connect(units_[static_cast<std::size_t>(i)], &QRadioButton::clicked, this, [this] { ShowUnitLabel(); });
  }

  auto* valueRow = new QHBoxLayout;
  valueRow->addWidget(value_);
  valueRow->addWidget(unitLabel_);
  auto* form = new QFormLayout;
  // A row of a layout has no buddy of its own: the caption's mnemonic goes to the value field.
  auto* valueCaption = new QLabel("&Value:", this);
  valueCaption->setBuddy(value_);
  form->addRow(valueCaption, valueRow);
  form->addRow("&Name:", name_);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help, this);
  SetControlId(buttons->button(QDialogButtonBox::Ok), kOkButtonId);
  SetControlId(buttons->button(QDialogButtonBox::Cancel), kCancelButtonId);
  SetControlId(buttons->button(QDialogButtonBox::Help), kHelpButtonId);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(group);
  layout->addWidget(buttons);
  // A parameter's kind is chosen only as it is made: without the choice the dialog is shorter.
  if (record->unitKindState != kUnitKindChoosable) group->hide();
  // Loading needs every control in place. A virtual call in a constructor runs this class's own
  // version.
  DoDataExchange(false);
  value_->setFocus();
  value_->selectAll();
}

RememberedDialogPosition& ParameterDialog::RememberedPosition() { return ParameterPosition; }

// Puts the checked button's caption beside the value, or nothing for a plain number.
void ParameterDialog::ShowUnitLabel() {
  for (int i = 0; i < 3; ++i) {
    if (units_[static_cast<std::size_t>(i)]->isChecked()) unitLabel_->setText(i == 0 ? QString() : units_[static_cast<std::size_t>(i)]->text());
  }
}

bool ParameterDialog::DoDataExchange(bool save) {
  if (!save) {
    value_->SetValue(record_->value);
    name_->setText(CoreText(record_->name));
    // A kind outside 0 to 2 is shown as none, so a stored 5 checks button 0 and is saved back as
    // 0.
    const int kind = record_->unitKind >= 0 && record_->unitKind < 3 ? record_->unitKind : 0;
    units_[static_cast<std::size_t>(kind)]->setChecked(true);
    // Checking a button from code sends no clicked signal, so the label is set by hand.
    ShowUnitLabel();
    return true;
  }
  double value = 0;
  // An empty field is as unreadable as a wrong one.
  if (value_->text().trimmed().isEmpty()) {
    value_->setFocus();
    return false;
  }
  // The value is read before anything is stored: a refusal leaves the whole record as it was.
  if (!value_->GetValue(&value, true)) return false;
  record_->value = value;
  const QByteArray name = winapi::Cp1252FromQString(name_->text());
  std::strncpy(record_->name, name.constData(), kParameterNameSize - 1);
  // strncpy writes no terminator when the name fills the space it is given.
  record_->name[kParameterNameSize - 1] = '\0';
  for (int i = 0; i < 3; ++i) {
    if (units_[static_cast<std::size_t>(i)]->isChecked()) record_->unitKind = i;
  }
  return true;
}
