#include "shell/dialogs/document_options_dialog.h"

#include <QAbstractItemModel>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QMenu>
#include <QVBoxLayout>

#include "core/files/page_import.h"
#include "core/model/documents/document_record.h"
#include "core/model/documents/documents.h"
#include "core/model/documents/page_working_list.h"
#include "core/model/documents/tool_working_list.h"
#include "core/model/sketch/core_messages.h"
#include "core/model/sketch/current_sketch.h"
#include "core/services/documents.h"
#include "core/tools/custom_tools/custom_tools_menu.h"
#include "core/tools/custom_tools/script_view.h"
#include "platform/menus/core_built_menus.h"
#include "platform/winapi/qt_text.h"
#include "shell/dialogs/dialog_values.h"
#include "shell/dialogs/popup_menu_button.h"

namespace {

constexpr int kAddCommand = kPopupButtonCommandBase + kDocumentOptionsAddButton;
constexpr int kFirstCopyToolId = 1280;

RememberedDialogPosition DocumentOptionsPosition;

// Texts of the controls that change with the mode: pages, tools.
struct ModeTexts {
  const char* nameLabel;
  const char* add;
  const char* remove;
  const char* checkBox;
};
constexpr ModeTexts kModeTexts[] = {
    /* pages */ {"&Page Name:", "&Add Page", "&Remove Page", "Show Page &Tabs"},
    /* tools */ {"&Tool Name:", "&Copy Tool", "&Remove Tool", "Show &Script View"},
};

CustomToolsMenu CopyMenu;

bool BuildCopyMenu(std::uintptr_t menu) {
  CopyMenu = CustomToolsMenu{kCopyToolMenu, {}};
  return BuildCustomToolsMenu(menu, &CopyMenu, kFirstCopyToolId);
}

void ChooseCopiedTool(std::int32_t id, bool) {
  if (ChooseCustomToolsMenuItem(id, CopyMenu, false, FrontDocument)) {
    if (!AddLastToolWorking()) (void)AlertByCode(kResultOutOfMemory, false);  // only tells
  }
}

void ReleaseCopyMenu() { CopyMenu = CustomToolsMenu{}; }

}  // namespace

DocumentOptionsDialog::DocumentOptionsDialog(DocumentOptionsRecord* record, bool pickThrough)
    : CFGTDialog(record, nullptr, pickThrough), record_(record) {
  setWindowTitle("Document Options");
  pagesRadio_ = new QRadioButton("Pages", this);
  toolsRadio_ = new QRadioButton("Tools", this);
  SetControlId(pagesRadio_, kDocumentOptionsPagesRadio);
  SetControlId(toolsRadio_, kDocumentOptionsToolsRadio);
  nameLabel_ = new QLabel(this);
  SetControlId(nameLabel_, kDocumentOptionsNameLabel);
  name_ = new QLineEdit(this);
  name_->setMaxLength(static_cast<int>(kPageNameLimit));
  nameLabel_->setBuddy(name_);
  SetControlId(name_, kDocumentOptionsNameEdit);
  list_ = new QListWidget(this);
  list_->setDragDropMode(QAbstractItemView::InternalMove);
  list_->setDefaultDropAction(Qt::MoveAction);
  SetControlId(list_, kDocumentOptionsList);
  add_ = new PopupMenuButton("&Add Page", kDocumentOptionsAddButton, this);
  SetControlId(add_, kDocumentOptionsAddButton);
  remove_ = new QPushButton(this);
  SetControlId(remove_, kDocumentOptionsRemoveButton);
  check_ = new QCheckBox(this);
  SetControlId(check_, kDocumentOptionsCheckBox);
  noTools_ = new QLabel("This document has no custom tools. Use Copy Tool to copy one from another document, or "
                        "Create New Tool in the custom tools menu.",
                        this);
  noTools_->setWordWrap(true);
  SetControlId(noTools_, kDocumentOptionsNoToolsText);
  QDialogButtonBox* buttons = MakeOkCancelButtons();

  auto* radios = new QHBoxLayout;
  radios->addWidget(pagesRadio_);
  radios->addWidget(toolsRadio_);
  auto* nameRow = new QHBoxLayout;
  nameRow->addWidget(nameLabel_);
  nameRow->addWidget(name_, 1);
  auto* listButtons = new QHBoxLayout;
  listButtons->addWidget(add_);
  listButtons->addWidget(remove_);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(radios);
  layout->addLayout(nameRow);
  layout->addWidget(list_, 1);
  layout->addWidget(noTools_);
  layout->addLayout(listButtons);
  layout->addWidget(check_);
  layout->addWidget(buttons);

  connect(pagesRadio_, &QRadioButton::clicked, this, [this] { SetMode(true); });
  connect(toolsRadio_, &QRadioButton::clicked, this, [this] { SetMode(false); });
  connect(list_, &QListWidget::currentRowChanged, this, [this](int row) { RowChosen(row); });
  connect(name_, &QLineEdit::textEdited, this, [this] { NameEdited(); });
  connect(name_, &QLineEdit::editingFinished, this, [this] { CommitName(); });
  connect(remove_, &QPushButton::clicked, this, [this] { Remove(); });
  connect(check_, &QCheckBox::clicked, this, [this](bool checked) { CheckBoxClicked(checked); });
  connect(list_->model(), &QAbstractItemModel::rowsMoved, this,
          [this](const QModelIndex&, int start, int, const QModelIndex&, int row) {
            RowsMoved(start, row > start ? row - 1 : row);
          });
  connect(list_, &QListWidget::itemDoubleClicked, this, [this] {
    if (pages_) accept();
  });
  pages_ = record_->view == 0;
  (pages_ ? pagesRadio_ : toolsRadio_)->setChecked(true);
  SetMode(pages_);
}

