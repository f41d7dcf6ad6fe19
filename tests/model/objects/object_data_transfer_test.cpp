/*
 * Exercises the transfer of an object's data between a live object, a memory buffer and a stream
 * buffer. Buffers carry a four-byte prefix with the construction and, in one mode, the parent's
 * category, ahead of the data; streams hold stored codes there and memory holds in-memory numbers.
 * A transfer block names the operation and its two sides, and a size query tells how large a
 * buffer the following copy needs. Reading into an object side leaves a new data block in the
 * destination's handle, which the test must free. The fixture gives each test its own list pool.
 */
#include "core/model/objects/object_data_transfer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "core/foundation/little_endian.h"
#include "core/model/sketch/object_record.h"
#include "tests/support/failing_allocator.h"
#include "tests/support/transfer_sides.h"

namespace {

// Constructions and categories whose stored codes differ from their numbers.
constexpr std::int32_t kConstruction = 16;        // stored as 76
constexpr std::uint16_t kStoredConstruction = 76;
constexpr std::uint8_t kParentCategory = 20;      // stored as 23
constexpr std::uint16_t kStoredParentCategory = 23;

// A converter that moves the data's bytes as they are, so that only the prefix is translated.
std::int32_t CopyDataBytes(void* destination, const void* source, std::int32_t length, std::int32_t) {
  // The guard matters because a negative length cast to size_t would become a huge count.
  if (length > 0) std::memcpy(destination, source, static_cast<std::size_t>(length));
  return length;
}

// Every test starts with an object of construction 16 that has one parent of category 20 and no
// data block until GiveData is called.
class ObjectDataTransferTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(NewPointerListPool(&pool_, 0));
    // The new pool must be current before the parent list is built, and the former one is kept so
    // that TearDown can put it back.
    saved_ = SetCurrentPointerListPool(pool_);
    parent_.category = kParentCategory;
    object_.constructionIndex = kConstruction;
    ASSERT_TRUE(PointerListAppend(&object_.parents, &parent_));
  }
  void TearDown() override {
    // The free acts on whichever pool is current, so it has to come before the saved pool is
    // restored; the other order would free the pool that belongs to the surroundings.
    FreeCurrentPointerListPool();
    SetCurrentPointerListPool(saved_);
  }

  // Gives the object a data block holding these bytes (a whole number of 4-byte units).
  void GiveData(const std::vector<std::uint8_t>& bytes) {
    // The division drops a remainder while the copy below takes every byte, so a size that is no
    // multiple of 4 would write past the units asked for.
    const auto units = static_cast<std::uint32_t>(bytes.size() / 4);
    ASSERT_TRUE(PointerListNew(units, units, &object_.data));
    std::memcpy(PointerListData(object_.data), bytes.data(), bytes.size());
  }

  TransferSide ObjectSide(ObjectRecord* object) { return ObjectTransferSide(object); }

  // A length of -1 leaves the size open. Version 4 gives two-byte prefix fields, version 1 the
  // handheld form with one-byte fields.
  static TransferSide BufferSide(std::int32_t kind, std::uint8_t* cursor, std::int32_t length, std::int32_t version) {
    return BufferTransferSide(kind, cursor, length, version);
  }

  static std::vector<std::uint8_t> DataBytes(PointerList handle, std::size_t length) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(PointerListData(handle));
    return {bytes, bytes + length};
  }

  PointerListPool* pool_ = nullptr;
  PointerListPool* saved_ = nullptr;
  ObjectRecord parent_{};
  ObjectRecord object_{};
};

// The object has no data block here, so the answer must come from the two sizes passed in.
TEST_F(ObjectDataTransferTest, SizeQueriesAnswerThePrefixedLengthOnMemoryAndStreamSides) {
  struct Case {
    std::int32_t kind;
    std::int32_t answer;
  };
  // With 8 data bytes in memory and 12 when stored, memory needs 4 + 8 = 12 and a stream 4 + 12 =
  // 16, while an object side counts the bare 8 without a prefix.
  const Case cases[] = {{kTransferSideMemory, 12}, {kTransferSideStream, 16}, {kTransferSideObject, 8}};
  for (const Case& c : cases) {
    TransferBlock query{kTransferSizeQuery, 0, ObjectSide(&object_), BufferSide(c.kind, nullptr, -1, 4)};
    EXPECT_EQ(TransferObjectData(&query, 8, 12, kPrefixWithoutCategory, CopyDataBytes), 0);
    EXPECT_EQ(query.destination.length, c.answer) << c.kind;
  }
}

