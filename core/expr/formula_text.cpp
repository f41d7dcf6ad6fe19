/*
 * Turns a calculation's infix tokens into one line of text, or writes a function's label with its
 * variable. FormatCalculationFormula walks the token list once: references to parents become
 * labels, and the other tokens go through InfixTokenText, which looks them up in the calculator
 * and unit string groups. The pieces collect in a BoundedText, which stores what fits but counts
 * the whole length, so one walk serves for measuring and for writing. Many texts are found by
 * adding an index to a first item, so token and item numbers must stay in step.
 */
#include "core/expr/formula_text.h"

#include <cstring>

#include "core/expr/expression_objects.h"
#include "core/strings/indexed_strings.h"

namespace {

constexpr std::int32_t kCalculatorGroup = 14;
constexpr std::int32_t kUnitGroup = 7;
// Items of the calculator group.
constexpr std::int32_t kTokenCharacters = 26;  // "0123456789.()pe"
constexpr std::int32_t kPiName = 27;
constexpr std::int32_t kOperatorCharacters = 29;  // "+-*/^-"
constexpr std::int32_t kFirstVariableName = 34;   // x, y, theta, r by form
constexpr std::int32_t kDerivativeOf = 46;        // "= d/dx "
// Items of the unit group.
constexpr std::int32_t kFirstLengthUnitName = 9;
constexpr std::int32_t kFirstAngleUnitName = 12;

// Text written into a bounded buffer, counting what did not fit.
class BoundedText {
 public:
  // A null buffer is taken as size 0, which turns off storing but not counting. The terminator
  // goes in at once, so a text that gets no pieces is still a valid empty string.
  BoundedText(char* buffer, std::int32_t size) : buffer_(buffer), size_(buffer != nullptr ? size : 0) {
    if (size_ > 0) buffer_[0] = '\0';
  }
  void Append(const char* text, std::int32_t length) {
    for (std::int32_t i = 0; i < length; ++i) {
      // One place is kept for the terminator: with size 4, appending "f(x)=" leaves "f(x" in the
      // buffer while the length reaches 5.
      if (length_ + 1 < size_) {
        buffer_[length_] = text[i];
        buffer_[length_ + 1] = '\0';
      }
      ++length_;
    }
  }
  void Append(const char* text) { Append(text, static_cast<std::int32_t>(std::strlen(text))); }
  std::int32_t length() const { return length_; }

 private:
  char* buffer_;
  std::int32_t size_;
  std::int32_t length_ = 0;
};

// Picks one character out of a string item. An index past the string's end, or a buffer without
// room for the character and its terminator, answers 0 and leaves the buffer untouched, so the
// caller must empty it first, as InfixTokenText does.
std::int32_t CharacterOf(std::int32_t item, std::int32_t index, char* buffer, std::int32_t size) {
  char characters[64];
  const std::int32_t count = GetIndexedString(kCalculatorGroup, item, characters, sizeof characters);
  if (index >= count || size < 2) return 0;
  buffer[0] = characters[index];
  buffer[1] = '\0';
  return 1;
}

void AppendName(const ObjectRecord* object, std::int32_t mode, ExpressionForm form, BoundedText* text) {
  char label[256];
  text->Append(label, ExpressionObjects().label(object, label, sizeof label));
  // Mode 1 leaves the parenthesis open, because in a formula the argument's tokens follow and
  // bring the closing one.
  if (mode >= 1) text->Append("(");
  if (mode == 2) {
    char variable[32];
    text->Append(variable, GetIndexedString(kCalculatorGroup, kFirstVariableName + form, variable, sizeof variable));
    text->Append(")");
  }
}

// Falls back to kFormYOfX for an object without calculation parts, so that mode 2 still has a
// variable name to write.
ExpressionForm FormOf(const ObjectRecord* object) {
  CalculationParts parts{};
  if (!ExpressionObjects().calculationParts(const_cast<ObjectRecord*>(object), &parts)) return kFormYOfX;
  return parts.definition->form;
}

}  // namespace

