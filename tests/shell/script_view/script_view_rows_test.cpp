// The Script View's rows in the running program: each row is drawn as the styled text the core
// gives for it (the current row edged in red, finished rows shaded light blue, the blank row a
// thin rule), a double click opens the row object's Properties, and a right click its menu,
// whose line width, colour and trace change the tool and mark its document changed, and which
// reaches Page Setup and printing. The pointer shows which rows can be dragged, and drops are
// taken only among the givens; without a tool the bar shows only its hint, and it hides when its
// tool goes away.
#include <gtest/gtest.h>

#include <QApplication>
#include <QColorDialog>
#include <QContextMenuEvent>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <memory>

#include "core/model/documents/document_record.h"
#include "core/model/documents/documents.h"
#include "core/model/documents/tool_list.h"
#include "core/model/graph/selection.h"
#include "core/model/objects/construction_tables.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/object_draw_flags.h"
#include "core/model/sketch/object_record.h"
#include "core/model/sketch/sketch_record.h"
#include "core/text/markup/markup_node.h"
#include "core/tools/commands/menu_bindings.h"
#include "core/tools/custom_tools/script_view.h"
#include "core/tools/custom_tools/tool_definition.h"
#include "core/tools/interaction/interaction_state.h"
#include "shell/dialogs/properties_sheet.h"
#include "shell/document/scribble_doc.h"
#include "shell/framework/printing.h"
#include "shell/script_view/script_row_delegate.h"
#include "shell/script_view/tool_step_bar.h"
#include "shell/view/fgt_view.h"
#include "shell/view/view_cursors.h"
#include "tests/shell/core_command_choice.h"
#include "tests/shell/popup_menu_choice.h"
#include "tests/shell/shell_fixture.h"
#include "tests/shell/view/sketch_view_driver.h"
#include "tests/support/platform/shown_window_work.h"

namespace {

// The rows of a segment tool: header, two givens, the blank row, header, the segment's step.
constexpr int kFirstGivenRow = 1, kBlankRow = 3, kStepsHeaderRow = 4, kStepRow = 5, kRowCount = 6;
const QColor kCurrentEdge(255, 128, 128);
const QColor kDoneShade(153, 204, 255);

// A program whose front document has a tool made from a segment on two points, shown in the
// Script View with nothing selected.
struct ShownTool {
  RunningProgram program;
  std::unique_ptr<SketchViewDriver> view;
  std::vector<ObjectRecord*> points;
  SketchRecord* tool = nullptr;
  ToolStepBar* bar = nullptr;

  // With midpoint the tool goes on to the segment's midpoint: one row more.
  explicit ShownTool(bool midpoint = false) {
    EXPECT_EQ(program.Start(), CFGTApp::StartResult::kStarted);
    view = std::make_unique<SketchViewDriver>(program);
    view->ChooseTool(kToolPoint);
    view->Click({60, 60});
    view->Click({200, 120});
    view->ChooseTool(kToolTranslateArrow);
    points = view->PageObjects();
    CurrentSketchScope scope(view->sketch);
    for (ObjectRecord* each : points) (void)SelectObject(each);
    EXPECT_EQ(ChooseCoreCommand(kSegmentRow), 0);
    if (midpoint) {
      DeselectAll();
      (void)SelectObject(view->PageObjects().back());
      EXPECT_EQ(ChooseCoreCommand(kMidpointRow), 0);
    }
    for (ObjectRecord* each : view->PageObjects()) (void)SelectObject(each);
    EXPECT_EQ(DefineToolFromSelection(&tool), kResultSuccess);
    ToolListEntry entry{tool, 0, 0, 0};
    EXPECT_EQ(DocumentAddEntry(view->document->Record(), &entry, kEntryTools, nullptr), kResultSuccess);
    SetDocumentModified(view->document->Record(), 0);
    DeselectAll();
    ShowToolInScriptView(tool, view->document->Record());
    ShowScriptView(true);
    bar = ToolStepBar::Instance();
    EXPECT_NE(bar, nullptr);
    const int rows = kRowCount + (midpoint ? 1 : 0);
    EXPECT_TRUE(PumpUntil([this, rows] { return bar->isVisible() && bar->StepList()->count() == rows; }));
  }
  ~ShownTool() { FreeMenuBindings(); }  // the bindings the commands were chosen through

