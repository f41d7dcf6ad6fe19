// The Document Options dialog: the front document's pages or its custom tools in a list that can
// be reordered by dragging, renamed in the name field, added to (a blank page, a copy of a page,
// or a tool copied from another document or the tool folder) and removed from; the buttons of the
// active page that link to pages no longer there can be selected. Page changes are
// made at once, tool changes through the core's working list, which the dialog's answer keeps or
// drops.
#pragma once

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

#include "core/model/documents/document_options.h"
#include "shell/dialogs/fgt_dialog.h"

class PopupMenuButton;

// Control ids of the dialog.
inline constexpr int kDocumentOptionsToolsRadio = 1272;
inline constexpr int kDocumentOptionsPagesRadio = 1273;
inline constexpr int kDocumentOptionsNameLabel = 1274;
inline constexpr int kDocumentOptionsNameEdit = 1154;
inline constexpr int kDocumentOptionsList = 1181;
inline constexpr int kDocumentOptionsAddButton = 1177;
inline constexpr int kDocumentOptionsRemoveButton = 1178;
inline constexpr int kDocumentOptionsCheckBox = 1159;
inline constexpr int kDocumentOptionsNoToolsText = 1278;
inline constexpr int kDocumentOptionsBrokenLinksGroup = 1202;
inline constexpr int kDocumentOptionsBrokenLinksText = 1201;
inline constexpr int kDocumentOptionsSelectButtons = 1200;

class DocumentOptionsDialog : public CFGTDialog {
 public:
  DocumentOptionsDialog(DocumentOptionsRecord* record, bool pickThrough);
  // A popup button's command.
  void OnPopupChoice(int command);
  // The list's rows in order, as shown.
  QStringList Rows() const;
  bool PagesMode() const { return pages_; }

 protected:
  bool DoDataExchange(bool save) override;
  RememberedDialogPosition& RememberedPosition() override;

 private:
  void SetMode(bool pages);
  void FillList(int row);
  void UpdateControls();
  void RowChosen(int row);
  void NameEdited();
  void CommitName();
  void Remove();
  void CheckBoxClicked(bool checked);
  // The active page's link buttons whose page is gone become the sketch's selection.
  void SelectBrokenLinkButtons();
  void AddPage();
  void CopyTool();
  void RowsMoved(int from, int to);
  int Count() const;
  QString RowText(int row) const;

  DocumentOptionsRecord* record_;
  QRadioButton* pagesRadio_;
  QRadioButton* toolsRadio_;
  QLabel* nameLabel_;
  QLineEdit* name_;
  QListWidget* list_;
  PopupMenuButton* add_;
  QPushButton* remove_;
  QCheckBox* check_;
  QLabel* noTools_;
  QGroupBox* brokenLinks_;
  bool pages_ = true;
  int toolsRow_ = 0;
  bool filling_ = false;
};
