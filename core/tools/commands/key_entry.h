// The core's keyboard entry: the view turns window keys into special key codes (with Shift in
// the second argument) and typed characters, and these entries work on the front sketch, which
// they make current meanwhile. The wheel arrives as Up and Down with Shift, the middle button as
// Right with Shift, so both step through the toolbox.
#pragma once

#include <cstdint>

// SpecialKey codes.
inline constexpr std::int32_t kKeyEscape = 1;
inline constexpr std::int32_t kKeyLeft = 2;
inline constexpr std::int32_t kKeyRight = 3;
inline constexpr std::int32_t kKeyUp = 4;
inline constexpr std::int32_t kKeyDown = 5;
inline constexpr std::int32_t kKeyBackspace = 6;
inline constexpr std::int32_t kKeyDelete = 7;
inline constexpr std::int32_t kKeyEnter = 8;
inline constexpr std::int32_t kKeyHome = 10;
inline constexpr std::int32_t kKeyEnd = 11;
inline constexpr std::int32_t kKeyAltLeft = 12;  // 12-15: Alt plus an arrow (left, right, up, down)
inline constexpr std::int32_t kKeyAltDown = 15;

// Whether the key was used.
bool HandleSpecialKey(std::int32_t code, bool shift);
bool HandleCharacterKey(char character);

// A key command may run: a front sketch that is current, a tool in use whose button is up
// ended first, and no drag state left.
bool PrepareKeyCommand();
// Steps the current toolbox entry with wrap-around: within its group (Left and Right) or over
// the top-level entries (Up and Down), skipping the custom tool entry while no custom tool can
// be chosen. False when nothing changed.
bool CycleToolboxEntry(bool forward, bool withinGroup);
