#include "core/files/chunks.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "core/foundation/memory.h"
#include "tests/support/failing_allocator.h"
#include "tests/support/temporary_folder.h"

namespace {

std::vector<std::uint8_t> Pattern(std::size_t length) {
  std::vector<std::uint8_t> bytes(length);
  for (std::size_t at = 0; at < length; ++at) bytes[at] = static_cast<std::uint8_t>(0x41 + at % 23);
  return bytes;
}

class ChunkTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(StreamsInit()); }
  void TearDown() override { StreamsShutdown(); }

  // A fresh stream of either kind; file streams live in the test's folder.
  StreamHandle Open(bool file) {
    StreamHandle handle = 0;
    if (file) {
      const std::string path = folder_.PathOf("chunks" + std::to_string(++files_) + ".bin");
      EXPECT_EQ(StreamOpenWrite(path.c_str(), &handle), 0);
    } else {
      EXPECT_EQ(StreamOpenMemory(0, &handle), 0);
    }
    return handle;
  }

  // A stream holding exactly these bytes, positioned at 0.
  StreamHandle OpenHolding(bool file, const std::vector<std::uint8_t>& bytes) {
    const StreamHandle handle = Open(file);
    if (!bytes.empty()) {
      EXPECT_EQ(StreamWrite(handle, bytes.data(), static_cast<std::uint32_t>(bytes.size())), 0);
    }
    EXPECT_EQ(StreamSeek(handle, 0, 0), 0);
    return handle;
  }

  // Whatever the stream went through: its sticky error is the tests' business, not the disposal's.
  // A memory stream keeps its slot after the close and a file's goes with it, so only the first
  // one's freeing answers success.
  void Dispose(StreamHandle handle) {
    (void)StreamClose(handle, nullptr);
    (void)StreamFree(handle);
  }

  TemporaryFolder folder_;
  int files_ = 0;
};

std::vector<std::uint8_t> Header(std::uint32_t length, std::uint32_t tag) {
  return {static_cast<std::uint8_t>(length),       static_cast<std::uint8_t>(length >> 8),
          static_cast<std::uint8_t>(length >> 16), static_cast<std::uint8_t>(length >> 24),
          static_cast<std::uint8_t>(tag),          static_cast<std::uint8_t>(tag >> 8),
          static_cast<std::uint8_t>(tag >> 16),    static_cast<std::uint8_t>(tag >> 24)};
}

TEST_F(ChunkTest, ChunksRoundTripWithAPadByteAfterOddDataOnFilesOnly) {
  struct Case {
    std::uint32_t length;
    std::uint32_t fileBytes;
    std::uint32_t memoryBytes;
  };
  const Case cases[] = {{0, 8, 8}, {1, 10, 9}, {3, 12, 11}, {4, 12, 12}, {255, 264, 263}, {5001, 5010, 5009}};
  for (bool file : {false, true}) {
    const StreamHandle stream = Open(file);
    std::uint32_t expectedSize = 0;
    for (const Case& c : cases) {
      const auto data = Pattern(c.length);
      ASSERT_EQ(WriteChunk(stream, c.length, 1000 + c.length, data.data()), 0);
      expectedSize += file ? c.fileBytes : c.memoryBytes;
      std::uint32_t size = 0;
      ASSERT_EQ(StreamSize(stream, &size), 0);
      EXPECT_EQ(size, expectedSize) << "length " << c.length << " file " << file;
    }
    ASSERT_EQ(StreamSeek(stream, 0, 0), 0);
    for (const Case& c : cases) {
      EXPECT_EQ(PeekChunkTag(stream), 1000 + c.length);
      std::uint32_t tag = 0;
      std::uint32_t length = 0;
      std::uint8_t* data = nullptr;
      ASSERT_EQ(ReadChunk(stream, &tag, &length, &data), 0) << c.length;
      EXPECT_EQ(tag, 1000 + c.length);
      EXPECT_EQ(length, c.length);
      if (c.length == 0) {
        EXPECT_EQ(data, nullptr);
      } else {
        EXPECT_EQ(std::memcmp(data, Pattern(c.length).data(), c.length), 0);
        if (file && c.length % 2 == 1) {
          EXPECT_EQ(data[c.length], 0) << "pad byte";
        }
      }
    }
    EXPECT_EQ(PeekChunkTag(stream), 0u);  // the end of the chunks
    StreamCloseReport report{};
    EXPECT_EQ(StreamClose(stream, &report), 0);
    EXPECT_EQ(report.stickyError, 22);
    EXPECT_EQ(report.largestChunk, file ? 5002u : 5001u);
    // A file's slot went with the close; a memory stream's is freed here.
    EXPECT_EQ(StreamFree(stream), file ? kStreamUnknown : kResultSuccess);
  }
}

