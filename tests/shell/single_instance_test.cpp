#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QDialog>
#include <QFileInfo>
#include <QLocalSocket>
#include <filesystem>
#include <thread>

#include "shell/app/main_frame.h"
#include "shell/app/single_instance.h"
#include "shell/document/scribble_doc.h"
#include "tests/shell/sample_files.h"
#include "tests/shell/shell_fixture.h"

namespace {

bool IsOpen(const std::string& path) {
  for (CScribbleDoc* document : OpenScribbleDocs()) {
    if (QFileInfo(document->PathName()) == QFileInfo(QString::fromStdString(path))) return true;
  }
  return false;
}

TEST(SingleInstance, ASecondCopyForwardsItsFileToTheFirstAndEnds) {
  RunningProgram first;
  ASSERT_EQ(first.Start(), CFGTApp::StartResult::kStarted);
  first.app.MainFrame()->showMinimized();
  const std::string path = first.folder.PathOf("forwarded.fgt");
  WriteSketchFile(path);

  // The second copy runs in the same process here; its socket name is the first one's.
  CFGTApp second;
  CFGTApp::Options options{first.instanceName, true};
  EXPECT_EQ(second.InitInstance({"-pref", first.folder.PathOf("second.dat"), path}, options),
            CFGTApp::StartResult::kForwarded);
  EXPECT_EQ(second.MainFrame(), nullptr);
  EXPECT_TRUE(PumpUntil([&] { return IsOpen(path); }));
  EXPECT_TRUE(PumpUntil([&] { return !first.app.MainFrame()->isMinimized(); }));
  EXPECT_EQ(OpenScribbleDocs().size(), 2u);
}

// A file manager hands several documents at once, to a new copy or to the running one.
TEST(SingleInstance, EveryFileOfTheCommandLineOpensInTheFirstCopyAndTheRunningOne) {
  RunningProgram first;
  std::vector<std::string> started;
  for (const char* name : {"a.fgt", "b.fgt", "c.fgt"}) {
    started.push_back(first.folder.PathOf(name));
    WriteSketchFile(started.back());
  }
  const std::string notDocument = first.folder.PathOf("notes.txt");
  WriteBytes(notDocument, {'h', 'i'});
  ASSERT_EQ(first.Start({started[0], started[1], notDocument, started[2]}), CFGTApp::StartResult::kStarted);
  EXPECT_TRUE(PumpUntil([&] { return IsOpen(started[1]) && IsOpen(started[2]); }, 3000));
  EXPECT_TRUE(IsOpen(started[0]));
  EXPECT_EQ(OpenScribbleDocs().size(), 3u);  // the text file is refused like one opened by hand

  std::vector<std::string> handed;
  for (const char* name : {"d.fgt", "e.fgt"}) {
    handed.push_back(first.folder.PathOf(name));
    WriteSketchFile(handed.back());
  }
  CFGTApp second;
  CFGTApp::Options options{first.instanceName, true};
  EXPECT_EQ(second.InitInstance({"-pref", first.folder.PathOf("second.dat"), handed[0], handed[1]}, options),
            CFGTApp::StartResult::kForwarded);
  EXPECT_TRUE(PumpUntil([&] { return IsOpen(handed[0]) && IsOpen(handed[1]); }, 3000));
  EXPECT_EQ(OpenScribbleDocs().size(), 5u);
}

TEST(SingleInstance, AForwardedNameIsCheckedLikeOneOpenedByHand) {
  RunningProgram first;
  ASSERT_EQ(first.Start(), CFGTApp::StartResult::kStarted);
  const std::string notDocument = first.folder.PathOf("notes.txt");
  WriteBytes(notDocument, {'h', 'i'});
  const std::string damaged = first.folder.PathOf("damaged.fgt");
  WriteBytes(damaged, {'F', 'G', 'T', '4', 0});
  const std::string cases[] = {
      notDocument,                          // not one of the program's kinds
      "relative/name.fgt",                  // not a full path
      first.folder.PathOf("absent.fgt"),    // not there
      first.folder.Path().string(),         // a folder
      damaged,                              // read, refused by the reader, with its alert
  };
  // Each refusal says why and names the file, as the opening of a name chosen by hand does.
  const ResultCode reasons[] = {kNotADocument, kStreamFileNotFound, kStreamFileNotFound, kStreamInvalidName};
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const std::string& name = cases[i];
    SCOPED_TRACE(name);
    SingleInstance sender(first.instanceName);
    ASSERT_TRUE(sender.ForwardToRunningCopy(QString::fromStdString(name)));
    ASSERT_TRUE(PumpUntil([&] { return first.alerts.Alerts().size() == i + 1; }));
    EXPECT_EQ(OpenScribbleDocs().size(), 1u);
    const RecordedAlert& alert = first.alerts.Alerts().back();
    if (i < std::size(reasons)) EXPECT_EQ(alert.code, reasons[i]);
    else EXPECT_GE(alert.code, kFirstFatalResult);
    EXPECT_NE(alert.text.find(QFileInfo(QString::fromStdString(name)).fileName().toStdString()), std::string::npos)
        << alert.text;
  }
}

