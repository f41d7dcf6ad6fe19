#include "core/files/previous_format_reader.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <numbers>

#include "core/expr/calculation_objects.h"
#include "core/expr/loci.h"
#include "core/expr/parameters.h"
#include "core/files/document_file.h"
#include "core/files/file_progress.h"
#include "core/files/font_records.h"
#include "core/files/label_stream_record.h"
#include "core/files/object_header_record.h"
#include "core/files/previous_format_calculation.h"
#include "core/files/previous_format_records.h"
#include "core/foundation/core_state_registry.h"
#include "core/foundation/little_endian.h"
#include "core/foundation/memory.h"
#include "core/foundation/platform_text.h"
#include "core/model/documents/document_record.h"
#include "core/model/drawing/sketch_extents.h"
#include "core/model/graph/object_creation.h"
#include "core/model/graph/object_labels.h"
#include "core/model/graph/object_updates.h"
#include "core/model/graph/object_visibility.h"
#include "core/model/graph/selection.h"
#include "core/model/graph/sketches.h"
#include "core/model/objects/action_buttons.h"
#include "core/model/objects/animation_settings.h"
#include "core/model/objects/button_face.h"
#include "core/model/objects/construction_tables.h"
#include "core/model/objects/curves.h"
#include "core/model/objects/measurements.h"
#include "core/model/objects/object_categories.h"
#include "core/model/objects/object_classes.h"
#include "core/model/objects/path_interface.h"
#include "core/model/objects/points.h"
#include "core/model/objects/tables.h"
#include "core/model/objects/text_objects.h"
#include "core/model/objects/transform_records.h"
#include "core/model/objects/transformations.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/sketch_record.h"
#include "core/model/sketch/units.h"
#include "core/services/fonts.h"
#include "core/text/markup/markup_text.h"
#include "core/text/markup/stack.h"
#include "core/text/objects/previous_table.h"

const std::uint32_t PreviousFormatPalette[kPreviousPaletteSize] = {
    0x000000, 0x404040, 0x808080, 0xC0C0C0,  //  0-3  greys
    0x0000C0, 0x0000FF, 0x6060FF, 0xA0A0FF,  //  4-7  reds
    0xC000C0, 0xFF00FF, 0xFF60FF, 0xFFA0FF,  //  8-11 magentas
    0xC00000, 0xFF0000, 0xFF6060, 0xFFA0A0,  // 12-15 blues
    0xC0C000, 0xFFFF00, 0xFFFF60, 0xFFFFA0,  // 16-19 cyans
    0x00C000, 0x00FF00, 0x60FF60, 0xA0FFA0,  // 20-23 greens
    0x00C0C0, 0x00FFFF, 0x60FFFF, 0xA0FFFF,  // 24-27 yellows
    0xFFFFFF,                                // 28    white
};

