// The default colour of each colour group, from the desktop's window colour.
#include "core/services/screen_settings.h"
#include "core/foundation/colours.h"
#include "platform/winapi/system_colours.h"

void SetDefaultObjectColors(std::uint32_t* colours) {
  DefaultObjectColorsFor(winapi::GetSysColor(winapi::COLOR_WINDOW), colours);
}
