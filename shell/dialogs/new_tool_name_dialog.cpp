/*
 * Asks for a name and passes clicks on the Script View box straight to the caller's function,
 * whichever way the dialog ends. Its position is kept in a file-level record that done() writes
 * and the constructor reads, so the next dialog opens where the last one closed.
 */
#include "shell/dialogs/new_tool_name_dialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "shell/dialogs/fgt_dialog.h"

namespace {

constexpr int kToolNameLimit = 255;

RememberedDialogPosition NewToolPosition;

}  // namespace

NewToolDialog::NewToolDialog(QWidget* parent, bool scriptViewShown, std::function<void(bool)> showScriptView)
    : QDialog(parent) {
  setWindowTitle("New Tool");
  name_ = new QLineEdit(this);
  name_->setMaxLength(kToolNameLimit);
  SetControlId(name_, kNewToolNameField);
  scriptView_ = new QCheckBox("&Show Script View", this);
  SetControlId(scriptView_, kNewToolShowScriptView);
  scriptView_->setChecked(scriptViewShown);
  // The clicked signal comes from the user, not from setChecked, so setting the first state calls
  // nothing. The function may be empty.
  connect(scriptView_, &QCheckBox::clicked, this, [show = std::move(showScriptView)](bool checked) {
    if (show) show(checked);
  });
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  SetControlId(buttons->button(QDialogButtonBox::Ok), kOkButtonId);
  SetControlId(buttons->button(QDialogButtonBox::Cancel), kCancelButtonId);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto* form = new QFormLayout;
  form->addRow("Tool &Name:", name_);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(scriptView_);
  layout->addWidget(buttons);
  if (NewToolPosition.stored) move(NewToolPosition.position);
}

void NewToolDialog::SetName(const QString& name) {
  name_->setText(name);
  // With the whole name selected, typing replaces the suggestion.
  name_->selectAll();
}

// Both accept and reject end here, so OK and Cancel alike store the position, read before the base
// class closes the dialog.
void NewToolDialog::done(int result) {
  NewToolPosition.position = pos();
  NewToolPosition.stored = true;
  QDialog::done(result);
}
