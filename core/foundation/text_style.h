// A text style: eleven signed 16-bit fields, written as the letters "P#WSUOTRGL+" in markup. A
// field at 0 takes the enclosing element's value, except the script level, which is summed along
// the path from the root. Font numbers are font table rows + 1; red, green and blue are stored + 1
// and form one value; red at 0 means the style has no colour.
#pragma once

#include <cstdint>

// Field indices; kStyleLetters names them in the same order.
enum TextStyleField : int {
  kStyleFont = 0,         // P
  kStyleSize = 1,         // #: character height in pixels before scaling and script reduction
  kStyleBold = 2,         // W: 1 off, 2 on
  kStyleItalic = 3,       // S: 1 off, 2 on
  kStyleUnderline = 4,    // U: 1 off, 2 on
  kStyleOverline = 5,     // O: 1 none, 2 bar, 3 arrow right, 4 arrows both ways, 5 arc
  kStyleWidth = 6,        // T: 1 normal, 2 condensed, 3 and above expanded
  kStyleRed = 7,          // R
  kStyleGreen = 8,        // G
  kStyleBlue = 9,         // L
  kStyleScriptLevel = 10, // +
  kTextStyleFieldCount = 11,
};

inline constexpr char kStyleLetters[] = "P#WSUOTRGL+";
static_assert(sizeof(kStyleLetters) - 1 == kTextStyleFieldCount);

inline constexpr std::int16_t kStyleOff = 1;
inline constexpr std::int16_t kStyleOn = 2;

inline constexpr std::int16_t kOverlineNone = 1;
inline constexpr std::int16_t kOverlineBar = 2;
inline constexpr std::int16_t kOverlineArrow = 3;
inline constexpr std::int16_t kOverlineArrows = 4;
inline constexpr std::int16_t kOverlineArc = 5;

struct TextStyle {
  std::int16_t fields[kTextStyleFieldCount];
};
static_assert(sizeof(TextStyle) == 22);

// Sets each field to value (0 makes every field inherit).
void TextStyleInit(TextStyle* style, std::int16_t value);
// Overrides style with whatever change sets (its nonzero fields 0-9); the script level stays.
void TextStyleApply(TextStyle* style, const TextStyle* change);
// out := style, where fields 0-9 that are 0 come from parent and the script levels add up.
// out may alias style or parent.
void TextStyleMerge(TextStyle* out, const TextStyle* style, const TextStyle* parent);
// With copy, style := other; else fields 0-9 that differ become 0, the three colour fields
// together when any of them differed.
void TextStyleIntersect(TextStyle* style, const TextStyle* other, bool copy);
// Clears from change what base already has (the colour as one value); true when nothing
// is left that would change base.
bool TextStyleDiff(TextStyle* change, const TextStyle* base);
bool TextStyleEqual(const TextStyle* a, const TextStyle* b);
// change[index] := value, or 1 when current[index] already is value: picking the attribute the
// text has turns it off.
void TextStyleSetField(const TextStyle* current, TextStyle* change, int index, std::int16_t value);

// Index of a letter in "P#WSUOTRGL+", kTextStyleFieldCount when absent.
int StyleLetterIndex(char letter);
char StyleLetter(int index);
