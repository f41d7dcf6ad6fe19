#include "shell/app/core_command_hooks.h"

#include <QPointer>
#include <QTimer>

#include "core/services/shell_commands.h"
#include "core/startup/core_startup.h"
#include "platform/services/shell_command_hooks.h"
#include "shell/app/fgt_app.h"
#include "shell/app/main_frame.h"
#include "shell/app/shell_rows.h"
#include "shell/bars/toolbox_bar.h"
#include "shell/dialogs/colour_picker.h"
#include "shell/document/scribble_doc.h"
#include "shell/framework/documents.h"
#include "shell/palettes/floating_palettes.h"

namespace {

constexpr std::int32_t kPendingQuit = 1;
constexpr std::int32_t kPendingQuitParameter = 1;
constexpr std::int32_t kColourPickerHelpTopic = 47;

QPointer<CMainFrame> Frame;

// The shell's row that carries out a framework command of the core.
bool FrameworkCommandRow(std::int32_t command, ShellRowName* row) {
  struct Pair {
    std::int32_t command;
    ShellRowName row;
  };
  static constexpr Pair kRows[] = {
      {kFrameworkOpen, kShellOpenRow},           {kFrameworkSave, kShellSaveRow},
      {kFrameworkSaveAs, kShellSaveAsRow},       {kFrameworkSaveAsHtml, kShellSaveAsWebPageRow},
      {kFrameworkNew, kShellNewRow},             {kFrameworkClose, kShellCloseRow},
      {kFrameworkPrint, kShellPrintRow},         {kFrameworkPrintPreview, kShellPrintPreviewRow},
      {kFrameworkPrintSetup, kShellPageSetupRow},
  };
  for (const Pair& pair : kRows) {
    if (pair.command != command) continue;
    *row = pair.row;
    return true;
  }
  return false;
}

bool PostCommand(std::int32_t command) {
  if (Frame.isNull()) return false;
  // The quit request is taken by the next idle call, which closes the main window; the request
  // is cleared before the documents are asked to save, so that a quit cancelled at a question,
  // or an idle call while a question is up, asks nothing again.
  if (command == kFrameworkQuit) {
    SetPendingCommand(kPendingQuit, kPendingQuitParameter);
    if (CFGTApp* app = CFGTApp::Instance()) app->WakeIdle();
    return true;
  }
  ShellRowName row = kShellNewRow;
  if (!FrameworkCommandRow(command, &row)) return false;
  QTimer::singleShot(0, Frame.data(), [row] {
    // A row with nothing to act on any longer does nothing.
    if (!Frame.isNull()) (void)RunShellRow(row);
  });
  return true;
}

bool CanSaveInPlace() {
  if (Frame.isNull()) return false;
  MdiChildFrame* child = Frame->ActiveChild();
  // A copy of a file that gave a notice, and a handheld file, are saved under a name asked for.
  auto* document = child != nullptr ? dynamic_cast<CScribbleDoc*>(child->GetDocument()) : nullptr;
  return document != nullptr && document->SavesInPlace();
}

// The toolbox is docked; the other palettes float.
bool PaletteVisible(std::int32_t palette) {
  if (palette != kPaletteToolbox) return FloatingPaletteVisible(palette);
  return ToolboxBar::IsToolboxVisible();
}

bool ShowPalette(std::int32_t palette, bool show) {
  if (palette != kPaletteToolbox) return ShowFloatingPalette(palette, show);
  if (Frame.isNull() || Frame->Toolbox() == nullptr) return false;
  const bool before = Frame->Toolbox()->isVisible();
  Frame->Toolbox()->setVisible(show);
  return before;
}

// The colour picker behind the colour menu's "Other...": custom colours edited in it become the
// menu's.
bool ChooseColour(std::uint32_t* colour) {
  return PickColour(nullptr, "Color", colour, CustomColours::kKept, kColourPickerHelpTopic);
}

const ShellCommandHooks kHooks = {PostCommand, CanSaveInPlace, PaletteVisible, ShowPalette, ChooseColour};

}  // namespace

void InstallCoreCommandHooks(CMainFrame* frame) {
  Frame = frame;
  SetFloatingPaletteOwner(frame);
  // The hooks replaced are none or this program's own.
  (void)SetShellCommandHooks(frame != nullptr ? &kHooks : nullptr);
}
