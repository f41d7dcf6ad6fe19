// Save As of a picture (enhanced or Windows metafile) or of a web page, chosen from the File
// menu: writing one of a large sketch takes seconds and tells no steps of its own, so the
// person sees the wait cursor and the saving text in the status line for the whole of it, both
// gone once the file is written and before the notice that follows a web page.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>
#include <QFileInfo>
#include <QStatusBar>
#include <algorithm>
#include <string>
#include <vector>

#include "core/model/objects/construction_tables.h"
#include "core/model/sketch/current_sketch.h"
#include "core/tools/commands/command_rows.h"
#include "shell/app/main_frame.h"
#include "shell/app/shell_rows.h"
#include "shell/app/splash_window.h"
#include "tests/shell/menu_bar_driver.h"
#include "tests/shell/shell_fixture.h"
#include "tests/support/program_objects.h"

namespace {

// A status text as it was shown, with the cursor the program showed over it then.
struct Shown {
  std::string text;
  bool waiting;
};

bool WaitCursorShown() {
  const QCursor* cursor = QApplication::overrideCursor();
  return cursor != nullptr && cursor->shape() == Qt::WaitCursor;
}

TEST(ExportFeedback, APictureOrWebPageIsWrittenUnderTheWaitCursorAndTheSavingText) {
  RunningProgram program;
  ASSERT_EQ(program.Start(), CFGTApp::StartResult::kStarted);
  ASSERT_TRUE(PumpUntil([] { return FrontSketch != nullptr; }));
  if (SplashWnd* splash = SplashWnd::Current()) splash->CloseSplash();
  CMainFrame* frame = program.app.MainFrame();
  frame->show();
  PumpEvents(10);
  {
    CurrentSketchScope scope(FrontSketch);
    for (int i = 0; i < 200; ++i) {
      ASSERT_NE(ProgramObject(SegmentThroughTwoPointsConstruction,
                              {ProgramPoint(20 + i % 20 * 12, 20 + i / 20 * 12), ProgramPoint(26 + i % 20 * 12, 28 + i / 20 * 12)}),
                nullptr);
    }
  }
  std::vector<Shown> shown;
  QObject::connect(frame->statusBar(), &QStatusBar::messageChanged, frame->statusBar(),
                   [&shown](const QString& text) { shown.push_back({text.toStdString(), WaitCursorShown()}); });

  // The web page is written without its applet beside it: one notice says so after it.
  for (const char* name : {"sketch.emf", "sketch.wmf", "sketch.htm"}) {
    SCOPED_TRACE(name);
    shown.clear();
    program.alerts.Clear();
    const QString path = QString::fromStdString(program.folder.PathOf(name));
    program.saveNames.push_back(path);
    ASSERT_TRUE(ChooseFromMenuBar(frame, frame->CoreItemOfRow(kSaveAsRow)));
    PumpEvents(5);
    EXPECT_TRUE(QFileInfo(path).size() > 0);
    const auto saving = std::find_if(shown.begin(), shown.end(), [](const Shown& s) { return s.text == "Saving..."; });
    ASSERT_NE(saving, shown.end());
    EXPECT_TRUE(saving->waiting);
    // The text is taken away again with the cursor, and nothing else is left under the wait cursor.
    const auto after = std::find_if(saving + 1, shown.end(), [](const Shown& s) { return s.text != "Saving..."; });
    ASSERT_NE(after, shown.end());
    EXPECT_EQ(after->text, "");
    EXPECT_FALSE(after->waiting);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(program.alerts.Alerts().size(), std::string(name) == "sketch.htm" ? 1u : 0u);
  }
}

}  // namespace
