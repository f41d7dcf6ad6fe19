// What the command layer asks of the application shell: its own file and print commands, posted
// to run after the current command, and the visibility of its palettes.
#pragma once

#include <cstdint>

enum FrameworkCommand : std::int32_t {
  kFrameworkOpen = 1,
  kFrameworkSave = 2,
  kFrameworkSaveAs = 3,
  kFrameworkSaveAsHtml = 4,
  kFrameworkNew = 5,
  kFrameworkClose = 6,
  kFrameworkPrint = 7,
  kFrameworkPrintPreview = 8,
  kFrameworkPrintSetup = 9,
  kFrameworkQuit = 10,  // the quit request: the shell's next idle pass closes the main window
};

// Posts the command to the shell; false when no shell takes it.
bool PostFrameworkCommand(std::int32_t command);

// The document of the front sketch can be written in place (it has a file of its own kind).
bool CanSaveFrontDocumentInPlace();

bool IsToolboxVisible();
void SetToolboxHidden(bool hide);
bool IsTextPaletteVisible();
// Answers the previous visibility.
bool ShowTextPalette(bool show);
bool IsMotionControllerVisible();
void SetMotionControllerHidden(bool hide);
// The colour picker over the current colour; true when a colour was chosen (in colour).
bool ChooseColorWithPicker(std::uint32_t* colour);
