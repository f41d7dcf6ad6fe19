// Naming a new tool in the running program: Create New Tool proposes the first free "Tool #n",
// a name another tool has is told and asked again, a blank name takes the proposal, the check
// box shows the Script View, and Cancel makes no tool.
#include "shell/dialogs/new_tool_name_dialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <functional>
#include <memory>
#include <string>

#include "core/model/documents/document_record.h"
#include "core/model/documents/tool_list.h"
#include "core/model/graph/selection.h"
#include "core/model/sketch/current_sketch.h"
#include "core/tools/commands/command_rows.h"
#include "core/tools/interaction/interaction_state.h"
#include "shell/dialogs/fgt_dialog.h"
#include "shell/document/scribble_doc.h"
#include "shell/script_view/custom_tool_seams.h"
#include "shell/script_view/tool_step_bar.h"
#include "tests/shell/core_command_choice.h"
#include "tests/shell/popup_menu_choice.h"
#include "tests/shell/shell_fixture.h"
#include "tests/shell/view/sketch_view_driver.h"

namespace {

// Create New Tool from the custom tool drop-down, the dialog answered by work.
void CreateNewTool(const std::function<void(NewToolDialog*)>& work) {
  ModalDialogWork modal([work](QWidget* dialog) {
    auto* naming = dynamic_cast<NewToolDialog*>(dialog);
    ASSERT_NE(naming, nullptr);
    work(naming);
  });
  PopupMenuChoice choice("Create New Tool...");
  OpenCustomToolDropDown(QPoint(10, 10));
  ASSERT_TRUE(choice.chosen) << choice.offered.join(", ").toStdString();
  ASSERT_TRUE(PumpUntil([&] { return modal.done; }));
}

std::string ToolName(ToolList* list, std::int32_t index) {
  char name[256] = {};
  EXPECT_TRUE(ToolListEntryName(list, index, name, sizeof name));
  return name;
}

TEST(NewToolDialog, ANewToolIsNamedUniquelyWithTheFirstFreeNumberProposed) {
  RunningProgram program;
  ASSERT_EQ(program.Start(), CFGTApp::StartResult::kStarted);
  SketchViewDriver view(program);
  view.ChooseTool(kToolPoint);
  view.Click({100, 100});
  view.Click({200, 120});
  view.ChooseTool(kToolTranslateArrow);
  {
    CurrentSketchScope scope(view.sketch);
    for (ObjectRecord* object : view.PageObjects()) (void)SelectObject(object);
  }
  ASSERT_EQ(ChooseCoreCommand(kSegmentRow), 0);  // a tool needs a step to take
  const auto selectAll = [&] {
    CurrentSketchScope scope(view.sketch);
    DeselectAll();
    for (ObjectRecord* object : view.PageObjects()) (void)SelectObject(object);
  };
  ToolList* tools = nullptr;

  selectAll();
  CreateNewTool([](NewToolDialog* dialog) {
    EXPECT_EQ(dialog->Name(), "Tool #1");
    auto* scriptView = dialog->findChild<QCheckBox*>();
    ASSERT_NE(scriptView, nullptr);
    EXPECT_FALSE(scriptView->isChecked());
    scriptView->click();
    EXPECT_TRUE(ToolStepBar::Instance() != nullptr && ToolStepBar::Instance()->isVisible());
    dialog->accept();
  });
  tools = DocumentToolList(view.document->Record());
  ASSERT_EQ(ToolListCount(tools), 1);
  EXPECT_EQ(ToolName(tools, 0), "Tool #1");

  // The next proposal skips the name taken; taking it anyway is told, and asked again.
  selectAll();
  int asked = 0;
  std::unique_ptr<ModalDialogWork> again;
  std::function<void(NewToolDialog*)> answer = [&](NewToolDialog* dialog) {
    ASSERT_NE(dialog, nullptr);
    ++asked;
    if (asked == 1) {
      EXPECT_EQ(dialog->Name(), "Tool #2");
      dialog->SetName("Tool #1");
      // The question comes again once the notice is answered.
      again = std::make_unique<ModalDialogWork>([&](QWidget* next) { answer(dynamic_cast<NewToolDialog*>(next)); });
      dialog->accept();
      return;
    }
    EXPECT_EQ(dialog->Name(), "Tool #1") << "what was typed stays to be changed";
    dialog->SetName("Bisector");
    dialog->accept();
  };
  CreateNewTool(answer);
  ASSERT_TRUE(PumpUntil([&] { return asked == 2; }));
  ASSERT_EQ(program.alerts.Alerts().size(), 1u);
  EXPECT_EQ(program.alerts.Alerts()[0].caption, "Duplicate Name");
  tools = DocumentToolList(view.document->Record());
  ASSERT_EQ(ToolListCount(tools), 2);
  EXPECT_EQ(ToolName(tools, 1), "Bisector");

  // A blank name takes the proposal.
  selectAll();
  CreateNewTool([](NewToolDialog* dialog) {
    EXPECT_EQ(dialog->Name(), "Tool #2");
    dialog->SetName("  ");
    dialog->accept();
  });
  tools = DocumentToolList(view.document->Record());
  ASSERT_EQ(ToolListCount(tools), 3);
  EXPECT_EQ(ToolName(tools, 2), "Tool #2");

  // Cancel: no tool.
  selectAll();
  CreateNewTool([](NewToolDialog* dialog) { dialog->reject(); });
  EXPECT_EQ(ToolListCount(DocumentToolList(view.document->Record())), 3);
}

}  // namespace