RememberedDialogPosition& DocumentOptionsDialog::RememberedPosition() { return DocumentOptionsPosition; }

bool DocumentOptionsDialog::DoDataExchange(bool save) {
  if (save) CommitName();
  return true;
}

QStringList DocumentOptionsDialog::Rows() const {
  QStringList rows;
  for (int i = 0; i < list_->count(); ++i) rows << list_->item(i)->text();
  return rows;
}

int DocumentOptionsDialog::Count() const {
  if (!pages_) return ToolWorkingCount();
  return FrontDocument != nullptr ? static_cast<int>(DocumentPageCount(FrontDocument)) : 0;
}

QString DocumentOptionsDialog::RowText(int row) const {
  char text[kToolNameLimit + 1] = {};
  if (pages_) {
    (void)GetPageTitle(FrontDocument, row, text);  // a page without a name shows its number
  } else {
    (void)ToolWorkingName(row, text, sizeof text);  // the length is not needed
  }
  return CoreText(text);
}

void DocumentOptionsDialog::SetMode(bool pages) {
  if (!pages_ && pages) toolsRow_ = list_->currentRow();
  pages_ = pages;
  const ModeTexts& texts = kModeTexts[pages ? 0 : 1];
  nameLabel_->setText(texts.nameLabel);
  add_->setText(texts.add);
  remove_->setText(texts.remove);
  check_->setText(texts.checkBox);
  FillList(pages ? (FrontDocument != nullptr ? DocumentActivePageIndex(FrontDocument) : 0) : toolsRow_);
}

void DocumentOptionsDialog::FillList(int row) {
  filling_ = true;
  list_->clear();
  const int count = Count();
  for (int i = 0; i < count; ++i) list_->addItem(RowText(i));
  row = std::min(std::max(row, 0), count - 1);
  list_->setCurrentRow(row);
  name_->setText(row >= 0 ? RowText(row) : QString());
  filling_ = false;
  if (pages_ && row >= 0 && FrontDocument != nullptr && row != DocumentActivePageIndex(FrontDocument)) {
    (void)SwitchDocumentPage(FrontDocument, row);  // the window behind follows when it can
  }
  UpdateControls();
}

void DocumentOptionsDialog::UpdateControls() {
  const int count = Count();
  const int row = list_->currentRow();
  add_->setEnabled(pages_ || AnyCustomToolsAvailable(true));
  const bool noTools = !pages_ && count == 0;
  list_->setVisible(!noTools);
  name_->setVisible(!noTools);
  nameLabel_->setVisible(!noTools);
  noTools_->setVisible(noTools);
  remove_->setEnabled(pages_ ? row >= 0 && count >= 2 : count > 0);
  if (pages_) {
    check_->setEnabled(count > 1);
    check_->setChecked(FrontDocument != nullptr && FrontDocument->settings.showPageTabs != 0);
  } else {
    check_->setEnabled(true);
    check_->setChecked(IsScriptViewVisible());
  }
  name_->setEnabled(row >= 0);
}

void DocumentOptionsDialog::RowChosen(int row) {
  if (filling_ || row < 0) return;
  name_->setText(RowText(row));
  if (pages_ && FrontDocument != nullptr) (void)SwitchDocumentPage(FrontDocument, row);  // as far as it can
  UpdateControls();
}

