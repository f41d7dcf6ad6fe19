/*
 * Stores the program's preferences as small tagged chunks and reads them back over the values in
 * memory. Each writer puts out its part through a ChunkRun, which remembers the first failure, and
 * each reader takes one chunk and changes the setting its tag names. The file functions join the
 * two parts: they find the path, put the start chunk first, and send each chunk to a reader by its
 * tag range. Values are checked while reading, so an unusable one leaves the setting alone or is
 * brought into range. The fields derived from the preferences are recomputed once, after the last
 * chunk.
 */
#include "core/files/preferences_file.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "core/files/chunks.h"
#include "core/files/font_records.h"
#include "core/files/safe_save.h"
#include "core/foundation/core_state_registry.h"
#include "core/foundation/little_endian.h"
#include "core/foundation/colours.h"
#include "core/foundation/records.h"

namespace {

constexpr char kPreferencesFolder[] = "Figurette";
constexpr char kPreferencesFileName[] = "Figurette Preferences.dat";
// Empty while no path has been set; GetPreferencesFilePath then builds one from the environment.
char PathOverride[kTempPathSize] = {};
CORE_STATE(PathOverride);

// Document part.
constexpr std::uint32_t kTagAutoLabelMeasured = 10002;
constexpr std::uint32_t kTagAutoLabelPoints = 10003;
constexpr std::uint32_t kTagShowTextPalette = 10004;
constexpr std::uint32_t kTagGroupColour = 10020;
constexpr std::uint32_t kTagTraceFading = 10021;
constexpr std::uint32_t kTagColourBecomesDefault = 10022;
constexpr std::uint32_t kTagPrecision = 10040;
constexpr std::uint32_t kTagLengthUnit = 10041;
constexpr std::uint32_t kTagAngleUnit = 10042;
// Application part.
constexpr std::uint32_t kTagBackgroundPacing = 20002;
constexpr std::uint32_t kTagNormalSpeed = 20003;
constexpr std::uint32_t kTagResolution = 20004;
constexpr std::uint32_t kTagPointLocusSamples = 20006;
constexpr std::uint32_t kTagFunctionPlotSamples = 20007;
constexpr std::uint32_t kTagMaximumSamples = 20008;
constexpr std::uint32_t kTagCustomColours = 20012;
constexpr std::uint32_t kTagDefaultTextStyle = 20013;
constexpr std::uint32_t kTagPrintArrowheads = 20014;
constexpr std::uint32_t kTagExportQuality = 20015;
constexpr std::uint32_t kTagClipboardScale = 20016;
constexpr std::uint32_t kTagSymbolFont = 20017;
constexpr std::uint32_t kTagMaximumIterationSamples = 20018;
constexpr std::uint32_t kTagAntiAliasing = 20020;

constexpr std::uint32_t kColourChunkSize = 6;
constexpr std::int32_t kLongestTraceFading = 16;
constexpr std::int32_t kUnitCount = 3;
constexpr std::int32_t kLastAntiAliasingMode = 2;
// A default text style chunk: slot, a reserved word, ten style values and four reserved bytes
// (where the style's eleventh value sits in memory), then the font record.
constexpr std::uint32_t kStyleChunkFixedSize = 28;
// Ten two-byte values from offset 4 end at 24, and the four reserved bytes bring the fixed part to
// 28.
constexpr std::uint32_t kStoredStyleValues = 10;
constexpr std::uint32_t kLongestStyleFontRecord = 246;
// A 24-bit colour and one byte that stays zero.
constexpr std::uint32_t kStoredCustomColourSize = 4;

// Keeps the low 16 bits only, so 70000 would be stored as 4464; callers pass values that are meant
// to fit.
[[nodiscard]] ResultCode WriteU16Chunk(StreamHandle stream, std::uint32_t tag, std::uint32_t value) {
  std::uint8_t stored[2];
  PutLittleU16(stored, static_cast<std::uint16_t>(value));
  return WriteChunk(stream, sizeof stored, tag, stored);
}

[[nodiscard]] ResultCode WriteU32Chunk(StreamHandle stream, std::uint32_t tag, std::uint32_t value) {
  std::uint8_t stored[4];
  PutLittleU32(stored, value);
  return WriteChunk(stream, sizeof stored, tag, stored);
}

// Writes every chunk in turn and stops at the first failure.
class ChunkRun {
 public:
  explicit ChunkRun(StreamHandle stream) : stream_(stream) {}
  void U16(std::uint32_t tag, std::uint32_t value) { Add(WriteU16Chunk(stream_, tag, value)); }
  void U32(std::uint32_t tag, std::uint32_t value) { Add(WriteU32Chunk(stream_, tag, value)); }
  void Bytes(std::uint32_t tag, const std::uint8_t* data, std::uint32_t length) {
    Add(WriteChunk(stream_, length, tag, data));
  }
  // Keeps the first failure and drops later outcomes, so Result() names what went wrong first. The
  // write has already run when its code arrives here; a loop that should end early has to ask
  // Failed().
  void Add(ResultCode written) {
    if (result_ == kResultSuccess) result_ = written;
  }
  bool Failed() const { return result_ != kResultSuccess; }
  [[nodiscard]] ResultCode Result() const { return result_; }

