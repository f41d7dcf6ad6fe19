/*
 * Turns numbers into display text and typed number text back into values. FormatNumberText first
 * tries a multiple of pi/12, then falls back to a decimal number with its zeros trimmed.
 * EvaluateNumberText splits the text into infix tokens, then compiles and evaluates them as a
 * calculation. Both directions share the texts that GetNumberTexts loads on its first call, so the
 * string table must be readable by then.
 */
#include "core/text/descriptions/number_text.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/expr/expression_compiler.h"
#include "core/expr/expression_evaluator.h"
#include "core/expr/number_tokens.h"
#include "core/foundation/memory.h"
#include "core/services/numbers.h"
#include "core/strings/indexed_strings.h"

namespace {

constexpr std::int32_t kMiscellaneousGroup = 3;
constexpr std::int32_t kEllipsisItem = 30;
constexpr std::int32_t kPiTextItem = 31;
constexpr std::int32_t kFieldSeparatorItem = 48;
constexpr std::int32_t kCalculatorGroup = 14;
constexpr std::int32_t kNumberCharactersItem = 26;    // "0123456789.()pe", by infix token
constexpr std::int32_t kOperatorCharactersItem = 29;  // "+-*/^-", by operator index

// Multiples of pi/12 are recognised within this many twelfths of pi.
constexpr double kPiFractionTolerance = 0.001;
// Beyond this many twelfths of pi the multiple is not taken as an integer.
constexpr double kLargestTwelfths = 2147483647.0;

// A missing pi text gives length 0, which makes formatting fall back to "Pi" and switches off the
// match in TokenizeNumberText. Only the first byte of the separator item is kept.
NumberTexts LoadNumberTexts() {
  NumberTexts texts{};
  texts.piLength = GetIndexedString256(kMiscellaneousGroup, kPiTextItem, texts.piText);
  texts.ellipsisLength = GetIndexedString256(kMiscellaneousGroup, kEllipsisItem, texts.ellipsis);
  char separator[256];
  GetIndexedString256(kMiscellaneousGroup, kFieldSeparatorItem, separator);
  texts.fieldSeparator = separator[0];
  return texts;
}

void AppendNumber(char* buffer, std::int32_t bufferSize, std::int32_t number) {
  char digits[16];
  std::snprintf(digits, sizeof digits, "%i", number);
  AppendBounded(buffer, bufferSize, digits, 0);
}

// Writes n twelfths of pi as a fraction in lowest terms.
void FormatPiFraction(char* buffer, std::int32_t bufferSize, std::int32_t n, bool usePiText) {
  // The caller passes neither 0, which would be a divisor below, nor a value beyond 2147483647
  // either way, so the negation cannot overflow.
  std::int32_t numerator = n < 0 ? -n : n;
  std::int32_t denominator = 12;
  // For n = 8, halving turns 8/12 into 2/3, written "2Pi/3". For n = 9 nothing halves, and the
  // loop at the end divides out the 3 to give 3/4.
  while (numerator % 2 == 0 && denominator % 2 == 0) {
    numerator /= 2;
    denominator /= 2;
  }
  if (numerator % denominator == 0) {
    numerator /= denominator;
    denominator = 1;
  }
  if (denominator % numerator == 0) {
    denominator /= numerator;
    numerator = 1;
  }
  for (std::int32_t i = 2; i < denominator; ++i) {
    if (numerator % i == 0 && denominator % i == 0) {
      numerator /= i;
      denominator /= i;
    }
  }
  if (n < 0) AppendBounded(buffer, bufferSize, "-", 0);
  // A numerator of 1 is left out, so n = 3 reads "Pi/4".
  if (numerator > 1) AppendNumber(buffer, bufferSize, numerator);
  const NumberTexts& texts = GetNumberTexts();
  if (usePiText && texts.piLength > 0) {
    AppendBounded(buffer, bufferSize, texts.piText, texts.piLength);
  } else {
    AppendBounded(buffer, bufferSize, "Pi", 0);
  }
  if (denominator > 1) {
    AppendBounded(buffer, bufferSize, "/", 0);
    AppendNumber(buffer, bufferSize, denominator);
  }
}

// Removes trailing zeros after the separator, keeping one digit after it and the first three
// characters, then a separator left at the end.
void TrimFixedPointText(char* text) {
  const char separator = DecimalSeparator();
  // Text with an exponent is left alone, since its last zeros may belong to the exponent: trimming
  // "1.50e+10" would change the value.
  if (std::strchr(text, separator) == nullptr || std::strpbrk(text, "eE") != nullptr) return;
  std::size_t last = std::strlen(text);
  if (last == 0) return;
  // "12.500" becomes "12.5", while "12.000" stops at "12.0".
  --last;
  while (last > 2 && text[last] == '0' && text[last - 1] != separator) text[last--] = '\0';
  // The "%#g" form can end in the separator, as 123 with three digits does; "123." becomes "123".
  if (text[last] == separator) text[last] = '\0';
}

// One infix token per character of a typed number; false for a character that is not allowed.
bool TokenizeNumberText(const char* text, ExpressionToken* tokens, std::int32_t* count) {
  const NumberTexts& texts = GetNumberTexts();
  const char separator = DecimalSeparator();
  *count = 0;
  for (const char* c = text; *c != '\0';) {
    std::int32_t found = 0;
    // Tested before the number characters, because 'p' is one of them and would be taken alone,
    // leaving the 'i' to be refused.
    if ((c[0] == 'p' || c[0] == 'P') && (c[1] == 'i' || c[1] == 'I')) {
      tokens[(*count)++] = kTokenPi;
      c += 2;
    } else if (FindCharInIndexedString(*c, kCalculatorGroup, kOperatorCharactersItem, &found)) {
      // '-' stands twice in the operator text and the search finds the first, so a typed minus
      // gives index 1.
      tokens[(*count)++] = static_cast<ExpressionToken>(kClassOperator + found);
      ++c;
    } else if (FindCharInIndexedString(*c, kCalculatorGroup, kNumberCharactersItem, &found)) {
      // The position is itself the token, so '7' gives 7.
      tokens[(*count)++] = static_cast<ExpressionToken>(found);
      ++c;
    } else if (*c == separator) {
      tokens[(*count)++] = kTokenDecimalPoint;
      ++c;
    } else if (texts.piLength > 0 && std::strncmp(c, texts.piText, static_cast<std::size_t>(texts.piLength)) == 0) {
      tokens[(*count)++] = kTokenPi;
      c += texts.piLength;
    } else if (*c == ' ') {
      ++c;
    } else {
      return false;
    }
  }
  return true;
}

}  // namespace