TEST_F(ChunkTest, AChunkIsWrittenLittleEndianFieldByField) {
  const StreamHandle stream = Open(true);
  const std::uint8_t data[3] = {'a', 'b', 'c'};
  ASSERT_EQ(WriteChunk(stream, 3, 0x01020304, data), 0);
  std::uint32_t size = 0;
  void* bytes = StreamTakeContents(stream, &size);
  ASSERT_NE(bytes, nullptr);
  const std::vector<std::uint8_t> expected = {3, 0, 0, 0, 4, 3, 2, 1, 'a', 'b', 'c', 0};
  ASSERT_EQ(size, expected.size());
  EXPECT_EQ(std::memcmp(bytes, expected.data(), size), 0);
  FreeCoreMemory(bytes);
  EXPECT_EQ(StreamClose(stream, nullptr), kResultSuccess);
}

TEST_F(ChunkTest, ReadingIntoABufferReportsShorterAndLongerChunksAndEndsAfterThem) {
  struct Case {
    std::uint32_t length;
    std::uint32_t bufferSize;
    ResultCode result;
    std::uint32_t filled;
  };
  const Case cases[] = {
      {20, 28, 3, 20},  // shorter: the rest of the buffer stays as it was
      {40, 28, 4, 28},  // longer: the rest of the chunk is skipped
      {28, 28, 0, 28},
      {7, 7, 0, 7},     // odd data with its pad byte on a file is no longer than the buffer
      {0, 28, 0, 0},
  };
  for (bool file : {false, true}) {
    for (const Case& c : cases) {
      const StreamHandle stream = Open(file);
      const auto data = Pattern(c.length);
      ASSERT_EQ(WriteChunk(stream, c.length, 77, data.data()), 0);
      ASSERT_EQ(WriteChunk(stream, 0, 78, nullptr), 0);
      ASSERT_EQ(StreamSeek(stream, 0, 0), 0);
      std::vector<std::uint8_t> buffer(c.bufferSize, 0xCC);
      std::uint32_t tag = 0;
      std::uint32_t length = 0;
      EXPECT_EQ(ReadChunkIntoBuffer(stream, &tag, &length, buffer.data(), c.bufferSize), c.result)
          << c.length << " into " << c.bufferSize << " file " << file;
      EXPECT_EQ(tag, 77u);
      EXPECT_EQ(length, c.length);
      if (c.filled != 0) {
        EXPECT_EQ(std::memcmp(buffer.data(), data.data(), c.filled), 0);
      }
      for (std::uint32_t at = c.filled; at < c.bufferSize; ++at) ASSERT_EQ(buffer[at], 0xCC);
      EXPECT_EQ(PeekChunkTag(stream), 78u) << "the stream stands after the chunk";
      Dispose(stream);
    }
  }
}