 private:
  StreamHandle stream_;
  ResultCode result_ = kResultSuccess;
};

// A style whose font cannot be described, or whose font record is longer than 246 bytes, is left
// out without failing the run. Reading such a file leaves that slot as it was.
void WriteDefaultTextStyle(ChunkRun* run, std::uint32_t slot, const TextStyle& style) {
  FontRecord font;
  if (!DescribeFont(style.fields[kStyleFont], &font)) return;
  const std::uint32_t fontSize = StoredFontRecordSize(font);
  if (fontSize > kLongestStyleFontRecord) return;
  std::uint8_t stored[kStyleChunkFixedSize + kLongestStyleFontRecord] = {};
  PutLittleU16(stored, static_cast<std::uint16_t>(slot));
  // The last value lands at offset 22; bytes 2 and 3 and bytes 24 to 27 keep the zeros the buffer
  // started with.
  for (std::uint32_t value = 0; value < kStoredStyleValues; ++value) {
    PutLittleU16(stored + 4 + 2 * value, static_cast<std::uint16_t>(style.fields[value]));
  }
  PutFontRecord(stored + kStyleChunkFixedSize, fontSize, font);
  run->Bytes(kTagDefaultTextStyle, stored, kStyleChunkFixedSize + fontSize);
}

// The caller must have checked that the chunk holds at least the 28 fixed bytes: the offsets below
// and the length given to GetFontRecord depend on it.
void ReadDefaultTextStyle(const std::uint8_t* data, std::uint32_t length, ApplicationPreferences* preferences) {
  const std::uint32_t slot = GetLittleU16(data);
  if (slot >= kDefaultTextStyleCount) return;
  TextStyle& style = preferences->defaultTextStyles[slot];
  for (std::uint32_t value = 0; value < kStoredStyleValues; ++value) {
    // Going through a signed 16-bit value restores negative numbers: 0xFFFF comes back as -1, not
    // 65535.
    style.fields[value] = static_cast<std::int16_t>(GetLittleU16(data + 4 + 2 * value));
  }
  FontRecord font;
  const bool present = GetFontRecord(data + kStyleChunkFixedSize, length - kStyleChunkFixedSize, &font);
  // The font travels as a description and is turned into a font number here. An unreadable
  // description passes null, and FontNumberForRecord decides which number the style gets.
  style.fields[kStyleFont] = FontNumberForRecord(present ? &font : nullptr);
}

void ReadCustomColours(const std::uint8_t* data, std::uint32_t length, ApplicationPreferences* preferences) {
  // Also covers an empty chunk, whose data pointer is null. The colours in memory then stay.
  if (length < 4) return;
  std::uint32_t count = GetLittleU32(data);
  if (count > kCustomColourLimit) count = kCustomColourLimit;
  // The stored count is limited by the array and also by the bytes present: a chunk of 14 bytes
  // that claims 5 colours yields (14 - 4) / 4 = 2.
  const std::uint32_t held = (length - 4) / kStoredCustomColourSize;
  if (count > held) count = held;
  for (std::uint32_t i = 0; i < count; ++i) {
    UnpackColor24(&preferences->customColours[i], data + 4 + kStoredCustomColourSize * i);
  }
  // Entries past the new count keep their old contents, so the count alone says which ones are
  // valid.
  preferences->customColourCount = static_cast<std::int32_t>(count);
}

// Reads the next chunk whole; the data pointer is null for an empty chunk.
[[nodiscard]] ResultCode ReadWholeChunk(StreamHandle stream, std::uint32_t* tag, std::uint32_t* length,
                                        const std::uint8_t** data) {
  std::uint8_t* bytes = nullptr;
  const ResultCode read = ReadChunk(stream, tag, length, &bytes);
  *data = bytes;
  return read;
}

// Leaves the caller's buffer untouched unless the whole path fits, including its closing NUL.
bool BuildConfigurationPath(char* path, std::size_t size) {
  std::filesystem::path folder;
  const char* config = std::getenv("XDG_CONFIG_HOME");
  // The XDG rules ask for an absolute path, so a relative value is passed over and HOME is used
  // instead.
  if (config != nullptr && config[0] == '/') {
    folder = config;
  } else {
    const char* home = std::getenv("HOME");
    if (home == nullptr || home[0] == '\0') return false;
    folder = std::filesystem::path(home) / ".config";
  }
  const std::string full = (folder / kPreferencesFolder / kPreferencesFileName).string();
  if (full.size() + 1 > size) return false;
  std::memcpy(path, full.c_str(), full.size() + 1);
  return true;
}

}  // namespace

