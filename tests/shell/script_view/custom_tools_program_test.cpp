// Custom tools in the running program: a perpendicular bisector built through the menus becomes
// a tool through the toolbox's custom tool drop-down, the Script View applies it to two new points
// in another sketch step by step and all at once, and a saved document in the tool folder brings
// its tool to the drop-down of the next start, with a damaged document there named once; a tool's
// point on a segment lands where its preview showed it on the segment clicked.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMouseEvent>
#include <QListWidget>
#include <QPrinter>
#include <QPushButton>
#include <QStatusBar>
#include <QToolButton>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/files/document_file.h"
#include "core/model/documents/document_record.h"
#include "core/model/documents/tool_list.h"
#include "core/model/graph/selection.h"
#include "core/model/graph/undo_log.h"
#include "core/model/objects/construction_tables.h"
#include "core/model/objects/points.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/label_record.h"
#include "core/model/sketch/object_label_block.h"
#include "core/model/sketch/object_record.h"
#include "core/model/sketch/sketch_record.h"
#include "core/tools/commands/menu_bindings.h"
#include "core/tools/custom_tools/script_view.h"
#include "core/tools/custom_tools/tool_folder.h"
#include "core/tools/interaction/interaction_state.h"
#include "core/tools/interaction/toolbox.h"
#include "shell/app/main_frame.h"
#include "shell/bars/toolbox_bar.h"
#include "shell/document/scribble_doc.h"
#include "shell/framework/printing.h"
#include "shell/script_view/tool_step_bar.h"
#include "shell/view/fgt_view.h"
#include "tests/shell/core_command_choice.h"
#include "tests/shell/popup_menu_choice.h"
#include "tests/shell/script_view/custom_tool_drop_down.h"
#include "tests/shell/shell_fixture.h"
#include "tests/shell/view/sketch_view_driver.h"
#include "tests/support/platform/shown_window_work.h"
#include "tests/support/temporary_folder.h"

