// Pictures' images in documents: chunk 8000 with the metafile's bits and chunk 8002 with the
// bitmap as a DIB record; both come back from a document, damaged records are bounded by their
// chunk and cost only the image, and copying an image goes through a memory stream.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/files/chunks.h"
#include "core/files/picture_records.h"
#include "core/files/streams.h"
#include "core/foundation/little_endian.h"
#include "core/model/documents/document_record.h"
#include "core/model/objects/action_buttons.h"
#include "core/model/objects/construction_tables.h"
#include "core/model/objects/object_classes.h"
#include "core/model/objects/picture_images.h"
#include "core/model/objects/pictures.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/sketch_record.h"
#include "tests/support/failing_allocator.h"
#include "tests/support/picture_images.h"
#include "tests/support/sample_documents.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// A missing image gives an empty vector, so a comparison with real bits fails as an ordinary
// expectation instead of reading through null.
Bytes BitsOf(const PictureBits* bits) {
  if (bits == nullptr) return {};
  return Bytes(PictureBitsData(bits), PictureBitsData(bits) + bits->size);
}

ObjectRecord* FirstOfClass(SketchRecord* page, std::int32_t objectClass) {
  for (ObjectRecord* each = page->firstObject; each != nullptr; each = each->next) {
    if (each->objectClass == objectClass) return each;
  }
  return nullptr;
}

// High byte first, with shifts of 24, 16, 8 and 0: 0x12345678 is stored as 12 34 56 78.
void PutBig32(std::uint8_t* at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<std::uint8_t>(value >> (24 - 8 * i));
}

// A DIB record around the bitmap, with the header words given.
Bytes DibRecord(const Bytes& dib, std::uint32_t magic, std::uint32_t version, std::uint32_t size) {
  // Three words of four bytes precede the bitmap. The size word is the caller's and need not match
  // the bitmap, which lets a test claim more bytes than follow.
  Bytes record(12 + dib.size());
  PutBig32(record.data(), magic);
  PutBig32(record.data() + 4, version);
  PutBig32(record.data() + 8, size);
  std::memcpy(record.data() + 12, dib.data(), dib.size());
  return record;
}

// A picture holding both kinds of image and a move button go through a document. Values that set
// the button's action and place must return unchanged, while the right and bottom edges only have
// to leave a face with some area.
TEST(PictureRecords, PicturesAndButtonsComeBackFromADocument) {
  SampleDocument sample;
  const Bytes dib = PackedDib(10, 6, 24);
  const Bytes metafile = MetafileBits(2540, 1270);
  ObjectRecord* both = FreePictureWithImage(20, 30, dib, metafile);
  ASSERT_NE(both, nullptr);
  // The bitmap is 10 by 6, so with both images present the size comes from the metafile: 2540 by
  // 1270 gives 100 by 50.
  EXPECT_EQ(Picture(both)->width, 100) << "the metafile's frame at the screen resolution";
  EXPECT_EQ(Picture(both)->height, 50);
  ButtonAttributes move{};
  move.action = kButtonMove;
  move.parameter = 2;
  move.secondParameter = 1;
  move.faceLeft = 40;
  move.faceTop = 50;
  ASSERT_NE(sample.Make(ActionButtonConstruction, {}, 0, &move), nullptr);
  ResultCode result = kResultSuccess;
  const Bytes bytes = DocumentBytes(sample.document, false, &result);
  ASSERT_EQ(result, kResultSuccess);
  LoadedDocument loaded(bytes);
  ASSERT_EQ(loaded.result, kResultSuccess);
  SketchRecord* page = DocumentPages(loaded.document)[0];
  ObjectRecord* picture = FirstOfClass(page, kPictureClass);
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(BitsOf(PictureDib(picture)), dib);
  EXPECT_EQ(BitsOf(PictureMetafile(picture)), metafile);
  EXPECT_EQ(Picture(picture)->width, 100);
  ObjectRecord* button = FirstOfClass(page, kActionButtonClass);
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(ButtonData(button)->action, kButtonMove);
  EXPECT_EQ(ButtonData(button)->parameter, 2);
  EXPECT_EQ(ButtonData(button)->secondParameter, 1);
  EXPECT_EQ(button->bounds.left, 40);
  EXPECT_EQ(button->bounds.top, 50);
  EXPECT_GT(button->bounds.right, button->bounds.left) << "the face is laid out from its label";
  EXPECT_GT(button->bounds.bottom, button->bounds.top);
  EXPECT_EQ(DocumentBytes(loaded.document, false, &result), bytes) << "what was read writes the same bytes";
}