  ScriptStepList* List() const { return bar->StepList(); }
  QRect RowRect(int row) const { return List()->visualItemRect(List()->item(row)); }
  QImage Picture() const { return List()->viewport()->grab().toImage(); }
  ObjectRecord* StepObject() const {
    ScriptViewRow row;
    (void)DescribeScriptViewRow(kStepRow + 1, &row);  // the row is in range
    return row.object;
  }
  bool Modified() const { return view->document->Record()->modified != 0; }

  void Send(QEvent::Type type, int row, Qt::MouseButton button) const {
    const QPointF at = RowRect(row).center();
    QMouseEvent event(type, at, List()->viewport()->mapToGlobal(at), button,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button), Qt::NoModifier);
    QApplication::sendEvent(List()->viewport(), &event);
  }
  void DoubleClick(int row) const {
    Send(QEvent::MouseButtonPress, row, Qt::LeftButton);
    Send(QEvent::MouseButtonRelease, row, Qt::LeftButton);
    Send(QEvent::MouseButtonDblClick, row, Qt::LeftButton);
    Send(QEvent::MouseButtonRelease, row, Qt::LeftButton);
  }
  // Right-clicks the row and chooses the item at path from its menu; answers what it offered.
  QStringList Menu(int row, const QString& path) const {
    PopupMenuChoice choice(path);
    const QPoint at = RowRect(row).center();
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, List()->viewport()->mapToGlobal(at));
    QApplication::sendEvent(List()->viewport(), &event);
    EXPECT_EQ(choice.chosen, !path.isEmpty()) << path.toStdString() << " in " << choice.offered.join(", ").toStdString();
    return choice.offered;
  }
};

// The Properties sheet on the screen (it lets the sketch views' mouse through, so it is not a
// modal window).
CPropDlg* OpenSheet() { return VisibleWindow<CPropDlg>(); }

bool HasInkBetween(const QImage& picture, const QRect& row, int left, int right) {
  for (int y = row.top(); y <= row.bottom(); ++y) {
    for (int x = left; x < right; ++x) {
      if (qGray(picture.pixel(x, y)) < 100) return true;
    }
  }
  return false;
}

QColor AndOf(QColor a, QColor b) { return QColor(a.red() & b.red(), a.green() & b.green(), a.blue() & b.blue()); }

TEST(ScriptViewRows, RowsAreDrawnFromTheirMarkupWithTheirStates) {
  ShownTool shown;
  ASSERT_NE(shown.bar, nullptr);
  QListWidget* list = shown.List();
  ASSERT_EQ(list->count(), kRowCount);
  // Text rows are as tall as their text, at least 22 pixels, and as wide as it plus 20; the
  // blank row is a 4-pixel rule.
  for (int row = 0; row < kRowCount; ++row) {
    SCOPED_TRACE(row);
    const QSize size = shown.RowRect(row).size();
    if (row == kBlankRow) {
      EXPECT_EQ(size.height(), 4);
      continue;
    }
    EXPECT_GE(size.height(), 22);
    ScriptViewRow described;
    MarkupNode* markup = ScriptViewRowMarkup(row + 1, &described);
    ASSERT_NE(markup, nullptr) << "every text row has markup";
    MarkupNodeFree(markup);
  }
  EXPECT_GT(shown.bar->RowPainter()->WidestRow(), 0);
  EXPECT_EQ(list->sizeHintForColumn(0), shown.bar->RowPainter()->WidestRow() + 20);

  const QColor ground = list->palette().color(QPalette::Base);
  QImage picture = shown.Picture();
  const QRect header = shown.RowRect(0);
  const QRect given = shown.RowRect(kFirstGivenRow);
  const QRect step = shown.RowRect(kStepRow);
  EXPECT_TRUE(HasInkBetween(picture, header, 10, header.right())) << "the header's text is drawn from x 10";
  EXPECT_FALSE(HasInkBetween(picture, header, 0, 9)) << "nothing left of the text";
  EXPECT_TRUE(HasInkBetween(picture, step, 10, step.right()));
  // Nothing selected: the first given is the current row, edged in red on top, bottom and left.
  EXPECT_EQ(QColor(picture.pixel(1, given.center().y())), kCurrentEdge);
  EXPECT_EQ(QColor(picture.pixel(given.center().x(), given.top() + 1)), kCurrentEdge);
  EXPECT_EQ(QColor(picture.pixel(given.center().x(), given.bottom() - 1)), kCurrentEdge);
  EXPECT_EQ(QColor(picture.pixel(given.right() - 1, given.center().y())), ground);
  EXPECT_EQ(QColor(picture.pixel(step.right() - 1, step.center().y())), ground);

  // Both givens selected: they are done (shaded by AND, the text staying dark) and the step is
  // current.
  {
    CurrentSketchScope scope(shown.view->sketch);
    for (ObjectRecord* point : shown.points) (void)SelectObject(point);
  }
  ASSERT_TRUE(PumpUntil([&] { return shown.bar->NextStepButton()->isVisible(); }));
  PumpEvents(50);
  picture = shown.Picture();
  EXPECT_EQ(QColor(picture.pixel(given.right() - 1, given.center().y())), AndOf(ground, kDoneShade));
  EXPECT_TRUE(HasInkBetween(picture, given, 10, given.right()));
  EXPECT_EQ(QColor(picture.pixel(1, step.center().y())), kCurrentEdge);
  EXPECT_EQ(QColor(picture.pixel(step.right() - 1, shown.RowRect(kStepsHeaderRow).center().y())), ground);
}