// Names travel with their lengths: any byte may stand in a name, a line end among them, and no
// name reads as a second record.
TEST(SingleInstance, AHandOverCarriesEveryNameWholeAndReadsNoMoreThanWasSent) {
  const QStringList names{QStringLiteral("/home/ann/two\nlines.fgt"), QStringLiteral("/tmp/a.fgt\nopen /tmp/b.fgt\nactivate"),
                          QStringLiteral("/tmp/colon:and 12:digits.fgt"), QString::fromUtf8("/tmp/\xc3\xa9t\xc3\xa9.fgt")};
  const QByteArray message = SingleInstance::HandOverMessage(names, true);
  const SingleInstance::HandOver read = SingleInstance::ReadHandOver(message);
  EXPECT_EQ(read.fileNames, names);
  EXPECT_TRUE(read.activate);
  EXPECT_FALSE(SingleInstance::ReadHandOver(SingleInstance::HandOverMessage(names, false)).activate);
  // Damaged or foreign messages are read up to their first record that cannot be read.
  const struct {
    QByteArray message;
    QStringList names;
    bool activate;
  } cases[] = {
      {"open /tmp/a.fgt\nactivate\n", {}, false},  // a bare name is no record
      {"open 5:/a.fgactivate\n", {}, false},        // too short for its length
      {"open 2:/a\nopen 99:/b\nactivate\n", {QStringLiteral("/a")}, false},
      {"open 9999999999:/a\n", {}, false},
      {"open -1:/a\n", {}, false},
      {"open :\n", {}, false},
      {"open 0:\nactivate\n", {QString()}, true},
      {"activate\nopen 2:/a\n", {QStringLiteral("/a")}, true},
      {"", {}, false},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.message.toStdString());
    const SingleInstance::HandOver each = SingleInstance::ReadHandOver(test.message);
    EXPECT_EQ(each.fileNames, test.names);
    EXPECT_EQ(each.activate, test.activate);
  }
}

TEST(SingleInstance, ANameHoldingALineEndOpensAndANameCannotCarryASecondCommand) {
  RunningProgram first;
  ASSERT_EQ(first.Start(), CFGTApp::StartResult::kStarted);
  const std::string twoLines = first.folder.PathOf("two\nlines.fgt");
  WriteSketchFile(twoLines);
  const std::string other = first.folder.PathOf("other.fgt");
  WriteSketchFile(other);
  {
    SingleInstance sender(first.instanceName);
    ASSERT_TRUE(sender.ForwardToRunningCopy(QString::fromStdString(twoLines)));
  }
  EXPECT_TRUE(PumpUntil([&] { return IsOpen(twoLines); }));
  EXPECT_TRUE(first.alerts.Alerts().empty());
  // A name that holds a second record is one name, of no file: it is refused and says so.
  const std::string smuggled = first.folder.PathOf("absent.fgt") + "\nopen " + other;
  {
    SingleInstance sender(first.instanceName);
    ASSERT_TRUE(sender.ForwardToRunningCopy(QString::fromStdString(smuggled)));
  }
  EXPECT_TRUE(PumpUntil([&] { return first.alerts.Alerts().size() == 1; }));
  PumpEvents(60);
  EXPECT_FALSE(IsOpen(other));
  EXPECT_EQ(OpenScribbleDocs().size(), 2u);
}

// While the running copy shows a modal window it says so, comes to the front and keeps no file,
// so that the new copy can ask whether to run a copy of its own. The new copy runs in a thread of
// its own here: the running one answers from its event loop.
TEST(SingleInstance, ARunningCopyInAModalWindowSaysSoAndTakesNoFileUnlessTold) {
  RunningProgram first;
  ASSERT_EQ(first.Start(), CFGTApp::StartResult::kStarted);
  const std::string path = first.folder.PathOf("waiting.fgt");
  WriteSketchFile(path);
  const auto handOver = [&](bool evenWhenModal) {
    SingleInstance::RunningCopy found = SingleInstance::RunningCopy::kNone;
    bool done = false;
    std::thread later([&] {
      SingleInstance sender(first.instanceName);
      found = sender.ForwardToRunningCopy({QString::fromStdString(path)}, evenWhenModal, 2000);
      done = true;
    });
    PumpUntil([&] { return done; }, 3000);
    later.join();
    return found;
  };
  QDialog modal(first.app.MainFrame());
  modal.setModal(true);
  modal.show();
  ASSERT_EQ(QApplication::activeModalWidget(), &modal);
  EXPECT_EQ(handOver(false), SingleInstance::RunningCopy::kModal);
  PumpEvents(100);
  EXPECT_FALSE(IsOpen(path));
  // Told to hand over anyway (No to the question), the file waits for the window to close.
  EXPECT_EQ(handOver(true), SingleInstance::RunningCopy::kReady);
  PumpEvents(150);
  EXPECT_FALSE(IsOpen(path));
  modal.close();
  EXPECT_TRUE(PumpUntil([&] { return IsOpen(path); }));
  EXPECT_EQ(handOver(false), SingleInstance::RunningCopy::kReady);
}

