// The main frame's keys: its own accelerator table, and a key press in the form the tables and
// the command keys take (a virtual key or a character, with the modifiers).
#pragma once

#include <cstdint>
#include <vector>

#include "platform/menus/command_keys.h"

class QKeyEvent;

// The frame's own accelerators, before the core's command keys are merged in.
const std::vector<Accelerator>& FrameAccelerators();

struct KeyPress {
  std::uint16_t virtualKey;  // 0 when the key has none the tables use
  char character;            // the key's character (letters upper-case), 0 for none
  bool control;
  bool alt;
  bool shift;
};
KeyPress KeyPressOf(const QKeyEvent& event);

// The command of the first entry that matches the press; 0 for none.
std::int32_t MatchAccelerator(const std::vector<Accelerator>& table, const KeyPress& press);