std::int32_t InfixTokenText(ExpressionToken token, ExpressionForm form, char* buffer, std::int32_t size,
                            bool addParenthesis) {
  if (size < 1) return 0;
  buffer[0] = '\0';
  // These tokens are their own index into the character string: token 7 gives "7". Pi is handled
  // apart because its text is a whole item, not one character.
  if (token <= kTokenCloseParenthesis || token == kTokenE) return CharacterOf(kTokenCharacters, token, buffer, size);
  if (token == kTokenPi) return GetIndexedString(kCalculatorGroup, kPiName, buffer, size);
  if (token == kTokenVariable) return GetIndexedString(kCalculatorGroup, kFirstVariableName + form, buffer, size);
  if (token >= kTokenPlus && token <= kTokenNegate) {
    return CharacterOf(kOperatorCharacters, token - kTokenPlus, buffer, size);
  }
  // A function's index is also its item number. Indexes from kFunctionDerivative on have no name
  // here and reach the last return with an empty text.
  if (ClassOf(token) == kClassFunction && IndexOf(token) < kFunctionDerivative) {
    std::int32_t length = GetIndexedString(kCalculatorGroup, IndexOf(token), buffer, size);
    // The parenthesis is added if it fits together with the terminator: a three-letter name in 4
    // bytes stays without it, in 5 bytes it gets it and the length becomes 4.
    if (addParenthesis && length + 1 < size) {
      buffer[length++] = '(';
      buffer[length] = '\0';
    }
    return length;
  }
  if (token >= kTokenAngleUnit && token <= kTokenAngleUnit + 2) {
    return GetIndexedString(kUnitGroup, kFirstAngleUnitName + (token - kTokenAngleUnit), buffer, size);
  }
  if (token >= kTokenLengthUnit && token <= kTokenLengthUnit + 2) {
    return GetIndexedString(kUnitGroup, kFirstLengthUnitName + (token - kTokenLengthUnit), buffer, size);
  }
  return 0;
}

bool TextNeedsParentheses(const char* text, std::int32_t length) {
  for (std::int32_t i = 0; i < length; ++i) {
    // strchr also finds the terminator of its search string, so without the second test a zero
    // character within the length would count as an operator.
    if (std::strchr("+-^*/ ", text[i]) != nullptr && text[i] != '\0') return true;
  }
  return false;
}

std::int32_t FormatFunctionName(const ObjectRecord* object, std::int32_t mode, char* buffer, std::int32_t size) {
  BoundedText text(buffer, size);
  AppendName(object, mode, FormOf(object), &text);
  return text.length();
}

std::int32_t FormatCalculationFormula(ObjectRecord* object, std::int32_t size, char* buffer, bool bodyOnly) {
  BoundedText text(buffer, size);
  CalculationParts parts{};
  if (!ExpressionObjects().calculationParts(object, &parts)) return 1;
  const ExpressionDefinition& definition = *parts.definition;
  if (IsFunctionForm(definition.form) && !bodyOnly) {
    AppendName(object, 2, definition.form, &text);
    // An approximate derivative is described by its source function, parent 0, and its own tokens
    // are not written. Without that parent the text ends after the derivative sign.
    if (ExpressionObjects().category(object) == kCategoryApproximateDerivative) {
      char derivativeOf[32];
      text.Append(derivativeOf, GetIndexedString(kCalculatorGroup, kDerivativeOf, derivativeOf, sizeof derivativeOf));
      const auto* source = static_cast<const ObjectRecord*>(PointerListAt(parts.parents, 0));
      if (source != nullptr) AppendName(source, 2, FormOf(source), &text);
      return text.length() + 1;
    }
    text.Append("=");
  }
  for (std::int32_t i = 0; i < definition.tokenCount; ++i) {
    const ExpressionToken token = definition.tokens[i];
    const auto* parent = static_cast<const ObjectRecord*>(PointerListAt(parts.parents, IndexOf(token)));
    char piece[256];
    if (ClassOf(token) == kClassFunctionCall) {
      if (parent != nullptr) AppendName(parent, 1, FormOf(parent), &text);
    } else if (ClassOf(token) == kClassParentValue) {
      if (parent == nullptr) continue;
      const std::int32_t length = ExpressionObjects().label(parent, piece, sizeof piece);
      // A label such as a+b after 2* has to read 2*(a+b), or the formula would show a different
      // calculation.
      const bool enclose = TextNeedsParentheses(piece, length);
      if (enclose) text.Append("(");
      text.Append(piece, length);
      if (enclose) text.Append(")");
    } else {
      text.Append(piece, InfixTokenText(token, definition.form, piece, sizeof piece, true));
    }
  }
  // The ten characters of "f(x)=2*x+1" give 11, even when the buffer held fewer.
  return text.length() + 1;
}
