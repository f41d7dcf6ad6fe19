// Damaged, cut and foreign documents: every cut, flipped header bytes, impossible lengths, unknown
// and newer chunks and sections, and numbers that name no object. Each gives its code, never a
// crash or a read past the data, and a failed read leaves no document.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/files/document_file.h"
#include "core/files/sketch_stream.h"
#include "core/files/sketch_stream_tags.h"
#include "core/foundation/memory.h"
#include "core/model/documents/document_record.h"
#include "core/model/documents/documents.h"
#include "core/model/graph/selection.h"
#include "core/model/graph/sketches.h"
#include "core/model/objects/construction_tables.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/object_record.h"
#include "core/model/sketch/sketch_record.h"
#include "tests/support/failing_allocator.h"
#include "tests/support/kept_by_saving.h"
#include "tests/support/sample_documents.h"
#include "tests/support/temporary_folder.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Overwrites two bytes in place, low byte first: 5 at offset 12 puts 5 in byte 12 and 0 in byte
// 13. The vector is not grown, so at + 1 must already lie inside it.
void PutU16(Bytes* bytes, std::size_t at, std::uint16_t value) {
  (*bytes)[at] = static_cast<std::uint8_t>(value);
  (*bytes)[at + 1] = static_cast<std::uint8_t>(value >> 8);
}

