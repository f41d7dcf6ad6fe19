// The stored block of a transformation whose parameters were typed by the user (a fixed angle,
// ratio or distance): moved between the image's data handle, memory and document streams. A
// stream of the current formats holds the live block field by field; the handheld (version-1)
// format holds the angle as its sine and cosine and the distances in 1/96 inch.
#pragma once

#include <cstdint>

#include "core/foundation/result_code.h"

struct TransferBlock;

// The block of a transform kind behind its 4-byte header; 9 for a stream code of no
// construction, 35 for a stored record without its header, 100 when the block cannot be made.
[[nodiscard]] ResultCode ConvertTransformParameters(TransferBlock* block, std::int32_t kind);

// Converts the stored fields of a kind between the live form and a stream's form.
void ConvertTransformParameterFields(std::uint8_t* destination, const std::uint8_t* source, std::int32_t kind,
                                     bool version1, bool towardsLive);

// The construction-record hook of a transform kind with stored parameters.
template <std::int32_t Kind>
[[nodiscard]] ResultCode TransferTransformRecord(TransferBlock* block) {
  return ConvertTransformParameters(block, Kind);
}
