// Keys as the core takes them: a window key becomes one of the core's special key codes (Escape,
// the arrows, Backspace, Delete, Enter, Home, End, and the arrows with Alt), with Shift passed
// beside it; typed characters go to the core as Windows-1252 bytes.
#pragma once

#include <QString>
#include <cstdint>

// The codes the view itself sends: the wheel sends Up and Down, the middle button Right.
inline constexpr std::int32_t kSpecialKeyRight = 3;
inline constexpr std::int32_t kSpecialKeyUp = 4;
inline constexpr std::int32_t kSpecialKeyDown = 5;

// The special key code of a Qt key, or 0 when the core does not take it: any key with Control,
// and with Alt anything but an arrow.
std::int32_t SpecialKeyCode(int key, bool control, bool alt);

// The byte a typed text gives the core: its first character when it is printable and has a
// Windows-1252 byte; -1 otherwise.
std::int32_t TypedCharacterByte(const QString& text, bool control);
