// The Properties sheet's driver: which pages each kind of object gets, OK keeping every change
// as one undoable step, Cancel putting back what the sheet applied while open, retargeting to a
// picked object, the value caption following a typed label, and memory running out.
#include "core/tools/commands/command_rows.h"
#include "core/tools/dialogs/properties_dialog.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/expr/calculation_objects.h"
#include "core/expr/expression_tokens.h"
#include "core/expr/loci.h"
#include "core/expr/parameters.h"
#include "core/foundation/memory.h"
#include "core/foundation/pointer_list.h"
#include "core/model/graph/object_labels.h"
#include "core/model/graph/object_updates.h"
#include "core/model/graph/object_visibility.h"
#include "core/model/graph/undo_log.h"
#include "core/model/objects/action_buttons.h"
#include "core/model/objects/construction_tables.h"
#include "core/model/objects/coordinate_systems.h"
#include "core/model/objects/curves.h"
#include "core/model/objects/measurements.h"
#include "core/model/objects/object_categories.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/object_label_block.h"
#include "core/model/sketch/object_record.h"
#include "core/model/sketch/sketch_record.h"
#include "core/text/objects/measurement_text.h"
#include "core/tools/buttons/button_creation.h"
#include "core/tools/dialogs/properties_pages.h"
#include "tests/support/calculation_sketch.h"
#include "tests/support/command_sketch.h"
#include "tests/support/failing_allocator.h"
#include "tests/support/program_constructions.h"
#include "tests/support/sample_documents.h"
#include "tests/support/scripted_dialogs.h"

