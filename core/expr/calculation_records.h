// The stream record of a calculation-class object: the measurement part of value objects (the
// value text's record with caption mode and precision), then at the next multiple of 4 a tagged
// record with a 48-byte fixed part (token count, form, the parameter settings) and the infix
// tokens, or in the handheld form only the form, the count and the tokens. Records are checked
// against the bytes really there before anything is read.
#pragma once

#include <cstdint>

#include "core/foundation/result_code.h"

struct TransferBlock;

inline constexpr std::uint32_t kCalculationRecordTag = 2311;
inline constexpr std::uint32_t kCalculationFixedLength = 48;
inline constexpr std::uint32_t kHandheldCalculationHeader = 4;
// The record was read but holds an object of a kind this program does not know.
inline constexpr ResultCode kResultObjectNotRecognised = 9;

// Stream-transfer routine of the calculation class. Into an object, the destination side gives
// (in a given-address mode) the CalculationSettings record to fill; it then owns new tokens and
// markup. Memory holds the record as this program's documents do.
// 35 for a record that is damaged or too short for the tokens it announces, 3 for a fixed part
// longer than this program's, 9 for a form it does not know, 100 when memory runs out. A memory
// or stream destination of known length too short for the record gets nothing and 35.
[[nodiscard]] ResultCode TransferCalculationRecord(TransferBlock* block);
