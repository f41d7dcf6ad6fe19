#include <gtest/gtest.h>

#include <QFileInfo>
#include <QLocalSocket>
#include <unistd.h>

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
  for (const std::string& name : cases) {
    SCOPED_TRACE(name);
    SingleInstance sender(first.instanceName);
    ASSERT_TRUE(sender.ForwardToRunningCopy(QString::fromStdString(name)));
    PumpEvents(60);
    EXPECT_EQ(OpenScribbleDocs().size(), 1u);
  }
  ASSERT_EQ(first.alerts.Alerts().size(), 1u);
  EXPECT_GE(first.alerts.Alerts()[0].code, kFirstFatalResult);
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