void PutU32(Bytes* bytes, std::size_t at, std::uint32_t value) {
  // Low byte first as well: 0x7FFFFFFF is stored as FF FF FF 7F.
  for (int i = 0; i < 4; ++i) (*bytes)[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// Opened in binary so that no byte is translated. A file that cannot be opened gives an empty
// vector, which then fails the caller's check on the read.
Bytes FileContents(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// A chunk is a 32-bit data length, a 32-bit tag and the data. The length leaves out the 8 header
// bytes, so three data bytes make an 11-byte chunk with a stored length of 3. No pad byte is
// added, because only files pad odd chunks.
Bytes Chunk(std::uint32_t tag, const Bytes& data) {
  Bytes chunk(8);
  PutU32(&chunk, 0, static_cast<std::uint32_t>(data.size()));
  PutU32(&chunk, 4, tag);
  chunk.insert(chunk.end(), data.begin(), data.end());
  return chunk;
}

// Works on its own copy, so the caller's bytes and the offsets found in them stay valid for the
// next case. In the result, everything from the insertion point on has moved up by the size of the
// part.
Bytes Inserted(Bytes bytes, std::size_t at, const Bytes& part) {
  bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(at), part.begin(), part.end());
  return bytes;
}

// A version record with three texts.
Bytes VersionRecordChunk(std::uint16_t kind, std::uint16_t full, std::uint16_t least, std::uint16_t n1,
                         std::uint16_t n2, std::uint16_t n3, const std::string& text3 = "") {
  // Six 16-bit numbers fill bytes 0 to 11 and the last four bytes stay zero. With three empty
  // texts of 4 bytes each, the data is 28 bytes and the whole chunk 36, a size that later offsets
  // rely on.
  Bytes data(16, 0);
  PutU16(&data, 0, kind);
  PutU16(&data, 2, full);
  PutU16(&data, 4, least);
  PutU16(&data, 6, n1);
  PutU16(&data, 8, n2);
  PutU16(&data, 10, n3);
  for (const std::string& text : {std::string(), std::string(), text3}) {
    Bytes counted(2);
    PutU16(&counted, 0, static_cast<std::uint16_t>(text.size()));
    counted.insert(counted.end(), text.begin(), text.end());
    counted.push_back(0);
    // Length word, text and closing zero are brought to an even size. An empty text takes 2 + 0 +
    // 1 bytes and one pad, 4 in all; a text of 25 characters takes 28 and needs no pad.
    if (text.size() % 2 == 0) counted.push_back(0);
    data.insert(data.end(), counted.begin(), counted.end());
  }
  return Chunk(kTagVersionRecord, data);
}

// Each test starts from the same well-formed two-page document in memory, damages a copy of its
// bytes at offsets taken from the chunk list, and reads the copy through LoadedDocument.
class DocumentDamage : public ::testing::Test {
 protected:
  void SetUp() override {
    ObjectRecord* a = sample.Point(10, 10);
    ObjectRecord* b = sample.Point(90, 30);
    SampleDocument::Label(a, "A");
    ObjectRecord* ab = sample.Make(SegmentThroughTwoPointsConstruction, {a, b});
    ObjectRecord* m = sample.Make(MidpointConstruction, {ab});
    SampleDocument::Label(m, "Middle");
    // Gives the first page a selection of one object, the record that the test of numbers from the
    // file replaces.
    SelectObject(m);
    sample.AddPage();
    ObjectRecord* c = sample.Point(5, 5);
    ObjectRecord* d = sample.Point(25, 5);
    // The second page holds three objects and the first four, so object headers 0 to 3 belong to
    // the first page and 4 to 6 to the second.
    sample.Make(CircleByCentreAndPointConstruction, {c, d});
    ResultCode result = -1;
    bytes = DocumentBytes(sample.document, false, &result);
    // A fatal failure in SetUp keeps the test body from running, so no test works on bytes that
    // were not written properly.
    ASSERT_EQ(result, kResultSuccess);
    // Listing starts at 4, past the magic, which is not a chunk. The offsets still count from the
    // start of the bytes.
    chunks = ListChunks(bytes, 4);
  }
  // The offset of the nth chunk of a tag (0 first).
  std::size_t Find(std::uint32_t tag, int nth = 0) const {
    for (const ChunkAt& chunk : chunks) {
      // The count goes down only on a matching tag, since && stops before it otherwise. With nth =
      // 1 the first match lowers it to 0 and the second is returned.
      if (chunk.tag == tag && nth-- == 0) return chunk.offset;
    }
    // Marks the test as failed but does not stop it; the caller goes on with offset 0, where no
    // chunk begins.
    ADD_FAILURE() << "no chunk " << tag;
    return 0;
  }
  // The offset just past a chunk, which is where the next one starts in memory. Cutting the bytes
  // to this length keeps the chunk whole and drops all that follows.
  std::size_t End(std::uint32_t tag, int nth = 0) const {
    const std::size_t at = Find(tag, nth);
    for (const ChunkAt& chunk : chunks) {
      if (chunk.offset == at) return at + 8 + chunk.length;
    }
    return at;
  }
  // The rule every damaged read must meet: a fatal result comes with no document, and any other
  // result comes with one. Anything but plain success must also open as a copy, though a success
  // may be a copy too.
  static void ExpectConsistent(const LoadedDocument& loaded, const std::string& what) {
    if (IsFatalResult(loaded.result)) {
      EXPECT_EQ(loaded.document, nullptr) << what;
    } else {
      // Returns from this helper on a null document, so that the saving check below never gets
      // one.
      ASSERT_NE(loaded.document, nullptr) << what;
      EXPECT_TRUE(loaded.result == 0 || loaded.openAsCopy) << what;
      // What was read is kept by saving it.
      ExpectKeptBySaving(loaded.document, what);
    }
  }

  SampleDocument sample;
  Bytes bytes;
  std::vector<ChunkAt> chunks;
};

TEST_F(DocumentDamage, EveryCutGivesACodeAndNothingIsLeftOnFailure) {
  // The end chunk is never read: only cuts before it fail.
  const std::size_t lastSection = End(kTagSectionEnd, 1);
  for (std::size_t length = 0; length < bytes.size(); ++length) {
    const LoadedDocument loaded(Bytes(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(length)));
    // Cuts inside the end chunk are only checked for consistency, as they may still read with
    // success.
    if (length < lastSection) {
      EXPECT_NE(loaded.result, kResultSuccess) << length;
    }
    ExpectConsistent(loaded, "cut at " + std::to_string(length));
  }
}

TEST_F(DocumentDamage, TheCutsTheFormatNames) {
  struct Case {
    const char* name;
    std::size_t length;
    ResultCode result;
  };
  // The same loss gives a different code depending on where the data stops: a section that is
  // absent altogether is skipped, a page cut among its objects loses objects, and a page without
  // its section end is a fatal end of data.
  const Case cases[] = {
      {"only the magic", 4, kStreamEndOfData},
      {"the header and nothing after it", End(kTagDocumentHeader), kUnreadableVersion},
      {"two pages announced, one there", End(kTagSectionEnd, 0), kSectionsSkipped},
      {"inside the second page's objects", End(kTagObjectHeader, 5), kObjectsNotRecognised},
      {"the second page without its section end", End(kTagPageEnd, 1), kStreamEndOfData},
  };
  for (const Case& c : cases) {
    const LoadedDocument loaded(Bytes(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(c.length)));
    EXPECT_EQ(loaded.result, c.result) << c.name;
    ExpectConsistent(loaded, c.name);
  }
  const LoadedDocument onePage(
      Bytes(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(End(kTagSectionEnd, 0))));
  ASSERT_NE(onePage.document, nullptr);
  EXPECT_EQ(DocumentPageCount(onePage.document), 1u);
  EXPECT_TRUE(onePage.openAsCopy);
}

// However early the second page is cut, the first opens whole, as does what was read of the
// second, and what opened is saved and read back the same.
TEST_F(DocumentDamage, ACutInsideTheSecondPageKeepsTheFirst) {
  // The upper bound is left out on purpose: a cut exactly at the end of the second page's end
  // chunk gives kStreamEndOfData, as the named cuts show, and not one of the two codes accepted
  // here.
  for (std::size_t length = End(kTagSectionEnd, 0); length < End(kTagPageEnd, 1); ++length) {
    const LoadedDocument loaded(Bytes(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(length)));
    ASSERT_TRUE(loaded.result == kSectionsSkipped || loaded.result == kObjectsNotRecognised)
        << "cut at " << length << ": " << loaded.result;
    ASSERT_NE(loaded.document, nullptr) << length;
    EXPECT_TRUE(loaded.openAsCopy) << length;
    SketchRecord* first = DocumentPages(loaded.document)[0];
    std::size_t objects = 0;
    for (ObjectRecord* each = first->firstObject; each != nullptr; each = each->next) ++objects;
    // Two points, the segment and its midpoint.
    EXPECT_EQ(objects, 4u) << length;
    ExpectKeptBySaving(loaded.document, "cut at " + std::to_string(length));
  }
}

TEST_F(DocumentDamage, FlippedHeaderBytesOfEveryChunk) {
  for (const ChunkAt& chunk : chunks) {
    // Bytes 0 to 3 are the length and 4 to 7 the tag. The masks flip the lowest bit, the highest
    // bit and all bits: 0x01 on byte 4 turns tag 10003 into 10002, and 0x80 on byte 3 changes the
    // length by 2^31. The exact code is left open, since it depends on the chunk hit.
    for (std::uint32_t byte = 0; byte < 8; ++byte) {
      for (std::uint8_t mask : {std::uint8_t{0x01}, std::uint8_t{0x80}, std::uint8_t{0xFF}}) {
        Bytes damaged = bytes;
        damaged[chunk.offset + byte] ^= mask;
        const LoadedDocument loaded(damaged);
        ExpectConsistent(loaded, "chunk " + std::to_string(chunk.tag) + " byte " + std::to_string(byte));
      }
    }
  }
}

TEST_F(DocumentDamage, LengthsOfZeroOddAndAllOnes) {
  for (const ChunkAt& chunk : chunks) {
    // A length of 16 becomes 0, 17, 17 and 0xFFFFFFFF. For an odd length the second value is the
    // length itself and the third is even.
    for (std::uint32_t length : {0u, chunk.length | 1u, chunk.length + 1, 0xFFFFFFFFu}) {
      // An unchanged length is no damage, as with 0 for a chunk that has no data.
      if (length == chunk.length) continue;
      Bytes damaged = bytes;
      PutU32(&damaged, chunk.offset, length);
      const LoadedDocument loaded(damaged);
      ExpectConsistent(loaded, "chunk " + std::to_string(chunk.tag) + " length " + std::to_string(length));
      // No data can be that long, so the read must report something. The end chunk is exempt
      // because its header is never read.
      if (length == 0xFFFFFFFFu && chunk.tag != kTagDocumentEnd) {
        EXPECT_NE(loaded.result, kResultSuccess) << chunk.tag;
      }
    }
  }
}

TEST_F(DocumentDamage, UnknownAndNewerChunksInsideAPage) {
  struct Case {
    const char* name;
    std::size_t at;
    std::uint32_t tag;
    ResultCode result;
  };
  // Position and tag together choose the case. Tags 8005 and 8500 must be reported as newer data,
  // while 9100, 9300, 9555 and 10999 must pass without a word, so a document holding them does not
  // open as a copy for nothing.
  const Case cases[] = {
      {"a newer chunk inside an object", Find(kTagObjectEnd), 8005, kNewerDataIgnored},
      {"a chunk this reader skips inside an object", Find(kTagObjectEnd), 9100, kResultSuccess},
      {"a newer chunk before the objects", Find(kTagObjectHeader), 8500, kNewerDataIgnored},
      {"a chunk this reader skips before the objects", Find(kTagObjectHeader), 9555, kResultSuccess},
      {"a newer preference", Find(kTagObjectHeader), 10999, kResultSuccess},
      {"a chunk it skips between objects", Find(kTagObjectHeader, 1), 9300, kResultSuccess},
  };
  for (const Case& c : cases) {
    // The three data bytes make the chunk odd and unpadded, so the reader must step over exactly
    // 11 bytes to find the next chunk.
    const LoadedDocument loaded(Inserted(bytes, c.at, Chunk(c.tag, {1, 2, 3})));
    EXPECT_EQ(loaded.result, c.result) << c.name;
    ExpectConsistent(loaded, c.name);
    if (loaded.document != nullptr) {
      EXPECT_EQ(DocumentPages(loaded.document)[0]->firstObject != nullptr, true) << c.name;
    }
  }
}

TEST_F(DocumentDamage, SectionsOfOtherVersions) {
  struct Case {
    const char* name;
    Bytes record;
    ResultCode result;
    bool copy;
  };
  // The arguments after the kind are the version that reads the page fully and the least version
  // that can read it at all. When the least is 5, the notice numbers decide: 3, 3, 2 gives up only
  // the page, while 1, 1, 2 and the unknown 9, 9, 9 refuse the whole document. With a least
  // version of 4 the page is read, but as a copy.
  const Case cases[] = {
      {"a page that needs version 5, to be skipped", VersionRecordChunk(1, 5, 5, 3, 3, 2), kSectionsSkipped, true},
      {"a page that needs version 5 and is essential", VersionRecordChunk(1, 5, 5, 1, 1, 2), kUnreadableVersion, false},
      {"a page read fully only by version 5", VersionRecordChunk(1, 5, 4, 3, 3, 2), kResultSuccess, true},
      {"a notice code this reader does not know", VersionRecordChunk(1, 5, 5, 9, 9, 9), kUnreadableVersion, false},
  };
  for (const Case& c : cases) {
    // The second page's version record is replaced.
    const std::size_t at = Find(kTagVersionRecord, 1);
    // Joined from three pieces instead of overwritten in place, because the new record need not be
    // as long as the old one.
    Bytes damaged(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(at));
    damaged.insert(damaged.end(), c.record.begin(), c.record.end());
    damaged.insert(damaged.end(), bytes.begin() + static_cast<std::ptrdiff_t>(End(kTagVersionRecord, 1)), bytes.end());
    const LoadedDocument loaded(damaged);
    EXPECT_EQ(loaded.result, c.result) << c.name;
    ExpectConsistent(loaded, c.name);
    if (loaded.document != nullptr) {
      EXPECT_EQ(loaded.openAsCopy, c.copy) << c.name;
    }
  }
}

TEST_F(DocumentDamage, UnknownSectionsAndNewerKeptBlocks) {
  const std::size_t end = Find(kTagDocumentEnd);
  Bytes unknown = Inserted(bytes, end, VersionRecordChunk(7, 1, 1, 3, 3, 3));
  // The version record with empty texts is 36 bytes and this chunk 8 + 2 = 10, which gives the
  // offsets of the pieces that follow.
  unknown = Inserted(unknown, end + 36, Chunk(1234, {9, 9}));
  unknown = Inserted(unknown, end + 36 + 10, Chunk(kTagSectionEnd, {}));
  // Without the higher count in the document header the reader would not expect another section
  // and would not look at the one added.
  PutU16(&unknown, 18, 1);  // one more kept block announced
  const LoadedDocument skipped(unknown);
  EXPECT_EQ(skipped.result, kSectionsSkipped);
  EXPECT_TRUE(skipped.openAsCopy);

  Bytes block = Inserted(bytes, end, VersionRecordChunk(3, 2, 1, 4, 3, 4, "These menus may not work."));
  // This record carries a text, so its length is read back from the bytes: 16 + 4 + 4 + 28 = 52 of
  // data, which puts the next chunk at end + 60.
  const std::size_t after = end + 8 + ListChunks(block, end)[0].length;
  block = Inserted(block, after, Chunk(kTagKeptBlock, {1, 2, 3, 4}));
  // The kept block chunk before it is 8 + 4 = 12 bytes, and this empty one adds 8, hence 20 for
  // the section end.
  block = Inserted(block, after + 12, Chunk(kTagKeptBlockEnd, {}));
  block = Inserted(block, after + 20, Chunk(kTagSectionEnd, {}));
  PutU16(&block, 18, 1);
  const LoadedDocument newer(block);
  EXPECT_EQ(newer.result, kResultSuccess);
  // Unlike a page that only a newer version reads fully, a newer kept block brings up its notice
  // text without making the document a copy.
  EXPECT_FALSE(newer.openAsCopy);
  EXPECT_EQ(newer.noticeText, "These menus may not work.");
  ASSERT_NE(newer.document, nullptr);
  EXPECT_EQ(newer.document->entries[kEntryKeptBlocks].count, 1u);
}

TEST_F(DocumentDamage, NumbersFromTheFileAreCheckedBeforeUse) {
  // The selection names objects 0, 999 and 4 (the midpoint); only 4 exists.
  Bytes selection(12);
  PutU32(&selection, 0, 0);
  PutU32(&selection, 4, 999);
  PutU32(&selection, 8, 4);
  const std::size_t at = Find(kTagSelection);
  Bytes damaged(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(at));
  const Bytes chunk = Chunk(kTagSelection, selection);
  damaged.insert(damaged.end(), chunk.begin(), chunk.end());
  damaged.insert(damaged.end(), bytes.begin() + static_cast<std::ptrdiff_t>(End(kTagSelection)), bytes.end());
  {
    const LoadedDocument loaded(damaged);
    ASSERT_EQ(loaded.result, kResultSuccess);
    SketchRecord* page = DocumentPages(loaded.document)[0];
    ASSERT_NE(page->selectionHead, nullptr);
    EXPECT_EQ(page->selectionHead->constructionIndex, MidpointConstruction);
    // A null link means nothing else is selected: 0 and 999 were dropped, not turned into some
    // other object.
    EXPECT_EQ(page->selectionHead->selectionLink, nullptr);
  }
  // A marked system that names no object is left unmarked; a record of the wrong size is damage.
  Bytes marked(4);
  PutU32(&marked, 0, 77);
  // The page has four objects, so 77 names none. The record goes in just before the first page's
  // end chunk.
  const LoadedDocument nobody(Inserted(bytes, Find(kTagPageEnd), Chunk(kTagMarkedSystem, marked)));
  EXPECT_EQ(nobody.result, kResultSuccess);
  // Three bytes where the record takes four.
  const LoadedDocument wrongSize(Inserted(bytes, Find(kTagPageEnd), Chunk(kTagMarkedSystem, {1, 0, 0})));
  EXPECT_EQ(wrongSize.result, kDocumentDamaged);

  // A parent number beyond the objects is damage.
  Bytes parents = bytes;
  // Past the 8 header bytes, 12 is the second 32-bit word of the first parents record. Unlike a
  // selection entry, a parent cannot simply be dropped, so the read fails.
  PutU32(&parents, Find(kTagParents) + 12, 50);
  EXPECT_EQ(LoadedDocument(parents).result, kDocumentDamaged);
}

TEST_F(DocumentDamage, AShortObjectHeaderInACurrentSectionSkipsItsObject) {
  // The first point's header loses its colour: the point is skipped, and so is what depends on it.
  const std::size_t at = Find(kTagObjectHeader);
  Bytes damaged(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(at));
  // Keeps 12 of the 16 data bytes. Chunk writes the new length to match, so the chunk sequence
  // stays whole and only the record itself is too short.
  const Bytes shortHeader = Chunk(kTagObjectHeader, Bytes(bytes.begin() + static_cast<std::ptrdiff_t>(at + 8),
                                                          bytes.begin() + static_cast<std::ptrdiff_t>(at + 8 + 12)));
  damaged.insert(damaged.end(), shortHeader.begin(), shortHeader.end());
  damaged.insert(damaged.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at + 8 + 16), bytes.end());
  const LoadedDocument loaded(damaged);
  EXPECT_EQ(loaded.result, kObjectsNotRecognised);
  ASSERT_NE(loaded.document, nullptr);
  std::uint32_t count = 0;
  for (ObjectRecord* each = DocumentPages(loaded.document)[0]->firstObject; each != nullptr; each = each->next) ++count;
  // The segment needs the skipped point and the midpoint needs the segment, so both go with it.
  EXPECT_EQ(count, 1u);  // only the second point
}

TEST_F(DocumentDamage, CountsBeyondWhatTheFileHolds) {
  Bytes objects = bytes;
  // Byte 24 of the page header's data, after the 8 bytes of chunk header.
  PutU32(&objects, Find(kTagPageHeader) + 8 + 24, 0x7FFFFFFF);
  EXPECT_EQ(LoadedDocument(objects).result, kDocumentDamaged);
  // Without the end chunk, the stream ends where the third page would begin.
  Bytes pages(bytes.begin(), bytes.end() - 8);
  // The page count in the document header, raised from 2 to 60000.
  PutU16(&pages, 14, 60000);
  const LoadedDocument many(pages);
  EXPECT_EQ(many.result, kSectionsSkipped);
  ASSERT_NE(many.document, nullptr);
  EXPECT_EQ(DocumentPageCount(many.document), 2u);
  // The page list must grow with the pages really read; room set aside for the announced count
  // would be 60000 entries.
  EXPECT_LT(many.document->entries[kEntryPages].capacity, 100u);
}

TEST_F(DocumentDamage, OtherMagicsAndHeaderVersions) {
  struct Case {
    const char* name;
    Bytes start;
    ResultCode result;
  };
  // Eight bytes are enough, as the start alone decides the result. In the other platform's files
  // byte 5 is what differs between cases: 9 is too old, 13 too new, and 11 fails only because no
  // reader is installed.
  const Case cases[] = {
      {"not a document", {'X', 'Y', 'Z', 'W', 0, 0, 0, 0}, kNotADocument},
      {"previous format without its reader", {'F', 'G', 'T', 'k', 0, 0, 0, 0}, kUnreadableVersion},
      {"previous format tool file", {'F', 'G', 'T', 'c', 0, 0, 0, 0}, kUnreadableVersion},
      {"other platform, versions 1 and 2", {0, 0, 1, 0, 0, 9, 0, 0}, kVersionOneOrTwo},
      {"other platform, too new", {0, 0, 1, 0, 0, 13, 0, 0}, kUnreadableVersion},
      {"other platform, readable, without its reader", {0, 0, 1, 0, 0, 11, 0, 0}, kUnreadableVersion},
  };
  for (const Case& c : cases) {
    const LoadedDocument loaded(c.start);
    EXPECT_EQ(loaded.result, c.result) << c.name;
    EXPECT_EQ(loaded.document, nullptr) << c.name;
  }
  Bytes needsNewer = bytes;
  // Raises the least version needed to read the document, which refuses it outright; the field at
  // 12, changed below, only says which version wrote it.
  PutU16(&needsNewer, 26, 5);
  EXPECT_EQ(LoadedDocument(needsNewer).result, kUnreadableVersion);
  // A newer format that this version may read opens as a copy.
  Bytes newer = bytes;
  PutU16(&newer, 12, 5);
  const LoadedDocument copy(newer);
  EXPECT_EQ(copy.result, kNewerDataIgnored);
  EXPECT_TRUE(copy.openAsCopy);
}

TEST_F(DocumentDamage, ASmallDefaultWindowReadsAsFiftyByFifty) {
  Bytes small = bytes;
  // Both sizes lie under the minimum, so 20 by 30 must come back as 50 by 50.
  PutU16(&small, 30, 20);
  PutU16(&small, 32, 30);
  const LoadedDocument loaded(small);
  ASSERT_EQ(loaded.result, kResultSuccess);
  EXPECT_EQ(loaded.document->settings.windowWidth, 50);
  EXPECT_EQ(loaded.document->settings.windowHeight, 50);
  // The handheld form has no window size in its header: the page header gives it.
  ResultCode result = -1;
  Bytes handheld = DocumentBytes(sample.document, true, &result);
  // The same bytes are changed as above, so a reader that took them as a window size would give 50
  // by 50 and not the page's 640 by 480.
  PutU16(&handheld, 30, 20);
  PutU16(&handheld, 32, 30);
  const LoadedDocument fromPage(handheld);
  ASSERT_NE(fromPage.document, nullptr);
  EXPECT_EQ(fromPage.document->settings.windowWidth, 640);
  EXPECT_EQ(fromPage.document->settings.windowHeight, 480);
}

}  // namespace

