/*
 * Translates a calculation stored as 16-bit codes into expression tokens and then tidies the
 * parent list those tokens refer to. The conversion walks the codes from left to right, some of
 * them consuming the codes after them as operands, and collects tokens in a fixed-size writer that
 * is copied out only on success. Tokens from kClassParentValue upwards name parents by position,
 * so tokens and parent list must be changed together. The compaction does that, and it therefore
 * runs on converted tokens with the complete list of parents they index.
 */
#include "core/files/previous_format_calculation.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <cstring>
#include <initializer_list>

#include "core/foundation/memory.h"
#include "core/model/sketch/units.h"

namespace {

// These hundred codes count downwards: 65436 names parent 0, 65434 parent 2 and 65337 parent 99.
constexpr std::uint16_t kFirstReference = 65337;
constexpr std::uint16_t kLastReference = 65436;
constexpr std::uint16_t kLengthConstant = 65510;
constexpr std::uint16_t kAngleConstant = 65511;
constexpr std::uint16_t kPlainConstant = 65512;
constexpr std::uint16_t kUnitConversion = 65508;
constexpr std::uint16_t kOrdinateOf = 65234;
constexpr std::uint16_t kAbscissaOf = 65235;
// The same token values appear in hexadecimal in the table below: 4098 is 0x1002, 4100 is 0x1004
// and 4101 is 0x1005.
constexpr ExpressionToken kOpenBracket = 11;
constexpr ExpressionToken kCloseBracket = 12;
constexpr ExpressionToken kMinus = 4101;
constexpr ExpressionToken kTimes = 4098;
constexpr ExpressionToken kPower = 4100;
constexpr std::int32_t kLongestNumberText = 20;
// Every code gives at most a number's characters, a unit, four exponent tokens and brackets.
constexpr std::int32_t kTokenRoom = kLongestPreviousCalculation * (kLongestNumberText + 8);

// Operators and functions: old code, token.
struct CodeToken {
  std::uint16_t code;
  ExpressionToken token;
};
// Codes may share a token: 65529 and 65526 both give the closing bracket, 0x0C. Codes with
// operands are handled before the table is searched and do not belong in it.
constexpr CodeToken kPreviousCalculationCodes[] = {
    {65535, 0x1000}, {65534, 0x1001}, {65533, 0x1002}, {65532, 0x1003}, {65531, 0x1005}, {65530, 0x1004},
    {65529, 0x0C},   {65528, 0x0D},   {65527, 0x0B},   {65526, 0x0C},   {65509, 0x0E},   {65336, 0x2000},
    {65335, 0x2001}, {65334, 0x2006}, {65333, 0x2007}, {65332, 0x2008}, {65331, 0x200B}, {65330, 0x200C},
    {65329, 0x2002}, {65328, 0x2003}, {65327, 0x2004}, {65326, 0x2005}, {65325, 0x2009}, {65324, 0x200A},
};

struct TokenWriter {
  ExpressionToken tokens[kTokenRoom];
  std::int32_t count = 0;
  void Put(ExpressionToken token) {
    // A token beyond the room is dropped silently, so kTokenRoom must keep covering the longest
    // output of a code whenever a new kind of code is added.
    if (count < kTokenRoom) tokens[count++] = token;
  }
};

// Writes one token per decimal digit, highest first, so 205 becomes 2, 0, 5. Codes passed here are
// below 0x8000 and have at most five digits, which fits the buffer.
void PutSmallInteger(TokenWriter* out, std::uint32_t value) {
  char digits[8];
  const int length = std::snprintf(digits, sizeof digits, "%u", value);
  for (int i = 0; i < length; ++i) out->Put(static_cast<ExpressionToken>(digits[i] - '0'));
}

// A constant with its unit: kind 0 plain, 1 length, 2 angle.
void PutConstant(TokenWriter* out, double value, int kind, const PreviousCalculationUnits& units) {
  // Lengths arrive in pixels, and the byte order of the file decides how many make an inch. With
  // 96 to the inch, 192 pixels become 2 for length unit 2 and 5.08 for length unit 1; unit 0 keeps
  // the pixels.
  const double pixelsPerInch = units.bigEndian ? 72.0 : 96.0;
  ExpressionToken unit = 0;
  if (kind == 1) {
    if (units.lengthUnit == 2) value /= pixelsPerInch;
    if (units.lengthUnit == 1) value = value * 2.54 / pixelsPerInch;
    unit = static_cast<ExpressionToken>(kTokenLengthUnit + units.lengthUnit);
  } else if (kind == 2) {
    // Angles arrive in radians, which angle unit 0 keeps; 1.570796 otherwise becomes 90.
    if (units.angleUnit != 0) value *= kDegreesPerRadian;
    unit = static_cast<ExpressionToken>(kTokenAngleUnit + units.angleUnit);
  }
  char text[32];
  // Seven significant digits are about what a float holds, so 0.1 widened to double prints as 0.1
  // without its trailing noise.
  int length = std::snprintf(text, sizeof text, "%.7g", value);
  if (length > kLongestNumberText) length = kLongestNumberText;
  const bool exponent = std::memchr(text, 'e', static_cast<std::size_t>(length)) != nullptr;
  // There is no exponent token, so 1.5e-05 is spelled as a bracketed product: open bracket, 1,
  // point, 5, unit, times, 1, 0, power, minus, 5, close bracket. The brackets keep it one operand
  // inside a larger expression.
  if (exponent) out->Put(kOpenBracket);
  bool unitWritten = false;
  bool inExponent = false;
  bool leadingZero = false;
  for (int i = 0; i < length; ++i) {
    const char c = text[i];
    if (c == 'e') {
      // The unit belongs to the mantissa; after the power it would attach to the exponent.
      // unitWritten stops a second one at the end.
      if (unit != 0) out->Put(unit);
      unitWritten = true;
      for (ExpressionToken token : {kTimes, ExpressionToken{1}, ExpressionToken{0}, kPower}) out->Put(token);
      inExponent = true;
      leadingZero = true;
    } else if (c == '+') {
    } else if (c == '-') {
      out->Put(kMinus);
    } else if (c >= '0' && c <= '9') {
      // Drops the padding zero of an exponent such as 05, but never the last character, so the
      // power always has a digit.
      if (inExponent && leadingZero && c == '0' && i + 1 < length) continue;
      leadingZero = false;
      out->Put(static_cast<ExpressionToken>(c - '0'));
    } else {
      // snprintf takes the separator from the C locale, so a comma ends up here as well as a
      // point.
      out->Put(kTokenDecimalPoint);
    }
  }
  if (exponent) out->Put(kCloseBracket);
  if (!unitWritten && unit != 0) out->Put(unit);
}

// Joins two codes into the bits of a float, high half first: 0x3FC0 and 0x0000 give 1.5.
float RealOfCodes(std::uint16_t high, std::uint16_t low) {
  const std::uint32_t bits = static_cast<std::uint32_t>(high) << 16 | low;
  float value = 0;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

}  // namespace

[[nodiscard]] ResultCode ConvertPreviousCalculation(const std::uint16_t* codes, std::int32_t count,
                                      const PreviousCalculationUnits& units, ExpressionToken** tokens,
                                      std::int32_t* tokenCount, const PreviousCoordinateSource* coordinates) {
  *tokens = nullptr;
  *tokenCount = 0;
  // The upper limit is the one kTokenRoom is computed from, so it must be checked before anything
  // is written.
  if (count < 0 || count > kLongestPreviousCalculation) return kDocumentDamaged;
  auto* out = static_cast<TokenWriter*>(AllocCoreMemory(sizeof(TokenWriter), 0));
  if (out == nullptr) return kResultOutOfMemory;
  // The memory comes uninitialised from the allocator and no constructor runs, so the count has to
  // be set here.
  out->count = 0;
  ResultCode result = kResultSuccess;
  for (std::int32_t i = 0; i < count && result == kResultSuccess; ++i) {
    const std::uint16_t code = codes[i];
    if (code < 0x8000) {
      PutSmallInteger(out, code);
    } else if (code >= kFirstReference && code <= kLastReference) {
      out->Put(static_cast<ExpressionToken>(kClassParentValue + (kLastReference - code)));
    } else if (code == kLengthConstant || code == kAngleConstant || code == kPlainConstant) {
      // Both operand codes must exist: with a count of 3, a constant at position 0 fits and one at
      // position 1 is damaged.
      if (i + 2 >= count) {
        result = kDocumentDamaged;
        break;
      }
      const float value = RealOfCodes(codes[i + 1], codes[i + 2]);
      i += 2;
      PutConstant(out, value, code == kLengthConstant ? 1 : (code == kAngleConstant ? 2 : 0), units);
    } else if (code == kUnitConversion) {
      if (i + 2 >= count) {
        result = kDocumentDamaged;
        break;
      }
      const std::uint16_t operation = codes[i + 1];
      const std::uint16_t unit = codes[i + 2];
      i += 2;
      if (operation != 0xFFF8 && operation != 0xFFF5) {
        result = kObjectsNotRecognised;
      } else if (unit <= 2) {
        // Tokens 13 and 14 are the 0x0D and 0x0E of the table above.
        out->Put(operation == 0xFFF8 ? 13 : 14);
        // The file numbers length units in reverse: its 0 becomes offset 2, which is inches in
        // PutConstant, and its 2 becomes offset 0, pixels.
        out->Put(static_cast<ExpressionToken>(kTokenLengthUnit + (2 - unit)));
      } else if (unit >= 128 && unit <= 130) {
        constexpr std::int32_t kAngleUnits[] = {1, 2, 0};
        out->Put(operation == 0xFFF8 ? 13 : 14);
        out->Put(static_cast<ExpressionToken>(kTokenAngleUnit + kAngleUnits[unit - 128]));
      } else {
        result = kObjectsNotRecognised;
      }
    } else if (code == kOrdinateOf || code == kAbscissaOf) {
      // A coordinate of the point a parent measures, in the file's coordinate system.
      const std::uint16_t reference = i + 1 < count ? codes[i + 1] : 0;
      ++i;
      std::uint32_t index = 0;
      if (units.coordinateSystemLeftOut) {
        result = kObjectsNotRecognised;
      } else if (coordinates == nullptr || reference < kFirstReference || reference > kLastReference) {
        result = kDocumentDamaged;
      } else {
        // The callback gets the position of the measuring parent and true for an abscissa, and
        // returns the position of the parent that supplies the coordinate.
        result = coordinates->append(coordinates->context, kLastReference - reference, code == kAbscissaOf, &index);
        if (result == kResultSuccess) out->Put(static_cast<ExpressionToken>(kClassParentValue + index));
      }
    } else {
      // Failure is assumed until a row matches, so an unknown code ends the loop.
      result = kObjectsNotRecognised;
      for (const CodeToken& row : kPreviousCalculationCodes) {
        if (row.code == code) {
          out->Put(row.token);
          result = kResultSuccess;
          break;
        }
      }
    }
  }
  if (result == kResultSuccess) {
    *tokens = AllocCoreRecords<ExpressionToken>(static_cast<std::uint32_t>(out->count > 0 ? out->count : 1), 0);
    if (*tokens == nullptr) {
      result = kResultOutOfMemory;
    } else {
      std::memcpy(*tokens, out->tokens, sizeof(ExpressionToken) * static_cast<std::size_t>(out->count));
      *tokenCount = out->count;
    }
  }
  FreeCoreMemory(out);
  return result;
}

// Merges equal parents, drops those no token names and renumbers the tokens. With parents A, B, A,
// C and tokens naming 2 and 3, the list becomes A, C and the tokens name 0 and 1. False means
// memory ran out, with tokens and parents unchanged.
bool CompactCalculationParents(ExpressionToken* tokens, std::int32_t tokenCount, PointerList* parents) {
  const std::uint32_t count = PointerListLength(*parents);
  if (count == 0) return true;
  // first[i]: the earliest parent equal to parent i; index[j]: the kept place of a first parent
  // that a token names (count while none does).
  auto* first = AllocCoreRecords<std::uint32_t>(count, 0);
  auto* index = AllocCoreRecords<std::uint32_t>(count, 0);
  auto* order = AllocCoreRecords<std::uint32_t>(count, 0);
  PointerList kept = 0;
  bool room = first != nullptr && index != nullptr && order != nullptr && PointerListNew(count, 0, &kept);
  if (room) {
    // Equal parents are found through a sorted copy, so that the work stays near linear.
    for (std::uint32_t i = 0; i < count; ++i) order[i] = i;
    // Ties are broken by position, so each run of equal parents starts with the earliest one.
    // std::less gives unrelated pointers a total order.
    std::sort(order, order + count, [parents](std::uint32_t a, std::uint32_t b) {
      const void* pa = PointerListAt(*parents, a);
      const void* pb = PointerListAt(*parents, b);
      return pa != pb ? std::less<const void*>()(pa, pb) : a < b;
    });
    for (std::uint32_t k = 0; k < count; ++k) {
      const bool repeat = k > 0 && PointerListAt(*parents, order[k - 1]) == PointerListAt(*parents, order[k]);
      first[order[k]] = repeat ? first[order[k - 1]] : order[k];
      index[order[k]] = count;
    }
    const auto named = [count](ExpressionToken token) {
      return token >= kClassParentValue && token < kClassParentValue + count;
    };
    for (std::int32_t t = 0; t < tokenCount; ++t) {
      // The 0 only marks the parent as named; its real place is assigned below, in the original
      // order.
      if (named(tokens[t])) index[first[tokens[t] - kClassParentValue]] = 0;
    }
    std::uint32_t next = 0;
    for (std::uint32_t j = 0; j < count && room; ++j) {
      if (first[j] != j || index[j] == count) continue;
      index[j] = next++;
      room = PointerListAppend(&kept, PointerListAt(*parents, j));
    }
    if (room) {
      // Tokens are rewritten only after every append has succeeded, which is what leaves them
      // intact on failure.
      for (std::int32_t t = 0; t < tokenCount; ++t) {
        if (named(tokens[t])) tokens[t] = static_cast<ExpressionToken>(kClassParentValue + index[first[tokens[t] - kClassParentValue]]);
      }
      PointerListFree(parents);
      *parents = kept;
      // The caller now owns the new list, so the cleanup below must not free it.
      kept = 0;
    }
  }
  if (kept != 0) PointerListFree(&kept);
  FreeCoreMemory(order);
  FreeCoreMemory(index);
  FreeCoreMemory(first);
  return room;
}
