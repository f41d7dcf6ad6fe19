#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <QFileInfo>
#include <QMdiArea>

#include "core/files/document_file.h"
#include "core/files/sketch_stream_tags.h"
#include "core/files/streams.h"
#include "core/startup/core_startup.h"
#include "core/model/documents/documents.h"
#include "core/model/sketch/sketch_record.h"
#include "core/services/alerts.h"
#include "shell/app/main_frame.h"
#include "shell/document/scribble_doc.h"
#include "shell/framework/command_ids.h"
#include "tests/shell/sample_files.h"
#include "tests/shell/shell_fixture.h"
#include "tests/support/sample_documents.h"

namespace {

int WindowCount(RunningProgram& program) {
  return static_cast<int>(program.app.MainFrame()->MdiArea()->subWindowList().size());
}

CScribbleDoc* OnlyDocumentWithPath(const QString& path) {
  for (CScribbleDoc* document : OpenScribbleDocs()) {
    if (QFileInfo(document->PathName()) == QFileInfo(path)) return document;
  }
  return nullptr;
}

// What the reader answers for the bytes, read straight through a memory stream.
[[nodiscard]] ResultCode ReaderCode(const std::vector<std::uint8_t>& bytes) {
  LoadedDocument loaded(bytes);
  return loaded.result;
}

struct DamagedCase {
  const char* name;
  std::vector<std::uint8_t> (*make)(const std::vector<std::uint8_t>& good);
};

TEST(OpeningDocuments, DamagedFilesGiveTheReadersCodeThroughTheAlertAndLeaveNoWindow) {
  TemporaryFolder samples;
  const std::vector<std::uint8_t> good = WriteSketchFile(samples.PathOf("good.fgt"));
  const DamagedCase cases[] = {
      {"empty", [](const std::vector<std::uint8_t>&) { return std::vector<std::uint8_t>{}; }},
      {"foreign magic", [](const std::vector<std::uint8_t>& g) {
         auto bytes = g;
         bytes[0] = 'X';
         return bytes;
       }},
      {"cut after the header", [](const std::vector<std::uint8_t>& g) {
         return std::vector<std::uint8_t>(g.begin(), g.begin() + 40);
       }},
      {"handheld name, damaged", [](const std::vector<std::uint8_t>& g) {
         auto bytes = g;
         bytes[5] ^= 0x7F;
         return bytes;
       }},
  };
  std::vector<ResultCode> expected;
  for (const DamagedCase& test : cases) expected.push_back(ReaderCode(test.make(good)));

  RunningProgram program;
  ASSERT_EQ(program.Start(), CFGTApp::StartResult::kStarted);
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].name);
    ASSERT_GE(expected[i], kFirstFatalResult) << "the case must damage the file beyond a notice";
    const std::string path = program.folder.PathOf(std::string("damaged") + std::to_string(i) +
                                                   (i + 1 == std::size(cases) ? ".fg4" : ".fgt"));
    WriteBytes(path, cases[i].make(good));
    program.alerts.Clear();
    const int windows = WindowCount(program);
    EXPECT_EQ(program.app.OpenDocumentFile(QString::fromStdString(path)), nullptr);
    ASSERT_EQ(program.alerts.Alerts().size(), 1u);
    EXPECT_EQ(program.alerts.Alerts()[0].code, expected[i]);
    EXPECT_EQ(WindowCount(program), windows);
    EXPECT_EQ(OnlyDocumentWithPath(QString::fromStdString(path)), nullptr);
  }
  // A file that is not there at all: the stream layer's code, no window either.
  program.alerts.Clear();
  EXPECT_EQ(program.app.OpenDocumentFile(QString::fromStdString(program.folder.PathOf("missing.fgt"))), nullptr);
  ASSERT_EQ(program.alerts.Alerts().size(), 1u);
  EXPECT_GE(program.alerts.Alerts()[0].code, kFirstFatalResult);
  EXPECT_EQ(WindowCount(program), 1);
}

