#include "core/tools/commands/shell_command_actions.h"

#include "core/foundation/result_code.h"
#include "core/model/sketch/command_groups.h"
#include "core/services/shell_commands.h"
#include "core/tools/commands/command_table.h"

namespace {

int Post(std::int32_t command) { return PostFrameworkCommand(command) ? kResultSuccess : kResultAbandoned; }

}  // namespace

int QuitCommand(std::uint32_t) { return Post(kFrameworkQuit); }

int SendFileOpenCommand(std::uint32_t) { return Post(kFrameworkOpen); }

int SendFileSaveCommand(std::uint32_t param) {
  static constexpr std::int32_t kSaveCommands[] = {kFrameworkSave, kFrameworkSaveAs, kFrameworkSaveAsHtml};
  if (param >= std::size(kSaveCommands)) return kResultAbandoned;
  return Post(kSaveCommands[param]);
}

int SendFileNewCommand(std::uint32_t) { return Post(kFrameworkNew); }
int CloseCommand(std::uint32_t) { return Post(kFrameworkClose); }
int PrintCommand(std::uint32_t) { return Post(kFrameworkPrint); }
int PrintPreviewCommand(std::uint32_t) { return Post(kFrameworkPrintPreview); }
int PrintSetupCommand(std::uint32_t) { return Post(kFrameworkPrintSetup); }

int ToolboxVisibilityCommand(std::uint32_t show) {
  SetToolboxHidden(show == 0);
  MarkCommandGroupDirty(kGroupToolbox);
  return kResultSuccess;
}

int TextPaletteCommand(std::uint32_t show) {
  // The previous visibility is of no use here.
  (void)ShowTextPalette(show != 0);
  MarkCommandGroupDirty(kGroupTextPalette);
  return kResultSuccess;
}

int MotionControllerCommand(std::uint32_t show) {
  SetMotionControllerHidden(show == 0);
  MarkCommandGroupDirty(kGroupMotion);
  FlushCommandStates();
  return kResultSuccess;
}