namespace {

// Every allocation of a read fails in turn, and every later one with it: the read ends with 100
// and leaves nothing, or succeeds whole.
TEST_F(DocumentDamage, ARunOutOfMemoryWhileReadingLeavesNoDocument) {
  bool failedSome = false;
  // The number is the first allocation to fail, so each round lets the read get one allocation
  // further.
  for (int request = 1; request < 400; ++request) {
    LoadedDocument read(bytes, request);
    failedSome = failedSome || read.allocationFailures > 0;
    // Nothing failed, so the read needs fewer allocations than this and higher numbers would only
    // repeat it; 400 ends the loop.
    if (read.allocationFailures == 0) request = 400;
    if (read.result == kResultSuccess) {
      EXPECT_NE(read.document, nullptr) << request;
    } else {
      EXPECT_EQ(read.result, kResultOutOfMemory) << request;
      EXPECT_EQ(read.document, nullptr) << request;
    }
  }
  // Guards against a loop that passes without a single allocation having failed.
  EXPECT_TRUE(failedSome);
}

// Writing runs out of memory: 100, and the old file stays as it was.
TEST_F(DocumentDamage, ARunOutOfMemoryWhileSavingKeepsTheOldFile) {
  TemporaryFolder folder;
  const std::string path = folder.PathOf("kept.fgt");
  ASSERT_EQ(SaveDocumentFile(path.c_str(), sample.document, false), kResultSuccess);
  const std::string listing = folder.Listing();
  for (int request = 1; request < 60; ++request) {
    ResultCode result = 0;
    // Set again in each round, because a save that succeeds clears it and the check below would
    // then mean nothing.
    SetDocumentModified(sample.document, 1);
    {
      // The failing allocator lives only for the save. The cushion is freed before failures begin
      // and made again after the allocator is gone, since making it needs memory.
      FailingAllocator allocator;
      FreeMemoryCushion();
      allocator.FailFromRequest(request);
      result = SaveDocumentFile(path.c_str(), sample.document, false);
    }
    CreateMemoryCushion();
    EXPECT_TRUE(result == kResultSuccess || result == kResultOutOfMemory) << request << " gave " << result;
    // Only a save that replaced the file leaves the document unmodified.
    EXPECT_EQ(sample.document->modified != 0, result != kResultSuccess) << request;
    // The folder must look as it did after the first save, so a failed attempt may leave no extra
    // file behind.
    EXPECT_EQ(folder.Listing(), listing) << request;
    LoadedDocument check(FileContents(path));
    EXPECT_EQ(check.result, kResultSuccess) << request;
  }
}

}  // namespace

