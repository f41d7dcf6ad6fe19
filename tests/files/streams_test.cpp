/*
 * Checks the stream layer, in which integer handles name slots that hold either a chain of memory
 * blocks or an open file. The tests write predictable bytes through a handle, move about, read
 * them back and compare them with a plain copy. An error such as 22 or 100 usually stays with its
 * stream and answers the calls that follow, so tests that go on after one look into the slot or
 * open another stream. A memory stream keeps its slot after StreamClose, until StreamFree or a
 * successful StreamTakeContents; a file stream gives its slot up on close. Blocks handed to the
 * caller are released with FreeCoreMemory.
 */
#include "core/files/streams.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <vector>

#include "core/foundation/memory.h"
#include "tests/support/failing_allocator.h"
#include "tests/support/temporary_folder.h"

namespace {

// The at / 251 term keeps the bytes from repeating every 256 positions, so data read from the
// wrong block or offset shows up. With seed 1, byte 0 is 1 and byte 256 is 1 + 1792 + 1 = 1794,
// which is 2 after the cast.
std::vector<std::uint8_t> Pattern(std::size_t length, std::uint8_t seed = 1) {
  std::vector<std::uint8_t> bytes(length);
  for (std::size_t at = 0; at < length; ++at) bytes[at] = static_cast<std::uint8_t>(seed + at * 7 + at / 251);
  return bytes;
}

// Lists only the blocks added by growth, in chain order; the first block hangs on the slot's
// firstBlock and is not counted. The handle must be open, because the slot pointer is used without
// a check.
std::vector<std::uint32_t> ChainCapacities(StreamHandle handle) {
  std::vector<std::uint32_t> capacities;
  for (const MemoryBlock* block = FindStreamSlot(handle)->chain; block != nullptr; block = block->next) {
    capacities.push_back(block->capacity);
  }
  return capacities;
}

// Reads the file without going through the streams under test. A file that cannot be opened gives
// an empty vector, so it is the caller's comparison that fails.
std::vector<std::uint8_t> FileBytes(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

class StreamTest : public ::testing::Test {
 protected:
  // A fresh start for each test is what lets some of them expect the first handle to be exactly 1.
  void SetUp() override { ASSERT_TRUE(StreamsInit()); }
  void TearDown() override { StreamsShutdown(); }

  // Passing 0 as the size gives a first block of kDefaultMemoryBlockSize bytes, which the growth
  // test relies on. EXPECT is used because gtest's ASSERT macros cannot return from a function
  // that has a result.
  StreamHandle NewMemoryStream() {
    StreamHandle handle = 0;
    EXPECT_EQ(StreamOpenMemory(0, &handle), 0);
    return handle;
  }

  TemporaryFolder folder_;
};

// The 9000 bytes go in as twelve pieces of 700 and a last one of 600, which std::min cuts to what
// is left.
TEST_F(StreamTest, MemoryStreamWritesReadsAndSeeksAcrossBlocks) {
  const StreamHandle stream = NewMemoryStream();
  const auto data = Pattern(9000);
  // Uneven pieces so that writes and reads both cross block boundaries.
  for (std::size_t at = 0; at < data.size(); at += 700) {
    const auto part = static_cast<std::uint32_t>(std::min<std::size_t>(700, data.size() - at));
    ASSERT_EQ(StreamWrite(stream, data.data() + at, part), 0);
  }
  std::uint32_t size = 0;
  std::uint32_t position = 0;
  ASSERT_EQ(StreamSize(stream, &size), 0);
  ASSERT_EQ(StreamPosition(stream, &position), 0);
  EXPECT_EQ(size, 9000u);
  EXPECT_EQ(position, 9000u);

  ASSERT_EQ(StreamSeek(stream, 2000, 0), 0);
  std::vector<std::uint8_t> back(3000);
  ASSERT_EQ(StreamRead(stream, back.data(), 3000), 0);
  EXPECT_TRUE(std::equal(back.begin(), back.end(), data.begin() + 2000));
  // Origin 1 counts from the current position: the read ended at 2000 + 3000 = 5000, so -1000
  // lands on 4000.
  ASSERT_EQ(StreamSeek(stream, -1000, 1), 0);
  ASSERT_EQ(StreamPosition(stream, &position), 0);
  EXPECT_EQ(position, 4000u);

  // Overwriting in the middle changes those bytes only.
  const std::uint8_t marks[3] = {0xEE, 0xEF, 0xF0};
  ASSERT_EQ(StreamWrite(stream, marks, 3), 0);
  ASSERT_EQ(StreamSize(stream, &size), 0);
  EXPECT_EQ(size, 9000u);
  std::uint32_t length = 0;
  // Joins the scattered blocks into one that the caller now owns. The whole stream is returned
  // from its first byte, although the position stands at 4003.
  auto* contents = static_cast<std::uint8_t*>(StreamTakeContents(stream, &length));
  ASSERT_NE(contents, nullptr);
  ASSERT_EQ(length, 9000u);
  auto expected = data;
  std::memcpy(expected.data() + 4000, marks, 3);
  EXPECT_EQ(std::memcmp(contents, expected.data(), 9000), 0);
  FreeCoreMemory(contents);
  // A successful take also ends a memory stream, so there is no StreamFree here.
  EXPECT_EQ(FindStreamSlot(stream), nullptr);
}

// Runs 3000 random operations on the stream and on a vector side by side. The generator has a
// fixed seed and is reduced with %, not with a library distribution, so the sequence is the same
// on every platform and a failing step can be repeated.
TEST_F(StreamTest, RandomSeeksReadsAndWritesAgreeWithAPlainCopy) {
  const StreamHandle stream = NewMemoryStream();
  std::vector<std::uint8_t> model;
  std::mt19937 random(42);
  for (int step = 0; step < 3000; ++step) {
    const auto size = static_cast<std::uint32_t>(model.size());
    // The modulus is size + 1 so that the end itself can be drawn, which makes some writes append.
    // A position past the end must not occur, since the seek would fail and the error would stick
    // for the rest of the walk.
    const std::uint32_t position = size == 0 ? 0 : random() % (size + 1);
    ASSERT_EQ(StreamSeek(stream, static_cast<std::int32_t>(position), 0), 0);
    // Every fiftieth step may move up to 5999 bytes, enough to span several blocks at once; the
    // others stay below 300.
    const std::uint32_t length = random() % (step % 50 == 0 ? 6000 : 300);
    if (random() % 2 == 0) {
      const auto data = Pattern(length, static_cast<std::uint8_t>(step));
      ASSERT_EQ(StreamWrite(stream, data.data(), length), 0);
      // A write that starts inside the data may run past its end, so the model grows only by the
      // part that overhangs. With 100 bytes held, 30 written at 90 make it 120.
      if (position + length > model.size()) model.resize(position + length);
      std::copy(data.begin(), data.end(), model.begin() + position);
    } else {
      // The length is cut to the bytes that remain, because a single short read would leave 22 on
      // the stream. At the very end this becomes a read of 0 bytes, which has to succeed.
      std::vector<std::uint8_t> read(std::min(length, size - position));
      ASSERT_EQ(StreamRead(stream, read.data(), static_cast<std::uint32_t>(read.size())), 0) << "step " << step;
      ASSERT_TRUE(std::equal(read.begin(), read.end(), model.begin() + position)) << "step " << step;
    }
  }
  EXPECT_GT(ChainCapacities(stream).size(), 5u) << "the walk crossed many blocks";
  // One byte beyond the data, from anywhere, is the end.
  ASSERT_EQ(StreamSeek(stream, static_cast<std::int32_t>(model.size() - 10), 0), 0);
  std::uint8_t beyond[11];
  // Ten bytes are left and eleven are asked for: the read is refused as a whole.
  EXPECT_EQ(StreamRead(stream, beyond, 11), 22);
  // Freeing reports success even though the stream still carries its 22.
  EXPECT_EQ(StreamFree(stream), kResultSuccess);
}

TEST_F(StreamTest, GrowthAddsBlocksOfAShareOfTheDataOrWhatTheWriteNeeds) {
  // A new stream holding `filled` bytes (its first block and one block of exactly the rest) then
  // takes one more byte: the block added holds the data size divided by the growth divisor.
  struct Case {
    std::uint32_t filled;
    std::uint32_t addedCapacity;
  };
  // The sizes 4096, 16384 and 65536 sit exactly on the limits and show that a limit belongs to the
  // smaller share: half of 4096 would be 2048, but the block added is 1024.
  const Case cases[] = {
      {3000, 1500},     // below 4096: half
      {4096, 1024},     // from 4096: a quarter
      {5000, 1250},
      {16384, 2048},    // from 16384: an eighth
      {20000, 2500},
      {65536, 4096},    // from 65536: a sixteenth
  };
  for (const Case& c : cases) {
    const StreamHandle stream = NewMemoryStream();
    const auto data = Pattern(c.filled);
    ASSERT_EQ(StreamWrite(stream, data.data(), c.filled), 0);
    // The data arrives in one write to an empty stream, so there is no data yet to take a share
    // of, and the block gets just what the first block cannot hold.
    EXPECT_EQ(ChainCapacities(stream), std::vector<std::uint32_t>{c.filled - kDefaultMemoryBlockSize}) << c.filled;
    const std::uint8_t one = 9;
    ASSERT_EQ(StreamWrite(stream, &one, 1), 0);
    // Here the write needs one byte but the share is larger and wins: at 3000 bytes held, 3000 / 2
    // = 1500. Small writes that follow then fit without another allocation.
    EXPECT_EQ(ChainCapacities(stream), (std::vector<std::uint32_t>{c.filled - kDefaultMemoryBlockSize, c.addedCapacity}))
        << c.filled;
    EXPECT_EQ(StreamFree(stream), kResultSuccess);
  }
}

// Runs the same steps on a file and on a memory stream, since callers must see the same codes from
// both.
TEST_F(StreamTest, ReadPastTheEndGives22ThatSticksAndCloseCountsAsSuccess) {
  for (bool file : {false, true}) {
    StreamHandle stream = 0;
    const std::string path = folder_.PathOf("end.bin");
    ASSERT_EQ(file ? StreamOpenWrite(path.c_str(), &stream) : StreamOpenMemory(0, &stream), 0);
    const auto data = Pattern(10);
    ASSERT_EQ(StreamWrite(stream, data.data(), 10), 0);
    ASSERT_EQ(StreamSeek(stream, 4, 0), 0);
    std::uint8_t buffer[16] = {};
    // From position 4 only 6 of the 10 bytes remain, so asking for 7 fails.
    EXPECT_EQ(StreamRead(stream, buffer, 7), 22) << file;
    // Nothing of the short read arrives, and every later operation answers the first error.
    EXPECT_EQ(buffer[0], 0);
    EXPECT_EQ(StreamRead(stream, buffer, 1), 22);
    EXPECT_EQ(StreamWrite(stream, data.data(), 1), 22);
    EXPECT_EQ(StreamSeek(stream, 0, 0), 22);
    StreamCloseReport report{};
    // Reaching the end is a normal way to finish reading, so close answers 0, and the report is
    // the place to learn that 22 occurred.
    EXPECT_EQ(StreamClose(stream, &report), 0);
    EXPECT_EQ(report.stickyError, 22);
    EXPECT_EQ(report.size, 10u);
    // The file's slot went with the close, so a second release is due only for the memory stream.
    if (!file) {
      EXPECT_EQ(StreamFree(stream), kResultSuccess);
    }
  }
}

TEST_F(StreamTest, TheFirstErrorSticksAndLaterErrorsDoNotReplaceIt) {
  const StreamHandle stream = NewMemoryStream();
  const auto data = Pattern(100);
  ASSERT_EQ(StreamWrite(stream, data.data(), 100), 0);
  EXPECT_EQ(StreamSeek(stream, 101, 0), 22);  // beyond the data
  EXPECT_EQ(StreamSeek(stream, -5, 0), 22);
  std::uint32_t position = 0;
  // Even a plain query answers the stuck error, so the position cannot be learned this way any
  // more.
  EXPECT_EQ(StreamPosition(stream, &position), 22);
  StreamCloseReport report{};
  EXPECT_EQ(StreamClose(stream, &report), kResultSuccess);
  EXPECT_EQ(report.stickyError, 22);
  std::uint32_t size = 0;
  // A stream with a stuck error does not hand over its data. The refusal sets the size to 0 and
  // leaves the slot in place, which is why StreamFree below still finds it.
  EXPECT_EQ(StreamTakeContents(stream, &size), nullptr);
  EXPECT_EQ(size, 0u);
  EXPECT_EQ(StreamFree(stream), 0);
}

TEST_F(StreamTest, AFailedGrowthIsOutOfMemoryAndLeavesPositionSizeAndDataAsBefore) {
  const StreamHandle stream = NewMemoryStream();
  const auto data = Pattern(2000);
  // These 2000 bytes fit in the first block and the next 500 do not, so the second write has to
  // allocate.
  ASSERT_EQ(StreamWrite(stream, data.data(), 2000), 0);
  {
    FailingAllocator allocator;
    allocator.FailFromRequest(1);
    const auto more = Pattern(500, 77);
    EXPECT_EQ(StreamWrite(stream, more.data(), 500), 100);
  }
  std::uint32_t size = 0;
  // The slot is read directly because StreamSize and StreamPosition would answer 100 instead of
  // the values.
  const StreamSlot* slot = FindStreamSlot(stream);
  EXPECT_EQ(slot->position, 2000u);
  EXPECT_EQ(slot->size, 2000u);
  EXPECT_EQ(slot->stickyError, 100);
  EXPECT_EQ(StreamSize(stream, &size), 100);
  // Unlike 22, running out of memory is passed on by close. The slot outlives the close, so the
  // pointer taken above still holds for the comparison below.
  EXPECT_EQ(StreamClose(stream, nullptr), 100);
  EXPECT_EQ(std::memcmp(slot->firstBlock, data.data(), 2000), 0);
  EXPECT_EQ(StreamFree(stream), kResultSuccess);
}

TEST_F(StreamTest, AClosedMemoryStreamRefusesWorkUntilReopenedAndHandsOverItsData) {
  const StreamHandle stream = NewMemoryStream();
  const auto data = Pattern(100);
  ASSERT_EQ(StreamWrite(stream, data.data(), 100), 0);
  EXPECT_EQ(StreamClose(stream, nullptr), 0);
  // The refusal with 30 does not stick: after StreamReopen the same stream works again with its
  // data intact.
  EXPECT_EQ(StreamWrite(stream, data.data(), 1), 30);
  EXPECT_EQ(StreamSeek(stream, 0, 0), 30);
  EXPECT_EQ(StreamReopen(stream), 0);
  ASSERT_EQ(StreamSeek(stream, 0, 0), 0);
  std::uint8_t first = 0;
  ASSERT_EQ(StreamRead(stream, &first, 1), 0);
  EXPECT_EQ(first, data[0]);
  ASSERT_EQ(StreamClose(stream, nullptr), 0);
  // Taking the contents of a stream that never grew hands over its first block, shrunk.
  std::uint32_t size = 0;
  void* contents = StreamTakeContents(stream, &size);
  ASSERT_NE(contents, nullptr);
  EXPECT_EQ(size, 100u);
  EXPECT_EQ(std::memcmp(contents, data.data(), 100), 0);
  FreeCoreMemory(contents);
  // The take released the handle, so the answer is 101 for an unknown handle and no longer 30 for
  // a closed stream.
  EXPECT_EQ(StreamRead(stream, &first, 1), 101);
}

TEST_F(StreamTest, AMemoryStreamOverAGivenBlockReadsItsDataAndEndsThere) {
  const auto data = Pattern(64);
  void* block = AllocCoreMemory(64, 0);
  std::memcpy(block, data.data(), 64);
  StreamHandle stream = 0;
  ASSERT_EQ(StreamOpenMemoryBlock(block, 64, &stream), 0);
  std::uint8_t* read = nullptr;
  ASSERT_EQ(StreamReadToScratch(stream, &read, 60), 0);
  EXPECT_EQ(std::memcmp(read, data.data(), 60), 0);
  // After 60 of 64 bytes only 4 are left, so 5 are refused, and the pointer is cleared so that the
  // caller cannot go on using the earlier scratch data.
  EXPECT_EQ(StreamReadToScratch(stream, &read, 5), 22);
  EXPECT_EQ(read, nullptr);
  EXPECT_EQ(StreamFree(stream), kResultSuccess);
  // A null block with a length is refused, and the old handle value is overwritten with 0.
  EXPECT_EQ(StreamOpenMemoryBlock(nullptr, 10, &stream), 27);
  EXPECT_EQ(stream, 0);
}

TEST_F(StreamTest, AMemoryStreamIsNeverWrittenBeyondItsData) {
  // A stream with no data accepts any seek, but a write there would leave unwritten bytes inside.
  const StreamHandle stream = NewMemoryStream();
  // This differs from a stream that holds data, where a seek one byte past the end already gives
  // 22.
  ASSERT_EQ(StreamSeek(stream, 5000, 0), 0);
  const std::uint8_t byte = 1;
  EXPECT_EQ(StreamWrite(stream, &byte, 1), 27);
  // The refused write changes neither position nor size.
  EXPECT_EQ(FindStreamSlot(stream)->position, 5000u);
  EXPECT_EQ(FindStreamSlot(stream)->size, 0u);
  EXPECT_EQ(StreamFree(stream), kResultSuccess);
}

TEST_F(StreamTest, ReadAllocatedChecksTheLengthBeforeAllocating) {
  const StreamHandle stream = NewMemoryStream();
  const auto data = Pattern(40);
  ASSERT_EQ(StreamWrite(stream, data.data(), 40), 0);
  ASSERT_EQ(StreamSeek(stream, 0, 0), 0);
  void* block = nullptr;
  {
    FailingAllocator allocator;
    // The length of 2 GiB is compared with the 40 bytes left before memory is requested. Checking
    // afterwards would let a wrong length in a damaged file cause a huge allocation.
    EXPECT_EQ(StreamReadAllocated(stream, &block, 1u << 31, 0), 22);
    EXPECT_EQ(allocator.Requests(), 0);
  }
  EXPECT_EQ(block, nullptr);
  EXPECT_EQ(StreamFree(stream), kResultSuccess);

  // The first stream is stuck on 22, so the memory case needs a new one.
  const StreamHandle second = NewMemoryStream();
  ASSERT_EQ(StreamWrite(second, data.data(), 40), 0);
  ASSERT_EQ(StreamSeek(second, 8, 0), 0);
  {
    // Out of memory does not stick: the same read succeeds once memory is back.
    FailingAllocator allocator;
    allocator.FailFromRequest(1);
    EXPECT_EQ(StreamReadAllocated(second, &block, 32, kMemoryZeroFill), 100);
  }
  // The failed attempt did not move the position either: the 32 bytes come from offsets 8 to 39,
  // exactly up to the end.
  ASSERT_EQ(StreamReadAllocated(second, &block, 32, 0), 0);
  EXPECT_EQ(std::memcmp(block, data.data() + 8, 32), 0);
  FreeCoreMemory(block);
  EXPECT_EQ(StreamFree(second), kResultSuccess);
}

TEST_F(StreamTest, FileStreamWritesReadsSeeksAndTakesContents) {
  const std::string path = folder_.PathOf("data.bin");
  const auto data = Pattern(5000);
  StreamHandle writer = 0;
  ASSERT_EQ(StreamOpenWrite(path.c_str(), &writer), 0);
  ASSERT_EQ(StreamWrite(writer, data.data(), 5000), 0);
  StreamCloseReport report{};
  ASSERT_EQ(StreamClose(writer, &report), 0);
  EXPECT_EQ(report.size, 5000u);
  EXPECT_EQ(FileBytes(path), data);

  StreamHandle reader = 0;
  ASSERT_EQ(StreamOpenRead(path.c_str(), &reader), 0);
  std::uint32_t size = 0;
  ASSERT_EQ(StreamSize(reader, &size), 0);
  EXPECT_EQ(size, 5000u);
  ASSERT_EQ(StreamSeek(reader, 4990, 0), 0);
  std::uint8_t tail[10];
  ASSERT_EQ(StreamRead(reader, tail, 10), 0);
  EXPECT_EQ(std::memcmp(tail, data.data() + 4990, 10), 0);
  // Origin 2 counts from the end, so -20 gives 5000 - 20 = 4980.
  ASSERT_EQ(StreamSeek(reader, -20, 2), 0);
  std::uint32_t position = 0;
  ASSERT_EQ(StreamPosition(reader, &position), 0);
  EXPECT_EQ(position, 4980u);
  // Taking the contents copies them and leaves the file open at its end.
  std::uint32_t length = 0;
  // The copy covers the whole file although the position was 4980. For a file the handle stays
  // valid afterwards, while a memory stream would be gone.
  void* contents = StreamTakeContents(reader, &length);
  ASSERT_NE(contents, nullptr);
  EXPECT_EQ(length, 5000u);
  EXPECT_EQ(std::memcmp(contents, data.data(), 5000), 0);
  FreeCoreMemory(contents);
  ASSERT_EQ(StreamPosition(reader, &position), 0);
  EXPECT_EQ(position, 5000u);
  EXPECT_EQ(StreamRead(reader, tail, 1), 22);
  EXPECT_EQ(StreamClose(reader, nullptr), 0);
  EXPECT_EQ(FindStreamSlot(reader), nullptr);
}

// A file opened for reading is read through a window larger than most reads: reads inside it,
// across its edge, after seeks back and forth and larger than it all give the file's bytes, the
// position follows the reads, and the end of the file stays where it was.
TEST_F(StreamTest, ReadsOfAFileGiveItsBytesWhereverTheyFallAgainstTheReadWindow) {
  const std::string path = folder_.PathOf("large.bin");
  constexpr std::uint32_t kSize = 700000;  // between two and three windows
  const auto data = Pattern(kSize, 3);
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(data.data()), kSize);
  StreamHandle reader = 0;
  ASSERT_EQ(StreamOpenRead(path.c_str(), &reader), 0);
  struct Case {
    std::uint32_t at, length;
  };
  // The window's edge is at 262144. The read of 10 at 262140 takes 4 bytes before it and 6 after,
  // the read of 1 at 262144 takes the first byte beyond it, and the reads of 300000 and 700000
  // exceed a window.
  const Case cases[] = {
      {0, 16},          {16, 1000},     {262140, 10},  // across the first window's end
      {5, 3},           {600000, 100},  {699990, 10},  // back, forth, and the last bytes
      {1000, 300000},   {0, kSize},     {262144, 1},
  };
  std::vector<std::uint8_t> read;
  for (const Case& c : cases) {
    // Clearing the buffer keeps bytes of the previous case from passing for a correct read.
    read.assign(c.length, 0);
    ASSERT_EQ(StreamSeekTo(reader, c.at), 0) << c.at;
    ASSERT_EQ(StreamRead(reader, read.data(), c.length), 0) << c.at << "+" << c.length;
    EXPECT_EQ(std::memcmp(read.data(), data.data() + c.at, c.length), 0) << c.at << "+" << c.length;
    std::uint32_t position = 0;
    ASSERT_EQ(StreamPosition(reader, &position), 0);
    EXPECT_EQ(position, c.at + c.length);
  }
  ASSERT_EQ(StreamSeekTo(reader, kSize - 4), 0);
  EXPECT_EQ(StreamRead(reader, read.data(), 5), 22);
  EXPECT_EQ(StreamClose(reader, nullptr), 0);
}

// A file cut short after it was opened fails a read that reaches past its new end with the
// code a short read has, and reads before that end still succeed.
TEST_F(StreamTest, AFileCutShortWhileOpenFailsOnlyTheReadsPastItsNewEnd) {
  const std::string path = folder_.PathOf("shrinking.bin");
  const auto data = Pattern(100000, 5);
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(data.data()), 100000);
  StreamHandle reader = 0;
  ASSERT_EQ(StreamOpenRead(path.c_str(), &reader), 0);
  std::filesystem::resize_file(path, 50000);
  std::uint8_t part[100];
  ASSERT_EQ(StreamSeekTo(reader, 1000), 0);
  ASSERT_EQ(StreamRead(reader, part, 100), 0);
  EXPECT_EQ(std::memcmp(part, data.data() + 1000, 100), 0);
  // The seek to 60000 succeeds although the file now ends at 50000; the loss is noticed only when
  // the bytes are read.
  ASSERT_EQ(StreamSeekTo(reader, 60000), 0);
  EXPECT_EQ(StreamRead(reader, part, 100), 22);
  (void)StreamFree(reader);
}

