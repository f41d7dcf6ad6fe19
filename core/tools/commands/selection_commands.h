// The Edit commands that change the selection: Select All (of a category) and Select Parents or
// Children.
#pragma once

#include <cstdint>

#include "core/foundation/result_code.h"

// Selects every shown, defined object of the category (the editor's whole text while one is open).
ResultCode SelectAllCommand(std::uint32_t category);
// Puts the shown, defined parents (0) or children (1) of each selected object in its place in the
// selection; an object that has none keeps its place.
ResultCode SelectRelativesCommand(std::uint32_t children);
