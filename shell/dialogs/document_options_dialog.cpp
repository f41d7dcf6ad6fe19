/*
 * Edits the front document's pages or the working list of custom tools, with one set of controls
 * that changes its texts and meaning by mode. SetMode picks the mode and FillList rebuilds the
 * rows from the pages or the tool list, then UpdateControls sets what is shown and enabled. The
 * page handlers change the document directly and rebuild its tabs, while the tool handlers go
 * through the working list functions. The filling_ flag keeps the signals of a rebuild from being
 * taken for the user's actions. A name being typed is committed before an add or a save.
 */
#include "shell/dialogs/document_options_dialog.h"

#include <QAbstractItemModel>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QMenu>
#include <QVBoxLayout>
#include <vector>

#include "core/files/page_import.h"
#include "core/model/documents/document_record.h"
#include "core/model/documents/documents.h"
#include "core/model/documents/page_working_list.h"
#include "core/model/documents/tool_working_list.h"
#include "core/model/sketch/core_messages.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/sketch_record.h"
#include "core/services/core_built_menus.h"
#include "core/services/documents.h"
#include "core/services/feedback.h"
#include "core/services/views.h"
#include "core/tools/custom_tools/custom_tools_menu.h"
#include "core/tools/custom_tools/script_view.h"
#include "platform/menus/core_built_menus.h"
#include "platform/winapi/qt_text.h"
#include "shell/dialogs/dialog_values.h"
#include "shell/dialogs/popup_menu_button.h"
#include "shell/dialogs/popup_menu_tracking.h"
#include "shell/document/scribble_doc.h"

namespace {

// The command the add button reports is the popup base plus its control id; OnPopupChoice compares
// against this.
constexpr int kAddCommand = kPopupButtonCommandBase + kDocumentOptionsAddButton;
constexpr int kFirstCopyToolId = 1280;
constexpr std::int32_t kCopyingMessage = 3;

// Kept outside the dialog, so the position outlives one showing and is used again by the next.
RememberedDialogPosition DocumentOptionsPosition;

SketchRecord* ActivePage() {
  return FrontDocument != nullptr ? DocumentPageAt(FrontDocument, DocumentActivePageIndex(FrontDocument)) : nullptr;
}

// Texts of the controls that change with the mode: pages, tools.
struct ModeTexts {
  const char* nameLabel;
  const char* add;
  const char* remove;
  const char* checkBox;
};
// The order matters: SetMode takes index 0 for pages and 1 for tools, and BuildCopyMenu reads
// index 1 directly.
constexpr ModeTexts kModeTexts[] = {
    /* pages */ {"&Page Name:", "&Add Page", "&Remove Page", "Show Page &Tabs"},
    /* tools */ {"&Tool Name:", "&Copy Tool", "&Remove Tool", "Show &Script View"},
};

// The state of the tool menu while it is up. The three menu callbacks are plain functions without
// a dialog pointer, so they share it here: building fills it, choosing reads it and releasing
// empties it.
CustomToolsMenu CopyMenu;

// The button's text heads the menu, grayed.
bool BuildCopyMenu(std::uintptr_t menu) {
  CopyMenu = CustomToolsMenu{kCopyToolMenu, {}};
  std::int32_t unused = kFirstCopyToolId;
  // The heading is no command, so the mnemonic mark is taken out of the button's text.
  const QByteArray caption = winapi::Cp1252FromQString(QString(kModeTexts[1].add).remove('&'));
  return AppendCoreMenuItem(menu, kCoreMenuHeading, caption.constData(), false, false, &unused, nullptr) &&
         BuildCustomToolsMenu(menu, &CopyMenu, kFirstCopyToolId);
}

// A tool is added to the working list only when the menu accepts the choice, with the front
// document as its target.
void ChooseCopiedTool(std::int32_t id, bool) {
  if (ChooseCustomToolsMenuItem(id, CopyMenu, false, FrontDocument)) {
    if (!AddLastToolWorking()) (void)AlertByCode(kResultOutOfMemory, false);  // only tells
  }
}

void ReleaseCopyMenu() { CopyMenu = CustomToolsMenu{}; }

}  // namespace