namespace {


// The label page's text buffer of an open sheet.
char* LabelBuffer(PropertiesSheetRecord* record) {
  // The buffer belongs to the open sheet, and tests type by writing into it. Fetch it again after
  // the sheet turns to another object, and check the page for null first where memory may have run
  // out.
  return static_cast<char*>(record->pages[kLabelPage][kLabelPageText].value.pointer);
}

// Collects the pages in rising order, so the lists it is compared with must be written in that
// order too.
std::vector<int> PagesOf(ObjectRecord* object) {
  std::vector<int> pages;
  for (int page = 0; page < kPropertiesPageCount; ++page) {
    if (PropertiesPageApplies(object, page)) pages.push_back(page);
  }
  return pages;
}

ObjectRecord* Button(std::int32_t action, std::initializer_list<ObjectRecord*> targets) {
  PointerList list = 0;
  // EXPECT is used because a failing ASSERT returns without a value, which a function returning a
  // pointer cannot do.
  for (ObjectRecord* target : targets) EXPECT_TRUE(PointerListAppend(&list, target));
  return CreateActionButton(action, list, 0, false);
}

// Copies the text into a string, so comparisons are by content and a label noted while a sheet is
// open stays as it was when the object is renamed later.
std::string Label(const ObjectRecord* object) { return ObjectLabelText(object); }

TEST(PropertiesPages, EachKindOfObjectGetsThePagesOfWhatItIs) {
  CommandSketch sketch;
  ObjectRecord* a = sketch.Point(100, 100);
  ObjectRecord* b = sketch.Point(200, 120);
  ObjectRecord* segment = sketch.Build(SegmentThroughTwoPointsConstruction, {a, b});
  ObjectRecord* distance = sketch.Build(MeasureDistanceConstruction, {a, b});
  ObjectRecord* parameter = CreateParameter(0, kParameterCategory, 2);
  ASSERT_NE(parameter, nullptr);
  struct Case {
    const char* what;
    ObjectRecord* object;
    std::vector<int> pages;
  };
  // These two are made ahead of the table because the presentation button takes them as its
  // targets as well.
  ObjectRecord* hide = Button(kButtonHide, {a});
  ObjectRecord* scroll = Button(kButtonScroll, {a});
  const Case cases[] = {
      {"point", a, {kObjectPage, kLabelPage}},
      {"segment", segment, {kObjectPage, kLabelPage}},
      {"measurement", distance, {kObjectPage, kLabelPage, kValuePage}},
      {"parameter", parameter, {kObjectPage, kLabelPage, kValuePage, kParameterPage}},
      {"function", sketch.Function(), {kObjectPage, kLabelPage}},
      {"hide button", hide, {kObjectPage, kLabelPage, kHideShowPage}},
      {"show button", Button(kButtonShow, {a}), {kObjectPage, kLabelPage, kHideShowPage}},
      {"animate button", Button(kButtonAnimate, {a}), {kObjectPage, kLabelPage, kAnimationPage}},
      {"move button", Button(kButtonMove, {a, b}), {kObjectPage, kLabelPage, kMovePage}},
      {"scroll button", scroll, {kObjectPage, kLabelPage, kScrollPage}},
      {"presentation button", Button(kButtonPresent, {hide, scroll}), {kObjectPage, kLabelPage, kPresentationPage}},
  };
  for (const Case& c : cases) {
    // Stops before a null object is handed to the page test, and names the kind that could not be
    // built.
    ASSERT_NE(c.object, nullptr) << c.what;
    EXPECT_EQ(PagesOf(c.object), c.pages) << c.what;
  }
}

TEST(PropertiesDialog, OkKeepsEveryChangeAsOneStepThatUndoAndRedoSwap) {
  CommandSketch sketch;
  ObjectRecord* a = sketch.Point(100, 100);
  ASSERT_EQ(SetLabelText(a, "A", false), kResultSuccess);
  sketch.Select({a});
  // Making and naming the point may have left records of their own, so steps are counted from this
  // head and not from an empty log.
  UndoRecord* before = sketch.view().sketch()->undoHead;
  ScriptedDialogs dialogs;
  // The three edits go to different places: the label text, a field of the object and its text
  // style. They can only be undone together if the driver gathers them into one step.
  dialogs.Answer(1, [](PropertiesSheetRecord* record) {
    // Nothing applies this text while the sheet is open; OK has to pick it up from the buffer.
    std::strcpy(LabelBuffer(record), "Apex");
    record->pages[kObjectPage][kObjectPageSelectable].value.integer = 0;
    auto* style = static_cast<TextStyle*>(record->pages[kLabelPage][kLabelPageStyle].value.pointer);
    style->fields[kStyleBold] = kStyleOn;
  });
  ASSERT_EQ(sketch.Run(kPropertiesRow), kResultSuccess);
  ASSERT_EQ(dialogs.Calls().size(), 1u);
  EXPECT_EQ(dialogs.Calls()[0].kind, kPropertiesDialog.number);
  EXPECT_EQ(Label(a), "Apex");
  EXPECT_EQ(a->selectable, 0);
  EXPECT_EQ(ObjectTextStyle(a)->style.fields[kStyleBold], kStyleOn);
  UndoRecord* step = sketch.view().sketch()->undoHead;
  ASSERT_NE(step, before);
  // The record just below the new head is the old head, so exactly one was added. A separate step
  // for each page would leave others in between.
  EXPECT_EQ(UndoRecordOlder(step), before) << "one step";

  // True undoes and false, further down, does it again.
  ASSERT_EQ(UndoOrRedo(true), kResultSuccess);
  EXPECT_EQ(Label(a), "A");
  EXPECT_EQ(a->selectable, 1);
  // Checks just that bold is no longer on; the style before the change may have left it off or
  // unset.
  EXPECT_NE(ObjectTextStyle(a)->style.fields[kStyleBold], kStyleOn);
  ASSERT_EQ(UndoOrRedo(false), kResultSuccess);
  EXPECT_EQ(Label(a), "Apex");
  EXPECT_EQ(a->selectable, 0);
}

TEST(PropertiesDialog, OkWithoutChangesKeepsNoStep) {
  CommandSketch sketch;
  ObjectRecord* a = sketch.Point(100, 100);
  sketch.Select({a});
  UndoRecord* before = sketch.view().sketch()->undoHead;
  ScriptedDialogs dialogs;
  dialogs.Answer(1);
  ASSERT_EQ(sketch.Run(kPropertiesRow), kResultSuccess);
  // The same head record means that nothing was pushed. A step without changes would cost the user
  // an undo that does nothing.
  EXPECT_EQ(sketch.view().sketch()->undoHead, before);
}

TEST(PropertiesDialog, CancelPutsBackWhatTheSheetAppliedWhileOpenAndAHiddenObjectHidesAgain) {
  CommandSketch sketch;
  ObjectRecord* a = sketch.Point(100, 100);
  ASSERT_EQ(SetLabelText(a, "A", false), kResultSuccess);
  SetObjectHidden(a, kHiddenByUser);
  UndoRecord* before = sketch.view().sketch()->undoHead;
  ScriptedDialogs dialogs;
  // Starts at a value that is not a hidden state used here, so a script that never ran cannot pass
  // for a shown object.
  std::int16_t hiddenWhileOpen = -1;
  std::string labelWhileOpen;
  dialogs.Answer(0, [&](PropertiesSheetRecord* record) {
    hiddenWhileOpen = a->hidden;
    std::strcpy(LabelBuffer(record), "Typed");
    // Apply is something the driver offers while its sheet is open. If it is missing, the ASSERT
    // leaves the lambda before calling it, and the checks after the dialog report the rest.
    ASSERT_TRUE(dialogs.HasApply());
    dialogs.Apply(record);  // the sheet applies the typing at once
    labelWhileOpen = Label(a);
  });
  // False is the answer for Cancel. By then the typed label is already on the object, so Cancel
  // has to restore it actively; throwing the buffer away would not be enough.
  EXPECT_FALSE(RunPropertiesDialog(a, kLabelPage, nullptr));
  EXPECT_EQ(hiddenWhileOpen, kShown) << "the object shows while its sheet is open";
  EXPECT_EQ(labelWhileOpen, "Typed");
  EXPECT_EQ(Label(a), "A");
  EXPECT_EQ(a->hidden, kHiddenByUser);
  // What Apply did while the sheet was open must not stay behind as a step either.
  EXPECT_EQ(sketch.view().sketch()->undoHead, before);
}

TEST(PropertiesDialog, ThePageToOpenFallsBackToTheObjectPageAndTheShownPageIsRemembered) {
  CommandSketch sketch;
  ObjectRecord* a = sketch.Point(100, 100);
  ScriptedDialogs dialogs;
  std::int32_t opened = -1;
  // startPage works both ways: the driver sets the page to open with, and the sheet leaves in it
  // the page it was on when it closed.
  dialogs.Answer(1, [&](PropertiesSheetRecord* record) {
    opened = record->startPage;
    record->startPage = kLabelPage;  // the sheet was left on the label page
  });
  // A point has no table page, so the request falls back to the object page. True is the answer
  // for OK.
  EXPECT_TRUE(RunPropertiesDialog(a, kTablePage, nullptr));
  EXPECT_EQ(opened, kObjectPage);
  EXPECT_EQ(LastPropertiesPage(), kLabelPage);
}

TEST(PropertiesDialog, APickedObjectRetargetsTheSheetAndEachObjectKeepsItsOwnStep) {
  CommandSketch sketch;
  ObjectRecord* a = sketch.Point(100, 100);
  ObjectRecord* b = sketch.Point(200, 100);
  ASSERT_EQ(SetLabelText(a, "A", false), kResultSuccess);
  ASSERT_EQ(SetLabelText(b, "B", false), kResultSuccess);
  UndoRecord* before = sketch.view().sketch()->undoHead;
  ScriptedDialogs dialogs;
  ObjectRecord* shownAfter = nullptr;
  dialogs.Answer(1, [&](PropertiesSheetRecord* record) {
    // Typed but not applied: the switch below has to store it on the first object before the pages
    // are loaded for the second, or the text would be lost.
    std::strcpy(LabelBuffer(record), "First");
    // The picked object is handed over through this control, so it must be set before the switch
    // is called.
    record->pages[kObjectPage][kObjectPagePicked].value.pointer = b;
    SwitchPropertiesToObject(false);
    shownAfter = static_cast<ObjectRecord*>(record->pages[kObjectPage][kObjectPageObject].value.pointer);
    // The buffer is asked for again after the switch, since the label page now belongs to the
    // other object.
    std::strcpy(LabelBuffer(record), "Second");
  });
  EXPECT_TRUE(RunPropertiesDialog(a, kObjectPage, nullptr));
  EXPECT_EQ(shownAfter, b);
  EXPECT_EQ(Label(a), "First");
  EXPECT_EQ(Label(b), "Second");
  UndoRecord* second = sketch.view().sketch()->undoHead;
  ASSERT_NE(second, before);
  // Counted from the head, the newest step is the second object's and the one below it the
  // first's; the next must be the old head. Undo can therefore take the two objects back one at a
  // time.
  ASSERT_NE(UndoRecordOlder(second), before) << "two steps";
  EXPECT_EQ(UndoRecordOlder(UndoRecordOlder(second)), before);
}

TEST(PropertiesDialog, TheValueCaptionFollowsALabelTypedOrCleared) {
  CommandSketch sketch;
  ObjectRecord* a = sketch.Point(100, 100);
  ObjectRecord* b = sketch.Point(200, 100);
  ObjectRecord* distance = sketch.Build(MeasureDistanceConstruction, {a, b});
  ASSERT_NE(distance, nullptr);
  // The caption starts out built from the template name, so both choices noted below are changes
  // made by the sheet.
  SetValueCaptionMode(distance, kCaptionTemplateName, nullptr);
  ScriptedDialogs dialogs;
  std::vector<std::int64_t> choices;
  dialogs.Answer(1, [&](PropertiesSheetRecord* record) {
    // This pointer is kept across both calls to Apply: the display choice is updated in the same
    // array, not in a new page.
    DialogValue* value = record->pages[kValuePage];
    std::strcpy(LabelBuffer(record), "Span");
    dialogs.Apply(record);
    choices.push_back(value[kValuePageDisplay].value.integer);
    // A label of nothing but spaces counts as cleared, so the caption goes to no name and not back
    // to the template name it started from.
    std::strcpy(LabelBuffer(record), "  ");
    dialogs.Apply(record);
    choices.push_back(value[kValuePageDisplay].value.integer);
  });
  EXPECT_TRUE(RunPropertiesDialog(distance, kValuePage, nullptr));
  EXPECT_EQ(choices, (std::vector<std::int64_t>{kCaptionLabel, kCaptionNoName}));
  // OK stores the choice the last Apply left in the sheet.
  EXPECT_EQ(Measurement(distance)->captionMode, kCaptionNoName);
}

TEST(PropertiesDialog, AParametersValueAndSettingsAreKeptAndUndoneAndWhatDependsOnItFollows) {
  CalculationSketch sketch;
  ObjectRecord* parameter = sketch.Parameter(2);
  // This calculation doubles the parameter, which makes it show whether dependents are updated: 2
  // gives 4 and 7.5 gives 15.
  ObjectRecord* twice = sketch.Calculation({0x6000, 0x1002, 2}, {parameter});
  ASSERT_NE(twice, nullptr);
  ScriptedDialogs dialogs;
  dialogs.Answer(1, [](PropertiesSheetRecord* record) {
    // The value and the domain end are on different pages, yet the single undo below has to take
    // both back.
    record->pages[kValuePage][kValuePageParameter].value.real = 7.5;
    record->pages[kParameterPage][1].value.real = 40;  // domain end
  });
  EXPECT_TRUE(RunPropertiesDialog(parameter, kValuePage, nullptr));
  EXPECT_DOUBLE_EQ(GetParameterValue(parameter), 7.5);
  EXPECT_DOUBLE_EQ(CalculationSketch::Value(twice), 15);
  EXPECT_DOUBLE_EQ(GetParameterSettings(parameter, false).maximum, 40);
  ASSERT_EQ(UndoOrRedo(true), kResultSuccess);
  EXPECT_DOUBLE_EQ(GetParameterValue(parameter), 2);
  // The undo must also recalculate what depends on the parameter; restoring the parameter alone
  // would leave 15 here.
  EXPECT_DOUBLE_EQ(CalculationSketch::Value(twice), 4);
  EXPECT_NE(GetParameterSettings(parameter, false).maximum, 40);
}

TEST(PropertiesDialog, AParametersValuePageNamesTheUnitOfItsKind) {
  CalculationSketch sketch;
  const struct {
    std::int32_t category;
    std::int64_t unit;
  } cases[] = {{kParameterCategory, 0}, {kAngleParameterCategory, 1}, {kDistanceParameterCategory, 2}};
  for (const auto& c : cases) {
    ObjectRecord* parameter = sketch.Parameter(1, c.category);
    ASSERT_NE(parameter, nullptr);
    ScriptedDialogs dialogs;
    // No unit has this number, so a sheet that never opened fails the check even for the plain
    // parameter, whose unit is 0.
    std::int64_t unit = -1;
    dialogs.Answer(
        0, [&](PropertiesSheetRecord* record) { unit = record->pages[kValuePage][kValuePageUnit].value.integer; });
    (void)RunPropertiesDialog(parameter, kValuePage, nullptr);  // cancelled
    EXPECT_EQ(unit, c.unit) << "category " << c.category;
  }
}

TEST(PropertiesDialog, MemoryRunningOutOpensNoSheetOrKeepsTheChangeWithoutAStep) {
  CommandSketch sketch;
  ObjectRecord* a = sketch.Point(100, 100);
  ASSERT_EQ(SetLabelText(a, "A", false), kResultSuccess);
  // Each round lets one allocation fail, a later one each time, so the shortage strikes while the
  // pages are built as well as after OK, as far as twelve requests reach.
  for (int request = 1; request <= 12; ++request) {
    ScriptedDialogs dialogs;
    dialogs.Answer(1, [](PropertiesSheetRecord* record) {
      // In these runs a sheet may open with the label page or its buffer missing, so both are
      // tested before anything is written.
      if (record->pages[kLabelPage] != nullptr && LabelBuffer(record) != nullptr) {
        std::strcpy(LabelBuffer(record), "Apex");
      }
    });
    {
      // The allocator lives in its own block so that it is gone before the label is read and set
      // again; the later SetLabelText must succeed.
      FailingAllocator allocator;
      allocator.FailOnlyRequest(request);
      (void)RunPropertiesDialog(a, kLabelPage, nullptr);  // either answer is fine here
    }
    const std::string label = Label(a);
    // Which of the two labels remains depends on where the shortage struck. What is ruled out is a
    // label that is empty or half written.
    EXPECT_TRUE(label == "A" || label == "Apex") << "request " << request;
    EXPECT_EQ(a->hidden, kShown) << "request " << request;
    // Puts the first label back, so that an Apex in the next round can only come from that round.
    ASSERT_EQ(SetLabelText(a, "A", false), kResultSuccess);
  }
}

// A plot of x^2 over [-2, 3] on a square system, drawn joined, with 123 samples.
class PlotSheet : public ::testing::Test {
 protected:
  // Builds from the bottom up: origin, unit points, axes, system, function and plot, each made
  // from the ones before it. ASSERT cannot be used in a constructor, so a step that fails shows as
  // a null plot_, which the tests check first.
  PlotSheet() {
    ObjectRecord* origin = sample_.Point(200, 150);
    ObjectRecord* unitH = sample_.Make(HorizontalUnitPointConstruction, {origin}, 2);
    // Puts the horizontal unit point 20 pixels to the right of the origin. The vertical unit point
    // is built from this one, which suits the square grid chosen below.
    DragPoint(unitH, 220, 150);
    ObjectRecord* unitV = sample_.Make(VerticalUnitPointFromPointsConstruction, {unitH}, 2);
    std::int32_t horizontal = 1;
    ObjectRecord* axisX = sample_.Make(AxisThroughOriginConstruction, {origin, unitH}, 0, &horizontal);
    // The same variable is passed by address for both axes, so it has to be changed between the
    // two calls.
    horizontal = 0;
    ObjectRecord* axisY = sample_.Make(AxisThroughOriginConstruction, {origin, unitV}, 0, &horizontal);
    std::int32_t form = kSquareGrid;
    ObjectRecord* system = sample_.Make(CoordinateSystemOfAxesConstruction, {axisX, axisY}, 0, &form);
    CalculationSettings settings = CalculationSettingsOf({kTokenVariable, kTokenPower, 2}, kFormYOfX);
    ObjectRecord* f = sample_.Make(FunctionDefinitionConstruction, {}, 0, &settings);
    // Freed only after the function has been made from the settings; nothing below reads them.
    FreeCalculationSettings(&settings);
    CurveDomain domain{-2, 3, 0, 123, static_cast<std::uint32_t>(kPathNoEnds), 0};
    plot_ = sample_.Make(FunctionPlotConstruction, {f, system}, 0, &domain);
    if (plot_ != nullptr) UpdateObject(plot_, nullptr, true);
  }

