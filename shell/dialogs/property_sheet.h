// Property sheets: a dialog of tabbed pages, each page moving one run of the core's typed
// values to and from its controls through a map from value index to control id. The sheet
// saves every page, applies the record once and, when the core asks, loads the pages again.
// Sheets show OK, Cancel and Help, never an Apply button: changes apply as they are made; Help
// opens the help topic of the page in front.
#pragma once

#include <QTabWidget>
#include <QWidget>

#include "core/model/sketch/dialog_value.h"
#include "shell/dialogs/fgt_dialog.h"

// The control of a value of a page kind; 0 when the value has no control.
using PageControlMap = int (*)(int pageKind, int valueIndex);

class FGTPropPage : public QWidget {
 public:
  FGTPropPage(DialogValue* values, int valueCount, int pageKind, PageControlMap controls);
  // Loads or saves every value of the page; false when a control refused its value on saving.
  // Pages with controls of their own move those around the base exchange.
  virtual bool ExchangeValues(bool save);
  int PageKind() const { return pageKind_; }
  DialogValue* Values() const { return values_; }
  // The page shows another record of the same kind (the sheet was retargeted).
  void SetValues(DialogValue* values) { values_ = values; }
  void SetHelpTopic(int topic) { helpTopic_ = topic; }
  int GetHelpTopic() const { return helpTopic_; }

 private:
  DialogValue* values_;
  int valueCount_;
  int pageKind_;
  PageControlMap controls_;
  int helpTopic_ = 0;
};

class CFGTPropSheet : public CFGTDialog {
 public:
  CFGTPropSheet(const QString& caption, BoundDialogApply apply, bool pickThrough);
  // The sheet owns the page; its id is its help topic.
  void AddPageWithHelp(FGTPropPage* page, const QString& title, int pageId);
  FGTPropPage* Page(int index) const;
  int PageCount() const;
  int CurrentPageIndex() const;
  void SetCurrentPage(int index);
  // Takes the page out and deletes it once control is back in the event loop.
  void RemovePage(int index);
  // The help topic of the page in front.
  void ShowHelp() override;

 protected:
  bool DoDataExchange(bool save) override;
  RememberedDialogPosition& RememberedPosition() override;
  // The sheet opens with the keyboard in the first control of the page in front.
  void showEvent(QShowEvent* event) override;

 private:
  QTabWidget* tabs_;
};