DocumentOptionsDialog::DocumentOptionsDialog(DocumentOptionsRecord* record, bool pickThrough)
    : CFGTDialog(nullptr, pickThrough), record_(record) {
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
  add_->SetChoiceHandler([this](int command) { OnPopupChoice(command); });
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
  brokenLinks_ = new QGroupBox("Broken Links", this);
  SetControlId(brokenLinks_, kDocumentOptionsBrokenLinksGroup);
  auto* brokenText = new QLabel("This page contains buttons that link to missing pages.", brokenLinks_);
  brokenText->setWordWrap(true);
  SetControlId(brokenText, kDocumentOptionsBrokenLinksText);
  auto* selectButtons = new QPushButton("Select &Buttons", brokenLinks_);
  // Keeps Enter from pressing this button in place of the dialog's default one.
  selectButtons->setAutoDefault(false);
  SetControlId(selectButtons, kDocumentOptionsSelectButtons);
  auto* brokenLayout = new QHBoxLayout(brokenLinks_);
  brokenLayout->addWidget(brokenText, 1);
  brokenLayout->addWidget(selectButtons);
  QDialogButtonBox* buttons = MakeOkCancelButtons(true);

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
  layout->addWidget(brokenLinks_);
  layout->addWidget(buttons);

  // The clicked signal comes from the user alone, so the setChecked call at the end of the
  // constructor doesn't run SetMode a second time.
  connect(pagesRadio_, &QRadioButton::clicked, this, [this] { SetMode(true); });
  connect(toolsRadio_, &QRadioButton::clicked, this, [this] { SetMode(false); });
  connect(list_, &QListWidget::currentRowChanged, this, [this](int row) { RowChosen(row); });
  // textEdited fires for typing but not for setText, so filling the field from a row is not taken
  // for a rename.
  connect(name_, &QLineEdit::textEdited, this, [this] { NameEdited(); });
  connect(name_, &QLineEdit::editingFinished, this, [this] { CommitName(); });
  connect(remove_, &QPushButton::clicked, this, [this] { Remove(); });
  connect(check_, &QCheckBox::clicked, this, [this](bool checked) { CheckBoxClicked(checked); });
  connect(selectButtons, &QPushButton::clicked, this, [this] { SelectBrokenLinkButtons(); });
  // Qt gives the target row as counted before the moved row is taken out. Dragging row 1 below row
  // 3 reports start 1 and row 4, so the final index is 3; an upward move from 3 to 1 reports 1 and
  // needs no correction.
  connect(list_->model(), &QAbstractItemModel::rowsMoved, this,
          [this](const QModelIndex&, int start, int, const QModelIndex&, int row) {
            RowsMoved(start, row > start ? row - 1 : row);
          });
  connect(list_, &QListWidget::itemDoubleClicked, this, [this] {
    if (pages_) accept();
  });
  // Set before SetMode runs, which compares the old mode with the new one; with both equal, the
  // first call doesn't replace toolsRow_ with a row of the still empty list.
  pages_ = record_->view == 0;
  (pages_ ? pagesRadio_ : toolsRadio_)->setChecked(true);
  SetMode(pages_);
}

RememberedDialogPosition& DocumentOptionsDialog::RememberedPosition() { return DocumentOptionsPosition; }

bool DocumentOptionsDialog::DoDataExchange(bool save) {
  // The name field may still have the focus when the dialog is saved, so its text is committed
  // here.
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
  // Zeroed first, so a lookup that writes nothing gives an empty row text.
  char text[kToolNameLimit + 1] = {};
  if (pages_) {
    (void)GetPageTitle(FrontDocument, row, text);  // an unnamed page is shown by its number
  } else {
    (void)ToolWorkingName(row, text, sizeof text);  // the length is not needed
  }
  return CoreText(text);
}