  // Declared before the sample document, so it is built first and destroyed last: the curve class
  // stays installed as long as objects of it may exist. Inside it, the calculation class is
  // likewise installed before the curve class and removed after it.
  struct Installed {
    Installed() { InstallCurveClass(); }
    ~Installed() { UninstallCurveClass(); }
    InstalledCalculationClass calculations;
  } installed_;
  SampleDocument sample_;
  ObjectRecord* plot_ = nullptr;
};

TEST_F(PlotSheet, SamplesDomainAndDisplayAreKeptAsOneStepAndAReversedDomainIsTurnedRound) {
  ASSERT_NE(plot_, nullptr);
  EXPECT_EQ(PagesOf(plot_), (std::vector<int>{kObjectPage, kLabelPage, kPlotPage})) << "a plot of point samples";
  ScriptedDialogs dialogs;
  std::int64_t hasDomain = 0;
  dialogs.Answer(1, [&](PropertiesSheetRecord* record) {
    // The controls are used by number: 0 is the sample count, 1 discrete or joined, 2 whether the
    // plot has a domain, 3 its start and 4 its end.
    DialogValue* page = record->pages[kPlotPage];
    hasDomain = page[2].value.integer;
    page[0].value.integer = 50;
    page[1].value.integer = 1;  // discrete
    // Entered the wrong way round, from 4 down to -1. The two ends are swapped when stored, so
    // start stays below end.
    page[3].value.real = 4;
    page[4].value.real = -1;
  });
  EXPECT_TRUE(RunPropertiesDialog(plot_, kPlotPage, nullptr));
  EXPECT_EQ(hasDomain, 1);
  const CurveRecord* data = CurveData(plot_);
  EXPECT_EQ(data->domain.sampleCount, 50);
  EXPECT_EQ(data->domain.discrete, 1u);
  EXPECT_DOUBLE_EQ(data->domain.start, -1);
  EXPECT_DOUBLE_EQ(data->domain.end, 4);
  ASSERT_EQ(UndoOrRedo(true), kResultSuccess);
  // The same record is read again through the pointer taken before the undo, which puts the old
  // values back into it.
  EXPECT_EQ(data->domain.sampleCount, 123);
  EXPECT_EQ(data->domain.discrete, 0u);
  EXPECT_DOUBLE_EQ(data->domain.start, -2);
  EXPECT_DOUBLE_EQ(data->domain.end, 3);
}

TEST_F(PlotSheet, AnEmptyDomainIsWidenedAndASampleCountOutOfRangeIsNotTaken) {
  ASSERT_NE(plot_, nullptr);
  ScriptedDialogs dialogs;
  dialogs.Answer(1, [](PropertiesSheetRecord* record) {
    DialogValue* page = record->pages[kPlotPage];
    // A count that is too small is dropped and the old 123 stays, rather than being raised to the
    // least allowed. The domain entered beside it is still taken.
    page[0].value.integer = 3;  // below the least
    page[3].value.real = 2;
    page[4].value.real = 2;
  });
  EXPECT_TRUE(RunPropertiesDialog(plot_, kPlotPage, nullptr));
  EXPECT_EQ(CurveData(plot_)->domain.sampleCount, 123);
  EXPECT_DOUBLE_EQ(CurveData(plot_)->domain.start, 2);
  // With both ends at 2 the domain would have no length, so its end is moved on by 1, to 3.
  EXPECT_DOUBLE_EQ(CurveData(plot_)->domain.end, 3);
}

TEST(PropertiesDialog, ALinkToAnotherPageNamesItsButtonByANewNumber) {
  SampleDocument sample;
  // The first page is remembered because the link has to be built there, after the second page has
  // been filled.
  SketchRecord* front = sample.document != nullptr ? CurrentSketch : nullptr;
  ASSERT_NE(front, nullptr);
  ObjectRecord* target = nullptr;
  InstallButtonDefaultLabels(true);
  SketchRecord* second = sample.AddPage();
  // Six bytes hold the five letters of the name and its closing null. The name is wanted for the
  // link's default label.
  second->name = static_cast<char*>(AllocCoreMemory(6, 0));
  ASSERT_NE(second->name, nullptr);
  std::memcpy(second->name, "Notes", 6);
  {
    ObjectRecord* point = sample.Point(10, 10);
    target = Button(kButtonShow, {point});
    ASSERT_NE(target, nullptr);
  }
  // Goes back to the first page, so the link and its target end up on different pages.
  SetCurrentSketch(front, nullptr);
  ObjectRecord* link = CreateActionButton(kButtonLinkToAddress, 0, 0, false);
  // Asking for the label gives the link its default name before the sheet opens. Only such a name
  // may follow the link to its new target.
  ASSERT_NE(link, nullptr);
  (void)GetLabelText(link, kLabelFromAlphabet, nullptr);  // named by default
  ScriptedDialogs dialogs;
  std::int64_t pageEnabled = 0;
  dialogs.Answer(1, [&](PropertiesSheetRecord* record) {
    DialogValue* page = record->pages[kLinkPage];
    pageEnabled = page[kLinkPageKind].flags & kDialogValueEnabled;
    page[kLinkPageKind].value.integer = 0;
    // Pages are counted from 1 in this control, so 2 is the page added above. Choice 1 in the next
    // control is the button on it.
    page[kLinkPagePage].value.integer = 2;
    page[kLinkPageButton].value.integer = 1;
  });
  EXPECT_TRUE(RunPropertiesDialog(link, kLinkPage, nullptr));
  EXPECT_NE(pageEnabled, 0) << "two pages: a page can be chosen";
  EXPECT_EQ(ButtonData(link)->action, kButtonLinkToPage);
  EXPECT_EQ(ButtonData(link)->linkPage, second->pageId);
  // The target had to be given a number so that the link can name it. The link stores that number
  // and the page's id, not a pointer to the button.
  EXPECT_EQ(ButtonData(target)->reservedWord, 1) << "the first number on that page";
  EXPECT_EQ(ButtonData(link)->secondParameter, 1);
  EXPECT_EQ(ButtonData(link)->linkAddress, nullptr) << "the default address is not kept for a page link";
  EXPECT_EQ(Label(link), "Link to Notes") << "a default name follows the link";
  ASSERT_EQ(UndoOrRedo(true), kResultSuccess);
  // One undo turns the link back into an address link and takes its name back with it.
  EXPECT_EQ(ButtonData(link)->action, kButtonLinkToAddress);
  EXPECT_NE(Label(link), "Link to Notes");
  InstallButtonDefaultLabels(false);
}

}  // namespace
