// Calculations of the previous format: a list of 16-bit codes (numbers, parent references,
// units and operators) rewritten as the calculator editor's tokens, so that the object is
// compiled and shown like any calculation typed today.
#pragma once

#include <cstdint>

#include "core/expr/expression_tokens.h"
#include "core/foundation/pointer_list.h"
#include "core/foundation/result_code.h"

inline constexpr std::int32_t kLongestPreviousCalculation = 40;

struct PreviousCalculationUnits {
  std::int32_t angleUnit;   // the sketch's: 0 radians, 1 degrees, 2 directed degrees
  std::int32_t lengthUnit;  // the sketch's: 0 pixels, 1 centimetres, 2 inches
  bool bigEndian;           // the other platform counts 72 pixels an inch, this one 96
  // The file has a coordinate system: a coordinate in it, which this program does not rewrite
  // yet, leaves the calculation out (9) rather than being damage (35).
  bool coordinateSystemLeftOut = false;
};

// Where a coordinate in the file's coordinate system comes from: append makes (or finds) the
// measurement of a coordinate of the point that the calculation's parent `reference` measures,
// adds it to the calculation's parents and answers its index there; abscissa tells which one.
struct PreviousCoordinateSource {
  ResultCode (*append)(void* context, std::uint32_t reference, bool abscissa, std::uint32_t* index);
  void* context;
};

// The tokens go to a new core block (*tokens, the caller's) of *tokenCount tokens. 9 for a code
// this program cannot rewrite, 35 for a coordinate in a file without a coordinate system, 100
// when memory is short; on failure *tokens is null.
// A coordinate goes through the source when one is given.
[[nodiscard]] ResultCode ConvertPreviousCalculation(const std::uint16_t* codes, std::int32_t count,
                                                    const PreviousCalculationUnits& units, ExpressionToken** tokens,
                                                    std::int32_t* tokenCount,
                                                    const PreviousCoordinateSource* coordinates = nullptr);

// After coordinates were appended: parents no token names, and repeats of an earlier parent
// (whose references move to it), leave the list, and the references above them move down.
// False when memory ran out (nothing changed).
[[nodiscard]] bool CompactCalculationParents(ExpressionToken* tokens, std::int32_t tokenCount, PointerList* parents);
