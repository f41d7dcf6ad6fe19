#include <gtest/gtest.h>

#include <QFileInfo>
#include <QUrl>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/files/web_page_export.h"
#include "core/model/objects/construction_tables.h"
#include "core/model/sketch/current_sketch.h"
#include "core/services/alerts.h"
#include "platform/services/links.h"
#include "shell/document/scribble_doc.h"
#include "shell/app/shell_rows.h"
#include "shell/app/main_frame.h"
#include "tests/shell/shell_fixture.h"
#include "tests/support/program_constructions.h"
#include "tests/support/web_page_reader.h"

namespace {

std::vector<std::string>* OpenedUrls = nullptr;
bool RecordUrl(const char* url) {
  OpenedUrls->push_back(url);
  return true;
}
bool NoDocument(const char*) { return false; }
constexpr LinkOpeners kRecording{RecordUrl, NoDocument, NoDocument};

std::string FileText(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// Save As with a page name writes the web page beside the document's own file, which stays the
// document's: the title, the path and the next plain save are unchanged.
TEST(WebPageSave, SaveAsAPageExportsTheSketchAndLeavesTheDocumentItsOwn) {
  RunningProgram program;
  ASSERT_EQ(program.Start(), CFGTApp::StartResult::kStarted);
  CScribbleDoc* document = OpenScribbleDocs().front();
  {
    CurrentSketchScope scope(document->GetSketch());
    ObjectRecord* a = ProgramFreePoint(40, 40);
    ObjectRecord* b = ProgramFreePoint(200, 90);
    ProgramConstruct(SegmentThroughTwoPointsConstruction, {a, b});
  }
  const QString title = document->Title();
  std::vector<std::string> opened;
  OpenedUrls = &opened;
  const LinkOpeners* previous = SetLinkOpeners(&kRecording);

  // Without the applet's archive beside the page: the warning, and no offer to show it.
  const std::string page = program.folder.PathOf("sketch.htm");
  program.saveNames.push_back(QString::fromStdString(page));
  ASSERT_TRUE(RunShellRow(kShellSaveAsRow));
  ASSERT_EQ(program.alerts.Alerts().size(), 1u);
  EXPECT_EQ(program.alerts.Alerts()[0].code, kResultWebPageWrittenNoApplet);
  const WebPage written = ReadWebPage(FileText(page));
  EXPECT_TRUE(written.wellFormed) << written.problem;
  EXPECT_EQ(written.title, "sketch");
  ASSERT_EQ(written.entries.size(), 3u);
  EXPECT_EQ(written.entries[2].word, "Segment");
  EXPECT_EQ(document->Title(), title);
  EXPECT_TRUE(document->PathName().isEmpty());
  EXPECT_EQ(document->Kind(), SaveKind::kNative);

  // With it: the question, and Yes shows the page in the browser.
  std::filesystem::create_directories(program.folder.Path() / "fgl");
  std::ofstream(program.folder.PathOf("fgl/fgl4.jar")) << "applet";
  program.alerts.Clear();
  program.alerts.Press(kAlertButtonYes);
  program.saveNames.push_back(QString::fromStdString(page));
  ASSERT_TRUE(RunShellRow(kShellSaveAsRow));
  ASSERT_EQ(program.alerts.Alerts().size(), 1u);
  EXPECT_EQ(program.alerts.Alerts()[0].code, kResultWebPageWritten);
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0], QUrl::fromLocalFile(QFileInfo(QString::fromStdString(page)).absoluteFilePath())
                           .toEncoded()
                           .toStdString());

  // The File menu's Save As HTML starts at the page kind; the document stays native.
  const std::string other = program.folder.PathOf("other.htm");
  program.alerts.Clear();
  program.alerts.Press(kAlertButtonNo);
  program.saveNames.push_back(QString::fromStdString(other));
  ASSERT_TRUE(RunShellRow(kShellSaveAsWebPageRow));
  EXPECT_TRUE(ReadWebPage(FileText(other)).wellFormed);
  EXPECT_EQ(document->Kind(), SaveKind::kNative);
  EXPECT_TRUE(document->PathName().isEmpty());
  EXPECT_EQ(opened.size(), 1u);
  SetLinkOpeners(previous);
  OpenedUrls = nullptr;
}

}  // namespace
