// The modified mark of a document's window title in the running program: every step that goes
// into the undo history (a construction, a drag) marks the document, a save clears the mark, and
// undoing back to the saved state clears it again.
#include <gtest/gtest.h>

#include "core/tools/interaction/interaction_state.h"
#include "shell/app/main_frame.h"
#include "shell/document/scribble_doc.h"
#include "shell/app/shell_rows.h"
#include "shell/framework/frames.h"
#include "tests/shell/shell_fixture.h"
#include "tests/shell/view/sketch_view_driver.h"

namespace {

bool TitleMarked(const CScribbleDoc* document) {
  const MdiChildFrame* frame = document->Frames().front();
  return frame->isWindowModified();
}

TEST(ModifiedMark, ConstructingDraggingAndUndoingMarkTheTitleAndSavingClearsIt) {
  RunningProgram program;
  ASSERT_EQ(program.Start(), CFGTApp::StartResult::kStarted);
  SketchViewDriver view(program);
  ASSERT_FALSE(view.document->Frames().empty());
  EXPECT_FALSE(TitleMarked(view.document));

  view.ChooseTool(kToolPoint);
  view.Click({100, 100});
  ASSERT_EQ(view.PageObjects().size(), 1u);
  EXPECT_TRUE(PumpUntil([&] { return TitleMarked(view.document); })) << "a construction marks the title";

  program.saveNames.push_back(QString::fromStdString(program.folder.PathOf("marked.fgt")));
  ASSERT_TRUE(RunShellRow(kShellSaveRow));
  EXPECT_TRUE(PumpUntil([&] { return !TitleMarked(view.document); })) << "a save clears it";

  view.ChooseTool(kToolTranslateArrow);
  view.Drag({100, 100}, {160, 130});
  EXPECT_TRUE(PumpUntil([&] { return TitleMarked(view.document); })) << "a drag marks it";

  ASSERT_TRUE(RunShellRow(kShellUndoRow));
  EXPECT_TRUE(PumpUntil([&] { return !TitleMarked(view.document); })) << "undone back to the saved state";
  ASSERT_TRUE(RunShellRow(kShellRedoRow));
  EXPECT_TRUE(PumpUntil([&] { return TitleMarked(view.document); })) << "and redone away from it";
}

}  // namespace