namespace {

constexpr std::uint32_t kObjectCountLimit = 0x4000;
constexpr std::int32_t kFirstVersion = 10;
constexpr std::int32_t kLastVersion = 12;
constexpr std::uint16_t kHeaderMark = 326;
constexpr std::int32_t kLastOldClass = 15;
constexpr std::uint8_t kEmptySlot = 255;
constexpr std::int32_t kLastOldKind = 40;
constexpr std::int32_t kLastOldConstruction = 67;
constexpr std::int32_t kLastTraceStyle = 3;
constexpr std::int32_t kSkippedClass = 18;
constexpr std::int32_t kTakeConstructionCategory = 75;
constexpr std::uint16_t kNoParent = 0xFFFF;
constexpr std::int32_t kWhite = 28;
constexpr std::int32_t kBackgroundGroup = 7;
constexpr std::uint16_t kFontTableTag = 2001;
constexpr std::uint32_t kFontTableEntry = 34;
constexpr std::int32_t kLastMeasureType = 19;
constexpr std::int32_t kCircleInteriorCategory = 16;
constexpr std::int32_t kTableFamilyCategory = 65;
constexpr std::int32_t kLabelLength = 32;
constexpr std::int32_t kLeastWrapWidth = 10;
constexpr std::int32_t kConnectedLocusSamples = 300;
constexpr std::uint8_t kOldAnimateButton = 3;
constexpr std::uint8_t kOldLastButton = 4;  // kinds 5 and 6 have no counterpart
constexpr std::int32_t kGrey = 2;
constexpr std::int32_t kOldFirstAxisConstruction = 52;

// Offsets of the fields of an old object record, in this platform's layout.
constexpr std::uint32_t kRecordKind = 0;             // 16 bits: the old kind
constexpr std::uint32_t kRecordBlockSize = 2;        // 32 bits: record and class block together (0: not stored)
constexpr std::uint32_t kRecordLeft = 8;             // 16 bits each: the position of a text, value or button,
constexpr std::uint32_t kRecordTop = 10;             //   left then top
constexpr std::uint32_t kRecordWrapEdge = 12;        // 16 bits: the right edge a text box wrapped at
constexpr std::uint32_t kRecordParentCount = 16;     // 16 bits
constexpr std::uint32_t kRecordFirstReal = 18;       // 32-bit real: a typed transformation's first parameter
constexpr std::uint32_t kRecordStyleFlags = 22;      // 16 bits: bold, italic, ...
constexpr std::uint32_t kRecordFont = 24;            // 16 bits
constexpr std::uint32_t kRecordFontSize = 26;        // 16 bits: the text size
constexpr std::uint32_t kRecordClass = 28;           // the old class
constexpr std::uint32_t kRecordColour = 29;          // a palette index
constexpr std::uint32_t kRecordConstruction = 30;    // the old construction
constexpr std::uint32_t kRecordLabelShown = 31;      // not 0: the label is shown
constexpr std::uint32_t kRecordTrace = 32;           // a trace style: 1 and 3 trace
constexpr std::uint32_t kRecordHidden = 33;          // not 0: hidden by the user
constexpr std::uint32_t kRecordLineStyle = 34;       // 0-2, read through kLineStyles
constexpr std::uint32_t kRecordSecondReal = 36;      // 32-bit real: a typed transformation's second parameter
constexpr std::uint32_t kRecordLabel = 41;           // the label's characters, NUL-padded
constexpr std::uint32_t kRecordCaptionHidden = 115;  // a calculation's caption is not shown
static_assert(kRecordLabel + kLabelLength < kRecordCaptionHidden && kRecordCaptionHidden < kPreviousRecordSize);
constexpr std::int32_t kLineStyles[3] = {1, 2, 0};  // old line style -> style
constexpr std::int32_t kOldPointClass = 1;
constexpr std::int32_t kOldIndependentConstruction = 0;
constexpr std::int32_t kOldStraightByKind = 2;  // a line, ray or segment by its stored kind

// Old class -> ObjectClass (18: read through its length and left out).
constexpr std::int32_t kClassMap[kLastOldClass + 1] = {0, 1, 2, 3, 17, 4, 18, 10, 18, 18, 12, 13, 8, 9, 6, 6};
// Old kind -> category (75: the construction's own).
constexpr std::int32_t kKindMap[kLastOldKind + 1] = {
    75, 75, 75, 4,  75, 75, 75, 11, 12, 13, 14, 15, 16, 17, 18, 19, 75, 75, 66, 20, 75,
    75, 75, 75, 22, 23, 24, 26, 27, 18, 29, 75, 31, 32, 33, 34, 35, 36, 75, 37, 38};

struct MappedConstruction {
  std::int32_t construction;
  std::int32_t parentRule;
};
// Old construction -> construction, parent rule (construction 93: none today).
constexpr MappedConstruction kConstructionMap[kLastOldConstruction + 1] = {
    {0, 0},  {1, 0},  {2, 1},  {38, 0}, {9, 0},  {34, 0}, {5, 1},  {6, 1},  {3, 0},  {15, 0},  //  0-9
    {15, 0}, {11, 0}, {12, 0}, {21, 0}, {31, 0}, {13, 0}, {14, 0}, {93, 0}, {8, 0},  {4, 0},   // 10-19
    {7, 0},  {10, 0}, {40, 0}, {93, 0}, {20, 0}, {32, 0}, {36, 0}, {91, 0}, {66, 1}, {35, 0},  // 20-29
    {93, 0}, {93, 0}, {83, 0}, {15, 0}, {81, 0}, {84, 0}, {85, 0}, {33, 0}, {37, 0}, {27, 0},  // 30-39
    {26, 0}, {30, 0}, {29, 3}, {28, 0}, {23, 0}, {22, 0}, {24, 2}, {25, 0}, {24, 0}, {93, 0},  // 40-49
    {65, 0}, {65, 0}, {62, 0}, {62, 0}, {56, 0}, {65, 0}, {65, 0}, {67, 7}, {67, 8}, {73, 6},  // 50-59
    {74, 6}, {94, 0}, {94, 0}, {39, 5}, {15, 0}, {15, 0}, {71, 0}, {72, 0},                    // 60-67
};
// Measure type 0-19 -> construction, parent rule.
constexpr MappedConstruction kMeasureMap[kLastMeasureType + 1] = {
    {40, 0}, {41, 1}, {43, 0}, {44, 0}, {45, 0}, {46, 0}, {47, 4}, {48, 4}, {49, 0}, {50, 0},
    {42, 1}, {51, 0}, {52, 0}, {51, 0}, {47, 0}, {48, 0}, {53, 0}, {54, 0}, {55, 0}, {47, 0},
};

PreviousSystemBuilder SystemBuilder = nullptr;
CORE_STATE(SystemBuilder);

struct Reader {
  StreamHandle stream;
  SketchRecord* sketch;
  DocumentRecord* document;
  bool bigEndian;
  std::int32_t platform;
  std::int32_t formatVersion;
  ObjectRecord** table;  // by old object number, from 1
  std::uint32_t count;
  bool coordinateSystemLeftOut;
  FileProgress* progress;
  bool polarGrid;      // header: the grid the file's coordinate system is built on
  bool snapPoints;     // header: the Snap Points flag, taken when a coordinate system is built
  ObjectRecord* system;      // the coordinate system built from this file, or null
  ObjectRecord* axes[2];     // its two axes, which the old axis records stand for
  ObjectRecord* marker;      // the parameter that holds the free coordinate of lines at a value
};

// One target of an old animate button, by old object numbers.
struct PreviousAnimateTarget {
  std::uint32_t target;
  std::uint32_t path;
  std::uint8_t speed;      // index of slow, medium, fast
  std::uint8_t direction;  // 0 forward, 1 back and forth, 2 forward once
};

// One object's record in this platform's layout, with what its class block gave.
struct PendingObject {
  std::uint8_t record[kPreviousRecordSize];
  std::int32_t objectClass;
  std::int32_t category;
  std::int32_t construction;
  std::int32_t parentRule;
  bool leftOut;
  ResultCode notice;
  TextStyle style;
  // Class block results.
  float reals[2];
  bool hasLabelOffset;
  std::int16_t labelOffset[2];
  bool hasLabelPlace;
  double labelPlace;
  char* text;            // a text object's text (core memory)
  std::int32_t textLength;
  char caption[256];     // a measurement's caption
  std::int32_t measureType;
  std::uint16_t codes[kLongestPreviousCalculation];
  std::int32_t codeCount;
  std::int32_t sampleCount;  // a locus's
  bool connected;
  std::int32_t buttonKind;   // an action button's old kind
  std::uint8_t buttonSpeed;  // a move button's speed index
  PreviousAnimateTarget* targets;  // an animate button's (core memory)
  std::uint32_t targetCount;
  ButtonAttributes button;   // the button's settings once its kind is known
  PointerList buttonData;    // an animate button's settings block, until it is built
  std::uint32_t systemFlags; // a coordinate system: what the selected parents stand for
  TableSettings tableSettings;  // a table: its cells are the reader's until the table takes them
};

std::uint16_t U16(const std::uint8_t* at) { return GetLittleU16(at); }
std::int16_t S16(const std::uint8_t* at) { return static_cast<std::int16_t>(GetLittleU16(at)); }
float Real32(const std::uint8_t* at) {
  const std::uint32_t bits = GetLittleU32(at);
  float value = 0;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}
double Real64(const std::uint8_t* at) {
  const std::uint64_t bits = GetLittleU32(at) | static_cast<std::uint64_t>(GetLittleU32(at + 4)) << 32;
  double value = 0;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

// Reads a block and puts it in this platform's byte order.
[[nodiscard]] ResultCode ReadBlock(Reader& reader, std::uint8_t* block, std::uint32_t size,
                                   const ByteSwapTemplate* swaps) {
  const ResultCode read = StreamRead(reader.stream, block, size);
  if (read != kResultSuccess) return read;
  if (swaps != nullptr) SwapRecordBytesIfForeign(reader.bigEndian, block, size, swaps);
  return kResultSuccess;
}

[[nodiscard]] ResultCode SkipBytes(Reader& reader, std::uint32_t size) {
  StreamSlot* slot = FindStreamSlot(reader.stream);
  if (slot == nullptr) return kStreamUnknown;
  if (size > StreamRemaining(slot)) return kStreamEndOfData;
  std::uint32_t position = 0;
  const ResultCode at = StreamPosition(reader.stream, &position);
  return at != kResultSuccess ? at : StreamSeekTo(reader.stream, position + size);
}

// A 16-bit value in the file's byte order.
[[nodiscard]] ResultCode ReadU16(Reader& reader, std::uint16_t* value) {
  constexpr ByteSwapTemplate kOne[] = {{1, 2}, {0, 0}};
  std::uint8_t bytes[2];
  const ResultCode read = ReadBlock(reader, bytes, 2, kOne);
  *value = U16(bytes);
  return read;
}

[[nodiscard]] ResultCode ReadHeader(Reader& reader, std::uint8_t* header) {
  std::uint8_t origin[4] = {};
  if (reader.bigEndian) {
    std::uint8_t count[4];
    std::uint8_t stored[kForeignHeaderSize];
    ResultCode read = StreamRead(reader.stream, count, sizeof count);
    if (read == kResultSuccess) read = StreamRead(reader.stream, stored, sizeof stored);
    if (read != kResultSuccess) return read;
    ReadMappedRecord(stored, sizeof stored, header, kPreviousHeaderSize, kForeignHeaderMap, origin);
    std::memcpy(header, count, sizeof count);
    SwapBytesByTemplate(header, kPreviousHeaderSize, kPreviousHeaderSwaps);
    std::reverse(origin, origin + 4);
  } else {
    const ResultCode read = StreamRead(reader.stream, header, kPreviousHeaderSize);
    if (read != kResultSuccess) return read;
  }
  reader.count = GetLittleU32(header);
  reader.formatVersion = U16(header + 4);
  if (reader.count >= kObjectCountLimit) return kUnreadableVersion;
  if (reader.formatVersion < kFirstVersion || reader.formatVersion > kLastVersion) return kUnreadableVersion;
  if (!reader.bigEndian && U16(header + 8) != kHeaderMark) return kUnreadableVersion;
  SketchRecord* sketch = reader.sketch;
  std::int32_t left = S16(header + 10);
  std::int32_t top = S16(header + 12);
  std::int32_t width = S16(header + 14);
  std::int32_t height = S16(header + 16);
  if (reader.bigEndian) {
    width = S16(header + 14) - left - 48 + (header[304] == 0 ? 32 : 0);
    height = S16(header + 16) - top - 16;
    left = S16(origin);
    top = S16(origin + 2);
  }
  if (width < kLeastWindowSize) width = kLeastWindowSize;
  if (height < kLeastWindowSize) height = kLeastWindowSize;
  sketch->windowRect = ShortRect{static_cast<std::int16_t>(left), static_cast<std::int16_t>(top),
                                 static_cast<std::int16_t>(left + width), static_cast<std::int16_t>(top + height)};
  if (reader.document != nullptr) {
    reader.document->settings.windowWidth = static_cast<std::int16_t>(width);
    reader.document->settings.windowHeight = static_cast<std::int16_t>(height);
  }
  constexpr int kPrecisionSlots[3] = {1, 0, 2};  // stored order -> the sketch's precisions
  for (int i = 0; i < 3; ++i) {
    const std::int32_t precision = S16(header + 312 + 2 * i);
    if (precision >= 0 && precision <= kMaximumPrecision) sketch->preferences.precisions[kPrecisionSlots[i]] = precision;
  }
  constexpr std::int32_t kUnits[3] = {1, 2, 0};  // angle: degrees, directed degrees, radians
  if (header[318] <= 2) sketch->preferences.angleUnit = kUnits[header[318]];
  if (header[319] <= 2) sketch->preferences.lengthUnit = 2 - header[319];
  sketch->preferences.colours[kBackgroundGroup] = PreviousFormatPalette[kWhite];
  reader.snapPoints = header[320] != 0;
  reader.polarGrid = header[321] != 0;
  return kResultSuccess;
}

void ConvertPreviousTextStyle(const Reader& reader, const std::uint8_t* record, TextStyle* style) {
  const std::uint16_t flags = U16(record + kRecordStyleFlags);
  const std::int32_t stored = S16(record + kRecordFontSize);
  std::int32_t size = reader.bigEndian ? stored : (96 * stored + 36) / 72;
  if (size < 8 || size > 127) size = 12;
  TextStyleInit(style, 0);
  style->fields[kStyleFont] = reader.bigEndian ? 1 : S16(record + kRecordFont);
  TextStyleFromFlags(flags, static_cast<std::int16_t>(size), style);
}

// A counted text (a length byte, then the characters) of at most room bytes in all.
[[nodiscard]] ResultCode ReadCountedText(Reader& reader, char* text, std::uint32_t fixedField) {
  std::uint8_t length = 0;
  ResultCode read = StreamRead(reader.stream, &length, 1);
  if (read != kResultSuccess) return read;
  std::uint8_t bytes[256] = {};
  const std::uint32_t stored = fixedField != 0 ? fixedField - 1 : length;
  read = StreamRead(reader.stream, bytes, stored);
  if (read != kResultSuccess) return read;
  const std::uint32_t used = length < stored ? length : stored;
  std::memcpy(text, bytes, used);
  text[used] = 0;
  return kResultSuccess;
}

[[nodiscard]] ResultCode ReadTextBlock(Reader& reader, PendingObject& pending) {
  std::uint32_t length = 0;
  std::uint32_t rest = 0;
  if (reader.bigEndian) {
    constexpr ByteSwapTemplate kSwaps[] = {{1, 4}, {5, 2}, {0, 0}};
    std::uint8_t block[14];
    ResultCode read = ReadBlock(reader, block, sizeof block, kSwaps);
    if (read != kResultSuccess) return read;
    const std::uint32_t total = GetLittleU32(block);
    const std::uint32_t values = U16(block + 10) + 1u;
    std::uint16_t value = 0;
    for (std::uint32_t i = 0; i < values; ++i) {
      read = ReadU16(reader, &value);
      if (read != kResultSuccess) return read;
    }
    length = value;
    const std::int64_t skipped = static_cast<std::int64_t>(total) - 12 - 2 * (values - 1) - length;
    if (skipped < 0) return kDocumentDamaged;
    rest = static_cast<std::uint32_t>(skipped);
  } else {
    std::uint8_t block[6];
    const ResultCode read = StreamRead(reader.stream, block, sizeof block);
    if (read != kResultSuccess) return read;
    length = U16(block + 4);
  }
  StreamSlot* slot = FindStreamSlot(reader.stream);
  if (slot == nullptr || length > StreamRemaining(slot)) return kStreamEndOfData;
  pending.text = static_cast<char*>(AllocCoreMemory(length + 1, 0));
  if (pending.text == nullptr) return kResultOutOfMemory;
  ResultCode read = StreamRead(reader.stream, pending.text, length);
  if (read != kResultSuccess) return read;
  pending.text[length] = 0;
  pending.textLength = static_cast<std::int32_t>(length);
  const auto before = reinterpret_cast<std::uintptr_t>(pending.text);
  std::int32_t translated = 0;
  if (!TranslateAllocatedText(&pending.text, pending.textLength, true, &translated, reader.platform,
                              kPlatformThisEdition, 0))
    return kResultOutOfMemory;
  // A translated copy counts its NUL.
  pending.textLength = reinterpret_cast<std::uintptr_t>(pending.text) != before ? translated - 1 : translated;
  return rest != 0 ? SkipBytes(reader, rest) : kResultSuccess;
}

[[nodiscard]] ResultCode ReadPointBlock(Reader& reader, PendingObject& pending) {
  constexpr ByteSwapTemplate kSwaps[] = {{3, 4}, {0, 0}};
  std::uint8_t block[12];
  const ResultCode read = ReadBlock(reader, block, sizeof block, kSwaps);
  if (read != kResultSuccess) return read;
  pending.reals[0] = Real32(block);
  pending.reals[1] = Real32(block + 4);
  // The label offset was swapped as one 32-bit value: y then x in this layout.
  const std::int16_t first = S16(block + 8);
  const std::int16_t second = S16(block + 10);
  pending.labelOffset[0] = reader.bigEndian ? second : first;
  pending.labelOffset[1] = reader.bigEndian ? first : second;
  pending.hasLabelOffset = pending.record[kRecordLabelShown] != 0;
  return kResultSuccess;
}

[[nodiscard]] ResultCode ReadStraightBlock(Reader& reader, PendingObject& pending, std::int32_t* straightKind) {
  constexpr ByteSwapTemplate kSwaps[] = {{3, 8}, {1, 4}, {2, 1}, {0, 0}};
  std::uint8_t block[30];
  const ResultCode read = ReadBlock(reader, block, sizeof block, kSwaps);
  if (read != kResultSuccess) return read;
  pending.labelPlace = Real64(block + 16);
  pending.hasLabelPlace = std::isfinite(pending.labelPlace);
  const std::int16_t first = S16(block + 24);
  const std::int16_t second = S16(block + 26);
  pending.labelOffset[0] = reader.bigEndian ? second : first;
  pending.labelOffset[1] = reader.bigEndian ? first : second;
  pending.hasLabelOffset = true;
  *straightKind = block[29];
  return kResultSuccess;
}

// The angle a circle's label hangs at, from the stored place of the label.
void CircleLabelPlacement(PendingObject& pending, float x, float y) {
  if (!std::isfinite(x) || !std::isfinite(y) || x == 0) return;
  double angle = std::atan2(-y / std::fabs(x), 1.0);
  if (x < 0) angle = std::numbers::pi - angle;
  if (angle < 0) angle += 2 * std::numbers::pi;
  if (angle >= 2 * std::numbers::pi) angle -= 2 * std::numbers::pi;
  pending.labelPlace = angle;
  pending.hasLabelPlace = true;
  pending.labelOffset[0] = static_cast<std::int16_t>(std::lround(std::fmax(-30000.0, std::fmin(30000.0, x * 16.0))));
  pending.labelOffset[1] = static_cast<std::int16_t>(std::lround(std::fmax(-30000.0, std::fmin(30000.0, y * 10.0))));
  pending.hasLabelOffset = true;
}

[[nodiscard]] ResultCode ReadCircleBlock(Reader& reader, PendingObject& pending) {
  constexpr ByteSwapTemplate kSwaps[] = {{5, 4}, {0, 0}};
  std::uint8_t block[20];
  const ResultCode read = ReadBlock(reader, block, sizeof block, kSwaps);
  if (read != kResultSuccess) return read;
  CircleLabelPlacement(pending, Real32(block + 12), Real32(block + 16));
  return kResultSuccess;
}

[[nodiscard]] ResultCode ReadPolygonBlock(Reader& reader, PendingObject& pending) {
  std::uint8_t block[10] = {};
  const bool placed = reader.formatVersion > kFirstVersion;
  constexpr ByteSwapTemplate kSwaps[] = {{1, 2}, {2, 4}, {0, 0}};
  ResultCode read = ReadBlock(reader, block, placed ? 10 : 2, kSwaps);
  if (read != kResultSuccess) return read;
  const std::uint32_t vertices = U16(block);
  read = SkipBytes(reader, 8 * vertices);
  if (read != kResultSuccess) return read;
  if (pending.category == kCircleInteriorCategory) pending.objectClass = kCircleInteriorClass;
  if (!placed) return kResultSuccess;
  if (pending.objectClass == kCircleInteriorClass) {
    CircleLabelPlacement(pending, Real32(block + 2), Real32(block + 6));
  } else if (vertices != 0) {
    pending.labelPlace = Real32(block + 2) / static_cast<double>(vertices);
    pending.hasLabelPlace = std::isfinite(pending.labelPlace);
  }
  return kResultSuccess;
}

[[nodiscard]] ResultCode ReadMeasurementBlock(Reader& reader, PendingObject& pending) {
  std::uint8_t block[8];
  ResultCode read = StreamRead(reader.stream, block, reader.bigEndian ? 8 : 7);
  if (read != kResultSuccess) return read;
  pending.measureType = block[4];
  const bool noCaption = block[6] != 0;
  char texts[3][256];
  constexpr std::uint32_t kFields[3] = {255, 251, 251};
  for (int i = 0; i < 3; ++i) {
    read = ReadCountedText(reader, texts[i], reader.bigEndian ? kFields[i] : 0);
    if (read != kResultSuccess) return read;
  }
  if (pending.measureType > kLastMeasureType) pending.leftOut = true;
  if (pending.measureType == kMeasureCalculation) {
    std::uint8_t header[6];
    constexpr ByteSwapTemplate kSwaps[] = {{2, 2}, {0, 0}};
    read = ReadBlock(reader, header, reader.bigEndian ? 6 : 5, kSwaps);
    std::uint16_t count = 0;
    if (read == kResultSuccess) read = ReadU16(reader, &count);
    if (read != kResultSuccess) return read;
    if (count > kLongestPreviousCalculation) return kDocumentDamaged;
    for (std::uint32_t i = 0; i < count; ++i) {
      read = ReadU16(reader, &pending.codes[i]);
      if (read != kResultSuccess) return read;
    }
    pending.codeCount = count;
  }
  if (pending.record[kRecordConstruction] != kOldIndependentConstruction && pending.measureType <= kLastMeasureType) {
    pending.construction = kMeasureMap[pending.measureType].construction;
    pending.parentRule = kMeasureMap[pending.measureType].parentRule;
  } else if (pending.measureType != kMeasureCalculation) {
    pending.leftOut = true;
  }
  if (pending.measureType == kMeasureCalculation) pending.objectClass = kCalculationClass;
  // The second text is the caption; the old value texts ended in "Name = ".
  std::int32_t length = TrimmedStoredTextLength(texts[1], static_cast<std::int32_t>(std::strlen(texts[1])));
  length = TranslatePlatformText(nullptr, kPlatformThisEdition, texts[1], length, reader.platform, nullptr) < 256
               ? TranslatePlatformText(pending.caption, kPlatformThisEdition, texts[1], length, reader.platform, nullptr)
               : 0;
  pending.caption[length] = 0;
  const bool keepCaption =
      !noCaption && (pending.objectClass != kCalculationClass || pending.record[kRecordCaptionHidden] == 0);
  if (!keepCaption) pending.caption[0] = 0;
  if (texts[2][0] != 0) pending.notice = kNewerDataIgnored;
  return kResultSuccess;
}

[[nodiscard]] ResultCode ReadArcBlock(Reader& reader) {
  constexpr ByteSwapTemplate kSwaps[] = {{9, 4}, {0, 0}};
  std::uint8_t block[36 + 16];
  const ResultCode read = ReadBlock(reader, block, reader.bigEndian ? 52 : 36, kSwaps);
  return read != kResultSuccess ? read : SkipBytes(reader, reader.bigEndian ? 6 : 5);
}

[[nodiscard]] ResultCode ReadButtonBlock(Reader& reader, PendingObject& pending) {
  constexpr ByteSwapTemplate kSize[] = {{1, 4}, {0, 0}};
  std::uint8_t size[4];
  ResultCode read = ReadBlock(reader, size, sizeof size, kSize);
  if (read != kResultSuccess) return read;
  constexpr ByteSwapTemplate kSwaps[] = {{2, 1}, {1, 2}, {0, 0}};
  std::uint8_t block[10];
  read = ReadBlock(reader, block, sizeof block, kSwaps);
  if (read != kResultSuccess) return read;
  pending.buttonKind = block[0];
  pending.buttonSpeed = block[3];
  if (block[0] > kOldLastButton) pending.leftOut = true;
  const std::uint32_t targets = block[0] == kOldAnimateButton ? U16(block + 2) : 0;
  const std::int64_t rest = static_cast<std::int64_t>(GetLittleU32(size)) - 10;
  if (rest < 0 || rest < 16 * static_cast<std::int64_t>(targets)) return kDocumentDamaged;
  StreamSlot* slot = FindStreamSlot(reader.stream);
  if (slot == nullptr || rest > StreamRemaining(slot)) return kStreamEndOfData;
  if (targets > 0) {
    pending.targets = AllocCoreRecords<PreviousAnimateTarget>(targets, kMemoryZeroFill);
    if (pending.targets == nullptr) return kResultOutOfMemory;
    pending.targetCount = targets;
  }
  constexpr ByteSwapTemplate kTargetSwaps[] = {{2, 4}, {3, 2}, {0, 0}};
  for (std::uint32_t i = 0; i < targets; ++i) {
    std::uint8_t target[16];
    read = ReadBlock(reader, target, sizeof target, kTargetSwaps);
    if (read != kResultSuccess) return read;
    pending.targets[i] = PreviousAnimateTarget{GetLittleU32(target + 4), GetLittleU32(target + 8), target[14], target[15]};
  }
  return SkipBytes(reader, static_cast<std::uint32_t>(rest - 16 * static_cast<std::int64_t>(targets)));
}

// A table's record (its length first) and, in this platform's form, the block of its values,
// read whole and handed to the table class. A record or block too long for an old table is
// read through and the table left out.
[[nodiscard]] ResultCode ReadTableBlock(Reader& reader, PendingObject& pending) {
  constexpr ByteSwapTemplate kSize[] = {{1, 4}, {0, 0}};
  std::uint8_t size[4];
  ResultCode read = ReadBlock(reader, size, sizeof size, kSize);
  if (read != kResultSuccess) return read;
  StreamSlot* slot = FindStreamSlot(reader.stream);
  const std::uint32_t recordLength = GetLittleU32(size);
  if (slot == nullptr || recordLength > StreamRemaining(slot)) return kStreamEndOfData;
  auto* record = static_cast<std::uint8_t*>(AllocCoreMemory(recordLength + 1u, 0));
  if (record == nullptr) return kResultOutOfMemory;
  read = StreamRead(reader.stream, record, recordLength);
  std::uint8_t* slots = nullptr;
  std::uint32_t slotsLength = 0;
  const bool separateSlots = !reader.bigEndian;
  if (read == kResultSuccess && separateSlots) {
    if (recordLength < kPreviousTableSlotsLengthAt + 4) {
      read = kDocumentDamaged;
    } else {
      slotsLength = GetLittleU32(record + kPreviousTableSlotsLengthAt);
      if (slotsLength > StreamRemaining(slot)) read = kStreamEndOfData;
    }
    if (read == kResultSuccess) {
      slots = static_cast<std::uint8_t*>(AllocCoreMemory(slotsLength + 1u, 0));
      read = slots == nullptr ? kResultOutOfMemory : StreamRead(reader.stream, slots, slotsLength);
    }
  }
  if (read == kResultSuccess) {
    if (recordLength > kLongestPreviousTableRecord || slotsLength > kLongestPreviousTableRecord) {
      pending.leftOut = true;
    } else {
      const PreviousTableBytes bytes{record, recordLength, separateSlots ? slots : nullptr, slotsLength,
                                     reader.bigEndian};
      const ShortPoint at{S16(pending.record + kRecordLeft), S16(pending.record + kRecordTop)};
      read = ReadPreviousFormatTable(bytes, at.h, at.v, &pending.tableSettings);
      if (read == kObjectsNotRecognised) {
        pending.leftOut = true;
        read = kResultSuccess;
      }
    }
  }
  FreeCoreMemory(slots);
  FreeCoreMemory(record);
  return read;
}

[[nodiscard]] ResultCode ReadSkippedClassBlock(Reader& reader, const PendingObject& pending) {
  const std::uint32_t size = reader.bigEndian ? 0 : GetLittleU32(pending.record + kRecordBlockSize);
  if (size > kPreviousRecordSize) {
    const std::int64_t block =
        static_cast<std::int64_t>(size) - kPreviousRecordSize - 2 * U16(pending.record + kRecordParentCount);
    if (block < 0) return kDocumentDamaged;
    return SkipBytes(reader, static_cast<std::uint32_t>(block));
  }
  if (size != 0) return kDocumentDamaged;
  std::uint16_t length = 0;
  std::uint16_t flag = 0;
  ResultCode read = ReadU16(reader, &length);
  if (read == kResultSuccess) read = ReadU16(reader, &flag);
  if (read != kResultSuccess) return read;
  if (flag != 0) return kDocumentDamaged;
  return SkipBytes(reader, length);
}

// Reads the block that follows the record; classes this reader cannot build are read through
// and marked left out.
[[nodiscard]] ResultCode ReadClassBlock(Reader& reader, PendingObject& pending) {
  std::int32_t straightKind = 0;
  switch (pending.objectClass) {
    case kTextObjectClass: return ReadTextBlock(reader, pending);
    case kPointClass: return ReadPointBlock(reader, pending);
    case kStraightObjectClass: {
      const ResultCode read = ReadStraightBlock(reader, pending, &straightKind);
      if (read == kResultSuccess && pending.record[kRecordConstruction] == kOldStraightByKind) {
        constexpr std::int32_t kKinds[3] = {LineThroughTwoPointsConstruction, RayThroughTwoPointsConstruction,
                                            SegmentThroughTwoPointsConstruction};
        if (straightKind <= 2) pending.construction = kKinds[straightKind];
      }
      return read;
    }
    case kCircleClass: return ReadCircleBlock(reader, pending);
    case kPolygonInteriorClass: return ReadPolygonBlock(reader, pending);
    case kMeasurementClass: return ReadMeasurementBlock(reader, pending);
    case kArcClass:
    case kArcInteriorClass: return ReadArcBlock(reader);
    case kCurveClass: {
      constexpr ByteSwapTemplate kSwaps[] = {{2, 2}, {0, 0}};
      std::uint8_t block[6];
      const ResultCode read = ReadBlock(reader, block, sizeof block, kSwaps);
      pending.sampleCount = U16(block + 2);
      pending.connected = block[5] != 0;
      return read;
    }
    case kCoordinateSystemClass: {
      // The old construction says what the selected parents are: an origin and a unit point, a
      // unit circle, or an origin and a unit distance.
      const std::int32_t old = pending.record[kRecordConstruction];
      pending.systemFlags = old == 50 ? 0x11u : old == 51 ? 0x8u : old == 55 || old == 56 ? 0x3u : 0u;
      if (pending.systemFlags == 0 || SystemBuilder == nullptr) {
        pending.leftOut = true;
        reader.coordinateSystemLeftOut = true;
      }
      return SkipBytes(reader, 16);
    }
    case kAxisClass:
      if (reader.system == nullptr) pending.leftOut = true;
      return ReadStraightBlock(reader, pending, &straightKind);
    case kActionButtonClass: return ReadButtonBlock(reader, pending);
    case kTableClass: return ReadTableBlock(reader, pending);
    default: pending.leftOut = true; return ReadSkippedClassBlock(reader, pending);
  }
}

// Reads the parent numbers and puts them in the current order. 35 for a number that names no
// object read before; 9 when one names an object that was left out.
[[nodiscard]] ResultCode ReadPreviousParents(Reader& reader, std::uint32_t number, PendingObject& pending, PointerList* parents) {
  const std::uint32_t count = U16(pending.record + kRecordParentCount);
  if (count == 0) return kResultSuccess;
  StreamSlot* slot = FindStreamSlot(reader.stream);
  if (slot == nullptr || 2 * count > StreamRemaining(slot)) return kStreamEndOfData;
  auto* stored = AllocCoreRecords<ObjectRecord*>(count, kMemoryZeroFill);
  if (stored == nullptr) return kResultOutOfMemory;
  ResultCode result = kResultSuccess;
  std::uint32_t used = 0;
  for (std::uint32_t i = 0; i < count && !IsFatalResult(result); ++i) {
    std::uint16_t parent = 0;
    const ResultCode read = ReadU16(reader, &parent);
    if (read != kResultSuccess) {
      result = read;
    } else if (parent == kNoParent) {
    } else if (parent == 0 || parent >= number) {
      result = kDocumentDamaged;
    } else if (reader.table[parent] == nullptr) {
      result = kObjectsNotRecognised;
    } else {
      stored[used++] = reader.table[parent];
    }
  }
  if (result != kResultSuccess || pending.leftOut) {
    FreeCoreMemory(stored);
    return result;
  }
  // The current order of the stored parents s0, s1, ...
  const std::uint32_t room = used + 3;
  auto* order = AllocCoreRecords<std::uint32_t>(room, 0);
  if (order == nullptr) {
    FreeCoreMemory(stored);
    return kResultOutOfMemory;
  }
  std::uint32_t orderCount = 0;
  bool fits = true;
  auto take = [&](std::uint32_t index) {
    if (index >= used || orderCount >= room) fits = false;
    else order[orderCount++] = index;
  };
  switch (pending.parentRule) {
    case 0: for (std::uint32_t i = 0; i < used; ++i) take(i); break;
    case 1: for (std::uint32_t i = used; i-- > 0;) take(i); break;
    case 2: take(0); take(1); take(1); break;
    case 3: take(0); for (std::uint32_t i = 2; i < used; ++i) take(i); take(1); break;
    case 4: take(1); take(0); for (std::uint32_t i = 2; i < used; ++i) take(i); break;
    case 5: if (used == 0) fits = false; else { take(used - 1); for (std::uint32_t i = 0; i < used; ++i) take(i); } break;
    case 6: take(2); take(0); take(1); for (std::uint32_t i = 3; i < used; ++i) take(i); break;
    // A line at a measured value: the value and the coordinate system, kept as stored for the
    // helpers that stand for them (PreparePreviousLineAtValue).
    case 7:
    case 8: if (used != 2) fits = false; else { take(0); take(1); } break;
    default: fits = false; break;
  }
  if (!fits) {
    pending.leftOut = true;
  } else if (!PointerListNew(orderCount, 0, parents)) {
    result = kResultOutOfMemory;
  } else {
    for (std::uint32_t i = 0; i < orderCount; ++i) {
      if (!PointerListAppend(parents, stored[order[i]])) result = kResultOutOfMemory;
    }
  }
  FreeCoreMemory(order);
  FreeCoreMemory(stored);
  return result;
}

std::uint32_t PaletteColour(std::int32_t index) {
  return index >= 0 && index < kPreviousPaletteSize ? PreviousFormatPalette[index] : PreviousFormatPalette[0];
}

bool HasLineStyle(std::int32_t objectClass) {
  return objectClass == kStraightObjectClass || objectClass == kCircleClass || objectClass == kArcClass;
}

void PrepareLabel(const Reader& reader, const PendingObject& pending, LabelRecord* label) {
  std::memset(label, 0, sizeof *label);
  const std::uint64_t notPlaced = kLabelNotPlacedBits;
  std::memcpy(&label->anchor, &notPlaced, sizeof label->anchor);
  label->offsetH = kDefaultLabelOffsetH;
  label->offsetV = kDefaultLabelOffsetV;
  label->baseWidth = -1;
  if (pending.hasLabelPlace) label->anchor = pending.labelPlace;
  if (pending.hasLabelOffset) {
    label->offsetH = pending.labelOffset[0];
    label->offsetV = pending.labelOffset[1];
  }
  const char* stored = reinterpret_cast<const char*>(pending.record + kRecordLabel);
  const char* source = pending.caption[0] != 0 ? pending.caption : stored;
  const std::int32_t length = static_cast<std::int32_t>(strnlen(source, pending.caption[0] != 0 ? 255 : kLabelLength));
  char text[256 * 3];
  std::int32_t translated = source == stored ? TranslatePlatformText(nullptr, kPlatformThisEdition, source, length,
                                                                      reader.platform, nullptr)
                                             : length;
  if (source == stored && translated < static_cast<std::int32_t>(sizeof text)) {
    translated = TranslatePlatformText(text, kPlatformThisEdition, source, length, reader.platform, nullptr);
  } else {
    std::memcpy(text, source, static_cast<std::size_t>(length));
    translated = length;
  }
  label->shown = pending.record[kRecordLabelShown] != 0 ? 1 : 0;
  if (translated > 0 && SetLabelRecordText(label, text, translated) == kResultSuccess) label->level = kLabelTyped;
}

// The stored parameter of a point on a path: the place on the path nearest the old position.
[[nodiscard]] ResultCode PointOnPathData(const PendingObject& pending, PointerList parents, PointerList* data) {
  auto* path = static_cast<ObjectRecord*>(PointerListAt(parents, 0));
  const PathInterfaceRow* row = path != nullptr ? PathRowOfObject(path) : nullptr;
  if (row == nullptr || row->slots.nearestParameter == nullptr || row->parameterWords == 0)
    return kObjectsNotRecognised;
  if (!PointerListNew(row->parameterWords, row->parameterWords, data)) return kResultOutOfMemory;
  std::memset(PointerListData(*data), 0, row->parameterWords * sizeof(PoolWord));
  const RealPoint probe{std::isfinite(pending.reals[0]) ? pending.reals[0] : 0.0,
                        std::isfinite(pending.reals[1]) ? pending.reals[1] : 0.0};
  RealPoint foot{};
  double parameter = 0;
  row->slots.nearestParameter(path, probe, &foot, &parameter, PointerListData(*data));
  return kResultSuccess;
}

// The parameters of a transformation typed in the old program, from the record's two reals:
// they are put in the form of the first stream version (an angle as its sine and cosine,
// distances in 1/96 inch held downward), whose conversion to the live block exists.
[[nodiscard]] ResultCode ConvertPreviousTransform(const Reader& reader, const PendingObject& pending,
                                                  PointerList* data) {
  const std::int32_t kind = TransformKindOf(pending.construction);
  if (kind < 0 || TransformKindTable[kind].liveWords == 0) return kResultSuccess;
  const TransformKindRow& row = TransformKindTable[kind];
  const double first = Real32(pending.record + kRecordFirstReal);
  const double second = Real32(pending.record + kRecordSecondReal);
  if (!std::isfinite(first) || !std::isfinite(second)) return kObjectsNotRecognised;
  const double toVersion1 = 96.0 / (reader.bigEndian ? 72.0 : 96.0);
  // A fixed polar translation keeps its vector as a direction and a length.
  const bool vector = pending.construction == TranslateFixedPolarConstruction;
  const double length = std::hypot(first, second);
  std::uint8_t stored[64] = {};
  std::uint8_t* at = stored;
  auto put = [&at](double value) {
    std::memcpy(at, &value, sizeof value);
    at += sizeof value;
  };
  if ((row.flags & kStoredAngle) != 0) {
    put(vector ? (length != 0 ? second / length : 0.0) : std::sin(first));
    put(vector ? (length != 0 ? first / length : 1.0) : std::cos(first));
  }
  if ((row.flags & kStoredRatio) != 0) put(first);
  if ((row.flags & kStoredHorizontal) != 0) put((vector ? length : first) * toVersion1);
  if ((row.flags & kStoredVertical) != 0) put(second * toVersion1);
  const auto words = static_cast<std::uint32_t>(row.liveWords);
  if (!PointerListNew(words, words, data)) return kResultOutOfMemory;
  auto* live = reinterpret_cast<std::uint8_t*>(PointerListData(*data));
  std::memset(live, 0, words * sizeof(PoolWord));
  ConvertTransformParameterFields(live, stored, kind, true, true);
  return kResultSuccess;
}

// A locus's parents as this program keeps them (the traced object, the path, the driver and the
// chain between them) and its domain, from the parents in their current order.
[[nodiscard]] ResultCode PreviousLocus(const PendingObject& pending, PointerList* parents, CurveDomain* domain) {
  if (PointerListLength(*parents) < 4) return kDocumentDamaged;
  auto* traced = static_cast<ObjectRecord*>(PointerListAt(*parents, 0));
  auto* path = static_cast<ObjectRecord*>(PointerListAt(*parents, 1));
  auto* driver = static_cast<ObjectRecord*>(PointerListAt(*parents, 2));
  PointerListFree(parents);
  const PathInterfaceRow* row = PathRowOfObject(path);
  if (row == nullptr || row->slots.endKind == nullptr || row->slots.parameterRange == nullptr)
    return kObjectsNotRecognised;
  std::int32_t error = 0;
  *parents = BuildLocusParents(traced, driver, path, &error);
  if (*parents == 0) return error != 0 ? kResultOutOfMemory : kObjectsNotRecognised;
  *domain = CurveDomain{};
  PathInterval range{0, 1};
  row->slots.parameterRange(path, nullptr, &range);
  domain->start = range.low;
  domain->end = range.high;
  domain->form = kLocusForm;
  domain->endKind = static_cast<std::uint32_t>(row->slots.endKind(path));
  // Connected loci of 40 to 99 samples were the old program's coarse default.
  domain->sampleCount = pending.connected && pending.sampleCount >= 40 && pending.sampleCount <= 99
                            ? kConnectedLocusSamples
                            : pending.sampleCount;
  domain->discrete = pending.connected ? 0 : 1;
  return kResultSuccess;
}

// What an object is built from until ConstructObjectFromTemplate takes it over: every way out
// before that frees the parents, the stored data, the label's text and a prepared calculation.
class HeldObjectParts {
 public:
  explicit HeldObjectParts(PointerList parents) : parents(parents) {}
  HeldObjectParts(const HeldObjectParts&) = delete;
  HeldObjectParts& operator=(const HeldObjectParts&) = delete;
  ~HeldObjectParts() {
    if (calculation != nullptr) FreeCalculationSettings(calculation);
    ClearLabelRecord(&label);
    if (data != 0) PointerListFree(&data);
    if (parents != 0) PointerListFree(&parents);
  }
  // The creation routine owns all of them from here, whether it succeeds or not.
  void HandOver() {
    parents = 0;
    data = 0;
    std::memset(&label, 0, sizeof label);
    calculation = nullptr;
  }

  PointerList parents = 0;
  PointerList data = 0;
  LabelRecord label{};
  CalculationSettings* calculation = nullptr;  // set once its definition holds memory
};

// Settles the construction of the record and whether the reader can build it: the class data the
// reader prepares is the old class's, so the construction must build that class, and stored data
// is converted only for points on paths and transformations (hide and show buttons have none:
// only animate buttons keep settings there).
bool SettlePreviousConstruction(PendingObject& pending, const ObjectRecord* first) {
  // An arc on a circle whose first parent is a point is an arc by its centre and two points.
  if (pending.construction == ArcOnCircleConstruction && first != nullptr && first->objectClass == kPointClass)
    pending.construction = ArcByCentreAndTwoPointsConstruction;
  const std::int32_t construction = pending.construction;
  // Only points, texts and calculations stand free in the old format: its blocks of other
  // classes do not hold their place, so such an object would be made of nothing it stored.
  if (construction == IndependentObjectConstruction && pending.objectClass != kPointClass &&
      pending.objectClass != kTextObjectClass && pending.objectClass != kCalculationClass) {
    return false;
  }
  // A construction whose parents were all stored as none would stand free, on nothing it stored
  // (a button may act on nothing).
  if (construction != IndependentObjectConstruction && construction != ActionButtonConstruction && first == nullptr)
    return false;
  const ConstructionDescriptor& row = ConstructionDescriptorTable[construction];
  std::int32_t builds = construction == IndependentObjectConstruction ? pending.objectClass : row.objectClass;
  if (builds == kClassOfParentImage) builds = first != nullptr ? first->objectClass : -1;
  if (builds != pending.objectClass) return false;
  return row.recordHook == nullptr || construction == PointOnObjectConstruction || TransformKindOf(construction) >= 0 ||
         construction == ActionButtonConstruction || construction == HorizontalUnitPointConstruction;
}

// The stored data of a point on a path or a transformation; none for other constructions.
[[nodiscard]] ResultCode PreviousConstructionData(const Reader& reader, PendingObject& pending, PointerList parents,
                                    PointerList* data) {
  if (pending.construction == PointOnObjectConstruction) return PointOnPathData(pending, parents, data);
  if (TransformKindOf(pending.construction) >= 0) return ConvertPreviousTransform(reader, pending, data);
  if (pending.construction == HorizontalUnitPointConstruction) {
    // A unit point lies one of the sketch's length units from its origin, ten times over until
    // that is ten pixels.
    double scale = reader.sketch->preferences.lengthUnit == kUnitPixels
                       ? 1.0
                       : LengthToPixels(1.0, reader.sketch->preferences.lengthUnit);
    if (!(scale > 0)) scale = 1.0;
    while (scale < 10) scale *= 10;
    if (!PointerListNew(2, 2, data)) return kResultOutOfMemory;
    std::memset(PointerListData(*data), 0, 2 * sizeof(PoolWord));
    std::memcpy(PointerListData(*data), &scale, sizeof scale);
    return kResultSuccess;
  }
  if (pending.construction == ActionButtonConstruction && pending.buttonData != 0) {
    *data = pending.buttonData;
    pending.buttonData = 0;
  }
  return kResultSuccess;
}

// What every class shares: construction, class, category, trace, hiding, line style and colour.
ObjectTemplate PreviousObjectTemplate(const PendingObject& pending) {
  const std::uint8_t* record = pending.record;
  ObjectTemplate objectTemplate{};
  objectTemplate.constructionIndex = pending.construction;
  objectTemplate.traceFlag = record[kRecordTrace] == 1 || record[kRecordTrace] == 3 ? 1 : 0;
  objectTemplate.hidden = record[kRecordHidden] != 0 ? kHiddenByUser : kShown;
  objectTemplate.objectClass = pending.objectClass;
  const std::uint8_t lineStyle = record[kRecordLineStyle];
  objectTemplate.style = HasLineStyle(pending.objectClass) && lineStyle <= 2 ? kLineStyles[lineStyle] : 0;
  objectTemplate.category = pending.category;
  std::int32_t colour = record[kRecordColour];
  if (pending.objectClass == kTextObjectClass || pending.objectClass == kMeasurementClass ||
      pending.objectClass == kCalculationClass) {
    colour = 0;
  } else if (pending.objectClass != kPolygonInteriorClass && pending.objectClass != kCircleInteriorClass) {
    colour &= 0x1C;
  }
  // An old black point that does not trace was drawn white.
  if (record[kRecordClass] == kOldPointClass && record[kRecordColour] == 0 && objectTemplate.traceFlag == 0)
    colour = kWhite;
  objectTemplate.colour = PaletteColour(colour);
  return objectTemplate;
}

// A text object's settings: its text as markup, wrapped at the width of the old text box.
[[nodiscard]] ResultCode PreviousTextSettings(const PendingObject& pending, ShortPoint at, TextObjectSettings* text) {
  InitTextObjectSettings(text, &pending.style, at.h, at.v);
  if (text->markup != nullptr && TextMarkup().free != nullptr) TextMarkup().free(text->markup);
  text->markup = MarkupFromPlainText(pending.text != nullptr ? pending.text : "", pending.textLength, true);
  if (text->markup == nullptr) return kResultOutOfMemory;
  const std::int32_t wrapWidth = S16(pending.record + kRecordWrapEdge) - at.h;
  if (wrapWidth > kLeastWrapWidth) MarkupSetWrapWidth(&text->markup, wrapWidth, 0);
  return kResultSuccess;
}

// A coordinate a calculation of the file uses: the measurement of that coordinate of the point an
// old coordinate measurement (the calculation's parent) measures, in the file's coordinate system.
struct CoordinateParents {
  const Reader* reader;
  PointerList* parents;
  bool appended;
};

[[nodiscard]] ResultCode AppendPreviousCoordinate(void* context, std::uint32_t reference, bool abscissa,
                                                  std::uint32_t* index) {
  auto* coordinates = static_cast<CoordinateParents*>(context);
  ObjectRecord* system = coordinates->reader->system;
  const auto* measured = reference < PointerListLength(*coordinates->parents)
                             ? static_cast<const ObjectRecord*>(PointerListAt(*coordinates->parents, reference))
                             : nullptr;
  if (system == nullptr || measured == nullptr || PointerListLength(measured->parents) != 2) return kDocumentDamaged;
  ObjectRecord* point = ObjectParent(measured, 0);
  const std::int32_t construction = abscissa ? MeasureAbscissaConstruction : MeasureOrdinateConstruction;
  // A measurement of that coordinate already there serves: it is among the point's children.
  for (std::uint32_t i = 0; point != nullptr && i < PointerListLength(point->children); ++i) {
    auto* child = static_cast<ObjectRecord*>(PointerListAt(point->children, i));
    if (child->constructionIndex != construction || PointerListLength(child->parents) != 2 ||
        ObjectParent(child, 0) != point || ObjectParent(child, 1) != system)
      continue;
    if (!PointerListAppend(coordinates->parents, child)) return kResultOutOfMemory;
    *index = PointerListLength(*coordinates->parents) - 1;
    coordinates->appended = true;
    return kResultSuccess;
  }
  PointerList on = 0;
  if (!PointerListNew(2, 0, &on)) return kResultOutOfMemory;
  if (!PointerListAppend(&on, point) || !PointerListAppend(&on, system)) {
    PointerListFree(&on);
    return kResultOutOfMemory;
  }
  // A new one stays out of sight.
  const CreatedObject made = ConstructObject(construction, nullptr, on, 0, CreationOptions{});
  if (made.object == nullptr) return made.result == kResultOutOfMemory ? kResultOutOfMemory : kObjectsNotRecognised;
  if (made.status == kCreatedNew) SetObjectHidden(made.object, kHiddenReplacedByImage, false);
  if (!PointerListAppend(coordinates->parents, made.object)) return kResultOutOfMemory;
  *index = PointerListLength(*coordinates->parents) - 1;
  coordinates->appended = true;
  return kResultSuccess;
}

// A calculation's definition, converted from the old codes.
[[nodiscard]] ResultCode PreviousCalculationDefinition(const Reader& reader, const PendingObject& pending, HeldObjectParts& held,
                                         CalculationSettings* calculation) {
  if (!InitCalculationDefinition(calculation, kFormCalculation, false)) return kResultOutOfMemory;
  held.calculation = calculation;
  ExpressionToken* tokens = nullptr;
  std::int32_t count = 0;
  const PreviousCalculationUnits units{reader.sketch->preferences.angleUnit, reader.sketch->preferences.lengthUnit,
                                       reader.bigEndian, reader.coordinateSystemLeftOut};
  CoordinateParents coordinates{&reader, &held.parents, false};
  const PreviousCoordinateSource source{AppendPreviousCoordinate, &coordinates};
  const ResultCode converted =
      ConvertPreviousCalculation(pending.codes, pending.codeCount, units, &tokens, &count, &source);
  if (converted != kResultSuccess) return converted;
  if (coordinates.appended && !CompactCalculationParents(tokens, count, &held.parents)) {
    FreeCoreMemory(tokens);
    return kResultOutOfMemory;
  }
  FreeCoreMemory(calculation->tokens);
  calculation->tokens = tokens;
  calculation->tokenCount = count;
  return kResultSuccess;
}

// A measurement's or a calculation's settings: its value text's style, place, precision and
// caption; a calculation's definition must compile, or the record is damaged.
[[nodiscard]] ResultCode PreviousValueSettings(const Reader& reader, const PendingObject& pending, ShortPoint at,
                                 HeldObjectParts& held, CalculationSettings* calculation) {
  const bool isCalculation = pending.objectClass == kCalculationClass;
  const std::int32_t type =
      isCalculation ? kMeasureCalculation : ConstructionDescriptorTable[pending.construction].measureType;
  if (isCalculation) {
    const ResultCode defined = PreviousCalculationDefinition(reader, pending, held, calculation);
    if (defined != kResultSuccess) return defined;
  } else {
    // The stored place is given below: placing the text first would walk the sketch for each one.
    InitUnplacedMeasurementSettings(&calculation->measurement, type);
  }
  MeasurementSettings& measurement = calculation->measurement;
  measurement.text.style = pending.style;
  measurement.text.h = at.h;
  measurement.text.v = at.v;
  std::int32_t lengths = 0;
  std::int32_t angles = 0;
  if (type >= 0 && type < kMeasureTypeCount) {
    lengths = MeasureTable[type].lengthExponent;
    angles = MeasureTable[type].angleExponent;
  }
  const auto& precisions = reader.sketch->preferences.precisions;
  measurement.precision = lengths != 0 ? precisions[0] : (angles != 0 ? precisions[1] : precisions[2]);
  if (pending.caption[0] != 0) measurement.captionMode = kCaptionLabel;
  if (!isCalculation) return kResultSuccess;
  return CheckStoredCalculation(calculation, pending.construction, held.parents);
}

// A button's settings: its action, a move button's speed and the place of its face. A group
// made of an animate button's targets comes here as a presentation already.
ButtonAttributes PreviousButton(const PendingObject& pending, ShortPoint at) {
  constexpr std::int32_t kActions[kOldLastButton + 1] = {kButtonMove, kButtonShow, kButtonHide, kButtonAnimate,
                                                         kButtonPresent};
  ButtonAttributes button = pending.button;
  if (button.action == 0 && pending.buttonKind >= 0 && pending.buttonKind <= kOldLastButton)
    button.action = kActions[pending.buttonKind];
  if (button.action == kButtonMove) button.parameter = pending.buttonSpeed <= kMoveInstant ? pending.buttonSpeed : 1;
  button.faceLeft = at.h;
  button.faceTop = at.v;
  return button;
}

// The class data of each class the reader prepares some for; attributes points at the one in use.
struct PreviousClassData {
  TextObjectSettings text{};
  CalculationSettings calculation{};
  CurveDomain domain{};
  ButtonAttributes button{};
  void* attributes = nullptr;
};

[[nodiscard]] ResultCode PreparePreviousClassData(const Reader& reader, PendingObject& pending, HeldObjectParts& held,
                                    PreviousClassData* prepared) {
  const ShortPoint at{S16(pending.record + kRecordLeft), S16(pending.record + kRecordTop)};
  ResultCode result = kResultSuccess;
  switch (pending.objectClass) {
    case kTextObjectClass:
      result = PreviousTextSettings(pending, at, &prepared->text);
      prepared->attributes = &prepared->text;
      break;
    case kMeasurementClass:
      result = PreviousValueSettings(reader, pending, at, held, &prepared->calculation);
      prepared->attributes = &prepared->calculation.measurement;
      break;
    case kCalculationClass:
      result = PreviousValueSettings(reader, pending, at, held, &prepared->calculation);
      prepared->attributes = &prepared->calculation;
      break;
    case kCurveClass: prepared->attributes = &prepared->domain; break;
    case kActionButtonClass:
      prepared->button = PreviousButton(pending, at);
      prepared->attributes = &prepared->button;
      break;
    case kTableClass: prepared->attributes = &pending.tableSettings; break;
    default: break;
  }
  return result;
}

// The built object takes the record's colour and text style, and an independent point its place.
void FinishPreviousObject(const PendingObject& pending, const ObjectTemplate& objectTemplate, ObjectRecord* object) {
  object->colour = objectTemplate.colour;
  // A category a document cannot keep as it is (a table's, once its construction was made
  // independent for want of parents) becomes the one a saved copy reopens with.
  const std::int32_t kept = CategoryKeptByDocument(object->category, object->constructionIndex);
  if (IsCategory(kept)) object->category = static_cast<std::uint8_t>(kept);
  std::memcpy(object->textStyle.style.fields, pending.style.fields, sizeof pending.style.fields);
  if (HasTextPart(object)) SetTextObjectStyle(object, &pending.style, 0);
  if (pending.objectClass == kPointClass && pending.construction == IndependentObjectConstruction) {
    const RealPoint position{std::isfinite(pending.reals[0]) ? pending.reals[0] : 0.0,
                             std::isfinite(pending.reals[1]) ? pending.reals[1] : 0.0};
    SetPointPosition(object, position, 1, nullptr);
  }
  UpdateObject(object, nullptr, true);
}

// The object an old number names: 35 for a number outside those read before, 9 for one that
// was left out.
[[nodiscard]] ResultCode NumberedObject(const Reader& reader, std::uint32_t current, std::uint32_t number,
                                        ObjectRecord** object) {
  *object = nullptr;
  if (number == 0 || number >= current) return kDocumentDamaged;
  *object = reader.table[number];
  return *object != nullptr ? kResultSuccess : kObjectsNotRecognised;
}

// The file's coordinate system, built the way Define Coordinate System builds one on the selected
// parents; it stands at the record's number.
[[nodiscard]] ResultCode BuildPreviousSystem(Reader& reader, const PendingObject& pending, PointerList parents,
                                             ObjectRecord** built) {
  DeselectAll();
  for (std::uint32_t i = 0; i < PointerListLength(parents); ++i)
    (void)SelectObject(static_cast<ObjectRecord*>(PointerListAt(parents, i)));
  ObjectRecord* grid = SystemBuilder(pending.systemFlags, reader.polarGrid);
  DeselectAll();
  if (parents != 0) PointerListFree(&parents);
  if (grid == nullptr) return kObjectsNotRecognised;
  grid->colour = PaletteColour(kGrey);
  for (std::uint32_t i = 0; i < 2; ++i) {
    reader.axes[i] = ObjectParent(grid, i);
    if (reader.axes[i] != nullptr) reader.axes[i]->colour = PaletteColour(kGrey);
  }
  if (pending.record[kRecordHidden] != 0) SetObjectHidden(grid, kHiddenByUser, false);
  reader.system = grid;
  *built = grid;
  return kResultSuccess;
}

// An old axis record stands for an axis of the file's coordinate system: the axis takes its
// hidden state and the place of its label, which the old program counted from the origin.
[[nodiscard]] ResultCode PlacePreviousAxis(Reader& reader, const PendingObject& pending, ObjectRecord** built) {
  const bool first = pending.record[kRecordConstruction] == kOldFirstAxisConstruction;
  ObjectRecord* axis = reader.axes[first ? 0 : 1];
  if (axis == nullptr) return kObjectsNotRecognised;
  const std::int16_t hidden = pending.record[kRecordHidden] != 0 ? kHiddenByUser : kShown;
  if (axis->hidden != hidden) SetObjectHidden(axis, hidden, false);
  if (pending.hasLabelPlace) axis->label.anchor = (pending.labelPlace - 0.5) * (first ? 2 : -2) + 0.5;
  *built = axis;
  return SetLabelShown(axis, pending.record[kRecordLabelShown] != 0, false);
}

// Old intersections of a straight object and a circle count their two points the other way
// round, except on objects that come from the coordinate system's vertical axis.
void SettlePreviousIntersection(const Reader& reader, PendingObject& pending, PointerList parents) {
  if (pending.construction != StraightCircleIntersectionFirstConstruction &&
      pending.construction != StraightCircleIntersectionSecondConstruction)
    return;
  // Parents come before their children, so the walk ends.
  for (const ObjectRecord* at = static_cast<const ObjectRecord*>(PointerListAt(parents, 0)); at != nullptr;) {
    if (reader.axes[1] != nullptr && at == reader.axes[1]) return;
    if (!IsConstructionIndex(at->constructionIndex)) break;
    const std::int32_t slot = ConstructionDescriptorTable[at->constructionIndex].coordinateSystemSlot;
    if (slot <= 0 || static_cast<std::uint32_t>(slot) > PointerListLength(at->parents)) break;
    at = ObjectParent(at, static_cast<std::uint32_t>(slot - 1));
  }
  pending.construction = pending.construction == StraightCircleIntersectionFirstConstruction
                             ? StraightCircleIntersectionSecondConstruction
                             : StraightCircleIntersectionFirstConstruction;
}

// The settings of an old animate target: its direction and speed.
AnimationSettingsRecord PreviousAnimationSettings(const PreviousAnimateTarget& target) {
  std::uint32_t word = target.speed <= 2 ? target.speed : 1u;
  if (target.direction == 1) word |= kAnimateBidirectional << kAnimateDirectionShift;
  if (target.direction == 2) word |= kAnimateOnceOnly;
  return ExpandCompactAnimationSettings(word);
}

[[nodiscard]] bool SettingsBlock(const AnimationSettingsRecord* records, std::uint32_t count, PointerList* data) {
  const std::uint32_t words = kAnimationSettingsWords * count;
  if (!PointerListNew(words, words, data)) return false;
  std::memset(PointerListData(*data), 0, words * sizeof(PoolWord));
  auto* bytes = reinterpret_cast<std::uint8_t*>(PointerListData(*data));
  for (std::uint32_t i = 0; i < count; ++i) std::memcpy(bytes + kAnimationSettingsBytes * i, &records[i], sizeof records[i]);
  return true;
}

// The objects a group of an old animate button is made of, hidden and kept in build order so
// that a failure can take them all back.
struct BuiltHelpers {
  ObjectRecord** objects;
  std::uint32_t count;
  std::uint32_t room;
  const TextStyle* style;  // the old button's, which its helpers share

  bool Keep(ObjectRecord* object) {
    if (object == nullptr || count >= room) return false;
    SetObjectHidden(object, kHiddenReplacedByImage, false);
    if (style != nullptr) std::memcpy(object->textStyle.style.fields, style->fields, sizeof style->fields);
    objects[count++] = object;
    return true;
  }
  void DeleteAll() {
    while (count > 0) DeleteSketchObject(objects[--count], true, true);
  }
};

// A helper of the group: an object of the construction on these parents (handed over), with
// the button attributes or the data given.
ObjectRecord* HelperObject(std::int32_t construction, void* attributes, std::initializer_list<ObjectRecord*> parents,
                           PointerList data) {
  PointerList list = 0;
  if (!PointerListNew(static_cast<std::uint32_t>(parents.size()), 0, &list)) {
    if (data != 0) PointerListFree(&data);
    return nullptr;
  }
  for (ObjectRecord* parent : parents) {
    if (!PointerListAppend(&list, parent)) {
      PointerListFree(&list);
      if (data != 0) PointerListFree(&data);
      return nullptr;
    }
  }
  CreationOptions options;
  options.allowReuse = false;
  return ConstructObject(construction, attributes, list, data, options).object;
}

ObjectRecord* HelperButton(std::int32_t action, std::uint16_t parameter, std::initializer_list<ObjectRecord*> targets,
                           PointerList data = 0) {
  ButtonAttributes button{};
  button.action = action;
  button.parameter = parameter;
  return HelperObject(ActionButtonConstruction, &button, targets, data);
}

// An animate target that is not a point moving on its stored path: a hidden point on the path
// is animated, and the target is moved onto it and kept there by a presentation of move and
// animate buttons, which stands for the target in the group. Null when memory ran out.
ObjectRecord* BuildPreviousMotionHelper(ObjectRecord* target, ObjectRecord* path, AnimationSettingsRecord settings,
                                        BuiltHelpers* helpers) {
  const PathInterfaceRow* row = PathRowOfObject(path);
  if (row == nullptr || row->slots.randomPoint == nullptr || row->parameterWords == 0) return nullptr;
  PointerList placed = 0;
  if (!PointerListNew(row->parameterWords, row->parameterWords, &placed)) return nullptr;
  std::memset(PointerListData(placed), 0, row->parameterWords * sizeof(PoolWord));
  RealPoint at{};
  row->slots.randomPoint(path, true, nullptr, PointerListData(placed), &at);
  ObjectRecord* onPath = HelperObject(PointOnObjectConstruction, nullptr, {path}, placed);
  if (!helpers->Keep(onPath)) return nullptr;
  // A translation by a thousandth of a pixel each way, as pixels, shown value and unit.
  PointerList nudge = 0;
  const std::uint32_t words = static_cast<std::uint32_t>(TransformKindTable[TransformKindOf(TranslateFixedRectangularConstruction)].liveWords);
  if (!PointerListNew(words, words, &nudge)) return nullptr;
  std::memset(PointerListData(nudge), 0, words * sizeof(PoolWord));
  auto* bytes = reinterpret_cast<std::uint8_t*>(PointerListData(nudge));
  const double tiny = 0.001;
  for (std::uint32_t distance = 0; distance < 2; ++distance) {
    std::memcpy(bytes + kStoredDistanceSize * distance, &tiny, sizeof tiny);
    std::memcpy(bytes + kStoredDistanceSize * distance + 8, &tiny, sizeof tiny);
  }
  ObjectRecord* beside = HelperObject(TranslateFixedRectangularConstruction, nullptr, {onPath}, nudge);
  if (!helpers->Keep(beside)) return nullptr;
  ObjectRecord* toTarget = HelperButton(kButtonMove, kMoveInstant, {onPath, target});
  if (!helpers->Keep(toTarget)) return nullptr;
  ObjectRecord* aside = HelperButton(kButtonMove, kMoveInstant, {target, beside});
  if (!helpers->Keep(aside)) return nullptr;
  // On a path with ends the point goes back and forth.
  if (row->slots.endKind != nullptr && row->slots.endKind(path) != 0) {
    settings.flags = (settings.flags & ~kAnimateDirectionMask) | kAnimateBidirectional << kAnimateDirectionShift;
  }
  PointerList animation = 0;
  if (!SettingsBlock(&settings, 1, &animation)) return nullptr;
  ObjectRecord* animate = HelperButton(kButtonAnimate, 0, {onPath}, animation);
  if (!helpers->Keep(animate)) return nullptr;
  constexpr std::uint16_t kMoveFast = 2;
  ObjectRecord* follow = HelperButton(kButtonMove, kMoveFast, {target, onPath});
  if (!helpers->Keep(follow)) return nullptr;
  ObjectRecord* together = HelperButton(kButtonPresent, 0, {animate, follow});
  if (!helpers->Keep(together)) return nullptr;
  ObjectRecord* sequence = HelperButton(kButtonPresent, kPresentSequence, {toTarget, aside, together});
  return helpers->Keep(sequence) ? sequence : nullptr;
}

constexpr std::int32_t kLineAtHorizontalValue = 7;  // the parent rule of a line x = value

// An old line at a measured value (x = value for rule 7, y = value for rule 8) runs through a
// point plotted at the value, its free coordinate held by the file's hidden marker parameter,
// and that point's translation along the line; the two hidden points become the parents.
[[nodiscard]] ResultCode PreparePreviousLineAtValue(Reader& reader, const PendingObject& pending, PointerList* parents,
                                                    BuiltHelpers* helpers) {
  if (*parents == 0 || PointerListLength(*parents) != 2) return kDocumentDamaged;
  auto* value = static_cast<ObjectRecord*>(PointerListAt(*parents, 0));
  auto* system = static_cast<ObjectRecord*>(PointerListAt(*parents, 1));
  PointerListFree(parents);
  constexpr std::uint32_t kRoom = 3;
  helpers->objects = AllocCoreRecords<ObjectRecord*>(kRoom, kMemoryZeroFill);
  if (helpers->objects == nullptr) return kResultOutOfMemory;
  helpers->room = kRoom;
  if (reader.marker == nullptr) {
    reader.marker = CreateParameter(PreviousFormatPalette[0], kParameterCategory, 0);
    if (reader.marker == nullptr) return kResultOutOfMemory;
    SetObjectHidden(reader.marker, kHiddenReplacedByImage, false);
    if (SetLabelRecordText(&reader.marker->label, ">", 1) == kResultSuccess) reader.marker->label.level = kLabelTyped;
  }
  const bool vertical = pending.parentRule == kLineAtHorizontalValue;
  ObjectRecord* plotted =
      vertical ? HelperObject(PlotPointFromMeasuresRectangularConstruction, nullptr, {value, reader.marker, system}, 0)
               : HelperObject(PlotPointFromMeasuresRectangularConstruction, nullptr, {reader.marker, value, system}, 0);
  if (!helpers->Keep(plotted)) return plotted == nullptr ? kObjectsNotRecognised : kResultOutOfMemory;
  // A hundred pixels along the line: down for x = value, across for y = value.
  PointerList along = 0;
  const auto words = static_cast<std::uint32_t>(TransformKindTable[TransformKindOf(TranslateFixedRectangularConstruction)].liveWords);
  if (!PointerListNew(words, words, &along)) return kResultOutOfMemory;
  std::memset(PointerListData(along), 0, words * sizeof(PoolWord));
  const double hundred = 100;
  auto* bytes = reinterpret_cast<std::uint8_t*>(PointerListData(along)) + (vertical ? kStoredDistanceSize : 0);
  std::memcpy(bytes, &hundred, sizeof hundred);
  std::memcpy(bytes + 8, &hundred, sizeof hundred);
  ObjectRecord* moved = HelperObject(TranslateFixedRectangularConstruction, nullptr, {plotted}, along);
  if (!helpers->Keep(moved)) return moved == nullptr ? kObjectsNotRecognised : kResultOutOfMemory;
  if (!PointerListNew(2, 0, parents)) return kResultOutOfMemory;
  if (!PointerListAppend(parents, plotted) || !PointerListAppend(parents, moved)) return kResultOutOfMemory;
  return kResultSuccess;
}

// The parents of an old animate button. When every target is a point moving on the path stored
// with it, the button animates them with their settings; otherwise the button becomes a
// presentation of an animate button for each such point and a motion helper for each other
// target, in target order.
[[nodiscard]] ResultCode PreparePreviousAnimation(Reader& reader, std::uint32_t number, PendingObject& pending,
                                                  PointerList* parents, BuiltHelpers* helpers) {
  if (*parents != 0) PointerListFree(parents);
  const std::uint32_t count = pending.targetCount;
  auto* targets = AllocCoreRecords<ObjectRecord*>(count + 1u, kMemoryZeroFill);
  auto* paths = AllocCoreRecords<ObjectRecord*>(count + 1u, kMemoryZeroFill);
  auto* settings = AllocCoreRecords<AnimationSettingsRecord>(count + 1u, kMemoryZeroFill);
  ResultCode result = targets == nullptr || paths == nullptr || settings == nullptr ? kResultOutOfMemory : kResultSuccess;
  bool direct = true;
  for (std::uint32_t i = 0; i < count && result == kResultSuccess; ++i) {
    RaiseResult(&result, NumberedObject(reader, number, pending.targets[i].target, &targets[i]));
    RaiseResult(&result, NumberedObject(reader, number, pending.targets[i].path, &paths[i]));
    if (result != kResultSuccess) break;
    settings[i] = PreviousAnimationSettings(pending.targets[i]);
    direct = direct && targets[i]->constructionIndex == PointOnObjectConstruction && ObjectParent(targets[i], 0) == paths[i];
  }
  if (result == kResultSuccess && (count == 0 || direct)) {
    if (!PointerListNew(count, 0, parents) || !SettingsBlock(settings, count, &pending.buttonData)) result = kResultOutOfMemory;
    for (std::uint32_t i = 0; i < count && result == kResultSuccess; ++i) {
      if (!PointerListAppend(parents, targets[i])) result = kResultOutOfMemory;
    }
  } else if (result == kResultSuccess) {
    helpers->room = 8 * count;
    helpers->style = &pending.style;
    helpers->objects = AllocCoreRecords<ObjectRecord*>(helpers->room, kMemoryZeroFill);
    if (helpers->objects == nullptr || !PointerListNew(count, 0, parents)) result = kResultOutOfMemory;
    for (std::uint32_t i = 0; i < count && result == kResultSuccess; ++i) {
      ObjectRecord* part = nullptr;
      if (targets[i]->constructionIndex == PointOnObjectConstruction && ObjectParent(targets[i], 0) == paths[i]) {
        PointerList one = 0;
        if (SettingsBlock(&settings[i], 1, &one)) part = HelperButton(kButtonAnimate, 0, {targets[i]}, one);
        if (!helpers->Keep(part)) result = kResultOutOfMemory;
      } else if (paths[i]->objectClass == kCoordinateSystemClass) {
        result = kObjectsNotRecognised;
      } else {
        part = BuildPreviousMotionHelper(targets[i], paths[i], settings[i], helpers);
        if (part == nullptr) result = kResultOutOfMemory;
      }
      if (result == kResultSuccess && !PointerListAppend(parents, part)) result = kResultOutOfMemory;
    }
    pending.button.action = kButtonPresent;
  }
  if (result != kResultSuccess) {
    if (*parents != 0) PointerListFree(parents);
    helpers->DeleteAll();
    pending.leftOut = true;
  }
  FreeCoreMemory(settings);
  FreeCoreMemory(paths);
  FreeCoreMemory(targets);
  return result;
}

// Builds the object the record describes; 9 when it cannot be built.
[[nodiscard]] ResultCode BuildPreviousObject(Reader& reader, PendingObject& pending, PointerList parents, ObjectRecord** built) {
  *built = nullptr;
  // Declared before what holds its calculation, so that the holder frees it while it still exists.
  PreviousClassData prepared;
  HeldObjectParts held(parents);
  if (!SettlePreviousConstruction(pending, static_cast<const ObjectRecord*>(PointerListAt(parents, 0))))
    return kObjectsNotRecognised;
  ResultCode made = PreviousConstructionData(reader, pending, held.parents, &held.data);
  if (made != kResultSuccess) return made;
  const ObjectTemplate objectTemplate = PreviousObjectTemplate(pending);
  if (pending.objectClass == kCurveClass) {
    made = PreviousLocus(pending, &held.parents, &prepared.domain);
    if (made != kResultSuccess) return made;
  }
  PrepareLabel(reader, pending, &held.label);
  // A record without a label's text gets the placeholder a new object gets, which is what a
  // saved copy reopens with: only a label that was given or shown is kept in a document.
  const LabelRecord stored = held.label;
  const bool labelled = held.label.level > kLabelWrittenAbove;
  if (!labelled) ClearLabelRecord(&held.label);
  made = PreparePreviousClassData(reader, pending, held, &prepared);
  if (made != kResultSuccess) return made;
  const CreatedObject created = ConstructObjectFromTemplate(&objectTemplate, prepared.attributes, held.parents,
                                                            held.data, labelled ? &held.label : nullptr, false);
  held.HandOver();
  if (created.object == nullptr)
    return created.result == kResultOutOfMemory ? kResultOutOfMemory : kObjectsNotRecognised;
  if (created.object->objectClass != pending.objectClass) {
    DeleteSketchObject(created.object, true, true);
    return kObjectsNotRecognised;
  }
  *built = created.object;
  ResultCode result = kResultSuccess;
  if (!labelled) {
    created.object->label.anchor = stored.anchor;
    created.object->label.offsetH = stored.offsetH;
    created.object->label.offsetV = stored.offsetV;
    if (stored.shown != 0) result = SetLabelShown(created.object, true, false);
  }
  FinishPreviousObject(pending, objectTemplate, created.object);
  return result;
}

// Reads one object; *ends is set when its record ends the object list.
[[nodiscard]] ResultCode ReadPreviousObject(Reader& reader, std::uint32_t number, bool* ends) {
  auto* pending = static_cast<PendingObject*>(AllocCoreMemory(sizeof(PendingObject), kMemoryZeroFill));
  if (pending == nullptr) return kResultOutOfMemory;
  ResultCode result = kResultSuccess;
  if (reader.bigEndian) {
    std::uint8_t stored[kForeignRecordSize];
    std::uint8_t origin[4];
    result = StreamRead(reader.stream, stored, sizeof stored);
    if (result == kResultSuccess) {
      ReadMappedRecord(stored, sizeof stored, pending->record, kPreviousRecordSize, kForeignRecordMap, origin);
      SwapBytesByTemplate(pending->record, kPreviousRecordSize, kPreviousRecordSwaps);
    }
  } else {
    result = StreamRead(reader.stream, pending->record, kPreviousRecordSize);
  }
  const std::uint8_t* record = pending->record;
  const std::int32_t oldClass = record[kRecordClass];
  const std::int32_t kind = U16(record + kRecordKind);
  const std::int32_t oldConstruction = record[kRecordConstruction];
  if (result == kResultSuccess && oldClass == kEmptySlot) {
    *ends = true;
  } else if (result == kResultSuccess &&
             (oldClass > kLastOldClass || kind > kLastOldKind || oldConstruction > kLastOldConstruction ||
              record[kRecordTrace] > kLastTraceStyle)) {
    *ends = true;
    result = kObjectsNotRecognised;
  }
  PointerList parents = 0;
  ObjectRecord* object = nullptr;
  if (result == kResultSuccess && !*ends) {
    pending->objectClass = kClassMap[oldClass];
    pending->construction = kConstructionMap[oldConstruction].construction;
    pending->parentRule = kConstructionMap[oldConstruction].parentRule;
    pending->category = kKindMap[kind];
    if (pending->category == kTakeConstructionCategory) {
      pending->category = IsConstructionIndex(pending->construction)
                              ? ConstructionDescriptorTable[pending->construction].category
                              : kUnknownCategory;
    }
    // A document keeps a table's category through its construction only, so another object of
    // a table's kind takes its own class's category, which saving keeps.
    if (IsCategory(pending->category) && CategoryIsA(pending->category, kTableFamilyCategory) &&
        pending->objectClass != kTableClass) {
      pending->category = pending->objectClass == kTextObjectClass ? std::int32_t{kTextCategory}
                          : IsConstructionIndex(pending->construction)
                              ? ConstructionDescriptorTable[pending->construction].category
                              : kUnknownCategory;
    }
  }
  if (result == kResultSuccess && !*ends) {
    if (pending->objectClass != kSkippedClass && IsCategory(pending->category) &&
        (CategoryIsA(pending->category, 18) || CategoryIsA(pending->category, 21))) {
      pending->objectClass = kMeasurementClass;
    }
    ConvertPreviousTextStyle(reader, record, &pending->style);
    RaiseResult(&result, ReadClassBlock(reader, *pending));
    if (!pending->leftOut && !IsConstructionIndex(pending->construction)) pending->leftOut = true;
    if (!IsFatalResult(result)) RaiseResult(&result, ReadPreviousParents(reader, number, *pending, &parents));
    if (result == kResultSuccess || result == kNewerDataIgnored) {
      BuiltHelpers helpers{};
      if (!pending->leftOut && pending->objectClass == kActionButtonClass && pending->buttonKind == kOldAnimateButton) {
        const ResultCode prepared = PreparePreviousAnimation(reader, number, *pending, &parents, &helpers);
        if (prepared != kObjectsNotRecognised) RaiseResult(&result, prepared);
      } else if (!pending->leftOut && (pending->parentRule == 7 || pending->parentRule == 8)) {
        const ResultCode prepared = PreparePreviousLineAtValue(reader, *pending, &parents, &helpers);
        if (prepared != kResultSuccess) {
          if (parents != 0) PointerListFree(&parents);
          helpers.DeleteAll();
          pending->leftOut = true;
          if (prepared != kObjectsNotRecognised) RaiseResult(&result, prepared);
        }
      }
      if (IsFatalResult(result)) {
      } else if (pending->leftOut) {
        RaiseResult(&result, kObjectsNotRecognised);
        if (parents != 0) PointerListFree(&parents);
      } else if (pending->objectClass == kCoordinateSystemClass) {
        RaiseResult(&result, BuildPreviousSystem(reader, *pending, parents, &object));
      } else if (pending->objectClass == kAxisClass) {
        if (parents != 0) PointerListFree(&parents);
        RaiseResult(&result, PlacePreviousAxis(reader, *pending, &object));
      } else {
        SettlePreviousIntersection(reader, *pending, parents);
        const ResultCode notice = pending->notice;
        const ResultCode built = BuildPreviousObject(reader, *pending, parents, &object);
        // A group that could not become a button takes its helpers with it.
        if (built != kResultSuccess) helpers.DeleteAll();
        RaiseResult(&result, built);
        RaiseResult(&result, notice);
      }
      FreeCoreMemory(helpers.objects);
      parents = 0;
    }
  }
  if (parents != 0) PointerListFree(&parents);
  reader.table[number] = object;
  FreeCoreMemory(pending->text);
  FreeCoreMemory(pending->targets);
  if (pending->buttonData != 0) PointerListFree(&pending->buttonData);
  if (pending->tableSettings.cells != nullptr) {
    FreeTableCells(pending->tableSettings.cells, pending->tableSettings.rows, pending->tableSettings.columns);
    FreeCoreMemory(pending->tableSettings.cells);
  }
  FreeCoreMemory(pending);
  return result;
}

struct FontMapping {
  std::uint16_t stored;
  std::int16_t mapped;
};

// Records of a tag, a length and data, up to a tag 0; damage only ends them, while a font table
// that cannot be held is 100.
[[nodiscard]] ResultCode ReadPreviousTrailer(Reader& reader, FontMapping** fonts, std::uint32_t* fontCount) {
  for (;;) {
    std::uint8_t head[6];
    if (StreamRead(reader.stream, head, sizeof head) != kResultSuccess) return kResultSuccess;
    const std::uint16_t tag = U16(head);
    const std::uint32_t length = GetLittleU32(head + 2);
    StreamSlot* slot = FindStreamSlot(reader.stream);
    if (tag == 0 || slot == nullptr || length > StreamRemaining(slot)) return kResultSuccess;
    if (tag != kFontTableTag || *fonts != nullptr) {
      if (SkipBytes(reader, length) != kResultSuccess) return kResultSuccess;
      continue;
    }
    const std::uint32_t entries = length / kFontTableEntry;
    *fonts = AllocCoreRecords<FontMapping>(entries > 0 ? entries : 1, kMemoryZeroFill);
    if (*fonts == nullptr) return kResultOutOfMemory;
    for (std::uint32_t i = 0; i < entries; ++i) {
      std::uint8_t entry[kFontTableEntry];
      if (StreamRead(reader.stream, entry, sizeof entry) != kResultSuccess) return kResultSuccess;
      FontRecord font{};
      SetFontRecordName(&font, reinterpret_cast<const char*>(entry + 2), kFontTableEntry - 2);
      (*fonts)[i] = FontMapping{U16(entry), FontNumberForRecord(&font)};
      *fontCount = i + 1;
    }
    if (SkipBytes(reader, length - entries * kFontTableEntry) != kResultSuccess) return kResultSuccess;
  }
}

// Old font numbers become this program's (1 when the file named no face for them), and texts
// are laid out in them.
void MapObjectFonts(Reader& reader, const FontMapping* fonts, std::uint32_t fontCount) {
  for (ObjectRecord* object = reader.sketch->firstObject; object != nullptr; object = object->next) {
    TextStyle style = object->textStyle.style;
    const std::int16_t stored = style.fields[kStyleFont];
    std::int16_t mapped = 1;
    if (!reader.bigEndian) {
      for (std::uint32_t i = 0; i < fontCount; ++i) {
        if (fonts[i].stored == static_cast<std::uint16_t>(stored) && fonts[i].mapped > 0) mapped = fonts[i].mapped;
      }
    }
    style.fields[kStyleFont] = mapped;
    object->textStyle.style = style;
    if (!HasTextPart(object)) continue;
    // In its real font the text takes another size: it is laid out again, and its box follows.
    SetTextObjectStyle(object, &style, object->textStyle.fontSlot);
    if (TextMarkup().relayout != nullptr) TextMarkup().relayout(object, false);
  }
}

// What a document's reader leaves of each object it reads, before the page is computed once
// (texts were laid out in their fonts already): tables measured, buttons' faces laid out from
// their corner, and no label shown on an object that cannot show one. The objects made to stand
// behind others were made shown and hidden afterwards: they lose the placeholder label a shown
// object gets, as such an object is read with none. So the converted page is what saving it
// and reopening it gives.
void SettleConvertedPage(const SketchRecord* sketch) {
  for (ObjectRecord* object = sketch->firstObject; object != nullptr; object = object->next) {
    if (object->hidden > kHiddenByUser && object->label.level <= kLabelWrittenAbove) {
      ClearLabelRecord(&object->label);
      object->label.level = kLabelNone;
      InitObjectLabel(object, nullptr);
    }
    const LabelAllowedRoutine allowed = ObjectClassTable[object->objectClass].labelAllowed;
    if (object->label.shown != 0 && allowed != nullptr && !allowed(object)) object->label.shown = 0;
    if (object->objectClass == kTableClass && TextMarkup().layoutTable != nullptr) TextMarkup().layoutTable(object);
    if (object->objectClass == kActionButtonClass) LayoutButtonFace(object, nullptr);
  }
}

[[nodiscard]] ResultCode ReadPreviousBody(Reader& reader) {
  std::uint8_t header[kPreviousHeaderSize];
  ResultCode result = ReadHeader(reader, header);
  if (result != kResultSuccess) return result;
  reader.table = AllocCoreRecords<ObjectRecord*>(reader.count + 1, kMemoryZeroFill);
  if (reader.table == nullptr) return kResultOutOfMemory;
  for (std::uint32_t number = 1; number <= reader.count; ++number) {
    ReportStreamProgress(reader.stream, reader.progress);
    bool ends = false;
    if (RaiseResult(&result, ReadPreviousObject(reader, number, &ends))) return result;
    if (ends) break;
  }
  FontMapping* fonts = nullptr;
  std::uint32_t fontCount = 0;
  if (!reader.bigEndian) RaiseResult(&result, ReadPreviousTrailer(reader, &fonts, &fontCount));
  if (!IsFatalResult(result)) MapObjectFonts(reader, fonts, fontCount);
  if (!IsFatalResult(result) && reader.system != nullptr) reader.sketch->snapPoints = reader.snapPoints ? 1 : 0;
  FreeCoreMemory(fonts);
  return result;
}

}  // namespace

void SetPreviousSystemBuilder(PreviousSystemBuilder builder) { SystemBuilder = builder; }

[[nodiscard]] ResultCode ReadPreviousFormat(StreamHandle stream, DocumentRecord* document, SketchRecord** page,
                              std::int32_t writerPlatform, FileProgress* progress) {
  *page = nullptr;
  if (FindStreamSlot(stream) == nullptr) return kStreamUnknown;
  SketchRecord* sketch = CreateSketch(0, document);
  if (sketch == nullptr) return kResultOutOfMemory;
  SketchRecord* previous = nullptr;
  SetCurrentSketch(sketch, &previous);
  sketch->creationMode = kCreationReadingPage;
  Reader reader{stream,  sketch, document, writerPlatform == kPlatformOtherEdition, writerPlatform, 0, nullptr, 0, false,
                progress, false,  false,    nullptr, {nullptr, nullptr}, nullptr};
  ResultCode result = ReadPreviousBody(reader);
  FreeCoreMemory(reader.table);
  sketch->creationMode = kCreationOrdinary;
  if (!IsFatalResult(result)) {
    SettleConvertedPage(sketch);
    RecomputeAllObjects(false);
  }
  SetCurrentSketch(previous, nullptr);
  if (IsFatalResult(result)) {
    FreeSketch(sketch);
    return result;
  }
  sketch->savedMark = sketch->undoHead;
  *page = sketch;
  return result;
}
