// The Document Options dialog in the running program: pages added, renamed and removed at once,
// the tools page with and without tools, a tool copied from another open document and renamed,
// Cancel taking the tool changes back, pages of other open documents duplicated under their
// document's name, and the buttons that link to a removed page found and selected.
#include "shell/dialogs/document_options_dialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QMouseEvent>
#include <QPushButton>
#include <functional>

#include "core/model/documents/document_record.h"
#include "core/model/documents/documents.h"
#include "core/model/documents/page_working_list.h"
#include "core/model/documents/tool_list.h"
#include "core/model/graph/selection.h"
#include "core/model/objects/action_buttons.h"
#include "core/model/objects/construction_tables.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/object_record.h"
#include "core/model/sketch/sketch_record.h"
#include "core/tools/commands/menu_bindings.h"
#include "core/tools/custom_tools/tool_definition.h"
#include "core/tools/interaction/interaction_state.h"
#include "shell/dialogs/popup_menu_button.h"
#include "shell/document/scribble_doc.h"
#include "shell/framework/frames.h"
#include "shell/view/fgt_view.h"
#include "tests/shell/core_command_choice.h"
#include "tests/shell/popup_menu_choice.h"
#include "tests/shell/sample_files.h"
#include "tests/shell/shell_fixture.h"
#include "tests/shell/view/sketch_view_driver.h"
#include "tests/support/platform/shown_window_work.h"

