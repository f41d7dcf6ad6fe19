/*
 * Asks the user how table entries are added or removed and puts the answer straight into memory
 * the caller owns. Both dialogs keep just a pointer to the caller's values, so those must outlive
 * the dialog. DoDataExchange carries the values to the controls with save false and back with save
 * true. In the add dialog a click on a mode runs the exchange at once, which also switches the two
 * number fields on or off.
 */
#include "shell/dialogs/table_data_dialogs.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/tools/commands/dialog_commands.h"
#include "shell/dialogs/dialog_values.h"
#include "shell/dialogs/smart_edit.h"

namespace {

RememberedDialogPosition AddTableDataPosition;
RememberedDialogPosition RemoveTableDataPosition;

QDialogButtonBox* OkCancelHelp(QDialog* dialog) {
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help, dialog);
  SetControlId(buttons->button(QDialogButtonBox::Ok), kOkButtonId);
  SetControlId(buttons->button(QDialogButtonBox::Cancel), kCancelButtonId);
  SetControlId(buttons->button(QDialogButtonBox::Help), kHelpButtonId);
  QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
  return buttons;
}

}  // namespace

// The second button's id follows from the first: with firstId 1366 it gets 1367,
// kRemoveAllEntries. Dialogs of this class share one remembered position, whatever their title.
TableChoiceDialog::TableChoiceDialog(std::int32_t* choice, const QString& title, int firstId, const QString& first,
                                     const QString& second)
    : CFGTDialog(nullptr, false), choice_(choice), position_(&RemoveTableDataPosition) {
  setWindowTitle(title);
  auto* layout = new QVBoxLayout(this);
  const QString captions[2] = {first, second};
  for (int i = 0; i < 2; ++i) {
    buttons_[static_cast<std::size_t>(i)] = new QRadioButton(captions[i], this);
    SetControlId(buttons_[static_cast<std::size_t>(i)], firstId + i);
    layout->addWidget(buttons_[static_cast<std::size_t>(i)]);
  }
  layout->addWidget(OkCancelHelp(this));
}

RememberedDialogPosition& TableChoiceDialog::RememberedPosition() { return *position_; }

bool TableChoiceDialog::DoDataExchange(bool save) {
  if (save) {
    *choice_ = buttons_[1]->isChecked() ? 1 : 0;
  } else {
    // Only a stored 1 picks the second button; another value, such as 5, shows the first and is
    // saved back as 0.
    buttons_[*choice_ == 1 ? 1 : 0]->setChecked(true);
  }
  return true;
}

AddTableDataDialog::AddTableDataDialog(DialogValue* values) : CFGTDialog(nullptr, false), values_(values) {
  setWindowTitle("Add Table Data");
  auto* now = new QRadioButton("Add One Entry Now", this);
  auto* changing = new QRadioButton("Add", this);
  SetControlId(now, kAddOneEntryNow);
  SetControlId(changing, kAddEntriesAsValuesChange);
  // The count takes digits alone, so no sign or decimal point can be typed; the seconds take the
  // default number characters.
  count_ = new SmartEdit("0123456789", false, this);
  seconds_ = new SmartEdit(nullptr, false, this);
  SetControlId(count_, kAutomaticEntryCount);
  SetControlId(seconds_, kAutomaticEntrySeconds);
  auto* grid = new QGridLayout;
  grid->addWidget(now, 0, 0, 1, 3);
  grid->addWidget(changing, 1, 0);
  grid->addWidget(count_, 1, 1);
  grid->addWidget(new QLabel("Entries As Values Change,", this), 1, 2);
  grid->addWidget(new QLabel("Adding 1 Entry Every", this), 2, 0);
  grid->addWidget(seconds_, 2, 1);
  grid->addWidget(new QLabel("Second(s)", this), 2, 2);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(grid);
  layout->addWidget(OkCancelHelp(this));
  connect(now, &QRadioButton::clicked, this, [this] { SelectMode(kAddOneEntryNow); });
  connect(changing, &QRadioButton::clicked, this, [this] { SelectMode(kAddEntriesAsValuesChange); });
}

RememberedDialogPosition& AddTableDataDialog::RememberedPosition() { return AddTableDataPosition; }

void AddTableDataDialog::SelectMode(int id) {
  // The button is checked before the exchange, which reads the mode from the controls.
  if (auto* button = qobject_cast<QRadioButton*>(Control(id))) button->setChecked(true);
  (void)UpdateAndApply(true);  // a refused field keeps the focus and says why
}

bool AddTableDataDialog::DoDataExchange(bool save) {
  bool ok = ExchangeControlValue(this, kAddOneEntryNow, &values_[kAddTableMode], !save, true);
  // The call stands before "&& ok" so that each field is exchanged even when an earlier one
  // failed; the other way round it would be skipped.
  ok = ExchangeControlValue(this, kAutomaticEntryCount, &values_[kAddTableCount], !save, true) && ok;
  ok = ExchangeControlValue(this, kAutomaticEntrySeconds, &values_[kAddTableSeconds], !save, true) && ok;
  if (!ok) return false;
  // Reached only after a full exchange, so the fields follow the stored mode: 1 enables them, and
  // a failure leaves them as they were.
  const bool changing = values_[kAddTableMode].value.integer == 1;
  count_->setEnabled(changing);
  seconds_->setEnabled(changing);
  return true;
}
