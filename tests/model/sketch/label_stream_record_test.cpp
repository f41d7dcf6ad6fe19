// Label records in memory and as stored: the small-string text, the byte-exact stored record
// and its bounds, the transfer between object, memory and stream, and the counter chunks.
#include "core/model/sketch/label_stream_record.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/foundation/little_endian.h"
#include "core/model/sketch/label_record.h"
#include "core/model/sketch/object_label_block.h"
#include "core/model/sketch/object_record.h"
#include "core/model/transfer/class_data_transfer.h"
#include "tests/support/failing_allocator.h"

namespace {

// A label record that frees its text when the test ends.
struct OwnedLabel {
  // Starts zeroed, which is an empty label, so the destructor can clear it even when a test sets
  // no text.
  LabelRecord record{};
  ~OwnedLabel() { ClearLabelRecord(&record); }
};

// Sizes the buffer from the text length and requires the writer to fill it exactly, so the size
// function and the writer cannot drift apart. The false argument means that the destination is not
// an older one.
std::vector<std::uint8_t> Written(const LabelRecord& label) {
  std::vector<std::uint8_t> bytes(LabelStreamRecordSize(label.text.length));
  std::uint32_t written = 0;
  EXPECT_EQ(WriteLabelStreamRecord(&label, false, bytes.data(), static_cast<std::uint32_t>(bytes.size()), &written),
            kResultSuccess);
  EXPECT_EQ(written, bytes.size());
  return bytes;
}

TEST(LabelRecordText, ShortTextsStayInTheRecordLongOnesOnTheHeapAndTheLengthIsAlwaysKept) {
  // Lengths 0, 1, 4, 5, 15, 16 and 300. The step from 15 to 16 checks neighbouring lengths, where
  // an error of one in the inline limit would show.
  const std::string cases[] = {"", "A", "ABCD", "P[12]", "exactly15chars!", "sixteen chars..!", std::string(300, 'q')};
  for (const std::string& text : cases) {
    OwnedLabel label;
    ASSERT_EQ(SetLabelRecordText(&label.record, text.data(), static_cast<std::int32_t>(text.size())), kResultSuccess);
    EXPECT_EQ(LabelTextLength(&label.record), static_cast<std::int32_t>(text.size())) << text;
    EXPECT_EQ(std::string(LabelText(&label.record)), text);
    EXPECT_EQ(LabelTextOnHeap(&label.record), text.size() > kLabelInlineCapacity) << text;
    EXPECT_TRUE(LabelTextEquals(&label.record, text.data(), static_cast<std::int32_t>(text.size())));
  }
  // A text of four characters reads the same whatever follows the text in the record.
  OwnedLabel four;
  EXPECT_EQ(SetLabelRecordText(&four.record, "ABCD", 4), kResultSuccess);
  // Fills the fields beside the text with bytes that are not zero. If the text relied on a zero
  // there to end it, extra characters would follow "ABCD".
  four.record.anchor = 1e300;
  four.record.level = -1;
  EXPECT_STREQ(LabelText(&four.record), "ABCD");
}

// The bytes of a short text hold the heap copy's address once the text grows: each change of
// place frees or keeps the right storage, and a copy owns a heap text of its own.
TEST(LabelRecordText, TextsMovingBetweenTheRecordAndTheHeapAndCopiesKeepTheirOwn) {
  // Lengths 1, 40, 0, 16, 2, 15 and 300, all set on one record, so each text replaces what the one
  // before it left.
  const std::string sequence[] = {"A", std::string(40, 'h'), "", std::string(16, 'k'), "B'", std::string(15, 'm'),
                                  std::string(300, 'z')};
  OwnedLabel label;
  for (const std::string& text : sequence) {
    ASSERT_EQ(SetLabelRecordText(&label.record, text.data(), static_cast<std::int32_t>(text.size())), kResultSuccess);
    EXPECT_EQ(std::string(LabelText(&label.record)), text);
    // Lives for one pass only. Its destructor would free the label's own heap text if the copy had
    // merely taken over the pointer.
    OwnedLabel copy;
    ASSERT_EQ(CopyLabelRecord(&copy.record, &label.record), kResultSuccess);
    EXPECT_EQ(std::string(LabelText(&copy.record)), text);
    EXPECT_EQ(LabelTextOnHeap(&copy.record) && LabelText(&copy.record) == LabelText(&label.record), false) << text;
  }
  // The destructor clears the record a second time, so clearing must leave an empty record that
  // can be cleared again.
  ClearLabelRecord(&label.record);
  EXPECT_EQ(LabelTextLength(&label.record), 0);
  EXPECT_STREQ(LabelText(&label.record), "");
}

TEST(LabelRecordText, TheSubscriptStartFollowsTheText) {
  OwnedLabel label;
  EXPECT_EQ(SetLabelRecordText(&label.record, "A[1]", 4), kResultSuccess);
  // The index of the bracket: 1 in "A[1]". A text without a subscript gives 0, and setting one
  // must overwrite the earlier 1.
  EXPECT_EQ(label.record.subscriptStart, 1);
  EXPECT_EQ(SetLabelRecordText(&label.record, "AB", 2), kResultSuccess);
  EXPECT_EQ(label.record.subscriptStart, 0);
}

TEST(LabelRecordText, AHeapCopyThatCannotBeMadeKeepsTheOldText) {
  OwnedLabel label;
  EXPECT_EQ(SetLabelRecordText(&label.record, "old", 3), kResultSuccess);
  FailingAllocator allocator;
  // Three failures rather than one, because a single failed request can be met by giving up a
  // memory reserve.
  allocator.FailNext(3);
  const std::string longText(40, 'x');
  EXPECT_EQ(SetLabelRecordText(&label.record, longText.data(), 40), kResultOutOfMemory);
  // The new storage has to be obtained before the old text is let go, or a failure would lose
  // both.
  EXPECT_STREQ(LabelText(&label.record), "old");
}

TEST(LabelStreamRecord, FieldsSitAtTheirOffsetsLittleEndian) {
  OwnedLabel label;
  EXPECT_EQ(SetLabelRecordText(&label.record, "AB", 2), kResultSuccess);
  label.record.level = kLabelTyped;
  label.record.shown = 1;
  label.record.useInTools = 1;
  label.record.offsetH = -3;
  label.record.offsetV = 5;
  label.record.anchor = 0.25;
  const std::vector<std::uint8_t> bytes = Written(label.record);
  ASSERT_EQ(bytes.size(), 28u);  // 2 / 2 x 2 + 26
  // Level at byte 0, shown at 2, useInTools at 4, offsetH at 6 (-3 is 0xFFFD), offsetV at 8 and
  // the anchor at 14. The text length is at 22 and the text at 24, followed by its NUL and a pad
  // byte.
  const std::uint8_t expected[] = {7, 0, 1, 0, 1, 0, 0xFD, 0xFF, 5, 0, 0, 0, 0, 0,
                                   0, 0, 0, 0, 0, 0, 0xD0, 0x3F,  // 0.25
                                   2, 0, 'A', 'B', 0, 0};
  EXPECT_EQ(std::vector<std::uint8_t>(std::begin(expected), std::end(expected)), bytes);
}

TEST(LabelStreamRecord, RoundTripsShortAndLongTexts) {
  for (const std::string& text : {std::string(""), std::string("A'[1]"), std::string(200, 'z')}) {
    OwnedLabel label;
    EXPECT_EQ(SetLabelRecordText(&label.record, text.data(), static_cast<std::int32_t>(text.size())), kResultSuccess);
    label.record.level = kLabelFromAlphabet;
    label.record.offsetH = 8;
    label.record.offsetV = -5;
    // The anchor is copied and compared as raw bits, because comparing doubles cannot confirm that
    // each bit survived.
    std::memcpy(&label.record.anchor, &kLabelNotPlacedBits, sizeof label.record.anchor);
    const std::vector<std::uint8_t> bytes = Written(label.record);
    // The division rounds odd lengths down: 0 characters give 26 bytes, 5 give 4 + 26 = 30, and
    // 200 give 226.
    EXPECT_EQ(bytes.size(), text.size() / 2 * 2 + 26);
    OwnedLabel back;
    ASSERT_EQ(ReadLabelStreamRecord(&back.record, bytes.data(), static_cast<std::uint32_t>(bytes.size())),
              kResultSuccess);
    EXPECT_EQ(std::string(LabelText(&back.record)), text);
    EXPECT_EQ(back.record.level, kLabelFromAlphabet);
    EXPECT_EQ(back.record.offsetV, -5);
    EXPECT_EQ(std::memcmp(&back.record.anchor, &kLabelNotPlacedBits, 8), 0);
    EXPECT_EQ(back.record.subscriptStart, text == "A'[1]" ? 2 : 0);
  }
}

// Each damaged record is read from a buffer of exactly its length, so that reading past its end
// would be caught by the address checker.
TEST(LabelStreamRecord, DamagedRecordsGiveTheirCodesWithoutReadingPastTheirEnd) {
  OwnedLabel source;
  EXPECT_EQ(SetLabelRecordText(&source.record, "AB", 2), kResultSuccess);
  source.record.level = kLabelTyped;
  const std::vector<std::uint8_t> good = Written(source.record);  // 27 bytes and a pad byte
  struct Case {
    const char* what;
    std::vector<std::uint8_t> bytes;
    ResultCode expected;
    const char* text;
  };
  std::vector<std::uint8_t> longer = good;
  longer.resize(good.size() + 6, 0);
  std::vector<std::uint8_t> unpadded(good.begin(), good.end() - 1);  // odd: the pad byte is missing
  std::vector<std::uint8_t> tooLongText = good;
  // Byte 22 holds the text length, so the record now claims 5000 characters in 28 bytes.
  PutLittleU16(tooLongText.data() + 22, 5000);
  std::vector<std::uint8_t> badLevel = good;
  PutLittleU16(badLevel.data(), 9);
  std::vector<std::uint8_t> embeddedNul = good;
  // Byte 25 is the 'B'. The stored length stays 2, but the text ends at the NUL and reads "A".
  embeddedNul[25] = 0;
  const Case cases[] = {
      {"whole", good, kResultSuccess, "AB"},
      {"longer", longer, kStoredRecordLonger, "AB"},
      {"odd, without its pad", unpadded, kResultSuccess, "AB"},
      {"without its NUL", std::vector<std::uint8_t>(good.begin(), good.end() - 2), kStoredRecordDamaged, ""},
      {"fixed part only", std::vector<std::uint8_t>(good.begin(), good.begin() + 22), kStoredRecordDamaged, ""},
      {"text length past the end", tooLongText, kStoredRecordDamaged, ""},
      {"level above 8", badLevel, kObjectsNotRecognised, ""},
      {"text cut at its first NUL", embeddedNul, kResultSuccess, "A"},
  };
  for (const Case& c : cases) {
    auto* exact = new std::uint8_t[c.bytes.size()];
    std::memcpy(exact, c.bytes.data(), c.bytes.size());
    OwnedLabel label;
    EXPECT_EQ(ReadLabelStreamRecord(&label.record, exact, static_cast<std::uint32_t>(c.bytes.size())), c.expected)
        << c.what;
    EXPECT_STREQ(LabelText(&label.record), c.text) << c.what;
    // The checks above are EXPECTs, so this is reached even when one of them fails.
    delete[] exact;
  }
}

TEST(LabelStreamRecord, AnOlderDestinationRefusesALevelItCannotHoldAndSmallRoomWritesNothing) {
  OwnedLabel label;
  label.record.level = 9;
  std::uint8_t out[64] = {};
  // Starts at 1 so that the 0 below must have been stored by the call.
  std::uint32_t written = 1;
  EXPECT_EQ(WriteLabelStreamRecord(&label.record, true, out, sizeof out, &written), kObjectsLeftOut);
  EXPECT_EQ(written, 0u);
  label.record.level = kLabelTyped;
  // Even an empty text needs 26 bytes, so 10 are too few.
  EXPECT_EQ(WriteLabelStreamRecord(&label.record, false, out, 10, &written), kStoredRecordDamaged);
  EXPECT_EQ(written, 0u);
}

// Holds a labelled source object and an empty destination. Both start zeroed, and the label blocks
// they acquire are freed after the test.
class LabelTransfer : public ::testing::Test {
 protected:
  void SetUp() override {
    std::memset(&from_, 0, sizeof from_);
    std::memset(&to_, 0, sizeof to_);
    EXPECT_EQ(SetObjectLabelLevelAndText(&from_, kLabelTyped, "Q[12]", 5), kResultSuccess);
    MutableObjectLabel(&from_)->shown = 1;
    MutableObjectLabel(&from_)->offsetH = 4;
  }
  void TearDown() override {
    FreeObjectLabelBlock(&from_);
    FreeObjectLabelBlock(&to_);
  }
  // Both sides get their object, but the buffer goes to the side that is not an object. The
  // destination length stays -1 when the buffer is the source.
  TransferBlock Block(std::int32_t operation, TransferSideKind sourceKind, TransferSideKind destinationKind,
                      std::uint8_t* bytes, std::int32_t length) {
    TransferBlock block{};
    block.operation = operation;
    block.source.kind = sourceKind;
    block.destination.kind = destinationKind;
    block.source.object = &from_;
    block.destination.object = &to_;
    block.destination.length = -1;
    if (sourceKind != kTransferSideObject) {
      block.source.cursor = bytes;
      block.source.length = length;
    } else {
      block.destination.cursor = bytes;
      block.destination.length = length;
    }
    return block;
  }
  ObjectRecord from_;
  ObjectRecord to_;
};

TEST_F(LabelTransfer, ThroughAStreamRecordAndThroughMemory) {
  for (TransferSideKind kind : {kTransferSideStream, kTransferSideMemory}) {
    // A size query passes no buffer and gets the needed size back in destination.length.
    TransferBlock query = Block(kTransferSizeQuery, kTransferSideObject, kind, nullptr, -1);
    ASSERT_EQ(TransferLabelRecord(&query), kResultSuccess);
    const std::int32_t size = query.destination.length;
    if (kind == kTransferSideStream) {
      // "Q[12]" has 5 characters, so 5 / 2 x 2 + 26 = 30. The size in memory is not fixed here.
      EXPECT_EQ(size, 30);
    }
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    TransferBlock out = Block(kTransferCopy, kTransferSideObject, kind, bytes.data(), size);
    ASSERT_EQ(TransferLabelRecord(&out), kResultSuccess);
    TransferBlock in = Block(kTransferCopy, kind, kTransferSideObject, bytes.data(), size);
    ASSERT_EQ(TransferLabelRecord(&in), kResultSuccess);
    EXPECT_STREQ(ObjectLabelText(&to_), "Q[12]");
    EXPECT_EQ(ObjectLabel(&to_)->subscriptStart, 1);
    EXPECT_EQ(ObjectLabel(&to_)->level, kLabelTyped);
    EXPECT_EQ(ObjectLabel(&to_)->offsetH, 4);
    // Empties the destination before the next pass, so that its checks cannot be met by the label
    // of the first. TearDown frees it again, which must do no harm.
    FreeObjectLabelBlock(&to_);
  }
}

TEST(LabelCounterChunks, CurrentChunksAndTheOldSingleChunk) {
  AutoLabelCounter counter{5, 2, 9};
  std::uint8_t chunk[8] = {};
  PutLabelCounterRecord(&counter, chunk);
  EXPECT_EQ(GetLittleU16(chunk), 5);
  EXPECT_EQ(GetLittleU16(chunk + 2), 2);
  AutoLabelCounter back{};
  EXPECT_EQ(GetLabelCounterRecord(&back, chunk, 6), kResultSuccess);
  // The third counter, 9, does not come back: reading sets it to 1.
  EXPECT_EQ(back.numberCounter, 1);
  EXPECT_EQ(back.nextLetter, 5);
  // A current chunk is 6 bytes: 5 are refused as damaged and 7 are reported as longer.
  EXPECT_EQ(GetLabelCounterRecord(&back, chunk, 5), kStoredRecordDamaged);
  EXPECT_EQ(GetLabelCounterRecord(&back, chunk, 7), kStoredRecordLonger);

  AutoLabelCounter counters[kAutoLabelCategoryCount] = {};
  // Different values for each category show which one a stored record came from.
  for (int i = 0; i < kAutoLabelCategoryCount; ++i) counters[i] = AutoLabelCounter{i, 2 * i, 7};
  std::uint8_t old[kOldLabelCounterChunkSize + 2] = {};
  PutOldLabelCounters(counters, old);
  // Records are 6 bytes, so record 11 starts at byte 66. It holds 18, the letter counter of
  // category 18.
  EXPECT_EQ(GetLittleU16(old + 6 * 11), 18);  // record 11 holds the numbered labels' counter
  AutoLabelCounter read[kAutoLabelCategoryCount] = {};
  EXPECT_EQ(GetOldLabelCounters(read, old, kOldLabelCounterChunkSize), kResultSuccess);
  EXPECT_EQ(read[12].subscriptCounter, 24);
  EXPECT_EQ(read[18].nextLetter, 18);
  // Category 11 has no place of its own in the old chunk, so its counter stays 0.
  EXPECT_EQ(read[11].nextLetter, 0);
  EXPECT_EQ(GetOldLabelCounters(read, old, kOldLabelCounterChunkSize - 1), kStoredRecordDamaged);
  EXPECT_EQ(GetOldLabelCounters(read, old, kOldLabelCounterChunkSize + 2), kStoredRecordLonger);
  // One counter out of range: the whole chunk is ignored.
  PutLittleU16(old + 6 * 3, 513);
  AutoLabelCounter untouched[kAutoLabelCategoryCount] = {};
  // Ignoring the chunk still counts as success, so the caller keeps the counters it had.
  EXPECT_EQ(GetOldLabelCounters(untouched, old, kOldLabelCounterChunkSize), kResultSuccess);
  EXPECT_EQ(untouched[0].nextLetter, 0);
  // Would be 24, as above, if any of the chunk had been used.
  EXPECT_EQ(untouched[12].subscriptCounter, 0);
}

}  // namespace
