#include "core/files/safe_save.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include <vector>

#include "core/files/document_file.h"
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
  ResultCode Save(const std::string& target, const std::string& text, ResultCode writeResult) {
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
  for (StreamHandle stream : taken) StreamFree(stream);
  EXPECT_TRUE(IsFatalResult(saved)) << saved;
  EXPECT_EQ(FileText(target), "old contents");
  EXPECT_EQ(folder_.Listing(), "sketch.fgt");
}

}  // namespace
