// The Edit commands that change the selection: Select All (of a category) and Select Parents or
// Children.
#pragma once

#include <cstdint>

// Selects every shown, defined object of the category (the editor's whole text while one is open).
int SelectAllCommand(std::uint32_t category);
// Replaces each selected object by its shown, defined parents (0) or children (1); an object
// without any stays selected.
int SelectRelativesCommand(std::uint32_t children);
