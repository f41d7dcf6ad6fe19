#include "shell/dialogs/property_sheet.h"

#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "shell/dialogs/dialog_values.h"
#include "shell/dialogs/help_topics.h"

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

CFGTPropSheet::CFGTPropSheet(const QString& caption, BoundDialogApply apply, bool pickThrough)
    : CFGTDialog(std::move(apply), pickThrough) {
  setWindowTitle(caption);
  tabs_ = new QTabWidget(this);
  // The sheet is as wide as all its tabs: none hides behind scroll arrows.
  tabs_->setUsesScrollButtons(false);
  QDialogButtonBox* buttons = MakeOkCancelButtons(true);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(tabs_);
  layout->addWidget(buttons);
}

void CFGTPropSheet::AddPageWithHelp(FGTPropPage* page, const QString& title, int pageId) {
  page->SetHelpTopic(pageId);
  tabs_->addTab(page, title);
}

void CFGTPropSheet::RemovePage(int index) {
  QWidget* page = tabs_->widget(index);
  if (page == nullptr) return;
  tabs_->removeTab(index);
  page->hide();
  page->setParent(nullptr);  // its controls are no longer the sheet's
  page->deleteLater();
}

FGTPropPage* CFGTPropSheet::Page(int index) const { return dynamic_cast<FGTPropPage*>(tabs_->widget(index)); }

int CFGTPropSheet::PageCount() const { return tabs_->count(); }

int CFGTPropSheet::CurrentPageIndex() const { return tabs_->currentIndex(); }

void CFGTPropSheet::SetCurrentPage(int index) {
  if (index >= 0 && index < tabs_->count()) tabs_->setCurrentIndex(index);
}

void CFGTPropSheet::ShowHelp() {
  const FGTPropPage* page = Page(tabs_->currentIndex());
  ShowHelpTopic(page != nullptr && page->GetHelpTopic() != 0 ? page->GetHelpTopic() : GetHelpTopic());
}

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

void CFGTPropSheet::showEvent(QShowEvent* event) {
  CFGTDialog::showEvent(event);
  QWidget* page = tabs_->currentWidget();
  if (page == nullptr) return;
  // The first control of the page that takes the keyboard by the Tab key; an edit comes with its
  // text selected, so that typing replaces it.
  for (QWidget* control = page->nextInFocusChain(); control != page && control != nullptr; control = control->nextInFocusChain()) {
    if (!page->isAncestorOf(control) || !control->isVisibleTo(page) || !control->isEnabled() ||
        (control->focusPolicy() & Qt::TabFocus) == 0) {
      continue;
    }
    control->setFocus(Qt::TabFocusReason);
    if (auto* edit = qobject_cast<QLineEdit*>(control)) edit->selectAll();
    return;
  }
}
