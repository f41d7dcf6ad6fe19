/*
 * Passes the command layer's requests on to the function table the shell installs. Each entry is
 * tested before it is called, so a table may leave some of them null. The toolbox, text palette
 * and motion controller share two helpers and differ only in the palette number.
 */
#include "core/services/shell_commands.h"

#include "platform/services/shell_command_hooks.h"

namespace {

// The table is borrowed, not copied, and must stay alive until another one or null is installed.
const ShellCommandHooks* Hooks = nullptr;

bool Visible(std::int32_t palette) {
  return Hooks != nullptr && Hooks->paletteVisible != nullptr && Hooks->paletteVisible(palette);
}

// False can mean that the palette was hidden before or that no hook was there to ask.
bool Show(std::int32_t palette, bool show) {
  if (Hooks == nullptr || Hooks->showPalette == nullptr) return false;
  return Hooks->showPalette(palette, show);
}

}  // namespace

const ShellCommandHooks* SetShellCommandHooks(const ShellCommandHooks* hooks) {
  const ShellCommandHooks* previous = Hooks;
  Hooks = hooks;
  return previous;
}

bool PostFrameworkCommand(std::int32_t command) {
  return Hooks != nullptr && Hooks->postFrameworkCommand != nullptr && Hooks->postFrameworkCommand(command);
}

bool CanSaveFrontDocumentInPlace() { return Hooks != nullptr && Hooks->canSaveInPlace != nullptr && Hooks->canSaveInPlace(); }

bool IsToolboxVisible() { return Visible(kPaletteToolbox); }
void SetToolboxHidden(bool hide) {
  // The previous visibility is of no use here.
  (void)Show(kPaletteToolbox, !hide);
}
bool IsTextPaletteVisible() { return Visible(kPaletteText); }
bool ShowTextPalette(bool show) { return Show(kPaletteText, show); }
bool IsMotionControllerVisible() { return Visible(kPaletteMotionController); }
void SetMotionControllerHidden(bool hide) {
  // The previous visibility is of no use here.
  (void)Show(kPaletteMotionController, !hide);
}

// A null colour is refused here, so the hook can write through the pointer without testing it.
bool ChooseColorWithPicker(std::uint32_t* colour) {
  return Hooks != nullptr && Hooks->chooseColour != nullptr && colour != nullptr && Hooks->chooseColour(colour);
}