void DocumentOptionsDialog::NameEdited() {
  const int row = list_->currentRow();
  if (pages_ || row < 0) return;
  if (RenameToolWorking(row, winapi::Cp1252FromQString(name_->text()).constData()) != kResultSuccess) return;
  list_->item(row)->setText(RowText(row));
}

void DocumentOptionsDialog::CommitName() {
  const int row = list_->currentRow();
  if (row < 0 || filling_) return;
  const QByteArray text = winapi::Cp1252FromQString(name_->text().left(kToolNameLimit));
  if (pages_) {
    if (FrontDocument == nullptr) return;
    if (RenamePage(FrontDocument, row, text.constData()) != kResultSuccess) {
      (void)AlertByCode(kResultOutOfMemory, false);  // only tells
      return;
    }
    RebuildPageTabs(FrontDocument->shellDocument);
  } else if (RenameToolWorking(row, text.constData()) != kResultSuccess) {
    return;
  }
  list_->item(row)->setText(RowText(row));
}

void DocumentOptionsDialog::Remove() {
  const int row = list_->currentRow();
  if (row < 0) return;
  if (pages_) {
    if (FrontDocument == nullptr || DocumentPageCount(FrontDocument) < 2) return;
    if (DeleteDocumentPage(FrontDocument, row) != kResultSuccess) return;
    RebuildPageTabs(FrontDocument->shellDocument);
  } else {
    DeleteToolWorking(row);
  }
  FillList(row);
}

void DocumentOptionsDialog::CheckBoxClicked(bool checked) {
  if (pages_) {
    if (FrontDocument == nullptr) return;
    FrontDocument->settings.showPageTabs = checked ? 1 : 0;
    RebuildPageTabs(FrontDocument->shellDocument);
  } else {
    ShowScriptView(checked);
  }
  UpdateControls();
}

void DocumentOptionsDialog::OnCommand(int command) {
  if (command != kAddCommand) return;
  CommitName();
  if (pages_) {
    AddPage();
  } else {
    CopyTool();
  }
}

void DocumentOptionsDialog::AddPage() {
  DocumentRecord* document = FrontDocument;
  if (document == nullptr) return;
  QMenu menu(this);
  QAction* caption = menu.addAction(add_->text());
  caption->setEnabled(false);
  menu.addSeparator();
  QAction* blank = menu.addAction("&Blank Page");
  QMenu* duplicate = menu.addMenu("&Duplicate");
  duplicate->addAction("-- From This Document --")->setEnabled(false);
  const int count = static_cast<int>(DocumentPageCount(document));
  for (int i = 0; i < count; ++i) {
    char title[kPageNameLimit + 1] = {};
    (void)GetPageTitle(document, i, title);  // a page without a name shows its number
    duplicate->addAction(CoreText(title).replace('&', "&&"))->setData(i);
  }
  QAction* chosen = nullptr;
  const auto take = [&chosen](QAction* action) { chosen = action; };
  connect(&menu, &QMenu::triggered, this, take);
  connect(duplicate, &QMenu::triggered, this, take);
  menu.exec(add_->mapToGlobal(QPoint(0, 0)));
  if (chosen == nullptr) return;
  ResultCode result = kResultSuccess;
  if (chosen == blank) {
    SketchRecord* page = nullptr;
    result = DocumentCreateEntry(document, &page, kEntryPages, document->shellDocument);
  } else if (chosen->data().isValid()) {
    result = ImportDocumentPage(document, DocumentPages(document)[chosen->data().toInt()]);
  }
  if (result != kResultSuccess) (void)AlertByCode(result, false);  // only tells
  RebuildPageTabs(document->shellDocument);
  FillList(static_cast<int>(DocumentPageCount(document)) - 1);
}

void DocumentOptionsDialog::CopyTool() {
  (void)ShowCustomToolDropDown(add_->mapToGlobal(QPoint(0, 0)),
                               CustomToolMenuSource{BuildCopyMenu, ChooseCopiedTool, ReleaseCopyMenu});
  FillList(ToolWorkingCount() - 1);
}

void DocumentOptionsDialog::RowsMoved(int from, int to) {
  if (from == to) return;
  if (pages_) {
    if (FrontDocument == nullptr) return;
    MoveDocumentPage(FrontDocument, from, to);
    RebuildPageTabs(FrontDocument->shellDocument);
  } else {
    MoveToolWorking(from, to);
  }
  FillList(to);
}
