// The program-wide active modes of the front sketch (a tool in use, motion running or paused,
// a text being edited) and the hand-over of the motion state when the front sketch changes.
#pragma once

#include <cstdint>

#include "core/model/sketch/motion_state.h"

// Switches one mode off in the front sketch, which is made current meanwhile; does nothing when the mode is off.
void EndMode(std::uint16_t bit);
// Ends one mode on the sketch given (made current for the moment); nothing when it is not on.
void EndModeInSketch(std::uint16_t bit, SketchRecord* sketch);
// Ends every active mode not in the mask, in the order tool, motion, pause, editing.
void EndModesExcept(std::uint16_t keep);
// The modes a menu leaves running, both when it opens and when one of its commands runs:
// motion, paused motion and an open text editor. A tool in use is ended.
inline constexpr std::uint16_t kModesKeptByMenus = kModeMotionRunning | kModeMotionPaused | kModeTextEditing;
// Mode bits 2 and 4 follow the new front sketch's drivers and paused flag.
void SyncMotionModeFlags(SketchRecord* previousFront, SketchRecord* newFront);
void InitSketchMotionState(SketchRecord* sketch);
void TogglePauseMotion();
// The current sketch's last driver stopped: it is neither running nor paused any more.
void NoteMotionStopped();

// Ends a mode's activity in the sketch that is current (ends the tool in use, stops every
// driver, closes the editor). The tool engine, the motion engine and the text editor install
// theirs; without one, ending the mode only clears its bit.
using ModeEnder = void (*)();
void SetModeEnder(std::uint16_t bit, ModeEnder ender);
// Whether a subsystem installed the ender of a mode (start-up checks it).
bool HasModeEnder(std::uint16_t bit);
