#include "core/files/safe_save.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "core/files/document_file.h"
#include "core/model/documents/documents.h"
#include "platform/services/write_access.h"
#include "tests/support/sample_documents.h"
#include "tests/support/temporary_folder.h"

namespace {

std::string FileText(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

void PutFileText(const std::string& path, const std::string& text) {
  std::ofstream file(path, std::ios::binary);
  file << text;
}

class SafeSaveTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(StreamsInit()); }
  void TearDown() override { StreamsShutdown(); }

  // Writes text through a temporary file beside the target and finishes the save.
  [[nodiscard]] ResultCode Save(const std::string& target, const std::string& text, ResultCode writeResult) {
    char temp[kTempPathSize] = {};
    StreamHandle stream = 0;
    const ResultCode opened = StreamOpenTempWrite(target.c_str(), temp, &stream);
    if (opened != 0) return opened;
    EXPECT_NE(std::string(temp), target);
    EXPECT_EQ(std::filesystem::path(temp).parent_path(), std::filesystem::path(target).parent_path());
    EXPECT_EQ(StreamWrite(stream, text.data(), static_cast<std::uint32_t>(text.size())), 0);
    return FinishSafeSave(stream, temp, target.c_str(), writeResult);
  }

  TemporaryFolder folder_;
};

TEST_F(SafeSaveTest, ASuccessfulSaveReplacesTheTargetAndLeavesNoTemporaryFile) {
  struct Case {
    bool targetExists;
    ResultCode writeResult;
    ResultCode expected;
  };
  const Case cases[] = {{true, 0, 0}, {false, 0, 0}, {true, 5, 5}};  // a notice is kept
  for (const Case& c : cases) {
    TemporaryFolder folder;
    const std::string target = folder.PathOf("sketch.fgt");
    if (c.targetExists) PutFileText(target, "old contents");
    EXPECT_EQ(Save(target, "new contents", c.writeResult), c.expected);
    EXPECT_EQ(FileText(target), "new contents");
    EXPECT_EQ(folder.Listing(), "sketch.fgt");
  }
}

TEST_F(SafeSaveTest, AFailedWriteRemovesTheTemporaryFileAndKeepsTheOldOne) {
  const std::string target = folder_.PathOf("sketch.fgt");
  PutFileText(target, "old contents");
  EXPECT_EQ(Save(target, "half", 24), 24);
  EXPECT_EQ(FileText(target), "old contents");
  EXPECT_EQ(folder_.Listing(), "sketch.fgt");
}

// An ordinary user's answer: a file without the owner's write permission may not be written. Root
// may write it, so the test puts this answer in place of the file system's.
bool OwnerMayWrite(const char* path) {
  const auto permissions = std::filesystem::status(path).permissions();
  return (permissions & std::filesystem::perms::owner_write) != std::filesystem::perms::none;
}

TEST_F(SafeSaveTest, ATargetThatMayNotBeWrittenFailsWith19BeforeAnythingIsWritten) {
  const std::string target = folder_.PathOf("locked.fgt");
  PutFileText(target, "old contents");
  std::filesystem::permissions(target, std::filesystem::perms::owner_read);
  SetWriteAccessCheck(OwnerMayWrite);
  EXPECT_EQ(Save(target, "new contents", 0), 19);
  SetWriteAccessCheck(nullptr);
  EXPECT_EQ(FileText(target), "old contents");
  EXPECT_EQ(folder_.Listing(), "locked.fgt");
}

TEST_F(SafeSaveTest, TheFileSystemDecidesWhetherATargetMayBeWritten) {
  const std::string target = folder_.PathOf("open.fgt");
  PutFileText(target, "old contents");
  EXPECT_TRUE(MayWriteExistingFile(target.c_str()));
  EXPECT_FALSE(MayWriteExistingFile(folder_.PathOf("absent.fgt").c_str()));
}

TEST_F(SafeSaveTest, ATargetInAFolderThatDoesNotExistCannotBeSaved) {
  const std::string target = folder_.PathOf("missing/sketch.fgt");
  EXPECT_TRUE(IsFatalResult(Save(target, "x", 0)));
  EXPECT_EQ(folder_.Listing(), "");
}

// A document saved when no stream is left to write it with: nothing is left beside the old file,
// which stays whole.
TEST_F(SafeSaveTest, ASaveWithoutAStreamLeavesNoTemporaryFile) {
  SampleDocument sample;
  sample.Point(10, 20);
  const std::string target = folder_.PathOf("sketch.fgt");
  PutFileText(target, "old contents");
  std::vector<StreamHandle> taken;
  for (;;) {
    StreamHandle stream = 0;
    if (StreamOpenMemory(16, &stream) != kResultSuccess) break;
    taken.push_back(stream);
  }
  const ResultCode saved = SaveDocumentFile(target.c_str(), sample.document, false);
  for (StreamHandle stream : taken) EXPECT_EQ(StreamFree(stream), kResultSuccess);
  EXPECT_TRUE(IsFatalResult(saved)) << saved;
  EXPECT_EQ(FileText(target), "old contents");
  EXPECT_EQ(folder_.Listing(), "sketch.fgt");
}

// A process that has ended and been reaped: its id names no running process.
pid_t EndedProcess() {
  const pid_t child = fork();
  if (child == 0) _exit(0);
  int status = 0;
  waitpid(child, &status, 0);
  return child;
}