// A maximized window brought back from the task bar by a later copy stays maximized.
TEST(SingleInstance, TheRunningCopyKeepsItsWindowMaximizedWhenALaterCopyHandsOver) {
  RunningProgram first;
  ASSERT_EQ(first.Start(), CFGTApp::StartResult::kStarted);
  CMainFrame* frame = first.app.MainFrame();
  frame->showMaximized();
  PumpEvents(30);
  const std::string path = first.folder.PathOf("desktop.fgt");
  WriteSketchFile(path);
  for (bool minimized : {false, true}) {
    SCOPED_TRACE(minimized);
    if (minimized) frame->showMinimized();
    SingleInstance sender(first.instanceName);
    ASSERT_TRUE(sender.ForwardToRunningCopy(QString::fromStdString(path)));
    EXPECT_TRUE(PumpUntil([&] { return IsOpen(path) && !frame->isMinimized(); }));
    EXPECT_TRUE(frame->isMaximized());
  }
}

// A desktop hands several files; those that fail say why, and the rest open.
TEST(SingleInstance, SeveralFilesOpenWhenTheFirstOnesFail) {
  RunningProgram first;
  const std::string fifo = first.folder.PathOf("pipe.fgt");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  std::filesystem::create_directory(first.folder.PathOf("folder.fgt"));
  const std::string good = first.folder.PathOf("good.fgt");
  const std::string later = first.folder.PathOf("later.fgt");
  WriteSketchFile(good);
  WriteSketchFile(later);
  ASSERT_EQ(first.Start({first.folder.PathOf("missing.fgt"), first.folder.PathOf("folder.fgt"), fifo, good, later}),
            CFGTApp::StartResult::kStarted);
  EXPECT_TRUE(PumpUntil([&] { return IsOpen(later); }));
  EXPECT_TRUE(IsOpen(good));
  EXPECT_EQ(OpenScribbleDocs().size(), 2u);
  std::vector<ResultCode> codes;
  for (const RecordedAlert& alert : first.alerts.Alerts()) codes.push_back(alert.code);
  EXPECT_EQ(codes, (std::vector<ResultCode>{kStreamFileNotFound, kStreamInvalidName, kNotADocument}));
}

TEST(SingleInstance, AStartEndsWhenNoneOfItsFilesOpens) {
  RunningProgram first;
  std::filesystem::create_directory(first.folder.PathOf("folder.fgt"));
  EXPECT_EQ(first.Start({first.folder.PathOf("missing.fgt"), first.folder.PathOf("folder.fgt")}),
            CFGTApp::StartResult::kFailed);
  EXPECT_EQ(first.alerts.Alerts().size(), 2u);
  EXPECT_EQ(first.app.MainFrame(), nullptr);
}

TEST(SingleInstance, TheSocketIsTheUsersAlone) {
  RunningProgram first;
  ASSERT_EQ(first.Start(), CFGTApp::StartResult::kStarted);
  QLocalSocket socket;
  socket.connectToServer(first.instanceName);
  ASSERT_TRUE(socket.waitForConnected(1000));
  // The other end is this user's process, and the socket file admits no one else.
  EXPECT_EQ(PeerUserId(socket.socketDescriptor()), static_cast<long>(getuid()));
  const QFileInfo file(socket.fullServerName());
  ASSERT_TRUE(file.exists());
  EXPECT_EQ(file.permissions() & (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther), 0);
}

// Files handed over while a message is up wait until it closes: their own messages come one at a
// time, never over each other.
TEST(SingleInstance, FilesForwardedWhileAMessageIsUpOpenOneAfterTheOther) {
  RunningProgram first;
  ASSERT_EQ(first.Start(), CFGTApp::StartResult::kStarted);
  const std::vector<std::uint8_t> good = WriteSketchFile(first.folder.PathOf("good.fgt"));
  // Half a document opens with a notice, and so shows a message.
  const std::vector<std::uint8_t> cut(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(good.size() / 2));
  std::vector<std::string> paths;
  for (const char* name : {"one.fgt", "two.fgt", "three.fgt"}) {
    paths.push_back(first.folder.PathOf(name));
    WriteBytes(paths.back(), cut);
  }
  std::size_t sent = 1;
  // While each message is up, the next copy hands its file over.
  first.alerts.whileShown = [&] {
    if (sent < paths.size()) {
      SingleInstance sender(first.instanceName);
      EXPECT_TRUE(sender.ForwardToRunningCopy(QString::fromStdString(paths[sent++])));
    }
    PumpEvents(80);
  };
  {
    SingleInstance sender(first.instanceName);
    ASSERT_TRUE(sender.ForwardToRunningCopy(QString::fromStdString(paths[0])));
  }
  EXPECT_TRUE(PumpUntil([&] { return OpenScribbleDocs().size() == 4; }, 3000));
  first.alerts.whileShown = nullptr;
  EXPECT_EQ(first.alerts.Alerts().size(), 3u);
  EXPECT_EQ(first.alerts.MostShownAtOnce(), 1);
}

}  // namespace