// With room for at least one byte, a failure leaves an empty string. A set path that does not fit
// gives false and does not fall back to the configuration folder.
bool GetPreferencesFilePath(char* path, std::size_t size) {
  if (size == 0) return false;
  path[0] = '\0';
  if (PathOverride[0] != '\0') {
    const std::size_t length = std::strlen(PathOverride);
    if (length + 1 > size) return false;
    std::memcpy(path, PathOverride, length + 1);
    return true;
  }
  return BuildConfigurationPath(path, size);
}

// The old path is dropped before the new one is looked at, so a null or overlong path brings back
// the configuration folder.
void SetPreferencesFilePath(const char* path) {
  PathOverride[0] = '\0';
  if (path == nullptr) return;
  const std::size_t length = std::strlen(path);
  if (length + 1 > sizeof PathOverride) return;
  std::memcpy(PathOverride, path, length + 1);
}

[[nodiscard]] ResultCode WriteDocumentPreferences(StreamHandle stream, const DocumentPreferences& preferences) {
  ChunkRun run(stream);
  run.U16(kTagAutoLabelMeasured, preferences.autoLabelMeasured != 0);
  run.U16(kTagAutoLabelPoints, preferences.autoLabelPoints != 0);
  run.U16(kTagShowTextPalette, preferences.showTextPalette != 0);
  for (std::uint32_t group = 0; group < kColourGroupCount && !run.Failed(); ++group) {
    std::uint8_t stored[kColourChunkSize];
    // The group number takes bytes 0 and 1, the colour starts at byte 2, and byte 5 is a zero
    // filler.
    PutLittleU16(stored, static_cast<std::uint16_t>(group));
    PackColor24(stored + 2, preferences.colours[group]);
    stored[5] = 0;
    run.Bytes(kTagGroupColour, stored, kColourChunkSize);
  }
  // A negative value is written as 0; cut to 16 bits, -1 would become 65535 and be read back as
  // the longest fading.
  run.U16(kTagTraceFading, preferences.traceFading > 0 ? static_cast<std::uint32_t>(preferences.traceFading) : 0);
  run.U16(kTagColourBecomesDefault, preferences.colourBecomesDefault != 0);
  for (std::uint32_t index = 0; index < kDefaultPrecisionCount; ++index) {
    // One value holds both numbers, the index in the high byte and the precision in the low one:
    // index 1 with precision 3 gives 259, which the reader splits with a shift and a mask.
    run.U16(kTagPrecision, index * 256 + (static_cast<std::uint32_t>(preferences.precisions[index]) & 0xFF));
  }
  run.U16(kTagLengthUnit, static_cast<std::uint32_t>(preferences.lengthUnit));
  run.U16(kTagAngleUnit, static_cast<std::uint32_t>(preferences.angleUnit));
  return run.Result();
}

