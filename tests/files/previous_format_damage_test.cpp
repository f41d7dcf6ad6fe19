// Previous-format documents saved in this program's form and opened again, and damaged or hostile
// previous-format files, which give their code and leave nothing behind: cut anywhere, a byte
// flipped anywhere, damaged fields, memory running out anywhere.
#include <gtest/gtest.h>

#include "tests/files/previous_format_documents.h"

namespace {

using namespace previous_format_documents;

// Each parameter pairs a fixture builder with a byte order, true meaning big-endian. Because the
// reader is a member, it is installed before the test body runs and removed only after the body's
// locals, the loaded document among them, are destroyed.
class ConvertedFixtures : public ::testing::TestWithParam<std::tuple<ConvertedFixture, bool>> {
 protected:
  InstalledPreviousReader reader;
};

TEST_P(ConvertedFixtures, SavingAndReopeningShowsWhatWasRead) {
  SampleDocument sample;
  // Locals are destroyed in reverse order, so these installations must stay above the loaded
  // document: it is then released while the classes its objects use are still installed.
  InstalledCalculationClass calculations;
  IterationClasses tables;
  InstalledCurves curves;
  const auto& [fixture, bigEndian] = GetParam();
  const LoadedDocument loaded(fixture.build(bigEndian).Bytes());
  // A non-fatal code is accepted here, not just success, because a previous-format file opens with
  // a code of its own.
  ASSERT_FALSE(IsFatalResult(loaded.result));
  ASSERT_NE(loaded.document, nullptr);
  ExpectReopensAsRead(loaded.document, fixture.name);
}

// A fixture added to this list is run in both byte orders without further work; the six here make
// twelve tests.
const ConvertedFixture kConvertedFixtures[] = {
    {"Figure", Figure},
    {"CoordinateSystem", CoordinateSystemFixture},
    {"Buttons", ButtonsFixture},
    {"Tables", TablesFixture},
    {"Measurements", MeasurementsFixture},
    {"Paths", PathsFixture},
};

INSTANTIATE_TEST_SUITE_P(EachFixture, ConvertedFixtures,
                         ::testing::Combine(::testing::ValuesIn(kConvertedFixtures), ::testing::Bool()),
                         [](const ::testing::TestParamInfo<std::tuple<ConvertedFixture, bool>>& info) {
                           // GoogleTest needs parameter names that are unique and made of letters,
                           // digits and underscores. The byte order is therefore part of the name,
                           // as in FigureBigEndian and FigureLittleEndian, and a fixture's name
                           // may hold no spaces.
                           return std::string(std::get<0>(info.param).name) +
                                  (std::get<1>(info.param) ? "BigEndian" : "LittleEndian");
                         });

TEST_F(PreviousFormatFiles, EveryCutGivesACodeAndLeavesNothing) {
  for (bool bigEndian : {false, true}) {
    const PreviousBytes bytes = SmallFile(bigEndian);
    // A little-endian file may lose part of its last six bytes and still open, so a fatal code is
    // demanded only for shorter cuts. In a 100-byte file, lengths 94 and 97 may go either way,
    // while 91 must fail. In a big-endian file the limit is the whole size, so each cut tried must
    // fail.
    const std::size_t trailer = bigEndian ? bytes.size() : bytes.size() - 6;
    // Lengths advance by three, for example 4, 7, 10, and stop before the full size, so the
    // undamaged file is not among them.
    for (std::size_t length = bigEndian ? 6 : 4; length < bytes.size(); length += 3) {
      const LoadedDocument loaded(PreviousBytes(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(length)));
      SCOPED_TRACE(std::to_string(length) + (bigEndian ? " big-endian" : " little-endian"));
      if (length < trailer) {
        EXPECT_TRUE(IsFatalResult(loaded.result)) << loaded.result;
      }
      if (IsFatalResult(loaded.result)) {
        EXPECT_EQ(loaded.document, nullptr);
      }
    }
  }
}

TEST_F(PreviousFormatFiles, EveryFlippedByteGivesACodeAndAConsistentResult) {
  InstalledCurves curves;
  IterationClasses tables;
  for (bool bigEndian : {false, true}) {
    for (const PreviousBytes& bytes : {SmallFile(bigEndian), Figure(bigEndian).Bytes(), FileOfEveryKind(bigEndian)}) {
      for (std::size_t at = 0; at < bytes.size(); ++at) {
        // The masks flip the lowest bit, the highest bit and all eight: a byte 0x05 becomes 0x04,
        // 0x85 and 0xFA in turn.
        for (std::uint8_t mask : {std::uint8_t{0x01}, std::uint8_t{0x80}, std::uint8_t{0xFF}}) {
          // A fresh copy for each flip keeps the damage to one byte at a time.
          PreviousBytes damaged = bytes;
          damaged[at] ^= mask;
          const LoadedDocument loaded(damaged);
          SCOPED_TRACE(std::to_string(at) + "^" + std::to_string(mask) + (bigEndian ? " big-endian" : ""));
          // Some flips leave a readable file, so no particular code is expected. What must hold is
          // that a fatal code comes without a document, and that a document which does open is
          // marked to open as a copy.
          if (IsFatalResult(loaded.result)) {
            EXPECT_EQ(loaded.document, nullptr);
          } else if (loaded.document != nullptr) {
            EXPECT_TRUE(loaded.openAsCopy);
          }
        }
      }
    }
  }
}

TEST_F(PreviousFormatFiles, DamagedFieldsGiveTheirCodes) {
  // Builds a little-endian file of two objects: point A as object 1, and a second point that the
  // case alters before it is added as object 2. The change may also set header fields on the file
  // itself. Hence in the cases below parent 1 is valid and parent 2 is the object itself.
  auto file = [](auto change) {
    PreviousFile made(false);
    made.Add(PreviousPoint(made, 1, 2, "A"));
    PreviousObject second = PreviousPoint(made, 5, 5);
    second.construction = 0;
    change(made, second);
    made.Add(second);
    return made.Bytes();
  };
  struct Case {
    const char* name;
    PreviousBytes bytes;
    ResultCode result;
  };
  const Case cases[] = {
      {"0x4000 objects", file([](PreviousFile& f, PreviousObject&) { f.countOverride = 0x4000; }), kUnreadableVersion},
      {"format version 9", file([](PreviousFile& f, PreviousObject&) { f.version = 9; }), kUnreadableVersion},
      {"format version 13", file([](PreviousFile& f, PreviousObject&) { f.version = 13; }), kUnreadableVersion},
      {"a wrong header mark", file([](PreviousFile& f, PreviousObject&) { f.headerMark = 325; }), kUnreadableVersion},
      {"a parent numbered 0",
       file([](PreviousFile&, PreviousObject& o) { o.construction = 9, o.parents = {0}; }), kDocumentDamaged},
      {"a parent that is the object itself",
       file([](PreviousFile&, PreviousObject& o) { o.construction = 9, o.parents = {2}; }), kDocumentDamaged},
      {"a parent beyond every object",
       file([](PreviousFile&, PreviousObject& o) { o.construction = 9, o.parents = {900}; }), kDocumentDamaged},
      {"no parent at all (0xFFFF)",
       file([](PreviousFile&, PreviousObject& o) { o.construction = 9, o.parents = {0xFFFF}; }), kObjectsNotRecognised},
      {"an old class out of range", file([](PreviousFile&, PreviousObject& o) { o.oldClass = 16; }),
       kObjectsNotRecognised},
      {"an old kind out of range", file([](PreviousFile&, PreviousObject& o) { o.kind = 41; }), kObjectsNotRecognised},
      {"an old construction out of range", file([](PreviousFile&, PreviousObject& o) { o.construction = 68; }),
       kObjectsNotRecognised},
      {"a trace style out of range", file([](PreviousFile&, PreviousObject& o) { o.trace = 4; }), kObjectsNotRecognised},
      {"a text whose construction builds another class",
       file([](PreviousFile& f, PreviousObject& o) {
         // Construction 1 is the one PathsFixture gives a point, so here the record says text
         // while its construction builds something else. Parent 1 exists, which keeps a bad parent
         // number out of the case.
         o.oldClass = 0, o.kind = 13, o.block = f.TextBlock("t"), o.construction = 1, o.parents = {1};
       }),
       kObjectsNotRecognised},
      {"an empty slot ends the list", file([](PreviousFile&, PreviousObject& o) { o.oldClass = 255; }),
       kPreviousFormatDocument},
      {"an old class's size inside the record",
       file([](PreviousFile&, PreviousObject& o) { o.oldClass = 8, o.skippedSize = 50; }), kDocumentDamaged},
      {"an old class's length flagged",
       file([](PreviousFile&, PreviousObject& o) { o.oldClass = 8, o.block = {4, 0, 1, 0, 0, 0, 0, 0}; }),
       kDocumentDamaged},
      {"a calculation of 41 codes",
       file([](PreviousFile& f, PreviousObject& o) {
         o.oldClass = 0, o.kind = 14, o.block = f.MeasurementBlock(12, "", std::vector<std::uint16_t>(41, 1));
       }),
       kDocumentDamaged},
      {"a calculation that does not compile",
       file([](PreviousFile& f, PreviousObject& o) { o = PreviousMeasurement(f, 12, "", {}, {12, 65535}); }),
       kDocumentDamaged},
      {"a calculation of a code unknown here",
       file([](PreviousFile& f, PreviousObject& o) { o.oldClass = 0, o.kind = 14, o.block = f.MeasurementBlock(12, "", {65100}); }),
       kObjectsNotRecognised},
      {"a coordinate in a file without a coordinate system",
       file([](PreviousFile& f, PreviousObject& o) { o = PreviousMeasurement(f, 12, "", {}, {65234, 65436}); }),
       kDocumentDamaged},
      {"a measurement without a construction",
       file([](PreviousFile& f, PreviousObject& o) { o.oldClass = 0, o.kind = 14, o.block = f.MeasurementBlock(0, "x"); }),
       kObjectsNotRecognised},
      {"a table of 21 quantities",
       file([](PreviousFile& f, PreviousObject& o) {
         o.oldClass = 4, o.kind = 18, o.construction = 27, o.block = f.TableBlock({std::vector<float>(21, 1.0f)});
       }),
       kObjectsNotRecognised},
      {"a table of 51 entries",
       file([](PreviousFile& f, PreviousObject& o) {
         // One parent matches the one value in each entry, leaving the number of entries as the
         // oddity.
         o.oldClass = 4, o.kind = 18, o.construction = 27, o.parents = {1};
         o.block = f.TableBlock(std::vector<std::vector<float>>(51, {1.0f}));
       }),
       kObjectsNotRecognised},
      {"a table whose values reach past its block",
       file([](PreviousFile& f, PreviousObject& o) {
         o.oldClass = 4, o.kind = 18, o.construction = 27, o.parents = {1};
         o.block = f.TableBlock({{1.0f}, {2.0f}});
         // Only two entries are stored but five are claimed, so the values run past the block's
         // end. That is reported as damage, unlike the next case, where the block itself runs past
         // the end of the file.
         o.block[4 + 6] = 5;  // five entries claimed
       }),
       kDocumentDamaged},
      {"a table longer than the file",
       file([](PreviousFile&, PreviousObject& o) { o.oldClass = 4, o.block = {0xFF, 0xFF, 0, 0}; }), kStreamEndOfData},
      {"an animate button whose target is the button itself",
       file([](PreviousFile& f, PreviousObject& o) {
         // The entry's first number is the target and its second the path: 2 is this very button,
         // and 1 is point A.
         o.oldClass = 7, o.kind = 19, o.construction = 28, o.block = f.ButtonBlock(3, 0, {{2, 1, 0, 0}});
       }),
       kDocumentDamaged},
      {"an animate button on a path numbered beyond every object",
       file([](PreviousFile& f, PreviousObject& o) {
         // As a path, 0xFFFF counts as damage, whereas as an ordinary parent above it gives
         // kObjectsNotRecognised.
         o.oldClass = 7, o.kind = 19, o.construction = 28, o.block = f.ButtonBlock(3, 0, {{1, 0xFFFF, 0, 0}});
       }),
       kDocumentDamaged},
      {"an axis without a coordinate system",
       file([](PreviousFile& f, PreviousObject& o) { o.oldClass = 13, o.construction = 52, o.block = f.StraightBlock(0); }),
       kObjectsNotRecognised},
      {"a text longer than the file",
       file([](PreviousFile& f, PreviousObject& o) {
         // The two bytes after the block's first four are raised to 0xFFFF, so a text of three
         // characters claims 65535 and reading runs out of file.
         o.oldClass = 0, o.kind = 13, o.block = f.TextBlock("abc"), o.block[4] = 0xFF, o.block[5] = 0xFF;
       }),
       kStreamEndOfData},
  };
  for (const Case& c : cases) {
    const LoadedDocument loaded(c.bytes);
    EXPECT_EQ(loaded.result, c.result) << c.name;
    if (IsFatalResult(loaded.result)) {
      EXPECT_EQ(loaded.document, nullptr) << c.name;
    } else {
      // A missing document ends the whole test, because the lines below use it; the other checks
      // let the remaining cases run, and the case's name tells which one failed.
      ASSERT_NE(loaded.document, nullptr) << c.name;
      EXPECT_TRUE(loaded.openAsCopy) << c.name;
      ExpectKeptBySaving(loaded.document, c.name);
    }
  }
}

TEST_F(PreviousFormatFiles, RunningOutOfMemoryAnywhereLeavesNothing) {
  IterationClasses tables;
  for (const PreviousBytes& bytes : {SmallFile(false, true), SmallFile(true, true), FileOfEveryKind(false),
                                     FileOfEveryKind(true)}) {
    // The list mixes both byte orders, so the order is told from the first byte, 'F' marking
    // little-endian. It serves only the trace message.
    const bool bigEndian = bytes[0] != 'F';
    bool failedSome = false;
    bool completed = false;
    // Makes a later allocation fail on each pass until a reading meets no failure at all. A
    // reading that needs 200 allocations would fail on passes 1 to 200 and complete on pass 201.
    // The limit of 4000 only keeps the loop finite; reaching it leaves completed false and fails
    // the test.
    for (int request = 1; request < 4000 && !completed; ++request) {
      LoadedDocument read(bytes, request);
      failedSome = failedSome || read.allocationFailures > 0;
      completed = read.allocationFailures == 0;
      SCOPED_TRACE(std::to_string(request) + (bigEndian ? " big-endian" : " little-endian"));
      // A failed allocation may still end in a normal opening, and then the document must exist.
      // Otherwise the code must be out of memory exactly, not damage or any other, and no document
      // may remain.
      if (read.result == kPreviousFormatDocument) {
        EXPECT_NE(read.document, nullptr);
      } else {
        EXPECT_EQ(read.result, kResultOutOfMemory);
        EXPECT_EQ(read.document, nullptr);
      }
    }
    // Guards against an empty pass: if no allocation were ever made to fail, the first reading
    // would complete and the loop would have tested nothing.
    EXPECT_TRUE(failedSome);
    EXPECT_TRUE(completed);
  }
}

}  // namespace