// Each test writes chunks to a memory stream, rewinds it and reads them one at a time into a
// picture that starts without an image. A test that swaps the stream must leave an open one in
// stream_, because TearDown frees it and expects success.
class PictureRecordReading : public ::testing::Test {
 protected:
  void SetUp() override {
    picture_ = FreePictureWithImage(0, 0, {}, {});
    ASSERT_EQ(StreamOpenMemory(256, &stream_), kResultSuccess);
  }
  void TearDown() override { EXPECT_EQ(StreamFree(stream_), kResultSuccess); }

  void Chunk(std::uint32_t tag, const Bytes& data) {
    ASSERT_EQ(WriteChunk(stream_, static_cast<std::uint32_t>(data.size()), tag, data.data()), kResultSuccess);
  }
  [[nodiscard]] ResultCode ReadNext() { return ReadPictureObjectData(stream_, picture_); }
  // Writing leaves the position behind the last chunk, so this has to come between the last Chunk
  // and the first ReadNext.
  void Rewind() { ASSERT_EQ(StreamSeekTo(stream_, 0), kResultSuccess); }

  SampleDocument sample_;
  ObjectRecord* picture_ = nullptr;
  StreamHandle stream_ = 0;
};

// Each case puts one odd bitmap record before a sound metafile record. The first read must leave
// no bitmap, and the second must find the metafile, which shows that reading resumed at the next
// chunk whatever the odd record claimed. An unknown version or magic still counts as success;
// records whose lengths do not fit give kNewerDataIgnored. In the case cut to 60 bytes the size
// word agrees with the data, so it is the bitmap itself that falls short.
TEST_F(PictureRecordReading, OddRecordsCostOnlyTheImageAndTheNextRecordIsStillRead) {
  const Bytes dib = PackedDib(4, 4, 8);
  struct Case {
    const char* what;
    Bytes record;
    ResultCode result;
  } const cases[] = {
      {"a newer version", DibRecord(dib, kDibRecordMagic, 3, static_cast<std::uint32_t>(dib.size())), kResultSuccess},
      {"another magic", DibRecord(dib, 0x12345678, 2, static_cast<std::uint32_t>(dib.size())), kResultSuccess},
      {"a count past the chunk", DibRecord(dib, kDibRecordMagic, 2, 0x7FFFFFF0), kNewerDataIgnored},
      {"a bitmap cut short", DibRecord(Bytes(dib.begin(), dib.begin() + 60), kDibRecordMagic, 2, 60),
       kNewerDataIgnored},
      {"shorter than its header", Bytes{0x20, 0x44}, kNewerDataIgnored},
  };
  for (const Case& c : cases) {
    // The metafile read by the case before is dropped here. A picture that still held one would
    // skip the new record, and the last expectation would pass on the old image.
    FreePictureData(Picture(picture_)->image);
    EXPECT_EQ(StreamFree(stream_), kResultSuccess);
    ASSERT_EQ(StreamOpenMemory(256, &stream_), kResultSuccess);
    Chunk(kTagPictureDib, c.record);
    Chunk(kTagPictureMetafile, MetafileBits(100, 100));
    Rewind();
    EXPECT_EQ(ReadNext(), c.result) << c.what;
    EXPECT_EQ(PictureDib(picture_), nullptr) << c.what;
    EXPECT_EQ(ReadNext(), kResultSuccess) << c.what;
    EXPECT_NE(PictureMetafile(picture_), nullptr) << c.what << ": the following record";
  }
}

