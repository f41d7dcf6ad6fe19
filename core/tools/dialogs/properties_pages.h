// The pages of an object's Properties sheet: which pages an object has, how many values each
// page holds and what they mean, and the record the sheet edits (one page record per page that
// applies). The exchanges move the values between an object and its page records.
#pragma once

#include <cstdint>

#include "core/model/sketch/dialog_value.h"
#include "core/tools/dialogs/page_triples.h"

struct ObjectRecord;
struct SketchRecord;

// PropertiesPageKind, the order of the sheet record's pages (kPropertiesPages follows it).
enum PropertiesPageKind : std::int32_t {
  kObjectPage = 0,
  kLabelPage = 1,
  kPlotPage = 2,
  kValuePage = 3,
  kAnimationPage = 4,
  kHideShowPage = 5,
  kMovePage = 6,
  kScrollPage = 7,
  kLinkPage = 8,
  kPresentationPage = 9,
  kIterationPage = 10,
  kParameterPage = 11,
  kTablePage = 12,
  kPropertiesPageCount = 13,
};

// Values of the object page.
enum ObjectPageValue : std::int32_t {
  kObjectPageObject = 0,
  kObjectPagePicked = 1,  // the object to switch the sheet to
  kObjectPageHidden = 2,
  kObjectPageHiddenAtLoad = 3,
  kObjectPageParents = 4,
  kObjectPageChildren = 5,
  kObjectPageSelectable = 6,
  kObjectPageDescription = 7,
};
// Values of the label page.
enum LabelPageValue : std::int32_t {
  kLabelPageText = 0,
  kLabelPageShown = 1,
  kLabelPageStyle = 2,  // pointer to a TextStyle the page owns
  kLabelPageUseInTools = 3,
  kLabelPageCaption = 4,  // item of string group 17 captioning the use-in-tools box
};
inline constexpr std::int32_t kLabelPageTextSize = 256;
// Values of the value page.
enum ValuePageValue : std::int32_t {
  kValuePagePrecision = 0,
  kValuePageDisplay = 1,  // caption mode: 0 the name it was made with, 1 none, 2 custom, 3 current label
  kValuePageParameter = 2,
  kValuePageUnit = 3,  // 0 none, 1 angle, 2 length
};

// Values of the iteration page.
enum IterationPageValue : std::int32_t {
  kIterationPageDepth = 0,
  kIterationPageFinalOnly = 1,
  kIterationPageRandom = 2,     // points on paths: 0 to the same places, 1 to random ones
  kIterationPageRandomize = 3,  // 1 asks for new random places once
};

// Values of the link page.
enum LinkPageValue : std::int32_t {
  kLinkPageKind = 0,     // 0 target is a page (plus a button there), 1 an address
  kLinkPagePage = 1,     // the page's number from 1; 0 when it is missing
  kLinkPageButton = 2,   // the button's number among the page's buttons from 1; 0 for none
  kLinkPageAddress = 3,  // allocated text
};

struct PropertiesSheetRecord {
  DialogValue* pages[kPropertiesPageCount];  // null for a page that does not apply
  std::int32_t startPage;                    // the page to open, written back with the page shown last
};

std::int32_t PropertiesPageControlCount(std::int32_t page);
// The page of an action button's own settings.
std::int32_t ActionButtonPageIndex(const ObjectRecord* button);
bool PropertiesPageApplies(ObjectRecord* object, std::int32_t page);
// The iteration rule an iteration page changes: the object itself, or the rule among its
// parents (an iterated image, an iteration table); null when there is none.
ObjectRecord* IterationRuleOf(ObjectRecord* object);
// Gives the rule the values of an iteration page at once, in one batch; a request for new
// random places is carried out and cleared.
void ApplyIterationPage(ObjectRecord* object, DialogValue* page);
// The page of the front document a link can name: number from 1, null past the end. Its
// buttons a link can name are its action buttons that are not links themselves, in object order.
SketchRecord* LinkablePage(std::int32_t number);
std::int32_t LinkableButtonCount(SketchRecord* page);
ObjectRecord* LinkableButton(SketchRecord* page, std::int32_t number);
// A label text of spaces counts as empty.
bool IsBlankLabel(const char* text);
// The caption of a function plot's domain: by the sketch's angle unit for a polar plot.
void PlotDomainLabelText(char* buffer, std::int32_t size, ObjectRecord* plot);
// The form of the plotted function (y of x, x of y, and the two polar forms).
std::int32_t PlotDomainForm(const ObjectRecord* plot);
// The triple of a page kind.
const DialogPageTriple& PropertiesPageTriple(std::int32_t page);
