/*
 * Answers the core's requests to the shell through a table of functions that
 * InstallShellCommandHooks hands over or takes back. A file or print command is looked up in
 * kPostedCommands and queued, so it runs only once control is back in the event loop. The frame
 * and the front sketch are looked up afresh on each call.
 */
#include "shell/app/shell_command_hooks.h"

#include <QMdiSubWindow>
#include <QTimer>

#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/sketch_record.h"
#include "core/services/shell_commands.h"
#include "platform/services/shell_command_hooks.h"
#include "shell/app/main_frame.h"
#include "shell/bars/toolbox_bar.h"
#include "shell/document/scribble_doc.h"
#include "shell/framework/command_ids.h"

namespace {

// The framework ids of the posted commands; 0 where the shell has no such command.
struct PostedCommand {
  std::int32_t command;
  int id;
};
constexpr PostedCommand kPostedCommands[] = {
    {kFrameworkOpen, kIdFileOpen},   {kFrameworkSave, kIdFileSave},   {kFrameworkSaveAs, kIdFileSaveAs},
    {kFrameworkSaveAsHtml, 0},       {kFrameworkNew, kIdFileNew},     {kFrameworkClose, kIdFileClose},
    {kFrameworkPrint, kIdFilePrint}, {kFrameworkPrintPreview, 0},     {kFrameworkPrintSetup, 0},
    {kFrameworkQuit, kIdAppExit},
};
static_assert(std::size(kPostedCommands) == 10);

CMainFrame* Frame() { return dynamic_cast<CMainFrame*>(TheMainFrame()); }

bool PostCommand(std::int32_t command) {
  CMainFrame* frame = Frame();
  if (frame == nullptr) return false;
  for (const PostedCommand& posted : kPostedCommands) {
    if (posted.command != command) continue;
    // False here says that the shell has no such command, just as for a number not in the table.
    if (posted.id == 0) return false;
    const int id = posted.id;
    // The lambda looks the frame up again when it runs; with the frame as context, Qt drops the
    // call if the frame is gone by then.
    QTimer::singleShot(0, frame, [id] {
      if (CMainFrame* target = Frame()) target->OnMenuCommand(id);
    });
    return true;
  }
  return false;
}

bool CanSaveInPlace() {
  CScribbleDoc* document = FrontSketch != nullptr ? CScribbleDoc::FromShell(FrontSketch->shellDocument) : nullptr;
  return document != nullptr && document->SavesInPlace();
}

bool PaletteVisible(std::int32_t palette) { return palette == kPaletteToolbox && ToolboxBar::IsToolboxVisible(); }

bool ShowPalette(std::int32_t palette, bool show) {
  CMainFrame* frame = Frame();
  if (palette != kPaletteToolbox || frame == nullptr || frame->Toolbox() == nullptr) return false;
  // The former visibility is the answer, so false can also mean the toolbox was hidden.
  const bool before = frame->Toolbox()->isVisible();
  frame->Toolbox()->setVisible(show);
  return before;
}

constexpr ShellCommandHooks kHooks{PostCommand, CanSaveInPlace, PaletteVisible, ShowPalette, nullptr};

}  // namespace

void InstallShellCommandHooks(bool install) { SetShellCommandHooks(install ? &kHooks : nullptr); }
