// A document of the previous format opened in the running program: its coordinate system, its
// table and its button are on the page and in the window's pixels.
#include <gtest/gtest.h>

#include <QFileInfo>
#include <QImage>
#include <QMdiArea>
#include <QMdiSubWindow>

#include <cstdlib>
#include <string>
#include <vector>

#include "core/model/objects/object_classes.h"
#include "core/model/sketch/object_label_block.h"
#include "core/model/sketch/object_record.h"
#include "core/model/sketch/sketch_record.h"
#include "core/tools/commands/command_rows.h"
#include "core/tools/interaction/interaction_state.h"
#include "shell/app/child_frame.h"
#include "shell/app/main_frame.h"
#include "shell/app/shell_rows.h"
#include "shell/document/fgt_doc_manager.h"
#include "shell/document/scribble_doc.h"
#include "shell/view/fgt_view.h"
#include "tests/shell/sample_files.h"
#include "tests/shell/menu_bar_driver.h"
#include "tests/shell/shell_fixture.h"
#include "tests/shell/view/sketch_view_driver.h"
#include "tests/support/kept_by_saving.h"
#include "tests/support/previous_format_bytes.h"
#include "tests/support/sample_documents.h"

namespace {

// Whether some pixel within radius of (h, v) is not white.
bool InkNear(const QImage& image, int h, int v, int radius) {
  for (int y = v - radius; y <= v + radius; ++y) {
    for (int x = h - radius; x <= h + radius; ++x) {
      if (x < 0 || y < 0 || x >= image.width() || y >= image.height()) continue;
      if ((image.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF) return true;
    }
  }
  return false;
}

// An origin at (200, 150), its unit point, a coordinate system on them whose grid is hidden,
// both axes (the first with its label shown, the second without), a length with a table of two entries at (40, 260), and a move button at (420, 260).
std::vector<std::uint8_t> OldDocument() {
  PreviousFile file(false);
  file.Add(PreviousPoint(file, 200, 150, "O"));  // 1
  file.Add(PreviousUnitPoint(file, 1));         // 2
  PreviousObject system = PreviousSystem(file, 1, 2);
  system.hidden = 1;
  file.Add(system);                              // 3
  PreviousObject first = PreviousAxis(file, 3, true);
  first.labelShown = 1;
  file.Add(first);                               // 4: its label shown
  file.Add(PreviousAxis(file, 3, false));        // 5: its label hidden
  file.Add(PreviousPoint(file, 560, 40, "A"));  // 6
  file.Add(PreviousSegment(file, 6, 2));         // 7
  file.Add(PreviousMeasurement(file, 0, "", {7}));  // 8
  file.Add(PreviousTable(file, 8, 40, 260, {{1.5f}, {2.5f}}));  // 9
  PreviousObject move = PreviousButton("Go", 420, 260, file.ButtonBlock(0, 2));
  move.parents = {1, 6};
  file.Add(move);  // 10
  return file.Bytes();
}

// The program started on the old document, its window shown.
class PreviousFormatWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string path = samples.PathOf("old.fgt");
    WriteBytes(path, OldDocument());
    ASSERT_EQ(program.Start({path}), CFGTApp::StartResult::kStarted);
    auto* frame = dynamic_cast<CChildFrame*>(program.app.MainFrame()->MdiArea()->activeSubWindow());
    ASSERT_NE(frame, nullptr);
    view = frame->View();
    ASSERT_NE(view, nullptr);
    PumpUntil([&] { return view->isVisible() && view->width() >= 560; });
  }

  TemporaryFolder samples;
  RunningProgram program;
  CFGTView* view = nullptr;
};