TEST(ScriptViewRows, ADoubleClickOpensTheRowObjectsPropertiesInTheTool) {
  ShownTool shown;
  ASSERT_NE(shown.bar, nullptr);
  ObjectRecord* object = shown.StepObject();
  ASSERT_NE(object, nullptr);
  for (const bool accept : {false, true}) {
    SCOPED_TRACE(accept);
    ObjectRecord* sheetObject = nullptr;
    ShownWindowWork answer("the row object's Properties sheet", OpenSheet, [&](CPropDlg* sheet) {
      sheetObject = sheet->ShownObject();
      accept ? sheet->accept() : sheet->reject();
    });
    shown.DoubleClick(kStepRow);
    EXPECT_EQ(sheetObject, object);
    EXPECT_EQ(shown.Modified(), accept) << "OK edits the tool, Cancel does not";
    EXPECT_NE(CurrentSketch, shown.tool) << "the tool is current only while its sheet is up";
  }
  // The headers and the blank row have no object: nothing opens.
  bool opened = false;
  ShownWindowWork none(
      "a Properties sheet", OpenSheet,
      [&](CPropDlg* sheet) {
        opened = true;
        sheet->reject();
      },
      WindowExpected::kMayStayAway);
  shown.DoubleClick(0);
  shown.DoubleClick(kBlankRow);
  PumpEvents(20);
  EXPECT_FALSE(opened);
}

TEST(ScriptViewRows, ARightClickOffersWhatAppliesAndItsChangesEditTheTool) {
  ShownTool shown;
  ASSERT_NE(shown.bar, nullptr);
  ObjectRecord* segment = shown.StepObject();
  ASSERT_NE(segment, nullptr);
  const QStringList offered = shown.Menu(kStepRow, "T&race");
  ASSERT_FALSE(offered.isEmpty());
  EXPECT_TRUE(offered.front().startsWith("Segment")) << offered.front().toStdString();
  for (const char* item : {"Line &Width/&Dashed", "Line &Width/Thi&n", "Line &Width/Thic&k", "&Color/&Other...",
                           "T&race", "Pr&operties...", "Pa&ge Setup...", "&Print..."}) {
    EXPECT_TRUE(offered.contains(item)) << item << " in " << offered.join(", ").toStdString();
  }
  EXPECT_NE(segment->traceFlag, 0);
  EXPECT_TRUE(shown.Modified());

  SetDocumentModified(shown.view->document->Record(), 0);
  (void)shown.Menu(kStepRow, "Line &Width/Thic&k");
  EXPECT_EQ(segment->style, 2);
  EXPECT_TRUE(shown.Modified());
  SetDocumentModified(shown.view->document->Record(), 0);
  (void)shown.Menu(kStepRow, "Line &Width/Thic&k");
  EXPECT_FALSE(shown.Modified()) << "choosing the style it has changes nothing";
  // Other... picks any colour.
  SetDocumentModified(shown.view->document->Record(), 0);
  ModalDialogWork picker([](QWidget* dialog) {
    auto* colours = dynamic_cast<QColorDialog*>(dialog);
    ASSERT_NE(colours, nullptr);
    colours->setCurrentColor(QColor(0x12, 0x34, 0x56));
    colours->accept();
  });
  (void)shown.Menu(kStepRow, "&Color/&Other...");
  EXPECT_TRUE(picker.done);
  EXPECT_EQ(segment->colour, 0x563412u);
  EXPECT_TRUE(shown.Modified());
  // Page Setup... and Print... reach the program's page setup and the script's printing.
  QString setupName;
  ModalDialogWork setup([&](QWidget* dialog) {
    setupName = dialog->objectName();
    dialog->close();
  });
  (void)shown.Menu(kStepRow, "Pa&ge Setup...");
  EXPECT_TRUE(PumpUntil([&] { return setup.done; }));
  EXPECT_EQ(setupName, "PageSetup");
  static bool PrintAsked;
  PrintAsked = false;
  const PrintDialogRunner previousRunner = SetPrintDialogRunner([](QPrinter*, CPrintInfo*) {
    PrintAsked = true;
    return false;  // cancelled
  });
  (void)shown.Menu(kStepRow, "&Print...");
  (void)SetPrintDialogRunner(previousRunner);
  EXPECT_TRUE(PrintAsked);
  EXPECT_TRUE(shown.program.alerts.Alerts().empty()) << "a cancelled print is no failure";

  (void)shown.Menu(kStepRow, "");
  EXPECT_EQ(shown.bar->RowPainter()->HighlightedRow(), -1) << "the row is highlighted only while its menu is up";

  // A given's menu names it and offers only the page and printing.
  const QStringList givenMenu = shown.Menu(kFirstGivenRow, "");
  ASSERT_EQ(givenMenu.size(), 3);
  EXPECT_TRUE(givenMenu[0].startsWith("Point")) << givenMenu[0].toStdString();
  EXPECT_EQ(givenMenu.mid(1), (QStringList{"Pa&ge Setup...", "&Print..."}));
  // Headers have no menu.
  PopupMenuChoice nothing("");
  const QPoint at = shown.RowRect(0).center();
  QContextMenuEvent event(QContextMenuEvent::Mouse, at, shown.List()->viewport()->mapToGlobal(at));
  QApplication::sendEvent(shown.List()->viewport(), &event);
  PumpEvents(100);
  EXPECT_TRUE(nothing.offered.isEmpty());
}

