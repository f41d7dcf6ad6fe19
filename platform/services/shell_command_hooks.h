// The shell's side of the command layer's requests: the shell installs its routines at start-up
// (the platform may not include the shell). Without them the requests are refused and the
// palettes read as hidden.
#pragma once

#include <cstdint>

struct ShellCommandHooks {
  bool (*postFrameworkCommand)(std::int32_t command);
  bool (*canSaveInPlace)();
  bool (*paletteVisible)(std::int32_t palette);
  bool (*showPalette)(std::int32_t palette, bool show);  // answers the previous visibility
  bool (*chooseColour)(std::uint32_t* colour);
};

inline constexpr std::int32_t kPaletteToolbox = 0;
inline constexpr std::int32_t kPaletteText = 1;
inline constexpr std::int32_t kPaletteMotionController = 2;

// Installs the hooks (null: none); answers the previous ones.
const ShellCommandHooks* SetShellCommandHooks(const ShellCommandHooks* hooks);
