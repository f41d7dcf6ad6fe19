// The Properties sheet's driver: which pages each kind of object gets, OK keeping every change
// as one undoable step, Cancel putting back what the sheet applied while open, retargeting to a
// picked object, the value caption following a typed label, and memory running out.
#include "core/tools/dialogs/properties_dialog.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/expr/parameters.h"
#include "core/foundation/pointer_list.h"
#include "core/model/graph/object_labels.h"
#include "core/model/graph/object_visibility.h"
#include "core/model/graph/undo_log.h"
#include "core/model/objects/action_buttons.h"
#include "core/model/objects/construction_tables.h"
#include "core/model/objects/measurements.h"
#include "core/model/objects/object_categories.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/object_record.h"
#include "core/model/sketch/sketch_record.h"
#include "core/text/objects/measurement_text.h"
#include "core/tools/buttons/button_creation.h"
#include "core/tools/dialogs/properties_pages.h"
#include "tests/support/command_sketch.h"
#include "tests/support/failing_allocator.h"
#include "tests/support/scripted_dialogs.h"

namespace {

constexpr std::int32_t kPropertiesRow = 75;

PropertiesSheetRecord* Sheet(void* record) { return static_cast<PropertiesSheetRecord*>(record); }

// The label page's text buffer of an open sheet.
char* LabelBuffer(void* record) {
  return static_cast<char*>(Sheet(record)->pages[kLabelPage][kLabelPageText].value.pointer);
}

std::vector<int> PagesOf(ObjectRecord* object) {
  std::vector<int> pages;
  for (int page = 0; page < kPropertiesPageCount; ++page) {
    if (PropertiesPageApplies(object, page)) pages.push_back(page);
  }
  return pages;
}

ObjectRecord* Button(std::int32_t action, std::initializer_list<ObjectRecord*> targets) {
  PointerList list = 0;
  for (ObjectRecord* target : targets) EXPECT_TRUE(PointerListAppend(&list, target));
  return CreateActionButton(action, list, 0, false);
}

std::string Label(const ObjectRecord* object) { return LabelText(&object->label); }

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
    ASSERT_NE(c.object, nullptr) << c.what;
    EXPECT_EQ(PagesOf(c.object), c.pages) << c.what;
  }
}

TEST(PropertiesDialog, OkKeepsEveryChangeAsOneStepThatUndoAndRedoSwap) {
  CommandSketch sketch;
  ObjectRecord* a = sketch.Point(100, 100);
  ASSERT_EQ(SetLabelText(a, "A", false), kResultSuccess);
  sketch.Select({a});
  UndoRecord* before = sketch.view().sketch()->undoHead;
  ScriptedDialogs dialogs;
  dialogs.Answer(1, [](void* record) {
    std::strcpy(LabelBuffer(record), "Apex");
    Sheet(record)->pages[kObjectPage][kObjectPageSelectable].value.integer = 0;
    auto* style = static_cast<TextStyle*>(Sheet(record)->pages[kLabelPage][kLabelPageStyle].value.pointer);
    style->fields[kStyleBold] = kStyleOn;
  });
  ASSERT_EQ(sketch.Run(kPropertiesRow), kResultSuccess);
  ASSERT_EQ(dialogs.Calls().size(), 1u);
  EXPECT_EQ(dialogs.Calls()[0].kind, kPropertiesDialogKind);
  EXPECT_EQ(Label(a), "Apex");
  EXPECT_EQ(a->selectable, 0);
  EXPECT_EQ(a->textStyle.style.fields[kStyleBold], kStyleOn);
  UndoRecord* step = sketch.view().sketch()->undoHead;
  ASSERT_NE(step, before);
  EXPECT_EQ(UndoRecordOlder(step), before) << "one step";

  ASSERT_EQ(UndoOrRedo(true), kResultSuccess);
  EXPECT_EQ(Label(a), "A");
  EXPECT_EQ(a->selectable, 1);
  EXPECT_NE(a->textStyle.style.fields[kStyleBold], kStyleOn);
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
  EXPECT_EQ(sketch.view().sketch()->undoHead, before);
}

TEST(PropertiesDialog, CancelPutsBackWhatTheSheetAppliedWhileOpenAndAHiddenObjectHidesAgain) {
  CommandSketch sketch;
  ObjectRecord* a = sketch.Point(100, 100);
  ASSERT_EQ(SetLabelText(a, "A", false), kResultSuccess);
  SetObjectHidden(a, kHiddenByUser, false);
  UndoRecord* before = sketch.view().sketch()->undoHead;
  ScriptedDialogs dialogs;
  std::int16_t hiddenWhileOpen = -1;
  std::string labelWhileOpen;
  dialogs.Answer(0, [&](void* record) {
    hiddenWhileOpen = a->hidden;
    std::strcpy(LabelBuffer(record), "Typed");
    ASSERT_NE(dialogs.Apply(), nullptr);
    dialogs.Apply()(record);  // the sheet applies the typing at once
    labelWhileOpen = Label(a);
  });
  EXPECT_FALSE(RunPropertiesDialog(a, kLabelPage, nullptr));
  EXPECT_EQ(hiddenWhileOpen, kShown) << "the object shows while its sheet is open";
  EXPECT_EQ(labelWhileOpen, "Typed");
  EXPECT_EQ(Label(a), "A");
  EXPECT_EQ(a->hidden, kHiddenByUser);
  EXPECT_EQ(sketch.view().sketch()->undoHead, before);
}