[[nodiscard]] ResultCode WriteApplicationPreferences(StreamHandle stream, const ApplicationPreferences& preferences) {
  ChunkRun run(stream);
  run.U16(kTagBackgroundPacing, preferences.backgroundPacing != 0);
  std::uint8_t speed[8];
  CopyEightByteRecords(speed, &preferences.normalSpeed, 1);
  run.Bytes(kTagNormalSpeed, speed, sizeof speed);
  run.U16(kTagResolution, static_cast<std::uint32_t>(preferences.screenResolution));
  // Each slot gets its own chunk with the slot number inside, so a style left out does not move
  // the others.
  for (std::uint32_t slot = 0; slot < kDefaultTextStyleCount && !run.Failed(); ++slot) {
    WriteDefaultTextStyle(&run, slot, preferences.defaultTextStyles[slot]);
  }
  run.U32(kTagPointLocusSamples, static_cast<std::uint32_t>(preferences.pointLocusSamples));
  run.U32(kTagFunctionPlotSamples, static_cast<std::uint32_t>(preferences.functionPlotSamples));
  run.U32(kTagMaximumSamples, static_cast<std::uint32_t>(preferences.maximumSamples));
  run.U32(kTagMaximumIterationSamples, static_cast<std::uint32_t>(preferences.maximumIterationSamples));
  // An empty list writes no chunk, and reading the file then leaves the colours in memory alone.
  if (preferences.customColourCount > 0 && !run.Failed()) {
    // The limit keeps the copy loop inside the fixed buffer below.
    const auto count = static_cast<std::uint32_t>(
        preferences.customColourCount > kCustomColourLimit ? kCustomColourLimit : preferences.customColourCount);
    std::uint8_t stored[4 + kStoredCustomColourSize * kCustomColourLimit] = {};
    PutLittleU32(stored, count);
    for (std::uint32_t i = 0; i < count; ++i)
      PackColor24(stored + 4 + kStoredCustomColourSize * i, preferences.customColours[i]);
    // Only the used part is written: three colours make a chunk of 4 + 12 = 16 bytes.
    run.Bytes(kTagCustomColours, stored, 4 + kStoredCustomColourSize * count);
  }
  run.U16(kTagPrintArrowheads, preferences.printArrowheads != 0);
  run.U16(kTagExportQuality, static_cast<std::uint32_t>(preferences.exportQuality));
  run.U16(kTagClipboardScale, static_cast<std::uint32_t>(preferences.clipboardImageScale));
  run.U16(kTagAntiAliasing, static_cast<std::uint32_t>(preferences.antiAliasingMode));
  // The whole fixed-size field is written, not just the characters up to the NUL.
  run.Bytes(kTagSymbolFont, reinterpret_cast<const std::uint8_t*>(preferences.symbolFontName), kSymbolFontNameSize);
  return run.Result();
}