// The two bitmaps differ in size, so the bits show which one was kept. Skipping the second still
// returns success and moves past its chunk, and so does the refusal of 8001: the metafile behind
// them is reached by the fourth read.
TEST_F(PictureRecordReading, ARecordOfAKindThePictureHoldsIsSkipped) {
  const Bytes first = PackedDib(2, 2, 24);
  Chunk(kTagPictureDib, DibRecord(first, kDibRecordMagic, 2, static_cast<std::uint32_t>(first.size())));
  const Bytes second = PackedDib(5, 5, 24);
  Chunk(kTagPictureDib, DibRecord(second, kDibRecordMagic, 2, static_cast<std::uint32_t>(second.size())));
  Chunk(8001, Bytes(4, 0));
  Chunk(kTagPictureMetafile, MetafileBits(10, 10));
  Rewind();
  EXPECT_EQ(ReadNext(), kResultSuccess);
  EXPECT_EQ(ReadNext(), kResultSuccess);
  EXPECT_EQ(BitsOf(PictureDib(picture_)), first);
  EXPECT_EQ(ReadNext(), kNewerDataIgnored) << "8001 is no picture record";
  EXPECT_EQ(ReadNext(), kResultSuccess);
  EXPECT_EQ(BitsOf(PictureMetafile(picture_)), MetafileBits(10, 10));
}

TEST_F(PictureRecordReading, ATopDownBitmapIsReadBottomUp) {
  Bytes dib = PackedDib(2, -2, 24);
  // Rows start after the 40-byte header. Two pixels of 3 bytes pad to 8, so the first row lies at
  // 40 to 47 and must turn up at 48 in what was read.
  const Bytes rows(dib.begin() + 40, dib.end());
  Chunk(kTagPictureDib, DibRecord(dib, kDibRecordMagic, 2, static_cast<std::uint32_t>(dib.size())));
  Rewind();
  ASSERT_EQ(ReadNext(), kResultSuccess);
  const Bytes read = BitsOf(PictureDib(picture_));
  ASSERT_EQ(read.size(), dib.size());
  EXPECT_EQ(static_cast<std::int32_t>(GetLittleU32(read.data() + 8)), 2);
  EXPECT_TRUE(std::equal(rows.begin(), rows.begin() + 8, read.begin() + 48)) << "the first row is now last";
}

// The target starts with an image of its own, which the copy replaces. Different pointers with
// equal bits show that the two pictures do not share storage.
TEST(CopyPictureData, TheTargetGetsItsOwnCopyOrNothing) {
  SampleDocument sample;
  const Bytes dib = PackedDib(8, 8, 24);
  ObjectRecord* source = FreePictureWithImage(0, 0, dib, MetafileBits(500, 500));
  ObjectRecord* target = FreePictureWithImage(50, 0, PackedDib(2, 2, 24), {});
  ASSERT_EQ(CopyPictureData(target, source), kResultSuccess);
  EXPECT_EQ(BitsOf(PictureDib(target)), dib);
  EXPECT_NE(PictureDib(target), PictureDib(source));
  EXPECT_EQ(BitsOf(PictureMetafile(target)), BitsOf(PictureMetafile(source)));
  // The first request to fail moves one further each round, so the copy is interrupted at each of
  // its allocations in turn. Once the number lies beyond what the copy needs, it succeeds and the
  // round has nothing more to check.
  for (int request = 1; request <= 8; ++request) {
    ResultCode result = kResultSuccess;
    {
      // The inner block ends the failures before the expectations run.
      FailingAllocator allocator;
      allocator.FailFromRequest(request);
      result = CopyPictureData(target, source);
    }
    if (result == kResultSuccess) continue;
    EXPECT_EQ(result, kResultOutOfMemory) << "request " << request;
    // A failed copy must not leave one kind of image without the other, nor the image the target
    // held before.
    EXPECT_FALSE(PictureHasImage(target)) << "request " << request;
  }
  EXPECT_EQ(BitsOf(PictureDib(source)), dib) << "the source keeps its image";
}

}  // namespace