TEST(OpeningDocuments, AFileReadWithANoticeOpensAsAModifiedCopyUnderANewName) {
  TemporaryFolder samples;
  const std::vector<std::uint8_t> good = WriteSketchFile(samples.PathOf("good.fgt"));
  const std::vector<std::uint8_t> cut(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(good.size() / 2));
  const ResultCode notice = ReaderCode(cut);
  ASSERT_GT(notice, 0);
  ASSERT_LT(notice, kFirstFatalResult);
  RunningProgram program;
  ASSERT_EQ(program.Start(), CFGTApp::StartResult::kStarted);
  const std::string path = program.folder.PathOf("cut.fgt");
  WriteBytes(path, cut);
  CScribbleDoc* document = program.app.OpenDocumentFile(QString::fromStdString(path));
  ASSERT_NE(document, nullptr);
  ASSERT_EQ(program.alerts.Alerts().size(), 1u);
  EXPECT_EQ(program.alerts.Alerts()[0].code, notice);
  EXPECT_TRUE(document->IsModified());
  EXPECT_NE(QFileInfo(document->PathName()), QFileInfo(QString::fromStdString(path)));
  EXPECT_EQ(QFileInfo(document->PathName()).absolutePath(), QFileInfo(QString::fromStdString(path)).absolutePath());
  EXPECT_EQ(WindowCount(program), 2);
  // Saving asks for a name: the damaged original is never written over.
  program.saveNames.push_back(QString());
  program.app.MainFrame()->DispatchCommand(kIdFileSave);
  EXPECT_EQ(ReadBytes(path), cut);
}

TEST(OpeningDocuments, ANativeSaveThenReopenGivesTheSameDocument) {
  TemporaryFolder samples;
  const std::string original = samples.PathOf("sketch.fgt");
  const std::vector<std::uint8_t> written = WriteSketchFile(original);
  RunningProgram program;
  ASSERT_EQ(program.Start({original}), CFGTApp::StartResult::kStarted);
  CScribbleDoc* document = OnlyDocumentWithPath(QString::fromStdString(original));
  ASSERT_NE(document, nullptr);
  EXPECT_EQ(document->Title(), QStringLiteral("sketch.fgt"));
  EXPECT_FALSE(document->NeedsSave());

  const QString copy = QString::fromStdString(program.folder.PathOf("copy.fgt"));
  program.saveNames.push_back(copy);
  ASSERT_TRUE(program.app.MainFrame()->DispatchCommand(kIdFileSaveAs));
  EXPECT_EQ(QFileInfo(document->PathName()), QFileInfo(copy));
  EXPECT_EQ(document->Title(), QStringLiteral("copy.fgt"));
  const std::vector<std::uint8_t> saved = ReadBytes(copy.toStdString());
  EXPECT_EQ(saved, written);

  // Opened again in a program of its own: the same bytes come back out.
  program.app.ExitInstance();
  RunningProgram again;
  ASSERT_EQ(again.Start({copy.toStdString()}), CFGTApp::StartResult::kStarted);
  CScribbleDoc* reopened = OnlyDocumentWithPath(copy);
  ASSERT_NE(reopened, nullptr);
  ResultCode result = 0;
  EXPECT_EQ(DocumentBytes(reopened->Record(), false, &result), written);
  EXPECT_EQ(result, 0);
  EXPECT_TRUE(again.alerts.Alerts().empty());
}

TEST(OpeningDocuments, AHandheldSaveWritesTheHandheldFormAndTellsItsNotice) {
  RunningProgram program;
  ASSERT_EQ(program.Start(), CFGTApp::StartResult::kStarted);
  CScribbleDoc* document = OpenScribbleDocs().front();
  const QString path = QString::fromStdString(program.folder.PathOf("small.fg4"));
  program.saveNames.push_back(path);
  ASSERT_TRUE(program.app.MainFrame()->DispatchCommand(kIdFileSave));
  EXPECT_EQ(document->Kind(), SaveKind::kHandheld);
  ASSERT_EQ(program.alerts.Alerts().size(), 1u);
  EXPECT_EQ(program.alerts.Alerts()[0].code, 8);
  ResultCode result = 0;
  EXPECT_EQ(ReadBytes(path.toStdString()), DocumentBytes(document->Record(), true, &result));
}