// The chunk is taken from the stream before its tag is judged, so a refused tag has been consumed
// as well.
[[nodiscard]] ResultCode ReadDocumentPreferenceChunk(StreamHandle stream, DocumentPreferences* preferences) {
  std::uint32_t tag = 0;
  std::uint32_t length = 0;
  const std::uint8_t* data = nullptr;
  const ResultCode read = ReadWholeChunk(stream, &tag, &length, &data);
  if (read != kResultSuccess) return read;
  if (tag < 10001 || tag > 19999) return kStreamInvalidArgument;
  if (tag == kTagGroupColour) {
    // A longer chunk is accepted, and its first six bytes are used.
    if (length < kColourChunkSize) return kResultSuccess;
    const std::uint32_t group = GetLittleU16(data);
    if (group < kColourGroupCount) UnpackColor24(&preferences->colours[group], data + 2);
    return kResultSuccess;
  }
  // The remaining settings are all two bytes long. This test also keeps an empty chunk, with its
  // null data, away from the read below.
  if (length != 2) return kResultSuccess;
  const std::uint32_t value = GetLittleU16(data);
  switch (tag) {
    case kTagAutoLabelMeasured: preferences->autoLabelMeasured = value != 0; break;
    case kTagAutoLabelPoints: preferences->autoLabelPoints = value != 0; break;
    case kTagShowTextPalette: preferences->showTextPalette = value != 0; break;
    case kTagTraceFading:
      preferences->traceFading = static_cast<std::int32_t>(value > kLongestTraceFading ? kLongestTraceFading : value);
      break;
    case kTagColourBecomesDefault: preferences->colourBecomesDefault = value != 0; break;
    case kTagPrecision:
      // The index comes from the file, so it is checked before it selects an array element.
      if ((value >> 8) < kDefaultPrecisionCount)
        preferences->precisions[value >> 8] = static_cast<std::int32_t>(value & 0xFF);
      break;
    case kTagLengthUnit:
      // A unit number above 2 is ignored, unlike the trace fading, which is cut to its limit.
      if (value < kUnitCount) preferences->lengthUnit = static_cast<std::int32_t>(value);
      break;
    case kTagAngleUnit:
      if (value < kUnitCount) preferences->angleUnit = static_cast<std::int32_t>(value);
      break;
    // An unknown tag within the range has no effect and is no error, so reading goes on to the
    // next chunk.
    default: break;
  }
  return kResultSuccess;
}

// The empty start chunk, 20001, also comes through here and ends in the default case without
// changing a setting.
[[nodiscard]] ResultCode ReadApplicationPreferenceChunk(StreamHandle stream, ApplicationPreferences* preferences) {
  std::uint32_t tag = 0;
  std::uint32_t length = 0;
  const std::uint8_t* data = nullptr;
  const ResultCode read = ReadWholeChunk(stream, &tag, &length, &data);
  if (read != kResultSuccess) return read;
  if (tag < kTagFirstApplicationPreference || tag > 20999) return kStreamInvalidArgument;
  switch (tag) {
    case kTagBackgroundPacing:
      if (length == 2) preferences->backgroundPacing = GetLittleU16(data) != 0;
      break;
    case kTagPrintArrowheads:
      if (length == 2) preferences->printArrowheads = GetLittleU16(data) != 0;
      break;
    case kTagNormalSpeed:
      if (length == 8) CopyEightByteRecords(&preferences->normalSpeed, data, 1);
      break;
    case kTagResolution:
      if (length == 2) preferences->screenResolution = GetLittleU16(data);
      break;
    case kTagPointLocusSamples:
      if (length == 4) preferences->pointLocusSamples = static_cast<std::int32_t>(GetLittleU32(data));
      break;
    case kTagFunctionPlotSamples:
      if (length == 4) preferences->functionPlotSamples = static_cast<std::int32_t>(GetLittleU32(data));
      break;
    case kTagMaximumSamples:
      if (length == 4) preferences->maximumSamples = static_cast<std::int32_t>(GetLittleU32(data));
      break;
    case kTagMaximumIterationSamples:
      if (length == 4) preferences->maximumIterationSamples = static_cast<std::int32_t>(GetLittleU32(data));
      break;
    case kTagCustomColours: ReadCustomColours(data, length, preferences); break;
    case kTagDefaultTextStyle:
      // ReadDefaultTextStyle subtracts the fixed size from the length, which would wrap for a
      // shorter chunk.
      if (length >= kStyleChunkFixedSize) ReadDefaultTextStyle(data, length, preferences);
      break;
    case kTagExportQuality:
      if (length == 2) preferences->exportQuality = GetLittleU16(data);
      break;
    case kTagClipboardScale:
      if (length == 2) preferences->clipboardImageScale = GetLittleU16(data);
      break;
    case kTagSymbolFont: {
      const std::uint32_t taken = length < kSymbolFontNameSize ? length : kSymbolFontNameSize;
      // An empty chunk has null data, which must not reach memcpy even with a length of zero.
      if (taken != 0) std::memcpy(preferences->symbolFontName, data, taken);
      // A name that fills the field loses its last byte here, so the text always ends inside the
      // array.
      preferences->symbolFontName[kSymbolFontNameSize - 1] = '\0';
      break;
    }
    case kTagAntiAliasing:
      if (length == 2) {
        const std::int32_t mode = GetLittleU16(data);
        // Modes above 2 become 2.
        preferences->antiAliasingMode = mode > kLastAntiAliasingMode ? kLastAntiAliasingMode : mode;
      }
      break;
    default: break;
  }
  return kResultSuccess;
}