TEST_F(PreviousFormatWindow, ShowsTheAxesTheTableAndTheButton) {
  ASSERT_GE(view->width(), 560);
  ASSERT_GE(view->height(), 320);
  SketchRecord* sketch = view->GetDocument()->GetSketch();
  int axes = 0;
  int tables = 0;
  int buttons = 0;
  for (const ObjectRecord* each = sketch->firstObject; each != nullptr; each = each->next) {
    axes += each->objectClass == kAxisClass && each->hidden == kShown ? 1 : 0;
    tables += each->objectClass == kTableClass ? 1 : 0;
    buttons += each->objectClass == kActionButtonClass ? 1 : 0;
  }
  EXPECT_EQ(axes, 2);
  EXPECT_EQ(tables, 1);
  EXPECT_EQ(buttons, 1);

  const QImage shown = view->grab().toImage().convertToFormat(QImage::Format_RGB32);
  ASSERT_FALSE(shown.isNull());
  if (const char* keep = std::getenv("FIGURETTE_KEEP_GRAB")) shown.save(QString::fromLocal8Bit(keep));
  // The window shows the page from the old window's top-left corner, (20, 30).
  const struct {
    const char* what;
    int h, v;
    bool ink;
  } probes[] = {
      {"the horizontal axis", 80, 120, true}, {"the horizontal axis", 300, 120, true},
      {"the vertical axis", 180, 30, true},   {"the vertical axis", 180, 200, true},
      {"the table", 30, 238, true},           {"the button", 410, 238, true},
      {"away from everything", 100, 60, false},
  };
  for (const auto& probe : probes) {
    EXPECT_EQ(InkNear(shown, probe.h, probe.v, 3), probe.ink) << probe.what << " at " << probe.h << ", " << probe.v;
  }
}

// What the window shows of the converted page is what a saved copy reopens with, object by
// object, and each axis shows its label as the old file said.
TEST_F(PreviousFormatWindow, ASavedCopyReopensAsTheWindowShowedIt) {
  std::vector<int> axisLabels;
  for (const ObjectRecord* each = view->GetDocument()->GetSketch()->firstObject; each != nullptr; each = each->next) {
    if (each->objectClass == kAxisClass) axisLabels.push_back(ObjectLabelShown(each));
  }
  EXPECT_EQ(axisLabels, (std::vector<int>{1, 0}));
  ExpectReopensAsRead(view->GetDocument()->Record(), "the old document in its window");
}

// The old document changed as a person changes it (a point put with the Point tool) and saved
// with File > Save: the save asks for a name, offering a new one beside the old file; the old file
// stays as it was, and the saved document reopens with every old object and the new point.
TEST_F(PreviousFormatWindow, ChangedAndSavedItGoesToANewFileAndTheOldOneStays) {
  const std::string oldPath = samples.PathOf("old.fgt");
  const std::vector<std::uint8_t> oldBytes = ReadBytes(oldPath);
  CScribbleDoc* document = view->GetDocument();
  int before = 0;
  for (const ObjectRecord* each = document->GetSketch()->firstObject; each != nullptr; each = each->next) ++before;
  SketchViewDriver driver(program, document);
  driver.ChooseTool(kToolPoint);
  driver.Click({300, 60});
  driver.ChooseTool(kToolTranslateArrow);

  QString offered;
  const QString newPath = QString::fromStdString(samples.PathOf("kept.fgt"));
  program.app.DocManager()->SetFileNamePrompt([&](bool open, const QString& suggested) {
    offered = open ? QString() : suggested;
    return open ? QString() : newPath;
  });
  CMainFrame* frame = program.app.MainFrame();
  frame->show();
  ASSERT_TRUE(ChooseFromMenuBar(frame, frame->CoreItemOfRow(kSaveRow)));
  ASSERT_TRUE(PumpUntil([&] { return !offered.isEmpty(); }));
  PumpEvents(50);
  EXPECT_NE(QFileInfo(offered).absoluteFilePath(), QFileInfo(QString::fromStdString(oldPath)).absoluteFilePath())
      << "the name offered is not the old file's";
  EXPECT_EQ(ReadBytes(oldPath), oldBytes) << "the old file is left as it was";
  EXPECT_FALSE(document->NeedsSave());

  RunShellRow(kShellCloseRow);
  ASSERT_TRUE(PumpUntil([&] { return OpenScribbleDocs().empty(); }));
  CScribbleDoc* reopened = program.app.OpenDocumentFile(newPath);
  ASSERT_NE(reopened, nullptr);
  int after = 0;
  int axes = 0;
  int tables = 0;
  int buttons = 0;
  for (const ObjectRecord* each = reopened->GetSketch()->firstObject; each != nullptr; each = each->next) {
    ++after;
    axes += each->objectClass == kAxisClass ? 1 : 0;
    tables += each->objectClass == kTableClass ? 1 : 0;
    buttons += each->objectClass == kActionButtonClass ? 1 : 0;
  }
  EXPECT_EQ(after, before + 1);
  EXPECT_EQ(axes, 2);
  EXPECT_EQ(tables, 1);
  EXPECT_EQ(buttons, 1);
  EXPECT_FALSE(reopened->NeedsSave()) << "a document of this version opens as itself";
}

}  // namespace
