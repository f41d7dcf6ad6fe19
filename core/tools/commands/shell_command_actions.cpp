/*
 * Hands the quit, file and print commands to the framework as posted command numbers, and sets the
 * visibility of the toolbox, text palette and motion controller directly. A posted command's
 * result tells only whether it could be posted, not how it ended. The visibility commands mark
 * their group dirty after the change, so that the items are worked out from the new state.
 */
#include "core/tools/commands/shell_command_actions.h"

#include "core/foundation/result_code.h"
#include "core/model/sketch/command_groups.h"
#include "core/services/shell_commands.h"
#include "core/tools/commands/command_table.h"

namespace {

ResultCode Post(std::int32_t command) { return PostFrameworkCommand(command) ? kResultSuccess : kResultAbandoned; }

}  // namespace

ResultCode QuitCommand(std::uint32_t) { return Post(kFrameworkQuit); }

ResultCode SendFileOpenCommand(std::uint32_t) { return Post(kFrameworkOpen); }

ResultCode SendFileSaveCommand(std::uint32_t param) {
  static constexpr std::int32_t kSaveCommands[] = {kFrameworkSave, kFrameworkSaveAs, kFrameworkSaveAsHtml};
  // The param indexes the table, so its order must stay as it is; 3 or more is abandoned before
  // the array is read.
  if (param >= std::size(kSaveCommands)) return kResultAbandoned;
  return Post(kSaveCommands[param]);
}

ResultCode SendFileNewCommand(std::uint32_t) { return Post(kFrameworkNew); }
ResultCode CloseCommand(std::uint32_t) { return Post(kFrameworkClose); }
ResultCode PrintCommand(std::uint32_t) { return Post(kFrameworkPrint); }
ResultCode PrintPreviewCommand(std::uint32_t) { return Post(kFrameworkPrintPreview); }
ResultCode PrintSetupCommand(std::uint32_t) { return Post(kFrameworkPrintSetup); }

ResultCode ToolboxVisibilityCommand(std::uint32_t show) {
  SetToolboxHidden(show == 0);
  MarkCommandGroupDirty(kGroupToolbox);
  return kResultSuccess;
}

ResultCode TextPaletteCommand(std::uint32_t show) {
  // The previous visibility is of no use here.
  (void)ShowTextPalette(show != 0);
  MarkCommandGroupDirty(kGroupTextPalette);
  return kResultSuccess;
}

ResultCode MotionControllerCommand(std::uint32_t show) {
  SetMotionControllerHidden(show == 0);
  MarkCommandGroupDirty(kGroupMotion);
  FlushCommandStates();
  return kResultSuccess;
}