[[nodiscard]] ResultCode ReadPreferencesFile() {
  char path[kTempPathSize];
  // Having no usable path counts as having no file.
  if (!GetPreferencesFilePath(path, sizeof path)) return kResultSuccess;
  StreamHandle stream = 0;
  if (StreamOpenRead(path, &stream) != kResultSuccess) {
    // No file, or one that cannot be opened, leaves the preferences as they are.
    if (stream != 0) (void)StreamClose(stream, nullptr);
    return kResultSuccess;
  }
  ResultCode result = kResultSuccess;
  bool readAny = false;
  // A file that starts with another tag is closed without taking anything from it. Peeking leaves
  // the start chunk in place, so the loop reads it first.
  if (PeekChunkTag(stream) == kTagPreferencesStart) {
    for (std::uint32_t tag = PeekChunkTag(stream); tag != 0; tag = PeekChunkTag(stream)) {
      // A tag in neither range keeps this code, which ends the loop.
      ResultCode read = kStreamInvalidArgument;
      if (tag >= 10001 && tag <= 19999) {
        read = ReadDocumentPreferenceChunk(stream, &Preferences.document);
      } else if (tag >= kTagFirstApplicationPreference && tag <= kTagLastApplicationPreference) {
        read = ReadApplicationPreferenceChunk(stream, &Preferences);
      }
      if (read != kResultSuccess) {
        result = read;
        break;
      }
      readAny = true;
    }
    // A piece of a chunk header at the end is a cut file, not its end.
    if (result == kResultSuccess && StreamRemaining(FindStreamSlot(stream)) != 0) result = kStreamEndOfData;
  }
  // The reading's result is already known; closing a file that was only read loses nothing.
  (void)StreamClose(stream, nullptr);
  // Done after an error too, because the chunks before it have already changed the preferences.
  if (readAny) DerivePreferenceFields(&Preferences);
  return result;
}

std::int32_t WritePreferencesFile() {
  char path[kTempPathSize];
  if (!GetPreferencesFilePath(path, sizeof path)) return 0;
  std::error_code error;
  // The error code form reports a failure without throwing. The code is not examined; success is
  // judged by the steps that write the file.
  std::filesystem::create_directories(std::filesystem::path(path).parent_path(), error);
  char tempPath[kTempPathSize];
  StreamHandle stream = 0;
  if (StreamOpenTempWrite(path, tempPath, &stream) != kResultSuccess) return 0;
  ResultCode result = WriteChunk(stream, 0, kTagPreferencesStart, nullptr);
  if (result == kResultSuccess) result = WriteDocumentPreferences(stream, Preferences.document);
  if (result == kResultSuccess) result = WriteApplicationPreferences(stream, Preferences);
  // Called after a failed write too, with the failing code, since it is the step that takes over
  // the open stream and the temporary file.
  return FinishSafeSave(stream, tempPath, path, result) == kResultSuccess ? 1 : 0;
}