TEST_F(StreamTest, AFileWrittenCanBeReadBackBeforeItIsClosed) {
  const std::string path = folder_.PathOf("back.bin");
  StreamHandle stream = 0;
  ASSERT_EQ(StreamOpenWrite(path.c_str(), &stream), 0);
  const auto data = Pattern(300);
  ASSERT_EQ(StreamWrite(stream, data.data(), 300), 0);
  ASSERT_EQ(StreamSeek(stream, 100, 0), 0);
  std::uint8_t part[50];
  ASSERT_EQ(StreamRead(stream, part, 50), 0);
  EXPECT_EQ(std::memcmp(part, data.data() + 100, 50), 0);
  const std::uint8_t marks[2] = {0xAA, 0xBB};
  // The write lands where the read stopped, at 100 + 50 = 150, so callers may switch from reading
  // to writing freely.
  ASSERT_EQ(StreamWrite(stream, marks, 2), 0);  // after a read, without a seek between
  ASSERT_EQ(StreamClose(stream, nullptr), 0);
  auto expected = data;
  expected[150] = 0xAA;
  expected[151] = 0xBB;
  EXPECT_EQ(FileBytes(path), expected);
}

TEST_F(StreamTest, OpeningAndRemovingFilesMapTheirFailures) {
  // A nonzero start value shows that a failed open resets the handle to 0.
  StreamHandle stream = 7;
  EXPECT_EQ(StreamOpenRead(folder_.PathOf("missing.bin").c_str(), &stream), 21);
  EXPECT_EQ(stream, 0);
  EXPECT_EQ(StreamOpenWrite(folder_.PathOf("no/such/folder.bin").c_str(), &stream), 21);
  // An empty path has its own code, 29, distinct from the 21 for a file or folder that is not
  // there.
  EXPECT_EQ(StreamOpenRead("", &stream), 29);
  EXPECT_EQ(DeleteFileByPath(folder_.PathOf("missing.bin").c_str()), 21);
  EXPECT_EQ(DeleteFileByPath(""), 29);
  EXPECT_EQ(DeleteFileByPath(nullptr), 29);

  struct Mapping {
    int error;
    ResultCode code;
  };
  // EIO and 0 both give 28, so a failure that left no errno still becomes an error code and not
  // success.
  const Mapping mappings[] = {{ENOENT, 21}, {EBADF, 23}, {EACCES, 19}, {EEXIST, 26},
                              {EINVAL, 27}, {EMFILE, 25}, {ENOSPC, 24}, {0, 28},   {EIO, 28}};
  for (const Mapping& mapping : mappings) EXPECT_EQ(MapErrnoToResult(mapping.error), mapping.code) << mapping.error;
}

