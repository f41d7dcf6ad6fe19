// An object's label (a letter or letters, a primed name, a numbered one, or whatever was typed),
// plus the counters each sketch keeps to hand out labels automatically. An object's record lives
// in its label block (object_label_block.h) when it has one. Its text is a small string:
// short texts sit in the record itself, longer ones in an owned heap copy, and the length is
// always kept, so no reader depends on the bytes that follow the text.
#pragma once

#include <cstdint>

#include "core/foundation/result_code.h"

// LabelLevel: where a label's text came from. Levels only rise: relabelling never replaces a
// label by one of a lower level.
enum LabelLevel : std::int32_t {
  kLabelNone = 0,
  kLabelNumbered = 1,
  kLabelFromParents = 2,
  kLabelOnShow = 3,
  kLabelComposite = 4,
  kLabelFromAlphabet = 6,
  kLabelTyped = 7,
  kLabelDeriving = 8,
};

// Bit pattern of the anchor parameter of a label that has not been placed yet.
inline constexpr std::uint64_t kLabelNotPlacedBits = 0x41615C51C1126E98ull;
inline constexpr std::int16_t kDefaultLabelOffsetH = 8;
inline constexpr std::int16_t kDefaultLabelOffsetV = 5;
// Texts up to this many bytes are held in the record; longer ones on the heap.
inline constexpr std::uint16_t kLabelInlineCapacity = 15;
// The longest label text a record holds (its stored form counts it in 16 bits).
inline constexpr std::int32_t kLabelTextLimit = 0xFFFF;

// Many objects carry a label record, so it is packed: the bytes that hold a short text and its
// NUL hold the address of the heap copy of a longer one, which the length tells apart.
struct LabelText {
  std::uint16_t length;  // bytes of the text, without its NUL
  char bytes[kLabelInlineCapacity + 1];  // the text and a NUL, or the heap copy's address
};

struct LabelRecord {
  double anchor;                // path parameter where the label hangs
  std::int32_t level;           // LabelLevel
  LabelText text;
  std::int16_t subscriptStart;  // position of the "[" of a bracketed subscript, 0 when none
  std::int16_t baseWidth;       // measured width of the text before the subscript
  std::int16_t offsetH;         // anchor point to the label box's top-left corner
  std::int16_t offsetV;
  std::uint8_t shown;           // 1 when the label is drawn
  std::uint8_t useInTools;      // the label matches givens and is carried over by custom tools
};
static_assert(sizeof(LabelRecord) == 40, "the label record stays packed");

// Whether the text is a heap copy (longer than kLabelInlineCapacity) rather than held in place.
inline bool LabelTextOnHeap(const LabelRecord* label) { return label->text.length > kLabelInlineCapacity; }
// The text, NUL-terminated, and its length.
const char* LabelText(const LabelRecord* label);
inline std::int32_t LabelTextLength(const LabelRecord* label) { return label->text.length; }
// Whether the label holds exactly these bytes.
bool LabelTextEquals(const LabelRecord* label, const char* text, std::int32_t length);
// Replaces the text (at most kLabelTextLimit bytes are kept) and recomputes the subscript start.
// 100 when a heap copy cannot be made: the old text is kept.
[[nodiscard]] ResultCode SetLabelRecordText(LabelRecord* label, const char* text, std::int32_t length);
// Makes destination a copy of source with a text of its own; 100 (destination then empty) when
// memory is short. Destination holds nothing that needs freeing beforehand.
[[nodiscard]] ResultCode CopyLabelRecord(LabelRecord* destination, const LabelRecord* source);
// Frees a heap text and hides the label; the record is left empty.
void ClearLabelRecord(LabelRecord* label);
// The label's text, NUL-terminated.
const char* LabelText(const LabelRecord* label);

// Where a trailing bracketed subscript starts: the index of its opening "[", or 0 when the text
// has none. Only texts of four or more characters qualify; the last must be "]" after a non-empty
// subscript, and its matching "[" (nesting counted) must not be the first character.
void FindLabelSubscript(std::int16_t* start, std::int32_t length, const char* text);

inline constexpr int kAutoLabelCategoryCount = 19;
// The counter record of numbered placeholder labels.
inline constexpr int kNumberedLabelCategory = 18;

struct AutoLabelCounter {
  std::int32_t nextLetter;
  std::int32_t subscriptCounter;
  std::int32_t numberCounter;
};
