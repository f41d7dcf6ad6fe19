// The desktop's own colours, read from its palette.
#pragma once

#include "core/foundation/colours.h"

// The desktop's window colour (the background of text fields and of new sketches).
PackedColor SystemWindowColor();