namespace {

// Files pad odd chunks: cuts of a file, including inside pad bytes, give codes as memory does.
TEST_F(DocumentDamage, CutsOfAFile) {
  const char block[] = "odd";
  // Three bytes without the closing zero: an odd length, so the file has a pad byte to cut at.
  ASSERT_EQ(AddKeptBlock(sample.document, block, 3), kResultSuccess);
  TemporaryFolder folder;
  const std::string path = folder.PathOf("whole.fgt");
  ASSERT_EQ(SaveDocumentFile(path.c_str(), sample.document, false), kResultSuccess);
  const Bytes whole = FileContents(path);
  const std::string cutPath = folder.PathOf("cut.fgt");
  // Stops short of the 8-byte end chunk, whose loss is no failure. The sum on the left avoids an
  // unsigned difference that would wrap for a very short file. A step of 7 lands on odd and even
  // offsets alike.
  for (std::size_t length = 0; length + 8 < whole.size(); length += 7) {
    {
      // The inner block closes the stream, so the cut is fully on disk before it is opened for
      // reading.
      std::ofstream cut(cutPath, std::ios::binary | std::ios::trunc);
      cut.write(reinterpret_cast<const char*>(whole.data()), static_cast<std::streamsize>(length));
    }
    DocumentRecord* document = nullptr;
    bool copy = false;
    const ResultCode result = OpenDocumentFile(cutPath.c_str(), &document, &copy, nullptr, nullptr);
    // Makes the sample's page current before the opened document is freed, so that the current
    // sketch is not a page about to disappear.
    SetCurrentSketch(sample.page, nullptr);
    EXPECT_NE(result, kResultSuccess) << length;
    EXPECT_EQ(document == nullptr, IsFatalResult(result)) << length;
    if (document != nullptr) FreeDocumentRecord(document);
  }
}

// A previous-format file goes to its reader when one is installed, and opens as a copy.
[[nodiscard]] ResultCode ReadOnePreviousPage(StreamHandle, DocumentRecord* document, SketchRecord** page,
                                             std::int32_t platform, FileProgress*) {
  *page = CreateSketch(0, document);
  // Any other platform number counts as damage, so the test also fails if the reader is called
  // with the wrong one.
  return platform == 3 && *page != nullptr ? kResultSuccess : kDocumentDamaged;
}

TEST_F(DocumentDamage, APreviousFormatFileGoesToItsReader) {
  SetPreviousFormatReader(ReadOnePreviousPage);
  const LoadedDocument loaded(Bytes{'F', 'G', 'T', 'k', 0, 0, 0, 0});
  // Removed before the first assertion: the reader is shared by all tests, and an ASSERT that
  // returned early would leave it in place for those that expect kUnreadableVersion without one.
  SetPreviousFormatReader(nullptr);
  // The reader itself returned success; the caller gets this code instead, so it can tell that the
  // document came from the earlier format.
  EXPECT_EQ(loaded.result, kPreviousFormatDocument);
  ASSERT_NE(loaded.document, nullptr);
  EXPECT_TRUE(loaded.openAsCopy);
  EXPECT_EQ(DocumentPageCount(loaded.document), 1u);
}

}  // namespace
