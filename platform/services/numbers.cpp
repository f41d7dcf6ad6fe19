#include "core/services/numbers.h"

#include <cmath>

bool IsFiniteNumber(double value) { return std::isfinite(value); }

bool IsNaNValue(double value) { return std::isnan(value); }