TEST_F(ChunkTest, AChunkLengthBeyondTheDataGives22BeforeAnythingIsAllocatedOrRead) {
  struct Case {
    std::uint32_t claimed;
    std::uint32_t present;
  };
  const Case cases[] = {{100, 10}, {70000, 10}, {0xFFFFFFFFu, 10}, {0x7FFFFFFFu, 0}, {11, 10}};
  for (bool file : {false, true}) {
    for (const Case& c : cases) {
      auto bytes = Header(c.claimed, 500);
      const auto data = Pattern(c.present);
      bytes.insert(bytes.end(), data.begin(), data.end());
      for (int reader = 0; reader < 3; ++reader) {
        const StreamHandle stream = OpenHolding(file, bytes);
        std::uint32_t tag = 0;
        std::uint32_t length = 0;
        ResultCode result = 0;
        {
          FailingAllocator allocator;
          if (reader == 0) {
            std::uint8_t* read = nullptr;
            result = ReadChunk(stream, &tag, &length, &read);
            EXPECT_EQ(read, nullptr);
          } else if (reader == 1) {
            std::uint8_t buffer[16];
            result = ReadChunkIntoBuffer(stream, &tag, &length, buffer, sizeof buffer);
          } else {
            std::uint32_t padded = 0;
            result = ReadChunkHeader(stream, &tag, &length, &padded);
          }
          EXPECT_EQ(allocator.Requests(), 0);
        }
        EXPECT_EQ(result, 22) << c.claimed << " reader " << reader << " file " << file;
        EXPECT_EQ(FindStreamSlot(stream)->stickyError, 22);
        EXPECT_EQ(PeekChunkTag(stream), 0u);
        Dispose(stream);
      }
    }
  }
}

// A memory stream's headers lie in its first block, across the block's end, or in the blocks
// after it: peeking reads each tag without moving on, and past the last chunk gives 0 with 22.
TEST_F(ChunkTest, PeekFindsEachTagWhereverItsHeaderLiesInAMemoryStream) {
  for (std::uint32_t firstBlock : {8u, 12u, 13u, 16u, 20u, 64u}) {
    StreamHandle stream = 0;
    ASSERT_EQ(StreamOpenMemory(firstBlock, &stream), 0);
    for (std::uint32_t tag = 101; tag <= 104; ++tag) ASSERT_EQ(WriteChunk(stream, 3, tag, "abc"), 0);
    ASSERT_EQ(StreamSeek(stream, 0, 0), 0);
    for (std::uint32_t tag = 101; tag <= 104; ++tag) {
      const std::uint32_t at = FindStreamSlot(stream)->position;
      EXPECT_EQ(PeekChunkTag(stream), tag) << firstBlock;
      EXPECT_EQ(FindStreamSlot(stream)->position, at) << firstBlock;
      std::uint32_t read = 0;
      std::uint32_t length = 0;
      std::uint8_t* data = nullptr;
      ASSERT_EQ(ReadChunk(stream, &read, &length, &data), 0) << firstBlock;
      EXPECT_EQ(read, tag);
      EXPECT_EQ(std::memcmp(data, "abc", 3), 0);
    }
    EXPECT_EQ(PeekChunkTag(stream), 0u);
    EXPECT_EQ(FindStreamSlot(stream)->stickyError, 22) << firstBlock;
    Dispose(stream);
  }
}

TEST_F(ChunkTest, PeekAtTheEndGivesZeroAndCloseSucceeds) {
  const StreamHandle stream = Open(false);
  ASSERT_EQ(WriteChunk(stream, 2, 9, "xy"), 0);
  EXPECT_EQ(PeekChunkTag(stream), 0u);
  EXPECT_EQ(StreamClose(stream, nullptr), 0);
  EXPECT_EQ(StreamFree(stream), kResultSuccess);
}

TEST_F(ChunkTest, AFailedChunkWriteLeavesTheDataEndingBeforeIt) {
  const StreamHandle stream = Open(false);
  const auto first = Pattern(100);
  ASSERT_EQ(WriteChunk(stream, 100, 1, first.data()), 0);
  const auto big = Pattern(6000);
  {
    FailingAllocator allocator;
    allocator.FailFromRequest(1);
    EXPECT_EQ(WriteChunk(stream, 6000, 2, big.data()), 100);
  }
  const StreamSlot* slot = FindStreamSlot(stream);
  EXPECT_EQ(slot->position, 108u);
  EXPECT_EQ(slot->size, 108u);
  EXPECT_EQ(slot->largestChunk, 100u);
  EXPECT_EQ(WriteChunk(stream, 1, 3, "z"), 100) << "the first error sticks";
  Dispose(stream);
}

