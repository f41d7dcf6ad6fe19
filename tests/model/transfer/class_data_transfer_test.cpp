/*
 * Checks how a class's fields move between an object and a buffer, as a transfer block with an
 * operation, an advance flag and two sides directs. A sample routine chains field calls; the
 * buffer's cursor moves on after each, so writing and reading must take the fields in the same
 * order. Stream buffers hold the compact stored form and have their length checked, while memory
 * buffers keep the fields at full width. Later tests take the parts singly: size check, lone
 * field, swap, addressing modes and the converter for versioned records.
 */
#include "core/model/transfer/class_data_transfer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "core/foundation/little_endian.h"
#include "core/model/transfer/versioned_record_transfer.h"
#include "tests/support/transfer_sides.h"

namespace {

// A class's data as an object holds it: a position (two doubles) and a count that documents store
// in 16 bits.
struct SampleData {
  double position[2];
  std::int32_t count;
};

constexpr std::uint32_t kPositionBytes = 16;
constexpr std::uint32_t kStoredCountBytes = 2;
// 16 + 2 = 18 bytes in a stream. A memory buffer keeps the count at 4 bytes, so the same data
// takes 20 there.
constexpr std::uint32_t kStoredSampleBytes = kPositionBytes + kStoredCountBytes;

[[nodiscard]] ResultCode CopyPosition(void* destination, const void* source, std::int32_t, const TransferSide*) {
  std::memcpy(destination, source, kPositionBytes);
  return 0;
}

// Storing keeps the low 16 bits and reading widens them without a sign: 513 comes back as 513, but
// 70000 would come back as 4464 and -1 as 65535.
[[nodiscard]] ResultCode ConvertCount(void* destination, const void* source, std::int32_t direction,
                                      const TransferSide*) {
  if (direction == kTransferReading) {
    *static_cast<std::int32_t*>(destination) = GetLittleU16(static_cast<const std::uint8_t*>(source));
  } else {
    PutLittleU16(static_cast<std::uint8_t*>(destination), static_cast<std::uint16_t>(*static_cast<const std::int32_t*>(source)));
  }
  return 0;
}

// A class-data routine in the pattern every class follows: check the stored size, then move each
// field in turn; the size query answers the sum of the fields. The object side is addressed in the
// offset mode, so field offsets are taken from the object's address.
[[nodiscard]] ResultCode TransferSample(TransferBlock* block, const SampleData* object) {
  ResultCode result = 0;
  // The minimum is the position alone, so a record that lacks the count is still read. When the
  // check says stop, the result is already set and no field may be touched.
  if (CheckTransferSize(block, &result, kPositionBytes, kStoredSampleBytes)) return result;
  // One buffer serves both calls, so it must hold the largest field, the 16-byte position.
  std::uint8_t scratch[sizeof(SampleData)];
  const auto base = reinterpret_cast<std::uintptr_t>(object);
  std::int32_t size = 0;
  RaiseResult(&result, TransferField(block, scratch, base + offsetof(SampleData, position), kPositionBytes,
                                     kPositionBytes, CopyPosition));
  // Each field call overwrites the destination length with its own size, so the size has to be
  // added up before the next call. A query then puts the sum back: 16 + 2 for a stream.
  size += block->destination.length;
  RaiseResult(&result, TransferField(block, scratch, base + offsetof(SampleData, count), 4, kStoredCountBytes, ConvertCount));
  size += block->destination.length;
  if (block->operation == kTransferSizeQuery) block->destination.length = size;
  return result;
}

TransferSide ObjectSideAt() {
  TransferSide side{};
  side.kind = kTransferSideObject;
  // In this mode the offset passed for a field is its full address, so the side needs no object
  // pointer.
  side.addressingMode = kAddressIsOffset;
  side.length = -1;
  return side;
}

TransferSide BufferSide(std::int32_t kind, std::uint8_t* cursor, std::int32_t length) {
  return BufferTransferSide(kind, cursor, length);
}

std::int32_t SizeOf(const TransferSide& source, std::int32_t destinationKind, SampleData* object) {
  // A query needs no buffer, hence the null cursor; the answer depends on the kind of the
  // destination.
  TransferBlock query{kTransferSizeQuery, 1, source, BufferSide(destinationKind, nullptr, -1)};
  EXPECT_EQ(TransferSample(&query, object), 0);
  return query.destination.length;
}

TEST(ClassDataTransferTest, SizeQueriesAnswerExactlyWhatTheTransferThenWrites) {
  SampleData object{{1.5, -2.25}, 513};
  for (std::int32_t kind : {kTransferSideMemory, kTransferSideStream}) {
    const TransferSide source = ObjectSideAt();
    const std::int32_t size = SizeOf(source, kind, &object);
    EXPECT_EQ(size, kind == kTransferSideStream ? 18 : 20);
    // A buffer of exactly that size: writing one byte more would be caught.
    auto buffer = std::make_unique<std::uint8_t[]>(static_cast<std::size_t>(size));
    TransferBlock copy{kTransferCopy, 1, source, BufferSide(kind, buffer.get(), -1)};
    ASSERT_EQ(TransferSample(&copy, &object), 0);
    EXPECT_EQ(copy.destination.cursor, buffer.get() + size);
    if (kind == kTransferSideStream) {
      // The count follows the 16 bytes of the position directly, without padding.
      EXPECT_EQ(GetLittleU16(buffer.get() + 16), 513);
    }

    // And back into another object.
    SampleData back{};
    // Reading gives the real length, unlike writing, which passes -1. With advance on, the bytes
    // left after the position belong to the next field and must not be reported as an overlong
    // record.
    TransferBlock read{kTransferCopy, 1, BufferSide(kind, buffer.get(), size), ObjectSideAt()};
    EXPECT_EQ(TransferSample(&read, &back), 0) << "a record of several fields read in turn raises no notice";
    EXPECT_EQ(back.position[0], 1.5);
    EXPECT_EQ(back.position[1], -2.25);
    EXPECT_EQ(back.count, 513);
  }
}

TEST(ClassDataTransferTest, StoredRecordsOfEveryLengthAreReadWithinThemselves) {
  SampleData object{{3.0, 4.0}, 0x0102};
  std::uint8_t full[kStoredSampleBytes + 6] = {};
  TransferBlock write{kTransferCopy, 1, ObjectSideAt(), BufferSide(kTransferSideStream, full, -1)};
  ASSERT_EQ(TransferSample(&write, &object), 0);
  full[kStoredSampleBytes] = 0x77;  // data of a later version, beyond this program's record

  struct Case {
    std::int32_t stored;
    ResultCode result;
    std::int32_t count;  // as read back
  };
  // 35 stops before any field, so the -1 values stay. From 16 bytes on the position is read whole
  // and what is missing of the count becomes zero: 0x0102 is stored as 02 01, so 17 bytes give
  // 0x02. The codes 3 and 4 are notices that come with usable data.
  const Case cases[] = {
      {0, 35, -1},          // too short: nothing is read
      {15, 35, -1},
      {16, 3, 0},           // the count is missing: zero, and a notice
      {17, 3, 0x02},        // half of the count: its low byte, the rest zero
      {18, 0, 0x0102},
      {19, 4, 0x0102},      // longer: the rest is ignored, with a notice
      {24, 4, 0x0102},
  };
  for (const Case& c : cases) {
    // The stored record in a block of exactly its length.
    auto record = std::make_unique<std::uint8_t[]>(static_cast<std::size_t>(c.stored) + 1);
    std::memcpy(record.get(), full, static_cast<std::size_t>(c.stored));
    SampleData back{{-1, -1}, -1};
    TransferBlock read{kTransferCopy, 1, BufferSide(kTransferSideStream, record.get(), c.stored), ObjectSideAt()};
    EXPECT_EQ(TransferSample(&read, &back), c.result) << c.stored;
    EXPECT_EQ(back.count, c.count) << c.stored;
    if (c.result != 35) {
      EXPECT_EQ(back.position[1], 4.0);
    } else {
      EXPECT_EQ(back.position[0], -1) << "nothing read";
    }
  }
}

TEST(ClassDataTransferTest, ASingleFieldReadWithoutAdvanceJudgesTheWholeRecord) {
  struct Case {
    std::int32_t stored;
    ResultCode result;
  };
  // Without advance the field is taken to be the entire record, so 12 bytes for a field of 8 give
  // the notice 4. An empty record gives 3 and not 35, because the minimum is enforced by the size
  // check, which is not called here.
  const Case cases[] = {{8, 0}, {6, 3}, {12, 4}, {0, 3}};
  for (const Case& c : cases) {
    std::vector<std::uint8_t> record(static_cast<std::size_t>(c.stored) + 1, 0xAB);
    std::uint8_t field[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    TransferBlock read{kTransferCopy, 0, BufferSide(kTransferSideStream, record.data(), c.stored), {}};
    read.destination.kind = kTransferSideObject;
    read.destination.addressingMode = kAddressGiven;
    read.destination.fieldAddress = field;
    std::uint8_t scratch[8];
    EXPECT_EQ(TransferField(&read, scratch, 0, 8, 8, nullptr), c.result) << c.stored;
    // Missing bytes are written as zeros, not left alone: with 6 stored, the 7 and 8 at the end of
    // the field become 0.
    for (std::int32_t at = 0; at < 8; ++at) EXPECT_EQ(field[at], at < c.stored ? 0xAB : 0) << c.stored << " byte " << at;
    EXPECT_EQ(read.source.cursor, record.data()) << "without advance the cursor stays";
  }
}

TEST(ClassDataTransferTest, CheckTransferSizeStopsOnlyForShortStreamRecords) {
  struct Case {
    std::int32_t kind;
    std::int32_t stored;
    std::int32_t minimum;
    std::int32_t maximum;
    bool stop;
    ResultCode result;
  };
  // The length is judged for streams alone. Too short stops with 35, too long goes on with the
  // notice 4, and a maximum of 0 sets no upper limit, so 400 bytes pass.
  const Case cases[] = {
      {kTransferSideStream, 24, 16, 16, false, 4},
      {kTransferSideStream, 8, 16, 16, true, 35},
      {kTransferSideStream, 16, 16, 16, false, 0},
      {kTransferSideStream, 400, 16, 0, false, 0},  // no maximum
      {kTransferSideMemory, 8, 16, 16, false, 0},
      {kTransferSideObject, 8, 16, 16, false, 0},
  };
  for (const Case& c : cases) {
    TransferBlock block{kTransferCopy, 0, BufferSide(c.kind, nullptr, c.stored), {}};
    ResultCode result = 0;
    EXPECT_EQ(CheckTransferSize(&block, &result, c.minimum, c.maximum), c.stop);
    EXPECT_EQ(result, c.result);
  }
}

TEST(ClassDataTransferTest, SizeQueriesAnswerByDestinationKind) {
  std::uint8_t scratch[8];
  for (std::int32_t kind : {kTransferSideMemory, kTransferSideStream, kTransferSideObject}) {
    TransferBlock block{kTransferSizeQuery, 1, {}, BufferSide(kind, nullptr, -1)};
    EXPECT_EQ(TransferField(&block, scratch, 0, 8, 8, nullptr), 0);
    EXPECT_EQ(block.destination.length, 8);
    // The two sizes differ here: 12 bytes in memory and 6 in a stream. An object as destination is
    // answered with the memory size.
    EXPECT_EQ(TransferField(&block, scratch, 0, 12, 6, nullptr), 0);
    EXPECT_EQ(block.destination.length, kind == kTransferSideStream ? 6 : 12);
  }
}

TEST(ClassDataTransferTest, ASwapExchangesExactlyTheFieldAndMovesTheSavedCopyOn) {
  // The last four bytes on both sides lie outside the 8-byte field and show whether the swap
  // touches more than that.
  std::uint8_t object[12] = {1, 1, 1, 1, 1, 1, 1, 1, 9, 9, 9, 9};
  std::uint8_t saved[12] = {2, 2, 2, 2, 2, 2, 2, 2, 7, 7, 7, 7};
  TransferBlock swap{kTransferSwap, 1, BufferSide(kTransferSideMemory, saved, -1), {}};
  swap.destination.kind = kTransferSideObject;
  swap.destination.addressingMode = kAddressGiven;
  swap.destination.fieldAddress = object;
  std::uint8_t scratch[8];
  ASSERT_EQ(TransferField(&swap, scratch, 0, 8, 8, nullptr), 0);
  const std::uint8_t objectAfter[12] = {2, 2, 2, 2, 2, 2, 2, 2, 9, 9, 9, 9};
  const std::uint8_t savedAfter[12] = {1, 1, 1, 1, 1, 1, 1, 1, 7, 7, 7, 7};
  EXPECT_EQ(std::memcmp(object, objectAfter, 12), 0);
  EXPECT_EQ(std::memcmp(saved, savedAfter, 12), 0);
  EXPECT_EQ(swap.source.cursor, saved + 8);
}

TEST(ClassDataTransferTest, ObjectSidesFindTheirFieldsByAddressingMode) {
  alignas(8) std::uint8_t record[32] = {};
  std::uint8_t elsewhere[4] = {};
  TransferSide side{};
  // The bytes stand in for an object because only their address is used in the calculation.
  side.object = reinterpret_cast<ObjectRecord*>(record);
  side.fieldAddress = elsewhere;
  const auto offsetAddress = reinterpret_cast<std::uintptr_t>(record + 20);
  // These modes add the offset to the object's address.
  for (std::int32_t mode : {0, 1}) {
    side.addressingMode = mode;
    EXPECT_EQ(TransferSidePointer(&side, 12), record + 12);
  }
  // These modes use the given field address and ignore the offset.
  for (std::int32_t mode : {2, 5, 7}) {
    side.addressingMode = mode;
    EXPECT_EQ(TransferSidePointer(&side, 12), elsewhere);
  }
  // These modes take the offset argument itself as the address, the way the sample routine passes
  // its fields.
  for (std::int32_t mode : {3, 4, 6, 8}) {
    side.addressingMode = mode;
    EXPECT_EQ(TransferSidePointer(&side, offsetAddress), record + 20);
  }
}

// A record whose stored layout changed: version 1 kept one 4-byte value, later versions two.
struct VersionedCall {
  // -1 means that the converter has not been called, since a call sets both directions to 0 or 1.
  std::int32_t intoObject = -1;
  std::int32_t fromObject = -1;
  std::uint8_t seen[8] = {};
};
VersionedCall gVersionedCall;

[[nodiscard]] ResultCode ConvertVersioned(void* destination, const void* source, std::int32_t intoObject,
                                          std::int32_t fromObject, TransferBlock* block) {
  gVersionedCall.intoObject = intoObject;
  gVersionedCall.fromObject = fromObject;
  // Eight bytes are read whatever the stored length, so the caller must offer a source of at least
  // that size.
  std::memcpy(gVersionedCall.seen, source, 8);
  std::memcpy(destination, source, 8);
  return block->source.kind == kTransferSideStream && block->source.length < 8 ? kStoredRecordShorter : kResultSuccess;
}

TEST(ClassDataTransferTest, VersionedRecordsAnswerSizesAndCallTheConverterWithTheirDirection) {
  for (std::int32_t kind : {kTransferSideMemory, kTransferSideStream, kTransferSideObject}) {
    TransferBlock query{kTransferSizeQuery, 0, {}, BufferSide(kind, nullptr, -1)};
    // Buffers are answered with the stored size of 8, an object with its own size of 24.
    EXPECT_EQ(TransferVersionedRecord(&query, 0, 8, 24, ConvertVersioned), 0);
    EXPECT_EQ(query.destination.length, kind == kTransferSideObject ? 24 : 8);
  }
  std::uint8_t field[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  std::uint8_t buffer[8] = {};
  TransferSide object{};
  object.kind = kTransferSideObject;
  object.addressingMode = kAddressGiven;
  object.fieldAddress = field;

  TransferBlock write{kTransferCopy, 1, object, BufferSide(kTransferSideStream, buffer, -1)};
  ASSERT_EQ(TransferVersionedRecord(&write, 0, 8, 8, ConvertVersioned), 0);
  EXPECT_EQ(gVersionedCall.intoObject, 0);
  EXPECT_EQ(gVersionedCall.fromObject, 1);
  EXPECT_EQ(std::memcmp(buffer, field, 8), 0);
  EXPECT_EQ(write.destination.cursor, buffer + 8);

  std::uint8_t copy[8] = {};
  // From buffer to buffer no object takes part, so both direction flags are 0.
  TransferBlock between{kTransferCopy, 0, BufferSide(kTransferSideStream, buffer, 8), BufferSide(kTransferSideMemory, copy, -1)};
  ASSERT_EQ(TransferVersionedRecord(&between, 0, 8, 8, ConvertVersioned), 0);
  EXPECT_EQ(gVersionedCall.intoObject, 0);
  EXPECT_EQ(gVersionedCall.fromObject, 0);

  // A version-1 record of 4 bytes: the converter is offered 8, the missing ones as zeros, and never
  // the bytes that follow the record.
  auto old = std::make_unique<std::uint8_t[]>(4);
  std::memcpy(old.get(), "\x11\x22\x33\x44", 4);
  std::uint8_t into[8] = {};
  TransferBlock read{kTransferCopy, 0, BufferSide(kTransferSideStream, old.get(), 4), object};
  read.source.sectionVersion = kHandheldTransferFormat;
  // The block holds its own copy of the object side, so this leaves the shared side pointing at
  // the first field for the swap below.
  read.destination.fieldAddress = into;
  EXPECT_EQ(TransferVersionedRecord(&read, 0, 8, 8, ConvertVersioned), kStoredRecordShorter);
  EXPECT_EQ(gVersionedCall.intoObject, 1);
  EXPECT_EQ(gVersionedCall.fromObject, 0);
  const std::uint8_t expected[8] = {0x11, 0x22, 0x33, 0x44, 0, 0, 0, 0};
  EXPECT_EQ(std::memcmp(into, expected, 8), 0);

  TransferBlock swap{kTransferSwap, 1, BufferSide(kTransferSideMemory, copy, -1), object};
  // Cleared first, because the read above left the flag at 1 and a missing call could not be told
  // from it.
  gVersionedCall = {};
  EXPECT_EQ(TransferVersionedRecord(&swap, 0, 8, 8, ConvertVersioned), 0);
  EXPECT_EQ(gVersionedCall.intoObject, -1) << "a swap does nothing";
}

}  // namespace
