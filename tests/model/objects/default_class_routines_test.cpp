/*
 * Checks how an object's bounds are moved by a point mapping and how they are stored as bytes. The
 * mapping is a callback with an opaque context, here a plain shift. The storage test writes the
 * bounds to a buffer, reads them back into a second object and then tries a shortened buffer.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "core/geometry/geometry_math.h"
#include "core/model/objects/default_class_routines.h"
#include "core/model/sketch/object_record.h"
#include "tests/support/transfer_sides.h"

namespace {

struct Shift {
  double dh;
  double dv;
};

void ShiftPoints(const RealPoint* from, RealPoint* to, std::int32_t count, const void* context) {
  const auto* shift = static_cast<const Shift*>(context);
  for (std::int32_t i = 0; i < count; ++i) to[i] = RealPoint{from[i].h + shift->dh, from[i].v + shift->dv};
}

TEST(DefaultClassRoutines, MapBoundsByCentreMovesTheTargetByTheCentresImageAndNeverBeyondTheLimit) {
  struct Case {
    ShortRect source;
    ShortRect target;
    Shift shift;
    ShortRect expected;
  };
  // In the first row the centre (5, 5) goes to (8.4, 2.5), and the 10 by 10 box lands at (3, -2).
  // The second shows that the target's old place is dropped and only its size kept. In the third
  // each edge is limited by itself, so the right edge stops at 30000 and the width is lost.
  const Case cases[] = {
      {{0, 0, 10, 10}, {0, 0, 10, 10}, {3.4, -2.5}, {3, -2, 13, 8}},
      {{0, 0, 10, 10}, {100, 100, 110, 110}, {0, 0}, {0, 0, 10, 10}},
      {{0, 0, 10, 10}, {0, 0, 10, 10}, {1e9, -1e9}, {30000, -30000, 30000, -29990}},
  };
  for (const Case& each : cases) {
    ObjectRecord source{};
    ObjectRecord target{};
    source.bounds = each.source;
    target.bounds = each.target;
    MapBoundsByCentre(&source, &target, ShiftPoints, &each.shift);
    EXPECT_EQ(target.bounds, each.expected);
  }
}

TEST(DefaultClassRoutines, BoundsTravelAsFourLittleEndianShorts) {
  ScopedPointerListPool pool;
  ObjectRecord object{};
  object.bounds = ShortRect{-2, 300, 0x1234, -30000};
  std::uint8_t record[8] = {};
  TransferBlock write{kTransferCopy, 0, ObjectTransferSide(&object), BufferTransferSide(kTransferSideStream, record, -1)};
  ASSERT_EQ(TransferBoundsData(&write), kResultSuccess);
  // The low byte comes first: 300 is 0x012C, and -30000 is 0x8AD0 in two's complement.
  const std::uint8_t expected[8] = {0xFE, 0xFF, 0x2C, 0x01, 0x34, 0x12, 0xD0, 0x8A};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(record[i], expected[i]) << i;

  ObjectRecord read{};
  TransferBlock back{kTransferCopy, 0, BufferTransferSide(kTransferSideStream, record, 8), ObjectTransferSide(&read)};
  ASSERT_EQ(TransferBoundsData(&back), kResultSuccess);
  EXPECT_EQ(read.bounds, object.bounds);
  // A damaged, shorter record reads what there is and says so.
  ObjectRecord partial{};
  TransferBlock shortRead{kTransferCopy, 0, BufferTransferSide(kTransferSideStream, record, 4),
                          ObjectTransferSide(&partial)};
  EXPECT_NE(TransferBoundsData(&shortRead), kResultSuccess);
  EXPECT_EQ(partial.bounds.left, -2);
  // Four bytes cover left and top only, so right keeps its initial zero.
  EXPECT_EQ(partial.bounds.right, 0);
}

}  // namespace
