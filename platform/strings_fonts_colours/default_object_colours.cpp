// The default colour of each colour group. The background is the window colour, and the three
// text groups take black or white, whichever stands out against it.
#include "core/model/sketch/preferences.h"
#include "core/services/screen_settings.h"
#include "platform/winapi/system_colours.h"

namespace {

// Black on a window whose red + green + blue reaches this, white on a darker one.
constexpr std::uint32_t kLightWindowSum = 288;

std::uint32_t ContrastingTextColour(std::uint32_t window) {
  const std::uint32_t sum = (window & 0xFF) + ((window >> 8) & 0xFF) + ((window >> 16) & 0xFF);
  return sum >= kLightWindowSum ? 0x000000 : 0xFFFFFF;
}

}  // namespace

void SetDefaultObjectColors(std::uint32_t* colours) {
  const std::uint32_t window = GetSysColor(COLOR_WINDOW);
  const std::uint32_t text = ContrastingTextColour(window);
  // Colour groups 0 to 11: red, navy, green, yellow, purple, maroon, magenta (the selection),
  // the window (the background), silver, and the three text groups.
  const std::uint32_t defaults[kColourGroupCount] = {0x0000FF, 0x800000, 0x008000, 0x00FFFF, 0x800080, 0x000080,
                                                     0xFF00FF, window,   0xC0C0C0, text,     text,     text};
  for (int i = 0; i < kColourGroupCount; ++i) colours[i] = defaults[i];
}