TEST_F(StreamTest, AFileOfFourGigabytesOrMoreIsRefusedWithoutKeepingItsSlot) {
  const std::string path = folder_.PathOf("huge.bin");
  std::ofstream(path) << "x";
  // Stream sizes are 32-bit. Cut to 32 bits, 2^32 + 1 would become 1, a believable size, so the
  // open has to refuse the file rather than shorten the number.
  std::filesystem::resize_file(path, (std::uintmax_t{1} << 32) + 1);  // sparse: no disk space taken
  StreamHandle stream = 7;
  EXPECT_EQ(StreamOpenRead(path.c_str(), &stream), kStreamInputOutput);
  EXPECT_EQ(stream, 0);
  // Getting handle 1 proves that the refused open gave its slot back.
  EXPECT_EQ(NewMemoryStream(), 1);
  EXPECT_EQ(StreamFree(1), kResultSuccess);
}

TEST_F(StreamTest, HandlesReuseTheLowestFreeSlotAndUnknownHandlesAre101) {
  const StreamHandle first = NewMemoryStream();
  const StreamHandle second = NewMemoryStream();
  const StreamHandle third = NewMemoryStream();
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 2);
  EXPECT_EQ(third, 3);
  EXPECT_EQ(StreamFree(second), kResultSuccess);
  // A freed number is handed out again at once, so a handle kept after StreamFree may name
  // somebody else's stream.
  EXPECT_EQ(NewMemoryStream(), 2);
  const std::uint8_t byte = 0;
  // These cover zero, the first number above the open handles, a negative one and one far above
  // them.
  for (StreamHandle unknown : {StreamHandle{0}, StreamHandle{4}, StreamHandle{-1}, StreamHandle{30000}}) {
    EXPECT_EQ(StreamWrite(unknown, &byte, 1), 101) << unknown;
    EXPECT_EQ(StreamClose(unknown, nullptr), 101) << unknown;
  }
  for (StreamHandle open : {first, StreamHandle{2}, third}) EXPECT_EQ(StreamFree(open), kResultSuccess);
}

TEST_F(StreamTest, OpeningAMemoryStreamWithoutMemoryLeavesNoSlotBehind) {
  {
    FailingAllocator allocator;
    allocator.FailFromRequest(1);
    StreamHandle stream = 5;
    // The slot must be released when its first block cannot be allocated; otherwise each failed
    // open would use up a handle, and the next stream would not get 1.
    EXPECT_EQ(StreamOpenMemory(0, &stream), 100);
    EXPECT_EQ(stream, 0);
  }
  EXPECT_EQ(NewMemoryStream(), 1);
  EXPECT_EQ(StreamFree(1), kResultSuccess);
}

}  // namespace