std::string TempName(long process, const char* counter) {
  return "tmp" + std::to_string(process) + "-" + counter + ".tmp";
}

// What a killed save leaves is removed when the document beside it is next opened or saved: only
// files of our own exact naming whose writing process has ended (or is this one), only in the
// document's folder, never a folder; a save another running process still writes keeps its file.
TEST_F(SafeSaveTest, OpeningOrSavingADocumentRemovesTheStaleTemporaryFilesBesideIt) {
  SampleDocument sample;
  sample.Point(10, 20);
  const long ended = EndedProcess();
  const long running = getppid();
  const long own = getpid();
  struct Name {
    std::string name;
    bool stale;
  } const names[] = {
      {TempName(ended, "0001"), true},
      {TempName(ended, "FFFF"), true},
      {TempName(own, "00A0"), true},
      {TempName(running, "0002"), false},
      {"tmpABCD.tmp", false},
      {TempName(ended, "00ab"), false},
      {TempName(ended, "001"), false},
      {"tmp0" + std::to_string(ended) + "-0001.tmp", false},
      {TempName(ended, "0001") + ".fgt", false},
      {"my" + TempName(ended, "0001"), false},
      {"tmp-0001.tmp", false},
  };
  for (const bool open : {true, false}) {
    TemporaryFolder folder;
    const std::string target = folder.PathOf("sketch.fgt");
    ASSERT_EQ(SaveDocumentFile(target.c_str(), sample.document, false), kResultSuccess);
    std::vector<std::string> expected = {"sketch.fgt"};
    for (const Name& each : names) {
      PutFileText(folder.PathOf(each.name), "left by a save");
      if (!each.stale) expected.push_back(each.name);
    }
    // A folder of the same naming, and a stale file one folder down, are not beside the document.
    const std::string inner = TempName(ended, "0003");
    std::filesystem::create_directory(folder.PathOf(inner));
    PutFileText(folder.PathOf(inner + "/" + TempName(ended, "0004")), "elsewhere");
    expected.push_back(inner);
    if (open) {
      DocumentRecord* document = nullptr;
      bool copy = false;
      ASSERT_EQ(OpenDocumentFile(target.c_str(), &document, &copy, nullptr, nullptr), kResultSuccess);
      FreeDocumentRecord(document);
    } else {
      ASSERT_EQ(SaveDocumentFile(target.c_str(), sample.document, false), kResultSuccess);
    }
    std::vector<std::string> listed;
    for (const auto& entry : std::filesystem::directory_iterator(folder.PathOf(""))) {
      listed.push_back(entry.path().filename().string());
    }
    std::sort(listed.begin(), listed.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(listed, expected) << (open ? "open" : "save");
    EXPECT_TRUE(std::filesystem::exists(folder.PathOf(inner + "/" + TempName(ended, "0004"))));
  }
}

// A child process saves a document over an older one and is killed at a random moment of its
// save, 50 times: the target is always the old file or the new one, whole, and the next save
// leaves nothing beside it.
TEST_F(SafeSaveTest, ASaveKilledAtAnyMomentLeavesTheOldOrTheNewFileWhole) {
  SampleDocument older;
  older.BuildMidpointChain(20);
  SampleDocument newer;
  newer.BuildMidpointChain(4000);
  TemporaryFolder folder;
  const std::string target = folder.PathOf("sketch.fgt");
  ASSERT_EQ(SaveDocumentFile(target.c_str(), newer.document, false), kResultSuccess);
  const std::string newText = FileText(target);
  ASSERT_EQ(SaveDocumentFile(target.c_str(), older.document, false), kResultSuccess);
  const std::string oldText = FileText(target);
  ASSERT_NE(oldText, newText);

  const auto saveInChild = [&] {
    const pid_t child = fork();
    if (child == 0) _exit(SaveDocumentFile(target.c_str(), newer.document, false) == kResultSuccess ? 0 : 1);
    return child;
  };
  // How long a whole save takes from the fork on, so that the kills spread over all of it.
  const auto started = std::chrono::steady_clock::now();
  const pid_t timed = saveInChild();
  int status = 0;
  ASSERT_EQ(waitpid(timed, &status, 0), timed);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  const auto whole = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - started);
  ASSERT_EQ(FileText(target), newText);

  std::mt19937 random(1219);
  std::uniform_int_distribution<std::int64_t> moment(0, whole.count() * 11 / 10);
  bool killedMidSave = false;
  ASSERT_EQ(SaveDocumentFile(target.c_str(), older.document, false), kResultSuccess);
  for (int kill = 0; kill < 50; ++kill) {
    const pid_t child = saveInChild();
    std::this_thread::sleep_for(std::chrono::microseconds(moment(random)));
    ::kill(child, SIGKILL);
    ASSERT_EQ(waitpid(child, &status, 0), child);
    const std::string found = FileText(target);
    EXPECT_TRUE(found == oldText || found == newText) << "kill " << kill << ": " << found.size() << " bytes";
    killedMidSave = killedMidSave || folder.Listing() != "sketch.fgt";
    ASSERT_EQ(SaveDocumentFile(target.c_str(), older.document, false), kResultSuccess);
    EXPECT_EQ(FileText(target), oldText);
    EXPECT_EQ(folder.Listing(), "sketch.fgt") << "kill " << kill;
  }
  EXPECT_TRUE(killedMidSave) << "no kill came while a temporary file stood";
}

}  // namespace