TEST(ScriptViewRows, GivensDropOnlyAmongGivensAndTheBandKeepsBothPanes) {
  ShownTool shown;
  ASSERT_NE(shown.bar, nullptr);
  const struct {
    int row;
    bool allowed;
  } drops[] = {
      {0, false},                    // the "Given:" header
      {kFirstGivenRow, true},        // before the first given
      {kFirstGivenRow + 1, true},    // before the second
      {kBlankRow, true},             // just below the last given
      {kStepsHeaderRow, false},      // past the givens
      {kStepRow, false},
  };
  for (const auto& drop : drops) {
    SCOPED_TRACE(drop.row);
    EXPECT_EQ(shown.List()->DropAllowedAt(shown.RowRect(drop.row).center()), drop.allowed);
  }
  const QRect last = shown.RowRect(kRowCount - 1);
  EXPECT_FALSE(shown.List()->DropAllowedAt(QPoint(last.center().x(), last.bottom() + 40))) << "below every row";

  // The pointer over the rows: with an up-and-down arrow over a given that can be dragged, plain
  // over a step, the arrow of the desktop over a header.
  const QImage movable = CursorOfResource(187).pixmap().toImage();
  const QImage fixed = CursorOfResource(162).pixmap().toImage();
  ASSERT_NE(movable, fixed);
  const struct {
    int row;
    const QImage* cursor;  // null: the desktop's arrow
  } hovers[] = {{kFirstGivenRow, &movable}, {kStepRow, &fixed}, {0, nullptr}, {kBlankRow, nullptr}};
  for (const auto& hover : hovers) {
    SCOPED_TRACE(hover.row);
    shown.Send(QEvent::MouseMove, hover.row, Qt::NoButton);
    const QCursor cursor = shown.List()->viewport()->cursor();
    if (hover.cursor == nullptr) {
      EXPECT_EQ(cursor.shape(), Qt::ArrowCursor);
    } else {
      EXPECT_EQ(cursor.pixmap().toImage(), *hover.cursor);
    }
  }

  QSplitter* band = shown.bar->Band();
  shown.bar->resize(300, 400);
  PumpEvents(20);
  band->setSizes({1, 2000});
  EXPECT_GE(band->sizes()[0], 18) << "the comment keeps 18 pixels";
  band->setSizes({2000, 1});
  EXPECT_GE(band->sizes()[1], 36) << "the list keeps 36 pixels";
}

