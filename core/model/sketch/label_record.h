// The label an object carries (A, AB, f', m1 or a typed name) and the per-sketch counters of
// automatic labelling. The record lives inside every ObjectRecord; its fields are ordered for a
// compact header, since every object of a sketch pays for it.
#pragma once

#include <cstdint>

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
inline constexpr std::uint16_t kLabelInlineCapacity = 4;

struct LabelRecord {
  // Up to four characters held in place (the rest of the slot is 0), or, when length is not 0,
  // an owned heap copy of a longer text.
  union {
    char inlineText[sizeof(char*)];
    char* heapText;
  } text;
  double anchor;              // path parameter where the label hangs
  std::int32_t level;         // LabelLevel
  std::uint16_t length;       // 0 for a text held in place
  std::int16_t subscriptStart;  // position of the "[" of a bracketed subscript, 0 when none
  std::int16_t baseWidth;     // measured width of the text before the subscript
  std::int16_t offsetH;       // anchor point to the label box's top-left corner
  std::int16_t offsetV;
  std::uint8_t shown;         // 1 when the label is drawn
  std::uint8_t useInTools;    // the label matches givens and is carried over by custom tools
};

// Frees a heap text and hides the label; the record is left empty.
void ClearLabelRecord(LabelRecord* label);
// The label's text, NUL-terminated.
const char* LabelText(const LabelRecord* label);

inline constexpr int kAutoLabelCategoryCount = 19;

struct AutoLabelCounter {
  std::int32_t nextLetter;
  std::int32_t subscriptCounter;
  std::int32_t numberCounter;
};