TEST(OpeningDocuments, OpeningAnOpenFileActivatesItsWindow) {
  TemporaryFolder samples;
  const std::string path = samples.PathOf("twice.fgt");
  WriteSketchFile(path);
  RunningProgram program;
  ASSERT_EQ(program.Start({path}), CFGTApp::StartResult::kStarted);
  CScribbleDoc* first = OnlyDocumentWithPath(QString::fromStdString(path));
  EXPECT_EQ(program.app.OpenDocumentFile(QString::fromStdString(path)), first);
  EXPECT_EQ(OpenScribbleDocs().size(), 1u);
}

struct CloseCase {
  const char* name;
  std::vector<SaveAnswer> answers;
  bool giveName;
  bool windowStays;
  bool fileWritten;
};

TEST(ClosingDocuments, AModifiedDocumentAsksToSaveWhenItsWindowCloses) {
  const CloseCase cases[] = {
      {"cancel keeps the window", {SaveAnswer::kCancel}, false, true, false},
      {"no closes without saving", {SaveAnswer::kNo}, false, false, false},
      {"yes saves under the name given", {SaveAnswer::kYes}, true, false, true},
      {"yes, then the save dialog cancelled, keeps the window", {SaveAnswer::kYes}, false, true, false},
  };
  for (const CloseCase& test : cases) {
    SCOPED_TRACE(test.name);
    RunningProgram program;
    ASSERT_EQ(program.Start(), CFGTApp::StartResult::kStarted);
    CScribbleDoc* document = OpenScribbleDocs().front();
    SetDocumentModified(document->Record(), 1);
    const std::string target = program.folder.PathOf("closing.fgt");
    for (SaveAnswer answer : test.answers) program.saveAnswers.push_back(answer);
    if (test.giveName) program.saveNames.push_back(QString::fromStdString(target));
    ASSERT_TRUE(program.app.MainFrame()->DispatchCommand(kIdFileClose));
    PumpEvents(20);
    EXPECT_EQ(program.saveQuestions.size(), 1u);
    EXPECT_EQ(WindowCount(program), test.windowStays ? 1 : 0);
    EXPECT_EQ(QFileInfo::exists(QString::fromStdString(target)), test.fileWritten);
  }
}

TEST(ClosingDocuments, AnUnmodifiedDocumentClosesWithoutAsking) {
  RunningProgram program;
  ASSERT_EQ(program.Start(), CFGTApp::StartResult::kStarted);
  ASSERT_TRUE(program.app.MainFrame()->DispatchCommand(kIdFileClose));
  PumpEvents(20);
  EXPECT_TRUE(program.saveQuestions.empty());
  EXPECT_EQ(WindowCount(program), 0);
}

}  // namespace

namespace {

// The program links the files and the start-up together, each with a build stamp of its own:
// every page a saved document holds names the edition that wrote it, which tells a reader the
// platform of its texts, and the start-up still finds the program's own stamp in the resources.
TEST(ProgramBuildStamps, ASavedPageNamesTheEditionThatWroteIt) {
  TemporaryFolder samples;
  const std::vector<std::uint8_t> bytes = WriteSketchFile(samples.PathOf("stamped.fgt"));
  const std::string expected = "FGT4_W_0534/Jun 30 2003";
  int stamps = 0;
  for (const ChunkAt& chunk : ListChunks(bytes, 4)) {
    if (chunk.tag != kTagBuildStamp) continue;
    ++stamps;
    ASSERT_GE(chunk.length, expected.size());
    const std::string stored(reinterpret_cast<const char*>(bytes.data()) + chunk.offset + 8, expected.size());
    EXPECT_EQ(stored, expected);
  }
  EXPECT_EQ(stamps, 1);
  EXPECT_STREQ(kProgramBuildStamp, "Win_0534_");
}

}  // namespace