bool Highlighted(const ObjectRecord* object) { return (object->drawFlags & kObjectHighlightBit) != 0; }

TEST(ScriptViewRows, PressingARowWhileSteppingHighlightsWhatItsObjectBecame) {
  ShownTool shown(true);
  ASSERT_NE(shown.bar, nullptr);
  const auto highlightedObjects = [&] {
    std::vector<ObjectRecord*> lit;
    for (ObjectRecord* object : shown.view->PageObjects()) {
      if (Highlighted(object)) lit.push_back(object);
    }
    return lit;
  };
  shown.Send(QEvent::MouseButtonPress, kFirstGivenRow, Qt::LeftButton);
  EXPECT_TRUE(highlightedObjects().empty()) << "not stepping: nothing to show";
  shown.Send(QEvent::MouseButtonRelease, kFirstGivenRow, Qt::LeftButton);

  // The other page's two points become the givens; the first step makes their segment.
  ASSERT_EQ(ChooseCoreCommand(kNewSketchRow), 0);
  ASSERT_TRUE(PumpUntil([] { return OpenScribbleDocs().size() == 2u; }));
  ASSERT_TRUE(PumpUntil([&] { return FrontSketch == OpenScribbleDocs().back()->GetSketch(); }));
  SketchViewDriver second = *shown.view;
  second.document = OpenScribbleDocs().back();
  second.view = dynamic_cast<CFGTView*>(second.document->Views().front());
  second.sketch = second.document->GetSketch();
  second.ChooseTool(kToolPoint);
  second.Click({40, 40});
  second.Click({160, 100});
  second.ChooseTool(kToolTranslateArrow);
  {
    CurrentSketchScope scope(second.sketch);
    DeselectAll();
    for (ObjectRecord* point : second.PageObjects()) (void)SelectObject(point);
  }
  ASSERT_TRUE(PumpUntil([&] { return shown.bar->NextStepButton()->isVisible(); }));
  shown.bar->NextStepButton()->click();
  const std::vector<ObjectRecord*> objects = second.PageObjects();
  ASSERT_EQ(objects.size(), 3u);
  shown.view = std::make_unique<SketchViewDriver>(second);
  const struct {
    int row;
    ObjectRecord* lit;  // null: nothing
  } presses[] = {
      {kFirstGivenRow, objects[0]},
      {kFirstGivenRow + 1, objects[1]},
      {kStepRow, objects[2]},
      {kStepRow + 1, nullptr},  // the midpoint is not made yet
      {0, nullptr},
  };
  for (const auto& press : presses) {
    SCOPED_TRACE(press.row);
    shown.Send(QEvent::MouseButtonPress, press.row, Qt::LeftButton);
    EXPECT_EQ(highlightedObjects(), press.lit != nullptr ? std::vector<ObjectRecord*>{press.lit} : std::vector<ObjectRecord*>{});
    shown.Send(QEvent::MouseButtonRelease, press.row, Qt::LeftButton);
    EXPECT_TRUE(highlightedObjects().empty()) << "letting go ends the highlight";
  }
  shown.Send(QEvent::MouseButtonPress, kFirstGivenRow, Qt::LeftButton);
  shown.bar->AllStepsButton()->click();
  EXPECT_TRUE(highlightedObjects().empty()) << "the end of stepping ends the highlight";
  EXPECT_EQ(second.PageObjects().size(), 4u);
}

TEST(ScriptViewRows, WithoutAToolOnlyTheHintShowsAndLosingTheToolHidesTheBar) {
  ShownTool shown;
  ASSERT_NE(shown.bar, nullptr);
  ShowToolInScriptView(nullptr, nullptr);
  EXPECT_TRUE(PumpUntil([&] { return !shown.bar->isVisible(); })) << "the bar lost its rows";
  ShowScriptView(true);
  ASSERT_TRUE(PumpUntil([&] { return shown.bar->isVisible(); }));
  EXPECT_EQ(shown.List()->count(), 0);
  EXPECT_FALSE(shown.List()->isVisibleTo(shown.bar));
  EXPECT_FALSE(shown.bar->CommentEdit()->isVisibleTo(shown.bar));
  EXPECT_FALSE(shown.bar->NextStepButton()->isVisibleTo(shown.bar));
  EXPECT_FALSE(shown.bar->PromptLine()->isVisibleTo(shown.bar));
  PumpEvents(100);
  EXPECT_TRUE(shown.bar->isVisible()) << "a bar opened without a tool stays";
}

}  // namespace
