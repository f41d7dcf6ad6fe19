// The Properties sheet of an object: one page per page record the core prepared, in the order
// below, the first page (the object page) kept while the sheet is retargeted to another object,
// the caption naming the object. The core applies what the pages save through the callback.
#pragma once

#include <QTimer>

#include "core/tools/dialogs/properties_pages.h"
#include "shell/dialogs/property_sheet.h"

// The control that shows a value of a page kind; 0 for a value the core keeps to itself.
int PropertyControlId(int pageKind, int valueIndex);

class CPropDlg : public CFGTPropSheet {
 public:
  CPropDlg(PropertiesSheetRecord* record, bool pickThrough, DialogApply<PropertiesSheetRecord> apply);

  // remove: the page shown is kept as the start page and every page but the first is taken out;
  // else the pages of the record are added again, opening on the start page.
  void BuildPages(bool remove);
  // Retargets the sheet to the object: the core stores the pages to the object shown and builds
  // the picked object's; keepPage keeps the page shown where it applies.
  void SwitchToObject(ObjectRecord* object, bool keepPage);
  PropertiesSheetRecord* SheetRecord() const { return record_; }
  ObjectRecord* ShownObject() const;

  void accept() override;
  void reject() override;

 private:
  void AddPages(int startKind);
  void RemovePages();
  void SetSheetCaption();
  void KeepShownPage();
  // An object picked in a sketch while the sheet is open (the object page's value 1) retargets
  // the sheet, keeping the page shown while Shift is held.
  void FollowPick();

  PropertiesSheetRecord* record_;
  QTimer* pickWatch_;
};