// The data makes a full circle from object to stream to memory to a new object block, once for
// each prefix mode.
TEST_F(ObjectDataTransferTest, DataGoesToAStreamWithStoredCodesAndComesBackWithInMemoryNumbers) {
  const std::vector<std::uint8_t> data = {1, 2, 3, 4, 5, 6, 7, 8};
  GiveData(data);
  struct Case {
    std::int32_t parentMode;
    std::uint16_t storedCategory;
    std::int32_t category;
  };
  // Without the category mode the second field stays 0 on both sides; with it, 20 is written as 23
  // and read back as 20.
  const Case cases[] = {{kPrefixWithoutCategory, 0, 0}, {kPrefixWithParentCategory, kStoredParentCategory, kParentCategory}};
  for (const Case& c : cases) {
    TransferBlock size{kTransferSizeQuery, 0, ObjectSide(&object_), BufferSide(kTransferSideStream, nullptr, -1, 4)};
    ASSERT_EQ(TransferObjectData(&size, 8, 8, c.parentMode, CopyDataBytes), 0);
    // The buffer has exactly the queried size, 12 bytes, so a query that answered too little would
    // make the copy overrun it.
    auto record = std::make_unique<std::uint8_t[]>(static_cast<std::size_t>(size.destination.length));
    TransferBlock write{kTransferCopy, 0, ObjectSide(&object_), BufferSide(kTransferSideStream, record.get(), -1, 4)};
    ASSERT_EQ(TransferObjectData(&write, 8, 8, c.parentMode, CopyDataBytes), 0);
    EXPECT_EQ(GetLittleU16(record.get()), kStoredConstruction);
    EXPECT_EQ(GetLittleU16(record.get() + 2), c.storedCategory);
    EXPECT_EQ(std::memcmp(record.get() + 4, data.data(), 8), 0);

    // Read back into memory: the prefix is in in-memory numbers again.
    std::uint8_t memory[12] = {};
    TransferBlock read{kTransferCopy, 0, BufferSide(kTransferSideStream, record.get(), 12, 4),
                       BufferSide(kTransferSideMemory, memory, -1, 4)};
    ASSERT_EQ(TransferObjectData(&read, 8, 8, c.parentMode, CopyDataBytes), 0);
    EXPECT_EQ(GetLittleU16(memory), kConstruction);
    EXPECT_EQ(GetLittleU16(memory + 2), c.category);
    EXPECT_EQ(std::memcmp(memory + 4, data.data(), 8), 0);

    // And from memory into a new object data block, which the caller attaches.
    TransferBlock attach{kTransferCopy, 0, BufferSide(kTransferSideMemory, memory, 12, 4), ObjectSide(nullptr)};
    // The destination has no object to receive the block, so the handle comes back in the transfer
    // block itself.
    ASSERT_EQ(TransferObjectData(&attach, 8, 8, c.parentMode, CopyDataBytes), 0);
    ASSERT_NE(attach.destination.dataHandle, 0u);
    // The length counts units of 4 bytes, so 8 data bytes make 2.
    EXPECT_EQ(PointerListLength(attach.destination.dataHandle), 2);
    EXPECT_EQ(DataBytes(attach.destination.dataHandle, 8), data);
    PointerListFree(&attach.destination.dataHandle);
  }
}