TEST(PropertiesDialog, ThePageToOpenFallsBackToTheObjectPageAndTheShownPageIsRemembered) {
  CommandSketch sketch;
  ObjectRecord* a = sketch.Point(100, 100);
  ScriptedDialogs dialogs;
  std::int32_t opened = -1;
  dialogs.Answer(1, [&](void* record) {
    opened = Sheet(record)->startPage;
    Sheet(record)->startPage = kLabelPage;  // the sheet was left on the label page
  });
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
  dialogs.Answer(1, [&](void* record) {
    std::strcpy(LabelBuffer(record), "First");
    Sheet(record)->pages[kObjectPage][kObjectPagePicked].value.pointer = b;
    SwitchPropertiesToObject(false);
    shownAfter = PropertiesObject();
    std::strcpy(LabelBuffer(record), "Second");
  });
  EXPECT_TRUE(RunPropertiesDialog(a, kObjectPage, nullptr));
  EXPECT_EQ(shownAfter, b);
  EXPECT_EQ(Label(a), "First");
  EXPECT_EQ(Label(b), "Second");
  UndoRecord* second = sketch.view().sketch()->undoHead;
  ASSERT_NE(second, before);
  ASSERT_NE(UndoRecordOlder(second), before) << "two steps";
  EXPECT_EQ(UndoRecordOlder(UndoRecordOlder(second)), before);
  EXPECT_EQ(PropertiesObject(), nullptr) << "no sheet is open afterwards";
}

TEST(PropertiesDialog, TheValueCaptionFollowsALabelTypedOrCleared) {
  CommandSketch sketch;
  ObjectRecord* a = sketch.Point(100, 100);
  ObjectRecord* b = sketch.Point(200, 100);
  ObjectRecord* distance = sketch.Build(MeasureDistanceConstruction, {a, b});
  ASSERT_NE(distance, nullptr);
  SetValueCaptionMode(distance, kCaptionTemplateName, nullptr);
  ScriptedDialogs dialogs;
  std::vector<std::int64_t> choices;
  dialogs.Answer(1, [&](void* record) {
    DialogValue* value = Sheet(record)->pages[kValuePage];
    std::strcpy(LabelBuffer(record), "Span");
    dialogs.Apply()(record);
    choices.push_back(value[kValuePageDisplay].value.integer);
    std::strcpy(LabelBuffer(record), "  ");
    dialogs.Apply()(record);
    choices.push_back(value[kValuePageDisplay].value.integer);
  });
  EXPECT_TRUE(RunPropertiesDialog(distance, kValuePage, nullptr));
  EXPECT_EQ(choices, (std::vector<std::int64_t>{kCaptionLabel, kCaptionNoName}));
  EXPECT_EQ(Measurement(distance)->captionMode, kCaptionNoName);
}

TEST(PropertiesDialog, AParametersValueAndSettingsAreKeptAndUndone) {
  CommandSketch sketch;
  ObjectRecord* parameter = CreateParameter(0, kParameterCategory, 2);
  ASSERT_NE(parameter, nullptr);
  ScriptedDialogs dialogs;
  dialogs.Answer(1, [](void* record) {
    Sheet(record)->pages[kValuePage][kValuePageParameter].value.real = 7.5;
    Sheet(record)->pages[kParameterPage][1].value.real = 40;  // domain end
  });
  EXPECT_TRUE(RunPropertiesDialog(parameter, kValuePage, nullptr));
  EXPECT_DOUBLE_EQ(GetParameterValue(parameter), 7.5);
  EXPECT_DOUBLE_EQ(GetParameterSettings(parameter, false).maximum, 40);
  ASSERT_EQ(UndoOrRedo(true), kResultSuccess);
  EXPECT_DOUBLE_EQ(GetParameterValue(parameter), 2);
  EXPECT_NE(GetParameterSettings(parameter, false).maximum, 40);
}

TEST(PropertiesDialog, MemoryRunningOutOpensNoSheetOrKeepsTheChangeWithoutAStep) {
  CommandSketch sketch;
  ObjectRecord* a = sketch.Point(100, 100);
  ASSERT_EQ(SetLabelText(a, "A", false), kResultSuccess);
  for (int request = 1; request <= 12; ++request) {
    ScriptedDialogs dialogs;
    dialogs.Answer(1, [](void* record) {
      if (Sheet(record)->pages[kLabelPage] != nullptr && LabelBuffer(record) != nullptr) {
        std::strcpy(LabelBuffer(record), "Apex");
      }
    });
    {
      FailingAllocator allocator;
      allocator.FailOnlyRequest(request);
      (void)RunPropertiesDialog(a, kLabelPage, nullptr);  // either answer is fine here
    }
    const std::string label = Label(a);
    EXPECT_TRUE(label == "A" || label == "Apex") << "request " << request;
    EXPECT_EQ(a->hidden, kShown) << "request " << request;
    ASSERT_EQ(SetLabelText(a, "A", false), kResultSuccess);
  }
}

}  // namespace