const NumberTexts& GetNumberTexts() {
  static const NumberTexts texts = LoadNumberTexts();
  return texts;
}

// Appends to a buffer that already holds a NUL-terminated text and answers the bytes added. A
// length of 0 means the whole text; otherwise it is an upper limit, and text needs no NUL within
// it. With bufferSize 8 holding "abc", room is 4, so "defghi" adds "defg". A full buffer gets
// nothing.
std::int32_t AppendBounded(char* buffer, std::int32_t bufferSize, const char* text, std::int32_t length) {
  if (bufferSize <= 1) return 0;
  const void* end = std::memchr(buffer, '\0', static_cast<std::size_t>(bufferSize - 1));
  if (end == nullptr) return 0;
  const std::int32_t used = static_cast<std::int32_t>(static_cast<const char*>(end) - buffer);
  std::int32_t wanted = 0;
  if (length == 0) {
    wanted = static_cast<std::int32_t>(std::strlen(text));
  } else {
    const void* textEnd = std::memchr(text, '\0', static_cast<std::size_t>(length));
    wanted = textEnd != nullptr ? static_cast<std::int32_t>(static_cast<const char*>(textEnd) - text) : length;
  }
  const std::int32_t room = bufferSize - 1 - used;
  const std::int32_t appended = wanted < room ? wanted : room;
  std::memcpy(buffer + used, text, static_cast<std::size_t>(appended));
  buffer[used + appended] = '\0';
  return appended;
}

