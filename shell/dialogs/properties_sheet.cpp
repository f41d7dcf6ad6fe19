/*
 * Builds the tabs of an object's properties from a record shared with the core, where a null page
 * entry after the object page's gives no tab. A table turns a page kind and value index into the
 * id of the control that shows the value. Turning to another object runs in a fixed order: the
 * page shown is noted, the tabs but the first are taken out, the core switches the record, and
 * tabs are built again from it. A timer starts this when another object turns up in the object
 * page's values.
 */
#include "shell/dialogs/properties_sheet.h"

#include <QApplication>
#include <QGuiApplication>
#include <iterator>

#include "core/model/graph/object_labels.h"
#include "core/model/sketch/object_record.h"
#include "core/strings/indexed_strings.h"
#include "core/text/descriptions/text_templates.h"
#include "core/tools/buttons/animation_page.h"
#include "core/tools/dialogs/properties_dialog.h"
#include "shell/dialogs/dialog_values.h"
#include "shell/dialogs/properties_page_classes.h"

namespace {

constexpr int kCaptionGroup = 3;
constexpr int kCaptionItem = 18;
constexpr int kLongestCaption = 45;
constexpr int kCaptionSize = 256;

// PropertyControls, one row per PropertiesPageKind in its order: the control of each value, 0
// for none.
constexpr int kMostPageValues = kAnimationPageValueCount;  // the Animate page has the most

struct ControlRow {
  PropertiesPageKind kind;
  // A row with fewer entries is filled up with zeros, so kMovePage has 1266 at index 1 and no
  // control from index 2 on.
  int controls[kMostPageValues];
};
constexpr ControlRow kPropertyControls[] = {
    {kObjectPage, {0, 0, 1066, 0, 1015, 1016, 1159, 1071}},
    {kLabelPage, {1064, 1065, 1067, 1100}},
    {kPlotPage, {1075, 1073, 1125, 1126, 1127}},
    {kValuePage, {1078, 1266, 1252}},
    {kAnimationPage, {0, 0, 0, 0, 0, 1330, 1322, 1323, 1133, 1310, 1313, 1315, 1317, 1319}},
    {kHideShowPage, {1266, 1129, 1159}},
    {kMovePage, {1130, 1266}},
    {kScrollPage, {1145}},
    {kLinkPage, {1203, 1213, 1214, 1153}},
    {kPresentationPage, {1305, 1160, 1159, 1161, 1266, 1252, 1253}},
    {kIterationPage, {1281, 1266, 1294}},
    {kParameterPage, {1253, 1254, 1307, 1257, 1258, 1266}},
    {kTablePage, {1159}},
};
static_assert(std::size(kPropertyControls) == kPropertiesPageCount);
// Rows are looked up by position, so a row out of place would give a page the controls of another
// kind; this stops the build instead.
constexpr bool RowsInKindOrder() {
  for (int i = 0; i < kPropertiesPageCount; ++i) {
    if (kPropertyControls[i].kind != i) return false;
  }
  return true;
}
static_assert(RowsInKindOrder());

// PageOrder: the pages after the object page in the order the sheet shows them, with their page
// ids (also their help topics) and titles.
struct PageRow {
  int kind;
  int pageId;
  const char* title;
};
constexpr PageRow kPageOrder[] = {
    {kLabelPage, 8, "Label"},
    {kPlotPage, 9, "Plot"},
    {kValuePage, 10, "Value"},
    {kAnimationPage, 11, "Animate"},
    {kHideShowPage, 12, "Hide/Show"},
    {kMovePage, 13, "Move"},
    {kPresentationPage, 16, "Presentation"},
    {kScrollPage, 14, "Scroll"},
    {kLinkPage, 15, "Link"},
    {kIterationPage, 17, "Iteration"},
    {kParameterPage, 18, "Parameter"},
    {kTablePage, 19, "Table"},
};
// One row fewer than there are kinds, as AddPages handles the object page by itself.
static_assert(std::size(kPageOrder) == kPropertiesPageCount - 1);
constexpr int kObjectPageId = 7;
constexpr int kPickWatchMilliseconds = 50;

// A label's subscript is kept as a bracketed number ("t[2]") and drawn lowered; a window title
// is plain text, so its digits become the subscript digits ("t\u2082").
QString WithSubscriptDigits(const QString& text) {
  const auto asciiDigit = [&text](qsizetype at) { return text[at] >= QLatin1Char('0') && text[at] <= QLatin1Char('9'); };
  QString result;
  for (qsizetype at = 0; at < text.size(); ++at) {
    if (text[at] == QLatin1Char('[')) {
      qsizetype end = at + 1;
      while (end < text.size() && asciiDigit(end)) ++end;
      // Needs at least one digit and a closing bracket; "[]", "[a]" or an unclosed "[2" is copied
      // as it stands. In "t[2]" the bracket is at 1 and end at 3: the digit gives U+2082, and the
      // loop's own step then passes the closing bracket.
      if (end > at + 1 && end < text.size() && text[end] == QLatin1Char(']')) {
        for (qsizetype digit = at + 1; digit < end; ++digit) result += QChar(0x2080 + (text[digit].unicode() - '0'));
        at = end;
        continue;
      }
    }
    result += text[at];
  }
  return result;
}

QString ExpandedCaption(const char* pattern, int argumentType, ObjectRecord* object) {
  const ObjectTemplateArgument argument{argumentType, reinterpret_cast<std::intptr_t>(object), kLabelOnShow};
  char caption[kCaptionSize];
  ExpandObjectTemplate(pattern, caption, &argument, 1, kCaptionSize);
  return WithSubscriptDigits(CoreText(caption));
}

}  // namespace