void DocumentOptionsDialog::SetMode(bool pages) {
  // Leaving the tools remembers their row before FillList clears the list. Pages need no such
  // memory, since the document's active page says which row to select.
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
  // A negative row means keep the current one. It has to be read before the clear, which loses the
  // selection.
  if (row < 0) row = list_->currentRow();
  // While this is set, RowChosen and CommitName return at once; the row changes made by clearing
  // and refilling would otherwise switch pages or rename a row.
  filling_ = true;
  list_->clear();
  const int count = Count();
  for (int i = 0; i < count; ++i) list_->addItem(RowText(i));
  // Clamped to the rows there are: row 5 of 3 becomes 2, and an empty list gives -1, which selects
  // nothing and empties the name field.
  row = std::min(std::max(row, 0), count - 1);
  list_->setCurrentRow(row);
  name_->setText(row >= 0 ? RowText(row) : QString());
  filling_ = false;
  // RowChosen was held off during the rebuild, so the page switch for the new row is made here,
  // unless that page is active already.
  if (pages_ && row >= 0 && FrontDocument != nullptr && row != DocumentActivePageIndex(FrontDocument)) {
    (void)SwitchDocumentPage(FrontDocument, row);  // the window behind follows when it can
  }
  UpdateControls();
}

// Derives the state of the controls anew from the current data, so it has to run after a change to
// the list, the selection or the mode.
void DocumentOptionsDialog::UpdateControls() {
  const int count = Count();
  const int row = list_->currentRow();
  add_->setEnabled(pages_ || AnyCustomToolsAvailable(true));
  const bool noTools = !pages_ && count == 0;
  list_->setVisible(!noTools);
  name_->setVisible(!noTools);
  nameLabel_->setVisible(!noTools);
  noTools_->setVisible(noTools);
  // A document keeps at least one page, so removing needs two; the tool list may become empty.
  // Remove tests the page count again itself.
  remove_->setEnabled(pages_ ? row >= 0 && count >= 2 : count > 0);
  if (pages_) {
    check_->setEnabled(count > 1);
    check_->setChecked(FrontDocument != nullptr && FrontDocument->settings.showPageTabs != 0);
  } else {
    check_->setEnabled(true);
    check_->setChecked(IsScriptViewVisible());
  }
  name_->setEnabled(row >= 0);
  SketchRecord* page = pages_ ? ActivePage() : nullptr;
  const bool broken = page != nullptr && FindBrokenPageLinks(FrontDocument, page, false) > 0;
  // isVisibleTo tells whether the group would show along with the dialog. Plain isVisible is false
  // until the dialog is up, which would make the comparison wrong during construction.
  if (broken != brokenLinks_->isVisibleTo(this)) {
    brokenLinks_->setVisible(broken);
    // The dialog ends below the group when it shows, at its top when it does not.
    adjustSize();
  }
}

void DocumentOptionsDialog::SelectBrokenLinkButtons() {
  SketchRecord* page = ActivePage();
  if (page == nullptr) return;
  (void)FindBrokenPageLinks(FrontDocument, page, true);  // the count was shown before
  UpdateSketchViews(false);
  // -1 keeps the selected row while the list and the controls are refreshed.
  FillList(-1);
}

void DocumentOptionsDialog::RowChosen(int row) {
  // Row -1 is reported when the selection goes away and has no name to show.
  if (filling_ || row < 0) return;
  name_->setText(RowText(row));
  if (pages_ && FrontDocument != nullptr) (void)SwitchDocumentPage(FrontDocument, row);  // as far as it can
  UpdateControls();
}

// Tools are renamed with each edit of the field, while page names wait for CommitName. The field
// itself isn't written, so the cursor stays where the user is typing.
void DocumentOptionsDialog::NameEdited() {
  const int row = list_->currentRow();
  if (pages_ || row < 0) return;
  if (RenameToolWorking(row, winapi::Cp1252FromQString(name_->text()).constData()) != kResultSuccess) return;
  list_->item(row)->setText(RowText(row));
}

