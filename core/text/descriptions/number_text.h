// Numbers as plain text, both ways: FormatNumberText writes a value for labels, descriptions,
// dialogs and tables (multiples of pi/12 as fractions of pi); EvaluateNumberText reads a number
// the user typed, through the calculator's language. AppendBounded is the bounded append that
// every text writer here uses.
#pragma once

#include <cstdint>

// The resource texts these writers use, loaded from the string table on first use.
struct NumberTexts {
  char piText[256];  // how pi is written (the symbol face shows "p" as the Greek letter)
  std::int32_t piLength;
  char ellipsis[256];
  std::int32_t ellipsisLength;
  char fieldSeparator;  // between a placeholder's code and its field letter
};
const NumberTexts& GetNumberTexts();

// Appends the first length bytes of text (length 0 means the whole text; it stops at a NUL) to the NUL-terminated
// text in buffer, keeping at most bufferSize - 1 bytes of text, and terminates it. Answers the
// number of bytes appended; a buffer without a NUL in its first bufferSize - 1 bytes is left alone.
std::int32_t AppendBounded(char* buffer, std::int32_t bufferSize, const char* text, std::int32_t length);

// Writes value as NUL-terminated text into buffer. A nonzero multiple of pi/12 is written as a
// fraction of pi, with the pi text when usePiText is set and that text is not empty, else "Pi".
void FormatNumberText(char* buffer, std::int32_t bufferSize, double value, bool usePiText);

// Nonzero, with *value set, if text reads as a number expression whose value is finite.
int EvaluateNumberText(const char* text, double* value);

// Whether character occurs in an indexed string (at most 255 bytes); *position is where it first
// does.
bool FindCharInIndexedString(char character, std::int32_t group, std::int32_t index, std::int32_t* position);