int PropertyControlId(int pageKind, int valueIndex) {
  // Both indexes are checked before the table is read; a 0 makes the page's exchange skip the
  // value.
  if (pageKind < 0 || pageKind >= kPropertiesPageCount || valueIndex < 0 || valueIndex >= kMostPageValues) {
    return 0;
  }
  return kPropertyControls[pageKind].controls[valueIndex];
}

CPropDlg::CPropDlg(PropertiesSheetRecord* record, bool pickThrough, DialogApply<PropertiesSheetRecord> apply)
    : CFGTPropSheet(QString(), BindDialogApply(record, apply), pickThrough), record_(record),
      pickWatch_(new QTimer(this)) {
  AddPages(record->startPage);
  connect(pickWatch_, &QTimer::timeout, this, [this] { FollowPick(); });
  // Without pick-through the timer never starts, and only a direct call of SwitchToObject
  // retargets the sheet.
  if (pickThrough) pickWatch_->start(kPickWatchMilliseconds);
}

void CPropDlg::FollowPick() {
  const DialogValue* objectPage = record_->pages[kObjectPage];
  // Not while a dialog of its own is over it, nor in the middle of an exchange.
  if (objectPage == nullptr || Busy() || QApplication::activeModalWidget() != nullptr) return;
  auto* picked = static_cast<ObjectRecord*>(objectPage[kObjectPagePicked].value.pointer);
  // The timer comes here every 50 ms, so an object already shown must end the call, or the pages
  // would be rebuilt on each tick.
  if (picked == nullptr || picked == ShownObject()) return;
  SwitchToObject(picked, (QGuiApplication::keyboardModifiers() & Qt::ShiftModifier) != 0);
}

ObjectRecord* CPropDlg::ShownObject() const {
  const DialogValue* objectPage = record_->pages[kObjectPage];
  return objectPage != nullptr ? static_cast<ObjectRecord*>(objectPage[kObjectPageObject].value.pointer) : nullptr;
}

void CPropDlg::AddPages(int startKind) {
  if (PageCount() > 0) {
    // The object page outlives a retarget, so it is pointed at the record's present values before
    // it loads them.
    Page(0)->SetValues(record_->pages[kObjectPage]);
    (void)Page(0)->ExchangeValues(false);  // loading refuses nothing
  } else {
    AddPageWithHelp(NewPropertiesPage(kObjectPage, record_->pages[kObjectPage], this), "Object", kObjectPageId);
  }
  // The object page comes to the front when the start kind has no page for this object.
  int activate = 0;
  for (const PageRow& row : kPageOrder) {
    DialogValue* values = record_->pages[row.kind];
    if (values == nullptr) continue;
    FGTPropPage* page = NewPropertiesPage(row.kind, values, this);
    if (page == nullptr) continue;
    AddPageWithHelp(page, row.title, row.pageId);
    // Skipped rows take no tab, so the index comes from the count: with only Label and Hide/Show
    // present, Hide/Show is tab 2 though it is the fifth row.
    if (row.kind == startKind) activate = PageCount() - 1;
    (void)page->ExchangeValues(false);  // loading refuses nothing
  }
  SetCurrentPage(activate);
  SetSheetCaption();
}

void CPropDlg::RemovePages() {
  while (PageCount() > 1) RemovePage(PageCount() - 1);
  if (PageCount() > 0) (void)Page(0)->ExchangeValues(true);  // a refused value keeps what it had
}

void CPropDlg::KeepShownPage() {
  if (FGTPropPage* page = Page(CurrentPageIndex())) record_->startPage = page->PageKind();
}

void CPropDlg::BuildPages(bool remove) {
  if (remove) {
    // Must come before the removal, after which the object page is the only one left to be in
    // front.
    KeepShownPage();
    RemovePages();
  } else {
    AddPages(record_->startPage);
  }
}

void CPropDlg::SwitchToObject(ObjectRecord* object, bool keepPage) {
  if (object == nullptr || object == ShownObject() || record_->pages[kObjectPage] == nullptr) return;
  BuildPages(true);
  // Set once the old object's page has been saved and before the core's switch, which is not
  // handed the object as an argument.
  record_->pages[kObjectPage][kObjectPagePicked].value.pointer = object;
  SwitchPropertiesToObject(keepPage);
  // Reads startPage again from the record, after the core has had its chance to change it.
  BuildPages(false);
}

// Tries shorter captions in turn: the pattern with the category and label, the pattern with the
// label, then the bare label, which is used whatever its length. Lengths are taken after the
// subscripts are converted, so "t[2]" counts as 2 characters, and a caption of exactly 45 still
// fits.
void CPropDlg::SetSheetCaption() {
  ObjectRecord* object = ShownObject();
  if (object == nullptr) return;
  char pattern[kCaptionSize];
  if (GetIndexedString(kCaptionGroup, kCaptionItem, pattern, sizeof pattern) <= 0) return;
  QString caption = ExpandedCaption(pattern, kArgumentCategoryLabel, object);
  if (caption.size() > kLongestCaption) caption = ExpandedCaption(pattern, kArgumentLabel, object);
  if (caption.size() > kLongestCaption) caption = WithSubscriptDigits(CoreText(GetLabelText(object, kLabelOnShow, nullptr)));
  setWindowTitle(caption);
}

void CPropDlg::accept() {
  KeepShownPage();
  CFGTPropSheet::accept();
}

void CPropDlg::reject() {
  // Cancelling notes the page too, so startPage is up to date after either button.
  KeepShownPage();
  CFGTPropSheet::reject();
}
