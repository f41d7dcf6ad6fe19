// Splitting and merging live in core/tools/split_merge; this name stays for the command actions,
// which include it from here until they name the folder itself.
#pragma once

#include "core/tools/split_merge/split_merge.h"