namespace {

// Runs Document Options through its menu command; while it is up, work runs on it.
void RunDocumentOptions(const std::function<void(DocumentOptionsDialog*)>& work) {
  ModalDialogWork modal([&](QWidget* dialog) {
    auto* options = dynamic_cast<DocumentOptionsDialog*>(dialog);
    ASSERT_NE(options, nullptr);
    work(options);
  });
  ASSERT_EQ(ChooseCoreCommand(kDocumentOptionsRow), 0);
  EXPECT_TRUE(modal.done) << "the dialog opened";
}

// Presses the Add button, choosing the item at path from its popup.
QStringList AddFromPopup(DocumentOptionsDialog* dialog, const QString& path) {
  PopupMenuChoice choice(path);
  ClickWithMouse(dialog->Control(kDocumentOptionsAddButton));
  EXPECT_TRUE(choice.chosen) << path.toStdString() << " in " << choice.offered.join(", ").toStdString();
  return choice.offered;
}

template <typename Control>
Control* Find(DocumentOptionsDialog* dialog, int id) {
  return dynamic_cast<Control*>(dialog->Control(id));
}

void Click(DocumentOptionsDialog* dialog, int id) { Find<QAbstractButton>(dialog, id)->click(); }

TEST(DocumentOptions, PagesAreAddedRenamedAndRemovedAndOneLastPageStays) {
  RunningProgram program;
  ASSERT_EQ(program.Start(), CFGTApp::StartResult::kStarted);
  SketchViewDriver view(program);
  DocumentRecord* document = view.document->Record();
  RunDocumentOptions([&](DocumentOptionsDialog* dialog) {
    EXPECT_TRUE(dialog->PagesMode());
    EXPECT_EQ(dialog->Rows(), QStringList{"1"});
    EXPECT_FALSE(Find<QPushButton>(dialog, kDocumentOptionsRemoveButton)->isEnabled()) << "one page stays";
    EXPECT_FALSE(Find<QCheckBox>(dialog, kDocumentOptionsCheckBox)->isEnabled());
    (void)AddFromPopup(dialog, "&Blank Page");
    EXPECT_EQ(dialog->Rows(), (QStringList{"1", "2"}));
    auto* name = Find<QLineEdit>(dialog, kDocumentOptionsNameEdit);
    name->setText("Proof");
    emit name->editingFinished();
    EXPECT_EQ(dialog->Rows(), (QStringList{"1", "Proof"}));
    EXPECT_TRUE(Find<QPushButton>(dialog, kDocumentOptionsRemoveButton)->isEnabled());
    (void)AddFromPopup(dialog, "&Duplicate/Proof");
    EXPECT_EQ(dialog->Rows(), (QStringList{"1", "Proof", "Proof"})) << "a duplicate keeps the name";
    Click(dialog, kDocumentOptionsRemoveButton);
    EXPECT_EQ(dialog->Rows(), (QStringList{"1", "Proof"}));
    // No document has tools: the tools view explains, and Copy Tool has nothing to copy.
    Click(dialog, kDocumentOptionsToolsRadio);
    EXPECT_TRUE(Find<QLabel>(dialog, kDocumentOptionsNoToolsText)->isVisible());
    EXPECT_FALSE(Find<QPushButton>(dialog, kDocumentOptionsAddButton)->isEnabled());
    EXPECT_FALSE(Find<QPushButton>(dialog, kDocumentOptionsRemoveButton)->isEnabled());
    Click(dialog, kDocumentOptionsPagesRadio);
    EXPECT_EQ(dialog->Rows(), (QStringList{"1", "Proof"}));
    Click(dialog, kOkButtonId);
  });
  ASSERT_EQ(DocumentPageCount(document), 2u);
  char title[81];
  EXPECT_TRUE(GetPageTitle(document, 1, title));
  EXPECT_STREQ(title, "Proof");
  FreeMenuBindings();  // the bindings the commands were chosen through
}

TEST(DocumentOptions, AToolOfAnotherDocumentIsCopiedAndRenamedAndCancelTakesItBack) {
  RunningProgram program;
  ASSERT_EQ(program.Start(), CFGTApp::StartResult::kStarted);
  SketchViewDriver view(program);
  DocumentRecord* target = view.document->Record();
  // A second document with a tool made from a segment on two points.
  ASSERT_EQ(ChooseCoreCommand(kNewSketchRow), 0);
  ASSERT_TRUE(PumpUntil([] { return OpenScribbleDocs().size() == 2u; }));
  CScribbleDoc* other = OpenScribbleDocs().back();
  ASSERT_TRUE(PumpUntil([&] { return FrontSketch == other->GetSketch(); }));
  SketchViewDriver otherView = view;
  otherView.document = other;
  otherView.view = dynamic_cast<CFGTView*>(other->Views().front());
  otherView.sketch = other->GetSketch();
  otherView.ChooseTool(kToolPoint);
  otherView.Click({50, 50});
  otherView.Click({150, 90});
  {
    CurrentSketchScope scope(otherView.sketch);
    for (ObjectRecord* each : otherView.PageObjects()) (void)SelectObject(each);
    ASSERT_EQ(ChooseCoreCommand(kSegmentRow), 0);
    for (ObjectRecord* each : otherView.PageObjects()) (void)SelectObject(each);
    SketchRecord* tool = nullptr;
    ASSERT_EQ(DefineToolFromSelection(&tool), kResultSuccess);
    ToolListEntry entry{tool, 0, 0, 0};
    ASSERT_EQ(DocumentAddEntry(other->Record(), &entry, kEntryTools, nullptr), kResultSuccess);
  }
  view.document->Frames().front()->ActivateFrame();
  ASSERT_TRUE(PumpUntil([&] { return FrontDocument == target; }));

  for (const bool accept : {false, true}) {
    RunDocumentOptions([&](DocumentOptionsDialog* dialog) {
      Click(dialog, kDocumentOptionsToolsRadio);
      EXPECT_FALSE(dialog->PagesMode());
      EXPECT_TRUE(Find<QLabel>(dialog, kDocumentOptionsNoToolsText)->isVisible());
      EXPECT_FALSE(Find<QListWidget>(dialog, kDocumentOptionsList)->isVisible());
      ASSERT_TRUE(Find<QPushButton>(dialog, kDocumentOptionsAddButton)->isEnabled());
      const QStringList offered = AddFromPopup(dialog, "Untitled 2/New Tool");
      ASSERT_GE(offered.size(), 2);
      EXPECT_EQ(offered.mid(0, 2), (QStringList{"Copy Tool", "-- From Other Document --"}));
      EXPECT_EQ(dialog->Rows(), QStringList{"New Tool"});
      EXPECT_FALSE(Find<QLabel>(dialog, kDocumentOptionsNoToolsText)->isVisible());
      auto* name = Find<QLineEdit>(dialog, kDocumentOptionsNameEdit);
      name->setText("Segment Maker");
      emit name->textEdited(name->text());
      EXPECT_EQ(dialog->Rows(), QStringList{"Segment Maker"});
      Click(dialog, accept ? kOkButtonId : kCancelButtonId);
    });
    ToolList* tools = DocumentToolList(target);
    if (!accept) {
      EXPECT_EQ(ToolListCount(tools), 0) << "Cancel drops the copy";
      continue;
    }
    ASSERT_EQ(ToolListCount(tools), 1);
    char name[81];
    ASSERT_TRUE(ToolListEntryName(tools, 0, name, sizeof name));
    EXPECT_STREQ(name, "Segment Maker");
  }
  char source[81];
  ASSERT_TRUE(ToolListEntryName(DocumentToolList(other->Record()), 0, source, sizeof source));
  EXPECT_STREQ(source, "New Tool") << "the source keeps its own";
  FreeMenuBindings();  // the bindings the commands were chosen through
}

CScribbleDoc* OpenInProgram(RunningProgram& program, const std::string& path) {
  CScribbleDoc* document = program.app.OpenDocumentFile(QString::fromStdString(path));
  EXPECT_NE(document, nullptr) << path;
  return document;
}

TEST(DocumentOptions, PagesOfAnotherOpenDocumentAreDuplicatedUnderThatDocumentsName) {
  RunningProgram program;
  const std::string triangles = program.folder.PathOf("Triangles.fgt");
  const std::string square = program.folder.PathOf("Square.fgt");
  WritePageLinkSketchFile(triangles);
  WriteSketchFile(square);
  ASSERT_EQ(program.Start(), CFGTApp::StartResult::kStarted);
  SketchViewDriver view(program);
  DocumentRecord* target = view.document->Record();
  ASSERT_NE(OpenInProgram(program, triangles), nullptr);
  ASSERT_NE(OpenInProgram(program, square), nullptr);
  view.document->Frames().front()->ActivateFrame();
  ASSERT_TRUE(PumpUntil([&] { return FrontDocument == target; }));
  const QString trianglesTitle = QFileInfo(QString::fromStdString(triangles)).fileName();
  const QString squareTitle = QFileInfo(QString::fromStdString(square)).fileName();

  RunDocumentOptions([&](DocumentOptionsDialog* dialog) {
    const QStringList offered = AddFromPopup(dialog, "&Duplicate/" + trianglesTitle + "/2");
    EXPECT_TRUE(offered.contains("&Duplicate/-- Other Open Documents --")) << offered.join(", ").toStdString();
    EXPECT_TRUE(offered.contains("&Duplicate/" + trianglesTitle + "/All Pages"));
    EXPECT_TRUE(offered.contains("&Duplicate/" + squareTitle)) << "a one-page document is one item";
    EXPECT_EQ(dialog->Rows(), (QStringList{"1", "Triangles:2"}));
    (void)AddFromPopup(dialog, "&Duplicate/" + squareTitle);
    EXPECT_EQ(dialog->Rows(), (QStringList{"1", "Triangles:2", "Square"}));
    (void)AddFromPopup(dialog, "&Duplicate/" + trianglesTitle + "/All Pages");
    EXPECT_EQ(dialog->Rows(), (QStringList{"1", "Triangles:2", "Square", "Triangles:1", "Triangles:2"}));
    // A page of this document keeps its number as its name.
    (void)AddFromPopup(dialog, "&Duplicate/1");
    EXPECT_EQ(dialog->Rows().size(), 6);
    EXPECT_EQ(dialog->Rows().back(), "6");
    Click(dialog, kOkButtonId);
  });
  EXPECT_EQ(DocumentPageCount(target), 6u);
  EXPECT_TRUE(program.alerts.Alerts().empty());
  FreeMenuBindings();  // the bindings the commands were chosen through
}

TEST(DocumentOptions, ButtonsLinkingToARemovedPageAreShownAndSelected) {
  RunningProgram program;
  const std::string pages = program.folder.PathOf("pages.fgt");
  WritePageLinkSketchFile(pages);
  ASSERT_EQ(program.Start({pages}), CFGTApp::StartResult::kStarted);
  SketchViewDriver view(program);
  DocumentRecord* document = view.document->Record();
  RunDocumentOptions([&](DocumentOptionsDialog* dialog) {
    auto* group = Find<QGroupBox>(dialog, kDocumentOptionsBrokenLinksGroup);
    ASSERT_NE(group, nullptr);
    EXPECT_FALSE(group->isVisible()) << "the link's page is there";
    const int heightBefore = dialog->height();
    Find<QListWidget>(dialog, kDocumentOptionsList)->setCurrentRow(1);
    Click(dialog, kDocumentOptionsRemoveButton);
    EXPECT_EQ(dialog->Rows(), QStringList{"1"});
    EXPECT_TRUE(group->isVisible()) << "the first page's button links to the removed page";
    EXPECT_GT(dialog->height(), heightBefore) << "the dialog grows to hold the group";
    EXPECT_EQ(Find<QLabel>(dialog, kDocumentOptionsBrokenLinksText)->text(),
              "This page contains buttons that link to missing pages.");
    Click(dialog, kDocumentOptionsSelectButtons);
    SketchRecord* page = DocumentPageAt(document, 0);
    ASSERT_NE(page, nullptr);
    ASSERT_NE(page->selectionHead, nullptr);
    EXPECT_TRUE(IsActionButton(page->selectionHead));
    EXPECT_EQ(page->selectionHead->selectionLink, nullptr) << "only the button";
    // Tools mode has no broken links.
    Click(dialog, kDocumentOptionsToolsRadio);
    EXPECT_FALSE(group->isVisible());
    Click(dialog, kDocumentOptionsPagesRadio);
    EXPECT_TRUE(group->isVisible());
    Click(dialog, kCancelButtonId);
  });
  EXPECT_EQ(DocumentPageCount(document), 2u) << "Cancel brings the page back";
  FreeMenuBindings();  // the bindings the commands were chosen through
}

// Pages dragged in the list, as the list's own drag moves a row: onto the row just below itself
// nothing moves, below the last row it goes to the end, and the document's pages follow; a double
// click on a page ends the dialog, keeping the changes.
TEST(DocumentOptions, DraggedPagesMoveInTheDocument) {
  RunningProgram program;
  ASSERT_EQ(program.Start(), CFGTApp::StartResult::kStarted);
  SketchViewDriver view(program);
  DocumentRecord* document = view.document->Record();
  RunDocumentOptions([&](DocumentOptionsDialog* dialog) {
    auto* edit = Find<QLineEdit>(dialog, kDocumentOptionsNameEdit);
    edit->setText("A");
    emit edit->editingFinished();
    for (const char* name : {"B", "C"}) {
      (void)AddFromPopup(dialog, "&Blank Page");
      edit->setText(name);
      emit edit->editingFinished();
    }
    auto* list = Find<QListWidget>(dialog, kDocumentOptionsList);
    ASSERT_EQ(dialog->Rows(), (QStringList{"A", "B", "C"}));
    const struct {
      int row;
      int before;  // the row the page is dropped before; 3 is below the last row
      QStringList rows;
    } drops[] = {
        {0, 1, {"A", "B", "C"}},  // onto the row just below itself
        {0, 3, {"B", "C", "A"}},  // below the last row
        {2, 0, {"A", "B", "C"}},  // to the top
        {1, 1, {"A", "B", "C"}},  // onto itself
        {0, 3, {"B", "C", "A"}},
    };
    for (const auto& drop : drops) {
      SCOPED_TRACE(drop.before);
      (void)list->model()->moveRow(QModelIndex(), drop.row, QModelIndex(), drop.before);  // a no-op is refused
      PumpEvents(10);
      EXPECT_EQ(dialog->Rows(), drop.rows);
      for (int i = 0; i < drop.rows.size(); ++i) {
        char title[81];
        (void)GetPageTitle(document, i, title);
        EXPECT_EQ(QString(title), drop.rows[i]) << "page " << i;
      }
    }
    // A double click on a page ends the dialog as OK does, on that page.
    const QPoint at = list->visualItemRect(list->item(1)).center();
    for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonDblClick,
                                    QEvent::MouseButtonRelease}) {
      const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
      QMouseEvent event(type, at, list->viewport()->mapToGlobal(at), Qt::LeftButton, held, Qt::NoModifier);
      QApplication::sendEvent(list->viewport(), &event);
    }
    EXPECT_FALSE(dialog->isVisible());
  });
  char title[81];
  (void)GetPageTitle(document, 0, title);
  EXPECT_STREQ(title, "B") << "the moves were kept";
  EXPECT_EQ(DocumentActivePageIndex(document), 1);
  FreeMenuBindings();  // the bindings the commands were chosen through
}

// Its Help button opens the dialog's help topic (without the help folder installed, the alert
// says so) and leaves the dialog open.
TEST(DocumentOptions, HelpOpensTheTopicAndLeavesTheDialogOpen) {
  RunningProgram program;
  ASSERT_EQ(program.Start(), CFGTApp::StartResult::kStarted);
  bool stillOpen = false;
  bool askedForTheFolder = false;
  RunDocumentOptions([&](DocumentOptionsDialog* dialog) {
    auto* help = Find<QPushButton>(dialog, kHelpButtonId);
    ASSERT_NE(help, nullptr) << "OK, Cancel and Help";
    // Without the help folder Help first asks where it is; the question is cancelled.
    ShownWindowWork folderQuestion("the help folder question", ActiveModal<QFileDialog>, [&](QFileDialog* folders) {
      askedForTheFolder = true;
      folders->reject();
    });
    help->click();
    stillOpen = dialog->isVisible();
    dialog->reject();
  });
  EXPECT_TRUE(stillOpen);
  EXPECT_TRUE(askedForTheFolder);
  ASSERT_EQ(program.alerts.Alerts().size(), 1u) << "the help topic was asked for";
}

}  // namespace
