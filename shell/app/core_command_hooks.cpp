#include "shell/app/core_command_hooks.h"

#include <QPointer>
#include <QTimer>

#include "core/services/shell_commands.h"
#include "core/startup/core_startup.h"
#include "platform/services/shell_command_hooks.h"
#include "shell/app/main_frame.h"
#include "shell/framework/command_ids.h"
#include "shell/framework/documents.h"

namespace {

constexpr std::int32_t kPendingQuit = 1;

QPointer<CMainFrame> Frame;

int FrameworkCommandId(std::int32_t command) {
  switch (command) {
    case kFrameworkOpen: return kIdFileOpen;
    case kFrameworkSave: return kIdFileSave;
    case kFrameworkSaveAs:
    case kFrameworkSaveAsHtml: return kIdFileSaveAs;
    case kFrameworkNew: return kIdFileNew;
    case kFrameworkClose: return kIdFileClose;
    case kFrameworkPrint: return kIdFilePrint;
    case kFrameworkPrintPreview: return kIdFilePrintPreview;
    default: return 0;
  }
}

bool PostCommand(std::int32_t command) {
  if (Frame.isNull()) return false;
  if (command == kFrameworkQuit) {
    // The application's next idle pass closes the main window.
    SetPendingCommand(kPendingQuit, 0);
    return true;
  }
  const int id = FrameworkCommandId(command);
  if (id == 0) return false;
  QTimer::singleShot(0, Frame.data(), [id] {
    // A command nothing binds any longer does nothing.
    if (!Frame.isNull()) (void)Frame->DispatchCommand(id);
  });
  return true;
}

bool CanSaveInPlace() {
  if (Frame.isNull()) return false;
  MdiChildFrame* child = Frame->ActiveChild();
  Document* document = child != nullptr ? child->GetDocument() : nullptr;
  return document != nullptr && !document->PathName().isEmpty();
}

const ShellCommandHooks kHooks = {PostCommand, CanSaveInPlace, nullptr, nullptr, nullptr};

}  // namespace

void InstallCoreCommandHooks(CMainFrame* frame) {
  Frame = frame;
  // The hooks replaced are none or this program's own.
  (void)SetShellCommandHooks(frame != nullptr ? &kHooks : nullptr);
}
