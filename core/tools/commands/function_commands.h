// The Graph commands on selected functions.
#pragma once

#include <cstdint>

#include "core/foundation/result_code.h"

// Builds derivatives of all selected functions in one step, then works each out exactly.
ResultCode DerivativeCommand(std::uint32_t param);
