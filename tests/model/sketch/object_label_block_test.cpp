// An object's label and text style: the numbered name held in the record's slot, the block made
// on the first write that needs it, and what running out of memory for that block leaves.
#include "core/model/sketch/object_label_block.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/model/graph/label_placement.h"
#include "core/model/graph/object_labels.h"
#include "core/model/graph/sketch_invariants.h"
#include "core/model/objects/construction_tables.h"
#include "core/model/sketch/label_stream_record.h"
#include "core/model/sketch/preferences.h"
#include "core/model/transfer/class_data_transfer.h"
#include "tests/support/failing_allocator.h"
#include "tests/support/labelled_sketch.h"

namespace {

class ObjectLabelBlocks : public LabelledSketchTest {
 protected:
  // The program's own preferences, whose label style is the default one.
  void SetUp() override {
    LabelledSketchTest::SetUp();
    SetDefaultPreferences(&Preferences, 0);
  }
  void TearDown() override {
    const SketchInvariantReport report = CheckSketchInvariants();
    EXPECT_TRUE(report.holds) << report.firstBroken;
    LabelledSketchTest::TearDown();
  }
};

TEST_F(ObjectLabelBlocks, ANewPointAndSegmentKeepTheirNumberedNamesInTheSlot) {
  ObjectRecord* a = Point(0, 0);
  ObjectRecord* b = Point(10, 0);
  ObjectRecord* ab = Build(SegmentThroughTwoPointsConstruction, {a, b});
  for (ObjectRecord* object : {a, b, ab}) {
    EXPECT_TRUE(LabelSlotHoldsName(object));
    EXPECT_EQ(ObjectOwnLabelBlock(object), nullptr);
    EXPECT_EQ(ObjectLabel(object)->level, kLabelNumbered);
    EXPECT_FALSE(ObjectLabelShown(object));
    EXPECT_EQ(std::memcmp(ObjectTextStyle(object), &kDefaultObjectTextStyle, sizeof kDefaultObjectTextStyle), 0);
  }
  EXPECT_STREQ(ObjectLabelText(a), "#1");
  EXPECT_EQ(ObjectLabelTextLength(ab), 2);
  // The whole record, as copies and undo take it, holds the name.
  LabelRecord scratch;
  EXPECT_STREQ(LabelText(ObjectLabelView(b, &scratch)), "#2");
}

TEST_F(ObjectLabelBlocks, ANameTheSlotCannotHoldGoesIntoABlockWithEveryFieldKept) {
  ObjectRecord* a = Point(0, 0);
  struct Case {
    std::int32_t level;
    const char* text;
    bool inSlot;
  };
  const Case cases[] = {
      {kLabelNumbered, "#1234567", true},    // seven bytes and the NUL fill the slot
      {kLabelNumbered, "#12345678", false},  // one more does not
      {kLabelNumbered, "B", false},          // an even first byte would read as an address
      {kLabelTyped, "#5", false},            // only a numbered label does without its fields
      {kLabelNumbered, "#12345", true},      // back into the slot: the block made stays
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    ASSERT_EQ(SetObjectLabelLevelAndText(a, c.level, c.text, static_cast<std::int32_t>(std::strlen(c.text))),
              kResultSuccess);
    EXPECT_STREQ(ObjectLabelText(a), c.text);
    EXPECT_EQ(ObjectLabel(a)->level, c.level);
    if (ObjectOwnLabelBlock(a) == nullptr) {
      EXPECT_TRUE(c.inSlot);
    }
  }
  EXPECT_NE(ObjectOwnLabelBlock(a), nullptr);
}

TEST_F(ObjectLabelBlocks, ShowingALabelWithoutMemoryForItsBlockSaysSoAndChangesNothing) {
  ObjectRecord* a = Point(0, 0);
  {
    FailingAllocator allocator;
    allocator.FailFromRequest(1);
    EXPECT_EQ(SetLabelShown(a, true, false), kResultOutOfMemory);
    EXPECT_EQ(SetLabelText(a, "Apex", false), kResultOutOfMemory);
    EXPECT_EQ(SetObjectTextStyle(a, &kDefaultObjectTextStyle), kResultSuccess);  // the default needs none
    TextStyleBlock bold = kDefaultObjectTextStyle;
    bold.style.fields[kStyleBold] = kStyleOn;
    EXPECT_EQ(SetObjectTextStyle(a, &bold), kResultOutOfMemory);
    EXPECT_EQ(MutableObjectLabel(a), nullptr);
    EXPECT_GT(allocator.Failures(), 0);
  }
  EXPECT_TRUE(LabelSlotHoldsName(a));
  EXPECT_STREQ(ObjectLabelText(a), "#1");
  EXPECT_EQ(ObjectLabel(a)->level, kLabelNumbered);
  EXPECT_FALSE(ObjectLabelShown(a));
  EXPECT_EQ(ObjectTextStyle(a)->style.fields[kStyleBold], kStyleOff);
  // With memory the same steps work.
  EXPECT_EQ(SetLabelShown(a, true, false), kResultSuccess);
  EXPECT_TRUE(ObjectLabelShown(a));
  EXPECT_EQ(SetLabelText(a, "Apex", false), kResultSuccess);
  EXPECT_STREQ(ObjectLabelText(a), "Apex");
}

// A transfer of a label between an object and bytes of the kind given, either way.
TransferBlock LabelTransfer(std::int32_t operation, ObjectRecord* object, TransferSideKind kind, std::string* bytes,
                            bool intoObject) {
  TransferBlock block{};
  block.operation = operation;
  TransferSide& objectSide = intoObject ? block.destination : block.source;
  TransferSide& bytesSide = intoObject ? block.source : block.destination;
  objectSide.kind = kTransferSideObject;
  objectSide.object = object;
  bytesSide.kind = kind;
  bytesSide.cursor = bytes != nullptr ? reinterpret_cast<std::uint8_t*>(bytes->data()) : nullptr;
  bytesSide.length = bytes != nullptr ? static_cast<std::int32_t>(bytes->size()) : -1;
  return block;
}

TEST_F(ObjectLabelBlocks, ALabelReadIntoAnObjectWithoutMemoryForItsBlockLeavesTheObjectsOwn) {
  ObjectRecord* from = Point(0, 0);
  ASSERT_EQ(SetLabelText(from, "Q[12]", false), kResultSuccess);
  ASSERT_EQ(SetLabelShown(from, true, false), kResultSuccess);
  for (TransferSideKind kind : {kTransferSideStream, kTransferSideMemory}) {
    ObjectRecord* to = Point(5, 5);
    const std::string name = ObjectLabelText(to);
    TransferBlock query = LabelTransfer(kTransferSizeQuery, from, kind, nullptr, false);
    ASSERT_EQ(TransferLabelRecord(&query), kResultSuccess);
    std::string bytes(static_cast<std::size_t>(query.destination.length), '\0');
    TransferBlock out = LabelTransfer(kTransferCopy, from, kind, &bytes, false);
    ASSERT_EQ(TransferLabelRecord(&out), kResultSuccess);
    TransferBlock in = LabelTransfer(kTransferCopy, to, kind, &bytes, true);
    {
      FailingAllocator allocator;
      allocator.FailFromRequest(1);
      EXPECT_EQ(TransferLabelRecord(&in), kResultOutOfMemory);
    }
    EXPECT_EQ(ObjectLabelText(to), name);
    EXPECT_TRUE(LabelSlotHoldsName(to));
    EXPECT_FALSE(ObjectLabelShown(to));
    // With memory the label comes over whole.
    TransferBlock again = LabelTransfer(kTransferCopy, to, kind, &bytes, true);
    ASSERT_EQ(TransferLabelRecord(&again), kResultSuccess);
    EXPECT_STREQ(ObjectLabelText(to), "Q[12]");
    EXPECT_EQ(ObjectLabel(to)->subscriptStart, 1);
    EXPECT_TRUE(ObjectLabelShown(to));
  }
}

}  // namespace
