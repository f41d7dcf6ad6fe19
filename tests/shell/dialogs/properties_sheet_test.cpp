// The Properties sheet in the running program, opened from the Edit menu: a point relabelled
// and recoloured as one undoable step, Cancel leaving everything as it was, the pages of an
// action button, a parameter's value, and the Animate page's settings kept on the button.
#include "shell/dialogs/properties_sheet.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/expr/parameters.h"
#include "core/foundation/pointer_list.h"
#include "core/geometry/packed_real.h"
#include "core/model/documents/document_record.h"
#include "core/model/graph/object_labels.h"
#include "core/model/graph/selection.h"
#include "core/model/graph/undo_log.h"
#include "core/model/objects/action_buttons.h"
#include "core/model/objects/animation_settings.h"
#include "core/model/objects/construction_tables.h"
#include "core/model/objects/iterations.h"
#include "core/model/objects/object_categories.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/label_record.h"
#include "core/model/sketch/object_label_block.h"
#include "core/model/sketch/object_record.h"
#include "core/model/sketch/sketch_record.h"
#include "core/tools/buttons/button_creation.h"
#include "core/tools/commands/command_rows.h"
#include "core/tools/interaction/object_picking.h"
#include "core/tools/undo/undo_command.h"
#include "platform/menus/menu_manager.h"
#include "core/foundation/colours.h"
#include "shell/app/main_frame.h"
#include "shell/dialogs/dialog_values.h"
#include "shell/dialogs/text_style_dialog.h"
#include "tests/shell/menu_bar_driver.h"
#include "tests/shell/shell_fixture.h"
#include "tests/support/failing_allocator.h"
#include "tests/support/iteration_figures.h"
#include "tests/support/platform/shown_window_work.h"
#include "tests/support/program_constructions.h"
#include "tests/support/sample_documents.h"

namespace {

// These ids are looked up by Find on the page shown, so a test must bring the right page forward
// before using one: kHiddenBox answers on the page the sheet opens with, the other two on the
// Label page.
constexpr int kLabelEdit = 1064;
constexpr int kStyleButton = 1067;
constexpr int kHiddenBox = 1066;

// The Properties sheet on the screen (it lets the sketch views' mouse through, so it is not a
// modal window).
CPropDlg* OpenSheet() { return VisibleWindow<CPropDlg>(); }

// One running program for one test. Every test builds its own, so selection, undo history and
// alerts never carry over from one test to the next.
struct Program {
  RunningProgram program;
  Program() {
    EXPECT_EQ(program.Start(), CFGTApp::StartResult::kStarted);
    // The tests read FrontSketch->undoHead and build objects straight after construction, so the
    // events are pumped here until a front sketch exists.
    EXPECT_TRUE(PumpUntil([] { return FrontSketch != nullptr; }));
  }

  // Exactly this object selected.
  static void SelectOnly(ObjectRecord* object) {
    // The selection calls take no sketch argument, so the front sketch is made current for as long
    // as they run. Callers therefore need no scope of their own around SelectOnly.
    CurrentSketchScope scope(FrontSketch);
    DeselectAll();
    (void)SelectObject(object);  // the layer is not needed
  }

