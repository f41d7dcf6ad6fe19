/*
 * Runs the record hooks of the construction table, which copy an object's numeric data to a stored
 * stream record and back. A fixture builds an object whose data block holds chosen doubles, wraps
 * it as one side of a transfer block and a byte buffer as the other, and calls the hook for each
 * direction. The blocks come from a pointer list pool that must be ready first, and the tests free
 * what they and the hooks allocate. Stored bytes are decoded by the helpers here, apart from the
 * hooks' own code.
 */
#include "core/model/objects/construction_records.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <set>
#include <vector>

#include "core/foundation/little_endian.h"
#include "core/model/objects/construction_tables.h"
#include "core/model/objects/object_data_transfer.h"
#include "core/model/objects/path_interface.h"
#include "core/model/sketch/object_record.h"
#include "tests/support/transfer_sides.h"

namespace {

// The low 32 bits come first, so the result does not depend on the byte order of the host.
double GetLittleDouble(const std::uint8_t* at) {
  const std::uint64_t bits = GetLittleU32(at) | (std::uint64_t{GetLittleU32(at + 4)} << 32);
  return std::bit_cast<double>(bits);
}

void PutLittleDouble(std::uint8_t* at, double value) {
  const auto bits = std::bit_cast<std::uint64_t>(value);
  PutLittleU32(at, static_cast<std::uint32_t>(bits));
  PutLittleU32(at + 4, static_cast<std::uint32_t>(bits >> 32));
}

class ConstructionRecordsTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(pool_.Ready()); }

  // An object of the construction whose data block holds these values.
  ObjectRecord* ObjectWith(std::int32_t construction, const std::vector<double>& values) {
    // Clearing the object drops the handle of any earlier block without freeing it, so a test that
    // calls this again must free the data first.
    object_ = ObjectRecord{};
    object_.constructionIndex = construction;
    // Two list units are asked for per double, so the pair 3.0 and -4.75 takes 4 units for its 16
    // bytes.
    const auto units = static_cast<std::uint32_t>(values.size() * 2);
    EXPECT_TRUE(PointerListNew(units, units, &object_.data));
    std::memcpy(PointerListData(object_.data), values.data(), values.size() * sizeof(double));
    return &object_;
  }

  static TransferSide ObjectSide(ObjectRecord* object) { return ObjectTransferSide(object); }
  // The tests pass -1 as the length where the stream is written or measured, and the real byte
  // count where it is read.
  static TransferSide StreamSide(std::uint8_t* cursor, std::int32_t length) {
    return BufferTransferSide(kTransferSideStream, cursor, length);
  }

  ScopedPointerListPool pool_;
  ObjectRecord object_{};
};

TEST_F(ConstructionRecordsTest, HooksSitOnTheirConstructionsOnly) {
  // Constructions that have a record of their own; the rest have none.
  const std::set<int> withRecord = {15, 21, 22, 23, 25, 26, 27, 28, 31, 34, 56, 57,
                                    58, 59, 60, 61, 66, 71, 72, 79};
  // This loop proves only absence: a construction that gains a hook fails here until its index
  // joins the set above.
  for (int index = 0; index < kConstructionCount; ++index) {
    if (withRecord.count(index) == 0) {
      EXPECT_EQ(ConstructionDescriptorTable[index].recordHook, nullptr) << index;
    }
  }
  EXPECT_EQ(ConstructionDescriptorTable[PointOnObjectConstruction].recordHook, TransferPointOnPathRecord);
  for (int index = 56; index <= 61; ++index) {
    EXPECT_EQ(ConstructionDescriptorTable[index].recordHook, TransferUnitPointRecord) << index;
  }
  EXPECT_EQ(ConstructionDescriptorTable[PlotPointRectangularConstruction].recordHook, TransferPlottedPointRecord);
  EXPECT_EQ(ConstructionDescriptorTable[PlotPointPolarConstruction].recordHook, TransferPlottedPointRecord);
}

TEST_F(ConstructionRecordsTest, ValueRecordsRoundTripThroughAStream) {
  struct Case {
    std::int32_t construction;
    std::vector<double> values;
    std::uint16_t storedCode;
  };
  const Case cases[] = {
      {HorizontalUnitPointConstruction, {2.5}, 52},
      {VerticalUnitPointAlongAxesConstruction, {-0.125}, 57},
      {PlotPointRectangularConstruction, {3.0, -4.75}, 67},
      {PlotPointPolarConstruction, {1.0, 0.5}, 68},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.construction);
    const ConstructionRecordHook hook = ConstructionDescriptorTable[c.construction].recordHook;
    ASSERT_NE(hook, nullptr);
    ObjectRecord* object = ObjectWith(c.construction, c.values);
    const std::size_t dataSize = c.values.size() * sizeof(double);

    // The query needs no buffer: the hook answers in the destination's length, 4 + 8 = 12 bytes
    // for one value and 4 + 16 = 20 for two.
    TransferBlock query{kTransferSizeQuery, 0, ObjectSide(object), StreamSide(nullptr, -1)};
    ASSERT_EQ(hook(&query), 0);
    ASSERT_EQ(query.destination.length, static_cast<std::int32_t>(dataSize + 4));

    // The filler 0xEE makes an unwritten byte visible, above all in the two bytes at offset 2 that
    // must come out as zero.
    std::vector<std::uint8_t> stored(dataSize + 4, 0xEE);
    TransferBlock write{kTransferCopy, 0, ObjectSide(object), StreamSide(stored.data(), -1)};
    ASSERT_EQ(hook(&write), 0);
    EXPECT_EQ(GetLittleU16(stored.data()), c.storedCode);
    EXPECT_EQ(GetLittleU16(stored.data() + 2), 0);
    for (std::size_t i = 0; i < c.values.size(); ++i) {
      EXPECT_EQ(GetLittleDouble(stored.data() + 4 + 8 * i), c.values[i]);
    }

    ObjectRecord target{};
    TransferBlock read{kTransferCopy, 0, StreamSide(stored.data(), static_cast<std::int32_t>(stored.size())),
                       ObjectSide(&target)};
    ASSERT_EQ(hook(&read), 0);
    // The hook hands the new block over in the transfer side, and from here the test owns it.
    const PointerList block = read.destination.dataHandle;
    ASSERT_NE(block, 0u);
    std::vector<double> back(c.values.size());
    std::memcpy(back.data(), PointerListData(block), dataSize);
    EXPECT_EQ(back, c.values);
    // Freed before the next case, whose ObjectWith would overwrite the handle.
    PointerListFree(&object->data);
    PointerList handle = block;
    PointerListFree(&handle);
  }
}

TEST_F(ConstructionRecordsTest, AShortStoredRecordReadsWhatThereIsWithNotice3) {
  // A plotted point has two values and takes 20 bytes; these 12 hold the header and the first
  // value. The block must still have room for both, with the second reading as 0.0.
  std::vector<std::uint8_t> stored(4 + 8, 0);
  PutLittleU16(stored.data(), 67);
  PutLittleDouble(stored.data() + 4, 6.0);
  ObjectRecord target{};
  TransferBlock read{kTransferCopy, 0, StreamSide(stored.data(), static_cast<std::int32_t>(stored.size())),
                     ObjectSide(&target)};
  EXPECT_EQ(TransferPlottedPointRecord(&read), 3);
  PointerList block = read.destination.dataHandle;
  ASSERT_NE(block, 0u);
  double values[2];
  std::memcpy(values, PointerListData(block), sizeof values);
  EXPECT_EQ(values[0], 6.0);
  EXPECT_EQ(values[1], 0.0);
  PointerListFree(&block);
}

}  // namespace