// Runs when editing of the field ends, before a page or tool is added, and on saving; with no row
// selected there is nothing to rename.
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
    // The tabs show the page names, so they are rebuilt after a rename.
    RebuildPageTabs(FrontDocument->shellDocument);
  } else if (RenameToolWorking(row, text.constData()) != kResultSuccess) {
    return;
  }
  // The row is read back from the page or tool instead of copied from the field, so it shows the
  // name as stored.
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
  // The same index now holds the row that followed. After removing the last of three rows, index 2
  // is clamped to 1, the new last one.
  FillList(row);
}

void DocumentOptionsDialog::CheckBoxClicked(bool checked) {
  if (pages_) {
    if (FrontDocument == nullptr) return;
    // Written straight into the document's settings, so the tabs change at once, before the dialog
    // is closed.
    FrontDocument->settings.showPageTabs = checked ? 1 : 0;
    RebuildPageTabs(FrontDocument->shellDocument);
  } else {
    ShowScriptView(checked);
  }
  UpdateControls();
}

void DocumentOptionsDialog::OnPopupChoice(int command) {
  if (command != kAddCommand) return;
  // Adding ends in a refill that overwrites the name field, so an unfinished edit has to be
  // committed first.
  CommitName();
  if (pages_) {
    AddPage();
  } else {
    CopyTool();
  }
}

namespace {

// A page offered by the Duplicate menu: one page of a document, or all of its pages.
struct PageChoice {
  DocumentRecord* document;
  int page;  // -1: all pages
  QString documentName;
};

QString PageTitle(DocumentRecord* document, int index) {
  char title[kPageNameLimit + 1] = {};
  (void)GetPageTitle(document, index, title);  // an unnamed page is shown by its number
  // Qt menus take a single ampersand as a mnemonic mark; doubling it makes the title show as
  // written.
  return CoreText(title).replace('&', "&&");
}

QAction* AddChoice(QMenu* menu, const QString& text, std::vector<PageChoice>* choices, PageChoice choice) {
  QAction* action = menu->addAction(text);
  // The action carries the index its choice is about to get, taken before the push. An index stays
  // valid when the vector grows, where a pointer might not.
  action->setData(static_cast<int>(choices->size()));
  choices->push_back(std::move(choice));
  return action;
}

// A page copied from another document that has no name of its own is named after that
// document: its name without the extension, and ":n" for page n of a document of several pages.
[[nodiscard]] ResultCode NameDuplicatedPage(DocumentRecord* document, std::int32_t index, const PageChoice& choice,
                                            int sourcePage) {
  SketchRecord* page = DocumentPageAt(document, index);
  // A page that came with its own name keeps it.
  if (page == nullptr || page->name != nullptr) return kResultSuccess;
  QString name = choice.documentName;
  const qsizetype dot = name.lastIndexOf('.');
  // The dot counts as the start of an extension only within the last four characters: "Shapes.abc"
  // has 10 characters with the dot at 6 and becomes "Shapes", while "v1.draft" has its dot at 2,
  // below 4, and stays whole.
  if (dot >= 0 && dot >= name.size() - 4) name.truncate(dot);
  const QString numbered = name + QString(":%1").arg(sourcePage + 1);
  // The second page of "Shapes.abc" is named "Shapes:2". When the number would push the name over
  // the limit it is left off, so the cut below can't slice through it.
  if (DocumentPageCount(choice.document) > 1 && numbered.size() <= static_cast<qsizetype>(kPageNameLimit)) {
    name = numbered;
  }
  return RenamePage(document, index, winapi::Cp1252FromQString(name.left(kPageNameLimit)).constData());
}

}  // namespace