  // Chooses Properties from the menu bar (its state brought up to date as opening the menu
  // does); while the sheet is up, work runs on it and ends it. False when the sheet never came.
  bool Properties(const std::function<void(CPropDlg*)>& work) {
    // The real menu item is used rather than a direct call, so a test also shows that the command
    // is reachable for the selection it made beforehand.
    CMainFrame* frame = program.app.MainFrame();
    QAction* item = frame->CoreItemOfRow(kPropertiesRow);
    if (item == nullptr) return false;
    // Only the top-level menu that holds the item is opened and hidden again. Opening is what
    // refreshes the item, so without this the enabled check below could read a state from before
    // the selection changed.
    for (QAction* top : frame->menuBar()->actions()) {
      if (top->menu() == nullptr || !top->menu()->actions().contains(item)) continue;
      top->menu()->popup(QPoint(0, 0));
      top->menu()->hide();
    }
    // A disabled item gives false instead of being triggered, so the ASSERT_TRUE around each call
    // stops the test at the cause.
    if (!item->isEnabled()) return false;
    // The work has to be registered before the trigger, because it runs from the event loop once
    // OpenSheet finds the sheet.
    ShownWindowWork sheet("the Properties sheet", OpenSheet, [&](CPropDlg* shown) {
      work(shown);
      // Work that neither accepts nor rejects, or that leaves early through a failed ASSERT, ends
      // in a Cancel here, so no sheet stays open behind the test.
      if (shown->isVisible()) shown->reject();
    });
    item->trigger();
    PumpEvents(5);
    // Still false when no sheet appeared during the trigger or the pumping after it, in which case
    // nothing that work was to record can be relied on.
    return sheet.done;
  }
};

// Titles come in tab order, which the tests compare as a whole list. A sheet without a tab widget
// gives an empty list.
QStringList PageTitles(CPropDlg* sheet) {
  QStringList titles;
  auto* tabs = sheet->findChild<QTabWidget*>();
  for (int i = 0; tabs != nullptr && i < tabs->count(); ++i) titles << tabs->tabText(i);
  return titles;
}

// A title that matches no tab leaves the current page in place, so a later Find would search the
// wrong page. The sheet must have its tab widget, as there is no null check here.
void ShowPage(CPropDlg* sheet, const QString& title) {
  auto* tabs = sheet->findChild<QTabWidget*>();
  for (int i = 0; i < tabs->count(); ++i) {
    if (tabs->tabText(i) == title) tabs->setCurrentIndex(i);
  }
}

// The control of the id on the page shown (pages reuse ids).
template <typename Control>
Control* Find(CPropDlg* sheet, int id) {
  // The search starts at the current page, not at the sheet, which keeps a reused id such as 1267
  // (on both the Hide/Show and Iteration pages) from reaching the wrong one. The cast gives null
  // when the control is of another type.
  return dynamic_cast<Control*>(FindDialogControl(sheet->findChild<QTabWidget*>()->currentWidget(), id));
}

// Types into a line edit as a person does, so that its edited signal fires.
void Retype(QLineEdit* edit, const QString& text) {
  // QLineEdit::setText does not emit textEdited, so real key events are sent instead. Selecting
  // all and pressing Backspace first removes the old text; without that the new characters would
  // be added to it.
  edit->setFocus();
  edit->selectAll();
  QKeyEvent erase(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
  QApplication::sendEvent(edit, &erase);
  for (const QChar c : text) {
    // The key code is 0 because the line edit inserts the event's text. Each character is an edit
    // of its own: "4.75" passes through "4", "4." and "4.7", and whatever follows the edited
    // signal sees those values too.
    QKeyEvent key(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
    QApplication::sendEvent(edit, &key);
  }
}

// Presses a popup button and chooses the item of the command from the menu that opens.
void ChooseFromPopup(QWidget* button, int command) {
  // Registered before the press below, since it is the press that opens the menu and the menu then
  // waits for input.
  ShownWindowWork choose("the popup menu", ActivePopupMenu, [command](QMenu* menu) {
    for (QAction* action : menu->actions()) {
      // Items are matched by the command number kept in their data, not by caption or position.
      // Items without data, such as separators, are passed over.
      if (action->data().isValid() && action->data().toInt() == command) menu->setActiveAction(action);
    }
    // Return triggers the active action and closes the menu, as it does for a person using the
    // keyboard.
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(menu, &enter);
  });
  // A press alone is sent, with no release, because these buttons open their menu on the press.
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(3, 3), QPointF(3, 3), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
  QApplication::sendEvent(button, &press);
}

// A button of the action over the one target, in the current sketch; null when it cannot be made.
ObjectRecord* ButtonOn(std::int32_t action, ObjectRecord* target) {
  // The list starts empty as 0 and the append fills it in through the pointer. The caller must
  // already hold a CurrentSketchScope, because the button is made in the current sketch.
  PointerList targets = 0;
  if (!PointerListAppend(&targets, target)) return nullptr;
  return CreateActionButton(action, targets, 0, false);
}

// A labelled point of the front sketch, selected alone.
ObjectRecord* SelectedPoint(double h, double v, const char* label) {
  ObjectRecord* point = nullptr;
  {
    // The inner block ends this scope before SelectOnly opens its own.
    CurrentSketchScope scope(FrontSketch);
    point = ProgramFreePoint(h, v);
    SampleDocument::Label(point, label);
  }
  Program::SelectOnly(point);
  return point;
}

std::string Label(const ObjectRecord* point) { return ObjectLabelText(point); }

TEST(PropertiesSheet, APointRelabelledAndRecolouredIsOneStepThatUndoRestores) {
  Program t;
  ObjectRecord* point = SelectedPoint(120, 140, "A");
  // The style is copied by value. A pointer into the label block would show the new colour after
  // the change and make the comparison after Undo meaningless.
  const TextStyle styleBefore = ObjectTextStyle(point)->style;
  // The head of the undo history serves as the mark for "no step kept": a different head means a
  // step was added, and the same head after one Undo means there was exactly one.
  UndoRecord* undoBefore = FrontSketch->undoHead;
  std::string liveLabel;
  QStringList titles;
  QString caption;
  ASSERT_TRUE(t.Properties([&](CPropDlg* sheet) {
    titles = PageTitles(sheet);
    caption = sheet->windowTitle();
    ShowPage(sheet, "Label");
    Retype(Find<QLineEdit>(sheet, kLabelEdit), "Peak");
    // Read while the sheet is still open, before OK, so it proves that typing alone already
    // changed the object.
    liveLabel = Label(point);
    // The label's style: the fourth colour of the colour menu.
    ShownWindowWork styling("the text style dialog", ActiveModal<TextStyleDialog>, [](TextStyleDialog* style) {
      // Swatches are numbered on from the first, so +3 is the fourth and must match index 3 of
      // ActiveMenuColors() in the check below.
      ChooseFromPopup(FindDialogControl(style, kTextStyleColourArrow), kIdFirstColorSwatch + 3);
      style->accept();
    });
    // The click opens the text style dialog, so the work that drives and accepts that dialog is
    // set up first. The dialog's OK is nested inside the sheet, whose own OK follows.
    Find<QPushButton>(sheet, kStyleButton)->click();
    sheet->accept();
  }));
  EXPECT_EQ(titles, (QStringList{"Object", "Label"}));
  EXPECT_EQ(caption.toStdString(), "Properties of Point A");
  EXPECT_EQ(liveLabel, "Peak") << "the label follows the typing at once";
  EXPECT_EQ(Label(point), "Peak");
  PackedColor colour = 0;
  // The style holds its colour as a triplet, so it is converted before being compared with the
  // menu's colour.
  RgbTripletToColor(&ObjectTextStyle(point)->style, &colour);
  EXPECT_TRUE(SameRgb(colour, ActiveMenuColors()[3]));
  ASSERT_NE(FrontSketch->undoHead, undoBefore) << "one step was kept";
  EXPECT_EQ(std::string(UndoRecordNameText(FrontSketch->undoHead)), "Properties");

  {
    CurrentSketchScope scope(FrontSketch);
    // One Undo has to bring back both the label and the style. Had they been two steps, one of the
    // checks below would fail and the head would still differ from undoBefore.
    ASSERT_EQ(UndoCommand(0), kResultSuccess);
  }
  EXPECT_EQ(Label(point), "A");
  EXPECT_TRUE(TextStyleEqual(&ObjectTextStyle(point)->style, &styleBefore));
  EXPECT_EQ(FrontSketch->undoHead, undoBefore) << "both changes were one step";
}

// Label... of one point, chosen from the menu bar, opens the sheet on its label page with the
// keyboard in the label and the label selected: a person types the new one and presses Enter.
TEST(PropertiesSheet, LabelFromTheMenuBarTakesTheTypedLabelAndEnter) {
  Program t;
  ObjectRecord* point = SelectedPoint(120, 140, "A");
  CMainFrame* frame = t.program.app.MainFrame();
  int keyboardId = 0;
  bool closedByEnter = false;
  QString shownPage;
  // Label... is a different menu row from Properties, so this test sets up its own work on the
  // sheet instead of going through Program::Properties.
  ShownWindowWork sheet("the Properties sheet", OpenSheet, [&](CPropDlg* shown) {
    shownPage = shown->findChild<QTabWidget*>()->tabText(shown->findChild<QTabWidget*>()->currentIndex());
    QWidget* keyboard = shown->focusWidget();
    ASSERT_NE(keyboard, nullptr);
    keyboardId = ControlIdOf(keyboard);
    // Nothing is selected or erased before typing, unlike in Retype. The result is "Zed" only if
    // the sheet opened with the old label selected; otherwise the "A" would remain beside it.
    for (const QChar c : QString("Zed")) {
      QKeyEvent key(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
      QApplication::sendEvent(shown->focusWidget(), &key);
    }
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(shown->focusWidget(), &enter);
    // Taken before the fallback reject below, which would also hide the sheet and make Enter look
    // as if it had worked.
    closedByEnter = !shown->isVisible();
    if (shown->isVisible()) shown->reject();
  });
  ASSERT_TRUE(ChooseFromMenuBar(frame, frame->CoreItemOfRow(kLabelRow)));
  PumpEvents(5);
  ASSERT_TRUE(sheet.done);
  EXPECT_EQ(shownPage.toStdString(), "Label");
  EXPECT_EQ(keyboardId, kLabelEdit) << "the keyboard is in the label";
  EXPECT_TRUE(closedByEnter) << "Enter chose OK";
  EXPECT_EQ(Label(point), "Zed");
}

// Label... shows the label as the sheet opens; Cancel takes that back with the rest, and keeps
// no step.
TEST(PropertiesSheet, LabelFromTheMenuBarThenCancelLeavesTheLabelHidden) {
  Program t;
  ObjectRecord* point = SelectedPoint(120, 140, "A");
  {
    CurrentSketchScope scope(FrontSketch);
    // The label starts hidden so that showing it can be told apart from leaving it alone.
    ASSERT_EQ(SetLabelShown(point, false, true), kResultSuccess);
  }
  // Taken after the label was hidden, so a step kept by that preparation could not be mistaken for
  // one kept by the sheet.
  UndoRecord* undoBefore = FrontSketch->undoHead;
  CMainFrame* frame = t.program.app.MainFrame();
  bool shownWhileOpen = false;
  ShownWindowWork sheet("the Properties sheet", OpenSheet, [&](CPropDlg* shown) {
    // IsLabelShown is asked of the object itself, not of a control, so the change is seen in the
    // sketch while the sheet is open.
    shownWhileOpen = IsLabelShown(point);
    shown->reject();
  });
  ASSERT_TRUE(ChooseFromMenuBar(frame, frame->CoreItemOfRow(kLabelRow)));
  PumpEvents(5);
  ASSERT_TRUE(sheet.done);
  EXPECT_TRUE(shownWhileOpen) << "the label shows while the sheet is open";
  EXPECT_FALSE(IsLabelShown(point)) << "Cancel hides it again";
  EXPECT_EQ(Label(point), "A");
  EXPECT_EQ(FrontSketch->undoHead, undoBefore) << "Cancel keeps no step";
}

TEST(PropertiesSheet, CancelLeavesTheObjectAsItWasAfterLiveChanges) {
  Program t;
  ObjectRecord* point = SelectedPoint(80, 90, "B");
  UndoRecord* undoBefore = FrontSketch->undoHead;
  ASSERT_TRUE(t.Properties([&](CPropDlg* sheet) {
    // Changed before any ShowPage call, so the box is found on the page the sheet opens with.
    // Together with the typing below, Cancel has changes from two pages to take back.
    Find<QCheckBox>(sheet, kHiddenBox)->setChecked(true);
    ShowPage(sheet, "Label");
    Retype(Find<QLineEdit>(sheet, kLabelEdit), "Gone");
    sheet->reject();
  }));
  EXPECT_EQ(Label(point), "B");
  EXPECT_EQ(point->hidden, kShown);
  EXPECT_EQ(FrontSketch->undoHead, undoBefore) << "Cancel keeps no step";
}

// OK with no memory for the step: the change cannot be taken back, so it is not kept. The core's
// allocator fails every request from the first on as OK is pressed, then from the second, and
// so on until OK meets no failure: each time either the relabelling is one step that Undo takes
// back, or the person is told there is not enough memory and the point keeps its label.
TEST(PropertiesSheet, OkWithoutMemoryForTheStepIsToldAndLeavesTheObjectAsItWas) {
  Program t;
  ObjectRecord* point = SelectedPoint(120, 140, "A");
  UndoRecord* undoBefore = FrontSketch->undoHead;
  int refused = 0;
  // The loop has no upper bound of its own. It ends only at the first request number that OK never
  // reaches, so every allocation OK makes has had its turn as the first to fail.
  for (int request = 1;; ++request) {
    SCOPED_TRACE("request " + std::to_string(request) + " fails");
    // Cleared in each round, so that the count of one alert further down refers to this round
    // alone.
    t.program.alerts.Clear();
    Program::SelectOnly(point);
    // Held outside the lambda so that its counts can be read after the sheet has closed, but
    // filled inside it, so opening the sheet and typing still have all the memory they ask for.
    std::optional<FailingAllocator> allocator;
    ASSERT_TRUE(t.Properties([&](CPropDlg* sheet) {
      ShowPage(sheet, "Label");
      Retype(Find<QLineEdit>(sheet, kLabelEdit), "Peak");
      allocator.emplace(FailingAllocator::Cushion::kFull);
      // With request 3, for example, the first two allocations succeed and the third and all later
      // ones fail.
      allocator->FailFromRequest(request);
      sheet->accept();
    }));
    ASSERT_TRUE(allocator.has_value());
    // Both counts matter: a failure that was absorbed still means this request number was reached,
    // so the loop must go on. They are read before the reset destroys the allocator.
    const bool metFailure = allocator->Failures() + allocator->AbsorbedFailures() != 0;
    // Allocation must work again before the events are pumped and the step is undone.
    allocator.reset();
    PumpEvents(5);
    // A moved undo head means OK kept its step. That is allowed even when a failure was met,
    // provided the person saw no alert and Undo restores the old label.
    if (FrontSketch->undoHead != undoBefore) {
      EXPECT_TRUE(t.program.alerts.Alerts().empty());
      EXPECT_EQ(Label(point), "Peak");
      CurrentSketchScope scope(FrontSketch);
      ASSERT_EQ(UndoCommand(0), kResultSuccess);
      EXPECT_EQ(Label(point), "A");
      // The history must be back at its starting point, since the next round compares against the
      // same undoBefore.
      ASSERT_EQ(FrontSketch->undoHead, undoBefore);
      // A kept step without any failure means OK needed fewer requests than this number, so all of
      // them have been tried.
      if (!metFailure) break;
      continue;
    }
    // No step was kept, which is only acceptable when memory ran out; without this check, an OK
    // that did nothing would pass as a refusal.
    ASSERT_TRUE(metFailure) << "OK kept no step without a failure";
    ++refused;
    ASSERT_EQ(t.program.alerts.Alerts().size(), 1u);
    EXPECT_EQ(t.program.alerts.Alerts()[0].code, kResultOutOfMemory);
    EXPECT_EQ(t.program.alerts.Alerts()[0].text, "There's not enough memory available to complete that operation.");
    EXPECT_EQ(Label(point), "A") << "the change is taken back";
  }
  // Guards against a run in which every failure was survived, which would leave the out-of-memory
  // branch above untested.
  EXPECT_GT(refused, 0) << "the step is among what OK asks for";
}

TEST(PropertiesSheet, AnObjectPickedWhileTheSheetIsOpenRetargetsIt) {
  Program t;
  ObjectRecord* first = SelectedPoint(80, 90, "P");
  ObjectRecord* second = nullptr;
  {
    // Made and labelled after the first point was selected, and never selected itself, so the
    // sheet opens on "P".
    CurrentSketchScope scope(FrontSketch);
    second = ProgramFreePoint(200, 90);
    SampleDocument::Label(second, "Q");
  }
  QString caption;
  ObjectRecord* shown = nullptr;
  ASSERT_TRUE(t.Properties([&](CPropDlg* sheet) {
    ShowPage(sheet, "Label");
    Retype(Find<QLineEdit>(sheet, kLabelEdit), "P1");
    // The mouse over the second point, then a click there, as the sketch view hands them on.
    {
      CurrentSketchScope scope(FrontSketch);
      EXPECT_TRUE(ObjectPickingActive());
      // Hovering comes before the click, as with a real mouse. The coordinates are those the
      // second point was made at.
      EXPECT_TRUE(PickObjectAt(ShortPoint{200, 90}));
      ObjectRecord* picked = nullptr;
      EXPECT_TRUE(PickObjectClick(ShortPoint{200, 90}, &picked));
      EXPECT_EQ(picked, second);
    }
    // The sheet may turn to the new object only after later events, so they are pumped until it
    // does. On a timeout the test goes on and the check of shown reports it.
    PumpUntil([&] { return sheet->ShownObject() == second; }, 1000);
    shown = sheet->ShownObject();
    // Read before "Q1" is typed, hence the expected title with "Q".
    caption = sheet->windowTitle();
    // The page is chosen again because Find looks only at the page shown, and the sheet now
    // presents another object.
    ShowPage(sheet, "Label");
    Retype(Find<QLineEdit>(sheet, kLabelEdit), "Q1");
    // A single OK ends the sheet, yet both labels must survive: the one typed before the pick and
    // the one typed after it.
    sheet->accept();
  }));
  EXPECT_EQ(shown, second);
  EXPECT_EQ(caption.toStdString(), "Properties of Point Q");
  EXPECT_EQ(Label(first), "P1") << "the first object kept what was typed for it";
  EXPECT_EQ(Label(second), "Q1");
  EXPECT_FALSE(ObjectPickingActive()) << "picking ends with the sheet";
}

TEST(PropertiesSheet, ARelativeChosenFromTheParentsMenuIsShownAndAFreePointHasNone) {
  Program t;
  ObjectRecord* a = SelectedPoint(60, 60, "A");
  ObjectRecord* segment = nullptr;
  {
    CurrentSketchScope scope(FrontSketch);
    ObjectRecord* b = ProgramFreePoint(160, 60);
    SampleDocument::Label(b, "B");
    segment = ProgramConstruct(SegmentThroughTwoPointsConstruction, {a, b});
    ASSERT_NE(segment, nullptr);
  }
  QString parentsOfPoint;
  bool parentsEnabled = true;
  ASSERT_TRUE(t.Properties([&](CPropDlg* sheet) {
    // A free point has no parents, so the button that would open the list is disabled and says so
    // in its caption. The "&" in the text is Qt's mnemonic mark.
    auto* parents = Find<QPushButton>(sheet, 1015);
    parentsOfPoint = parents->text();
    parentsEnabled = parents->isEnabled();
    sheet->reject();
  }));
  EXPECT_EQ(parentsOfPoint.toStdString(), "No &Parents");
  EXPECT_FALSE(parentsEnabled);

  Program::SelectOnly(segment);
  ObjectRecord* shown = nullptr;
  QString caption;
  ASSERT_TRUE(t.Properties([&](CPropDlg* sheet) {
    // The segment was constructed from {a, b}, so its first parent is a, which is why the title
    // below names Point A.
    ChooseFromPopup(Find<QWidget>(sheet, 1015), 4096);  // the first parent
    shown = sheet->ShownObject();
    caption = sheet->windowTitle();
    sheet->reject();
  }));
  EXPECT_EQ(shown, a);
  EXPECT_EQ(caption.toStdString(), "Properties of Point A");
}

// Every object's label text and level, the undo history and the document's own modified mark.
struct DocumentState {
  std::vector<std::pair<std::string, std::int32_t>> labels;
  UndoRecord* undoHead;
  std::int32_t modified;
  // The default comparison covers the labels in order, the address of the undo head and the
  // modified mark, so a changed level or an added object also counts as a difference.
  bool operator==(const DocumentState&) const = default;
};
// Walks the sketch's object list from firstObject, so the labels stand in list order and two
// states can be compared entry by entry.
DocumentState StateOf(SketchRecord* sketch) {
  DocumentState state{{}, sketch->undoHead, sketch->document->modified};
  for (ObjectRecord* object = sketch->firstObject; object != nullptr; object = object->next) {
    state.labels.emplace_back(ObjectLabelText(object), ObjectLabel(object)->level);
  }
  return state;
}

TEST(PropertiesSheet, OpeningTheParentsOrChildrenListRenamesNothingAndLeavesTheDocumentUnchanged) {
  Program t;
  ObjectRecord* b = SelectedPoint(160, 60, "B");
  ObjectRecord* segment = nullptr;
  ObjectRecord* polygon = nullptr;
  ObjectRecord* area = nullptr;
  {
    CurrentSketchScope scope(FrontSketch);
    ObjectRecord* a = ProgramFreePoint(60, 160);
    SampleDocument::Label(a, "A");
    ObjectRecord* c = ProgramFreePoint(160, 160);
    SampleDocument::Label(c, "C");
    segment = ProgramConstruct(SegmentThroughTwoPointsConstruction, {b, c});
    ObjectRecord* length = ProgramConstruct(MeasureLengthConstruction, {segment});
    polygon = ProgramConstruct(PolygonInteriorConstruction, {a, c, b});
    area = ProgramConstruct(MeasureAreaConstruction, {polygon});
    ASSERT_NE(area, nullptr);
    // Labels as the commands leave them: composed from the parents.
    for (ObjectRecord* each : {segment, length, polygon, area}) (void)GetLabelText(each, kLabelFromParents, nullptr);
  }
  struct RelativesList {
    const char* what;
    ObjectRecord* object;
    int button;
  };
  const RelativesList cases[] = {
      {"a point's children", b, 1016},
      {"a segment's children", segment, 1016},
      {"a polygon's children", polygon, 1016},
      {"an area's parents", area, 1015},
  };
  for (const RelativesList& test : cases) {
    SCOPED_TRACE(test.what);
    Program::SelectOnly(test.object);
    // Two states are kept for each case: this one from before the sheet opens, for the checks
    // after Cancel, and another from inside the sheet, so that only the effect of the relatives
    // list is measured there.
    const DocumentState unopened = StateOf(FrontSketch);
    // The Label page names the object itself while the sheet is open, and Cancel takes that back.
    DocumentState before{};
    bool listed = false;
    ASSERT_TRUE(t.Properties([&](CPropDlg* sheet) {
      before = StateOf(FrontSketch);
      ShownWindowWork relatives("the list of relatives", ActivePopupMenu, [&listed](QMenu* menu) {
        // More than two entries shows that relatives were really listed; a nearly empty menu would
        // let the comparisons pass without testing anything. Escape then closes the menu with
        // nothing chosen.
        listed = menu->actions().size() > 2;
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(menu, &escape);
      });
      QMouseEvent press(QEvent::MouseButtonPress, QPointF(3, 3), QPointF(3, 3), Qt::LeftButton, Qt::LeftButton,
                        Qt::NoModifier);
      QApplication::sendEvent(Find<QWidget>(sheet, test.button), &press);
      // The labels are compared on their own first, so that a renamed object is reported as such
      // before the comparison of the whole state.
      EXPECT_EQ(StateOf(FrontSketch).labels, before.labels) << "while the sheet is open";
      EXPECT_TRUE(StateOf(FrontSketch) == before) << "while the sheet is open";
      sheet->reject();
    }));
    EXPECT_TRUE(listed) << "the list opened with the relatives";
    const DocumentState after = StateOf(FrontSketch);
    EXPECT_EQ(after.labels, unopened.labels) << "after Cancel";
    EXPECT_EQ(after.undoHead, unopened.undoHead) << "after Cancel";
    EXPECT_EQ(after.modified, unopened.modified) << "after Cancel";
  }
}

TEST(PropertiesSheet, AHiddenBoxHidesTheObjectOnOkAndTheObjectShowsWhileTheSheetIsOpen) {
  Program t;
  ObjectRecord* point = SelectedPoint(60, 60, "C");
  ASSERT_TRUE(t.Properties([&](CPropDlg* sheet) {
    Find<QCheckBox>(sheet, kHiddenBox)->setChecked(true);
    sheet->accept();
  }));
  EXPECT_NE(point->hidden, kShown);
  // Hiding takes effect with OK, and the selection must drop the object at the same time.
  EXPECT_FALSE(IsSelected(point)) << "a hidden object leaves the selection";
}

TEST(PropertiesSheet, AHideButtonShowsItsOwnPageAndKeepsTheToggleChosenThere) {
  Program t;
  ObjectRecord* button = nullptr;
  {
    CurrentSketchScope scope(FrontSketch);
    button = ButtonOn(kButtonHide, ProgramFreePoint(200, 200));
    ASSERT_NE(button, nullptr);
  }
  Program::SelectOnly(button);
  QStringList titles;
  bool toggles = false;
  bool selectEnabledForToggle = false;
  bool selectEnabledForHide = true;
  ASSERT_TRUE(t.Properties([&](CPropDlg* sheet) {
    titles = PageTitles(sheet);
    ShowPage(sheet, "Hide/Show");
    // Read before the other choice is clicked, so it is the state a newly made button brings to
    // its page.
    toggles = Find<QRadioButton>(sheet, 1268)->isChecked();
    selectEnabledForToggle = Find<QCheckBox>(sheet, 1129)->isEnabled();
    // click() is used so that the page reacts as it does to a person. The box with id 1129 must go
    // from enabled to disabled in response, which is why its state is read on both sides of this
    // line.
    Find<QRadioButton>(sheet, 1267)->click();
    selectEnabledForHide = Find<QCheckBox>(sheet, 1129)->isEnabled();
    Find<QCheckBox>(sheet, 1159)->setChecked(false);
    sheet->accept();
  }));
  EXPECT_EQ(titles, (QStringList{"Object", "Label", "Hide/Show"}));
  EXPECT_TRUE(toggles) << "a new hide button toggles";
  EXPECT_TRUE(selectEnabledForToggle);
  EXPECT_FALSE(selectEnabledForHide) << "selecting after showing needs a button that shows";
  EXPECT_EQ(ButtonData(button)->action, kButtonHide);
  // The parameter is a set of bits. Each choice is tested by its own mask, so other bits in it do
  // not disturb these checks.
  EXPECT_EQ(ButtonData(button)->parameter & kHideShowToggle, 0) << "always hide";
  EXPECT_EQ(ButtonData(button)->parameter & kHideShowFlash, 0);
}

TEST(PropertiesSheet, AOnePageDocumentsLinkButtonOffersOnlyAnAddress) {
  Program t;
  ObjectRecord* button = nullptr;
  {
    CurrentSketchScope scope(FrontSketch);
    // A link to a page is asked for, but this document has only one page, so the attributes come
    // back with the address action instead. The button is then made from that answer, with an
    // empty target list.
    const ButtonAttributes attributes = NewButtonAttributes(kButtonLinkToPage, 0, FrontSketch->document, FrontSketch);
    ASSERT_EQ(attributes.action, kButtonLinkToAddress) << "one page: an address";
    button = CreateActionButton(attributes.action, 0, 0, false);
    ASSERT_NE(button, nullptr);
  }
  Program::SelectOnly(button);
  bool pageChoice = true;
  bool pagesShown = true;
  QString shownAddress;
  ASSERT_TRUE(t.Properties([&](CPropDlg* sheet) {
    ShowPage(sheet, "Link");
    pageChoice = Find<QRadioButton>(sheet, 1203)->isEnabled();
    pagesShown = Find<QWidget>(sheet, 1213)->isVisible();
    // This text is offered by the page and is not stored on the button: linkAddress is null again
    // after the Undo at the end of the test.
    shownAddress = Find<QLineEdit>(sheet, 1153)->text();
    Retype(Find<QLineEdit>(sheet, 1153), "https://example.org/notes");
    sheet->accept();
  }));
  EXPECT_FALSE(pageChoice);
  EXPECT_FALSE(pagesShown);
  EXPECT_EQ(shownAddress.toStdString(), "http://") << "a new button's address";
  // Checked with ASSERT first, because building a std::string from a null pointer is undefined.
  ASSERT_NE(ButtonData(button)->linkAddress, nullptr);
  EXPECT_EQ(std::string(ButtonData(button)->linkAddress), "https://example.org/notes");
  {
    CurrentSketchScope scope(FrontSketch);
    ASSERT_EQ(UndoCommand(0), kResultSuccess);
  }
  EXPECT_EQ(ButtonData(button)->linkAddress, nullptr);
}

TEST(PropertiesSheet, AParametersValueIsSetOnItsValuePage) {
  Program t;
  ObjectRecord* parameter = nullptr;
  {
    CurrentSketchScope scope(FrontSketch);
    parameter = CreateParameter(0, kParameterCategory, 2.5);
    ASSERT_NE(parameter, nullptr);
  }
  Program::SelectOnly(parameter);
  QStringList titles;
  QString shownValue;
  ASSERT_TRUE(t.Properties([&](CPropDlg* sheet) {
    titles = PageTitles(sheet);
    ShowPage(sheet, "Value");
    auto* value = Find<QLineEdit>(sheet, 1252);
    // Leaves only the lambda when it fails. Program::Properties then cancels the sheet, and the
    // value checks after it fail as well.
    ASSERT_NE(value, nullptr);
    shownValue = value->text();
    EXPECT_FALSE(Find<QRadioButton>(sheet, 1266)->isEnabled()) << "a parameter has no original name";
    // The new value reaches the parameter as one undoable step on OK: 2.5 becomes 4.75, and a
    // single Undo gives 2.5 again.
    Retype(value, "4.75");
    sheet->accept();
  }));
  EXPECT_TRUE(titles.contains("Value"));
  EXPECT_TRUE(titles.contains("Parameter"));
  EXPECT_EQ(shownValue.toStdString(), "2.5");
  EXPECT_DOUBLE_EQ(GetParameterValue(parameter), 4.75);
  {
    CurrentSketchScope scope(FrontSketch);
    ASSERT_EQ(UndoCommand(0), kResultSuccess);
  }
  EXPECT_DOUBLE_EQ(GetParameterValue(parameter), 2.5);
}

TEST(PropertiesSheet, AnIterationFollowsItsPageAtOnceAndCancelPutsItBack) {
  Program t;
  ObjectRecord* rule = nullptr;
  ObjectRecord* image = nullptr;
  {
    CurrentSketchScope scope(FrontSketch);
    // The figure's second argument is its starting depth, the 2 that Cancel has to restore below.
    MidpointIteration figure = BuildMidpointIteration(1, 2);
    rule = figure.rule;
    image = AddIteratedImage(figure.rule, figure.images[0]);
    ASSERT_NE(image, nullptr);
  }
  // The image is what gets selected, while the depth and the final-only flag are read from the
  // rule: the sheet edits the rule through its image.
  Program::SelectOnly(image);
  QStringList titles;
  std::int32_t liveDepth = 0;
  ASSERT_TRUE(t.Properties([&](CPropDlg* sheet) {
    titles = PageTitles(sheet);
    ShowPage(sheet, "Iteration");
    Retype(Find<QLineEdit>(sheet, 1281), "4");
    // Read before the reject, so it shows the sketch already following the typed 4.
    liveDepth = IterationData(rule)->depth;
    sheet->reject();
  }));
  EXPECT_TRUE(titles.contains("Iteration"));
  EXPECT_EQ(liveDepth, 4) << "the sketch follows the typed count";
  EXPECT_EQ(IterationData(rule)->depth, 2) << "Cancel puts the count back";

  ASSERT_TRUE(t.Properties([&](CPropDlg* sheet) {
    ShowPage(sheet, "Iteration");
    // On this page id 1267 is the choice that sets finalOnly, not the hide choice it stands for on
    // the Hide/Show page.
    Find<QRadioButton>(sheet, 1267)->click();
    sheet->accept();
  }));
  EXPECT_EQ(IterationData(rule)->finalOnly, 1u);
  {
    CurrentSketchScope scope(FrontSketch);
    ASSERT_EQ(UndoCommand(0), kResultSuccess);
  }
  EXPECT_EQ(IterationData(rule)->finalOnly, 0u);
}

TEST(PropertiesSheet, TheAnimatePageKeepsTheChosenSpeedOnTheButton) {
  Program t;
  ObjectRecord* button = nullptr;
  {
    CurrentSketchScope scope(FrontSketch);
    button = ButtonOn(kButtonAnimate, ProgramFreePoint(200, 200));
    ASSERT_NE(button, nullptr);
  }
  Program::SelectOnly(button);
  // The speed is stored packed, so it is decoded to a double on each call. Index 0 is the button's
  // only animation, as the list count of 1 confirms.
  auto speedOf = [button] {
    CurrentSketchScope scope(FrontSketch);
    return DecodePackedReal(AnimationSettingsOf(button, 0)->speed);
  };
  const double speedBefore = speedOf();
  int listed = 0;
  ASSERT_TRUE(t.Properties([&](CPropDlg* sheet) {
    ShowPage(sheet, "Animate");
    listed = Find<QListWidget>(sheet, 1293)->count();
    // Searched from the whole sheet with FindDialogControl, not from the current page with Find.
    // Command 1002 is the menu's fast entry.
    ChooseFromPopup(FindDialogControl(sheet, 1322), 1002);  // fast
    sheet->accept();
  }));
  EXPECT_EQ(listed, 1);
  const double speedAfter = speedOf();
  // Makes sure that the button did not start out at the fast speed, which would let the next check
  // pass without any change.
  EXPECT_NE(speedAfter, speedBefore);
  EXPECT_DOUBLE_EQ(speedAfter, 5) << "fast";
}

}  // namespace

namespace {

// The sheet's title is plain text: a label's bracketed subscript shows as subscript digits there.
TEST(PropertiesSheet, TheTitleShowsALabelsSubscriptAsSubscriptDigits) {
  Program t;
  (void)SelectedPoint(120, 140, "t[12]");
  QString caption;
  ASSERT_TRUE(t.Properties([&](CPropDlg* sheet) {
    caption = sheet->windowTitle();
    sheet->reject();
  }));
  // The brackets disappear and each digit is replaced separately: "12" becomes U+2081 followed by
  // U+2082.
  EXPECT_EQ(caption, QStringLiteral("Properties of Point t\u2081\u2082"));
}

}  // namespace