// In this form the prefix is construction, data length, category and a zero byte. The length byte
// stops at 255, yet all 300 data bytes are still copied.
TEST_F(ObjectDataTransferTest, TheHandheldFormKeepsOneByteFieldsAndCapsTheLength) {
  std::vector<std::uint8_t> data(300);
  for (std::size_t at = 0; at < data.size(); ++at) data[at] = static_cast<std::uint8_t>(at);
  GiveData(data);
  std::vector<std::uint8_t> record(304);
  TransferBlock write{kTransferCopy, 0, ObjectSide(&object_), BufferSide(kTransferSideStream, record.data(), -1, 1)};
  ASSERT_EQ(TransferObjectData(&write, 300, 300, kPrefixWithParentCategory, CopyDataBytes), 0);
  EXPECT_EQ(record[0], kStoredConstruction);
  EXPECT_EQ(record[1], 255);
  EXPECT_EQ(record[2], kStoredParentCategory);
  EXPECT_EQ(record[3], 0);
  EXPECT_EQ(std::memcmp(record.data() + 4, data.data(), 300), 0);

  // Reading sign-extends the bytes: a stored construction byte of 0xFF is no construction.
  struct Case {
    std::uint8_t construction;
    std::int32_t expected;
  };
  // Code 76 reads as construction 16, and 5 stands for itself. 0xFF becomes -1 when sign-extended,
  // which is no valid code, and so gives 94, the same as the unassigned code 93.
  const Case cases[] = {{kStoredConstruction, kConstruction}, {0xFF, 94}, {93, 94}, {5, 5}};
  for (const Case& c : cases) {
    std::uint8_t stored[12] = {c.construction, 8, kStoredParentCategory, 0, 1, 2, 3, 4, 5, 6, 7, 8};
    std::uint8_t memory[12] = {};
    TransferBlock read{kTransferCopy, 0, BufferSide(kTransferSideStream, stored, 12, 1),
                       BufferSide(kTransferSideMemory, memory, -1, 4)};
    ASSERT_EQ(TransferObjectData(&read, 8, 8, kPrefixWithParentCategory, CopyDataBytes), 0);
    // The field is compared as a signed number, so a -1 left untranslated would show up as -1.
    EXPECT_EQ(static_cast<std::int16_t>(GetLittleU16(memory)), c.expected) << int{c.construction};
    EXPECT_EQ(GetLittleU16(memory + 2), kParentCategory);
  }
}

// Result 35 means no block was made, 3 a short record and 4 a cut one; with 3 and 4 the block
// still arrives and must be freed.
TEST_F(ObjectDataTransferTest, StoredRecordsOfTheWrongLengthAreReadWithinThemselves) {
  struct Case {
    std::int32_t stored;  // bytes of the record, prefix included
    ResultCode result;
    std::size_t present;  // data bytes that arrive; the rest is zero
  };
  // A full record is 4 + 8 = 12 bytes. One of 9 bytes holds 9 - 4 = 5 data bytes, so the last 3 of
  // the block must be zero.
  const Case cases[] = {
      {0, 35, 0}, {3, 35, 0},   // not even the prefix
      {4, 3, 0},  {9, 3, 5},    // short: what there is, then zeros
      {12, 0, 8}, {16, 4, 8},   // longer: the rest is ignored
  };
  const std::uint8_t full[16] = {76, 0, 0, 0, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22};
  for (const Case& c : cases) {
    // The extra byte gives even the record of length 0 a real buffer; the length passed on remains
    // the true one.
    auto record = std::make_unique<std::uint8_t[]>(static_cast<std::size_t>(c.stored) + 1);
    std::memcpy(record.get(), full, static_cast<std::size_t>(c.stored));
    TransferBlock read{kTransferCopy, 0, BufferSide(kTransferSideStream, record.get(), c.stored, 4), ObjectSide(nullptr)};
    EXPECT_EQ(TransferObjectData(&read, 8, 8, kPrefixWithoutCategory, CopyDataBytes), c.result) << c.stored;
    if (c.result == 35) {
      EXPECT_EQ(read.destination.dataHandle, 0u);
      continue;
    }
    std::vector<std::uint8_t> expected(8, 0);
    std::memcpy(expected.data(), full + 4, c.present);
    EXPECT_EQ(DataBytes(read.destination.dataHandle, 8), expected) << c.stored;
    PointerListFree(&read.destination.dataHandle);
  }
  // A record whose data is longer than the object keeps is cut, with a notice.
  TransferBlock read{kTransferCopy, 0, BufferSide(kTransferSideStream, const_cast<std::uint8_t*>(full), 16, 4),
                     ObjectSide(nullptr)};
  // The record is exactly 4 + 12 = 16 bytes long, so the notice comes from the object keeping only
  // 4 of the 12 data bytes, not from a surplus in the record.
  EXPECT_EQ(TransferObjectData(&read, 4, 12, kPrefixWithoutCategory, CopyDataBytes), 4);
  EXPECT_EQ(PointerListLength(read.destination.dataHandle), 1);
  EXPECT_EQ(DataBytes(read.destination.dataHandle, 4), (std::vector<std::uint8_t>{11, 12, 13, 14}));
  PointerListFree(&read.destination.dataHandle);
  // Into memory, too, no more than the destination holds is written.
  auto memory = std::make_unique<std::uint8_t[]>(8);
  // The destination is 4 + 4 = 8 bytes, just the prefix and the data that is kept; copying the
  // stored 12 would run past its end.
  TransferBlock toMemory{kTransferCopy, 0, BufferSide(kTransferSideStream, const_cast<std::uint8_t*>(full), 16, 4),
                         BufferSide(kTransferSideMemory, memory.get(), -1, 4)};
  EXPECT_EQ(TransferObjectData(&toMemory, 4, 12, kPrefixWithoutCategory, CopyDataBytes), 4);
  EXPECT_EQ(std::memcmp(memory.get() + 4, full + 4, 4), 0);
}