// A chunk walk as the readers do it: peek, then read each chunk, until the end or an error.
[[nodiscard]] ResultCode WalkChunks(StreamHandle stream, int* chunks) {
  *chunks = 0;
  for (int step = 0; step < 10000; ++step) {
    const std::uint32_t next = PeekChunkTag(stream);
    if (next == 0) return FindStreamSlot(stream)->stickyError;
    std::uint32_t tag = 0;
    std::uint32_t length = 0;
    ResultCode result = 0;
    if (next % 2 == 0) {
      std::uint8_t* data = nullptr;
      result = ReadChunk(stream, &tag, &length, &data);
      if (result == 0 && length != 0) {
        // Touch every byte the reader was given, so that a pointer past the data would be seen.
        std::uint32_t sum = 0;
        for (std::uint32_t at = 0; at < length; ++at) sum += data[at];
        (void)sum;
      }
    } else {
      std::uint8_t buffer[24];
      result = ReadChunkIntoBuffer(stream, &tag, &length, buffer, sizeof buffer);
    }
    if (IsFatalResult(result)) return result;
    ++*chunks;
  }
  return -1;
}

TEST_F(ChunkTest, TruncatedAndRandomBytesEndTheWalkWithACodeAndNeverReadOutOfBounds) {
  // A valid sequence, then every truncation of it.
  std::vector<std::uint8_t> valid;
  for (bool file : {false, true}) {
    const StreamHandle writer = Open(file);
    for (std::uint32_t length : {5u, 0u, 30u, 2u, 17u}) {
      const auto data = Pattern(length);
      ASSERT_EQ(WriteChunk(writer, length, 100 + length, data.data()), 0);
    }
    std::uint32_t size = 0;
    void* bytes = StreamTakeContents(writer, &size);
    ASSERT_NE(bytes, nullptr);
    valid.assign(static_cast<std::uint8_t*>(bytes), static_cast<std::uint8_t*>(bytes) + size);
    FreeCoreMemory(bytes);
    Dispose(writer);
    for (std::size_t cut = 0; cut <= valid.size(); ++cut) {
      const std::vector<std::uint8_t> part(valid.begin(), valid.begin() + static_cast<std::ptrdiff_t>(cut));
      const StreamHandle stream = OpenHolding(file, part);
      int chunks = 0;
      const ResultCode result = WalkChunks(stream, &chunks);
      if (cut == valid.size()) {
        EXPECT_EQ(result, 22);
        EXPECT_EQ(chunks, 5);
      } else {
        EXPECT_EQ(result, 22) << "cut at " << cut;
        EXPECT_LT(chunks, 5);
      }
      Dispose(stream);
    }
  }
  // Random bytes, some with small lengths so that walks go several chunks deep.
  std::mt19937 random(20261218);
  for (int trial = 0; trial < 300; ++trial) {
    std::vector<std::uint8_t> bytes(random() % 200);
    for (auto& byte : bytes) byte = static_cast<std::uint8_t>(random());
    for (std::size_t at = 0; at + 8 <= bytes.size(); at += 8 + random() % 16) {
      if (random() % 2 == 0) bytes[at + 1] = bytes[at + 2] = bytes[at + 3] = 0;
    }
    const StreamHandle stream = OpenHolding(trial % 2 == 1, bytes);
    int chunks = 0;
    const ResultCode result = WalkChunks(stream, &chunks);
    EXPECT_TRUE(result == 0 || result == 22) << "trial " << trial << " gave " << result;
    Dispose(stream);
  }
}

}  // namespace

