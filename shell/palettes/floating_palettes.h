// The main window's palettes, each made the first time it is shown and owned by the main window:
// the Motion Controller floats; the Text palette and the Symbolic Notation palette dock in the
// main window, and a person may drag them to another edge or out to float.
#pragma once

#include <cstdint>

class QMainWindow;
class QToolBar;

inline constexpr std::int32_t kPaletteSymbolicNotation = 3;

// The palette, made now when asked and not yet there (null without a main window).
QToolBar* FloatingPalette(std::int32_t palette, bool make);
// The main window the palettes belong to; null forgets them (they go with the window).
void SetFloatingPaletteOwner(QMainWindow* frame);
bool FloatingPaletteVisible(std::int32_t palette);
// Shows or hides the palette; answers whether it was shown before. False for a palette unknown here.
bool ShowFloatingPalette(std::int32_t palette, bool show);
// After a click on a palette the keyboard goes back to the front sketch's view, so that typing
// goes on in the caption being edited there.
void ReturnKeyboardToSketch();