namespace {

void SelectOnly(SketchRecord* sketch, const std::vector<ObjectRecord*>& objects) {
  CurrentSketchScope scope(sketch);
  DeselectAll();
  for (ObjectRecord* object : objects) (void)SelectObject(object);
}

// Two points clicked with the point tool, returned in the order made.
std::vector<ObjectRecord*> ClickTwoPoints(SketchViewDriver& view, ShortPoint first, ShortPoint second) {
  const std::size_t before = view.PageObjects().size();
  view.ChooseTool(kToolPoint);
  view.Click(first);
  view.Click(second);
  view.ChooseTool(kToolTranslateArrow);
  std::vector<ObjectRecord*> objects = view.PageObjects();
  EXPECT_EQ(objects.size(), before + 2);
  return {objects[before], objects[before + 1]};
}

// The segment between the two points, its midpoint and the perpendicular there, through the
// Construct menu.
void ConstructBisectorOf(SketchViewDriver& view, const std::vector<ObjectRecord*>& ends) {
  SelectOnly(view.sketch, ends);
  ASSERT_EQ(ChooseCoreCommand(kSegmentRow), 0);
  ObjectRecord* segment = view.PageObjects().back();
  SelectOnly(view.sketch, {segment});
  ASSERT_EQ(ChooseCoreCommand(kMidpointRow), 0);
  SelectOnly(view.sketch, {segment, view.PageObjects().back()});
  ASSERT_EQ(ChooseCoreCommand(kPerpendicularRow), 0);
}

// Makes the selection of the first sketch a tool of that name, then opens a new sketch, a
// document of its own, which second then drives.
void MakeToolAndOpenSecondSketch(CMainFrame* frame, SketchViewDriver& first, const QString& name,
                                 SketchViewDriver* second) {
  AnswerToolName(name);
  (void)UseDropDown(frame, "Create New Tool...");
  first.ChooseTool(kToolTranslateArrow);
  ASSERT_EQ(ChooseCoreCommand(kNewSketchRow), 0);
  ASSERT_TRUE(PumpUntil([] { return OpenScribbleDocs().size() == 2u; }));
  ASSERT_TRUE(PumpUntil([&] { return FrontSketch != first.sketch; }));
  second->document = OpenScribbleDocs().back();
  second->view = dynamic_cast<CFGTView*>(second->document->Views().front());
  second->sketch = second->document->GetSketch();
}

struct Made {
  std::int32_t construction;
  std::int16_t hidden;
  bool operator==(const Made&) const = default;
};
std::vector<Made> MadeAfter(const std::vector<ObjectRecord*>& objects, std::size_t count) {
  std::vector<Made> made;
  for (std::size_t i = count; i < objects.size(); ++i) made.push_back({objects[i]->constructionIndex, objects[i]->hidden});
  return made;
}

void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

TEST(CustomToolsProgram, ABisectorBecomesAToolAppliedStepByStepAndAllAtOnceAndComesBackFromTheToolFolder) {
  TemporaryFolder tools;
  WriteBytes(tools.PathOf("Broken.fgt"), "FGT4 this is no document");
  std::string savedPath;
  {
    RunningProgram program;
    ASSERT_EQ(program.Start({"-t", tools.Path().string()}), CFGTApp::StartResult::kStarted);
    CMainFrame* frame = program.app.MainFrame();
    SketchViewDriver first(program);

    // The perpendicular bisector of a segment, through the Construct menu.
    const std::vector<ObjectRecord*> ends = ClickTwoPoints(first, {100, 100}, {220, 160});
    // The clicks gave idle time: the tool folder was read meanwhile.
    ASSERT_TRUE(PumpUntil([] { return !ToolFolderScanRunning(); }));
    ASSERT_EQ(program.alerts.Alerts().size(), 1u);
    EXPECT_NE(program.alerts.Alerts()[0].text.find("Broken.fgt"), std::string::npos);
    ConstructBisectorOf(first, ends);
    ASSERT_EQ(first.PageObjects().size(), 5u);
    ASSERT_EQ(first.PageObjects().back()->constructionIndex, PerpendicularLineConstruction);

    // Nothing to choose yet but Create New Tool, with everything selected.
    SelectOnly(first.sketch, first.PageObjects());
    AnswerToolName("Bisector");
    const QStringList offered = UseDropDown(frame, "Create New Tool...");
    EXPECT_EQ(offered, (QStringList{"Create New Tool...", "Tool Options...", "Show Script View"}));
    ToolList* list = DocumentToolList(first.document->Record());
    ASSERT_EQ(ToolListCount(list), 1);
    char name[81];
    ASSERT_TRUE(ToolListEntryName(list, 0, name, sizeof name));
    EXPECT_STREQ(name, "Bisector");

    // The Script View is shown from the drop-down and lists the tool's rows.
    const QStringList withTool = UseDropDown(frame, "Show Script View");
    EXPECT_TRUE(withTool.contains("Bisector"));
    ToolStepBar* bar = ToolStepBar::Instance();
    ASSERT_NE(bar, nullptr);
    ASSERT_TRUE(PumpUntil([&] { return bar->isVisible(); }));
    EXPECT_EQ(bar->windowTitle(), "Bisector Script");
    // It floats, docking nowhere, its frame first near the main window's top right corner; a
    // double click on its title leaves it floating.
    EXPECT_TRUE(bar->isFloating());
    EXPECT_EQ(bar->allowedAreas(), Qt::NoDockWidgetArea);
    const QRect main = frame->frameGeometry();
    const QRect placed = bar->frameGeometry();
    EXPECT_EQ(placed.top(), main.top() + 47);
    EXPECT_EQ(placed.right(), main.right() - 27);
    QWidget* title = bar->titleBarWidget();
    ASSERT_NE(title, nullptr);
    QMouseEvent twice(QEvent::MouseButtonDblClick, QPointF(20, 8), title->mapToGlobal(QPointF(20, 8)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(title, &twice);
    PumpEvents(5);
    EXPECT_TRUE(bar->isFloating()) << "a double click on the title does not dock it";
    EXPECT_NE(title->findChild<QLabel*>(), nullptr);
    EXPECT_EQ(title->findChild<QLabel*>()->text(), "Bisector Script");
    ASSERT_EQ(bar->StepList()->count(), 8);
    EXPECT_EQ(bar->StepList()->item(0)->text(), "Given:");
    EXPECT_EQ(bar->StepList()->item(4)->text(), "Steps:");
    // The second given dragged above the first, and back: the rows follow the givens.
    const QString firstGiven = bar->StepList()->item(1)->text();
    ASSERT_TRUE(bar->StepList()->model()->moveRow(QModelIndex(), 2, QModelIndex(), 1));
    ASSERT_TRUE(PumpUntil([&] { return bar->StepList()->item(2)->text() != firstGiven; }));
    EXPECT_EQ(bar->StepList()->item(2)->text().mid(3), firstGiven.mid(3)) << "renumbered in its new place";
    EXPECT_FALSE(bar->StepList()->item(4)->flags() & Qt::ItemIsDragEnabled) << "headers and steps stay";
    ASSERT_TRUE(bar->StepList()->model()->moveRow(QModelIndex(), 1, QModelIndex(), 3));
    ASSERT_TRUE(PumpUntil([&] { return bar->StepList()->item(1)->text() == firstGiven; }));

    // Print... prints the script, here to a PDF file in place of a printer.
    ASSERT_TRUE(bar->PrintButton()->isVisible());
    const std::string pdf = program.folder.PathOf("script.pdf");
    static std::string PrintTarget;
    PrintTarget = pdf;
    const PrintDialogRunner previousRunner = SetPrintDialogRunner([](QPrinter* printer, CPrintInfo*) {
      printer->setOutputFormat(QPrinter::PdfFormat);
      printer->setOutputFileName(QString::fromStdString(PrintTarget));
      return true;
    });
    bar->PrintButton()->click();
    (void)SetPrintDialogRunner(previousRunner);
    std::ifstream printed(pdf, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(printed), std::istreambuf_iterator<char>()};
    EXPECT_EQ(bytes.rfind("%PDF", 0), 0u) << "the script was printed";

    // Another sketch with two new points: the bar prompts until both are selected.
    ASSERT_EQ(ChooseCoreCommand(kNewSketchRow), 0);
    ASSERT_TRUE(PumpUntil([] { return OpenScribbleDocs().size() == 2u; }));
    ASSERT_TRUE(PumpUntil([&] { return FrontSketch != first.sketch; }));
    SketchViewDriver second = first;
    second.document = OpenScribbleDocs().back();
    second.view = dynamic_cast<CFGTView*>(second.document->Views().front());
    second.sketch = second.document->GetSketch();
    ASSERT_EQ(FrontSketch, second.sketch);
    EXPECT_TRUE(PumpUntil([&] {
      return bar->PromptLine()->isVisible() &&
             bar->PromptLine()->text().startsWith("To apply to selections, first select");
    })) << bar->PromptLine()->text().toStdString();
    EXPECT_FALSE(bar->NextStepButton()->isVisible());
    const std::vector<ObjectRecord*> givens = ClickTwoPoints(second, {300, 100}, {340, 220});
    SelectOnly(second.sketch, givens);
    ASSERT_TRUE(PumpUntil([&] { return bar->NextStepButton()->isVisible(); }));
    EXPECT_FALSE(bar->PromptLine()->isVisible());

    // Step by step: one object a click, the row of the next step marked.
    for (std::size_t step = 1; step <= 3; ++step) {
      bar->NextStepButton()->click();
      EXPECT_EQ(second.PageObjects().size(), 2 + step);
    }
    const std::vector<Made> expected = {{SegmentThroughTwoPointsConstruction, kShown},
                                        {MidpointConstruction, kShown},
                                        {PerpendicularLineConstruction, kShown}};
    EXPECT_EQ(MadeAfter(second.PageObjects(), 2), expected);
    const RealPoint middle = PointPosition(second.PageObjects()[3]);
    EXPECT_DOUBLE_EQ(middle.h, 320);
    EXPECT_DOUBLE_EQ(middle.v, 160);
    {
      CurrentSketchScope scope(second.sketch);
      ASSERT_EQ(UndoOrRedo(true), kResultSuccess);
    }
    EXPECT_EQ(second.PageObjects().size(), 2u) << "one undo takes the application back";

    // All at once gives the same objects.
    SelectOnly(second.sketch, givens);
    ASSERT_TRUE(PumpUntil([&] { return bar->AllStepsButton()->isVisible(); }));
    bar->AllStepsButton()->click();
    EXPECT_EQ(MadeAfter(second.PageObjects(), 2), expected);

    savedPath = tools.PathOf("Bisectors.fgt");
    ASSERT_EQ(SaveDocumentFile(savedPath.c_str(), first.document->Record(), false), kResultSuccess);
  }

  // The next start finds the saved document in the tool folder, and names the damaged one again
  // (once for this run).
  RunningProgram program;
  ASSERT_EQ(program.Start({"-t", tools.Path().string()}), CFGTApp::StartResult::kStarted);
  SketchViewDriver view(program);
  view.Move({10, 10});
  ASSERT_TRUE(PumpUntil([] { return !ToolFolderScanRunning(); }));
  EXPECT_EQ(program.alerts.Alerts().size(), 1u);
  const QStringList offered =
      UseDropDown(program.app.MainFrame(), "Bisectors/Bisector");
  EXPECT_TRUE(offered.contains("-- Tool Folder --")) << offered.join(", ").toStdString();
  EXPECT_TRUE(offered.contains("Bisectors/Bisector")) << offered.join(", ").toStdString();
  DocumentRecord* owner = reinterpret_cast<DocumentRecord*>(1);
  SketchRecord* chosen = GetScriptViewTool(&owner);
  ASSERT_NE(chosen, nullptr) << "the folder's tool is the one shown";
  EXPECT_EQ(owner, nullptr);
  EXPECT_STREQ(chosen->name, "Bisector");
  EXPECT_TRUE(PumpUntil([] { return ToolStepBar::Instance() != nullptr && ToolStepBar::Instance()->isVisible(); }));
  FreeMenuBindings();  // the bindings the commands were chosen through
}

// The page's objects that are there to stay: a tool ready for its next use previews its first
// given with an object of its own.
std::vector<ObjectRecord*> Kept(const std::vector<ObjectRecord*>& objects) {
  std::vector<ObjectRecord*> kept;
  for (ObjectRecord* object : objects) {
    if (object->toolPreview == 0) kept.push_back(object);
  }
  return kept;
}

// A perpendicular bisector built in the first sketch becomes the tool "Bisector"; second then
// drives a new sketch of its own.
void MakeBisectorToolAndOpenSecondSketch(CMainFrame* frame, SketchViewDriver& first, SketchViewDriver* second) {
  ConstructBisectorOf(first, ClickTwoPoints(first, {100, 100}, {220, 160}));
  SelectOnly(first.sketch, first.PageObjects());
  *second = first;
  MakeToolAndOpenSecondSketch(frame, first, "Bisector", second);
}

TEST(CustomToolsProgram, ABisectorToolChosenInTheToolboxIsAppliedByClickingItsGivensInAnotherSketch) {
  RunningProgram program;
  ASSERT_EQ(program.Start({}), CFGTApp::StartResult::kStarted);
  CMainFrame* frame = program.app.MainFrame();
  SketchViewDriver first(program);
  SketchViewDriver second = first;
  ASSERT_NO_FATAL_FAILURE(MakeBisectorToolAndOpenSecondSketch(frame, first, &second));

  // The tool is chosen from the toolbox's drop-down; its givens are then clicked in the sketch.
  // The new sketch is a document of its own: the tool is offered among the other documents' tools.
  (void)UseDropDown(frame, "Untitled 1/Bisector");
  EXPECT_EQ(ToolId, kToolCustomInUse);
  // In use, the tool's button is the one pressed in the toolbox.
  QToolButton* customButton = CustomToolButton(frame);
  ASSERT_NE(customButton, nullptr);
  EXPECT_TRUE(customButton->isChecked());
  for (int entry = 1; entry <= ToolboxGroupEntryCount(0); ++entry) {
    QToolButton* other = frame->Toolbox()->ButtonOf(entry);
    if (other != customButton) {
      EXPECT_FALSE(other->isChecked()) << "entry " << entry;
    }
  }
  // A quick click keeps the tool and opens nothing; held 400 ms, the button opens the menu.
  {
    PopupMenuChoice none(QString{});
    SendMouse(customButton, QEvent::MouseButtonPress);
    PumpEvents(100);
    EXPECT_TRUE(none.offered.isEmpty()) << "nothing opened before 400 ms";
    SendMouse(customButton, QEvent::MouseButtonRelease);
    PumpEvents(20);
    EXPECT_EQ(ToolId, kToolCustomInUse);
  }
  {
    PopupMenuChoice closing(QString{});
    QElapsedTimer held;
    held.start();
    SendMouse(customButton, QEvent::MouseButtonPress);
    PumpUntil([&] { return !closing.offered.isEmpty(); }, kShownWindowWait);
    const qint64 openedAfter = held.elapsed();
    SendMouse(customButton, QEvent::MouseButtonRelease);
    EXPECT_FALSE(closing.offered.isEmpty()) << "the menu opened";
    EXPECT_GE(openedAfter, 400);
    EXPECT_EQ(ToolId, kToolCustomInUse);
  }
  ToolStepBar* bar = ToolStepBar::Instance();
  ASSERT_NE(bar, nullptr);
  second.Move({300, 100});
  EXPECT_TRUE(PumpUntil([&] {
    return bar->PromptLine()->text().startsWith("To use this tool, click or construct");
  })) << bar->PromptLine()->text().toStdString();
  EXPECT_TRUE(PumpUntil([&] { return frame->statusBar()->currentMessage().startsWith("1. Match Point"); }))
      << frame->statusBar()->currentMessage().toStdString();
  second.Click({300, 100});
  second.Move({340, 220});
  EXPECT_TRUE(PumpUntil([&] { return frame->statusBar()->currentMessage().startsWith("2. Match Point"); }))
      << frame->statusBar()->currentMessage().toStdString();
  second.Click({340, 220});

  const std::vector<Made> expected = {{IndependentObjectConstruction, kShown},
                                      {IndependentObjectConstruction, kShown},
                                      {SegmentThroughTwoPointsConstruction, kShown},
                                      {MidpointConstruction, kShown},
                                      {PerpendicularLineConstruction, kShown}};
  const std::vector<ObjectRecord*> made = Kept(second.PageObjects());
  ASSERT_EQ(MadeAfter(made, 0), expected);
  const RealPoint middle = PointPosition(made[3]);
  EXPECT_DOUBLE_EQ(middle.h, 320);
  EXPECT_DOUBLE_EQ(middle.v, 160);
  // The new points take the letters the tool gave its givens, and show them.
  const std::string firstLabel = ObjectLabelText(made[0]);
  const std::string secondLabel = ObjectLabelText(made[1]);
  EXPECT_EQ(ObjectLabelShown(made[0]), 1);
  EXPECT_TRUE((firstLabel == "A" && secondLabel == "B") || (firstLabel == "B" && secondLabel == "A"))
      << firstLabel << " " << secondLabel;
  {
    CurrentSketchScope scope(second.sketch);
    ASSERT_EQ(UndoOrRedo(true), kResultSuccess);
  }
  EXPECT_TRUE(Kept(second.PageObjects()).empty()) << "one undo takes the whole use back";
  EXPECT_EQ(Kept(first.PageObjects()).size(), 5u) << "the sketch the tool came from is as it was";
  // Another tool chosen, a quick click on the button takes up the tool chosen last, menu unopened.
  second.ChooseTool(kToolTranslateArrow);
  ASSERT_NE(ToolId, kToolCustomInUse);
  {
    PopupMenuChoice none(QString{});
    SendMouse(customButton, QEvent::MouseButtonPress);
    PumpEvents(100);
    SendMouse(customButton, QEvent::MouseButtonRelease);
    PumpEvents(20);
    EXPECT_TRUE(none.offered.isEmpty()) << none.offered.join(", ").toStdString();
    EXPECT_EQ(ToolId, kToolCustomInUse);
    EXPECT_TRUE(customButton->isChecked());
  }
  FreeMenuBindings();  // the bindings the commands were chosen through
}

// A tool used twice in a sketch that labels its new points: before each click the status line
// asks for the given still to be clicked, numbered from 1 again in the second use; each use's new
// points take the letters the tool gave its givens, even where the sketch holds a point of that
// name already (so the sketch has two points named A), and the midpoint each use builds takes the
// sketch's next letter, never one its givens took.
TEST(CustomToolsProgram, ABisectorToolUsedTwicePromptsEachGivenAndLabelsItsResultsWithTheNextLetters) {
  RunningProgram program;
  ASSERT_EQ(program.Start({}), CFGTApp::StartResult::kStarted);
  CMainFrame* frame = program.app.MainFrame();
  SketchViewDriver first(program);
  SketchViewDriver second = first;
  ASSERT_NO_FATAL_FAILURE(MakeBisectorToolAndOpenSecondSketch(frame, first, &second));
  second.sketch->preferences.autoLabelPoints = 1;
  (void)UseDropDown(frame, "Untitled 1/Bisector");

  struct Click {
    ShortPoint at;
    const char* prompt;
  };
  const Click clicks[] = {{{300, 100}, "1. Match Point A..."},
                          {{340, 220}, "2. Match Point B..."},
                          {{100, 300}, "1. Match Point A..."},
                          {{200, 340}, "2. Match Point B..."}};
  for (const Click& click : clicks) {
    second.Move(click.at);
    EXPECT_TRUE(PumpUntil([&] { return frame->statusBar()->currentMessage() == click.prompt; }))
        << "at " << click.at.h << "," << click.at.v << ": " << frame->statusBar()->currentMessage().toStdString();
    second.Click(click.at);
  }

  struct Label {
    std::int32_t construction;
    std::string text;
    std::int16_t shown;
    bool operator==(const Label&) const = default;
  };
  std::vector<Label> labels;
  for (ObjectRecord* object : Kept(second.PageObjects())) {
    if (object->objectClass == kPointClass) labels.push_back({object->constructionIndex, ObjectLabelText(object), ObjectLabelShown(object)});
  }
  const std::vector<Label> expected = {{IndependentObjectConstruction, "A", 1}, {IndependentObjectConstruction, "B", 1},
                                       {MidpointConstruction, "C", 1},          {IndependentObjectConstruction, "A", 1},
                                       {IndependentObjectConstruction, "B", 1}, {MidpointConstruction, "D", 1}};
  EXPECT_EQ(labels.size(), expected.size());
  for (std::size_t i = 0; i < std::min(labels.size(), expected.size()); ++i) {
    EXPECT_EQ(labels[i], expected[i]) << "point " << i << ": " << labels[i].text;
  }
  FreeMenuBindings();  // the bindings the commands were chosen through
}

// A tool of a point on a segment, used by hovering over another segment and clicking it: the point
// takes a place of its own on the new segment, the one the preview showed, however often the mouse
// left the segment and came back.
TEST(CustomToolsProgram, APointOnASegmentToolPutsItsPointOnTheSegmentClickedWhereThePreviewShowedIt) {
  RunningProgram program;
  ASSERT_EQ(program.Start({}), CFGTApp::StartResult::kStarted);
  CMainFrame* frame = program.app.MainFrame();
  SketchViewDriver first(program);
  SelectOnly(first.sketch, ClickTwoPoints(first, {100, 100}, {220, 100}));
  ASSERT_EQ(ChooseCoreCommand(kSegmentRow), 0);
  ObjectRecord* segment = first.PageObjects().back();
  SelectOnly(first.sketch, {segment});
  ASSERT_EQ(ChooseCoreCommand(kPointOnObjectRow), 0);
  ObjectRecord* onSegment = first.PageObjects().back();
  ASSERT_EQ(onSegment->constructionIndex, PointOnObjectConstruction);
  SelectOnly(first.sketch, {segment, onSegment});
  SketchViewDriver second = first;
  ASSERT_NO_FATAL_FAILURE(MakeToolAndOpenSecondSketch(frame, first, "On Segment", &second));
  SelectOnly(second.sketch, ClickTwoPoints(second, {300, 300}, {500, 300}));
  ASSERT_EQ(ChooseCoreCommand(kSegmentRow), 0);
  ObjectRecord* target = second.PageObjects().back();
  ASSERT_EQ(target->constructionIndex, SegmentThroughTwoPointsConstruction);

  (void)UseDropDown(frame, "Untitled 1/On Segment");
  EXPECT_EQ(ToolId, kToolCustomInUse);
  // While the tool waits, a point of its own follows the mouse: only what stays is counted.
  const std::size_t before = Kept(second.PageObjects()).size();
  const auto preview = [&]() -> ObjectRecord* {
    const std::vector<ObjectRecord*> objects = second.PageObjects();
    const auto found = std::find_if(objects.begin(), objects.end(), [](const ObjectRecord* object) {
      return object->constructionIndex == PointOnObjectConstruction && object->toolPreview != 0;
    });
    return found != objects.end() ? *found : nullptr;
  };
  const auto previewed = [&]() -> RealPoint {
    ObjectRecord* point = preview();
    EXPECT_NE(point, nullptr) << "the point is previewed";
    if (point == nullptr) return RealPoint{0, 0};
    CurrentSketchScope scope(second.sketch);
    EXPECT_EQ(ObjectParent(point, 0), target);
    return PointPosition(point);
  };
  second.Move({300, 500});
  second.Move({400, 300});
  const RealPoint shown = previewed();
  EXPECT_DOUBLE_EQ(shown.v, 300);
  EXPECT_GT(shown.h, 300);
  EXPECT_LT(shown.h, 500);
  second.Move({300, 500});
  EXPECT_EQ(preview(), nullptr) << "the preview went with the mouse";
  second.Move({450, 300});
  EXPECT_EQ(previewed().h, shown.h) << "the same place again";
  second.Click({450, 300});
  const std::vector<ObjectRecord*> objects = Kept(second.PageObjects());
  ASSERT_EQ(objects.size(), before + 1);
  ObjectRecord* kept = objects.back();
  EXPECT_EQ(kept->toolPreview, 0);
  {
    CurrentSketchScope scope(second.sketch);
    EXPECT_EQ(ObjectParent(kept, 0), target);
  }
  EXPECT_EQ(PointPosition(kept).h, shown.h);
  EXPECT_DOUBLE_EQ(PointPosition(kept).v, 300);
  FreeMenuBindings();  // the bindings the commands were chosen through
}

// A document put in the tool folder while the program runs: its tools join the drop-down once the
// folder has been read again, which the drop-down itself asks for each time it closes.
// A segment between two clicked points becomes the document's tool "Joiner"; the document is
// saved at path, outside the tool folder, once the folder's first read is over.
void MakeJoinerToolSavedAt(CMainFrame* frame, SketchViewDriver& view, const std::string& path) {
  const std::vector<ObjectRecord*> ends = ClickTwoPoints(view, {80, 80}, {200, 140});
  SelectOnly(view.sketch, ends);
  ASSERT_EQ(ChooseCoreCommand(kSegmentRow), 0);
  SelectOnly(view.sketch, view.PageObjects());
  AnswerToolName("Joiner");
  (void)UseDropDown(frame, "Create New Tool...");
  ASSERT_EQ(ToolListCount(DocumentToolList(view.document->Record())), 1);
  ASSERT_EQ(SaveDocumentFile(path.c_str(), view.document->Record(), false), kResultSuccess);
  ASSERT_TRUE(PumpUntil([] { return !ToolFolderScanRunning(); }));
}

TEST(CustomToolsProgram, ADocumentPutInTheToolFolderWhileRunningJoinsTheDropDownAfterTheNextScan) {
  TemporaryFolder tools;
  RunningProgram program;
  ASSERT_EQ(program.Start({"-t", tools.Path().string()}), CFGTApp::StartResult::kStarted);
  CMainFrame* frame = program.app.MainFrame();
  SketchViewDriver view(program);
  const std::string outside = program.folder.PathOf("Joiners.fgt");
  MakeJoinerToolSavedAt(frame, view, outside);

  const QStringList before = UseDropDown(frame, "Joiner");
  EXPECT_FALSE(before.contains("-- Tool Folder --")) << before.join(", ").toStdString();
  // The read the drop-down asked for as it closed is over before the file arrives, whenever idle
  // time comes for it; so the next drop-down still shows the folder as last read, and as it
  // closes asks for another read, which the one after it sees.
  ASSERT_TRUE(PumpUntil([] { return !ToolFolderScanRunning(); }));
  std::filesystem::copy_file(outside, tools.PathOf("Joiners.fgt"));
  const QStringList stale = UseDropDown(frame, "Joiner");
  EXPECT_FALSE(stale.contains("-- Tool Folder --")) << stale.join(", ").toStdString();
  const QStringList after = UseDropDown(frame, "Joiners/Joiner");
  EXPECT_TRUE(after.contains("-- Tool Folder --")) << after.join(", ").toStdString();
  EXPECT_TRUE(program.alerts.Alerts().empty());
  FreeMenuBindings();  // the bindings the commands were chosen through
}

// The tool folder's documents are offered by name, capitals or not, whatever order the folder
// lists them in, and one put there later takes its place among them.
TEST(CustomToolsProgram, TheToolFolderDocumentsAreOfferedInTheOrderOfTheirNames) {
  TemporaryFolder tools;
  RunningProgram program;
  ASSERT_EQ(program.Start({"-t", tools.Path().string()}), CFGTApp::StartResult::kStarted);
  CMainFrame* frame = program.app.MainFrame();
  SketchViewDriver view(program);
  const std::string saved = program.folder.PathOf("saved.fgt");
  MakeJoinerToolSavedAt(frame, view, saved);
  for (const char* name : {"delta.fgt", "Echo.fgt", "bravo.fgt", "Foxtrot.fgt", "Alpha.fgt", "charlie.fgt"}) {
    std::filesystem::copy_file(saved, tools.PathOf(name));
  }
  const auto folderDocuments = [&] {
    (void)UseDropDown(frame, "Joiner");  // the drop-down asks for a new read as it closes
    EXPECT_TRUE(PumpUntil([] { return !ToolFolderScanRunning(); }));
    QStringList names;
    for (const QString& item : UseDropDown(frame, "Joiner")) {
      const QString document = item.section(QLatin1Char('/'), 0, 0);
      if (item.contains(QLatin1Char('/')) && document != "Untitled 1" && !names.contains(document)) names << document;
    }
    return names;
  };
  const QStringList first{"Alpha", "bravo", "charlie", "delta", "Echo", "Foxtrot"};
  EXPECT_EQ(folderDocuments(), first) << folderDocuments().join(", ").toStdString();
  std::filesystem::copy_file(saved, tools.PathOf("Bongo.fgt"));
  const QStringList second{"Alpha", "Bongo", "bravo", "charlie", "delta", "Echo", "Foxtrot"};
  EXPECT_EQ(folderDocuments(), second) << folderDocuments().join(", ").toStdString();
  FreeMenuBindings();  // the bindings the commands were chosen through
}

}  // namespace
