// What the files of the previous format's reader share: the old record's layout and maps, the
// reader's state, the object being read, and the steps one family of records hands another.
// Only the reader's own files include it.
#pragma once

#include <cstdint>
#include <cstring>

#include "core/files/previous_format_calculation.h"
#include "core/files/previous_format_reader.h"
#include "core/files/previous_format_records.h"
#include "core/files/streams.h"
#include "core/foundation/little_endian.h"
#include "core/foundation/pointer_list.h"
#include "core/foundation/text_style.h"
#include "core/model/objects/action_buttons.h"
#include "core/model/objects/animation_settings.h"
#include "core/model/objects/tables.h"
#include "core/model/graph/object_visibility.h"
#include "core/model/graph/object_creation.h"
#include "core/model/sketch/object_label_block.h"
#include "core/model/sketch/object_record.h"

struct DocumentRecord;
struct FileProgress;
struct LabelRecord;
struct SketchRecord;

namespace previous_format {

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

// The objects a group of an old animate button is made of, hidden and kept in build order so
// that a failure can take them all back.
struct BuiltHelpers {
  ObjectRecord** objects;
  std::uint32_t count;
  std::uint32_t room;
  const TextStyle* style;  // the old button's, which its helpers share

  bool Keep(ObjectRecord* object) {
    if (object == nullptr || count >= room) return false;
    SetObjectHidden(object, kHiddenReplacedByImage);
    // Kept first, so that DeleteAll takes it away with the others when its style cannot be set.
    objects[count++] = object;
    return style == nullptr || SetObjectTextStyleFields(object, style, kTextStyleFieldCount) == kResultSuccess;
  }
  void DeleteAll() {
    while (count > 0) DeleteSketchObject(objects[--count], true, true);
  }
};

inline std::uint16_t U16(const std::uint8_t* at) { return GetLittleU16(at); }
inline std::int16_t S16(const std::uint8_t* at) { return static_cast<std::int16_t>(GetLittleU16(at)); }
inline float Real32(const std::uint8_t* at) {
  const std::uint32_t bits = GetLittleU32(at);
  float value = 0;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}
inline double Real64(const std::uint8_t* at) {
  const std::uint64_t bits = GetLittleU32(at) | static_cast<std::uint64_t>(GetLittleU32(at + 4)) << 32;
  double value = 0;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

// Installed at start-up; without it a file's coordinate system is left out.
extern PreviousSystemBuilder SystemBuilder;

// Reading the class blocks that follow an old record, and the numbers in them,
// in previous_format_blocks.cpp.
[[nodiscard]] ResultCode SkipBytes(Reader& reader, std::uint32_t size);
// A 16-bit value in the file's byte order.
[[nodiscard]] ResultCode ReadU16(Reader& reader, std::uint16_t* value);
// Reads the block that follows the record; classes this reader cannot build are read through
// and marked left out.
[[nodiscard]] ResultCode ReadClassBlock(Reader& reader, PendingObject& pending);

// Building an object from its record: label, construction data, template and class data,
// in previous_format_objects.cpp.
std::uint32_t PaletteColour(std::int32_t index);
// The object an old number names: 35 for a number outside those read before, 9 for one that
// was left out.
[[nodiscard]] ResultCode NumberedObject(const Reader& reader, std::uint32_t current, std::uint32_t number,
                                        ObjectRecord** object);
// Builds the object the record describes; 9 when it cannot be built.
[[nodiscard]] ResultCode BuildPreviousObject(Reader& reader, PendingObject& pending, PointerList parents, ObjectRecord** built);

// The file's coordinate system, its axes, intersections and lines at a measured value,
// in previous_format_coordinates.cpp.
// The file's coordinate system, built the way Define Coordinate System builds one on the selected
// parents; it stands at the record's number.
[[nodiscard]] ResultCode BuildPreviousSystem(Reader& reader, const PendingObject& pending, PointerList parents,
                                             ObjectRecord** built);
// An old axis record stands for an axis of the file's coordinate system: the axis takes its
// hidden state and the place of its label, which the old program counted from the origin.
[[nodiscard]] ResultCode PlacePreviousAxis(Reader& reader, const PendingObject& pending, ObjectRecord** built);
// Old intersections of a straight object and a circle count their two points the other way
// round, except on objects that come from the coordinate system's vertical axis.
void SettlePreviousIntersection(const Reader& reader, PendingObject& pending, PointerList parents);
// An old line at a measured value (x = value for rule 7, y = value for rule 8) runs through a
// point plotted at the value, its free coordinate held by the file's hidden marker parameter,
// and that point's translation along the line; the two hidden points become the parents.
[[nodiscard]] ResultCode PreparePreviousLineAtValue(Reader& reader, const PendingObject& pending, PointerList* parents,
                                                    BuiltHelpers* helpers);

// Animate buttons and the hidden helpers a group of their targets needs,
// in previous_format_buttons.cpp.
// A helper of the group: an object of the construction on these parents (handed over), with
// the button attributes or the data given.
ObjectRecord* HelperObject(std::int32_t construction, void* attributes, std::initializer_list<ObjectRecord*> parents,
                           PointerList data);
// The parents of an old animate button. When every target is a point moving on the path stored
// with it, the button animates them with their settings; otherwise the button becomes a
// presentation of an animate button for each such point and a motion helper for each other
// target, in target order.
[[nodiscard]] ResultCode PreparePreviousAnimation(Reader& reader, std::uint32_t number, PendingObject& pending,
                                                  PointerList* parents, BuiltHelpers* helpers);

}  // namespace previous_format
