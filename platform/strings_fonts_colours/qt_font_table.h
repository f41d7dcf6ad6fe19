// The font table built from the families Qt lists.
#pragma once

#include <cstdint>

// Enumerates the installed families into the font table and lets the device-context stand-in
// find the family of a face name through it; false when memory ran out.
bool BuildFontTable();
