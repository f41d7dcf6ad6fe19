#include "shell/dialogs/property_sheet.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QVBoxLayout>

#include "shell/dialogs/dialog_values.h"

namespace {

// Every sheet opens where the last one was left.
RememberedDialogPosition SheetPosition;

}  // namespace

FGTPropPage::FGTPropPage(DialogValue* values, int valueCount, int pageKind, PageControlMap controls)
    : values_(values), valueCount_(valueCount), pageKind_(pageKind), controls_(controls) {}

bool FGTPropPage::ExchangeValues(bool save) {
  bool ok = true;
  for (int i = 0; i < valueCount_; ++i) {
    const int id = controls_ != nullptr ? controls_(pageKind_, i) : 0;
    if (id != 0 && !ExchangeControlValue(this, id, &values_[i], !save, true)) ok = false;
  }
  return ok;
}

CFGTPropSheet::CFGTPropSheet(const QString& caption, void* record, DialogApplyCallback apply, bool pickThrough)
    : CFGTDialog(record, apply, pickThrough) {
  setWindowTitle(caption);
  tabs_ = new QTabWidget(this);
  QDialogButtonBox* buttons = MakeOkCancelButtons();
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(tabs_);
  layout->addWidget(buttons);
}

void CFGTPropSheet::AddPageWithHelp(FGTPropPage* page, const QString& title, int pageId) {
  page->SetHelpTopic(pageId);
  tabs_->addTab(page, title);
}

FGTPropPage* CFGTPropSheet::Page(int index) const { return dynamic_cast<FGTPropPage*>(tabs_->widget(index)); }

bool CFGTPropSheet::DoDataExchange(bool save) {
  for (int i = 0; i < tabs_->count(); ++i) {
    FGTPropPage* page = Page(i);
    if (page == nullptr || page->ExchangeValues(save)) continue;
    // The sheet stays on the page whose value was refused.
    tabs_->setCurrentIndex(i);
    return false;
  }
  return true;
}

RememberedDialogPosition& CFGTPropSheet::RememberedPosition() { return SheetPosition; }
