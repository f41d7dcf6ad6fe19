// The preferences file: defaults written and read back, the layout of its chunks, and files that
// are foreign, damaged or carry values out of range.
#include "core/files/preferences_file.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <string>
#include <vector>

#include "tests/support/sample_documents.h"
#include "tests/support/temporary_folder.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Length and tag are written low byte first, then the data and a zero if its size is odd. The
// length leaves out that zero: 3 bytes of data give a length of 3 in a chunk of 8 + 3 + 1 = 12
// bytes.
Bytes Chunk(std::uint32_t tag, const Bytes& data) {
  Bytes chunk(8);
  for (int i = 0; i < 4; ++i) {
    chunk[i] = static_cast<std::uint8_t>(data.size() >> (8 * i));
    chunk[4 + i] = static_cast<std::uint8_t>(tag >> (8 * i));
  }
  chunk.insert(chunk.end(), data.begin(), data.end());
  if (data.size() % 2 != 0) chunk.push_back(0);
  return chunk;
}

// The preferences are one global record, so each test starts from the defaults, works on a file in
// its own temporary folder and puts the earlier record back at the end.
class PreferencesFile : public ::testing::Test {
 protected:
  void SetUp() override {
    StreamsInit();
    saved_ = Preferences;
    SetDefaultPreferences(&Preferences, 0);
    // Taken after the defaults are set and before a test changes anything; saved_ had to be taken
    // before that.
    defaults_ = Preferences;
    path_ = folder_.PathOf("prefs/Figurette Preferences.dat");
    SetPreferencesFilePath(path_.c_str());
  }
  void TearDown() override {
    SetPreferencesFilePath(nullptr);
    Preferences = saved_;
  }
  void WriteFile(const Bytes& bytes) {
    // An output stream does not make missing folders, and nothing in SetUp creates the one in
    // path_.
    std::filesystem::create_directories(std::filesystem::path(path_).parent_path());
    std::ofstream file(path_, std::ios::binary);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  // A file that cannot be opened gives an empty vector, not an error.
  Bytes FileBytes() const {
    std::ifstream file(path_, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  }
  // Custom colours are not compared, so a test that needs them checks them itself.
  static bool SameAsDefaults(const ApplicationPreferences& a, const ApplicationPreferences& b) {
    return std::memcmp(&a.document, &b.document, sizeof a.document) == 0 && a.normalSpeed == b.normalSpeed &&
           a.screenResolution == b.screenResolution && a.pointLocusSamples == b.pointLocusSamples &&
           a.maximumSamples == b.maximumSamples && a.antiAliasingMode == b.antiAliasingMode &&
           std::memcmp(a.defaultTextStyles, b.defaultTextStyles, sizeof a.defaultTextStyles) == 0 &&
           std::strcmp(a.symbolFontName, b.symbolFontName) == 0;
  }

  TemporaryFolder folder_;
  std::string path_;
  ApplicationPreferences saved_{};
  ApplicationPreferences defaults_{};
};

TEST_F(PreferencesFile, DefaultsAreWrittenAndReadBack) {
  Preferences.customColourCount = 2;
  Preferences.customColours[0] = 0x112233;
  Preferences.customColours[1] = 0x445566;
  ASSERT_EQ(WritePreferencesFile(), 1);
  const Bytes bytes = FileBytes();
  const auto chunks = ListChunks(bytes, 0);
  ASSERT_FALSE(chunks.empty());
  EXPECT_EQ(chunks[0].tag, kTagPreferencesStart);
  EXPECT_EQ(chunks[0].length, 0u);

  // The record is cleared and two values are set away from their defaults. Reading has to bring
  // both back from the file, so a read that did nothing would fail the comparison.
  Preferences = ApplicationPreferences{};
  SetDefaultPreferences(&Preferences, 0);
  Preferences.document.traceFading = 9;
  Preferences.pointLocusSamples = 77;
  EXPECT_EQ(ReadPreferencesFile(), kResultSuccess);
  EXPECT_TRUE(SameAsDefaults(Preferences, defaults_));
  ASSERT_EQ(Preferences.customColourCount, 2);
  EXPECT_EQ(Preferences.customColours[1], 0x445566u);
}

// Walks the chunks of a written file and checks the bytes of two kinds. Style chunks must come in
// slot order from 0, and the count at the end makes sure that all five were seen.
TEST_F(PreferencesFile, TextStyleAndCustomColourLayouts) {
  Preferences.customColourCount = 1;
  Preferences.customColours[0] = 0x0A0B0C;
  ASSERT_EQ(WritePreferencesFile(), 1);
  const Bytes bytes = FileBytes();
  int styles = 0;
  for (const ChunkAt& chunk : ListChunks(bytes, 0)) {
    const std::uint8_t* data = bytes.data() + chunk.offset + 8;
    if (chunk.tag == 20013) {
      // Slot, a zero word, ten style values, four zero bytes, then the font record at 28: its
      // flags, the face name and zeros to the name length plus 5, made even.
      EXPECT_EQ(data[0], styles) << styles;
      EXPECT_EQ(data[2] | data[3] | data[24] | data[25] | data[26] | data[27], 0);
      // The string ends at the first NUL, so the name has to start exactly at 30, after the two
      // bytes of flags.
      const std::string face(reinterpret_cast<const char*>(data + 30));
      EXPECT_EQ(face, "DejaVu Sans");
      // The face name has 11 letters: 11 + 5 + 1 = 17 rounds down to 16, so the chunk is 28 + 16 =
      // 44 bytes long.
      EXPECT_EQ(chunk.length, 28 + ((face.size() + 5 + 1) & ~std::size_t{1}));
      ++styles;
    }
    if (chunk.tag == 20012) {
      // A count, then per colour four bytes: the red, green and blue values and a zero.
      ASSERT_EQ(chunk.length, 8u);
      EXPECT_EQ(data[0], 1);
      // Red is the low byte of the colour value, so 0x0A0B0C is stored as 0C 0B 0A 00.
      EXPECT_EQ(data[4], 0x0C);
      EXPECT_EQ(data[5], 0x0B);
      EXPECT_EQ(data[6], 0x0A);
      EXPECT_EQ(data[7], 0);
    }
  }
  EXPECT_EQ(styles, 5);
}

// Each file first sets trace fading to 40, which is held to 16. Finding 16 after every case shows
// that chunks ahead of the trouble keep their effect, even when the reading ends with a nonzero
// result. The cut file stops after six of the eight bytes of a chunk header.
TEST_F(PreferencesFile, ValuesOutOfRangeAndForeignOrDamagedFiles) {
  struct Case {
    const char* name;
    Bytes file;
    ResultCode result;
  };
  const Bytes start = Chunk(kTagPreferencesStart, {});
  auto with = [&](std::initializer_list<Bytes> parts) {
    Bytes bytes = start;
    for (const Bytes& part : parts) bytes.insert(bytes.end(), part.begin(), part.end());
    return bytes;
  };
  const Case cases[] = {
      {"trace fading of 40 is 16, a length unit of 3 is ignored", with({Chunk(10021, {40, 0}), Chunk(10041, {3, 0})}),
       0},
      {"a tag of 21000 ends the reading", with({Chunk(10021, {40, 0}), Chunk(21000, {}), Chunk(10041, {0, 0})}), 27},
      {"a cut chunk ends the reading, what was read stays",
       with({Chunk(10021, {40, 0}), Bytes{9, 0, 0, 0, 0x29, 0x27}}), 22},
      {"a font record whose name has no NUL", with({Chunk(10021, {40, 0}), Chunk(20013, Bytes(40, 'x'))}), 0},
      {"colours with a count beyond the chunk", with({Chunk(10021, {40, 0}), Chunk(20012, {200, 0, 0, 0, 1, 2, 3, 0})}),
       0},
  };
  for (const Case& c : cases) {
    // Starting again from the defaults keeps one case's values from passing for the next one's.
    SetDefaultPreferences(&Preferences, 0);
    WriteFile(c.file);
    EXPECT_EQ(ReadPreferencesFile(), c.result) << c.name;
    EXPECT_EQ(Preferences.document.traceFading, 16) << c.name;
    EXPECT_EQ(Preferences.document.lengthUnit, defaults_.document.lengthUnit) << c.name;
  }
  // These values come from the last case, so it has to stay last. Its chunk claims 200 colours,
  // but after the 4-byte count only 4 bytes remain, room for one colour: 1, 2, 3 gives 0x030201.
  EXPECT_EQ(Preferences.customColourCount, 1);
  EXPECT_EQ(Preferences.customColours[0], 0x030201u);

  // A file that does not start with 20001 changes nothing; so does a file that is not there.
  SetDefaultPreferences(&Preferences, 0);
  // The chunk is well formed and would set trace fading to 5 if it were read.
  WriteFile(Chunk(10021, {5, 0}));
  EXPECT_EQ(ReadPreferencesFile(), kResultSuccess);
  EXPECT_TRUE(SameAsDefaults(Preferences, defaults_));
  std::filesystem::remove(path_);
  EXPECT_EQ(ReadPreferencesFile(), kResultSuccess);
  EXPECT_TRUE(SameAsDefaults(Preferences, defaults_));
}

// The file holds 5 and 8, yet both fields end at 12, so neither stored number is simply copied
// into them.
TEST_F(PreferencesFile, SampleCountsAreDerivedAfterReading) {
  // Only the low two bytes are kept, which is enough for the small values used here.
  const auto u32 = [](std::uint32_t value) {
    return Bytes{static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8), 0, 0};
  };
  Bytes file = Chunk(kTagPreferencesStart, {});
  for (const Bytes& part : {Chunk(20006, u32(5)), Chunk(20008, u32(8))})
    file.insert(file.end(), part.begin(), part.end());
  WriteFile(file);
  EXPECT_EQ(ReadPreferencesFile(), kResultSuccess);
  EXPECT_EQ(Preferences.maximumSamples, 12);
  EXPECT_EQ(Preferences.pointLocusSamples, 12);
}

TEST_F(PreferencesFile, TheFileLivesInTheUserConfigurationFolder) {
  // SetUp has set a path of its own; null removes it, so that the path is worked out from the
  // environment.
  SetPreferencesFilePath(nullptr);
  const char* before = std::getenv("XDG_CONFIG_HOME");
  // The value is copied because the pointer from getenv may no longer hold it after setenv.
  const std::string saved = before != nullptr ? before : "";
  setenv("XDG_CONFIG_HOME", folder_.Path().c_str(), 1);
  char path[kTempPathSize];
  ASSERT_TRUE(GetPreferencesFilePath(path, sizeof path));
  EXPECT_EQ(std::string(path), (folder_.Path() / "Figurette" / "Figurette Preferences.dat").string());
  // The folder is made when the file is first written.
  EXPECT_EQ(WritePreferencesFile(), 1);
  EXPECT_TRUE(std::filesystem::exists(path));
  // A variable that was not set is removed again, since an empty value is not the same as none.
  if (before != nullptr) {
    setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
  } else {
    unsetenv("XDG_CONFIG_HOME");
  }
}

TEST_F(PreferencesFile, AFailedWriteLeavesTheOldFile) {
  WriteFile(Chunk(kTagPreferencesStart, {}));
  const Bytes old = FileBytes();
  // A path whose folder is a file cannot take a temporary file beside it.
  SetPreferencesFilePath((path_ + "/inside").c_str());
  EXPECT_EQ(WritePreferencesFile(), 0);
  // FileBytes still reads path_, which is now the parent of the path being written, so this shows
  // that the failed attempt did not replace or empty it.
  EXPECT_EQ(FileBytes(), old);
}

}  // namespace
