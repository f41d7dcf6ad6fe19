#include "shell/dialogs/table_data_dialogs.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

RememberedDialogPosition AddTableDataPosition;
RememberedDialogPosition RemoveTableDataPosition;

}  // namespace

TableChoiceDialog::TableChoiceDialog(std::int32_t* choice, const QString& title, int firstId, const QString& first,
                                     const QString& second)
    : CFGTDialog(choice, nullptr, false),
      choice_(choice),
      position_(firstId == kAddOneEntryNow ? &AddTableDataPosition : &RemoveTableDataPosition) {
  setWindowTitle(title);
  auto* layout = new QVBoxLayout(this);
  const QString captions[2] = {first, second};
  for (int i = 0; i < 2; ++i) {
    buttons_[static_cast<std::size_t>(i)] = new QRadioButton(captions[i], this);
    SetControlId(buttons_[static_cast<std::size_t>(i)], firstId + i);
    layout->addWidget(buttons_[static_cast<std::size_t>(i)]);
  }
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help, this);
  SetControlId(buttons->button(QDialogButtonBox::Ok), kOkButtonId);
  SetControlId(buttons->button(QDialogButtonBox::Cancel), kCancelButtonId);
  SetControlId(buttons->button(QDialogButtonBox::Help), kHelpButtonId);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);
}

RememberedDialogPosition& TableChoiceDialog::RememberedPosition() { return *position_; }

bool TableChoiceDialog::DoDataExchange(bool save) {
  if (save) {
    *choice_ = buttons_[1]->isChecked() ? 1 : 0;
  } else {
    buttons_[*choice_ == 1 ? 1 : 0]->setChecked(true);
  }
  return true;
}