void DocumentOptionsDialog::AddPage() {
  DocumentRecord* document = FrontDocument;
  if (document == nullptr) return;
  // Filled along with the menu and read after it closes; the menu's actions refer to it by index.
  std::vector<PageChoice> choices;
  QMenu menu(this);
  QAction* caption = menu.addAction(add_->text());
  caption->setEnabled(false);
  menu.addSeparator();
  QAction* blank = menu.addAction("&Blank Page");
  QMenu* duplicate = menu.addMenu("&Duplicate");
  duplicate->addAction("-- From This Document --")->setEnabled(false);
  const int count = static_cast<int>(DocumentPageCount(document));
  // The document name is left empty because NameDuplicatedPage is called just for pages of other
  // documents.
  for (int i = 0; i < count; ++i) (void)AddChoice(duplicate, PageTitle(document, i), &choices, {document, i, {}});
  bool othersHeaded = false;
  for (CScribbleDoc* open : OpenScribbleDocs()) {
    DocumentRecord* other = open->Record();
    if (other == nullptr || other == document || DocumentPageCount(other) == 0) continue;
    if (!othersHeaded) {
      duplicate->addSeparator();
      duplicate->addAction("-- Other Open Documents --")->setEnabled(false);
      othersHeaded = true;
    }
    // The plain title is kept for naming the copies; the one with doubled ampersands is for the
    // menu alone.
    const QString name = open->Title();
    const QString shown = QString(name).replace('&', "&&");
    const int pages = static_cast<int>(DocumentPageCount(other));
    // A document with a single page gets a direct entry in place of a submenu.
    if (pages == 1) {
      (void)AddChoice(duplicate, shown, &choices, {other, 0, name});
      continue;
    }
    QMenu* pagesMenu = duplicate->addMenu(shown);
    for (int i = 0; i < pages; ++i) (void)AddChoice(pagesMenu, PageTitle(other, i), &choices, {other, i, name});
    pagesMenu->addSeparator();
    (void)AddChoice(pagesMenu, "All Pages", &choices, {other, -1, name});
  }
  QAction* chosen = TrackPopupMenu(menu, add_->mapToGlobal(QPoint(0, 0)));
  repaint();
  // A menu closed without a choice leaves the pages and the selection as they were.
  if (chosen == nullptr) return;
  ResultCode result = kResultSuccess;
  if (chosen == blank) {
    SketchRecord* page = nullptr;
    result = DocumentCreateEntry(document, &page, kEntryPages, document->shellDocument);
  } else if (chosen->data().isValid()) {
    // The page entries made by AddChoice are the ones with data, so the test above keeps a heading
    // from being used as an index.
    const PageChoice& choice = choices[static_cast<std::size_t>(chosen->data().toInt())];
    const int first = choice.page < 0 ? 0 : choice.page;
    // The range is fixed before copying starts. A single page gives equal ends, and "All Pages" of
    // a document with 4 pages gives 0 to 3.
    const int last = choice.page < 0 ? static_cast<int>(DocumentPageCount(choice.document)) - 1 : choice.page;
    ProgressRecord* progress = nullptr;
    (void)BeginProgressFeedback(kCopyingMessage, 0, false, &progress);  // the copy goes on without it
    for (int i = first; i <= last; ++i) {
      // A page that cannot be copied is left out; the others are still copied.
      const ResultCode imported = ImportDocumentPage(document, DocumentPages(choice.document)[i]);
      // Naming follows a successful import because it takes the document's last page to be the one
      // just copied; after a failure that would be some other page.
      if (imported == kResultSuccess && choice.document != document) {
        RaiseResult(&result, NameDuplicatedPage(document, static_cast<std::int32_t>(DocumentPageCount(document)) - 1,
                                                choice, i));
      }
      RaiseResult(&result, imported);
    }
    EndProgressFeedback(progress);
  }
  if (result != kResultSuccess) (void)AlertByCode(result, false);  // only tells
  RebuildPageTabs(document->shellDocument);
  // New pages go to the end, so selecting the last row also switches the document to it.
  FillList(static_cast<int>(DocumentPageCount(document)) - 1);
}

void DocumentOptionsDialog::CopyTool() {
  (void)ShowCustomToolDropDown(add_->mapToGlobal(QPoint(0, 0)),
                               CustomToolMenuSource{BuildCopyMenu, ChooseCopiedTool, ReleaseCopyMenu});
  // A copied tool is expected at the end of the working list, so the last row is selected. With no
  // tools the argument is -1 and the clamp in FillList leaves nothing selected.
  FillList(ToolWorkingCount() - 1);
}

// The list widget has already moved its row when this runs; the page or tool is then moved to
// match. Refilling reads the texts again, as an unnamed page is shown by its number and that
// changes with its place.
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