// A file opened for reading is read through a window of its bytes, and the data of a chunk that
// lies whole in the window is handed out where it lies. Chunks within it, across its end, as long
// as it or longer, and a header cut by its end all read back as written, each in turn and with
// the position just past it; a chunk read into a buffer between them moves the window on.
TEST_F(ChunkTest, ChunksReadBackWhereverTheyLieAgainstTheWindowOfAFileOpenedForReading) {
  constexpr std::uint32_t kWindow = 256 * 1024;
  const std::string path = folder_.PathOf("window.bin");
  StreamHandle writer = 0;
  ASSERT_EQ(StreamOpenWrite(path.c_str(), &writer), 0);
  // Lengths chosen so that chunks fall inside the first window, one runs across its end, one
  // header is cut by the end of a later window, and two are longer than any window.
  std::vector<std::uint32_t> lengths = {7, 0, 40, kWindow - 200, 5000, 3, kWindow - 5061, 1, kWindow, 2 * kWindow + 9, 12};
  for (std::uint32_t i = 0; i < lengths.size(); ++i) {
    const auto data = Pattern(lengths[i] + i);
    ASSERT_EQ(WriteChunk(writer, lengths[i], 500 + i, data.data() + i), 0);
  }
  ASSERT_EQ(StreamClose(writer, nullptr), 0);

  StreamHandle reader = 0;
  ASSERT_EQ(StreamOpenRead(path.c_str(), &reader), 0);
  std::uint32_t expectedAt = 0;
  for (std::uint32_t i = 0; i < lengths.size(); ++i) {
    const auto expected = Pattern(lengths[i] + i);
    ASSERT_EQ(PeekChunkTag(reader), 500 + i);
    std::uint32_t tag = 0;
    std::uint32_t length = 0;
    if (i == 5) {
      // Into a buffer: the next chunk is read wherever the window now lies.
      std::uint8_t buffer[3] = {};
      ASSERT_EQ(ReadChunkIntoBuffer(reader, &tag, &length, buffer, sizeof buffer), 0);
      EXPECT_EQ(std::memcmp(buffer, expected.data() + i, 3), 0);
    } else {
      std::uint8_t* data = nullptr;
      ASSERT_EQ(ReadChunk(reader, &tag, &length, &data), 0) << "chunk " << i;
      if (lengths[i] == 0) {
        EXPECT_EQ(data, nullptr);
      } else {
        ASSERT_NE(data, nullptr);
        EXPECT_EQ(std::memcmp(data, expected.data() + i, lengths[i]), 0) << "chunk " << i;
      }
    }
    EXPECT_EQ(tag, 500 + i);
    EXPECT_EQ(length, lengths[i]);
    expectedAt += kChunkHeaderSize + lengths[i] + lengths[i] % 2;
    std::uint32_t at = 0;
    ASSERT_EQ(StreamPosition(reader, &at), 0);
    EXPECT_EQ(at, expectedAt) << "chunk " << i;
  }
  EXPECT_EQ(PeekChunkTag(reader), 0u);
  EXPECT_EQ(StreamClose(reader, nullptr), 0);
}

// A memory stream made over one block (as a copy taken from the clipboard is) hands its chunks
// out of that block; a failed read still sticks, and nothing is handed out after it.
TEST_F(ChunkTest, AMemoryBlockStreamHandsOutItsChunksAndStopsAtTheFirstFailure) {
  const StreamHandle writer = Open(false);
  ASSERT_EQ(WriteChunk(writer, 5, 61, "hello"), 0);
  ASSERT_EQ(WriteChunk(writer, 3, 62, "abc"), 0);
  std::uint32_t size = 0;
  void* bytes = StreamTakeContents(writer, &size);
  ASSERT_NE(bytes, nullptr);
  // Cut into the second chunk's data.
  StreamHandle stream = 0;
  ASSERT_EQ(StreamOpenMemoryBlock(bytes, size - 1, &stream), 0);
  std::uint32_t tag = 0;
  std::uint32_t length = 0;
  std::uint8_t* data = nullptr;
  ASSERT_EQ(ReadChunk(stream, &tag, &length, &data), 0);
  EXPECT_EQ(std::memcmp(data, "hello", 5), 0);
  EXPECT_EQ(ReadChunk(stream, &tag, &length, &data), 22);
  EXPECT_EQ(data, nullptr);
  EXPECT_EQ(ReadChunk(stream, &tag, &length, &data), 22);
  EXPECT_EQ(data, nullptr);
  std::uint32_t at = 0;
  EXPECT_EQ(StreamPosition(stream, &at), 22);
  Dispose(stream);
}
