// The pages of the Properties sheet. Every page moves its record's values through the controls
// PropertyControlId names; a page whose controls change what the sketch shows at once saves
// the sheet, which applies through the core's callback.
#pragma once

#include <QString>

#include "core/tools/dialogs/properties_pages.h"
#include "shell/dialogs/property_sheet.h"

class CPropDlg;
class QBoxLayout;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class SmartEdit;

class PropertiesPage : public FGTPropPage {
 public:
  PropertiesPage(int kind, DialogValue* values, CPropDlg* sheet);

 protected:
  // The object the sheet shows now.
  ObjectRecord* Shown() const;
  CPropDlg* Sheet() const { return sheet_; }
  // Saves every page of the sheet and lets the core apply them.
  void SaveAndApply();

  QCheckBox* Check(const QString& caption, int id);
  QRadioButton* Radio(const QString& caption, int id);
  QLabel* Static(const QString& text, int id);
  // A number field with the symbol font; allowed null for the default characters.
  SmartEdit* NumberEdit(int id, const char* allowed = nullptr);
  // A box holding a run of radio buttons of consecutive ids, laid out in a column.
  QGroupBox* RadioRun(const QString& title, int firstId, const char* const* captions, int count);

 private:
  CPropDlg* sheet_;
};

// Item of the dialog texts' string group, empty when it has none.
QString PropertiesDialogText(int item);

// The page of a kind over its values; null for a kind out of range or no values.
FGTPropPage* NewPropertiesPage(int kind, DialogValue* values, CPropDlg* sheet);

FGTPropPage* NewObjectPage(DialogValue* values, CPropDlg* sheet);
FGTPropPage* NewLabelPage(DialogValue* values, CPropDlg* sheet);
FGTPropPage* NewPlotPage(DialogValue* values, CPropDlg* sheet);
FGTPropPage* NewValuePage(DialogValue* values, CPropDlg* sheet);
FGTPropPage* NewTablePage(DialogValue* values, CPropDlg* sheet);
FGTPropPage* NewAnimationPage(DialogValue* values, CPropDlg* sheet);
FGTPropPage* NewHideShowPage(DialogValue* values, CPropDlg* sheet);
FGTPropPage* NewMovePage(DialogValue* values, CPropDlg* sheet);
FGTPropPage* NewScrollPage(DialogValue* values, CPropDlg* sheet);
FGTPropPage* NewLinkPage(DialogValue* values, CPropDlg* sheet);
FGTPropPage* NewPresentationPage(DialogValue* values, CPropDlg* sheet);
FGTPropPage* NewIterationPage(DialogValue* values, CPropDlg* sheet);
FGTPropPage* NewParameterPage(DialogValue* values, CPropDlg* sheet);