void FormatNumberText(char* buffer, std::int32_t bufferSize, double value, bool usePiText) {
  if (bufferSize <= 0) return;
  // AppendBounded looks for the NUL, so the buffer must start as an empty text.
  buffer[0] = '\0';
  if (value != 0) {
    const double twelfths = value * 12 / kCalculatorPi;
    // Beyond the integer range (and for infinities and NaN) a value is no multiple of pi/12.
    if (std::fabs(twelfths) < kLargestTwelfths) {
      // Adding a half before floor rounds to the nearest integer for both signs: -5.9998 gives -6.
      const auto n = static_cast<std::int32_t>(std::floor(twelfths + 0.5));
      // 3.1416 is 12.00003 twelfths and shows as pi; 3.14 is 11.994 and stays "3.14". Small values
      // that round to n = 0 go on to the decimal form.
      if (n != 0 && std::fabs(twelfths - n) < kPiFractionTolerance) {
        FormatPiFraction(buffer, bufferSize, n, usePiText);
        return;
      }
    }
  }
  const double magnitude = std::fabs(value);
  int precision = 3;
  if (magnitude < 0.01) precision = 4;
  if (magnitude < 0.001) precision = 5;
  int integerDigits = 0;
  // The 0.1 keeps the logarithm finite for zero. Infinities and NaN are skipped because converting
  // their logarithm to int is undefined.
  if (IsFiniteNumber(value)) integerDigits = static_cast<int>(std::log10(magnitude + 0.1)) + 2;
  // For 250 the estimate is 4, three digits and the separator; with 3 decimals that is 7
  // characters, so fixed form needs a bufferSize of at least 8.
  if (integerDigits + precision >= bufferSize) {
    std::snprintf(buffer, static_cast<std::size_t>(bufferSize), "%#.*g", precision, value);
  } else {
    std::snprintf(buffer, static_cast<std::size_t>(bufferSize), "%#.*f", precision, value);
  }
  TrimFixedPointText(buffer);
}

int EvaluateNumberText(const char* text, double* value) {
  const std::size_t length = text != nullptr ? std::strlen(text) : 0;
  if (length == 0) return 0;
  // Each token uses up at least one character, so one slot per character is enough.
  auto* tokens = AllocCoreRecords<ExpressionToken>(length, 0);
  if (tokens == nullptr) return 0;
  std::int32_t count = 0;
  bool evaluated = false;
  if (TokenizeNumberText(text, tokens, &count) && count > 0) {
    ExpressionDefinition definition{kFormCalculation, count, tokens};
    CompiledExpression code{};
    PointerList parents = 0;
    if (CompileExpression(&definition, 0, nullptr, &code, &parents, nullptr) == kCompileSuccess) {
      evaluated = EvaluateExpression(&code, nullptr, value);
      FreeCompiledExpression(&code);
    }
  }
  // The definition points into this array, so it is freed only after compiling and evaluating.
  FreeCoreMemory(tokens);
  // A result that is not finite has already been stored in *value, so callers must go by the
  // return value.
  return (evaluated && IsFiniteNumber(*value)) ? 1 : 0;
}

bool FindCharInIndexedString(char character, std::int32_t group, std::int32_t index, std::int32_t* position) {
  char text[256];
  GetIndexedString256(group, index, text);
  const char* found = std::strchr(text, character);
  // strchr also finds the terminating NUL, so a NUL character has to be refused separately.
  if (found == nullptr || character == '\0') return false;
  *position = static_cast<std::int32_t>(found - text);
  return true;
}
