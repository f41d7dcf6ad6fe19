/*
 * Turns a page kind into a page widget and supplies the pieces the pages are built from.
 * NewPropertiesPage checks the kind and calls the maker at that index, whose page passes its kind
 * on to the PropertiesPage constructor. The page then builds its controls with the helpers here,
 * which tag them with the ids that tie them to values. Page and sheet share the value array, and
 * SaveAndApply goes through the sheet, not the single page.
 */
#include "shell/dialogs/properties_page_classes.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>
#include <iterator>

#include "core/strings/indexed_strings.h"
#include "shell/dialogs/dialog_values.h"
#include "shell/dialogs/properties_sheet.h"
#include "shell/dialogs/smart_edit.h"

namespace {

using PageMaker = FGTPropPage* (*)(DialogValue* values, CPropDlg* sheet);

// PageMakers, one row per PropertiesPageKind.
constexpr PageMaker kPageMakers[] = {
    /*  0 */ NewObjectPage,
    /*  1 */ NewLabelPage,
    /*  2 */ NewPlotPage,
    /*  3 */ NewValuePage,
    /*  4 */ NewAnimationPage,
    /*  5 */ NewHideShowPage,
    /*  6 */ NewMovePage,
    /*  7 */ NewScrollPage,
    /*  8 */ NewLinkPage,
    /*  9 */ NewPresentationPage,
    /* 10 */ NewIterationPage,
    /* 11 */ NewParameterPage,
    /* 12 */ NewTablePage,
};
// NewPropertiesPage checks the kind against the count and then indexes the table, so a new kind
// needs its row here, at the matching position.
static_assert(std::size(kPageMakers) == kPropertiesPageCount);

constexpr int kDialogTextGroup = 17;

}  // namespace

QString PropertiesDialogText(int item) {
  char text[256];
  // A result of zero or less means there is no text, and the buffer is then not read.
  if (GetIndexedString(kDialogTextGroup, item, text, sizeof text) <= 0) return QString();
  return CoreText(text);
}

PropertiesPage::PropertiesPage(int kind, DialogValue* values, CPropDlg* sheet)
    : FGTPropPage(values, PropertiesPageControlCount(kind), kind, PropertyControlId), sheet_(sheet) {}

ObjectRecord* PropertiesPage::Shown() const { return sheet_->ShownObject(); }

void PropertiesPage::SaveAndApply() { (void)sheet_->UpdateAndApply(true); }  // a refused value is told by OK

QCheckBox* PropertiesPage::Check(const QString& caption, int id) {
  auto* box = new QCheckBox(caption, this);
  SetControlId(box, id);
  return box;
}

QRadioButton* PropertiesPage::Radio(const QString& caption, int id) {
  auto* button = new QRadioButton(caption, this);
  SetControlId(button, id);
  return button;
}

QLabel* PropertiesPage::Static(const QString& text, int id) {
  auto* label = new QLabel(text, this);
  // Id 0 leaves a label untagged, for text that nothing needs to find.
  if (id != 0) SetControlId(label, id);
  return label;
}

SmartEdit* PropertiesPage::NumberEdit(int id, const char* allowed) {
  auto* edit = new SmartEdit(allowed, false, this);
  edit->SetSymbolFont(true);
  SetControlId(edit, id);
  return edit;
}

QGroupBox* PropertiesPage::RadioRun(const QString& title, int firstId, const char* const* captions, int count) {
  auto* group = new QGroupBox(title, this);
  auto* column = new QVBoxLayout(group);
  for (int i = 0; i < count; ++i) {
    // Qt makes radio buttons with the same parent exclusive. With the box as parent, two runs on
    // one page do not uncheck each other.
    auto* button = new QRadioButton(captions[i], group);
    SetControlId(button, firstId + i);
    column->addWidget(button);
  }
  return group;
}

FGTPropPage* NewPropertiesPage(int kind, DialogValue* values, CPropDlg* sheet) {
  if (kind < 0 || kind >= kPropertiesPageCount || values == nullptr) return nullptr;
  return kPageMakers[kind](values, sheet);
}
