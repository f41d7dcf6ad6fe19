// The Graph commands on selected functions.
#pragma once

#include <cstdint>

// Builds derivatives of all selected functions in one step, then works each out exactly.
int DerivativeCommand(std::uint32_t param);