// Code 101 reports a source object with no data block, 100 a new block that could not be
// allocated.
TEST_F(ObjectDataTransferTest, AnObjectWithoutDataAndALackOfMemoryGiveTheirCodes) {
  std::uint8_t record[12] = {};
  TransferBlock write{kTransferCopy, 0, ObjectSide(&object_), BufferSide(kTransferSideStream, record, -1, 4)};
  EXPECT_EQ(TransferObjectData(&write, 8, 8, kPrefixWithoutCategory, CopyDataBytes), 101);

  // A pool too small for the new block must grow, and cannot.
  FreeCurrentPointerListPool();
  // Freeing the old pool took the object's parent list with it, so the read below uses only a
  // buffer and a null object. The new pool goes into pool_ for TearDown to free.
  ASSERT_TRUE(NewPointerListPool(&pool_, 4));
  SetCurrentPointerListPool(pool_);
  std::uint8_t stored[68] = {76, 0, 0, 0};
  TransferBlock read{kTransferCopy, 0, BufferSide(kTransferSideStream, stored, 68, 4), ObjectSide(nullptr)};
  FailingAllocator allocator;
  // Failures start only now, after the small pool exists, so that the first request refused is the
  // one made while growing it.
  allocator.FailFromRequest(1);
  EXPECT_EQ(TransferObjectData(&read, 64, 64, kPrefixWithoutCategory, CopyDataBytes), 100);
  EXPECT_EQ(read.destination.dataHandle, 0u);
}

// These two routines are given no sizes or prefix mode: the length is worked out from the source
// side, and the parameter is moved as 8 bytes with the parent's category.
TEST_F(ObjectDataTransferTest, ThePathParameterMovesAsEightByteRecordsWithItsParentsCategory) {
  double parameter = 0.625;
  std::vector<std::uint8_t> data(8);
  std::memcpy(data.data(), &parameter, 8);
  GiveData(data);
  TransferBlock length{kTransferCopy, 0, ObjectSide(&object_), {}};
  EXPECT_EQ(ObjectDataLength(&length), 8);
  std::uint8_t record[12] = {};
  TransferBlock write{kTransferCopy, 0, ObjectSide(&object_), BufferSide(kTransferSideStream, record, -1, 4)};
  ASSERT_EQ(PathTransferParameter(&write), 0);
  EXPECT_EQ(GetLittleU16(record + 2), kStoredParentCategory);
  EXPECT_EQ(std::memcmp(record + 4, &parameter, 8), 0);

  TransferBlock read{kTransferCopy, 0, BufferSide(kTransferSideStream, record, 12, 4), ObjectSide(nullptr)};
  // From a buffer the length is the record less its prefix, 12 - 4 = 8.
  EXPECT_EQ(ObjectDataLength(&read), 8);
  ASSERT_EQ(PathTransferParameter(&read), 0);
  EXPECT_EQ(DataBytes(read.destination.dataHandle, 8), data);
  PointerListFree(&read.destination.dataHandle);

  // A memory record of unknown length offers nothing to measure.
  TransferBlock unknown{kTransferCopy, 0, BufferSide(kTransferSideMemory, record, -1, 4), ObjectSide(nullptr)};
  EXPECT_EQ(ObjectDataLength(&unknown), 0);
  TransferBlock shortRecord{kTransferCopy, 0, BufferSide(kTransferSideStream, record, 2, 4), ObjectSide(nullptr)};
  // Two bytes are less than the prefix, and the answer is 0 rather than 2 - 4 = -2, so callers
  // never see a negative length here.
  EXPECT_EQ(ObjectDataLength(&shortRecord), 0);
}

}  // namespace
