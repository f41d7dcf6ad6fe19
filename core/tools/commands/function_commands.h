// The Graph commands on selected functions.
#pragma once

#include <cstdint>

// The derivative of each selected function as one step, then each differentiated exactly.
int DerivativeCommand(std::uint32_t param);
